#!/bin/sh
# Builds the Debian package from a release build, installs it on this machine with apt-get (which
# fetches what the package depends on), checks that every file landed, that both programs run
# from where they were installed, and removes the package again. Needs root (sudo when there).
# Usage: scripts/test-package.sh [BUILD_DIR]    (default build/release)
set -eu
cd "$(dirname "$0")/.."
build=${1:-build/release}
package=wegnetz-generator

if [ "$(id -u)" -eq 0 ]; then
    sudo=""
elif command -v sudo >/dev/null 2>&1; then
    sudo="sudo"
else
    echo "test-package: installing a package needs root, and sudo is not installed" >&2
    exit 1
fi
# A package of that name installed by someone else is not ours to remove at the end.
if dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
    echo "test-package: $package is installed already; remove it first (apt-get remove $package)" >&2
    exit 1
fi

[ -f "$build/CMakeCache.txt" ] || cmake --preset release -B "$build" >/dev/null
cmake --build "$build"
rm -rf "$build/package"
(cd "$build" && cpack -G DEB -B package >package.log 2>&1) || {
    cat "$build/package.log" >&2
    echo "test-package: cpack could not build the package" >&2
    exit 1
}
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
deb=$(realpath "$build/package/${package}_${version}_$(dpkg --print-architecture).deb")
echo "== $(basename "$deb"): $(dpkg-deb -f "$deb" Depends)"

fail() {
    echo "test-package: $*" >&2
    exit 1
}
scratch=$(mktemp -d)
pid=""
cleanup() {
    [ -z "$pid" ] || kill "$pid" 2>/dev/null || true
    $sudo env DEBIAN_FRONTEND=noninteractive apt-get remove -y -qq "$package" >/dev/null 2>&1 || true
    rm -rf "$scratch"
}
trap cleanup EXIT

$sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "$deb" \
    >"$scratch/apt.log" 2>&1 || { cat "$scratch/apt.log" >&2; fail "apt-get could not install $deb"; }
[ "$(dpkg-query -W -f='${Version}' "$package")" = "$version" ] || fail "installed version is not $version"

# Every file of the package is where it says, and the ones a desktop needs are among them.
dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { sub(/^\./, "", $6); print $6 }' >"$scratch/files"
while read -r f; do
    [ -f "$f" ] || fail "not installed: $f"
done <"$scratch/files"
for f in /usr/bin/wegnetz-generator /usr/bin/wegnetz-lst \
         /usr/share/applications/wegnetz-generator.desktop \
         /usr/share/icons/hicolor/48x48/apps/wegnetz-generator.png \
         /usr/share/icons/hicolor/scalable/apps/wegnetz-generator.svg \
         /usr/share/doc/wegnetz-generator/copyright \
         /usr/share/doc/wegnetz-generator/changelog.gz; do
    grep -qx "$f" "$scratch/files" || fail "the package lacks $f"
    [ "${f#/usr/bin/}" = "$f" ] || [ -x "$f" ] || fail "not executable: $f"
done
# The license is the project's (MIT, as LICENSE says), and the changelog names this version.
grep -q "^License: MIT" /usr/share/doc/wegnetz-generator/copyright ||
    fail "the copyright file names no MIT license"
grep -qF "$(sed -n "s/^Copyright (c) //p" LICENSE)" /usr/share/doc/wegnetz-generator/copyright ||
    fail "the copyright file's holder is not the one LICENSE names"
gzip -dc /usr/share/doc/wegnetz-generator/changelog.gz | head -1 |
    grep -qx "$package ($version) unstable; urgency=medium" ||
    fail "the changelog does not begin with version $version"
if command -v desktop-file-validate >/dev/null 2>&1; then
    desktop-file-validate /usr/share/applications/wegnetz-generator.desktop ||
        fail "the menu entry does not validate"
else
    echo "test-package: desktop-file-validate not installed (desktop-file-utils), menu entry not checked"
fi

# The programs as a user starts them: by name, from the path, in a home of their own (run in a
# subshell: it becomes the program, so that the window's process id is the one to stop).
mkdir -m 700 "$scratch/home" "$scratch/runtime"
run() {
    exec env -i PATH=/usr/bin:/bin HOME="$scratch/home" XDG_RUNTIME_DIR="$scratch/runtime" \
        LANG=C.UTF-8 QT_QPA_PLATFORM=offscreen "$@"
}
got=$(cd "$scratch" && run wegnetz-lst --version) || fail "wegnetz-lst --version failed"
[ "$got" = "wegnetz-lst $version" ] || fail "wegnetz-lst --version printed \"$got\""
mkdir "$scratch/tree" "$scratch/tree/a" "$scratch/tree/a/b"
(cd "$scratch" && run wegnetz-lst tree -o list.lst) || fail "wegnetz-lst could not write a list"
[ "$(tr -d '\r' <"$scratch/list.lst" | wc -l)" -eq 2 ] || fail "the installed wegnetz-lst listed wrong"

(cd "$scratch" && run wegnetz-generator >"$scratch/window.log" 2>&1) &
pid=$!
sleep 4
if ! kill -0 "$pid" 2>/dev/null; then
    status=0
    wait "$pid" || status=$?
    pid=""
    cat "$scratch/window.log" >&2
    fail "wegnetz-generator ended by itself within 4 s (exit status $status)"
fi
kill "$pid"
wait "$pid" 2>/dev/null || true
pid=""

$sudo env DEBIAN_FRONTEND=noninteractive apt-get remove -y -qq "$package" >/dev/null
while read -r f; do
    [ ! -e "$f" ] || fail "still there after removing the package: $f"
done <"$scratch/files"
echo "package: installed, $(wc -l <"$scratch/files") files in place, both programs ran, removed again"
