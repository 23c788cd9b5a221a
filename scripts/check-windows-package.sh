#!/bin/sh
# Makes the Windows archive (scripts/package-windows.sh) and checks it as a user meets it: the
# archive unpacked into a folder of a fresh Wine prefix (no program of ours there before), the
# checksums right, both programs' resources (version, copyright, manifest, icon sizes) as the
# archive's version and LICENSE say, the least Windows that LIESMICH.txt names not below what the
# programs import, wegnetz-lst.exe --version answering and every exit code its --help names
# explained in LIESMICH.txt, and wegnetz-generator.exe starting and showing its window on an Xvfb
# display. Exits non-zero when any of it fails.
#
#   scripts/check-windows-package.sh [BUILD_DIR]      (default: build/windows)
#
# Needs (Debian 12): zip unzip wine wine64 xvfb xauth xdotool icoutils imagemagick, and what
# package-windows.sh needs.
set -eu

root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build/windows}
mkdir -p "$build"
build=$(cd "$build" && pwd)

fail() {
    echo "check-windows-package: $*" >&2
    exit 1
}
for tool in unzip wine wineserver xvfb-run xdotool sha256sum wrestool identify; do
    command -v "$tool" >/dev/null 2>&1 || fail "$tool is missing (apt-get install unzip wine" \
        "wine64 xvfb xauth xdotool icoutils imagemagick)"
done

"$root/scripts/package-windows.sh" "$build"
version=$(sed -n 's/^project([^ ]* VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt")
archive="$build/wegnetz-generator-$version-windows-x64.zip"

# What Explorer shows under Eigenschaften > Details and as the file's icon, read from the
# programs in the archive as it was unpacked.
unpacked="$build/package-check"
rm -rf "$unpacked"
mkdir -p "$unpacked"
unzip -q "$archive" -d "$unpacked"
copyright=$(grep -m1 '^Copyright ' "$root/LICENSE")
# A resource's strings are UTF-16; ours are ASCII, so dropping the zero bytes reads them.
version_value() { # EXE NAME
    wrestool -x --raw -t 16 "$unpacked/$1" | tr -d '\000' | tr -c '[:print:]' '\n' |
        sed -n "s/^$2//p" | head -1
}
for exe in wegnetz-generator.exe wegnetz-lst.exe; do
    for key in FileVersion ProductVersion; do
        # The value is followed by the padding's printable junk at most one character long.
        got=$(version_value "$exe" "$key" | cut -c1-${#version})
        [ "$got" = "$version" ] || fail "$exe: $key is \"$got\", not $version"
    done
    got=$(version_value "$exe" LegalCopyright | cut -c1-${#copyright})
    [ "$got" = "$copyright" ] || fail "$exe: LegalCopyright is \"$got\", not LICENSE's \"$copyright\""
    # (wrestool ends with 0 also when it finds nothing: what it wrote is what counts.)
    wrestool -x --raw -t 24 "$unpacked/$exe" >"$unpacked/$exe.manifest" 2>/dev/null || true
    [ -s "$unpacked/$exe.manifest" ] || fail "$exe carries no manifest"
    grep -q '<longPathAware [^>]*>true</longPathAware>' "$unpacked/$exe.manifest" ||
        fail "$exe: the manifest does not take long paths"
    grep -o 'supportedOS Id="[^"]*"' "$unpacked/$exe.manifest" >"$unpacked/$exe.os"
    [ -s "$unpacked/$exe.os" ] || fail "$exe: the manifest names no Windows version"
    wrestool -x -t 14 -n 1 "$unpacked/$exe" >"$unpacked/$exe.ico" 2>/dev/null || true
    [ -s "$unpacked/$exe.ico" ] || fail "$exe carries no icon"
    sizes=$(identify -format '%w ' "$unpacked/$exe.ico")
    for size in 16 32 48 256; do
        case " $sizes" in *" $size "*) ;; *) fail "$exe: the icon has no $size pixels (only $sizes)" ;; esac
    done
done
cmp -s "$unpacked/wegnetz-generator.exe.os" "$unpacked/wegnetz-lst.exe.os" ||
    fail "the two programs' manifests name different Windows versions"
echo "resources: both programs carry version $version, \"$copyright\", a manifest and the icon"

# The least Windows LIESMICH.txt names (10, version 1607: GetDpiForWindow and its kin) against what the programs import: a
# function of a later Windows here would keep them from starting there.
for exe in wegnetz-generator.exe wegnetz-lst.exe; do
    x86_64-w64-mingw32-objdump -p "$unpacked/$exe" | awk 'NF == 3 && $1 ~ /^[0-9a-f]+$/ { print $3 }'
done | grep -x -e SetProcessDpiAwarenessContext -e GetDpiForMonitor -e GetSystemDpiForProcess \
    -e GetDpiFromDpiAwarenessContext -e AreDpiAwarenessContextsEqual -e GetAwarenessFromDpiAwarenessContext \
    -e SetThreadDpiHostingBehavior -e CreatePseudoConsole -e SetProcessDpiAwareness >"$unpacked/later" || true
[ ! -s "$unpacked/later" ] ||
    fail "the programs import what Windows 10 1607 lacks, against LIESMICH.txt: $(tr '\n' ' ' <"$unpacked/later")"
grep -q 'Windows 10 ab Version 1607' "$unpacked/LIESMICH.txt" || fail "LIESMICH.txt names no least Windows"
rm -rf "$unpacked"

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
    (cd "$folder" && sha256sum --quiet -c SHA256SUMS.txt) || fail "the checksums do not match"
    for f in wegnetz-generator.exe wegnetz-lst.exe LIESMICH.txt LICENSE.txt SHA256SUMS.txt NOTICES.txt; do
        [ -f "$folder/$f" ] || fail "the archive lacks $f"
    done

    got=$(cd "$folder" && wine "C:\\Programme\\wegnetz\\wegnetz-lst.exe" --version </dev/null |
        tr -d "\r") || fail "wegnetz-lst.exe --version failed"
    [ "$got" = "wegnetz-lst $version" ] || fail "wegnetz-lst.exe --version printed \"$got\""
    echo "wegnetz-lst.exe --version: $got"

    # Every exit code the help names has its line in LIESMICH.txt ("  5  ..."): what a scheduled
    # task shows as its result is explained to the one who reads it.
    (cd "$folder" && wine "C:\\Programme\\wegnetz\\wegnetz-lst.exe" --help </dev/null) | tr -d "\r" |
        LC_ALL=C sed -n "/^R.*ckgabewerte:/,\$ s/^  \([0-9]\)  .*/\1/p" >"$folder/../help-codes"
    [ -s "$folder/../help-codes" ] || fail "wegnetz-lst.exe --help names no exit codes"
    tr -d "\r" <"$folder/LIESMICH.txt" |
        LC_ALL=C sed -n "/^R.*ckgabewerte/,/^\$/ s/^  \([0-9]\)  .*/\1/p" >"$folder/../liesmich-codes"
    while read -r code; do
        grep -qx "$code" "$folder/../liesmich-codes" ||
            fail "LIESMICH.txt does not explain exit code $code, which --help names"
    done <"$folder/../help-codes"
    echo "LIESMICH.txt explains the exit codes $(tr "\n" " " <"$folder/../help-codes")"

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
