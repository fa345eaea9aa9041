#!/usr/bin/python3
"""Tables (Markdown) from the results.json of bench/bench.py.

Medians with min–max over the measured runs; ratios are taken run by run
within the same round (Zelto's run against the other browser's run of that
round and mode), then their median and min–max are shown.
Usage: bench/report.py results.json
"""

import json
import statistics
import sys

ZELTO, MINI, CHROMIUM = "Zelto", "MiniBrowser", "Chromium --app"
METRICS = [
    ("first_request_ms", "exec → first request (ms)", "%.0f"),
    ("load_ms", "exec → load (ms)", "%.0f"),
    ("frame_ms", "exec → first frame after load (ms)", "%.0f"),
    ("request_to_load_ms", "of which first request → load (ms)", "%.0f"),
    ("load_to_frame_ms", "of which load → first frame (ms)", "%.0f"),
    ("pss_mib", "PSS 3 s after load (MiB)", "%.0f"),
    ("idle_cpu_s", "CPU, the 10 s after that (s)", "%.2f"),
    ("processes", "processes", "%.0f"),
]
TARGETS = [  # (metric, mode, other browser, the most Zelto may take, as a ratio)
    ("load_ms", "cold", MINI, 0.9),
    ("load_ms", "cold", CHROMIUM, 1.0),
    ("load_ms", "warm", MINI, 0.9),
    ("load_ms", "warm", CHROMIUM, 1.0),
    ("pss_mib", "cold", MINI, 0.95),
    ("pss_mib", "cold", CHROMIUM, 1.0),
    ("pss_mib", "warm", MINI, 0.95),
    ("pss_mib", "warm", CHROMIUM, 1.0),
]


def value(run, metric):
    if metric == "pss_mib":
        return run["pss_kib"] / 1024
    if metric == "request_to_load_ms":
        return run["load_ms"] - run["first_request_ms"] if run.get("first_request_ms") is not None else None
    if metric == "load_to_frame_ms":
        return run["frame_ms"] - run["load_ms"]
    return run.get(metric)


def spread(values, fmt):
    values = [v for v in values if v is not None]
    if not values:
        return "–"
    return (fmt + " (" + fmt + "–" + fmt + ")") % (statistics.median(values), min(values), max(values))


def browsers_of(runs):
    seen = []
    for run in runs:
        if run["browser"] not in seen:
            seen.append(run["browser"])
    return seen


def ratios(runs, metric, mode, other):
    """Zelto / other, per round."""
    by = {(r["round"], r["browser"]): r for r in runs if r["cold"] == (mode == "cold") and r.get("ok")}
    out = []
    for round_ in sorted({r["round"] for r in runs}):
        mine, theirs = by.get((round_, ZELTO)), by.get((round_, other))
        if mine and theirs and value(theirs, metric):
            out.append(value(mine, metric) / value(theirs, metric))
    return out


