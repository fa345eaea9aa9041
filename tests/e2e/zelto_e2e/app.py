"""Starting and stopping the zelto binary inside the sandbox."""

import os
import re
import shutil
import signal
import subprocess
import time

from . import gdbus
from .waiting import WaitTimeout, scaled, wait_for

APP_ID = "com.zelto.desktop"
# The default build folder of the repository these tests belong to.
DEFAULT_BINARY = os.path.join(
    os.path.dirname(os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))),
    "build", "src", "main", "zelto")
# A GLib warning or critical as g_log writes it to standard error, from any domain
# ("(zelto:123): Gtk-CRITICAL **: 10:00:00.000: ..."), or without a domain.
GLIB_MESSAGE = re.compile(r"^.*\b(?:[\w-]+-)?(?:CRITICAL|WARNING) \*\*:.*$", re.M)
# Logged now and then by WebKit's sandboxed page process (pid 2 in its own namespace) when its
# connection through the bus proxy breaks: the engine's, about its own plumbing, and harmless to the
# run; not a message of the application.
KNOWN_ENGINE_NOISE = [re.compile(r"\*\* \(process:\d+\): WARNING \*\*: [\d:.]+: Error writing credentials to socket")]
GLIB_TIME = re.compile(r"\*\*: (\d\d):(\d\d):(\d\d\.\d+):")


def binary_path():
    return os.environ.get("ZELTO_BIN", DEFAULT_BINARY)


def desktop_entry_path():
    """The desktop entry as built: ZELTO_DESKTOP_ENTRY, or packaging/ of the
    build folder that holds the binary (<build>/src/main/zelto)."""
    if os.environ.get("ZELTO_DESKTOP_ENTRY"):
        return os.environ["ZELTO_DESKTOP_ENTRY"]
    build = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(binary_path()))))
    return os.path.join(build, "packaging", APP_ID + ".desktop")


def read_desktop_entry(path):
    """The keys of the [Desktop Entry] group."""
    keys, in_group = {}, False
    with open(path, encoding="utf-8") as f:
        for line in f.read().splitlines():
            if line.startswith("["):
                in_group = line == "[Desktop Entry]"
            elif in_group and "=" in line and not line.startswith("#"):
                key, value = line.split("=", 1)
                keys[key.strip()] = value.strip()
    return keys


class Profile:
    """HOME and the XDG folders an application instance runs with.

    The sandbox's own profile is the default; fresh() makes an empty one
    under the run folder with the same desktop defaults (the recorder as the
    handler of web, tel, ftp and mail links).
    """

    def __init__(self, home, config, data, cache):
        self.home, self.config, self.data, self.cache = home, config, data, cache

    @classmethod
    def sandbox(cls):
        e = os.environ
        return cls(e["HOME"], e["XDG_CONFIG_HOME"], e["XDG_DATA_HOME"], e["XDG_CACHE_HOME"])

    @classmethod
    def fresh(cls, name):
        base = os.path.join(os.environ["ZELTO_E2E_RUN"], "profiles", name)
        if os.path.exists(base):
            raise ValueError("profile %s exists already" % name)
        origin = cls.sandbox()
        profile = cls(*(os.path.join(base, d) for d in ("home", "config", "data", "cache")))
        for folder in (profile.home, profile.cache):
            os.makedirs(folder)
        shutil.copytree(origin.config, profile.config, symlinks=True)
        shutil.copytree(os.path.join(origin.data, "applications"), os.path.join(profile.data, "applications"))
        return profile

    def environment(self):
        return {"HOME": self.home, "XDG_CONFIG_HOME": self.config, "XDG_DATA_HOME": self.data, "XDG_CACHE_HOME": self.cache}

    @property
    def applications(self):
        return os.path.join(self.data, "applications")

    def set_default_handler(self, mime_type, desktop_id):
        """Makes desktop_id the default application for mime_type (mimeapps.list)."""
        path = os.path.join(self.config, "mimeapps.list")
        with open(path, encoding="utf-8") as f:
            lines = f.read().splitlines()
        lines = [line for line in lines if not line.startswith(mime_type + "=")]
        at = lines.index("[Default Applications]") + 1
        lines.insert(at, "%s=%s" % (mime_type, desktop_id))
        with open(path, "w", encoding="utf-8") as f:
            f.write("\n".join(lines) + "\n")

    def local_file_the_recorder_would_get(self):
        """A text file in HOME, with the recorder as the handler of its type.

        Were a file: URL handed to the system's opener, the recorder would get its
        path. Returns the file's path.
        """
        self.set_default_handler("text/plain", "zelto-e2e-recorder.desktop")
        local = os.path.join(self.home, "local.txt")
        with open(local, "w") as f:
            f.write("a local file\n")
        return local

    def install_zelto_desktop_entry(self, binary, template):
        """Installs the package's desktop entry, its Exec pointing at `binary`.

        `template` is the entry as built (packaging/<id>.desktop in the build
        folder) or its source (desktop-entry.in). Returns the desktop id.
        """
        with open(template, encoding="utf-8") as f:
            lines = f.read().splitlines()
        text = []
        for line in lines:
            if line.startswith("Exec="):
                arguments = line.split(" ", 1)[1] if " " in line else ""
                line = "Exec=%s %s" % (quote_exec(binary), arguments)
            text.append(line.replace("@ZELTO_IDENTIFIER@", APP_ID))
        desktop_id = APP_ID + ".desktop"
        with open(os.path.join(self.applications, desktop_id), "w", encoding="utf-8") as f:
            f.write("\n".join(text) + "\n")
        subprocess.run(["update-desktop-database", self.applications], check=True, timeout=60)
        return desktop_id


