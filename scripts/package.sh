#!/usr/bin/env bash
# Builds the Debian package of Zelto with dpkg-buildpackage and leaves the .deb, alone, in
# build/package/ (or $ZELTO_BUILD_DIR/package/). Installs what the build needs first: dpkg-dev and
# the Build-Depends of debian/control.
# Usage: scripts/package.sh   (root, or sudo available)
#   DEB_BUILD_OPTIONS=nocheck skips building and running the unit tests in the package build.
set -euo pipefail

usage() {
  sed -n '2,6p' "${BASH_SOURCE[0]}" | sed 's/^# \{0,1\}//' >&2
  exit 2
}
[[ $# -eq 0 ]] || usage

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${ZELTO_BUILD_DIR:-$root/build}
mkdir -p "$build"
build=$(cd "$build" && pwd)
out=$build/package
# dpkg-buildpackage builds in the tree it is given and writes its results beside it, so it gets a
# copy. A fixed place rather than a random one keeps compiler caches useful from one run to the next.
work=$build/package-work

sudo=()
[[ $(id -u) -eq 0 ]] || sudo=(sudo)

bash "$root/scripts/deps.sh" dpkg-dev
if ! dpkg-checkbuilddeps "$root/debian/control" 2>/dev/null; then
  echo "Installing the build dependencies of debian/control" >&2
  "${sudo[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get build-dep -y -qq --no-install-recommends "$root"
fi

package=$(dpkg-parsechangelog -l "$root/debian/changelog" -S Source)
version=$(dpkg-parsechangelog -l "$root/debian/changelog" -S Version)
architecture=$(dpkg-architecture -q DEB_HOST_ARCH)

rm -rf "$work"
trap 'rm -rf "$work"' EXIT
tree=$work/$package-${version%%-*}
mkdir -p "$tree"

# The sources as they are in the working tree (changes not yet committed included), without
# version control or build folders: what git lists outside a checkout's ignored files, or else
# everything but those folders.
build_in_tree=${build#"$root"/}
if git -C "$root" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  git -C "$root" ls-files -z --cached --others --exclude-standard |
    while IFS= read -r -d '' file; do
      # A tracked file deleted in the working tree is still listed; a build folder in the tree need
      # not be one that git ignores.
      if [[ (-e $root/$file || -L $root/$file) && $file != "$build_in_tree"/* ]]; then
        printf '%s\0' "$file"
      fi
    done |
    tar -C "$root" --null --files-from=- -cf - | tar -C "$tree" -xf -
else
  tar -C "$root" --exclude=./.git --exclude="./$build_in_tree" --exclude='./build' --exclude='./build-*' \
    --exclude='./out' -cf - . | tar -C "$tree" -xf -
fi

# Debug symbols would be a second .deb; parallel builds as many as there are processors.
(
  cd "$tree"
  DEB_BUILD_OPTIONS="noautodbgsym ${DEB_BUILD_OPTIONS:-}" dpkg-buildpackage --build=binary --no-sign -J"$(nproc)"
)

deb=${package}_${version}_${architecture}.deb
[[ -f $work/$deb ]] || {
  echo "package.sh: dpkg-buildpackage made no $deb" >&2
  exit 1
}
rm -rf "$out"
mkdir -p "$out"
cp "$work/$deb" "$out/"
echo "$out/$deb"
