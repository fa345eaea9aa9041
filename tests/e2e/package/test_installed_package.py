"""The Debian package as installed by dpkg: the files it puts on the system,
what it depends on, and the installed program at work: /usr/bin/zelto opens
the service, and with the installed desktop entry chosen as the mail
application (as the README says), `gio open mailto:…` starts Zelto on the link,
or hands the link to the running Zelto's page.

Runs inside the sandbox in a throwaway root where the package is installed:
tests/package/install_check.sh starts it, with ZELTO_BIN=/usr/bin/zelto,
ZELTO_PACKAGE (the package's name), ZELTO_PACKAGE_FILE (the .deb) and
ZELTO_PROJECT_VERSION.
"""

import os
import signal
import subprocess

import pytest

from zelto_e2e import gdbus
from zelto_e2e.app import APP_ID, Profile, binary_path, descendants, is_running
from zelto_e2e.mail import address_with, go_to, mail_page_path, wait_mail_calls
from zelto_e2e.waiting import scaled, wait_for

PACKAGE = os.environ.get("ZELTO_PACKAGE", "zelto-desktop")
DESKTOP_ID = APP_ID + ".desktop"
MODULE = "zelto-shell-gtk.so"


def multiarch():
    return subprocess.run(["dpkg-architecture", "-q", "DEB_HOST_MULTIARCH"], capture_output=True, text=True,
                          check=True).stdout.strip()


def installed_files():
    """What dpkg lists for the package, without the folders."""
    listed = subprocess.run(["dpkg-query", "-L", PACKAGE], capture_output=True, text=True, check=True).stdout
    return {path for path in listed.splitlines() if path and not os.path.isdir(path)}


def control_field(field):
    return subprocess.run(["dpkg-query", "-W", "-f=${%s}" % field, PACKAGE], capture_output=True, text=True,
                          check=True).stdout


def relation_names(field):
    """The package names a relation field mentions, alternatives included."""
    names = set()
    for relation in control_field(field).split(","):
        for alternative in relation.split("|"):
            if alternative.strip():
                names.add(alternative.split()[0])
    return names


def test_the_package_installs_the_program_its_module_and_desktop_integration():
    assert binary_path() == "/usr/bin/zelto", "ZELTO_BIN should name the installed program"
    icons = "/usr/share/icons/hicolor/%s/apps/" + APP_ID + ".png"
    assert installed_files() == {
        "/usr/bin/zelto",
        "/usr/lib/%s/zelto/%s" % (multiarch(), MODULE),
        "/usr/share/applications/" + DESKTOP_ID,
        "/usr/share/metainfo/%s.metainfo.xml" % APP_ID,
        icons % "32x32",
        icons % "128x128",
        icons % "256x256",
        "/usr/share/man/man1/zelto.1.gz",
        "/usr/share/doc/%s/copyright" % PACKAGE,
        "/usr/share/doc/%s/changelog.gz" % PACKAGE,
    }


def test_the_package_version_is_the_project_version():
    version = control_field("Version")
    assert version.split("-")[0] == os.environ["ZELTO_PROJECT_VERSION"], version


def test_dependencies_cover_what_the_module_links_and_what_is_loaded_at_run_time():
    depends = relation_names("Depends")
    # Only the window module links these: dh_shlibdeps read it under the library folder.
    assert {"libgtk-4-1", "libwebkitgtk-6.0-4"} <= depends, control_field("Depends")
    # The executable itself hands a second launch over with libdbus-1.
    assert "libdbus-1-3" in depends, control_field("Depends")
    # Loaded by GIO and GTK without being linked: TLS for the service, and the desktop's settings.
    assert {"glib-networking", "gsettings-desktop-schemas"} <= depends, control_field("Depends")
    recommends = relation_names("Recommends")
    # Without a session bus every launch opens a window of its own and links are not handed over.
    assert "default-dbus-session-bus" in recommends, control_field("Recommends")
    # Without a dictionary nothing checks the spelling: English, or any other hunspell one.
    assert {"hunspell-en-us", "hunspell-dictionary"} <= recommends, control_field("Recommends")


