#!/usr/bin/python3
"""Start-up, memory and idle CPU of Zelto against WebKitGTK's MiniBrowser and
Chromium in app mode, all on the same stand-in inbox; then Zelto's mail-link
hand-off. Runs inside the end-to-end sandbox, with the stand-in serving the
inbox of bench/inbox.py; bench/run.sh sets that up.

Usage (inside the sandbox): bench/bench.py --out DIR [--rounds N] [--handoffs N]

Each round starts each browser cold (its own profile folders removed first)
and warm (the profile of its earlier runs), alternating A B C; one round before
the measured ones warms the shared caches (fonts, GStreamer's registry, shader
caches) and makes the warm profiles. Timestamps of `load` and of the first
animation frame after it come from the page's own clock; the stand-in logs when
the first request arrived. Writes DIR/results.json; bench/report.py makes the
tables from it.
"""

import argparse
import json
import os
import shutil
import signal
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
sys.path.insert(0, os.path.join(ROOT, "tests", "e2e"))

import procs  # noqa: E402
from zelto_e2e import gdbus, xwin  # noqa: E402
from zelto_e2e.app import APP_ID, Profile  # noqa: E402
from zelto_e2e.records import JsonLinesLog  # noqa: E402

SERVICE_URL = "https://%s/" % os.environ.get("ZELTO_E2E_SERVICE_HOST", "mail.zelto.com")
MINIBROWSER = "/usr/lib/x86_64-linux-gnu/webkitgtk-6.0/MiniBrowser"
MARKER = "ZELTO_BENCH_RUN"

LOAD_TIMEOUT = 60  # seconds from exec to the page's load report
MEMORY_AFTER_LOAD = 3.0  # seconds after load when PSS is read
IDLE_WINDOW = 10.0  # seconds of CPU time measured after that
SAMPLE_EVERY = 0.5
STOP_TIMEOUT = 10


class Browser:
    """How one contender is started, and where its own profile lives."""

    def __init__(self, name, command, profile_dirs, prepare=None):
        self.name = name
        self._command = command  # profile -> argv
        self._profile_dirs = profile_dirs  # profile -> folders that make up its profile
        self._prepare = prepare  # profile -> None, once per user profile

    def command(self, profile):
        return self._command(profile)

    def prepare(self, profile):
        if self._prepare:
            self._prepare(profile)

    def forget(self, profile):
        """Removes the browser's own profile, keeping the user's shared caches."""
        for folder in self._profile_dirs(profile):
            shutil.rmtree(folder, ignore_errors=True)


def chromium_profile(profile):
    return os.path.join(profile.home, "chromium-profile")


def trust_test_ca(profile):
    """The sandbox's CA in the NSS database of the profile's home, where
    Chromium on Linux reads the user's trust settings."""
    nssdb = os.path.join(profile.home, ".pki", "nssdb")
    os.makedirs(nssdb, exist_ok=True)
    db = "sql:" + nssdb
    subprocess.run(["certutil", "-N", "-d", db, "--empty-password"], check=True, timeout=60)
    subprocess.run(
        ["certutil", "-A", "-d", db, "-n", "Zelto bench test CA", "-t", "C,,", "-i", os.environ["ZELTO_E2E_CA"]],
        check=True,
        timeout=60,
    )


def browsers(zelto):
    return [
        Browser(
            "Zelto",
            lambda p: [zelto],
            lambda p: [os.path.join(p.data, APP_ID), os.path.join(p.cache, APP_ID)],
        ),
        Browser(
            "MiniBrowser",
            lambda p: [MINIBROWSER, SERVICE_URL],
            lambda p: [os.path.join(p.data, "webkitgtk-6.0"), os.path.join(p.cache, "webkitgtk-6.0")],
        ),
        Browser(
            "Chromium --app",
            lambda p: [
                "chromium",
                "--app=" + SERVICE_URL,
                # As root (no user namespace sandbox), no GPU, and none of the
                # first-run and background traffic.
                "--no-sandbox",
                "--disable-gpu",
                "--no-first-run",
                "--disable-background-networking",
                "--disable-component-update",
                "--disable-sync",
                "--user-data-dir=" + chromium_profile(p),
            ],
            lambda p: [chromium_profile(p), os.path.join(p.config, "chromium"), os.path.join(p.cache, "chromium")],
            prepare=trust_test_ca,
        ),
    ]


