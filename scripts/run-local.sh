#!/usr/bin/env bash
# `make run`: starts the local service over TLS with the build tree's development certificate,
# then the program; the service stops when the program ends. The service offers the release in
# $VELMOR_UPDATES_DIR (default BUILD_DIR/updates) to the program's update checks (docs/updates.md).
#   scripts/run-local.sh BUILD_DIR [program arguments...]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:?usage: run-local.sh BUILD_DIR [args...]}" && pwd)
shift

cached() { sed -n "s/^$1:[A-Z]*=//p" "$build/CMakeCache.txt"; }
api_host=$(cached VELMOR_API_HOST)
web_host=$(cached VELMOR_WEB_HOST)
cert=$(cached VELMOR_DEV_SERVER_CERT)
key=$(cached VELMOR_DEV_SERVER_KEY)
ca=$(cached VELMOR_DEV_CA_CERT)
program=$(cached VELMOR_PROGRAM)
program=${program:-$build/velmor}
[ -x "$program" ] || { echo "run-local: no program at $program (build first)" >&2; exit 1; }

host=${api_host%:*}
port=${api_host##*:}
[ "$port" = "$api_host" ] && port=443
case "$host" in
    localhost | 127.0.0.1) ;;
    *)
        echo "run-local: the API host $api_host is not local; starting the program alone"
        exec "$program" "$@"
        ;;
esac
for file in "$cert" "$key" "$ca"; do
    [ -f "$file" ] || { echo "run-local: missing development certificate $file (build first)" >&2; exit 1; }
done

updates=${VELMOR_UPDATES_DIR:-$build/updates}
# The build's stand-in emoji images, served as the web host's (which is this service in local builds).
emoji=()
[ -d "$build/emoji/web-host" ] && emoji=(--emoji-images "$build/emoji/web-host")
"$root/service/node_modules/.bin/tsx" "$root/service/src/main.ts" \
    --host 127.0.0.1 --port "$port" --cert "$cert" --key "$key" --web-host "$web_host" --updates "$updates" "${emoji[@]}" &
service=$!
trap 'kill "$service" 2>/dev/null || true; wait "$service" 2>/dev/null || true' EXIT

# Wait until the service answers (an unauthenticated request gets its 401).
for _ in $(seq 1 100); do
    if node -e '
        const [ca, port] = process.argv.slice(1);
        require("node:https")
            .get({ host: "127.0.0.1", servername: "localhost", port, path: "/v1/accounts/me", ca: require("node:fs").readFileSync(ca) },
                 () => process.exit(0))
            .on("error", () => process.exit(1));' "$ca" "$port"; then
        break
    fi
    kill -0 "$service" 2>/dev/null || { echo "run-local: the local service did not start" >&2; exit 1; }
    sleep 0.1
done

status=0
"$program" "$@" || status=$?
exit "$status"
