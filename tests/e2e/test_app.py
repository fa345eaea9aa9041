"""The zelto application end to end: start-up, its window, the page-to-native
bridge, the menu bar, persistence of the service's cookies, and the ways the
process ends. Runs the real binary against the sandbox's stand-in service."""

import json
import os
import re
import subprocess

import pytest

from zelto_e2e import gdbus
from zelto_e2e.app import APP_ID, Profile, descendants, desktop_entry_path, read_desktop_entry
from zelto_e2e.waiting import wait_for

MENUBAR_PATH = gdbus.object_path_of(APP_ID) + "/menus/menubar"
INITIAL_INNER_SIZE = (1280, 820)
MINIMUM_INNER_SIZE = (380, 560)
PAGE_TITLE = "Inbox (3) \u2013 Zelto web"  # set by site/service/index.html

SOURCE_DIR = os.environ.get("ZELTO_SOURCE_DIR", os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__)))))
# The background of the envelope in icons/*.png.
ICON_BLUE = (65, 111, 232)


def inner_size(report):
    return (report["width"], report["height"])


# -- one run, looked at from many sides ------------------------------------------
#
# These tests share a run (class scope): none of them ends it, and the resize
# test comes last because it changes the window.


@pytest.fixture(scope="class")
def run(zelto_for_module, screen):
    app = zelto_for_module.start(profile=Profile.fresh("shared-run"))
    page = app.wait_page()
    window = screen.wait_window(app.pid)
    yield app, page, window
    app.stop()


BRIDGE_REQUESTS = [
    ({"cmd": "plugin:opener|open_url", "payload": {"url": "https://other.example/"}},
     "Command plugin:opener|open_url not allowed by ACL"),
    ({"cmd": "greet"}, "Command greet not found"),
]

# Names under which a shell could register further message handlers. The
# namespace cannot be enumerated from the page (WebKit lists no names), so
# these are asked for one by one.
OTHER_HANDLER_NAMES = [
    "ipc", "invoke", "bridge", "native", "external", "shell", "app", "opener", "open", "webview",
    "window", "menu", "event", "print", "download", "drag", "zeltoIpc", "zelto_ipc", "Zelto", "ZELTO",
]

EXPECTED_MENUBAR = [
    ("Zelto", ["About Zelto", "Hide Zelto", "Quit Zelto"]),
    ("File", ["Close Window"]),
    ("Edit", ["Undo", "Redo", "Cut", "Copy", "Paste", "Select All"]),
    ("View", ["Toggle Full Screen"]),
    ("Window", ["Minimize", "Zoom", "Close Window"]),
    ("Help", []),
]

# Ctrl stands for Command; F11 is full screen on this platform.
EXPECTED_ACCELERATORS = {
    "Hide Zelto": "<control>h",
    "Quit Zelto": "<control>q",
    "Close Window": "<control>w",
    "Undo": "<control>z",
    "Redo": "<control><shift>z",
    "Cut": "<control>x",
    "Copy": "<control>c",
    "Paste": "<control>v",
    "Select All": "<control>a",
    "Toggle Full Screen": "f11",
    "Minimize": "<control>m",
}


def bridge_script(messages):
    calls = ", ".join("await zeltoTest.bridgeRequest(%s)" % json.dumps(m) for m in messages)
    return "return [%s];" % calls


def rejection_reason(outcome):
    """The rejection's text: an Error's message, or the rejected value itself."""
    assert outcome["outcome"] == "rejected", outcome
    return outcome["message"] if outcome["isError"] else outcome["text"]


def normalise_accelerator(accel):
    modifiers = sorted(m.lower().replace("primary", "control").replace("ctrl", "control")
                       for m in re.findall(r"<([^>]+)>", accel))
    key = re.sub(r"<[^>]+>", "", accel).lower()
    return "".join("<%s>" % m for m in modifiers) + key


def flatten(sections):
    return [item for section in sections for item in section]