def quote_exec(path):
    """A path as one argument of a desktop entry's Exec key."""
    if not any(c in path for c in " \t\n\"'\\><~|&;$*?#()`"):
        return path
    escaped = path.replace("\\", "\\\\").replace('"', '\\"').replace("`", "\\`").replace("$", "\\$")
    return '"%s"' % escaped


def descendants(pid):
    """PIDs of every living descendant of pid."""
    children = {}
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open("/proc/%s/stat" % entry) as f:
                fields = f.read().rsplit(")", 1)[1].split()
        except OSError:
            continue
        state, ppid = fields[0], int(fields[1])
        if state != "Z":
            children.setdefault(ppid, []).append(int(entry))
    found, todo = [], [pid]
    while todo:
        for child in children.get(todo.pop(), []):
            found.append(child)
            todo.append(child)
    return found


def is_running(pid):
    try:
        with open("/proc/%d/stat" % pid) as f:
            return f.read().rsplit(")", 1)[1].split()[0] != "Z"
    except OSError:
        return False


class App:
    """One run of the zelto binary.

    stdout and stderr go to files in the run folder. Marks of the stand-in's
    logs taken just before the start let a test look only at what this run
    caused.
    """

    counter = 0

    def __init__(self, standin, args=(), profile=None, env=None, binary=None, unset=()):
        App.counter += 1
        self.number = App.counter
        self.standin = standin
        self.binary = binary or binary_path()
        self.args = list(args)
        self.profile = profile or Profile.sandbox()
        self.env = self._environment(env or {}, unset)
        logs = os.path.join(os.environ["ZELTO_E2E_RUN"], "logs")
        self.stdout_path = os.path.join(logs, "zelto-%d.stdout" % self.number)
        self.stderr_path = os.path.join(logs, "zelto-%d.stderr" % self.number)
        self.process = None
        self.helpers = set()
        # GLib messages this run is meant to cause (regular expressions); any other critical or
        # warning fails the test that started it.
        self.expected_glib_messages = []
        # When the test ended the run with a signal: what WebKit's helper processes log once their
        # parent is gone is not held against the run.
        self.signalled_at = None
        self.requests_mark = self.reports_mark = None

    def _environment(self, changes, unset):
        env = {k: v for k, v in os.environ.items() if not k.startswith(("ZELTO_", "PYTEST_"))}
        env.update(self.profile.environment())
        env.update(changes)
        for name in unset:
            env.pop(name, None)
        return env

    @property
    def pid(self):
        return self.process.pid

    def start(self):
        if not os.access(self.binary, os.X_OK):
            raise FileNotFoundError("no zelto binary at %s (set ZELTO_BIN)" % self.binary)
        # A previous instance still on the bus would take this start's
        # arguments over D-Bus, and this process would just exit.
        wait_for(lambda: not gdbus.name_has_owner(APP_ID), 30, what="no other instance of %s on the bus" % APP_ID)
        self.requests_mark = self.standin.requests.mark()
        self.reports_mark = self.standin.reports.mark()
        with open(self.stdout_path, "wb") as out, open(self.stderr_path, "wb") as err:
            self.process = subprocess.Popen(
                [self.binary, *self.args], env=self.env, stdin=subprocess.DEVNULL, stdout=out, stderr=err,
                cwd=self.profile.home,
            )
        return self

    def running(self):
        return self.process is not None and self.process.poll() is None

    def _note_helpers(self):
        if self.running():
            self.helpers.update(descendants(self.pid))

    def stderr(self):
        with open(self.stderr_path, encoding="utf-8", errors="replace") as f:
            return f.read()

    def expect_glib_message(self, pattern):
        """A GLib warning or critical matching `pattern` is part of what this run tests."""
        self.expected_glib_messages.append(re.compile(pattern))
        return self

    def unexpected_glib_messages(self):
        """The GLib criticals and warnings on standard error that nothing expected, up to the
        signal that ended the run, if one did."""
        if self.process is None:
            return []
        return [
            line
            for line in GLIB_MESSAGE.findall(self.stderr())
            if not any(p.search(line) for p in self.expected_glib_messages + KNOWN_ENGINE_NOISE)
            and not self._after_signal(line)
        ]

    def _after_signal(self, line):
        # g_log stamps each message with the local time of day, to the millisecond.
        stamp = GLIB_TIME.search(line)
        if self.signalled_at is None or stamp is None:
            return False
        hours, minutes, seconds = int(stamp.group(1)), int(stamp.group(2)), float(stamp.group(3))
        at = time.localtime(self.signalled_at)
        signalled = at.tm_hour * 3600 + at.tm_min * 60 + at.tm_sec + self.signalled_at % 1
        return hours * 3600 + minutes * 60 + seconds >= signalled

    def wait_exit(self, timeout=30.0):
        """The exit status (negative: killed by that signal)."""
        self._note_helpers()
        try:
            status = self.process.wait(scaled(timeout))
        except subprocess.TimeoutExpired:
            raise WaitTimeout("zelto (pid %d) still running %.0fs later" % (self.pid, scaled(timeout))) from None
        self._wait_helpers_gone()
        return status

    def stop(self, timeout=15.0):
        """SIGTERM, then SIGKILL; returns the exit status."""
        if self.process is None:
            return None
        if self.running():
            self._note_helpers()
            self.signalled_at = time.time()
            self.process.send_signal(signal.SIGTERM)
            try:
                self.process.wait(scaled(timeout))
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
        self._wait_helpers_gone()
        return self.process.returncode

    def kill(self):
        """SIGKILL, as a crash or a power cut would end it; returns the exit status."""
        self._note_helpers()
        self.signalled_at = time.time()
        self.process.kill()
        status = self.process.wait()
        self._wait_helpers_gone()
        return status

    def _wait_helpers_gone(self, timeout=15.0):
        """WebKit's helper processes outlive a killed parent briefly; the next
        start must not share the data folder with them."""
        deadline = time.monotonic() + scaled(timeout)
        while any(is_running(p) for p in self.helpers):
            if time.monotonic() > deadline:
                for p in self.helpers:
                    try:
                        os.kill(p, signal.SIGKILL)
                    except ProcessLookupError:
                        pass
                break
            time.sleep(0.05)
        self.helpers.clear()

    # -- what the run shows --------------------------------------------------

    def requests(self, include_harness=False):
        return self.standin.requests.since(self.requests_mark, include_harness=include_harness)

    def wait_page(self, timeout=45.0, **kwargs):
        """The first service page that this run loaded (a harness page)."""
        self._note_helpers()
        return self.standin.wait_page(self.reports_mark, timeout, **kwargs)