def main(argv):
    if len(argv) != 2:
        sys.exit(__doc__)
    with open(argv[1]) as f:
        results = json.load(f)
    runs = results["runs"]
    ok = [r for r in runs if r.get("ok")]
    failed = [r for r in runs if not r.get("ok")]
    names = browsers_of(runs)
    out = []
    out.append("%d measured runs (%d rounds, cold and warm, after a warm-up round)%s.\n"
               % (len(runs), results["rounds"], "; failed: " + ", ".join(r["label"] for r in failed) if failed else ""))

    for mode in ("cold", "warm"):
        out.append("### %s start (%s)\n" % (mode.capitalize(), "fresh profile" if mode == "cold" else "kept profile"))
        out.append("| median (min–max) | " + " | ".join(names) + " |")
        out.append("|---" * (len(names) + 1) + "|")
        for metric, title, fmt in METRICS:
            cells = [spread([value(r, metric) for r in ok if r["browser"] == b and r["cold"] == (mode == "cold")], fmt) for b in names]
            out.append("| %s | %s |" % (title, " | ".join(cells)))
        out.append("")

    if ZELTO in names and len(names) > 1:
        out.append("### Zelto ÷ the others, run by run within each round\n")
        others = [b for b in names if b != ZELTO]
        out.append("| median (min–max) | " + " | ".join("%s %s" % (m, b) for m in ("cold", "warm") for b in others) + " |")
        out.append("|---" * (2 * len(others) + 1) + "|")
        for metric, title, _ in METRICS:
            cells = [spread(ratios(runs, metric, m, b), "%.2f") for m in ("cold", "warm") for b in others]
            out.append("| %s | %s |" % (title, " | ".join(cells)))
        out.append("")
        out.append("Targets (median ratio):\n")
        for metric, mode, other, limit in TARGETS:
            if other not in names:
                continue
            found = ratios(runs, metric, mode, other)
            if found:
                median = statistics.median(found)
                out.append("- %s, %s, vs %s: %.2f, target ≤ %.2f — %s"
                           % (dict((m, t) for m, t, _ in METRICS)[metric], mode, other, median, limit,
                              "met" if median <= limit else "MISSED"))
        out.append("")

    out.append("### Per process (all measured runs, median)\n")
    out.append("| browser | process | count | PSS (MiB) | CPU load → +3 s (s) | CPU the 10 s after (s) |")
    out.append("|---|---|---|---|---|---|")
    for b in names:
        mine = [r for r in ok if r["browser"] == b]
        kinds = sorted({k for r in mine for k in r["pss_by_kind_kib"]} | {k for r in mine for k in r["idle_cpu_by_kind_s"]})
        for k in kinds:
            out.append("| %s | %s | %s | %s | %s | %s |" % (
                b, k,
                "%.0f" % statistics.median(r["processes_by_kind"].get(k, 0) for r in mine),
                "%.1f" % statistics.median(r["pss_by_kind_kib"].get(k, 0) / 1024 for r in mine),
                "%.2f" % statistics.median(r["cpu_load_to_memory_by_kind"].get(k, 0) for r in mine),
                "%.2f" % statistics.median(r["idle_cpu_by_kind_s"].get(k, 0) for r in mine)))
        out.append("| %s | X server (not counted above) | | | %.2f | %.2f |" % (
            b, statistics.median(r["xserver_cpu_load_to_memory_s"] for r in mine),
            statistics.median(r["xserver_idle_cpu_s"] for r in mine)))
    out.append("")

    sizes = {b: {tuple(r["inner_size"]) for r in ok if r["browser"] == b} for b in names}
    out.append("Page area (CSS px) as each opens it: " + "; ".join(
        "%s %s" % (b, ", ".join("%d×%d" % s for s in sorted(v) if None not in s)) for b, v in sizes.items()) + "\n")

    handoff = [h for h in results.get("handoff", []) if not h.get("check") and not h.get("reference")]
    reference = [h for h in results.get("handoff", []) if h.get("reference")]
    check = next((h for h in results.get("handoff", []) if h.get("check")), None)
    if handoff:
        good = [h for h in handoff if h["report_received_ms"] is not None and h["status"] == 0]
        out.append("### Mail-link hand-off (%d runs, %d delivered)\n" % (len(handoff), len(good)))
        columns = [("`zelto mailto:…`", handoff)] + ([("reference: the same D-Bus call from C with GIO", reference)] if reference else [])
        out.append("| median (min–max), ms | " + " | ".join(name for name, _ in columns) + " |")
        out.append("|---" * (len(columns) + 1) + "|")
        rows = [
            ("exec → the stand-in receives the page's report", "report_received_ms"),
            ("exec → the page's window.zeltoMailto runs (page clock)", "page_called_ms"),
            ("exec → the second process has exited", "exit_ms"),
            ("CPU time of the second process", "cpu_ms"),
            ("its page faults", "minor_faults"),
        ]
        for title, key in rows:
            out.append("| %s | %s |" % (title, " | ".join(
                spread([h.get(key) for h in runs if h["status"] == 0], "%.1f" if key != "minor_faults" else "%.0f")
                for _, runs in columns)))
        out.append("")
        if check:
            unwanted = ("libglib-2.0", "libgobject-2.0", "libgio-2.0", "webkit", "javascriptcore", "libgtk", "libX11",
                        "libxcb", "libEGL", "libGL", "zelto-shell")
            engine = [l for l in check["libraries"] if any(n in l for n in unwanted)]
            display = [c for c in check["connects"] if "X11-unix" in c or ":6000" in c]
            loaded = check["libraries"]
            listed = " (%s)" % ", ".join(loaded) if len(loaded) <= 12 else ""
            out.append("Second process: %d libraries loaded%s; GLib, engine, toolkit or display libraries among them: %s; "
                       "connections to the X server: %s.\n" % (len(loaded), listed, ", ".join(engine) or "none",
                                                             len(display) if check["connects"] else "not traced"))
    print("\n".join(out))


if __name__ == "__main__":
    main(sys.argv)
