#!/usr/bin/env bash
# Fuzzes the targets of tests/fuzz with AFL++, one after another.
# Usage: tests/fuzz/run.sh [--refresh] [MINUTES] [TARGET...]
#   MINUTES   how long each target runs (default 10; 0 with --refresh only minimises the corpora)
#   TARGET    url, form_urlencoded, json_string, launch_argument, bus_address or download_name
#             (default all)
#   --refresh afterwards, replace each corpus/<target>/ with afl-cmin's minimum of the seeds, the
#             corpus and what the fuzzer found
# Installs afl++ from Debian, builds the targets for it into build-afl/ (or
# $ZELTO_AFL_BUILD_DIR) and leaves each run's findings in build-afl/findings/<target>/. Prints, per
# target, executions, paths, coverage, crashes and hangs.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
here="$root/tests/fuzz"
all_targets=(url form_urlencoded json_string launch_argument bus_address download_name)

usage() { sed -n '2,11p' "$0" | sed 's/^# \{0,1\}//' >&2; exit 2; }
refresh=0
minutes=10
targets=()
for argument in "$@"; do
  case $argument in
    --refresh) refresh=1 ;;
    -h | --help) usage ;;
    *[!0-9]*) [[ " ${all_targets[*]} " == *" $argument "* ]] || usage; targets+=("$argument") ;;
    *) minutes=$argument ;;
  esac
done
[[ ${#targets[@]} -gt 0 ]] || targets=("${all_targets[@]}")

bash "$root/scripts/deps.sh"
bash "$root/scripts/deps.sh" afl++

build=${ZELTO_AFL_BUILD_DIR:-$root/build-afl}
mkdir -p "$build"
# Not under /tmp: afl-cmin refuses to work there.
work=$(mktemp -d "$build/work.XXXXXX")
trap 'rm -rf "$work"' EXIT

# Debian 12's afl++ 4.04c ships its GCC plugin (afl-g++-fast) built for an earlier g++ 12 point
# release, and the plugin refuses the g++ installed now. g++ marks the blocks itself instead
# (ZELTO_FUZZ_WITH_AFL); AFL++'s runtime, driver and fuzzer are used as they come.
cmake -S "$root" -B "$build" -DZELTO_FUZZ_WITH_AFL=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j2 --target $(printf 'fuzz-%s ' "${targets[@]}")

# afl-fuzz checks the machine before it starts: no crash handler that would swallow crashes, and a
# CPU of its own. On a shared machine neither is ours to change.
export AFL_NO_UI=1 AFL_SKIP_CPUFREQ=1 AFL_NO_AFFINITY=1 AFL_I_DONT_CARE_ABOUT_MISSING_CRASHES=1
python3 "$here/seeds.py" "$work/seeds"

summary=()
# fuzz TARGET PROGRAM INPUTS FINDINGS: runs afl-fuzz for the minutes asked, notes its figures in
# the summary and shows the crashes it saved.
fuzz() {
  local target=$1 program=$2 inputs=$3 findings=$4
  echo "== $target: $minutes minutes" >&2
  # A fresh process every 10000 inputs: what a target leaves behind (setenv() keeps every value
  # it was given) cannot pile up.
  afl-fuzz -i "$inputs" -o "$findings" -V $((minutes * 60)) -m none -t 1000+ -- "$program" 10000 \
    >"$findings.log" 2>&1 || {
    tail -20 "$findings.log" >&2
    exit 1
  }
  local stats="$findings/default/fuzzer_stats"
  field() { sed -n "s/^$1 *: //p" "$stats"; }
  summary+=("$(printf '| %s | %s | %s | %s | %s | %s | %s |' "$target" "$(field run_time)" \
    "$(field execs_done)" "$(field execs_per_sec)" "$(field corpus_count)" "$(field bitmap_cvg)" \
    "$(field saved_crashes) / $(field saved_hangs)")")
  for crash in "$findings"/default/crashes/id:*; do
    [[ -e $crash ]] || continue
    echo "-- crash: $crash" >&2
    ("$program" "$crash" 2>&1 || true) | tail -5 >&2
  done
}

# minimise TARGET PROGRAM FOLDER...: replaces corpus/TARGET with afl-cmin's minimum of the folders.
minimise() {
  local target=$1 program=$2
  shift 2
  local merged="$work/merged/$target" minimum="$work/minimum/$target"
  mkdir -p "$merged"
  for folder in "$@"; do
    find "$folder" -maxdepth 1 -type f -exec cp -t "$merged" {} +
  done
  afl-cmin -i "$merged" -o "$minimum" -t 5000 -m none -- "$program" >/dev/null
  # Too many to keep in the repository (the URL parser has thousands of branches): the edges
  # alone then, not how often each was taken.
  if [[ $(find "$minimum" -type f | wc -l) -gt 400 ]]; then
    rm -rf "$minimum"
    afl-cmin -e -i "$merged" -o "$minimum" -t 5000 -m none -- "$program" >/dev/null
  fi
  rm -rf "$here/corpus/$target"
  mkdir -p "$here/corpus/$target"
  # Named by content: stable names, whatever run found them.
  for file in "$minimum"/*; do
    cp "$file" "$here/corpus/$target/$(sha1sum <"$file" | cut -c1-40)"
  done
  echo "corpus/$target: $(find "$here/corpus/$target" -type f | wc -l) files" >&2
}

mkdir -p "$build/findings"
for target in "${targets[@]}"; do
  program="$build/tests/fuzz/fuzz-$target"
  findings="$build/findings/$target"
  inputs="$work/inputs/$target"
  mkdir -p "$inputs"
  cp "$work/seeds/$target/"* "$inputs/"
  [[ -d "$here/corpus/$target" ]] && cp "$here/corpus/$target/"* "$inputs/"
  if [[ $minutes -gt 0 ]]; then
    rm -rf "$findings"
    fuzz "$target" "$program" "$inputs" "$findings"
    [[ $refresh -eq 0 ]] || minimise "$target" "$program" "$inputs" "$findings/default/queue"
  elif [[ $refresh -eq 1 ]]; then
    minimise "$target" "$program" "$inputs"
  fi
done

[[ ${#summary[@]} -gt 0 ]] || exit 0
echo "| target | seconds | executions | per second | paths | coverage | crashes / hangs |"
echo "| --- | ---: | ---: | ---: | ---: | ---: | --- |"
printf '%s\n' "${summary[@]}"
