#!/bin/sh
# Runs the Linux test programs again as an unprivileged user: as root, every test of write
# protection, permissions and ownership skips (root may do anything), so CI, which runs as
# root, would never see them. Creates the user if missing; the test programs run from a copy
# in a temporary folder the user owns, since the build folder may lie where only root can go.
#
#   scripts/test-nonroot.sh [build folder (default build/release)]
set -eu
here=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$here/build/release}" && pwd)
user=wegnetz-test

if [ "$(id -u)" -ne 0 ]; then
    echo "test-nonroot: not root; the normal run already tests as an unprivileged user"
    exit 0
fi
if ! id -u "$user" >/dev/null 2>&1; then
    useradd --system --no-create-home --home-dir /nonexistent --shell /usr/sbin/nologin "$user"
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
programs=""
for p in "$build"/*_test "$build"/*_tests; do
    [ -f "$p" ] && [ -x "$p" ] || continue
    cp "$p" "$work/"
    programs="$programs $(basename "$p")"
done
# The programs the process tests start, found beside the test programs.
for p in "$build"/wegnetz-lst; do
    [ -f "$p" ] && [ -x "$p" ] && cp "$p" "$work/"
done
if [ -z "$programs" ]; then
    echo "test-nonroot: no test programs in $build" >&2
    exit 1
fi
mkdir -p "$work/tmp" "$work/xdg-runtime"
chmod 700 "$work/xdg-runtime"
chown -R "$user" "$work"

status=0
for p in $programs; do
    echo "== $p as $user"
    # A clean environment: the user's own temporary folder and no display, as in ctest.
    (cd "$work" && runuser -u "$user" -- env -i PATH=/usr/bin:/bin HOME="$work" \
        TMPDIR="$work/tmp" LANG=C.UTF-8 QT_QPA_PLATFORM=offscreen \
        XDG_RUNTIME_DIR="$work/xdg-runtime" XDG_CONFIG_HOME="$work/config" "./$p" \
        >"$work/$p.log" 2>&1) || {
        cat "$work/$p.log"
        echo "test-nonroot: $p FAILED" >&2
        status=1
        continue
    }
    # The closing lines: how many ran, passed and skipped.
    grep -E '^\[  (PASSED|SKIPPED|FAILED) +\]|^Totals:' "$work/$p.log" | grep -v '^\[  SKIPPED \] [A-Za-z]' || true
done
exit "$status"
