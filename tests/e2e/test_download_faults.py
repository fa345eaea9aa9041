"""Downloads when the Downloads folder is not as expected: missing, a link to
another folder, read-only, full, or named elsewhere by the desktop. A download
that cannot be saved leaves no file behind (no part, no reservation), reveals
nothing, and the application keeps running."""

import os
import subprocess
import time
import types

import pytest

from zelto_e2e.actions import add_frame
from zelto_e2e.app import Profile
from zelto_e2e.downloads import Downloads, attachment_url
from zelto_e2e.waiting import wait_for


@pytest.fixture(scope="class")
def run(zelto_for_module, screen, revealed):
    profile = Profile.fresh("download-faults")
    app = zelto_for_module.start(profile=profile)
    page = app.wait_page()
    screen.wait_window(app.pid)
    yield types.SimpleNamespace(app=app, page=page, profile=profile,
                                downloads=Downloads(os.path.join(profile.home, "Downloads"), revealed))
    # The runs of the tests after the class need the identifier's name on the bus.
    app.stop()


def mount(*args):
    subprocess.run(["mount", *args], check=True, timeout=30)


def save(run, standin, name, size=64):
    """Starts the download of `name` and waits for its reveal; returns the revealed path."""
    mark = run.downloads.revealed.mark()
    add_frame(run.page, attachment_url(standin, name, size=size))
    entry = run.downloads.revealed.wait(lambda e: e["uris"][0].endswith("/" + name), since=mark, timeout=30,
                                        what="the reveal of %s" % name)
    return run.downloads.revealed_paths(mark)[0] if entry else None


def fail_to_save(run, standin, name, size):
    """Starts the download of `name`, waits until the service has sent it and the folder holds
    nothing of it any more."""
    mark = run.downloads.revealed.mark()
    requests = standin.requests.mark()
    add_frame(run.page, attachment_url(standin, name, size=size))
    standin.requests.wait(lambda r: r["path"] == "/download/attachment" and name in r["target"], since=requests,
                          what="the request for %s" % name)

    # Nothing from outside tells that the download has ended: give it time to be decided (a refused
    # reservation ends it at once) or to fill the disk, then require the folder clean.
    time.sleep(3)

    def nothing_left():
        return not [n for n in os.listdir(run.downloads.folder) if n.startswith(name)]
    wait_for(nothing_left, 20, what="nothing of %s left" % name, describe=lambda: os.listdir(run.downloads.folder))
    return mark


class TestOneRun:
    """One run meets each fault in turn; its folder is put right after each."""

    def test_a_missing_downloads_folder_is_made(self, run, standin):
        assert not os.path.exists(run.downloads.folder)
        path = save(run, standin, "into-new-folder.txt")
        assert path == run.downloads.path("into-new-folder.txt")
        assert os.path.isfile(path)


    def test_a_downloads_folder_that_links_elsewhere_is_followed(self, run, standin):
        elsewhere = os.path.join(run.profile.home, "elsewhere")
        os.makedirs(elsewhere)
        os.rename(run.downloads.folder, run.downloads.folder + ".before-link")
        os.symlink(elsewhere, run.downloads.folder)
        try:
            path = save(run, standin, "through-link.txt")
            assert os.path.realpath(path) == os.path.join(elsewhere, "through-link.txt")
            assert os.listdir(elsewhere) == ["through-link.txt"]
        finally:
            os.remove(run.downloads.folder)
            os.rename(run.downloads.folder + ".before-link", run.downloads.folder)


    def test_a_read_only_downloads_folder_saves_nothing_and_the_app_carries_on(self, run, standin):
        before = set(os.listdir(run.downloads.folder))
        mount("--bind", run.downloads.folder, run.downloads.folder)
        mount("-o", "remount,bind,ro", run.downloads.folder)
        try:
            mark = fail_to_save(run, standin, "read-only.bin", 64)
        finally:
            subprocess.run(["umount", run.downloads.folder], check=True, timeout=30)
        assert set(os.listdir(run.downloads.folder)) == before
        save(run, standin, "after-read-only.txt")
        assert run.downloads.revealed_names(mark) == ["after-read-only.txt"]
        assert run.app.running()


    def test_a_full_disk_leaves_no_part_behind_and_the_app_carries_on(self, run, standin):
        mount("-t", "tmpfs", "-o", "size=256k", "tmpfs", run.downloads.folder)
        try:
            mark = fail_to_save(run, standin, "too-big.bin", 4_000_000)
            assert os.listdir(run.downloads.folder) == []
            # The same folder takes a file that fits, so only the full disk stood in the way.
            save(run, standin, "fits.txt")
            assert os.listdir(run.downloads.folder) == ["fits.txt"]
            assert run.downloads.revealed_names(mark) == ["fits.txt"]
        finally:
            subprocess.run(["umount", run.downloads.folder], check=True, timeout=30)
        assert run.app.running()


def user_dirs(profile, line):
    with open(os.path.join(profile.config, "user-dirs.dirs"), "w") as f:
        f.write("# written by the test\n%s\n" % line)


@pytest.mark.parametrize("where", ["user-dirs.dirs", "environment"])
def test_the_folder_the_desktop_names_for_downloads_is_used(zelto, screen, standin, revealed, where):
    profile = Profile.fresh("download-dir-" + where)
    named = os.path.join(profile.home, "Saved Mail Files")
    env = {}
    if where == "user-dirs.dirs":
        user_dirs(profile, 'XDG_DOWNLOAD_DIR="$HOME/Saved Mail Files"')
    else:
        env["XDG_DOWNLOAD_DIR"] = named
    app = zelto.start(profile=profile, env=env)
    page = app.wait_page()
    run = types.SimpleNamespace(page=page, downloads=Downloads(named, revealed))
    path = save(run, standin, "named-folder.txt")
    assert path == os.path.join(named, "named-folder.txt")
    assert not os.path.exists(os.path.join(profile.home, "Downloads"))