class TestOneRun:
    def test_first_request_is_the_plain_service_address(self, run, standin):
        app, page, _ = run
        first = app.requests(include_harness=True)[0]
        assert (first["method"], first["host"], first["port"], first["target"]) == ("GET", standin.host, 443, "/")
        assert page.href == standin.address

    def test_content_area_at_first_display(self, run):
        _, page, _ = run
        assert page.load["dpr"] == 1  # Xvfb: logical units are pixels
        assert inner_size(page.load) == INITIAL_INNER_SIZE

    def test_title_stays_zelto_after_the_page_names_itself(self, run):
        _, page, window = run
        assert page.load["title"] == PAGE_TITLE  # the page had set it before it reported its load
        page.run("document.title = 'Renamed by the page';")
        # A second round trip through the page: the web process has long
        # passed the new title on by the time its answer arrives.
        assert page.run("return document.title") == "Renamed by the page"
        assert window.title() == "Zelto"

    def test_gtks_gl_switch_reaches_the_engine_not_the_programs_opened(self, run, opened):
        # Without a GPU (the sandbox has no DRM render node) the shell keeps GTK from setting up
        # GL while it opens the display, through GDK_DEBUG: in its own process and in the engine's,
        # which start with its environment. A program it opens gets the environment the
        # application was started with, which here has no GDK_DEBUG.
        app, page, _ = run
        assert not os.path.exists("/dev/dri")
        helpers = descendants(app.pid)
        assert helpers, "WebKit's helper processes"
        page_processes = {}
        for pid in helpers:
            try:
                with open("/proc/%d/cmdline" % pid, "rb") as f:
                    program = os.path.basename(f.read().split(b"\0")[0])
                with open("/proc/%d/environ" % pid, "rb") as f:
                    variables = f.read().split(b"\0")
            except OSError:  # ended meanwhile
                continue
            if program == b"WebKitWebProcess":
                page_processes[pid] = [v for v in variables if v.startswith(b"GDK_DEBUG=")]
        assert page_processes, "the page's process among %s" % helpers
        assert all(found == [b"GDK_DEBUG=gl-disable"] for found in page_processes.values()), page_processes

        link = "https://other.example/an-outside-link"
        mark = opened.mark()
        page.run("location.assign(%s);" % json.dumps(link))
        opened.wait(lambda url: url == link, since=mark)
        with open(os.environ["ZELTO_E2E_OPENED_ENVIRON"], "rb") as f:
            handed_down = [v for v in f.read().split(b"\0") if v.startswith(b"GDK_DEBUG=")]
        assert handed_down == []

    def test_window_class_names_the_desktop_entry(self, run):
        # Desktops match a window to its desktop entry (name, icon) by WM_CLASS.
        _, _, window = run
        entry = read_desktop_entry(desktop_entry_path())
        assert entry["StartupWMClass"] in window.wm_class()

    @pytest.mark.parametrize("where", ["service page", "frame of another origin"])
    def test_bridge_refuses_every_request(self, run, standin, opened, where):
        _, page, _ = run
        if where == "frame of another origin":
            # Frames of other hosts never load in the window (their address goes
            # to the browser); the service host on another port is another
            # origin that does.
            frame_url = "https://%s:8443/frame.html" % standin.host
            mark = standin.reports.mark()
            page.run("const f = document.createElement('iframe'); f.src = %s; document.body.append(f);"
                     % json.dumps(frame_url))
            page = standin.wait_page(since=mark, top=False, href=frame_url)
            assert page.run("return location.origin") != standin.origin
        opened_mark = opened.mark()
        outcomes = page.run(bridge_script([message for message, _ in BRIDGE_REQUESTS]))
        assert [rejection_reason(o) for o in outcomes] == [reason for _, reason in BRIDGE_REQUESTS]
        assert opened.since(opened_mark) == []

    def test_no_global_object_exposes_the_shell(self, run):
        _, page, _ = run
        names = page.run("return zeltoTest.globalNames()")
        assert names["injected"] == []
        page_defined = set(names["pageDefined"])
        own_or_inherited = set(names["all"]) | set(names["enumerable"])
        assert sorted(n for n in own_or_inherited - page_defined if "zelto" in n.lower()) == []
        handlers = page.run(
            "const h = window.webkit.messageHandlers;"
            "return {zelto: typeof h.zelto.postMessage, others: %s.filter(n => h[n] !== undefined)};"
            % json.dumps(OTHER_HANDLER_NAMES))
        assert handlers == {"zelto": "function", "others": []}

    def test_menubar_submenus_and_items(self, run):
        menubar = flatten(gdbus.read_menu(APP_ID, MENUBAR_PATH))
        found = [(gdbus.strip_mnemonic(top["label"]),
                  [gdbus.strip_mnemonic(item["label"]) for item in flatten(top.get("submenu", []))])
                 for top in menubar]
        assert found == EXPECTED_MENUBAR
        assert all("submenu" in top for top in menubar)

    def test_menu_items_have_exported_actions_and_shortcuts(self, run):
        actions = set(gdbus.list_actions(APP_ID))
        items = [item for top in flatten(gdbus.read_menu(APP_ID, MENUBAR_PATH))
                 for item in flatten(top.get("submenu", []))]
        missing = [(item["label"], item.get("action")) for item in items
                   if not item.get("action", "").startswith("app.") or item["action"][4:] not in actions]
        assert missing == []
        accelerators = {gdbus.strip_mnemonic(item["label"]): normalise_accelerator(item["accel"])
                        for item in items if "accel" in item}
        assert accelerators == EXPECTED_ACCELERATORS

    def test_window_icon_is_the_packaged_32_pixel_icon(self, run):
        app, page, window = run
        rgba = subprocess.run(["/usr/bin/convert", os.path.join(SOURCE_DIR, "icons", "32x32.png"), "rgba:-"],
                              check=True, capture_output=True).stdout
        argb = [(a << 24) | (r << 16) | (g << 8) | b
                for r, g, b, a in (rgba[i:i + 4] for i in range(0, len(rgba), 4))]
        assert window.icon() == [(32, 32, argb)]

    def test_about_shows_the_name_the_version_and_the_icon(self, run, screen):
        app, page, window = run
        gdbus.activate_action(APP_ID, "about")
        about = wait_for(lambda: next((w for w in screen.windows_of(app.pid) if w.id != window.id), None), 20,
                         what="the About dialog")
        assert about.title() == "About Zelto"
        # The logo: the icon named by the identifier, drawn in its blue. A name the icon theme
        # cannot find shows a small grey "missing image" picture instead.
        wait_for(lambda: about.count_colour(ICON_BLUE) > 1000, 10, what="the icon's blue in the dialog",
                 describe=lambda: "%d pixels" % about.count_colour(ICON_BLUE))
        about.keys("Escape")
        wait_for(lambda: [w.id for w in screen.windows_of(app.pid)] == [window.id], 10,
                 what="the About dialog closed")

    def test_content_area_never_below_minimum(self, run, standin):
        _, page, window = run
        width, height = window.geometry()[2:]
        chrome = (width - page.load["width"], height - page.load["height"])  # the menu bar, mostly
        # What a window manager reads to stop the user's drag at the minimum.
        hints = window.normal_hints()
        assert (hints.min_width - chrome[0], hints.min_height - chrome[1]) == MINIMUM_INNER_SIZE
        # Without a window manager nothing stops a resize request: the
        # application itself must bring the content area back to its minimum.
        mark = standin.reports.mark()
        window.resize(200, 200)
        page.wait_report(since=mark, type="size", width=MINIMUM_INNER_SIZE[0], height=MINIMUM_INNER_SIZE[1],
                         what="the content area back at its minimum after a resize to 200x200")
        assert inner_size(page.run("return zeltoTest.sizeFields()")) == MINIMUM_INNER_SIZE
        # And no upper limit: larger than the first size works.
        mark = standin.reports.mark()
        window.resize(1700, 1000)
        grown = page.wait_report(since=mark, type="size", width=1700,
                                 what="the content area after a resize to 1700x1000")
        assert grown["height"] == 1000 - chrome[1]


