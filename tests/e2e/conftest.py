"""Fixtures of the end-to-end tests. pytest runs inside the sandbox:

    tests/e2e/sandbox.sh -- /usr/bin/python3 -m pytest -q tests/e2e/test_app.py

ZELTO_BIN names the binary under test (default: the build folder's).
ZELTO_E2E_ARTIFACTS, when set, receives a screenshot and the application's
standard error for each failed test (the run folder goes away otherwise).
"""

import os
import re
import shutil

import pytest

from zelto_e2e import app as app_module
from zelto_e2e import xwin
from zelto_e2e.records import NotificationLog, OpenedLog, RevealedLog
from zelto_e2e.service import StandIn


def pytest_configure(config):
    if "ZELTO_E2E_RUN" not in os.environ:
        raise pytest.UsageError("the end-to-end tests run inside tests/e2e/sandbox.sh (see conftest.py)")


@pytest.hookimpl(hookwrapper=True)
def pytest_runtest_makereport(item, call):
    outcome = yield
    report = outcome.get_result()
    setattr(item, "report_" + report.when, report)


@pytest.fixture(scope="session")
def standin():
    return StandIn()


@pytest.fixture(scope="session")
def opened():
    """URLs that reached the default handler (the recorder)."""
    return OpenedLog(os.environ["ZELTO_E2E_OPENED"])


@pytest.fixture(scope="session")
def revealed():
    """Calls that reached org.freedesktop.FileManager1."""
    return RevealedLog(os.environ["ZELTO_E2E_REVEALED"])


@pytest.fixture(scope="session")
def notifications():
    """Calls that reached org.freedesktop.Notifications."""
    return NotificationLog(os.environ["ZELTO_E2E_NOTIFICATIONS"])


@pytest.fixture(scope="session")
def screen():
    s = xwin.Screen()
    yield s
    s.close()


class Launcher:
    """Starts zelto runs and makes sure none outlives its test (or module)."""

    def __init__(self, standin):
        self.standin = standin
        self.apps = []

    def start(self, *args, **kwargs):
        app = app_module.App(self.standin, args, **kwargs).start()
        self.apps.append(app)
        return app

    def stop_all(self):
        for app in self.apps:
            app.stop()

    def glib_complaints(self):
        """Each run's GLib criticals and warnings that its test did not expect."""
        return ["zelto run %d (%s):\n  %s" % (app.number, app.args, "\n  ".join(lines))
                for app in self.apps for lines in [app.unexpected_glib_messages()] if lines]


def fail_on_glib_complaints(launcher):
    """A GLib critical or warning is a defect even when the test's own checks passed."""
    complaints = launcher.glib_complaints()
    if complaints:
        pytest.fail("GLib criticals or warnings on standard error:\n" + "\n".join(complaints), pytrace=False)


def _safe_name(text):
    return re.sub(r"[^A-Za-z0-9_.-]+", "_", text)[:120]


def save_failure_artifacts(request, launcher):
    """A screenshot of the screen and each run's standard error, for a failed test."""
    name = _safe_name(request.node.nodeid)
    folders = [os.environ["ZELTO_E2E_SCREENSHOTS"]]
    if os.environ.get("ZELTO_E2E_ARTIFACTS"):
        folders.append(os.environ["ZELTO_E2E_ARTIFACTS"])
    shot = os.path.join(folders[0], name + ".png")
    try:
        xwin.screenshot(shot)
    except Exception as e:  # the failure itself matters more than its picture
        print("no screenshot: %s" % e)
        shot = None
    for folder in folders[1:]:
        os.makedirs(folder, exist_ok=True)
        if shot:
            shutil.copy(shot, folder)
        for app in launcher.apps:
            shutil.copy(app.stderr_path, os.path.join(folder, "%s.zelto-%d.stderr" % (name, app.number)))
    for app in launcher.apps:
        print("--- standard error of zelto run %d (%s) ---\n%s" % (app.number, app.args, app.stderr()[-4000:]))


def _failed(node):
    return any(getattr(node, "report_" + when, None) is not None and getattr(node, "report_" + when).failed
               for when in ("setup", "call"))


@pytest.fixture
def zelto(request, standin):
    """Starts the application: zelto.start(*args, profile=..., env=..., unset=...) -> App.
    Every run still going at the end of the test is stopped."""
    launcher = Launcher(standin)
    yield launcher
    if _failed(request.node):
        save_failure_artifacts(request, launcher)
    launcher.stop_all()
    fail_on_glib_complaints(launcher)


@pytest.fixture(scope="module")
def zelto_for_module(request, standin):
    """Like `zelto`, for runs shared by the tests of a module."""
    launcher = Launcher(standin)
    yield launcher
    launcher.stop_all()
    fail_on_glib_complaints(launcher)


@pytest.fixture(autouse=True)
def _screenshot_module_runs_on_failure(request):
    yield
    if "zelto_for_module" in request.fixturenames and _failed(request.node):
        save_failure_artifacts(request, request.getfixturevalue("zelto_for_module"))
