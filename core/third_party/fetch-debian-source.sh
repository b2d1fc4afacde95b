#!/bin/sh
# Fetches and unpacks a Debian source package into a build directory, using apt with a
# project-local source list and lists directory so the machine's apt configuration and
# caches stay untouched. apt verifies the archive signatures against the machine's keyrings.
#
# usage: fetch-debian-source.sh <work dir> <source package> <stamp file>
set -eu

work=$1
package=$2
stamp=$3

apt_dir="$work/apt"
mkdir -p "$apt_dir/lists/partial" "$apt_dir/sources.list.d" "$apt_dir/cache/archives/partial" "$work/src"

# deb-src entries derived from the machine's own deb entries.
: > "$apt_dir/sources.list"
if [ -f /etc/apt/sources.list ]; then
    sed -n 's/^[[:space:]]*deb[[:space:]]/deb-src /p' /etc/apt/sources.list > "$apt_dir/sources.list"
fi
for entry in /etc/apt/sources.list.d/*.sources; do
    [ -f "$entry" ] || continue
    sed 's/^Types:.*/Types: deb-src/' "$entry" > "$apt_dir/sources.list.d/$(basename "$entry")"
done
for entry in /etc/apt/sources.list.d/*.list; do
    [ -f "$entry" ] || continue
    sed -n 's/^[[:space:]]*deb[[:space:]]/deb-src /p' "$entry" > "$apt_dir/sources.list.d/$(basename "$entry")"
done

set -- \
    -o Dir::Etc::SourceList="$apt_dir/sources.list" \
    -o Dir::Etc::SourceParts="$apt_dir/sources.list.d" \
    -o Dir::State::Lists="$apt_dir/lists" \
    -o Dir::Cache="$apt_dir/cache" \
    -o Dir::Cache::pkgcache= \
    -o Dir::Cache::srcpkgcache= \
    -o Debug::NoLocking=1 \
    -o APT::Sandbox::User=root

apt-get "$@" -q update
rm -rf "$work/src/$package"
mkdir -p "$work/src/$package"
(cd "$work/src/$package" && apt-get "$@" -q source "$package")

# The unpacked tree is the only directory apt-get source leaves besides the downloads.
tree=$(find "$work/src/$package" -mindepth 1 -maxdepth 1 -type d | head -n 1)
[ -n "$tree" ] || { echo "apt-get source $package left no source tree" >&2; exit 1; }
printf '%s\n' "$tree" > "$stamp"
