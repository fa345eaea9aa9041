#!/usr/bin/python3
"""The PSS of each browser over the scripted day of bench/bench.py --day, as a
PNG per inbox: OUT_DIR/day.png (the light inbox), OUT_DIR/day-heavy.png.
Writes nothing when results.json holds no day. Needs matplotlib (bench/deps.sh).
Usage: bench/plot.py results.json [results.json ...] OUT_DIR (several runs' days together)
"""

import json
import os
import sys

import matplotlib

matplotlib.use("Agg")  # files only: no display needed
import matplotlib.pyplot as plt  # noqa: E402

COLOURS = {"Zelto": "#0b57d0", "MiniBrowser": "#d93025", "Chromium --app": "#188038"}


def plot(runs, variant, path):
    figure, (total, web) = plt.subplots(2, 1, figsize=(11, 8), sharex=True, height_ratios=[3, 2])
    for run in runs:
        colour = COLOURS.get(run["browser"])
        minutes = [s["t"] / 60 for s in run["samples"]]
        total.plot(minutes, [s["pss_kib"] / 1024 for s in run["samples"]], label=run["browser"], color=colour)
        web.plot(minutes, [s["by_kind"].get("web", 0) / 1024 for s in run["samples"]], label=run["browser"] + ", web",
                 color=colour)
        web.plot(minutes, [s["by_kind"].get("UI", 0) / 1024 for s in run["samples"]], label=run["browser"] + ", UI",
                 color=colour, linestyle="--")
        for edge in (run["day_start_s"], run["day_end_s"]):
            total.axvline(edge / 60, color=colour, linewidth=0.6, linestyle=":")
    plan = runs[0]
    total.set_title("A day on the stand-in inbox (%s client, %g min): %d messages, %d folder switches, "
                    "%d composers, %d mail links" % (variant, plan["minutes"], plan["counts"]["open"],
                                                     plan["counts"]["folder"], plan["counts"]["compose"],
                                                     plan["counts"]["mailto"]), fontsize=10)
    total.set_ylabel("PSS, every process of the run (MiB)")
    web.set_ylabel("PSS by process (MiB)")
    web.set_xlabel("minutes since load (dotted: the day's start and end)")
    for axes in (total, web):
        axes.set_ylim(bottom=0)
        axes.grid(True, alpha=0.3)
        axes.legend(loc="lower right", fontsize=8, ncols=3 if axes is web else 1)
    figure.tight_layout()
    figure.savefig(path, dpi=100)
    plt.close(figure)


def main(argv):
    if len(argv) < 3:
        sys.exit(__doc__)
    runs = []
    for name in argv[1:-1]:
        with open(name) as f:
            runs += [r for r in json.load(f).get("day", []) if r.get("ok")]
    os.makedirs(argv[-1], exist_ok=True)
    for variant in dict.fromkeys(r["inbox"] for r in runs):
        path = os.path.join(argv[-1], "day.png" if variant == "light" else "day-%s.png" % variant)
        plot([r for r in runs if r["inbox"] == variant], variant, path)
        print("plot: %s" % path, file=sys.stderr)


if __name__ == "__main__":
    main(sys.argv)
