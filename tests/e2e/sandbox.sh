#!/usr/bin/env bash
# Runs a command in the hermetic end-to-end sandbox: its own loopback-only
# network, mounts and process tree, a stand-in of the mail service over HTTPS
# trusted through a per-run test CA, Xvfb, a private session bus and a fresh
# HOME whose default handlers only record what they are given.
#
# Usage: tests/e2e/sandbox.sh [--keep DIR] -- COMMAND [ARGS...]
#   --keep DIR   use DIR (new or empty) as the run folder and keep it afterwards
#
# Needs root (namespaces and mounts). The command's exit status is returned.
# Environment seen by the command: DISPLAY, DBUS_SESSION_BUS_ADDRESS, HOME,
# XDG_CONFIG_HOME, XDG_DATA_HOME, XDG_CACHE_HOME, XDG_RUNTIME_DIR, TMPDIR and
# ZELTO_E2E_* (run folder, record files, control address, CA; see
# $ZELTO_E2E_RUN/environment). PATH, TERM, CI and ZELTO_* pass through; the
# rest of the caller's environment does not.
set -euo pipefail

usage() {
  sed -n '2,/^set -euo/p' "${BASH_SOURCE[0]}" | sed -n 's/^# \{0,1\}//p' >&2
  exit 2
}

keep=""
while [[ $# -gt 0 ]]; do
  case $1 in
    --keep)
      [[ $# -ge 2 ]] || usage
      keep=$2
      shift 2
      ;;
    --)
      shift
      break
      ;;
    *) usage ;;
  esac
done
[[ $# -ge 1 ]] || usage
[[ $(id -u) -eq 0 ]] || {
  echo "sandbox.sh: needs root (unshare and mount)" >&2
  exit 2
}

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

if [[ -n $keep ]]; then
  mkdir -p "$keep"
  run=$(cd "$keep" && pwd)
  if [[ -n $(ls -A "$run") ]]; then
    echo "sandbox.sh: --keep $keep is not empty" >&2
    exit 2
  fi
else
  run=$(mktemp -d "${TMPDIR:-/tmp}/zelto-e2e.XXXXXX")
fi

child=""
cleanup() {
  local status=$?
  if [[ -n $child ]] && kill -0 "$child" 2>/dev/null; then
    kill -TERM "$child" 2>/dev/null || true
    wait "$child" 2>/dev/null || true
  fi
  if [[ -z $keep ]]; then
    rm -rf "$run"
  else
    echo "sandbox.sh: run folder kept in $run" >&2
  fi
  exit "$status"
}
trap cleanup EXIT
trap 'exit 143' TERM
trap 'exit 130' INT
trap 'exit 129' HUP

environment=(PATH="$PATH" LANG=C.UTF-8 TERM="${TERM:-dumb}")
[[ -n ${CI:-} ]] && environment+=(CI="$CI")
while IFS= read -r name; do
  environment+=("$name=${!name}")
done < <(compgen -e | grep -E '^ZELTO_' || true)

# The command runs in the background so that a signal reaches the trap at once;
# --kill-child takes the whole PID namespace down with unshare.
unshare --net --mount --pid --fork --kill-child --mount-proc -- \
  env -i "${environment[@]}" /bin/bash "$here/sandbox/inside.sh" "$run" "$@" 0<&0 &
child=$!
status=0
wait "$child" || status=$?
child=""
exit "$status"
