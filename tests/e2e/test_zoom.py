"""The page zoom: Ctrl+plus (and Ctrl+equal), Ctrl+minus, Ctrl+0, the keypad's
keys and Ctrl with the mouse wheel step through 67 … 300 %, which the page sees
as a narrower or wider window (innerWidth); a page that handles the key or the
wheel itself keeps it; the level is kept in the settings file and the next run
starts with it; a broken or unwritable settings file changes nothing else."""

import os
import subprocess

import pytest

from zelto_e2e.app import APP_ID, Profile
from zelto_e2e.waiting import wait_for

WIDTH = 1280  # the page's width at 100 %


def settings_path(profile):
    return os.path.join(profile.config, APP_ID, "settings.ini")


def settings(profile):
    try:
        with open(settings_path(profile), encoding="utf-8") as f:
            return f.read()
    except FileNotFoundError:
        return None


def width_at(percent):
    return WIDTH * 100 / percent


def wait_zoom(page, percent):
    """Waits until the page is as wide as the window's width at `percent`."""
    wanted = width_at(percent)
    wait_for(lambda: abs(page.run("return innerWidth") - wanted) < 1, 10,
             what="innerWidth %.1f (%d %%)" % (wanted, percent), describe=lambda: page.run("return innerWidth"))


def wheel(window, notches):
    """Ctrl with the mouse wheel over the page: up (positive) or down."""
    x, y, width, height = window.geometry()
    window.focus()
    subprocess.run(["xdotool", "mousemove", "--window", str(window.id), str(width // 2), str(height // 2)],
                   check=True, timeout=30)
    button = "4" if notches > 0 else "5"
    clicks = [arg for _ in range(abs(notches)) for arg in ("click", button)]
    subprocess.run(["xdotool", "keydown", "ctrl", *clicks, "keyup", "ctrl"], check=True, timeout=30)


# The tests of TestOneRun share a run; the others start their own once it has ended.


@pytest.fixture(scope="class")
def run(zelto_for_module, screen):
    profile = Profile.fresh("zoom")
    app = zelto_for_module.start(profile=profile)
    page = app.wait_page()
    window = screen.wait_window(app.pid)
    assert page.load["width"] == WIDTH
    yield app, page, window, profile
    app.stop()


# Each step: what the user does, and the level after it.
STEPS = [
    ("ctrl+plus", 110), ("ctrl+equal", 125), ("ctrl+KP_Add", 150), ("ctrl+minus", 125),
    ("ctrl+KP_Subtract", 110), ("ctrl+0", 100), ("ctrl+minus", 90), ("ctrl+KP_0", 100),
    (("wheel", 2), 125), (("wheel", -1), 110),
    *[("ctrl+minus", level) for level in (100, 90, 80, 75, 67, 67)],
    ("ctrl+0", 100),
    *[("ctrl+plus", level) for level in (110, 125, 150, 175, 200, 250, 300, 300)],
    ("ctrl+0", 100),
]


class TestOneRun:
    def test_keys_and_the_wheel_step_the_zoom_and_keep_it(self, run):
        app, page, window, profile = run
        for action, percent in STEPS:
            if isinstance(action, tuple):
                wheel(window, action[1])
            else:
                window.keys(action)
            wait_zoom(page, percent)
            assert "zoom=%d\n" % percent in settings(profile), (action, settings(profile))

    def test_a_page_that_handles_the_key_or_the_wheel_keeps_it(self, run):
        app, page, window, profile = run
        page.run("""
            window.zeltoSeen = [];
            addEventListener('keydown', e => {
              if (!e.ctrlKey || !['+', '=', '-', '0'].includes(e.key)) return;
              zeltoSeen.push('key ' + e.key);
              e.preventDefault();
            });
            addEventListener('wheel', e => {
              if (e.ctrlKey) { zeltoSeen.push('wheel'); e.preventDefault(); }
            }, {passive: false});""")
        window.keys("ctrl+plus", "ctrl+minus")
        wheel(window, 1)
        wait_for(lambda: len(page.run("return zeltoSeen")) >= 3, 10, what="the page's own handlers",
                 describe=lambda: page.run("return zeltoSeen"))
        # One more round trip: the window has acted on the keys, if at all, by now.
        page.run("await new Promise(r => setTimeout(r, 300));")
        assert page.run("return zeltoSeen") == ["key +", "key -", "wheel"]
        assert page.run("return innerWidth") == WIDTH
        assert "zoom=100\n" in settings(profile)


def test_the_level_is_where_the_next_run_starts(zelto, screen):
    profile = Profile.fresh("zoom-restart")
    first = zelto.start(profile=profile)
    page = first.wait_page()
    window = screen.wait_window(first.pid)
    window.keys("ctrl+plus", "ctrl+plus")
    wait_zoom(page, 125)
    window.request_close()
    assert first.wait_exit() == 0

    second = zelto.start(profile=profile)
    page = second.wait_page()
    # The first page already has it.
    assert abs(page.load["width"] - width_at(125)) < 1, page.load
    window = screen.wait_window(second.pid)
    window.keys("ctrl+minus")
    wait_zoom(page, 110)


@pytest.mark.parametrize("broken", ["garbage", "out of range", "folder in its place", "file for its folder"])
def test_a_broken_settings_file_means_100_percent_and_zoom_still_works(zelto, screen, broken):
    profile = Profile.fresh("zoom-broken-%s" % broken.replace(" ", "-"))
    path = settings_path(profile)
    if broken == "file for its folder":
        # Nothing can be kept: the folder the file goes into cannot be made.
        with open(os.path.dirname(path), "w") as f:
            f.write("not a folder\n")
    else:
        os.makedirs(os.path.dirname(path))
        if broken == "folder in its place":
            os.makedirs(path)
        else:
            with open(path, "wb") as f:
                f.write(b"\x00\xffzoom=125" if broken == "garbage" else b"[page]\nzoom=1000\n")
    app = zelto.start(profile=profile)
    page = app.wait_page()
    assert page.load["width"] == WIDTH
    window = screen.wait_window(app.pid)
    window.keys("ctrl+plus")
    wait_zoom(page, 110)
    if broken in ("garbage", "out of range"):
        assert settings(profile) is not None and "zoom=110\n" in settings(profile)
