"""Notifications of the service page on the desktop, through GNotification and
the sandbox's notification service (sandbox/notifications.py, which records each
call and reports clicks when told to): the service holds the permission without
a prompt, a notification arrives with its title, body and the application's
icon, a click brings the window forward and runs the page's click handler, and
what the page closes, or what is still shown when Zelto closes, is withdrawn.
Everything but the service is denied.

On the wm desktop: that the window is brought forward and made active is what
a window manager shows."""
# e2e desktop: wm

import itertools
import json

import pytest

from zelto_e2e import gdbus
from zelto_e2e.actions import Tapper, js
from zelto_e2e.app import APP_ID, Profile
from zelto_e2e.waiting import wait_for

# Shows a notification from the page and waits for the engine's verdict ("show" or "error"). Each
# one is kept under its key, with handlers that report clicks and closes.
SHOW = """
const key = %s;
const n = new Notification(%s, %s);
(window.zeltoNotes ||= {})[key] = n;
n.onclick = () => zeltoTest.report('notification-click', {key, focused: document.hasFocus()});
n.onclose = () => zeltoTest.report('notification-close', {key});
return await new Promise(resolve => {
  n.onshow = () => resolve('show');
  n.onerror = () => resolve('error');
});
"""

_serial = itertools.count(1)


def show(page, body="", **options):
    """Shows a notification with a title of its own; returns (title, the engine's verdict)."""
    title = "New mail %d" % next(_serial)
    verdict = page.run(SHOW % (js(title), js(title), js({"body": body, **options})))
    return title, verdict


def shown_id(notifications, title, since=0):
    """The id that the notification service gave the notification with this title."""
    entry = notifications.wait(lambda e: e["method"] == "Notify" and e["summary"] == title, since,
                               what="a notification titled %r" % title)
    return entry["id"]


# The tests of TestOneRun share a run; the others start their own once it has ended.


@pytest.fixture(scope="class")
def run(zelto_for_module, screen):
    assert screen.has_window_manager(), "the wm desktop runs openbox"
    app = zelto_for_module.start(profile=Profile.fresh("notifications"))
    page = app.wait_page()
    window = screen.wait_window(app.pid)
    wait_for(lambda: screen.active_window() == window.id, 10, what="the window active")
    yield app, page, window
    app.stop()


# Pages in frames that the service page makes: an opaque origin (a sandboxed srcdoc or data:
# frame) and another port of the service host. Each asks with a real click, as the engine wants.
FRAME_BUTTON = """<button style="position:fixed;inset:0;width:100vw;height:100vh"
  onclick="Notification.requestPermission().then(requested => {
    const n = new Notification('from a frame');
    n.onshow = () => parent.postMessage({requested, permission: Notification.permission, shown: 'show'}, '*');
    n.onerror = () => parent.postMessage({requested, permission: Notification.permission, shown: 'error'}, '*');
  })">ask</button>"""

FRAME = """
const f = document.createElement('iframe');
f.style.cssText = 'position:fixed;inset:0;width:100vw;height:100vh;border:0;z-index:2147483647';
%s
window.zeltoFrameAnswer = new Promise(resolve => addEventListener('message', e => resolve(e.data), {once: true}));
const loaded = new Promise(resolve => f.addEventListener('load', resolve, {once: true}));
document.body.append(f);
await loaded;
"""


