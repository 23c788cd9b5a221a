#!/bin/sh
# Makes the Windows archive (scripts/package-windows.sh) and checks it as a user meets it: the
# archive unpacked into a folder of a fresh Wine prefix (no program of ours there before), the
# checksums right, wegnetz-lst.exe --version answering, and wegnetz-generator.exe starting and
# showing its window on an Xvfb display. Exits non-zero when any of it fails.
#
#   scripts/check-windows-package.sh [BUILD_DIR]      (default: build/windows)
#
# Needs (Debian 12): zip unzip wine wine64 xvfb xauth xdotool, and what package-windows.sh needs.
set -eu

root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build/windows}
mkdir -p "$build"
build=$(cd "$build" && pwd)

fail() {
    echo "check-windows-package: $*" >&2
    exit 1
}
for tool in unzip wine wineserver xvfb-run xdotool sha256sum; do
    command -v "$tool" >/dev/null 2>&1 || fail "$tool is missing (apt-get install unzip wine" \
        "wine64 xvfb xauth xdotool)"
done

"$root/scripts/package-windows.sh" "$build"
version=$(sed -n 's/^project([^ ]* VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt")
archive="$build/wegnetz-generator-$version-windows-x64.zip"

# A fresh prefix and home every time, never the user's ~/.wine.
. "$build/wine-env.sh"
export WINEPREFIX="$build/wineprefix-package"
export HOME="$build/wine-home-package"
rm -rf "$WINEPREFIX" "$HOME"
mkdir -p "$WINEPREFIX" "$HOME"

xvfb-run -a -s "-screen 0 1024x768x24 -dpi 96" sh -eu -c '
    archive=$1 version=$2
    fail() {
        echo "check-windows-package: $*" >&2
        exit 1
    }
    trap "wineserver -k >/dev/null 2>&1 || true" EXIT
    wineserver -p </dev/null >/dev/null 2>&1
    wine wineboot -i </dev/null >/dev/null 2>&1 || true

    # Where the LIESMICH says: any folder, here C:\Programme\wegnetz.
    folder="$WINEPREFIX/drive_c/Programme/wegnetz"
    mkdir -p "$folder"
    unzip -q "$archive" -d "$folder"
    (cd "$folder" && sha256sum --quiet -c SHA256SUMS) || fail "the checksums do not match"
    for f in wegnetz-generator.exe wegnetz-lst.exe LIESMICH.txt LICENSE SHA256SUMS NOTICES.txt; do
        [ -f "$folder/$f" ] || fail "the archive lacks $f"
    done

    got=$(cd "$folder" && wine "C:\\Programme\\wegnetz\\wegnetz-lst.exe" --version </dev/null |
        tr -d "\r") || fail "wegnetz-lst.exe --version failed"
    [ "$got" = "wegnetz-lst $version" ] || fail "wegnetz-lst.exe --version printed \"$got\""
    echo "wegnetz-lst.exe --version: $got"

    # The window: started from its folder as by a double click; it must come up by itself.
    (cd "$folder" && exec wine "C:\\Programme\\wegnetz\\wegnetz-generator.exe" </dev/null \
        >/dev/null 2>&1) &
    program=$!
    waited=0
    while ! xdotool search --onlyvisible --name "^wegnetz\\.lst-Generator $version\$" \
        >/dev/null 2>&1; do
        kill -0 "$program" 2>/dev/null || fail "wegnetz-generator.exe ended without a window"
        [ "$waited" -lt 600 ] || fail "the window of wegnetz-generator.exe did not show in 60 s"
        sleep 0.1
        waited=$((waited + 1))
    done
    kill -0 "$program" 2>/dev/null || fail "wegnetz-generator.exe ended after showing its window"
    echo "wegnetz-generator.exe: the window \"wegnetz.lst-Generator $version\" shows"
' sh "$archive" "$version"
rm -rf "$WINEPREFIX" "$HOME"
echo "check-windows-package: $(basename "$archive") unpacks, checks and runs under Wine"
