#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test (unit, conformance, end to end) with CTest.
# Usage: scripts/test.sh [ctest arguments, e.g. -L unit or -R url]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/deps.sh"
# Warnings are errors here (and so in CI), though not in a packager's build.
bash "$root/scripts/build.sh" -DZELTO_WARNINGS_AS_ERRORS=ON
cd "${ZELTO_BUILD_DIR:-$root/build}"
ctest --output-on-failure --timeout 900 "$@"
