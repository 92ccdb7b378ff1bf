#!/usr/bin/env bash
# with-secret-service.sh PROGRAM [ARGUMENTS...]: runs a program with a Secret Service of its own,
# as a desktop session has one: a private D-Bus session bus with GNOME Keyring's secrets
# component on it, whose keyrings live in a temporary folder, unlocked with a known password.
# The user's own keyrings and session bus are never touched; everything started here stops with
# the bus, and the folder is removed. The program's exit status is the script's.
set -euo pipefail
if [ $# -eq 0 ]; then
  echo "usage: $0 PROGRAM [ARGUMENTS...]" >&2
  exit 2
fi

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
# The keyrings (XDG_DATA_HOME), the daemon's control socket (XDG_RUNTIME_DIR) and its settings
# go into the temporary folder.
mkdir -m 0700 "$scratch/data" "$scratch/runtime" "$scratch/config"
export XDG_DATA_HOME=$scratch/data XDG_RUNTIME_DIR=$scratch/runtime XDG_CONFIG_HOME=$scratch/config
# No X display: nothing may try to show an unlock dialog.
unset DISPLAY WAYLAND_DISPLAY

# Inside the bus: the daemon is started with the keyring's password on its standard input (it
# makes and unlocks the "login" keyring, the default collection), and the program runs once the
# service has its name on the bus.
status=0
# shellcheck disable=SC2016 # the inner script expands its own variables
dbus-run-session -- bash -c '
  set -euo pipefail
  printf "%s" "orvandex-test" | gnome-keyring-daemon --unlock --components=secrets >/dev/null
  answers() {
    dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
      org.freedesktop.DBus.NameHasOwner string:org.freedesktop.secrets 2>/dev/null |
      grep -q "boolean true"
  }
  for _ in $(seq 100); do
    if answers; then break; fi
    sleep 0.1
  done
  if ! answers; then
    echo "with-secret-service: GNOME Keyring did not come up on the session bus" >&2
    exit 1
  fi
  # The tests that need the service fail, instead of being skipped, when it does not answer.
  export ORVANDEX_TEST_SECRET_SERVICE=1
  status=0
  "$@" || status=$?
  # The daemon leaves with the bus; it is asked to leave first, so that it writes nothing after.
  keyring_pid=$(dbus-send --session --print-reply --dest=org.freedesktop.DBus \
    /org/freedesktop/DBus org.freedesktop.DBus.GetConnectionUnixProcessID \
    string:org.freedesktop.secrets 2>/dev/null | awk "/uint32/ {print \$2}")
  if [ -n "$keyring_pid" ]; then kill "$keyring_pid" 2>/dev/null || true; fi
  exit "$status"
' bash "$@" || status=$?
exit "$status"
