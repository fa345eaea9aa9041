#!/usr/bin/python3
"""Tables (Markdown) from the results.json of bench/bench.py.

Medians with min–max over the measured runs; ratios are taken run by run
within the same round (Zelto's run against the other browser's run of that
round, mode and inbox), then their median and min–max are shown. With the
heavy inbox too, its columns stand beside the light one's ("…, heavy").
Usage: bench/report.py results.json [results.json ...]   (several runs, reported as one)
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
BACKGROUND_CPU_LIMIT = 0.05  # s of CPU, covered or minimized
DAY_END_LIMIT = 1.15  # Zelto's PSS at the end of the day over its PSS after load
DAY_UI_LIMIT_MIB = 10  # growth of Zelto's UI process over the day's mail links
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


def inbox_of(run):
    return run.get("inbox", "light")  # results from before there were two


def columns_of(runs):
    """(browser, inbox) in the order first run: the light inbox's first."""
    seen = []
    for run in sorted(runs, key=lambda r: inbox_of(r) != "light"):
        if (run["browser"], inbox_of(run)) not in seen:
            seen.append((run["browser"], inbox_of(run)))
    return seen


def title(column):
    browser, inbox = column
    return browser if inbox == "light" else "%s, %s" % (browser, inbox)


def of(runs, column):
    return [r for r in runs if (r["browser"], inbox_of(r)) == column]


def ratios(runs, metric, mode, other, inbox="light"):
    """Zelto / other, per round."""
    by = {(r["round"], r["browser"]): r for r in runs
          if r["cold"] == (mode == "cold") and r.get("ok") and inbox_of(r) == inbox}
    out = []
    for round_ in sorted({r["round"] for r in runs}):
        mine, theirs = by.get((round_, ZELTO)), by.get((round_, other))
        if mine and theirs and value(theirs, metric):
            out.append(value(mine, metric) / value(theirs, metric))
    return out


def met(ok):
    return "met" if ok else "MISSED"


def start_tables(results):
    runs = results["runs"]
    ok = [r for r in runs if r.get("ok")]
    failed = [r for r in runs if not r.get("ok")]
    columns = columns_of(runs)
    names = [b for b, _ in columns]
    inboxes = sorted({i for _, i in columns}, key=lambda i: i != "light")
    out = []
    out.append("%d measured runs (%d rounds, cold and warm, after a warm-up round)%s.\n"
               % (len(runs), results["rounds"], "; failed: " + ", ".join(r["label"] for r in failed) if failed else ""))

    for mode in ("cold", "warm"):
        out.append("### %s start (%s)\n" % (mode.capitalize(), "fresh profile" if mode == "cold" else "kept profile"))
        out.append("| median (min–max) | " + " | ".join(title(c) for c in columns) + " |")
        out.append("|---" * (len(columns) + 1) + "|")
        for metric, heading, fmt in METRICS:
            cells = [spread([value(r, metric) for r in of(ok, c) if r["cold"] == (mode == "cold")], fmt) for c in columns]
            out.append("| %s | %s |" % (heading, " | ".join(cells)))
        out.append("")

    if ZELTO in names and len(set(names)) > 1:
        out.append("### Zelto ÷ the others, run by run within each round\n")
        others = [c for c in columns if c[0] != ZELTO]
        out.append("| median (min–max) | " + " | ".join("%s %s" % (m, title(c)) for m in ("cold", "warm") for c in others) + " |")
        out.append("|---" * (2 * len(others) + 1) + "|")
        for metric, heading, _ in METRICS:
            cells = [spread(ratios(runs, metric, m, b, i), "%.2f") for m in ("cold", "warm") for b, i in others]
            out.append("| %s | %s |" % (heading, " | ".join(cells)))
        out.append("")
        out.append("Targets (median ratio):\n")
        for inbox in inboxes:
            for metric, mode, other, limit in TARGETS:
                if other not in names:
                    continue
                found = ratios(runs, metric, mode, other, inbox)
                if found:
                    median = statistics.median(found)
                    out.append("- %s%s, %s, vs %s: %.2f, target ≤ %.2f — %s"
                               % ("" if inbox == "light" else inbox + " inbox: ",
                                  dict((m, t) for m, t, _ in METRICS)[metric], mode, other, median, limit,
                                  met(median <= limit)))
        out.append("")

    out.append("### Per process (all measured runs, median)\n")
    out.append("| browser | process | count | PSS (MiB) | CPU load → +3 s (s) | CPU the 10 s after (s) |")
    out.append("|---|---|---|---|---|---|")
    for c in columns:
        mine = of(ok, c)
        if not mine:
            continue
        kinds = sorted({k for r in mine for k in r["pss_by_kind_kib"]} | {k for r in mine for k in r["idle_cpu_by_kind_s"]})
        for k in kinds:
            out.append("| %s | %s | %s | %s | %s | %s |" % (
                title(c), k,
                "%.0f" % statistics.median(r["processes_by_kind"].get(k, 0) for r in mine),
                "%.1f" % statistics.median(r["pss_by_kind_kib"].get(k, 0) / 1024 for r in mine),
                "%.2f" % statistics.median(r["cpu_load_to_memory_by_kind"].get(k, 0) for r in mine),
                "%.2f" % statistics.median(r["idle_cpu_by_kind_s"].get(k, 0) for r in mine)))
        out.append("| %s | X server (not counted above) | | | %.2f | %.2f |" % (
            title(c), statistics.median(r["xserver_cpu_load_to_memory_s"] for r in mine),
            statistics.median(r["xserver_idle_cpu_s"] for r in mine)))
    out.append("")

    sizes = {b: {tuple(r["inner_size"]) for r in ok if r["browser"] == b} for b in dict.fromkeys(names)}
    out.append("Page area (CSS px) as each opens it: " + "; ".join(
        "%s %s" % (b, ", ".join("%d×%d" % s for s in sorted(v) if None not in s)) for b, v in sizes.items()) + "\n")
    return out