class Bench:
    def __init__(self, out):
        self.out = out
        self.logs = os.path.join(out, "logs")
        os.makedirs(self.logs, exist_ok=True)
        self.reports = JsonLinesLog(os.environ["ZELTO_E2E_REPORTS"], "reports")
        self.requests = JsonLinesLog(os.environ["ZELTO_E2E_REQUESTS"], "requests")
        self.screen = xwin.Screen()
        self.counter = 0
        self.xserver = procs.find_by_name("Xvfb")

    # -- one run ----------------------------------------------------------------

    def environment(self, profile, marker):
        """The sandbox's environment with the profile's folders, and the run's
        marker (NAME=value) by which its processes are found."""
        env = {k: v for k, v in os.environ.items() if not k.startswith("ZELTO_")}
        env.update(profile.environment())
        name, value = marker.split("=", 1)
        env[name] = value
        return env

    def wait_report(self, kind, since, deadline, match=lambda report: True):
        while time.time() < deadline:
            for entry in self.reports.since(since):
                if entry["report"].get("type") == kind and match(entry["report"]):
                    return entry
            time.sleep(0.02)
        raise TimeoutError("no %s report" % kind)

    def start(self, browser, profile, label, argv=None):
        self.counter += 1
        marker = "%s=%s-%d-%d" % (MARKER, label, os.getpid(), self.counter)
        if browser.name == "Zelto":
            deadline = time.time() + 30
            while gdbus.name_has_owner(APP_ID) and time.time() < deadline:
                time.sleep(0.05)
        log = os.path.join(self.logs, "%03d-%s" % (self.counter, label))
        with open(log + ".out", "wb") as stdout, open(log + ".err", "wb") as stderr:
            t_exec = time.time()
            process = subprocess.Popen(
                argv or browser.command(profile),
                env=self.environment(profile, marker),
                stdin=subprocess.DEVNULL,
                stdout=stdout,
                stderr=stderr,
                cwd=profile.home,
            )
        return process, marker, t_exec

    def stop(self, process, marker):
        """Closes the window as a user would; then SIGTERM and SIGKILL to
        whatever of the run is left."""
        try:
            for window in self.screen.windows_of(process.pid):
                window.request_close()
        except Exception as error:  # the window may be gone already
            print("bench: closing the window: %s" % error, file=sys.stderr)
        for sig in (None, signal.SIGTERM, signal.SIGKILL):
            if sig is not None:
                for pid in procs.run_processes(process.pid, marker):
                    try:
                        os.kill(pid, sig)
                    except ProcessLookupError:
                        pass
            deadline = time.time() + STOP_TIMEOUT
            while time.time() < deadline and procs.run_processes(process.pid, marker):
                process.poll()  # reaps the started process, which would stay a zombie
                time.sleep(0.05)
            if not procs.run_processes(process.pid, marker):
                break
        process.wait(timeout=STOP_TIMEOUT)

    def measure(self, browser, profile, cold, label):
        if cold:
            browser.forget(profile)
        reports_mark, requests_mark = self.reports.mark(), self.requests.mark()
        process, marker, t_exec = self.start(browser, profile, label)
        result = {"browser": browser.name, "cold": cold, "label": label, "exec": t_exec}
        try:
            load = self.wait_report("bench-load", reports_mark, t_exec + LOAD_TIMEOUT)
            frame = self.wait_report("bench-frame", reports_mark, t_exec + LOAD_TIMEOUT)
            at_load = procs.run_processes(process.pid, marker)
            startup_cpu = sum(procs.cpu_seconds(p) or 0 for p in at_load)
            after_load = procs.CpuWindow(at_load)
            x_at_load = sum(procs.cpu_seconds(p) or 0 for p in self.xserver)
            t_load = load["report"]["t"] / 1000
            first = next(
                (r for r in self.requests.since(requests_mark) if r["path"] == "/" and r["port"] == 443), None
            )
            self.sleep_until(t_load + MEMORY_AFTER_LOAD, lambda: after_load.sample(procs.run_processes(process.pid, marker)))
            pids = procs.run_processes(process.pid, marker)
            after_load.sample(pids)
            memory = {pid: procs.pss_kib(pid) for pid in pids}
            kinds = {pid: procs.kind(pid) for pid in pids}
            idle = procs.CpuWindow(pids)
            x_idle_start = sum(procs.cpu_seconds(p) or 0 for p in self.xserver)
            self.sleep_until(
                t_load + MEMORY_AFTER_LOAD + IDLE_WINDOW, lambda: idle.sample(procs.run_processes(process.pid, marker))
            )
            idle.sample(procs.run_processes(process.pid, marker))
            x_idle_end = sum(procs.cpu_seconds(p) or 0 for p in self.xserver)
            pss_by_kind = {}
            for pid, kib in memory.items():
                pss_by_kind[kinds[pid]] = pss_by_kind.get(kinds[pid], 0) + kib
            count_by_kind = {}
            for pid in pids:
                count_by_kind[kinds[pid]] = count_by_kind.get(kinds[pid], 0) + 1
            result.update(
                {
                    "ok": True,
                    "first_request_ms": (first["time"] - t_exec) * 1000 if first else None,
                    "load_ms": load["report"]["t"] - t_exec * 1000,
                    "frame_ms": frame["report"]["t"] - t_exec * 1000,
                    "rows": load["report"].get("rows"),
                    "inner_size": [load["report"].get("width"), load["report"].get("height")],
                    "user_agent": load["report"].get("userAgent"),
                    "navigation": load["report"].get("navigation"),
                    "cpu_to_load_s": startup_cpu,
                    "cpu_load_to_memory_s": after_load.total(),
                    "cpu_load_to_memory_by_kind": after_load.by_kind(),
                    "pss_kib": sum(memory.values()),
                    "pss_by_kind_kib": pss_by_kind,
                    "processes": len(pids),
                    "processes_by_kind": count_by_kind,
                    "idle_cpu_s": idle.total(),
                    "idle_cpu_by_kind_s": idle.by_kind(),
                    "xserver_cpu_load_to_memory_s": x_idle_start - x_at_load,
                    "xserver_idle_cpu_s": x_idle_end - x_idle_start,
                }
            )
        except TimeoutError as error:
            result.update({"ok": False, "error": str(error)})
        finally:
            self.stop(process, marker)
        time.sleep(1.0)  # let the machine settle before the next start
        return result

    @staticmethod
    def sleep_until(when, sample):
        while True:
            left = when - time.time()
            if left <= 0:
                return
            time.sleep(min(SAMPLE_EVERY, left))
            sample()

    # -- the mail-link hand-off ---------------------------------------------------

    def handoffs(self, zelto, profile, count, reference=None):
        """`count` hand-overs by `zelto mailto:...` to a running Zelto, each
        followed by one from `reference` (bench/reference/gio_open.c) when given."""
        process, marker, t_exec = self.start(zelto, profile, "handoff-first")
        reports_mark = self.reports.mark()
        runs = []
        try:
            self.wait_report("bench-load", reports_mark, t_exec + LOAD_TIMEOUT)
            time.sleep(MEMORY_AFTER_LOAD)
            runs.append(self.check_second_process(zelto, profile))
            env = self.environment(profile, MARKER + "=handoff")
            for i in range(count):
                link = "mailto:someone%d@example.org?subject=Bench%%20%d" % (i, i)
                runs.append(self.hand_over(zelto.command(profile) + [link], env, link))
                if reference:
                    link = "mailto:reference%d@example.org" % i
                    run = self.hand_over([reference, APP_ID, gdbus.object_path_of(APP_ID), link], env, link)
                    runs.append(dict(run, reference=True))
        finally:
            self.stop(process, marker)
        return runs

    def hand_over(self, argv, env, link):
        mark = self.reports.mark()
        t_exec = time.time()
        second = subprocess.Popen(argv, env=env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                  stderr=subprocess.PIPE)
        _, status, usage = os.wait4(second.pid, 0)
        t_exit = time.time()
        stderr = second.stderr.read().decode("utf-8", "replace")
        second.stderr.close()
        try:
            report = self.wait_report("bench-mailto", mark, t_exec + 10, lambda r: r.get("url") == link)
            received, called = report["time"], report["report"]["t"] / 1000
        except TimeoutError:
            received = called = None
        time.sleep(0.3)  # the running instance settles before the next one
        return {
            "link": link,
            "status": os.waitstatus_to_exitcode(status),
            "stderr": stderr,
            "exit_ms": (t_exit - t_exec) * 1000,
            "cpu_ms": (usage.ru_utime + usage.ru_stime) * 1000,
            "max_rss_kib": usage.ru_maxrss,
            "minor_faults": usage.ru_minflt,
            "page_called_ms": (called - t_exec) * 1000 if called else None,
            "report_received_ms": (received - t_exec) * 1000 if received else None,
        }

    def check_second_process(self, zelto, profile):
        """One hand-off, untimed, with the dynamic linker listing every library
        the second process loads, and strace (when there) its connections."""
        link = "mailto:check@example.org"
        env = self.environment(profile, MARKER + "=handoff-check")
        argv = zelto.command(profile) + [link]
        if shutil.which("strace"):
            # The linker's list for the traced program only: strace loads libraries of its own.
            argv = ["strace", "-f", "-qq", "-e", "trace=connect", "-o", os.path.join(self.logs, "handoff-connect.txt"),
                    "-E", "LD_DEBUG=files"] + argv
        else:
            env["LD_DEBUG"] = "files"
        done = subprocess.run(argv, env=env, stdin=subprocess.DEVNULL, capture_output=True, timeout=30)
        lines = done.stderr.decode("utf-8", "replace").splitlines()
        libraries = sorted({line.split("file=", 1)[1].split()[0] for line in lines if "file=" in line})
        connects = []
        path = os.path.join(self.logs, "handoff-connect.txt")
        if os.path.exists(path):
            with open(path) as f:
                connects = [line.strip() for line in f if "connect(" in line]
        return {"check": True, "status": done.returncode, "libraries": libraries, "connects": connects}


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--out", required=True)
    parser.add_argument("--zelto", default=os.path.join(ROOT, "build", "src", "main", "zelto"))
    parser.add_argument("--rounds", type=int, default=5)
    parser.add_argument("--handoffs", type=int, default=20)
    parser.add_argument("--reference", help="bench/reference/gio_open.c, built: timed beside each hand-over")
    parser.add_argument("--only", action="append", help="run only these browsers (by name)")
    args = parser.parse_args(argv)

    bench = Bench(args.out)
    contenders = [b for b in browsers(os.path.abspath(args.zelto)) if not args.only or b.name in args.only]
    profiles = {}
    for browser in contenders:
        for mode in ("cold", "warm"):
            profile = Profile.fresh("%s-%s" % (browser.name.split()[0].lower(), mode))
            browser.prepare(profile)
            profiles[browser.name, mode] = profile

    results = {"started": time.time(), "rounds": args.rounds, "runs": [], "warmup": [], "handoff": []}

    def save():
        with open(os.path.join(args.out, "results.json"), "w") as f:
            json.dump(results, f, indent=1)

    for mode in ("cold", "warm"):
        for browser in contenders:
            label = "warmup-%s-%s" % (mode, browser.name.split()[0].lower())
            print("bench: %s" % label, file=sys.stderr)
            results["warmup"].append(bench.measure(browser, profiles[browser.name, mode], True, label))
    save()
    for round_ in range(args.rounds):
        for mode in ("cold", "warm"):
            for browser in contenders:
                label = "r%d-%s-%s" % (round_, mode, browser.name.split()[0].lower())
                run = bench.measure(browser, profiles[browser.name, mode], mode == "cold", label)
                run["round"] = round_
                results["runs"].append(run)
                print(
                    "bench: %-22s load %6s ms  frame %6s ms  pss %6s MiB  idle cpu %5s s"
                    % (
                        label,
                        "%.0f" % run["load_ms"] if run.get("ok") else "-",
                        "%.0f" % run["frame_ms"] if run.get("ok") else "-",
                        "%.0f" % (run["pss_kib"] / 1024) if run.get("ok") else "-",
                        "%.2f" % run["idle_cpu_s"] if run.get("ok") else "-",
                    ),
                    file=sys.stderr,
                )
                save()
    zelto = next((b for b in contenders if b.name == "Zelto"), None)
    if zelto and args.handoffs:
        print("bench: mail-link hand-off, %d runs" % args.handoffs, file=sys.stderr)
        results["handoff"] = bench.handoffs(zelto, profiles["Zelto", "warm"], args.handoffs, args.reference)
    results["ended"] = time.time()
    save()


if __name__ == "__main__":
    main(sys.argv[1:])
