"""Every permission a page can ask for is answered at once, without a dialog:
denied, but for the service's notifications (test_notifications.py). Each case
runs on the real engine in the service page and checks the page's own view of
the answer, how long it took, and that no window came up to ask the user.

The sandbox has no camera, microphone or screen-capture portal: getUserMedia()
is refused for want of a device before anyone is asked, so it shows only that a
page gets its answer quickly. The kinds the engine does ask about here
(geolocation, pointer lock, clipboard read) reach the application's answer."""

import types

import pytest

from zelto_e2e.actions import Tapper
from zelto_e2e.app import Profile
from zelto_e2e.waiting import wait_for

QUICK_MS = 2000  # what "at once" means to a page


@pytest.fixture(scope="module")
def run(zelto_for_module, screen):
    app = zelto_for_module.start(profile=Profile.fresh("permissions"))
    page = app.wait_page()
    window = screen.wait_window(app.pid)
    return types.SimpleNamespace(app=app, page=page, window=window, screen=screen)


def only_the_main_window(run):
    """No dialog, prompt or other window of the application is shown."""
    # One more round trip through the page: a window the request made would be mapped by now.
    run.page.run("await new Promise(r => requestAnimationFrame(() => setTimeout(r, 100)));")
    return [w.id for w in run.screen.windows_of(run.app.pid)] == [run.window.id]


def test_geolocation_fails_with_permission_denied_at_once(run):
    outcome = run.page.run("""
        const start = performance.now();
        return await new Promise(resolve => navigator.geolocation.getCurrentPosition(
          () => resolve({granted: true}),
          error => resolve({code: error.code, denied: error.code === error.PERMISSION_DENIED,
                            ms: performance.now() - start}),
          {timeout: 10000}));""", timeout=20)
    assert outcome["code"] == 1 and outcome["denied"], outcome
    assert outcome["ms"] < QUICK_MS, outcome
    assert only_the_main_window(run)


@pytest.mark.parametrize("constraints", [{"video": True}, {"audio": True}, {"video": True, "audio": True}],
                         ids=["camera", "microphone", "both"])
def test_get_user_media_is_rejected_at_once(run, constraints):
    outcome = run.page.run("""
        const start = performance.now();
        try {
          const stream = await navigator.mediaDevices.getUserMedia(%s);
          stream.getTracks().forEach(t => t.stop());
          return {granted: true};
        } catch (error) {
          return {name: error.name, ms: performance.now() - start};
        }""" % constraints_js(constraints), timeout=20)
    assert "granted" not in outcome, outcome
    assert outcome["ms"] < QUICK_MS, outcome
    assert only_the_main_window(run)


def constraints_js(constraints):
    return "{%s}" % ", ".join("%s: true" % kind for kind in constraints)


# Requests the engine takes only from a user gesture: each runs from a real click.
GESTURE_REQUESTS = {
    "pointer lock": """
        const start = performance.now();
        const target = document.getElementById('zelto-tap');
        const settled = new Promise(resolve => {
          document.addEventListener('pointerlockchange',
            () => resolve({locked: document.pointerLockElement !== null}), {once: true});
          document.addEventListener('pointerlockerror', () => resolve({locked: false, error: true}), {once: true});
        });
        const request = target.requestPointerLock();
        if (request) request.catch(() => {});
        settled.then(result => zeltoTest.report('answer', {...result, ms: performance.now() - start}));""",
    "clipboard read": """
        const start = performance.now();
        navigator.clipboard.readText().then(
          text => zeltoTest.report('answer', {read: true, ms: performance.now() - start}),
          error => zeltoTest.report('answer', {read: false, name: error.name, ms: performance.now() - start}));""",
}


@pytest.mark.parametrize("request_name", sorted(GESTURE_REQUESTS))
def test_requests_that_come_from_a_click_are_denied_at_once(run, standin, request_name):
    tapper = Tapper(run.page, run.window)
    try:
        mark = standin.reports.mark()
        assert tapper.tap(GESTURE_REQUESTS[request_name])["ok"]
        answer = run.page.wait_report(since=mark, type="answer", what="the answer to the %s request" % request_name)
    finally:
        tapper.remove()
    assert answer.get("locked") is not True and answer.get("read") is not True, answer
    if request_name == "clipboard read":
        assert answer["name"] == "NotAllowedError", answer
    assert answer["ms"] < QUICK_MS, answer
    assert only_the_main_window(run)


def test_the_permissions_api_reports_nothing_granted_but_notifications(run):
    # The engine itself says "prompt" for what the page has not asked yet, rather than "denied".
    # (It answers "push" from the notification permission, without asking the application; this
    # engine has no push service for a page to subscribe with.)
    states = run.page.run("""
        const names = ['notifications', 'geolocation', 'camera', 'microphone'];
        const states = {};
        for (const name of names) {
          try { states[name] = (await navigator.permissions.query({name})).state; }
          catch (error) { states[name] = error.name; }
        }
        return states;""")
    assert states.pop("notifications") == "granted"
    assert "granted" not in states.values(), states