class TestOneRun:
    def test_the_service_holds_the_permission_without_being_asked(self, run, screen):
        app, page, window = run
        # No user gesture here: the answer is the decided permission, at once.
        states = page.run("""
            return {
              permission: Notification.permission,
              requested: await Notification.requestPermission(),
              queried: (await navigator.permissions.query({name: 'notifications'})).state,
              permissionAfter: Notification.permission,
            };""")
        assert states == {"permission": "granted", "requested": "granted", "queried": "granted",
                          "permissionAfter": "granted"}
        assert [w.id for w in screen.windows_of(app.pid)] == [window.id]

    def test_a_notification_shows_its_title_and_body_with_the_applications_icon(self, run, notifications):
        app, page, window = run
        mark = notifications.mark()
        title, verdict = show(page, body="From Ada: lunch at one?")
        assert verdict == "show"
        (call,) = notifications.shown(mark, title)
        assert (call["app_name"], call["summary"], call["body"]) == ("Zelto", title, "From Ada: lunch at one?")
        # GLib names the application's icon (the one named by the identifier) in the image-path
        # hint, and the desktop entry it belongs to.
        assert call["hints"]["image-path"] == APP_ID
        assert call["hints"]["desktop-entry"] == APP_ID
        # A default action: the desktop shows the notification clickable.
        assert call["actions"][0::2] == ["default"]

    def test_a_click_brings_the_window_forward_and_runs_the_pages_click_handler(self, run, notifications, screen,
                                                                                 standin):
        app, page, window = run
        mark = notifications.mark()
        title, _ = show(page, body="Click me")
        notification_id = shown_id(notifications, title, mark)
        # Out of sight first: the click must bring the window back, not just find it there.
        gdbus.activate_action(APP_ID, "minimize")
        wait_for(lambda: window.wm_state() == "iconic", 10, what="the window minimized")

        reports = standin.reports.mark()
        gdbus.click_notification(notification_id)
        click = page.wait_report(since=reports, type="notification-click", what="the page's click handler")
        assert click["key"] == title
        wait_for(lambda: window.wm_state() == "normal" and screen.active_window() == window.id, 10,
                 what="the window shown and active", describe=lambda: (window.wm_state(), screen.active_window()))
        # The page's own view: its document has the focus.
        assert page.run("return document.hasFocus()") is True
        # Clicked once, handled once; the notification is still the page's to close.
        assert page.reports(reports, type="notification-click") == [click]

    def test_what_the_page_closes_is_withdrawn(self, run, notifications, standin):
        app, page, window = run
        mark = notifications.mark()
        title, _ = show(page)
        notification_id = shown_id(notifications, title, mark)
        page.run("window.zeltoNotes[%s].close();" % js(title))
        wait_for(lambda: notification_id in notifications.closed(mark), 10, what="CloseNotification",
                 describe=lambda: notifications.describe(mark))

    def test_a_notification_with_the_tag_of_a_shown_one_replaces_it(self, run, notifications):
        app, page, window = run
        mark = notifications.mark()
        first, _ = show(page, tag="inbox")
        first_id = shown_id(notifications, first, mark)
        second, _ = show(page, tag="inbox")
        shown_id(notifications, second, mark)
        wait_for(lambda: first_id in notifications.closed(mark), 10, what="the first one withdrawn",
                 describe=lambda: notifications.describe(mark))
        untagged, _ = show(page)
        shown_id(notifications, untagged, mark)
        # The third has no tag: nothing more is withdrawn for it.
        assert notifications.closed(mark) == [first_id]

    @pytest.mark.parametrize("frame", ["sandboxed srcdoc", "data URL", "service host on port 8443"])
    def test_frames_of_other_origins_are_denied(self, run, notifications, standin, frame):
        app, page, window = run
        if frame == "sandboxed srcdoc":
            page.run(FRAME % ("f.sandbox = 'allow-scripts'; f.srcdoc = %s;" % js(FRAME_BUTTON)))
        elif frame == "data URL":
            page.run(FRAME % ("f.src = 'data:text/html,' + encodeURIComponent(%s);" % js(FRAME_BUTTON)))
        else:
            url = "https://%s:8443/frame.html" % standin.host
            mark = standin.reports.mark()
            page.run(FRAME % ("f.src = %s;" % js(url)))
            framed = standin.wait_page(since=mark, top=False, href=url)
            framed.run("document.body.innerHTML = %s;" % js(FRAME_BUTTON))
        mark = notifications.mark()
        try:
            x, y, width, height = window.geometry()
            window.click(width // 2, height // 2)
            answer = page.run("return await window.zeltoFrameAnswer;")
        finally:
            page.run("document.querySelectorAll('iframe').forEach(f => f.remove());")
        assert answer["requested"] == "denied"
        assert answer["permission"] in ("default", "denied")
        assert answer["shown"] == "error"
        assert notifications.shown(mark) == []


def test_another_port_of_the_service_host_is_granted_when_it_asks(zelto, screen, standin, notifications):
    app = zelto.start(profile=Profile.fresh("notifications-other-port"))
    page = app.wait_page()
    window = screen.wait_window(app.pid)
    url = "https://%s:8443/" % standin.host
    mark = standin.reports.mark()
    page.run("location.href = %s;" % js(url))
    page = standin.wait_page(since=mark, href=url)
    # Only the service's own address is granted before it asks; this one is undecided, and the
    # answer to a request (with the user gesture the engine wants) is "granted" without a prompt.
    assert page.run("return [Notification.permission, "
                    "(await navigator.permissions.query({name: 'notifications'})).state]") == ["default", "prompt"]
    tap = Tapper(page, window).tap("Notification.requestPermission().then(p => zeltoTest.report('requested', {p}));")
    assert tap["ok"]
    assert page.wait_report(type="requested")["p"] == "granted"
    assert [w.id for w in screen.windows_of(app.pid)] == [window.id]
    marked = notifications.mark()
    title, verdict = show(page, body="from port 8443")
    assert verdict == "show"
    assert [c["body"] for c in notifications.shown(marked, title)] == ["from port 8443"]


def test_closing_zelto_withdraws_what_is_still_shown(zelto, screen, notifications):
    app = zelto.start(profile=Profile.fresh("notifications-closing"))
    page = app.wait_page()
    window = screen.wait_window(app.pid)
    mark = notifications.mark()
    ids = {shown_id(notifications, show(page)[0], mark) for _ in range(2)}
    window.request_close()
    assert app.wait_exit() == 0
    assert set(notifications.closed(mark)) == ids
