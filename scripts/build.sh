#!/usr/bin/env bash
# Configures and builds Zelto into build/ (or $ZELTO_BUILD_DIR) with the default settings.
# Usage: scripts/build.sh [extra cmake -D options]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${ZELTO_BUILD_DIR:-$root/build}
cmake -S "$root" -B "$build" "$@"
cmake --build "$build" -j "$(nproc)"
