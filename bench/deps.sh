#!/usr/bin/env bash
# Installs, from Debian's packages, what only the benchmarks need: the browser
# they compare with and certutil, which puts the sandbox's test CA into that
# browser's NSS database, strace, which shows what the hand-off's second
# process connects to, and matplotlib, which plots the memory over a day.
# (scripts/deps.sh alone installs what building and testing need; MiniBrowser
# comes with WebKitGTK there.)
# Usage: bench/deps.sh   (root, or sudo available; does nothing when all is there)
set -euo pipefail
exec bash "$(dirname "$0")/../scripts/deps.sh" chromium libnss3-tools strace python3-matplotlib