# -- runs that end -----------------------------------------------------------------


def close_button(app, window):
    window.request_close()


def quit_action(app, window):
    gdbus.activate_action(APP_ID, "quit", peer_may_exit=True)


def close_window_action(app, window):
    gdbus.activate_action(APP_ID, "close-window", peer_may_exit=True)


def ctrl_q(app, window):
    window.keys("ctrl+q")


@pytest.mark.parametrize("ending", [close_button, quit_action, close_window_action, ctrl_q],
                         ids=lambda f: f.__name__)
def test_ending_exits_with_status_0(zelto, screen, ending):
    app = zelto.start()
    app.wait_page()
    window = screen.wait_window(app.pid)
    ending(app, window)
    assert app.wait_exit() == 0
    assert app.unexpected_glib_messages() == []


@pytest.mark.parametrize("arguments", [["--bogus"], ["--help"], ["--gapplication-service"], ["-x", "--", "y"]],
                         ids=lambda a: " ".join(a))
def test_arguments_are_never_options(zelto, screen, standin, arguments):
    # Each argument is a link or a path, as a second launch treats it: none of these is a mail
    # link, so the window opens on the plain service address.
    app = zelto.start(*arguments)
    page = app.wait_page()
    window = screen.wait_window(app.pid)
    assert page.href == "https://%s/" % standin.host
    window.request_close()
    assert app.wait_exit() == 0
    with open(app.stdout_path, "rb") as out:
        assert out.read() == b"", "nothing printed, no usage text"


def cookies_of(request):
    header = request["cookie"] or ""
    return dict(pair.split("=", 1) for pair in header.split("; ") if "=" in pair)


def first_request(app):
    return app.requests(include_harness=True)[0]


def set_login_cookie(page, value):
    # fetch resolves after the response, and with it the cookie, has been taken in.
    page.run("await fetch('/cookie/set?name=zelto_login&value=%s&max_age=86400');" % value)
    assert page.run("return document.cookie").find("zelto_login=%s" % value) >= 0


def test_service_cookie_survives_restart_and_kill(zelto, screen):
    profile = Profile.fresh("cookies")
    first = zelto.start(profile=profile)
    set_login_cookie(first.wait_page(), "first-run")
    screen.wait_window(first.pid).request_close()
    assert first.wait_exit() == 0

    second = zelto.start(profile=profile)
    page = second.wait_page()
    assert cookies_of(first_request(second)).get("zelto_login") == "first-run"
    set_login_cookie(page, "second-run")
    assert second.kill() == -9

    third = zelto.start(profile=profile)
    third.wait_page()
    assert cookies_of(first_request(third)).get("zelto_login") == "second-run"


def test_without_a_display_exits_101_with_the_message(zelto):
    app = zelto.start(unset=("DISPLAY", "WAYLAND_DISPLAY"))
    assert app.wait_exit() == 101
    assert app.stderr().startswith("Zelto не запустилась: "), app.stderr()
    assert app.requests(include_harness=True) == []
