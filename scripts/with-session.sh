#!/usr/bin/env bash
# Runs a command in a desktop session of its own: a private D-Bus session bus, a virtual X display
# and an unlocked Secret Service keyring, with HOME and the XDG directories in a fresh temporary
# directory (or in $VELMOR_SESSION_HOME when set), removed afterwards unless that was given.
set -euo pipefail
if [ -z "${VELMOR_IN_SESSION:-}" ]; then
    export VELMOR_IN_SESSION=1
    exec dbus-run-session -- xvfb-run -a -s "-screen 0 1400x1000x24" "$0" "$@"
fi

if [ -n "${VELMOR_SESSION_HOME:-}" ]; then
    base=$VELMOR_SESSION_HOME
else
    base=$(mktemp -d -t velmor-session.XXXXXX)
    trap 'rm -rf "$base"' EXIT
fi
export HOME=$base/home XDG_CONFIG_HOME=$base/home/.config XDG_DATA_HOME=$base/home/.local/share
export XDG_CACHE_HOME=$base/home/.cache XDG_RUNTIME_DIR=$base/runtime
mkdir -p "$HOME" "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_CACHE_HOME" "$XDG_RUNTIME_DIR"
chmod 0700 "$XDG_RUNTIME_DIR"

# An unlocked login keyring serves the Secret Service on this bus. An empty password makes no
# keyring at all, so the session's throwaway keyring gets a fixed one.
eval "$(printf 'velmor-session' | gnome-keyring-daemon --unlock --components=secrets 2>/dev/null)"
eval "$(gnome-keyring-daemon --start --components=secrets 2>/dev/null)"
export GNOME_KEYRING_CONTROL SSH_AUTH_SOCK 2>/dev/null || true

"$@"
