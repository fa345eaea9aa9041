#!/usr/bin/env bash
# Second stage of tests/package/check_package.sh, run by it in a mount namespace of its own.
# Makes a throwaway root: an overlay over / whose changes go to a tmpfs that ends with this
# namespace. There the package is installed with dpkg, tests/e2e/package/ runs against it inside
# the end-to-end sandbox, the package is purged, and what the overlay kept is checked: nothing of
# the package may remain.
# Usage: install_check.sh PACKAGE.deb BUILD_DIR PROJECT_VERSION   (started by check_package.sh)
set -euo pipefail

usage() {
  echo "usage: $0 PACKAGE.deb BUILD_DIR PROJECT_VERSION  (started by check_package.sh)" >&2
  exit 2
}
[[ $# -eq 3 && -f $1 && -d $2 ]] || usage
deb=$(realpath "$1")
build=$(realpath "$2")
version=$3
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source=$(cd "$here/../.." && pwd)
package=$(dpkg-deb --field "$deb" Package)

log() { printf 'install_check: %s\n' "$*" >&2; }

# Nothing mounted here may reach the rest of the system.
mount --make-rprivate /

scratch=$(mktemp -d "${TMPDIR:-/tmp}/zelto-package.XXXXXX")
cleanup() {
  local status=$?
  umount --recursive --lazy "$scratch" 2>/dev/null || true
  rmdir "$scratch" 2>/dev/null || true
  exit "$status"
}
trap cleanup EXIT

# --- the throwaway root ----------------------------------------------------------

# The upper layer lives in a tmpfs: an upper folder inside the lower layer (/) would overlap it.
mount -t tmpfs -o mode=0755 zelto-package "$scratch"
mkdir "$scratch/upper" "$scratch/work" "$scratch/root"
upper=$scratch/upper
root=$scratch/root
mount -t overlay zelto-package-root -o "lowerdir=/,upperdir=$upper,workdir=$scratch/work" "$root"

# An overlay shows the lower file system only, none mounted on it: the kernel's and the devices'
# as the host has them, /run as well but read-only (where /etc/resolv.conf may point), a /tmp of
# its own.
mount -t proc proc "$root/proc"
mount --rbind /sys "$root/sys"
mount --rbind /dev "$root/dev"
mount --rbind /run "$root/run"
mount -o remount,bind,ro "$root/run"
mount -t tmpfs -o mode=1777 tmpfs "$root/tmp"
# The sources (the sandbox, the tests) read-only, the build folder (the .deb, artifacts of failed
# tests) as it is. Their mount points may be new folders in the overlay, which is harmless: the
# same folders exist outside it.
mkdir -p "$root$source" "$root$build"
mount --bind "$source" "$root$source"
mount -o remount,bind,ro "$root$source"
mount --bind "$build" "$root$build"

path=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin
in_root() {
  chroot "$root" /usr/bin/env -i PATH="$path" LANG=C.UTF-8 HOME=/root DEBIAN_FRONTEND=noninteractive "$@"
}

# --- install, run, purge -------------------------------------------------------------

log "installing $deb with dpkg"
in_root dpkg --install "$deb"

log "running tests/e2e/package/ in the sandbox"
environment=(PATH="$path" LANG=C.UTF-8 TERM="${TERM:-dumb}" ZELTO_BIN=/usr/bin/zelto ZELTO_PACKAGE="$package"
  ZELTO_PACKAGE_FILE="$deb" ZELTO_PROJECT_VERSION="$version"
  ZELTO_E2E_ARTIFACTS="$build/tests/package/artifacts")
[[ -n ${ZELTO_E2E_TIMEOUT_SCALE:-} ]] && environment+=(ZELTO_E2E_TIMEOUT_SCALE="$ZELTO_E2E_TIMEOUT_SCALE")
[[ -n ${CI:-} ]] && environment+=(CI="$CI")
tests_status=0
chroot "$root" /usr/bin/env --chdir="$source/tests/e2e" -i "${environment[@]}" \
  "$source/tests/e2e/sandbox.sh" -- /usr/bin/python3 -B -m pytest -q package/test_installed_package.py ||
  tests_status=$?

log "purging $package"
in_root dpkg --purge "$package"
if in_root dpkg-query --show "$package" >/dev/null 2>&1; then
  log "dpkg still knows $package after the purge:"
  in_root dpkg-query --status "$package" >&2
  exit 1
fi

# --- what the overlay kept ------------------------------------------------------------

# Files that dpkg and other packages' triggers keep up to date for the whole system; installing and
# purging any package with a manual page, icons and a desktop entry changes them.
system_record() {
  case $1 in
    /var/lib/dpkg/* | /var/log/dpkg.log) return 0 ;;         # dpkg's own database and log
    /var/cache/man/*) return 0 ;;                             # man-db's index
    /usr/share/icons/hicolor/icon-theme.cache) return 0 ;;    # hicolor-icon-theme's trigger
    /usr/share/applications/mimeinfo.cache) return 0 ;;       # desktop-file-utils' trigger
  esac
  return 1
}

# The folders made above for the sources and the build folder to be mounted on.
mount_point() {
  local point
  for point in "$source" "$build"; do
    [[ $point == "$1" || $point == "$1"/* ]] && return 0
  done
  return 1
}

leftovers=()
while IFS= read -r -d '' entry; do
  name=${entry#"$upper"}
  if mount_point "$name"; then
    continue
  elif [[ $name == *zelto* || $name == *"$package"* ]]; then
    leftovers+=("$name")
  elif [[ -d $entry && ! -L $entry ]]; then
    # A folder copied up because something in it changed is fine; a new one is left behind.
    [[ -d $name ]] || leftovers+=("$name/")
  elif ! system_record "$name"; then
    leftovers+=("$name")
  fi
done < <(find "$upper" -mindepth 1 -print0)

if [[ ${#leftovers[@]} -gt 0 ]]; then
  log "installing and purging $package left behind:"
  printf '  %s\n' "${leftovers[@]}" >&2
  exit 1
fi
log "the purge left nothing of $package behind"
exit "$tests_status"
