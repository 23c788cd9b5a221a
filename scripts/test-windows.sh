#!/bin/sh
# Builds the Windows program, wegnetz-lst.exe, the core and their tests for 64-bit Windows with
# MinGW-w64 (scripts/build-windows.sh) and runs the tests under Wine: the core suite, the window
# tests and the command-line tests once under the code page 1252 (as on a German Windows), the
# command-line tests again with their trees on Z:\, then the code-page tests and the message
# boxes again under 1251 (a Russian Windows). The window tests make real windows on Wine's
# display-less driver, so no X server is needed. Exits non-zero when the build or any test fails.
#
# Needs (Debian 12): cmake ninja-build g++-mingw-w64-x86-64-posix wine wine64 googletest locales
# (fonts-wine for the screenshots, scripts/screenshots-windows.sh)
#
#   scripts/test-windows.sh [build-folder]      (default: build/windows)
#
# The build is configured with the preset "windows" (CMakePresets.json), in the folder given.
set -eu

root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build/windows}
mkdir -p "$build"
build=$(cd "$build" && pwd)

for tool in cmake ninja x86_64-w64-mingw32-g++-posix wine wineserver localedef; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        echo "test-windows: $tool is missing (apt-get install cmake ninja-build" \
            "g++-mingw-w64-x86-64-posix wine wine64 googletest locales)" >&2
        exit 2
    fi
done

"$root/scripts/build-windows.sh" "$build"

# The build's Wine (cmake/wine.cmake): a fresh prefix and home under the build folder, never
# the user's ~/.wine, the code page 1252, no display.
. "$build/wine-env.sh"
rm -rf "$WINEPREFIX" "$HOME"
mkdir -p "$WINEPREFIX" "$HOME"
started=
stop_wine() {
    if [ -n "$started" ]; then wineserver -k >/dev/null 2>&1 || true; fi
}
trap stop_wine EXIT
trap 'exit 130' INT TERM

start_wine() {
    # A persistent server, and the prefix made ready once, before the first test: otherwise
    # every test start pays for both.
    wineserver -p </dev/null >/dev/null 2>&1 || {
        echo "test-windows: wineserver does not start" >&2
        exit 1
    }
    started=yes
    wine wineboot </dev/null >/dev/null 2>&1 || true
    # Wine's own fonts where this Wine finds them: the window tests measure texts in the
    # layout's "MS Sans Serif", as Windows has it.
    if [ -d /usr/share/wine/fonts ] && [ -d "$WINEPREFIX/drive_c/windows/Fonts" ]; then
        cp -n /usr/share/wine/fonts/* "$WINEPREFIX/drive_c/windows/Fonts/" 2>/dev/null || true
    fi
    # The window tests draw on Wine's null driver. The desktop takes its driver when it starts,
    # so the prefix starts once more after the setting.
    if ! wine reg query 'HKCU\Software\Wine\Drivers' /v Graphics </dev/null 2>/dev/null |
        grep -q null; then
        wine reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d null /f </dev/null >/dev/null 2>&1
        wineserver -k >/dev/null 2>&1 || true
        wineserver -w >/dev/null 2>&1 || true
        wineserver -p </dev/null >/dev/null 2>&1
        wine wineboot </dev/null >/dev/null 2>&1 || true
    fi
}

status=0

echo "== core, window and command-line tests under Wine, code page 1252"
start_wine
(cd "$build" && ctest --output-on-failure --timeout 600 --no-tests=error) || status=1
wineserver -k >/dev/null 2>&1 || true
wineserver -w >/dev/null 2>&1 || true

echo "== command-line tests under Wine again, their trees on Z:\\ (the Linux root)"
# The user's temporary folder of the prefix, where the tests make their trees, moved to Z:, so
# wegnetz-lst.exe walks and writes Z:\ paths as on a mapped network drive.
ztemp="$build/cli-tmp"
rm -rf "$ztemp"
mkdir -p "$ztemp"
zpath="Z:$(printf '%s' "$ztemp" | tr '/' '\\')"
(
    start_wine
    for name in TEMP TMP; do
        wine reg add 'HKCU\Environment' /v "$name" /d "$zpath" /f </dev/null >/dev/null 2>&1
    done
    wine "$build/cli_tests.exe" --gtest_brief=1 </dev/null
) || status=1
wineserver -k >/dev/null 2>&1 || true
wineserver -w >/dev/null 2>&1 || true

echo "== code-page and message-box tests under Wine, code page 1251 (ru_RU)"
locales="$build/locale"
mkdir -p "$locales"
if [ ! -d "$locales/ru_RU.UTF-8" ]; then
    # localedef warns about details of the locale sources and still writes the locale.
    localedef -i ru_RU -f UTF-8 "$locales/ru_RU.UTF-8" >"$build/localedef.log" 2>&1 || true
fi
if [ ! -f "$locales/ru_RU.UTF-8/LC_CTYPE" ]; then
    cat "$build/localedef.log" >&2
    echo "test-windows: could not generate the ru_RU.UTF-8 locale (package locales?)" >&2
    exit 1
fi
(
    export LOCPATH="$locales" LC_ALL=ru_RU.UTF-8
    start_wine
    wine "$build/core_tests.exe" --gtest_filter='*WindowsCodePage*' --gtest_brief=1 </dev/null
    # The message boxes keep their German buttons on a Windows that speaks another language.
    wine "$build/win32_tests.exe" --gtest_filter='MessageBoxes*' --gtest_brief=1 </dev/null
) || status=1

exit "$status"
