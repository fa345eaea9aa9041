"""Helpers for the end-to-end tests; they run inside tests/e2e/sandbox.sh."""