def test_the_metainfo_describes_the_installed_desktop_entry_and_icons(tmp_path):
    # The package's own files, alone: validate-tree relates the metainfo to the desktop entry and
    # the icons beside it.
    subprocess.run(["dpkg-deb", "-x", os.environ["ZELTO_PACKAGE_FILE"], str(tmp_path)], check=True)
    done = subprocess.run(["appstreamcli", "validate-tree", "--no-net", "--explain", str(tmp_path)],
                          capture_output=True, text=True)
    report = done.stdout + done.stderr
    assert done.returncode == 0, report
    assert [line for line in report.splitlines() if line.strip().startswith(("E:", "W:"))] == [], report


def test_the_installed_program_opens_the_service_with_its_installed_module(zelto, standin, screen):
    app = zelto.start(profile=Profile.fresh("installed"))
    page = app.wait_page()
    assert page.href == standin.address
    screen.wait_window(app.pid)
    with open("/proc/%d/maps" % app.pid) as f:
        mapped = {line.split()[-1] for line in f if line.rstrip().endswith(MODULE)}
    assert mapped == {"/usr/lib/%s/zelto/%s" % (multiarch(), MODULE)}


@pytest.fixture
def mail_profile():
    """A fresh profile in which the installed desktop entry is the mail application, chosen with
    xdg-mime as the README tells users to."""
    profile = Profile.fresh("installed-mail")
    env = {**os.environ, **profile.environment()}
    subprocess.run(["xdg-mime", "default", DESKTOP_ID, "x-scheme-handler/mailto"], env=env, check=True,
                   timeout=scaled(60))
    return profile, env


def gio_open(env, link):
    subprocess.run(["gio", "open", link], env=env, check=True, timeout=scaled(60))


@pytest.fixture
def launched_by_the_desktop():
    """Stops the Zelto that the desktop started (not a child of the test) after the test."""
    started = []
    yield started.append
    for pid in started:
        helpers = descendants(pid)
        try:
            os.kill(pid, signal.SIGTERM)
        except ProcessLookupError:
            pass
        wait_for(lambda: not any(is_running(p) for p in [pid, *helpers]), 30,
                 what="zelto %d and its helpers gone" % pid)


def test_gio_opens_a_mail_link_in_zelto_started_for_it_and_then_in_the_running_one(
        mail_profile, launched_by_the_desktop, standin, screen, opened):
    profile, env = mail_profile
    wait_for(lambda: not gdbus.name_has_owner(APP_ID), 30, what="no instance of %s on the bus" % APP_ID)
    opened_mark = opened.mark()

    # Not running: the desktop starts the installed Zelto on the link.
    mark = standin.reports.mark()
    first_link = "mailto:cold@example.com?subject=From%20the%20desktop"
    gio_open(env, first_link)
    page = standin.wait_page(since=mark, href=address_with(standin, first_link), timeout=60,
                             what="the service page with %s" % first_link)
    pid = wait_for(lambda: gdbus.name_has_owner(APP_ID) and gdbus.name_owner_pid(APP_ID), 30,
                   what="zelto on the bus")
    launched_by_the_desktop(pid)
    assert os.readlink("/proc/%d/exe" % pid) == "/usr/bin/zelto"
    screen.wait_window(pid)

    # Running: the new process hands the link over and the page that is open gets it.
    page = go_to(standin, page, mail_page_path(handler=True))
    mark = standin.reports.mark()
    second_link = "mailto:running@example.org?subject=Again&body=a%20b"
    gio_open(env, second_link)
    calls = wait_mail_calls(standin, page, 1, mark)
    assert [call["link"] for call in calls] == [second_link]
    assert page.run("return mailCalls") == [second_link]
    # Still the one window of the running process.
    assert [w.pid() for w in screen.toplevels() if w.is_viewable() and w.pid() is not None] == [pid]
    # Neither link went to the sandbox's recorder, the mail handler before xdg-mime.
    assert opened.since(opened_mark) == []
