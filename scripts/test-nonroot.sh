#!/bin/sh
# Runs the Linux test programs again as an unprivileged user: as root, every test of write
# protection, permissions and ownership skips (root may do anything), so CI, which runs as
# root, would never see them. Creates the user if missing and removes it again at the end; the
# test programs run from a copy in a temporary folder the user owns, since the build folder may
# lie where only root can go.
#
#   scripts/test-nonroot.sh [build folder (default build/release)]
#   WEGNETZ_TEST_USER=name     the user's name (default wegnetz-test)
set -eu
here=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$here/build/release}" && pwd)
user=${WEGNETZ_TEST_USER:-wegnetz-test}

if [ "$(id -u)" -ne 0 ]; then
    echo "test-nonroot: not root; the normal run already tests as an unprivileged user"
    exit 0
fi
# A user this run makes goes again at its end; one that was there before stays.
made=
work=
cleanup() {
    [ -z "$work" ] || rm -rf "$work"
    if [ -n "$made" ] && ! userdel "$user" 2>/dev/null; then
        echo "test-nonroot: could not remove the user $user" >&2
    fi
}
trap cleanup EXIT
trap 'exit 130' INT TERM
if ! id -u "$user" >/dev/null 2>&1; then
    useradd --system --no-create-home --home-dir /nonexistent --shell /usr/sbin/nologin "$user"
    made=yes
fi

work=$(mktemp -d)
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
# The preload library the comparison tests load into wegnetz-lst, found beside it.
for p in "$build"/lib*_preload.so; do
    [ -f "$p" ] && cp "$p" "$work/"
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
