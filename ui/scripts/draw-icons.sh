#!/usr/bin/env bash
# Draws every application and page icon from the owl of the LogoMark (src/kit/owl.json).
# Needs rsvg-convert (librsvg2-bin), png2icns (icnsutils) and icotool (icoutils).
set -euo pipefail
ui=$(cd "$(dirname "$0")/.." && pwd)
repo=$(cd "$ui/.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

owl() { node "$ui/scripts/owl-svg.mjs" "$@"; }
png() { rsvg-convert -w "$2" -h "$2" "$1" -o "$3"; }

owl > "$work/owl.svg"
owl --background "#0E1114" --inset 0.1 > "$work/tile.svg"
owl --background "#0E1114" --inset 0.2 > "$work/maskable.svg"

# Application icons (the shell reads icons/32x32.png as its default window icon).
mkdir -p "$repo/icons"
png "$work/owl.svg" 32 "$repo/icons/32x32.png"
png "$work/owl.svg" 128 "$repo/icons/128x128.png"
png "$work/owl.svg" 256 "$repo/icons/128x128@2x.png"
for size in 16 48 256 512; do png "$work/owl.svg" "$size" "$work/owl-$size.png"; done
png2icns "$repo/icons/icon.icns" "$work/owl-16.png" "$repo/icons/32x32.png" "$repo/icons/128x128.png" \
    "$work/owl-256.png" "$work/owl-512.png" >/dev/null
icotool -c -o "$repo/icons/icon.ico" "$work/owl-16.png" "$repo/icons/32x32.png" "$work/owl-48.png" \
    "$work/owl-256.png"

# Page icons.
mkdir -p "$ui/public/icons"
cp "$work/owl.svg" "$ui/public/favicon.svg"
png "$work/owl.svg" 32 "$ui/public/favicon.png"
png "$work/tile.svg" 180 "$ui/public/icons/apple-touch-icon.png"
png "$work/owl.svg" 96 "$ui/public/icons/badge-96.png"
png "$work/tile.svg" 192 "$ui/public/icons/icon-192.png"
png "$work/tile.svg" 512 "$ui/public/icons/icon-512.png"
png "$work/maskable.svg" 192 "$ui/public/icons/maskable-192.png"
png "$work/maskable.svg" 512 "$ui/public/icons/maskable-512.png"
