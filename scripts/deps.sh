#!/usr/bin/env bash
# Installs, from Debian's packages, what building, running and testing Zelto needs.
# Usage: scripts/deps.sh [PACKAGE...]
#   no arguments: everything building, running and testing need; else just the packages named
#   (root, or sudo available; does nothing when all is there)
set -euo pipefail

packages=(
  # build
  build-essential cmake pkg-config clang-format
  libpng-dev libgtest-dev libgmock-dev nlohmann-json3-dev
  libgtk-4-dev libwebkitgtk-6.0-dev libglib2.0-dev-bin libdbus-1-dev libenchant-2-dev
  # the macOS shell's type check (tests/macos): clang and libc++ 16, GNUstep's AppKit headers
  clang-16 libc++-16-dev libc++abi-16-dev libgnustep-gui-dev
  # packaging checks: the install, the metainfo, the Debian package and its mailto default
  desktop-file-utils appstream lintian xdg-utils
  # the hermetic end-to-end sandbox and the demo
  util-linux iproute2 openssl ca-certificates
  xvfb xauth x11-apps x11-utils xdotool imagemagick strace
  # its two other desktops: Xorg's dummy driver with two monitors (xrandr) under openbox, and
  # sway on its headless back end
  xserver-xorg-core xserver-xorg-video-dummy x11-xserver-utils openbox sway
  dbus dbus-bin dbus-daemon
  python3 python3-pytest python3-gi gir1.2-glib-2.0 python3-xlib python3-cryptography
  libglib2.0-bin gir1.2-soup-3.0 glib-networking
  # spelling dictionaries the end-to-end tests check with: English, and German for a second language
  hunspell-en-us hunspell-de-de
)

[[ $# -eq 0 ]] || packages=("$@")

missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  [[ $status == "install ok installed" ]] || missing+=("$p")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

sudo=()
[[ $(id -u) -eq 0 ]] || sudo=(sudo)
echo "Installing: ${missing[*]}" >&2
"${sudo[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
