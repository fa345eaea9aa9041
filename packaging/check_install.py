#!/usr/bin/python3
"""Installs the built package with `cmake --install` and checks what a desktop
needs to make Zelto the mailto: handler: the desktop entry named by the
identifier (desktop-file-validate, and as GLib reads it to launch the
application for a mailto: link), the icons in the hicolor theme, the AppStream
metainfo that software centres read (appstreamcli validate, and that it
describes this desktop entry and this version), the manual page, and the window
shell module where the executable looks for it.

Two installs, into temporary folders: one with --prefix (a prefix chosen after
configuring, with a blank in it, which Exec must quote) and one staged with
DESTDIR (Exec names the final prefix, never the staging folder).

Usage: check_install.py --build-dir BUILD --identifier ID --version VERSION --module PATH
(PATH: the module, relative to the prefix)
"""

import argparse
import os
import struct
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ElementTree

import gi

gi.require_version("Gio", "2.0")
from gi.repository import Gio, GLib  # noqa: E402

# hicolor folder -> the edge of the square PNG expected in it.
ICON_SIZES = {"32x32": 32, "128x128": 128, "256x256": 256}


class Checks:
    def __init__(self):
        self.failures = []

    def expect(self, condition, message):
        if not condition:
            self.failures.append(message)
        return condition


def png_size(path):
    with open(path, "rb") as f:
        head = f.read(24)
    if len(head) < 24 or head[:8] != b"\x89PNG\r\n\x1a\n" or head[12:16] != b"IHDR":
        return None
    return struct.unpack(">II", head[16:24])


def validate(checks, entry):
    done = subprocess.run(["desktop-file-validate", entry], capture_output=True, text=True)
    report = (done.stdout + done.stderr).strip()
    checks.expect(done.returncode == 0, "desktop-file-validate rejects %s:\n%s" % (entry, report))
    # Hints are advice; errors and warnings are not accepted.
    problems = [line for line in report.splitlines() if ": error: " in line or ": warning: " in line]
    checks.expect(problems == [], "desktop-file-validate complains about %s:\n%s" % (entry, "\n".join(problems)))


def check_entry(checks, entry, identifier, final_binary, staged_binary):
    """The entry's keys, and Exec split as a launcher splits it."""
    expect = checks.expect
    keys = GLib.KeyFile()
    keys.load_from_file(entry, GLib.KeyFileFlags.NONE)
    group = GLib.KEY_FILE_DESKTOP_GROUP

    def value(key):
        try:
            return keys.get_string(group, key)
        except GLib.Error:  # not there
            return None

    exec_line = value("Exec")
    argv = GLib.shell_parse_argv(exec_line)[1] if exec_line else []
    expect(argv == [final_binary, "%u"], "Exec %r runs %s, not [%r, '%%u']" % (exec_line, argv, final_binary))
    expect(os.access(staged_binary, os.X_OK), "no executable zelto at %s" % staged_binary)
    expect("x-scheme-handler/mailto" in keys.get_string_list(group, "MimeType"),
           "MimeType lacks x-scheme-handler/mailto: %r" % value("MimeType"))
    expected = {"Type": "Application", "Name": "Zelto", "Icon": identifier, "StartupWMClass": identifier,
                "Terminal": "false", "NoDisplay": None, "Hidden": None, "TryExec": None}
    actual = {key: value(key) for key in expected}
    expect(actual == expected, "keys differ: %s, expected %s" % (actual, expected))
    if os.path.exists(final_binary):
        # GLib's own reading, as it does to launch the handler of a mailto: link; it refuses an
        # entry whose program it cannot find.
        try:
            info = Gio.DesktopAppInfo.new_from_filename(entry)
        except TypeError:  # PyGObject's word for a NULL from the constructor
            info = None
        if expect(info is not None, "GLib does not take %s as an application" % entry):
            expect(info.supports_uris(), "GLib finds no URL argument in Exec")
            expect("x-scheme-handler/mailto" in info.get_supported_types(), "GLib does not see the mailto type")


