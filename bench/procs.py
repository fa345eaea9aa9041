"""The processes of one benchmark run, read from /proc.

A run's processes are those that carry its marker in their environment (set
on the process the benchmark starts, inherited by everything it starts, even
a helper that detaches and is re-parented to PID 1) together with every
descendant of the process started (in case one was started with an
environment of its own).
"""

import os
import time

TICKS = os.sysconf("SC_CLK_TCK")


def _read(path, mode="r"):
    try:
        with open(path, mode) as f:
            return f.read()
    except OSError:  # gone meanwhile, or a kernel thread
        return None


def _stat(pid):
    """(state, ppid, cpu seconds) from /proc/PID/stat, or None."""
    text = _read("/proc/%d/stat" % pid)
    if text is None:
        return None
    fields = text.rsplit(")", 1)[1].split()
    # fields[0] is field 3 (state); utime and stime are fields 14 and 15.
    return fields[0], int(fields[1]), (int(fields[11]) + int(fields[12])) / TICKS


def _all_pids():
    return [int(e) for e in os.listdir("/proc") if e.isdigit()]


def run_processes(root, marker):
    """PIDs of the living processes of the run started as `root`."""
    needle = marker.encode() + b"\0"
    children, found = {}, set()
    for pid in _all_pids():
        stat = _stat(pid)
        if stat is None or stat[0] == "Z":
            continue
        children.setdefault(stat[1], []).append(pid)
        environ = _read("/proc/%d/environ" % pid, "rb")
        if environ and (b"\0" + environ).find(b"\0" + needle) >= 0:
            found.add(pid)
    root_stat = _stat(root)
    todo = [root] if root_stat is not None and root_stat[0] != "Z" else []
    while todo:
        pid = todo.pop()
        found.add(pid)
        todo.extend(children.get(pid, []))
    return sorted(found)


def pss_kib(pid):
    """Proportional set size in KiB (0 when the process is gone)."""
    text = _read("/proc/%d/smaps_rollup" % pid)
    for line in (text or "").splitlines():
        if line.startswith("Pss:"):
            return int(line.split()[1])
    return 0


def pss_by_kind(pids, kinds):
    """{kind: PSS KiB} over the processes; `kinds` (pid -> kind) is filled in as they are first seen,
    so that a process is named once, not at every sample."""
    out = {}
    for pid in pids:
        if pid not in kinds:
            kinds[pid] = kind(pid)
        out[kinds[pid]] = out.get(kinds[pid], 0) + pss_kib(pid)
    return out


def cpu_seconds(pid):
    stat = _stat(pid)
    return stat[2] if stat else None


def cmdline(pid):
    raw = _read("/proc/%d/cmdline" % pid, "rb") or b""
    return [a.decode("utf-8", "replace") for a in raw.split(b"\0") if a]


def executable(pid):
    try:
        return os.path.basename(os.readlink("/proc/%d/exe" % pid))
    except OSError:
        args = cmdline(pid)
        return os.path.basename(args[0]) if args else "?"


def _option(args, name):
    # Chromium rewrites its command line into one string: look at every word.
    for word in " ".join(args).split():
        if word.startswith(name + "="):
            return word.split("=", 1)[1]
    return None


def kind(pid):
    """What the process is, for the per-process tables."""
    exe = executable(pid)
    if exe in ("bwrap", "xdg-dbus-proxy"):
        return "sandbox helper (%s)" % exe
    if exe == "WebKitWebProcess":
        return "web"
    if exe == "WebKitNetworkProcess":
        return "network"
    if exe == "chromium":
        args = cmdline(pid)
        process_type = _option(args, "--type")
        if process_type is None:
            return "UI"
        if process_type == "utility":
            return "utility (%s)" % (_option(args, "--utility-sub-type") or "?").split(".")[0]
        return {"renderer": "web", "gpu-process": "gpu"}.get(process_type, process_type)
    if exe in ("zelto", "MiniBrowser"):
        return "UI"
    return exe


def find_by_name(name):
    """PIDs whose executable is `name` (e.g. the X server, for its share of the work)."""
    return [pid for pid in _all_pids() if executable(pid) == name]


def thread_cpu_seconds(pid):
    """{thread id: CPU seconds} of the process's living threads, from the scheduler's own count in
    nanoseconds (/proc/PID/task/TID/schedstat); None when the process is gone. /proc/PID/stat counts
    in clock ticks (10 ms), too coarse for the few hundredths of a second that a browser in the
    background spends in a minute."""
    try:
        tids = os.listdir("/proc/%d/task" % pid)
    except OSError:
        return None
    out = {}
    for tid in tids:
        text = _read("/proc/%d/task/%s/schedstat" % (pid, tid))
        if text:
            out[int(tid)] = int(text.split()[0]) / 1e9
    return out


class CpuWindow:
    """CPU time per process over a window of time, counted per thread in nanoseconds. Sampled
    along the way, so that a thread or process that ends inside the window counts with what it used
    up to its last sample; one born inside the window counts from zero."""

    def __init__(self, pids):
        self.start, self.last, self.kinds = {}, {}, {}  # start and last by (pid, tid)
        for pid in pids:
            self._take(pid, at_start=True)

    def _take(self, pid, at_start):
        threads = thread_cpu_seconds(pid)
        if threads is None:
            return
        if pid not in self.kinds:
            self.kinds[pid] = kind(pid)
        for tid, used in threads.items():
            self.start.setdefault((pid, tid), used if at_start else 0.0)
            self.last[pid, tid] = used

    def sample(self, pids):
        for pid in pids:
            self._take(pid, at_start=False)

    def per_process(self):
        out = {}
        for (pid, tid), used in self.last.items():
            out[pid] = out.get(pid, 0.0) + max(0.0, used - self.start[pid, tid])
        return out

    def by_kind(self):
        out = {}
        for pid, used in self.per_process().items():
            out[self.kinds[pid]] = out.get(self.kinds[pid], 0.0) + used
        return out

    def total(self):
        return sum(self.per_process().values())


class PssTrace:
    """PSS of a run's processes over time, per kind: one sample per call, timed from `t0`."""

    def __init__(self, t0):
        self.t0 = t0
        self.kinds = {}
        self.samples = []

    def sample(self, pids):
        by_kind = pss_by_kind(pids, self.kinds)
        taken = {"t": round(time.time() - self.t0, 2), "pss_kib": sum(by_kind.values()), "by_kind": by_kind,
                 "processes": len(pids)}
        self.samples.append(taken)
        return taken
