#!/usr/bin/env bash
# Installs what is missing, builds, and runs Zelto.
# Usage: scripts/run.sh            open Zelto in this desktop session
#        scripts/run.sh --demo [OUTPUT.png]
#                                  run it against the stand-in service inside the hermetic test
#                                  sandbox (no route to the real service needed) and save a
#                                  screenshot; also what happens when there is no display
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${ZELTO_BUILD_DIR:-$root/build}

demo=false
output=""
case ${1:-} in
  "") ;;
  --demo)
    demo=true
    output=${2:-}
    ;;
  *)
    sed -n '2,7p' "$0" | sed 's/^# \{0,1\}//' >&2
    exit 2
    ;;
esac

bash "$root/scripts/deps.sh"
bash "$root/scripts/build.sh"

if ! $demo && [[ -z ${DISPLAY:-} && -z ${WAYLAND_DISPLAY:-} ]]; then
  echo "No display here: running the demo against the stand-in service instead." >&2
  demo=true
fi
if $demo; then
  exec bash "$root/scripts/demo.sh" ${output:+"$output"}
fi
exec "$build/src/main/zelto"