def check_metainfo(checks, datadir, identifier, version):
    """The metainfo is valid AppStream and speaks of this application: its desktop entry, the
    link types that entry handles, its icon name and this release."""
    expect = checks.expect
    path = os.path.join(datadir, "metainfo", identifier + ".metainfo.xml")
    if not expect(os.path.isfile(path), "no metainfo at %s" % path):
        return
    done = subprocess.run(["appstreamcli", "validate", "--no-net", "--explain", path], capture_output=True,
                          text=True)
    report = (done.stdout + done.stderr).strip()
    # Infos are advice; errors and warnings are not accepted.
    problems = [line for line in report.splitlines() if line.startswith(("E:", "W:"))]
    expect(done.returncode == 0 and problems == [], "appstreamcli rejects %s:\n%s" % (path, report))

    component = ElementTree.parse(path).getroot()
    expect(component.get("type") == "desktop-application", "the component is a %r" % component.get("type"))
    expect(component.findtext("id") == identifier, "metainfo id %r" % component.findtext("id"))
    launchables = [(e.get("type"), e.text) for e in component.iter("launchable")]
    expect(launchables == [("desktop-id", identifier + ".desktop")], "launchable %s" % launchables)
    icons = [(e.get("type"), e.text) for e in component.iter("icon")]
    expect(icons == [("stock", identifier)], "icon %s" % icons)
    provided = {e.text for e in component.iterfind("provides/mediatype")}
    entry = os.path.join(datadir, "applications", identifier + ".desktop")
    if os.path.isfile(entry):
        keys = GLib.KeyFile()
        keys.load_from_file(entry, GLib.KeyFileFlags.NONE)
        handled = set(keys.get_string_list(GLib.KEY_FILE_DESKTOP_GROUP, "MimeType"))
        expect(handled <= provided, "the metainfo provides %s, the desktop entry handles %s" % (provided, handled))
    expect("x-scheme-handler/mailto" in provided, "the metainfo does not provide the mailto handler")
    releases = [e.get("version") for e in component.iterfind("releases/release")]
    expect(releases[:1] == [version], "the newest release is %s, the project is at %s" % (releases[:1], version))


def check_manual(checks, datadir):
    path = os.path.join(datadir, "man", "man1", "zelto.1")
    if checks.expect(os.path.isfile(path), "no manual page at %s" % path):
        done = subprocess.run(["man", "--warnings", "-l", path], capture_output=True, text=True,
                              env={**os.environ, "MANWIDTH": "80", "MAN_KEEP_STDERR": "1"})
        checks.expect(done.returncode == 0 and done.stderr == "", "man complains about %s:\n%s" % (path, done.stderr))


def check_icons(checks, datadir, identifier):
    for folder, edge in ICON_SIZES.items():
        path = os.path.join(datadir, "icons", "hicolor", folder, "apps", identifier + ".png")
        if checks.expect(os.path.isfile(path), "no icon %s" % path):
            checks.expect(png_size(path) == (edge, edge), "%s is %s, not %dx%d" % (path, png_size(path), edge, edge))


def check_module(checks, root, module):
    """The window shell: only a first instance loads it, from this path relative to the prefix."""
    path = os.path.join(root, module)
    if checks.expect(os.path.isfile(path), "no window shell module at %s" % path):
        with open(path, "rb") as f:
            checks.expect(f.read(4) == b"\x7fELF", "%s is not a shared object" % path)


def install(build, prefix, destdir=None):
    env = dict(os.environ)
    env.pop("DESTDIR", None)
    if destdir is not None:
        env["DESTDIR"] = destdir
    done = subprocess.run(["cmake", "--install", build, "--prefix", prefix], env=env, capture_output=True, text=True)
    if done.returncode != 0:
        sys.exit("cmake --install failed:\n%s%s" % (done.stdout, done.stderr))


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--build-dir", required=True)
    parser.add_argument("--identifier", required=True)
    parser.add_argument("--version", required=True)
    parser.add_argument("--module", required=True)
    args = parser.parse_args()
    identifier = args.identifier
    checks = Checks()

    # The build tree's copy, which the end-to-end tests install into their profiles.
    validate(checks, os.path.join(args.build_dir, "packaging", identifier + ".desktop"))

    with tempfile.TemporaryDirectory(prefix="zelto-install-") as scratch:
        prefix = os.path.join(scratch, "pre fix")
        stage = os.path.join(scratch, "stage")
        cases = [
            # (what, prefix given to cmake, DESTDIR, where the files land)
            ("--prefix", prefix, None, prefix),
            ("DESTDIR", "/opt/zelto", stage, stage + "/opt/zelto"),
        ]
        for what, install_prefix, destdir, root in cases:
            before = len(checks.failures)
            install(args.build_dir, install_prefix, destdir)
            entry = os.path.join(root, "share", "applications", identifier + ".desktop")
            if checks.expect(os.path.isfile(entry), "%s: no desktop entry at %s" % (what, entry)):
                validate(checks, entry)
                check_entry(checks, entry, identifier, os.path.join(install_prefix, "bin", "zelto"),
                            os.path.join(root, "bin", "zelto"))
            check_icons(checks, os.path.join(root, "share"), identifier)
            check_metainfo(checks, os.path.join(root, "share"), identifier, args.version)
            check_manual(checks, os.path.join(root, "share"))
            check_module(checks, root, args.module)
            if len(checks.failures) == before:
                print("%s install into %s: desktop entry, icons, metainfo, manual and module as expected"
                      % (what, root))
            else:
                checks.failures[before:] = ["%s install: %s" % (what, f) for f in checks.failures[before:]]

    for failure in checks.failures:
        print(failure)
    if checks.failures:
        sys.exit("%d problem(s) found" % len(checks.failures))


if __name__ == "__main__":
    main()
