#!/usr/bin/env bash
# Builds the Debian package with scripts/package.sh, as a user would, holds it to lintian, then
# installs, runs and purges it in a throwaway root (install_check.sh, in a mount namespace of its
# own).
# Usage: tests/package/check_package.sh BUILD_DIR PROJECT_VERSION   (root)
set -euo pipefail

usage() {
  sed -n '2,5p' "${BASH_SOURCE[0]}" | sed 's/^# \{0,1\}//' >&2
  exit 2
}
[[ $# -eq 2 ]] || usage
[[ $(id -u) -eq 0 ]] || {
  echo "check_package.sh: needs root (the package build installs its dependencies; mounts)" >&2
  exit 2
}
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source=$(cd "$here/../.." && pwd)
mkdir -p "$1"
build=$(cd "$1" && pwd)
version=$2

ZELTO_BUILD_DIR=$build bash "$source/scripts/package.sh"

shopt -s nullglob
debs=("$build"/package/*)
if [[ ${#debs[@]} -ne 1 || ${debs[0]} != *.deb ]]; then
  echo "check_package.sh: expected one .deb alone in $build/package, found: ${debs[*]:-nothing}" >&2
  exit 1
fi
deb=${debs[0]}

# Errors and warnings fail the check; a warning kept on purpose belongs, with its reason, in
# debian/<package>.lintian-overrides.
echo "lintian $deb" >&2
lintian --fail-on error,warning --display-info --pedantic "$deb"

unshare --mount -- bash "$here/install_check.sh" "$deb" "$build" "$version"
