"""The window as a user sees it under a real window manager (openbox), on two
monitors whose primary is not the first: where it opens, the Window and View
menu items that only a window manager carries out (Minimize, Hide, Zoom, Full
Screen), a mail link for a minimized window, a covered window brought to the
front by a second launch, and the About dialog."""
# e2e desktop: wm

import contextlib

import pytest
from Xlib import X, Xatom

from zelto_e2e import gdbus
from zelto_e2e.app import APP_ID, Profile
from zelto_e2e.mail import HandOver, go_to, mail_page_path, wait_mail_calls
from zelto_e2e.waiting import wait_for

FIRST_SIZE = (1280, 820)  # of the page, below the menu bar
ICON_BLUE = (65, 111, 232)  # the envelope's background in icons/*.png


@pytest.fixture(scope="module")
def run(zelto_for_module, screen):
    assert screen.has_window_manager(), "the wm desktop runs openbox"
    app = zelto_for_module.start(profile=Profile.fresh("window-manager"))
    page = app.wait_page()
    window = screen.wait_window(app.pid)
    yield Run(app, page, window, screen)
    app.stop()


class Run:
    def __init__(self, app, page, window, screen):
        self.app, self.page, self.window, self.screen = app, page, window, screen

    def mail_page(self):
        """The window's page, with window.zeltoMailto reporting each call."""
        self.page = go_to(self.app.standin, self.page, mail_page_path(handler=True))
        return self.page

    def wait_state(self, wm_state, what, **net_states):
        """Waits until WM_STATE is wm_state and each _NET_WM_STATE_<NAME>=bool holds."""

        def holds():
            states = self.window.net_wm_state()
            return self.window.wm_state() == wm_state and all(
                (name in states) == wanted for name, wanted in net_states.items())

        wait_for(holds, 10, what=what, describe=lambda: "WM_STATE %s, _NET_WM_STATE %s" % (
            self.window.wm_state(), sorted(self.window.net_wm_state())))

    def restore(self):
        """Back to a plain, visible, focused window, as a click on its task bar entry makes it."""
        if self.window.wm_state() != "normal":
            self.window.activate()
        self.wait_state("normal", "the window shown again", HIDDEN=False)
        wait_for(lambda: self.screen.active_window() == self.window.id, 10, what="the window active again")


def primary_monitor(screen):
    monitors = screen.monitors()
    assert len(monitors) == 2, monitors
    (primary,) = [m for m in monitors if m["primary"]]
    assert (primary["x"], primary["y"]) != (0, 0), "the primary monitor is not the first"
    return primary


def centre(x, y, width, height):
    return (x + width / 2, y + height / 2)


def test_window_opens_centred_on_the_primary_monitor(run):
    primary = primary_monitor(run.screen)
    frame = run.window.frame_geometry()
    found, wanted = centre(*frame), centre(primary["x"], primary["y"], primary["width"], primary["height"])
    assert abs(found[0] - wanted[0]) <= 1 and abs(found[1] - wanted[1]) <= 1, (frame, primary)
    assert (run.page.load["width"], run.page.load["height"]) == FIRST_SIZE


@pytest.mark.parametrize("keys", ["ctrl+m", "ctrl+h"], ids=["Minimize", "Hide"])
def test_minimize_and_hide_minimize_the_window(run, keys):
    run.restore()
    run.window.keys(keys)
    run.wait_state("iconic", "the window minimized", HIDDEN=True)
    assert not run.window.is_viewable()
    assert run.screen.active_window() != run.window.id
    run.restore()


def test_zoom_maximizes_and_restores(run, standin):
    run.restore()
    before = run.window.geometry()
    primary = primary_monitor(run.screen)
    gdbus.activate_action(APP_ID, "zoom")
    run.wait_state("normal", "the window maximized", MAXIMIZED_VERT=True, MAXIMIZED_HORZ=True)
    # Maximized on the monitor it is on: the frame fills the primary monitor.
    wait_for(lambda: run.window.frame_geometry() == (primary["x"], primary["y"], primary["width"], primary["height"]),
             10, what="the frame filling the primary monitor", describe=lambda: run.window.frame_geometry())
    gdbus.activate_action(APP_ID, "zoom")
    run.wait_state("normal", "the window no longer maximized", MAXIMIZED_VERT=False, MAXIMIZED_HORZ=False)
    wait_for(lambda: run.window.geometry() == before, 10, what="the window back at %s" % (before,),
             describe=lambda: run.window.geometry())


