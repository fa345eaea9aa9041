#!/usr/bin/env bash
# Second stage of tests/e2e/sandbox.sh, run by it as PID 1 of fresh network,
# mount and PID namespaces with a cleaned environment. Sets up the world the
# application sees (loopback network, hosts, trust store, stand-in service,
# X display, session bus, desktop defaults), then runs the command.
# Usage: inside.sh RUN_DIR COMMAND [ARGS...]
set -euo pipefail

usage() {
  echo "usage: $0 RUN_DIR COMMAND [ARGS...]  (started by sandbox.sh, not by hand)" >&2
  exit 2
}
[[ $# -ge 2 && -d $1 ]] || usage
run=$1
shift
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
e2e=$(dirname "$here")
service_host=${ZELTO_E2E_SERVICE_HOST:-mail.zelto.com}
# Another site folder (service/, foreign/, common/) for the stand-in, e.g. the benchmarks' inbox.
export ZELTO_E2E_SITE=${ZELTO_E2E_SITE:-$e2e/site}
foreign_hosts=(other.example files.example "sub.$service_host" www.example.org)
setup_timeout=${ZELTO_E2E_SETUP_TIMEOUT:-30}

log() { printf 'sandbox: %s\n' "$*" >&2; }
die() {
  log "$*"
  exit 1
}

pids=()
cleanup() {
  local status=$?
  local i
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
    kill -TERM "${pids[i]}" 2>/dev/null || true
  done
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
    wait "${pids[i]}" 2>/dev/null || true
  done
  exit "$status"
}
trap cleanup EXIT
trap 'exit 143' TERM
trap 'exit 130' INT

# Waits until "$@" succeeds, polling, for at most $setup_timeout seconds.
wait_until() {
  local what=$1
  shift
  local deadline=$((SECONDS + setup_timeout))
  until "$@"; do
    ((SECONDS < deadline)) || die "timed out after ${setup_timeout}s waiting for $what"
    sleep 0.05
  done
}
alive() { kill -0 "$1" 2>/dev/null; }
nonempty() { [[ -s $1 ]]; }
# Fails the wait at once when the process it waits for has died.
ready_or_dead() {
  alive "$1" || die "$3 exited during start-up (see $run/logs)"
  nonempty "$2"
}

# --- mounts and network ----------------------------------------------------

mount --make-rprivate /

ip link set lo up
ip addr add 127.0.0.2/8 dev lo # WebKit's resolver finds no host without a second address
ip route add default dev lo    # without a default route navigator.onLine is false

# A private /tmp, so that X sockets and lock files (whose PIDs mean nothing
# across PID namespaces) and the session bus never meet another sandbox's.
# What was in /tmp stays visible (the run folder, a checkout or a build may
# live there), except the X server's files; new files go to the private one.
exec {host_tmp}</tmp
mount -t tmpfs -o mode=1777 tmpfs /tmp
for entry in "/proc/$$/fd/$host_tmp"/* "/proc/$$/fd/$host_tmp"/.[!.]*; do
  [[ -e $entry || -L $entry ]] || continue
  name=${entry##*/}
  [[ $name == .X*-lock || $name == .X11-unix || $name == .ICE-unix || $name == .XIM-unix ]] && continue
  if [[ -L $entry ]]; then
    cp -P "$entry" "/tmp/$name"
    continue
  elif [[ -d $entry ]]; then
    mkdir "/tmp/$name"
  else
    : >"/tmp/$name"
  fi
  mount --no-canonicalize --bind "$entry" "/tmp/$name"
done
exec {host_tmp}<&-
mount -t tmpfs -o mode=1777 tmpfs /dev/shm

mkdir -p "$run/etc" "$run/logs" "$run/tls" "$run/bin" "$run/screenshots"

{
  echo "127.0.0.1 localhost"
  echo "::1 localhost ip6-localhost ip6-loopback"
  echo "127.0.1.1 $(hostname)"
  echo "127.0.0.1 $service_host ${foreign_hosts[*]}"
} >"$run/etc/hosts"
mount --bind "$run/etc/hosts" /etc/hosts

# Any other name fails at once instead of waiting for an unreachable server.
echo "nameserver 127.0.0.1" >"$run/etc/resolv.conf"
mount --bind "$run/etc/resolv.conf" "$(readlink -f /etc/resolv.conf)"

# --- trust store -------------------------------------------------------------

tls=$run/tls
sans="DNS:$service_host"
for h in "${foreign_hosts[@]}"; do sans+=",DNS:$h"; done
sans+=",IP:127.0.0.1"
openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes \
  -keyout "$tls/ca.key" -out "$tls/ca.pem" -days 2 -subj "/CN=Zelto end-to-end test CA $(date +%s%N)" \
  -addext "basicConstraints=critical,CA:TRUE" -addext "keyUsage=critical,keyCertSign,cRLSign" \
  2>"$run/logs/openssl.log"
openssl req -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes \
  -keyout "$tls/server.key" -out "$tls/server.csr" -subj "/CN=$service_host" 2>>"$run/logs/openssl.log"
cat >"$tls/server.ext" <<EOF
basicConstraints=critical,CA:FALSE
keyUsage=critical,digitalSignature,keyEncipherment
extendedKeyUsage=serverAuth
subjectAltName=$sans
subjectKeyIdentifier=hash
authorityKeyIdentifier=keyid
EOF
openssl x509 -req -in "$tls/server.csr" -CA "$tls/ca.pem" -CAkey "$tls/ca.key" -CAcreateserial \
  -days 2 -extfile "$tls/server.ext" -out "$tls/server.pem" 2>>"$run/logs/openssl.log"
system_bundle=/etc/ssl/certs/ca-certificates.crt
[[ -f $system_bundle ]] || die "no system CA bundle at $system_bundle (package ca-certificates)"
cat "$system_bundle" "$tls/ca.pem" >"$tls/ca-bundle.crt"
# GnuTLS (glib-networking, so WebKit) and OpenSSL both read this file as the
# system trust.
mount --bind "$tls/ca-bundle.crt" "$system_bundle"

# --- user profile and desktop defaults ------------------------------------

home=$run/home
mkdir -p "$home" "$run/config" "$run/data/applications" "$run/cache" "$run/runtime"
chmod 0700 "$run/runtime"

opened=$run/opened.txt
opened_environ=$run/opened.environ
revealed=$run/revealed.jsonl
notifications=$run/notifications.jsonl
: >"$opened"
: >"$revealed"
: >"$notifications"

recorder=$run/bin/record-url
cat >"$recorder" <<EOF
#!/bin/sh
# Default handler for web, tel, ftp and mail links in the sandbox: records
# the URL it was given, one line per URL, and opens nothing. The environment
# it was started with goes to a file of its own (the last launch's, NUL-separated),
# written before the URL so that a test that saw the URL can read it.
env -0 >'$opened_environ'
for url in "\$@"; do printf '%s\n' "\$url" >>'$opened'; done
EOF
chmod +x "$recorder"

cat >"$run/data/applications/zelto-e2e-recorder.desktop" <<EOF
[Desktop Entry]
Type=Application
Name=Zelto end-to-end URL recorder
Exec="$recorder" %u
NoDisplay=true
MimeType=x-scheme-handler/http;x-scheme-handler/https;x-scheme-handler/tel;x-scheme-handler/ftp;x-scheme-handler/mailto;
EOF

{
  echo "[Default Applications]"
  for scheme in http https tel ftp mailto; do
    echo "x-scheme-handler/$scheme=zelto-e2e-recorder.desktop"
  done
} >"$run/config/mimeapps.list"
update-desktop-database "$run/data/applications"

export HOME=$home
export XDG_CONFIG_HOME=$run/config
export XDG_DATA_HOME=$run/data
export XDG_CACHE_HOME=$run/cache
export XDG_RUNTIME_DIR=$run/runtime
export TMPDIR=/tmp

# --- stand-in service --------------------------------------------------------

export ZELTO_E2E_RUN=$run
export ZELTO_E2E_SERVICE_HOST=$service_host
export ZELTO_E2E_FOREIGN_HOSTS="${foreign_hosts[*]}"
export ZELTO_E2E_REQUESTS=$run/requests.jsonl
export ZELTO_E2E_REPORTS=$run/reports.jsonl
export ZELTO_E2E_CONNECTIONS=$run/connections.jsonl
export ZELTO_E2E_OPENED=$opened
export ZELTO_E2E_OPENED_ENVIRON=$opened_environ
export ZELTO_E2E_REVEALED=$revealed
export ZELTO_E2E_NOTIFICATIONS=$notifications
export ZELTO_E2E_CONTROL=http://127.0.0.1:8080
export ZELTO_E2E_CA=$tls/ca.pem
export ZELTO_E2E_SCREENSHOTS=$run/screenshots

foreign_args=()
for h in "${foreign_hosts[@]}"; do foreign_args+=(--foreign-host "$h"); done
/usr/bin/python3 "$here/standin.py" --site "$ZELTO_E2E_SITE" --cert "$tls/server.pem" --key "$tls/server.key" \
  --ca-cert "$tls/ca.pem" --ca-key "$tls/ca.key" \
  --service-host "$service_host" "${foreign_args[@]}" \
  --requests "$ZELTO_E2E_REQUESTS" --reports "$ZELTO_E2E_REPORTS" --connections "$ZELTO_E2E_CONNECTIONS" \
  --ready "$run/logs/standin.ready" >"$run/logs/standin.log" 2>&1 &
pids+=($!)
wait_until "the stand-in service" ready_or_dead "$!" "$run/logs/standin.ready" "the stand-in service"

# --- desktop -------------------------------------------------------------------
#
# bare:    Xvfb, one 1920x1080 screen, no window manager: what most tests need, and the quickest.
# wm:      an X server with two monitors side by side, the primary the second one (1600x900 at
#          0,0; the primary 1920x1080 at 1600,0), and openbox managing the windows. Xvfb has a
#          single RandR output and GTK counts only monitors that have one, so this is Xorg with
#          its dummy video driver, whose outputs RandR can switch on.
# wayland: sway on its headless back end with the pixman renderer; no X server at all.

desktop=${ZELTO_E2E_DESKTOP:-bare}
export ZELTO_E2E_DESKTOP=$desktop
unset DISPLAY WAYLAND_DISPLAY

start_xvfb() {
  Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp -noreset \
    3>"$run/logs/display" >"$run/logs/xvfb.log" 2>&1 &
  pids+=($!)
  wait_until "Xvfb" ready_or_dead "$!" "$run/logs/display" "Xvfb"
  DISPLAY=:$(tr -d '[:space:]' <"$run/logs/display")
  export DISPLAY
}

start_xorg_with_two_monitors() {
  mkdir -p "$run/etc/xorg.conf.d"
  Xorg -displayfd 3 -config "$here/xorg-two-monitors.conf" -configdir "$run/etc/xorg.conf.d" \
    -nolisten tcp -noreset \
    -novtswitch -sharevts -logfile "$run/logs/xorg.log" \
    3>"$run/logs/display" >"$run/logs/xorg.out" 2>&1 &
  pids+=($!)
  wait_until "Xorg" ready_or_dead "$!" "$run/logs/display" "Xorg"
  DISPLAY=:$(tr -d '[:space:]' <"$run/logs/display")
  export DISPLAY
  xrandr --addmode DUMMY1 1920x1080 >>"$run/logs/xorg.out" 2>&1 &&
    xrandr --output DUMMY0 --mode 1600x900 --pos 0x0 \
    --output DUMMY1 --mode 1920x1080 --pos 1600x0 --primary >>"$run/logs/xorg.out" 2>&1 ||
    die "xrandr could not set up the two monitors (see $run/logs/xorg.out)"
}

start_openbox() {
  openbox --config-file "$here/openbox.xml" >"$run/logs/openbox.log" 2>&1 &
  pids+=($!)
  openbox_pid=$!
  wait_until "openbox" openbox_ready
}

# A window manager announces itself with _NET_SUPPORTING_WM_CHECK on the root window.
openbox_ready() {
  alive "$openbox_pid" || die "openbox exited during start-up (see $run/logs/openbox.log)"
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'
}

# sway refuses to run as root: it runs as nobody, in a runtime folder of its own, and its Wayland
# socket is linked into the one the applications use (root reaches any socket).
start_sway() {
  local sway_runtime=$run/sway-runtime
  mkdir -p "$sway_runtime"
  chmod o+x "$run" # the way there for nobody
  cp "$here/sway.conf" "$sway_runtime/config"
  chown -R nobody:nogroup "$sway_runtime"
  chmod 0700 "$sway_runtime"
  env HOME="$sway_runtime" XDG_RUNTIME_DIR="$sway_runtime" \
    WLR_BACKENDS=headless WLR_RENDERER=pixman WLR_LIBINPUT_NO_DEVICES=1 \
    setpriv --reuid=nobody --regid=nogroup --clear-groups -- \
    sway --config "$sway_runtime/config" >"$run/logs/sway.log" 2>&1 &
  pids+=($!)
  sway_pid=$!
  sway_folder=$sway_runtime
  wait_until "sway" sway_ready
}

# sway names its IPC socket after its PID; it answers there once its Wayland socket listens.
sway_ready() {
  alive "$sway_pid" || die "sway exited during start-up (see $run/logs/sway.log)"
  local socket=$sway_folder/sway-ipc.$(id -u nobody).$sway_pid.sock display
  [[ -S $socket ]] && SWAYSOCK=$socket swaymsg -t get_version >/dev/null 2>&1 || return 1
  for display in "$sway_folder"/wayland-*; do
    [[ -S $display ]] || continue
    ln -s "$display" "$XDG_RUNTIME_DIR/${display##*/}"
    export SWAYSOCK=$socket WAYLAND_DISPLAY=${display##*/}
    return 0
  done
  return 1
}

case $desktop in
  bare) start_xvfb ;;
  wm) start_xorg_with_two_monitors && start_openbox ;;
  wayland) start_sway ;;
  *) die "unknown ZELTO_E2E_DESKTOP '$desktop' (bare, wm or wayland)" ;;
