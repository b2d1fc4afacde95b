#!/usr/bin/env bash
# Installs what the build and the tests need and is missing: the Debian packages of
# scripts/debian-packages.txt and the npm packages of every package-lock.json in the tree.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

sudo_if_needed() { if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi; }

wanted=$(grep -Ev '^\s*(#|$)' "$root/scripts/debian-packages.txt")
missing=()
for pkg in $wanted; do
    # A Node.js from another source satisfies nodejs and npm.
    if [ "$pkg" = nodejs ] || [ "$pkg" = npm ]; then
        command -v node >/dev/null && command -v npm >/dev/null && continue
    fi
    status=$(dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null || true)
    [ "$status" = "install ok installed" ] || missing+=("$pkg")
done
if [ ${#missing[@]} -gt 0 ]; then
    echo "setup: installing Debian packages: ${missing[*]}"
    sudo_if_needed apt-get update -qq
    sudo_if_needed env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# npm packages, pinned by each lock file; reinstalled only when the lock file changed.
while IFS= read -r lock; do
    dir=$(dirname "$lock")
    stamp="$dir/node_modules/.velmor-lock"
    if [ ! -f "$stamp" ] || ! cmp -s "$lock" "$stamp"; then
        echo "setup: npm ci in ${dir#$root/}"
        (cd "$dir" && npm ci --no-audit --no-fund --loglevel=error)
        cp "$lock" "$stamp"
    fi
done < <(find "$root" -name package-lock.json -not -path '*/node_modules/*' -not -path "$root/build*" | sort)
