#!/usr/bin/env bash
# Installs, from Debian's packages, what only the benchmarks need: the browser
# they compare with and certutil, which puts the sandbox's test CA into that
# browser's NSS database, and strace, which shows what the hand-off's second
# process connects to. (scripts/deps.sh installs what building and testing
# need; MiniBrowser comes with WebKitGTK there.)
# Usage: bench/deps.sh   (root, or sudo available; does nothing when all is there)
set -euo pipefail

packages=(chromium libnss3-tools strace)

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
