#!/usr/bin/env bash
# The benchmarks, in one command: installs what they need, builds Zelto, makes
# the stand-in inbox and runs bench/bench.py in the end-to-end sandbox, then
# prints the tables (also written to OUT/report.md) and plots a day's memory
# (OUT/day.png, OUT/day-heavy.png) when there was one.
# Usage: bash bench/run.sh [--out DIR] [--cpus N] [--first-cpu K]
#          [bench.py options: --rounds N --handoffs N --only NAME --inbox light|heavy|both
#          --background [N] --background-seconds S --day --day-minutes M]
# Needs root (the sandbox). Builds into and measures $ZELTO_BUILD_DIR (default build/).
# Default OUT: BUILD/bench/<date-time>.
# --cpus N (default 2, the project's machine size; 0: all): the sandbox, and so every browser, the
# stand-in and the X server, runs on the first N CPUs and is told the machine has N, so that a
# larger machine measures what the project's does (thread pools and allocator arenas follow the
# CPU count). --first-cpu K (default 0) starts them at CPU K instead, so that runs on a larger
# machine can stand side by side, each on CPUs of its own.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath -m "${ZELTO_BUILD_DIR:-$root/build}")

out=""
cpus=2
first_cpu=0
args=()
while [[ $# -gt 0 ]]; do
  case $1 in
    --out)
      out=$2
      shift 2
      ;;
    --cpus)
      cpus=$2
      shift 2
      ;;
    --first-cpu)
      first_cpu=$2
      shift 2
      ;;
    *)
      args+=("$1")
      shift
      ;;
  esac
done
out=${out:-$build/bench/$(date +%Y%m%d-%H%M%S)}
mkdir -p "$out"
out=$(cd "$out" && pwd)

bash "$root/scripts/deps.sh"
bash "$root/bench/deps.sh"
ZELTO_BUILD_DIR=$build bash "$root/scripts/build.sh"

/usr/bin/python3 "$root/bench/inbox.py" "$out/site"
# shellcheck disable=SC2046  # pkg-config's flags are words
cc -O2 -o "$out/gio_open" "$root/bench/reference/gio_open.c" $(pkg-config --cflags --libs gio-2.0)
confine=()
if [[ $cpus -gt 0 ]]; then
  [[ $((first_cpu + cpus)) -le $(nproc --all) ]] || {
    echo "bench/run.sh: --cpus $cpus --first-cpu $first_cpu: this machine has $(nproc --all)" >&2
    exit 2
  }
  confine=(taskset --cpu-list "$first_cpu-$((first_cpu + cpus - 1))")
fi
ZELTO_BENCH_CPUS=$cpus ZELTO_E2E_SITE=$out/site "${confine[@]}" "$root/tests/e2e/sandbox.sh" -- \
  /usr/bin/python3 "$root/bench/bench.py" --out "$out" --zelto "$build/src/main/zelto" \
  --reference "$out/gio_open" "${args[@]}"
/usr/bin/python3 "$root/bench/report.py" "$out/results.json" | tee "$out/report.md"
/usr/bin/python3 "$root/bench/plot.py" "$out/results.json" "$out"
