"""Waiting for a condition, never for a fixed time."""

import os
import time

# Slower machines can stretch every timeout: ZELTO_E2E_TIMEOUT_SCALE=2.
SCALE = float(os.environ.get("ZELTO_E2E_TIMEOUT_SCALE", "1"))


class WaitTimeout(AssertionError):
    pass


def scaled(seconds):
    return seconds * SCALE


def wait_for(predicate, timeout=10.0, what=None, describe=None):
    """Polls predicate() until it returns something truthy, and returns that.

    On timeout raises WaitTimeout naming `what` (default: the predicate's
    name) and, when `describe` is given, what describe() says about the state
    at that moment (for example the records seen so far).
    """
    timeout = scaled(timeout)
    deadline = time.monotonic() + timeout
    interval = 0.01
    while True:
        value = predicate()
        if value:
            return value
        if time.monotonic() >= deadline:
            label = what or getattr(predicate, "__name__", repr(predicate))
            message = "timed out after %.1fs waiting for %s" % (timeout, label)
            if describe is not None:
                message += "\n" + str(describe())
            raise WaitTimeout(message)
        time.sleep(interval)
        interval = min(interval * 2, 0.2)
