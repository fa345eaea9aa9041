#!/usr/bin/python3
"""Start-up, memory and idle CPU of Zelto against WebKitGTK's MiniBrowser and
Chromium in app mode, all on the same stand-in inbox; then Zelto's mail-link
hand-off; on request the CPU of each idle in the background (covered, then
minimized) and a scripted day (bench/day.py) with its memory over time. Runs
inside the end-to-end sandbox, with the stand-in serving the site of
bench/inbox.py; bench/run.sh sets that up.

Usage (inside the sandbox): bench/bench.py --out DIR [--rounds N] [--handoffs N]
    [--inbox light|heavy|both] [--background [N]] [--day [--day-minutes M]]

Each round starts each browser cold (its own profile folders removed first)
and warm (the profile of its earlier runs), alternating A B C; one round before
the measured ones warms the shared caches (fonts, GStreamer's registry, shader
caches) and makes the warm profiles. Timestamps of `load` and of the first
animation frame after it come from the page's own clock; the stand-in logs when
the first request arrived. With both inboxes, each round measures the light
one, then the heavy one. Writes DIR/results.json; bench/report.py makes the
tables from it and bench/plot.py the day's memory plot.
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

import day  # noqa: E402
import hiding  # noqa: E402
import inbox  # noqa: E402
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
BACKGROUND_SECONDS = 60.0  # each of covered and minimized
BACKGROUND_SETTLE = 5.0  # seconds shown again between the two
DAY_SAMPLES = 360  # PSS samples over a day, at most one a second and at least one every 5 s
DAY_START_TIMEOUT = 30  # seconds from load to the page starting the day
MAIL_LINK_TIMEOUT = 10  # seconds for a handed-over link to reach the stand-in


class RunFailed(Exception):
    """A run that could not be measured (no window, the day not ending ...)."""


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


def short(browser):
    return browser.name.split()[0].lower()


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
        self.site = os.environ["ZELTO_E2E_SITE"]

    def serve(self, variant):
        """The inbox the service host serves from now on (bench/inbox.py's light or heavy client)."""
        inbox.serve(self.site, variant)

    def xserver_cpu(self):
        return sum(procs.cpu_seconds(p) or 0 for p in self.xserver)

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

    def launch_second(self, argv, env):
        """A second process run to its exit: (exec time, what its run cost)."""
        t_exec = time.time()
        second = subprocess.Popen(argv, env=env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                  stderr=subprocess.PIPE)
        _, status, usage = os.wait4(second.pid, 0)
        t_exit = time.time()
        stderr = second.stderr.read().decode("utf-8", "replace")
        second.stderr.close()
        return t_exec, {
            "status": os.waitstatus_to_exitcode(status),
            "stderr": stderr,
            "exit_ms": (t_exit - t_exec) * 1000,
            "cpu_ms": (usage.ru_utime + usage.ru_stime) * 1000,
            "max_rss_kib": usage.ru_maxrss,
            "minor_faults": usage.ru_minflt,
        }

    def hand_over(self, argv, env, link):
        mark = self.reports.mark()
        t_exec, run = self.launch_second(argv, env)
        try:
            report = self.wait_report("bench-mailto", mark, t_exec + MAIL_LINK_TIMEOUT, lambda r: r.get("url") == link)
            received, called = report["time"], report["report"]["t"] / 1000
        except TimeoutError:
            received = called = None
        time.sleep(0.3)  # the running instance settles before the next one
        return dict(
            run,
            link=link,
            page_called_ms=(called - t_exec) * 1000 if called else None,
            report_received_ms=(received - t_exec) * 1000 if received else None,
        )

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

    # -- idle in the background -------------------------------------------------------

    def cpu_over(self, process, marker, seconds):
        """CPU time of the run's processes (the X server's apart) over the next `seconds`."""
        window = procs.CpuWindow(procs.run_processes(process.pid, marker))
        x_start, t_start = self.xserver_cpu(), time.time()
        self.sleep_until(t_start + seconds, lambda: window.sample(procs.run_processes(process.pid, marker)))
        window.sample(procs.run_processes(process.pid, marker))
        t_end = time.time()
        return {"start": t_start, "seconds": t_end - t_start, "cpu_s": window.total(), "cpu_by_kind_s": window.by_kind(),
                "xserver_cpu_s": self.xserver_cpu() - x_start}

    def background(self, browser, profile, variant, seconds):
        """With the page loaded and settled (as long after load as a start's measurements end),
        the CPU of the run over `seconds` with its window covered, then, after a few seconds
        shown, over `seconds` minimized."""
        label = "background-%s-%s" % (variant, short(browser))
        reports_mark = self.reports.mark()
        process, marker, t_exec = self.start(browser, profile, label)
        result = {"browser": browser.name, "inbox": variant, "label": label, "exec": t_exec}
        try:
            load = self.wait_report("bench-load", reports_mark, t_exec + LOAD_TIMEOUT)
            self.sleep_until(load["report"]["t"] / 1000 + MEMORY_AFTER_LOAD + IDLE_WINDOW, lambda: None)
            windows = self.screen.windows_of(process.pid)
            if not windows:
                raise RunFailed("no mapped window of process %d" % process.pid)
            with hiding.Covered(self.screen) as cover:
                covered = self.cpu_over(process, marker, seconds)
                covered["stayed_hidden"] = cover.still_on_top()
            time.sleep(BACKGROUND_SETTLE)
            with hiding.Minimized(self.screen, windows) as minimized:
                iconic = self.cpu_over(process, marker, seconds)
                iconic["stayed_hidden"] = minimized.still_hidden()
            # The page sends what it saw of its visibility once it is visible again.
            time.sleep(2.0)
            changes = [c for e in self.reports.since(reports_mark) if e["report"].get("type") == "bench-visibility"
                       for c in e["report"].get("changes", [])]
            for state in (covered, iconic):
                state["page_hidden"] = any(
                    c["state"] == "hidden" and state["start"] - 1 <= c["t"] / 1000 <= state["start"] + state["seconds"]
                    for c in changes)
            result.update({"ok": True, "covered": covered, "minimized": iconic, "visibility": changes})
        except (TimeoutError, RunFailed) as error:
            result.update({"ok": False, "error": str(error)})
        finally:
            self.stop(process, marker)
        time.sleep(1.0)
        return result

    # -- a day ----------------------------------------------------------------------------

    def find_report(self, since, kind):
        return next((e for e in self.reports.since(since) if e["report"].get("type") == kind), None)

    def day(self, browser, profile, variant, plan):
        """One scripted day (bench/day.py) in the kept profile: the PSS of every process of the run
        from load to the end, by kind; for Zelto the plan's mail links handed over by real second
        launches at their moments, with the UI process's PSS just before the first and just after
        the last."""
        links_in_page = browser.name != "Zelto"
        links = day.mail_links(plan)
        plan_file = os.path.join(self.site, "service", "day.json")
        with open(plan_file, "w") as f:
            json.dump(day.page_plan(plan, links_in_page), f)
        every = min(5.0, max(1.0, plan["minutes"] * 60 / DAY_SAMPLES))
        label = "day-%s-%s" % (variant, short(browser))
        reports_mark = self.reports.mark()
        result = {"browser": browser.name, "inbox": variant, "label": label, "minutes": plan["minutes"],
                  "counts": day.COUNTS, "sample_every_s": every, "links_in_page": links_in_page}
        process, marker, t_exec = self.start(browser, profile, label)
        result["exec"] = t_exec
        try:
            load = self.wait_report("bench-load", reports_mark, t_exec + LOAD_TIMEOUT)
            t_load = load["report"]["t"] / 1000
            trace = procs.PssTrace(t_load)
            cpu = procs.CpuWindow(procs.run_processes(process.pid, marker))
            x_start = self.xserver_cpu()

            def sample():
                pids = procs.run_processes(process.pid, marker)
                cpu.sample(pids)
                return trace.sample(pids)

            self.sleep_until(t_load + MEMORY_AFTER_LOAD, lambda: cpu.sample(procs.run_processes(process.pid, marker)))
            after_load = sample()
            start = self.wait_report("bench-day-start", reports_mark, t_load + DAY_START_TIMEOUT)
            t_start = start["report"]["t"] / 1000
            due = [] if links_in_page else [(t_start + at / 1000, link) for at, link in links]
            env = self.environment(profile, MARKER + "=day-handoff")
            deadline = t_start + plan["minutes"] * 60 * 1.5 + 120
            handed, ui_before, end, next_sample = [], None, None, time.time() + every
            while end is None or due:
                now = time.time()
                if now > deadline:
                    raise RunFailed("the day did not end (%d links left)" % len(due))
                if due and now >= due[0][0]:
                    link = due.pop(0)[1]
                    if ui_before is None:
                        ui_before = procs.pss_kib(process.pid)
                    t_exec_link, run = self.launch_second(browser.command(profile) + [link], env)
                    handed.append(dict(run, link=link, at_s=t_exec_link - t_start))
                elif now >= next_sample:
                    sample()
                    while next_sample <= now:
                        next_sample += every
                    end = end or self.find_report(reports_mark, "bench-day-end")
                else:
                    wake = min(next_sample, due[0][0]) if due else next_sample
                    time.sleep(max(0.0, min(0.5, wake - now)))
            t_end = end["report"]["t"] / 1000
            ui_after = None
            if handed:
                last = handed[-1]["link"]
                try:
                    self.wait_report("bench-mailto", reports_mark, time.time() + MAIL_LINK_TIMEOUT,
                                     lambda r: r.get("url") == last)
                except TimeoutError:
                    pass
                ui_after = procs.pss_kib(process.pid)
                t_end = max(t_end, time.time())
            while time.time() < t_end + MEMORY_AFTER_LOAD:
                now = time.time()
                if now >= next_sample:
                    sample()
                    while next_sample <= now:
                        next_sample += every
                time.sleep(max(0.0, min(next_sample, t_end + MEMORY_AFTER_LOAD) - time.time()))
            at_end = sample()
            wanted = {link for _, link in links}
            delivered = {e["report"].get("url") for e in self.reports.since(reports_mark)
                         if e["report"].get("type") == "bench-mailto"} & wanted
            result.update({
                "ok": True,
                "after_load": after_load,
                "end": at_end,
                "peak_kib": max(s["pss_kib"] for s in trace.samples),
                "peak_by_kind_kib": {k: max(s["by_kind"].get(k, 0) for s in trace.samples)
                                     for k in set(trace.kinds.values())},
                "samples": trace.samples,
                "day_start_s": t_start - t_load,
                "day_end_s": t_end - t_load,
                "cpu_s": cpu.total(),
                "cpu_by_kind_s": cpu.by_kind(),
                "xserver_cpu_s": self.xserver_cpu() - x_start,
                "page": end["report"],
                "mail_links": {"planned": len(links), "handed_over": len(handed),
                               "failed": sum(1 for h in handed if h["status"] != 0), "delivered": len(delivered)},
                "handoffs": handed,
                "ui_pss_before_links_kib": ui_before,
                "ui_pss_after_links_kib": ui_after,
            })
        except (TimeoutError, RunFailed) as error:
            result.update({"ok": False, "error": str(error)})
        finally:
            os.remove(plan_file)
            self.stop(process, marker)
        time.sleep(1.0)
        return result


def tell_cpu_count(out):
    """Shows the browsers only the CPUs the sandbox runs on (bench/run.sh --cpus): glibc, and so
    every engine's count of cores, reads /sys/devices/system/cpu/online, not the affinity mask.
    The sandbox has a mount namespace of its own, so the machine's file stays as it is."""
    cpus = int(os.environ.get("ZELTO_BENCH_CPUS", "0"))
    if cpus <= 0:
        return os.cpu_count()
    allowed = sorted(os.sched_getaffinity(0))
    if len(allowed) != cpus:
        raise SystemExit("bench: %d CPUs asked for, the sandbox runs on %s" % (cpus, allowed))
    if allowed != list(range(allowed[0], allowed[0] + cpus)):
        raise SystemExit("bench: the sandbox's CPUs %s are not one range" % allowed)
    online = os.path.join(out, "cpu-online")
    with open(online, "w") as f:
        f.write("%d-%d\n" % (allowed[0], allowed[-1]) if cpus > 1 else "%d\n" % allowed[0])
    subprocess.run(["mount", "--bind", online, "/sys/devices/system/cpu/online"], check=True)
    if os.cpu_count() != cpus:
        raise SystemExit("bench: the CPU count still reads %s" % os.cpu_count())
    return cpus


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--out", required=True)
    parser.add_argument("--zelto", default=os.path.join(ROOT, "build", "src", "main", "zelto"))
    parser.add_argument("--rounds", type=int, default=5)
    parser.add_argument("--handoffs", type=int, default=20)
    parser.add_argument("--reference", help="bench/reference/gio_open.c, built: timed beside each hand-over")
    parser.add_argument("--only", action="append", help="run only these browsers (by name)")
    parser.add_argument("--inbox", choices=["light", "heavy", "both"], default="light",
                        help="the client the inbox is served with: ~300 KB, ~2 MB of script and styles, or both")
    parser.add_argument("--background", type=int, nargs="?", const=1, default=0, metavar="N",
                        help="N runs per browser (and inbox) idling in the background: covered, then minimized")
    parser.add_argument("--background-seconds", type=float, default=BACKGROUND_SECONDS,
                        help="how long each of covered and minimized lasts (default %(default)s)")
    parser.add_argument("--day", action="store_true", help="a scripted day per browser (and inbox)")
    parser.add_argument("--day-minutes", type=float, default=day.FULL_MINUTES,
                        help="how long the day lasts; the counts stay (default %(default)s)")
    args = parser.parse_args(argv)

    cpus = tell_cpu_count(args.out)
    bench = Bench(args.out)
    variants = ["light", "heavy"] if args.inbox == "both" else [args.inbox]
    contenders = [b for b in browsers(os.path.abspath(args.zelto)) if not args.only or b.name in args.only]
    profiles = {}
    for browser in contenders:
        for mode in ("cold", "warm"):
            profile = Profile.fresh("%s-%s" % (short(browser), mode))
            browser.prepare(profile)
            profiles[browser.name, mode] = profile

    results = {"started": time.time(), "cpus": cpus, "rounds": args.rounds, "inboxes": variants, "runs": [],
               "warmup": [], "handoff": [], "background": [], "day": []}

    def save():
        with open(os.path.join(args.out, "results.json"), "w") as f:
            json.dump(results, f, indent=1)

    bench.serve(variants[0])
    for mode in ("cold", "warm"):
        for browser in contenders:
            label = "warmup-%s-%s" % (mode, short(browser))
            print("bench: %s" % label, file=sys.stderr)
            results["warmup"].append(bench.measure(browser, profiles[browser.name, mode], True, label))
    save()
    for round_ in range(args.rounds):
        for variant in variants:
            bench.serve(variant)
            for mode in ("cold", "warm"):
                for browser in contenders:
                    label = "r%d-%s%s-%s" % (round_, "" if variant == "light" else variant + "-", mode, short(browser))
                    run = bench.measure(browser, profiles[browser.name, mode], mode == "cold", label)
                    run.update({"round": round_, "inbox": variant})
                    results["runs"].append(run)
                    print(
                        "bench: %-28s load %6s ms  frame %6s ms  pss %6s MiB  idle cpu %5s s"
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
        bench.serve(variants[0])
        print("bench: mail-link hand-off, %d runs" % args.handoffs, file=sys.stderr)
        results["handoff"] = bench.handoffs(zelto, profiles["Zelto", "warm"], args.handoffs, args.reference)
        save()
    for variant in variants if args.background else []:
        bench.serve(variant)
        for _ in range(args.background):
            for browser in contenders:
                run = bench.background(browser, profiles[browser.name, "warm"], variant, args.background_seconds)
                results["background"].append(run)
                print("bench: %-28s covered %5s s  minimized %5s s%s" % (
                    run["label"],
                    "%.3f" % run["covered"]["cpu_s"] if run.get("ok") else "-",
                    "%.3f" % run["minimized"]["cpu_s"] if run.get("ok") else "-",
                    "" if run.get("ok") else "  " + run["error"]), file=sys.stderr)
                save()
    if args.day:
        plan = day.plan(args.day_minutes)
        results["day_plan"] = {"minutes": args.day_minutes, "counts": day.COUNTS, "seed": day.SEED}
        for variant in variants:
            bench.serve(variant)
            for browser in contenders:
                print("bench: day-%s-%s, %g min" % (variant, short(browser), args.day_minutes), file=sys.stderr)
                run = bench.day(browser, profiles[browser.name, "warm"], variant, plan)
                results["day"].append(run)
                if run.get("ok"):
                    print("bench: %-28s pss %4.0f -> %4.0f MiB (peak %4.0f)  cpu %6.1f s  links %d/%d  page %s" % (
                        run["label"], run["after_load"]["pss_kib"] / 1024, run["end"]["pss_kib"] / 1024,
                        run["peak_kib"] / 1024, run["cpu_s"], run["mail_links"]["delivered"],
                        run["mail_links"]["planned"],
                        {k: run["page"].get(k) for k in ("open", "folder", "compose", "mailto", "lateMs", "errors")}),
                        file=sys.stderr)
                else:
                    print("bench: %-28s failed: %s" % (run["label"], run["error"]), file=sys.stderr)
                save()
    results["ended"] = time.time()
    save()


if __name__ == "__main__":
    main(sys.argv[1:])