def test_f11_enters_and_leaves_full_screen(run, standin):
    run.restore()
    before = run.window.geometry()
    primary = primary_monitor(run.screen)
    mark = standin.reports.mark()
    run.window.keys("F11")
    run.wait_state("normal", "the window full screen", FULLSCREEN=True)
    wait_for(lambda: run.window.geometry() == (primary["x"], primary["y"], primary["width"], primary["height"]),
             10, what="the window covering the primary monitor", describe=lambda: run.window.geometry())
    # The page grows with it: the whole width of the monitor.
    run.page.wait_report(since=mark, type="size", width=primary["width"], what="the page as wide as the monitor")
    run.window.keys("F11")
    run.wait_state("normal", "the window out of full screen", FULLSCREEN=False)
    wait_for(lambda: run.window.geometry() == before, 10, what="the window back at %s" % (before,),
             describe=lambda: run.window.geometry())


def test_minimized_window_stays_minimized_when_a_link_arrives(run, standin):
    run.restore()
    page = run.mail_page()
    run.window.keys("ctrl+m")
    run.wait_state("iconic", "the window minimized", HIDDEN=True)
    mark = standin.reports.mark()
    HandOver(run.app, ["mailto:while-minimized@example.com"]).check_ended_quickly()
    assert [c["link"] for c in wait_mail_calls(standin, page, 1, mark)] == ["mailto:while-minimized@example.com"]
    # The instance answered the hand-over after it dealt with the window; one more round trip
    # through the page and the X server, and anything it asked of the window manager is done.
    page.run("return 1")
    run.screen.display.sync()
    assert run.window.wm_state() == "iconic"
    assert "HIDDEN" in run.window.net_wm_state()
    assert run.screen.active_window() != run.window.id
    run.restore()


@contextlib.contextmanager
def covering_window(screen):
    """Another client's window, managed by the window manager, as large as the primary monitor
    and placed on it: it covers zelto's window and takes the focus, as a newly opened window does."""
    primary = primary_monitor(screen)
    display = screen.display
    cover = screen.root.create_window(primary["x"], primary["y"], primary["width"], primary["height"], 0,
                                      display.screen().root_depth, X.InputOutput, X.CopyFromParent,
                                      background_pixel=display.screen().white_pixel)
    cover.set_wm_name("covering window")
    cover.set_wm_class("cover", "ZeltoE2ECover")
    cover.set_wm_hints(flags=1, input=1)  # InputHint: it takes the keyboard focus
    cover.change_property(screen.atom("_NET_WM_PID"), Xatom.CARDINAL, 32, [0])
    cover.map()
    display.sync()
    try:
        wait_for(lambda: screen.active_window() == cover.id, 10, what="the covering window active",
                 describe=lambda: "active: %s" % screen.active_window())
        yield cover
    finally:
        cover.destroy()
        display.sync()


def on_top(screen, window_id, other_id):
    stack = screen.stacking()
    return stack.index(window_id) > stack.index(other_id)


@pytest.mark.parametrize("arguments", [["mailto:to-the-front@example.com"], []], ids=["hand-off", "reopen"])
def test_covered_window_comes_to_the_front_on_a_second_launch(run, standin, arguments):
    run.restore()
    page = run.mail_page()
    with covering_window(run.screen) as cover:
        assert on_top(run.screen, cover.id, run.window.id)
        mark = standin.reports.mark()
        HandOver(run.app, arguments).check_ended_quickly()
        if arguments:
            wait_mail_calls(standin, page, 1, mark)
        wait_for(lambda: run.screen.active_window() == run.window.id, 10, what="zelto's window active",
                 describe=lambda: "active: %s; zelto 0x%x, cover 0x%x" % (
                     run.screen.active_window(), run.window.id, cover.id))
        wait_for(lambda: on_top(run.screen, run.window.id, cover.id), 10, what="zelto's window above the cover",
                 describe=lambda: "stacking: %s" % run.screen.stacking())
        if not arguments:
            assert page.reports(mark, type="mailto") == [], "a reopen delivers nothing to the page"


def test_about_shows_the_name_and_the_icon(run):
    run.restore()
    gdbus.activate_action(APP_ID, "about")
    about = wait_for(lambda: next((w for w in run.screen.windows_of(run.app.pid) if w.id != run.window.id), None),
                     20, what="the About dialog")
    assert about.title() == "About Zelto"
    wait_for(lambda: run.screen.active_window() == about.id, 10, what="the dialog active")
    # A dialog of the main window (transient for it, modal), which the window manager keeps
    # above it: a WM_TRANSIENT_FOR that names it, and _NET_WM_STATE_MODAL.
    assert about.x.get_wm_transient_for().id == run.window.id
    assert "MODAL" in about.net_wm_state()
    assert on_top(run.screen, about.id, run.window.id)
    wait_for(lambda: about.count_colour(ICON_BLUE) > 1000, 10, what="the icon's blue in the dialog",
             describe=lambda: "%d pixels" % about.count_colour(ICON_BLUE))
    about.keys("Escape")
    wait_for(lambda: [w.id for w in run.screen.windows_of(run.app.pid)] == [run.window.id], 10,
             what="the About dialog closed")