esac

# --- session bus -----------------------------------------------------------------

dbus-daemon --session --nofork --address=unix:path=/tmp/zelto-session-bus --print-address=3 \
  3>"$run/logs/bus-address" >"$run/logs/dbus.log" 2>&1 &
pids+=($!)
wait_until "the session bus" ready_or_dead "$!" "$run/logs/bus-address" "dbus-daemon"
DBUS_SESSION_BUS_ADDRESS=$(head -n 1 "$run/logs/bus-address")
export DBUS_SESSION_BUS_ADDRESS

/usr/bin/python3 "$here/filemanager1.py" "$revealed" "$run/logs/filemanager1.ready" \
  >"$run/logs/filemanager1.log" 2>&1 &
pids+=($!)
wait_until "the FileManager1 recorder" ready_or_dead "$!" "$run/logs/filemanager1.ready" "filemanager1.py"

/usr/bin/python3 "$here/notifications.py" "$notifications" "$run/logs/notifications.ready" \
  >"$run/logs/notifications.log" 2>&1 &
pids+=($!)
wait_until "the notification recorder" ready_or_dead "$!" "$run/logs/notifications.ready" "notifications.py"

# --- the command ---------------------------------------------------------------

env | grep -E '^(DISPLAY|WAYLAND_DISPLAY|SWAYSOCK|DBUS_SESSION_BUS_ADDRESS|HOME|XDG_[A-Z_]+|TMPDIR|ZELTO_E2E_[A-Z_]+)=' | sort >"$run/environment"
set +e
"$@"
status=$?
set -e
exit "$status"
