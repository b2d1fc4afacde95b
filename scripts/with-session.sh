#!/usr/bin/env bash
# Runs a command in a desktop session of its own: a private D-Bus session bus, a virtual X display
# and an unlocked Secret Service keyring, with HOME and the XDG directories in a fresh temporary
# directory (or in $VELMOR_SESSION_HOME when set), removed afterwards unless that was given.
set -euo pipefail
if [ -z "${VELMOR_IN_SESSION:-}" ]; then
    export VELMOR_IN_SESSION=1
    exec dbus-run-session -- "$0" "$@"
fi

xvfb=""
base=${VELMOR_SESSION_HOME:-}
owned_base=""
if [ -z "$base" ]; then
    base=$(mktemp -d -t velmor-session.XXXXXX)
    owned_base=1
fi
end_session() {
    if [ -n "$xvfb" ]; then
        kill "$xvfb" 2>/dev/null || true
        wait "$xvfb" 2>/dev/null || true
    fi
    if [ -n "$owned_base" ]; then
        rm -rf "$base"
    fi
}
trap end_session EXIT
export HOME=$base/home XDG_CONFIG_HOME=$base/home/.config XDG_DATA_HOME=$base/home/.local/share
export XDG_CACHE_HOME=$base/home/.cache XDG_RUNTIME_DIR=$base/runtime
# The session has no accessibility bus: GTK's bridge would have the bus start one on first use,
# and a registry that cannot reach it holds the starting program's calls for minutes.
export NO_AT_BRIDGE=1
mkdir -p "$HOME" "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_CACHE_HOME" "$XDG_RUNTIME_DIR"
chmod 0700 "$XDG_RUNTIME_DIR"

# The display: Xvfb takes a free display number itself and writes it once it accepts clients, so
# sessions started at the same moment never share one server (a number chosen before the server
# starts, as `xvfb-run -a` does, can be taken twice).
display_file=$XDG_RUNTIME_DIR/display
: >"$display_file"
Xvfb -displayfd 3 -screen 0 1400x1000x24 -nolisten tcp 3>"$display_file" 2>/dev/null &
xvfb=$!
for _ in $(seq 200); do
    if grep -q '^[0-9]' "$display_file"; then
        break
    fi
    if ! kill -0 "$xvfb" 2>/dev/null; then
        echo "with-session: Xvfb did not start" >&2
        exit 1
    fi
    sleep 0.05
done
display_number=$(head -n 1 "$display_file")
if [ -z "$display_number" ]; then
    echo "with-session: Xvfb gave no display within 10 s" >&2
    exit 1
fi
export DISPLAY=":$display_number"

# An unlocked login keyring serves the Secret Service on this bus. An empty password makes no
# keyring at all, so the session's throwaway keyring gets a fixed one.
eval "$(printf 'velmor-session' | gnome-keyring-daemon --unlock --components=secrets 2>/dev/null)"
eval "$(gnome-keyring-daemon --start --components=secrets 2>/dev/null)"
export GNOME_KEYRING_CONTROL SSH_AUTH_SOCK 2>/dev/null || true

"$@"