def handoff_tables(results):
    out = []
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
        for heading, key in rows:
            out.append("| %s | %s |" % (heading, " | ".join(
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
    return out


def background_tables(results):
    runs = results.get("background", [])
    if not runs:
        return []
    ok = [r for r in runs if r.get("ok")]
    failed = [r for r in runs if not r.get("ok")]
    columns = columns_of(runs)
    seconds = statistics.median(r[s]["seconds"] for r in ok for s in ("covered", "minimized")) if ok else 0
    out = ["### Idle in the background\n",
           "CPU time of every process of the run over %.0f s with the page loaded and settled, the window covered by "
           "another, then minimized (%d runs%s).\n"
           % (seconds, len(runs), "; failed: " + ", ".join("%s (%s)" % (r["label"], r["error"]) for r in failed) if failed else "")]
    out.append("| median (min–max) | " + " | ".join(title(c) for c in columns) + " |")
    out.append("|---" * (len(columns) + 1) + "|")
    for state in ("covered", "minimized"):
        out.append("| %s: CPU (s) | %s |" % (state, " | ".join(spread([r[state]["cpu_s"] for r in of(ok, c)], "%.3f") for c in columns)))
    for state in ("covered", "minimized"):
        out.append("| %s: X server CPU, not counted (s) | %s |" % (
            state, " | ".join(spread([r[state]["xserver_cpu_s"] for r in of(ok, c)], "%.3f") for c in columns)))

    def seen(c, state):
        found = {("hidden" if r[state]["page_hidden"] else "visible")
                 + ("" if r[state]["stayed_hidden"] else " (window came back)") for r in of(ok, c)}
        return ", ".join(sorted(found)) or "–"

    for state in ("covered", "minimized"):
        out.append("| %s: the page's document.visibilityState | %s |" % (state, " | ".join(seen(c, state) for c in columns)))
    out.append("")
    out.append("| browser | process | covered: CPU (s) | minimized: CPU (s) |")
    out.append("|---|---|---|---|")
    for c in columns:
        mine = of(ok, c)
        kinds = sorted({k for r in mine for s in ("covered", "minimized") for k in r[s]["cpu_by_kind_s"]})
        for k in kinds:
            out.append("| %s | %s | %s |" % (title(c), k, " | ".join(
                "%.3f" % statistics.median(r[s]["cpu_by_kind_s"].get(k, 0) for r in mine) for s in ("covered", "minimized"))))
    out.append("")
    out.append("Targets:\n")
    for c in columns:
        if c[0] != ZELTO or not of(ok, c):
            continue
        for state in ("covered", "minimized"):
            median = statistics.median(r[state]["cpu_s"] for r in of(ok, c))
            out.append("- %s, %s for %.0f s: %.3f s of CPU (median), target ≤ %.2f — %s" % (
                title(c), state, seconds, median, BACKGROUND_CPU_LIMIT, met(median <= BACKGROUND_CPU_LIMIT)))
    out.append("")
    return out


def mib(kib):
    return kib / 1024 if kib is not None else None


def day_tables(results):
    runs = results.get("day", [])
    if not runs:
        return []
    ok = [r for r in runs if r.get("ok")]
    failed = [r for r in runs if not r.get("ok")]
    columns = columns_of(runs)
    plan = results.get("day_plan", {})
    counts = plan.get("counts", {})
    out = ["### A day\n",
           "%g min from the day's start%s: %s messages opened, %s folder switches, %s composers written in and "
           "discarded, %s mail links (Zelto: `zelto mailto:…` launches; the others: the page calls "
           "window.zeltoMailto itself). PSS of every process of the run, sampled from load to the end%s.\n"
           % (plan.get("minutes", 0), "" if plan.get("minutes") == 30 else " (a shortened day: the same steps, shorter pauses)",
              counts.get("open"), counts.get("folder"), counts.get("compose"), counts.get("mailto"),
              "; failed: " + ", ".join("%s (%s)" % (r["label"], r["error"]) for r in failed) if failed else "")]
    out.append("| | " + " | ".join(title(c) for c in columns) + " |")
    out.append("|---" * (len(columns) + 1) + "|")

    def row(heading, cell):
        cells = []
        for c in columns:
            mine = of(ok, c)
            cells.append(cell(mine[-1]) if mine else "–")
        out.append("| %s | %s |" % (heading, " | ".join(cells)))

    row("PSS 3 s after load (MiB)", lambda r: "%.0f" % mib(r["after_load"]["pss_kib"]))
    row("PSS 3 s after the end (MiB)", lambda r: "%.0f" % mib(r["end"]["pss_kib"]))
    row("end ÷ after load", lambda r: "%.2f" % (r["end"]["pss_kib"] / r["after_load"]["pss_kib"]))
    row("growth (MiB)", lambda r: "%+.1f" % mib(r["end"]["pss_kib"] - r["after_load"]["pss_kib"]))
    row("peak (MiB)", lambda r: "%.0f" % mib(r["peak_kib"]))
    row("UI process over the mail links (MiB)", lambda r: "%+.1f (%.1f → %.1f)" % (
        mib(r["ui_pss_after_links_kib"] - r["ui_pss_before_links_kib"]), mib(r["ui_pss_before_links_kib"]),
        mib(r["ui_pss_after_links_kib"])) if r.get("ui_pss_after_links_kib") is not None else "–")
    row("CPU, load to end (s)", lambda r: "%.1f" % r["cpu_s"])
    row("X server CPU, not counted (s)", lambda r: "%.1f" % r["xserver_cpu_s"])
    row("day: start → end after load (s)", lambda r: "%.0f → %.0f" % (r["day_start_s"], r["day_end_s"]))
    row("done: messages, folders, composers", lambda r: "%d, %d, %d" % (r["page"]["open"], r["page"]["folder"], r["page"]["compose"]))
    row("mail links reported by the page", lambda r: "%d of %d" % (r["mail_links"]["delivered"], r["mail_links"]["planned"]))
    row("characters typed, left after deleting", lambda r: "%d, %d" % (r["page"]["typed"], r["page"]["left"]))
    row("the latest step, behind its time (s)", lambda r: "%.1f" % (r["page"]["lateMs"] / 1000))
    row("page errors", lambda r: str(len(r["page"]["errors"])))
    out.append("")
    errors = ["%s: %s" % (r["label"], "; ".join(r["page"]["errors"])) for r in ok if r["page"]["errors"]]
    if errors:
        out.append("Page errors: " + " — ".join(errors) + "\n")

    out.append("| browser | process | PSS after load (MiB) | at the end (MiB) | growth (MiB) | peak (MiB) | CPU (s) |")
    out.append("|---|---|---|---|---|---|---|")
    for c in columns:
        for r in of(ok, c)[-1:]:
            kinds = sorted(set(r["after_load"]["by_kind"]) | set(r["end"]["by_kind"]) | set(r["cpu_by_kind_s"]))
            for k in kinds:
                before, after = r["after_load"]["by_kind"].get(k, 0), r["end"]["by_kind"].get(k, 0)
                out.append("| %s | %s | %.1f | %.1f | %+.1f | %.1f | %.1f |" % (
                    title(c), k, mib(before), mib(after), mib(after - before), mib(r["peak_by_kind_kib"].get(k, 0)),
                    r["cpu_by_kind_s"].get(k, 0)))
    out.append("")

    out.append("Targets:\n")
    for inbox in sorted({i for _, i in columns}, key=lambda i: i != "light"):
        by = {b: of(ok, (b, inbox))[-1] for b, i in columns if i == inbox and of(ok, (b, inbox))}
        zelto = by.get(ZELTO)
        if not zelto:
            continue
        prefix = "" if inbox == "light" else inbox + " inbox: "
        ratio = zelto["end"]["pss_kib"] / zelto["after_load"]["pss_kib"]
        out.append("- %sZelto's PSS at the end ÷ after load: %.2f, target ≤ %.2f — %s"
                   % (prefix, ratio, DAY_END_LIMIT, met(ratio <= DAY_END_LIMIT)))
        growth = {b: mib(r["end"]["pss_kib"] - r["after_load"]["pss_kib"]) for b, r in by.items()}
        peers = {b: g for b, g in growth.items() if b != ZELTO}
        if peers:
            out.append("- %sZelto's growth: %+.1f MiB, below %s — %s" % (
                prefix, growth[ZELTO], " and ".join("%s's %+.1f" % (b, g) for b, g in peers.items()),
                met(all(growth[ZELTO] < g for g in peers.values()))))
        if zelto.get("ui_pss_after_links_kib") is not None:
            grown = mib(zelto["ui_pss_after_links_kib"] - zelto["ui_pss_before_links_kib"])
            out.append("- %sZelto's UI process over the %d mail links: %+.1f MiB, target ≤ %d — %s" % (
                prefix, zelto["mail_links"]["handed_over"], grown, DAY_UI_LIMIT_MIB, met(grown <= DAY_UI_LIMIT_MIB)))
    out.append("")
    plots = ["day.png" if inbox == "light" else "day-%s.png" % inbox for inbox in dict.fromkeys(i for _, i in columns)]
    out.append("PSS over the day: %s (bench/plot.py, beside this report).\n" % ", ".join(plots))
    return out


def merged(paths):
    """The results of one or more runs as one: their lists of measurements one after the other (a
    day of each browser run on its own, say), the rest from the first."""
    results = None
    for path in paths:
        with open(path) as f:
            run = json.load(f)
        if results is None:
            results = run
            continue
        for key in ("runs", "warmup", "handoff", "background", "day"):
            results[key] = results.get(key, []) + run.get(key, [])
    return results


def main(argv):
    if len(argv) < 2:
        sys.exit(__doc__)
    results = merged(argv[1:])
    out = start_tables(results) if results["runs"] else []
    out += handoff_tables(results) + background_tables(results) + day_tables(results)
    print("\n".join(out))


if __name__ == "__main__":
    main(sys.argv)
