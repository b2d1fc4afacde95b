#!/usr/bin/env bash
# The release program of the release checks: a shell-only release configuration in the given
# directory. A release configure first refuses every development value, each with its message;
# then the program is built with values a deployment could have.
# Usage: build.sh <source dir> <build dir>
set -uo pipefail
source_dir=$1
build_dir=$2

# A public key of the minisign form (no development build has it: each makes its own).
release_key=dW50cnVzdGVkIGNvbW1lbnQ6IG1pbmlzaWduIHB1YmxpYyBrZXkgMTEyMjMzNDQ1NTY2Nzc4OApSV1NJZDJaVlJETWlFUU1NckJqNXVkWGtmWTc1eXJmMmJaSXFaV2swL0lHMXFqTzhydmJhR1ZYVQo=
deployment=(-DVELMOR_API_HOST=api.velmor.invalid -DVELMOR_WEB_HOST=web.velmor.invalid
    "-DVELMOR_UPDATE_PUBLIC_KEY=$release_key")

configure() {
    cmake -S "$source_dir" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELMOR_RELEASE=ON \
        -DVELMOR_SHELL_ONLY=ON "${deployment[@]}" "$@"
}

failures=0
# refused <setting=value> <text the message must hold>
refused() {
    local output
    if output=$(configure "-D$1" 2>&1); then
        echo "not ok - a release configure with $1 succeeds"
        failures=$((failures + 1))
    elif ! grep -qF -- "$2" <<<"$(tr -s ' \n' ' ' <<<"$output")"; then
        echo "not ok - a release configure with $1 fails without \"$2\":"
        echo "$output" | tail -20
        failures=$((failures + 1))
    else
        echo "ok - a release configure refuses $1"
    fi
}

loopback="name the deployment's host, not the loopback host"
refused VELMOR_API_HOST=localhost:8443 "VELMOR_API_HOST to $loopback localhost:8443"
refused VELMOR_API_HOST=LocalHost "VELMOR_API_HOST to $loopback LocalHost"
refused VELMOR_API_HOST=api.localhost "VELMOR_API_HOST to $loopback api.localhost"
refused VELMOR_API_HOST=127.0.0.1:8443 "VELMOR_API_HOST to $loopback 127.0.0.1:8443"
refused "VELMOR_API_HOST=[::1]:8443" "VELMOR_API_HOST to $loopback [::1]:8443"
refused VELMOR_WEB_HOST=localhost "VELMOR_WEB_HOST to $loopback localhost"
refused VELMOR_WEB_HOST=127.0.0.2 "VELMOR_WEB_HOST to $loopback 127.0.0.2"
refused VELMOR_API_HOST= "A release build needs VELMOR_API_HOST to be given explicitly"
refused VELMOR_UPDATE_PUBLIC_KEY= "A release build needs VELMOR_UPDATE_PUBLIC_KEY to be given explicitly"
[ "$failures" -eq 0 ] || exit 1

configure >"$build_dir.configure.log" 2>&1 || {
    echo "not ok - a release configure with deployment values fails:"
    tail -30 "$build_dir.configure.log"
    exit 1
}
echo "ok - a release configure with deployment values succeeds"
cmake --build "$build_dir" --target velmor || exit 1
echo "ok - the release program is built: $build_dir/velmor"
