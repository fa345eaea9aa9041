#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test (unit, conformance, end to end) with CTest.
# Then builds the unit tests and the fuzz corpus replays again, with AddressSanitizer and
# UndefinedBehaviorSanitizer, into ${ZELTO_BUILD_DIR:-build}-sanitize and runs those there
# (labels unit, conformance and fuzz). Fails when either run fails.
# Usage: scripts/test.sh [ctest arguments, e.g. -L unit or -R url: they narrow both runs]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/deps.sh"
# Warnings are errors here (and so in CI), though not in a packager's build.
bash "$root/scripts/build.sh" -DZELTO_WARNINGS_AS_ERRORS=ON
build=${ZELTO_BUILD_DIR:-$root/build}
status=0
(cd "$build" && ctest --output-on-failure --timeout 900 "$@") || status=$?

# The sanitizer build runs those of the tests the arguments pick that are labelled unit,
# conformance or fuzz; when they pick none of those (-L e2e, say), it is not built at all.
sanitized_labels='unit|conformance|fuzz'
picked=$(cd "$build" && ctest -N -L "$sanitized_labels" "$@" | sed -n 's/^Total Tests: //p')
if [[ ${picked:-0} -gt 0 ]]; then
  sanitize=$build-sanitize
  cmake -S "$root" -B "$sanitize" -DZELTO_SANITIZE=ON -DZELTO_WARNINGS_AS_ERRORS=ON \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo
  cmake --build "$sanitize" -j "$(nproc)" --target zelto_check_programs
  (cd "$sanitize" && ctest --output-on-failure --timeout 900 -L "$sanitized_labels" "$@") ||
    status=$?
fi
exit "$status"
