"""The window, mail links and the ways out on Wayland, under a headless sway
with no X server in the sandbox: what the compositor reads of the window, its
minimum size, the drawing path of a machine without a GPU, a hand-off that
brings the window forward with the launch's activation token, and the close
request and Quit ending the whole process tree."""
# e2e desktop: wayland

import os
import subprocess
import sys

import pytest

from zelto_e2e import gdbus, wayland
from zelto_e2e.app import APP_ID, Profile, descendants, is_running
from zelto_e2e.mail import HandOver, go_to, mail_page_path, wait_mail_calls
from zelto_e2e.service import Page
from zelto_e2e.waiting import scaled, wait_for

FIRST_SIZE = (1280, 820)
MINIMUM_SIZE = (380, 560)
# GDK in WebKit's page process asks the desktop portal for settings, which this sandbox's bus
# does not have (a desktop session does); it says so once and goes on with its defaults.
NO_PORTAL = r"Gdk-WARNING \*\*: .*Failed to read portal settings"


def start(launcher, *args, **kwargs):
    return launcher.start(*args, **kwargs).expect_glib_message(NO_PORTAL)


def page_size(report):
    return (report["width"], report["height"])


class Cover:
    """A window of another program (GTK), opened over zelto's: the compositor focuses it."""

    SCRIPT = """
import gi
gi.require_version("Gtk", "4.0")
from gi.repository import GLib, Gtk
GLib.set_prgname("zelto-e2e-cover")
Gtk.init()
window = Gtk.Window(title="covering window")
window.set_default_size(1920, 1080)
window.present()
GLib.MainLoop().run()
"""

    def __enter__(self):
        self.process = subprocess.Popen([sys.executable, "-c", self.SCRIPT], stdin=subprocess.DEVNULL,
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.pid = self.process.pid
        wayland.wait_view(self.pid)
        wait_for(lambda: wayland.focused_pid() == self.pid, 10, what="the covering window focused",
                 describe=wayland.describe_views)
        return self

    def __exit__(self, *exc):
        self.process.terminate()
        self.process.wait(scaled(15))


def current_page(standin, app):
    """The page the window shows now: the last top-level page of this run that reported its load."""
    return Page(standin, standin.reports.reports(app.reports_mark, type="load", top=True)[-1])


@pytest.fixture(scope="class")
def run(zelto_for_module):
    assert "DISPLAY" not in os.environ, "no X display in the wayland sandbox"
    app = start(zelto_for_module, profile=Profile.fresh("wayland"))
    page = app.wait_page()
    view = wayland.wait_view(app.pid)
    yield app, page, view
    app.stop()


class TestOneRun:
    def test_compositor_sees_the_identifier_the_title_and_the_first_size(self, run):
        app, page, view = run
        assert (view["app_id"], view["name"], view["shell"]) == (APP_ID, "Zelto", "xdg_shell")
        assert page.load["dpr"] == 1
        assert page_size(page.load) == FIRST_SIZE
        # The window is the page and the menu bar above it, nothing beside.
        assert view["window_rect"]["width"] == FIRST_SIZE[0]

    def test_no_x_connection(self, run):
        app, page, _ = run
        assert "DISPLAY" not in app.env
        sockets = subprocess.run(["ss", "-x", "-a", "-n", "-p"], capture_output=True, text=True,
                                 check=True).stdout.splitlines()
        assert [line for line in sockets if "X11-unix" in line] == [], "no X server in this sandbox"
        # The one display connection is the compositor's: a socket of zelto's whose peer sway
        # accepted on its Wayland socket. ss: local address and inode are fields 4 and 5, the
        # peer's 6 and 7.
        wayland_socket = os.path.realpath(os.path.join(os.environ["XDG_RUNTIME_DIR"], os.environ["WAYLAND_DISPLAY"]))
        rows = [(line.split(), line) for line in sockets]
        peers_of_sway = {f[7] for f, _ in rows if len(f) > 7 and f[4] == wayland_socket}
        zelto_ends = {f[5] for f, line in rows if len(f) > 7 and "pid=%d," % app.pid in line}
        assert peers_of_sway & zelto_ends, "zelto is connected to sway's Wayland socket"

    def test_without_a_gpu_the_page_is_drawn_without_compositing(self, run):
        # The sandbox has no DRM render node, as a machine without a GPU.
        assert not os.path.exists("/dev/dri")
        _, page, _ = run
        drawn = page.run(
            "document.body.style.minHeight = '400vh';"
            "await new Promise(r => requestAnimationFrame(() => requestAnimationFrame(r)));"
            "return {composited: matchMedia('(-webkit-transform-3d)').matches,"
            "        scrollbar: innerWidth - document.documentElement.clientWidth};")
        # 3D transforms need the compositor the CPU would run; permanent scrollbars take room
        # that fading overlay ones (each fading step a repaint) do not.
        assert drawn["composited"] is False
        assert drawn["scrollbar"] > 0

    def test_content_area_never_below_minimum(self, run, standin):
        app, page, _ = run
        mark = standin.reports.mark()
        wayland.command('[pid=%d] resize set 200 200' % app.pid)
        page.wait_report(since=mark, type="size", width=MINIMUM_SIZE[0], height=MINIMUM_SIZE[1],
                         what="the content area at its minimum after a resize to 200x200",
                         timeout=15)
        assert page_size(page.run("return zeltoTest.sizeFields()")) == MINIMUM_SIZE
        mark = standin.reports.mark()
        wayland.command('[pid=%d] resize set 1280 846' % app.pid)
        standin.reports.wait(lambda e: e["report"].get("type") == "size" and e["report"]["width"] > 1000,
                             since=mark, what="the content area grown again")

    @pytest.mark.parametrize("token", ["real", "unknown"])
    def test_hand_off_is_delivered_and_activates_with_the_launch_token(self, run, standin, token):
        app, _, view = run
        page = go_to(standin, current_page(standin, app), mail_page_path(handler=True))
        link = "mailto:wayland-%s@example.com" % token
        with Cover() as cover:
            given = wayland.activation_token() if token == "real" else "not-a-token-of-this-compositor"
            mark = standin.reports.mark()
            HandOver(app, [link], env=dict(app.env, XDG_ACTIVATION_TOKEN=given)).check_ended_quickly()
            assert [c["link"] for c in wait_mail_calls(standin, page, 1, mark)] == [link]
            if token == "real":
                wait_for(lambda: wayland.focused_pid() == app.pid, 10, what="zelto's window focused",
                         describe=wayland.describe_views)
            else:
                # The compositor refuses an activation without a token it made; had the
                # instance asked with one of its own instead, the window would come forward.
                page.run("return 1")
                subprocess.run(["swaymsg", "-t", "get_version"], capture_output=True, check=True)
                assert wayland.focused_pid() == cover.pid, wayland.describe_views()


# -- runs that end ----------------------------------------------------------------


def close_request(app):
    wayland.command('[pid=%d] kill' % app.pid)


def quit_action(app):
    gdbus.activate_action(APP_ID, "quit", peer_may_exit=True)


@pytest.mark.parametrize("ending", [close_request, quit_action], ids=lambda f: f.__name__)
def test_ending_exits_0_with_the_whole_process_tree(zelto, ending):
    app = start(zelto)
    app.wait_page()
    wayland.wait_view(app.pid)
    tree = descendants(app.pid)
    assert tree, "WebKit's helper processes"
    ending(app)
    assert app.process.wait(scaled(30)) == 0
    wait_for(lambda: not any(is_running(p) for p in tree), 15, what="every helper process gone",
             describe=lambda: [p for p in tree if is_running(p)])
    assert wayland.views_of(app.pid) == []
