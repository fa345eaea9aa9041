#!/usr/bin/env bash
# Runs the built zelto against the stand-in service in the end-to-end sandbox,
# waits until the page is on the screen, saves a screenshot of the whole screen
# and ends the application. Builds nothing: run scripts/build.sh first.
# Usage: scripts/demo.sh [OUTPUT.png]   (default: build/zelto-demo.png; root)
set -euo pipefail

usage() {
  sed -n '2,5p' "${BASH_SOURCE[0]}" | sed 's/^# \{0,1\}//' >&2
  exit 2
}
[[ $# -le 1 ]] || usage
[[ ${1:-} != -* ]] || usage

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${ZELTO_BUILD_DIR:-$root/build}
output=${1:-$build/zelto-demo.png}
export ZELTO_BIN=${ZELTO_BIN:-$build/src/main/zelto}
if [[ ! -x $ZELTO_BIN ]]; then
  echo "demo.sh: no zelto binary at $ZELTO_BIN (run scripts/build.sh first)" >&2
  exit 1
fi
mkdir -p "$(dirname "$output")"

run=$(mktemp -d "${TMPDIR:-/tmp}/zelto-demo.XXXXXX")
trap 'rm -rf "$run"' EXIT

# The screenshot is made in the run folder and copied out afterwards: the
# sandbox's /tmp is its own.
cd "$root/tests/e2e"
"$root/tests/e2e/sandbox.sh" --keep "$run/sandbox" -- \
  /usr/bin/python3 -B -m zelto_e2e.demo "$run/sandbox/screenshots/zelto-demo.png"
cp "$run/sandbox/screenshots/zelto-demo.png" "$output"
echo "$output"
