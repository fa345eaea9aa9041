#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test (unit, conformance, end to end) with CTest.
# Usage: scripts/test.sh [ctest arguments, e.g. -L unit or -R url]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/deps.sh"
bash "$root/scripts/build.sh"
cd "${ZELTO_BUILD_DIR:-$root/build}"
ctest --output-on-failure --timeout 900 "$@"
