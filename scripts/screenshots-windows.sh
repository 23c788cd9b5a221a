#!/bin/sh
# Writes PNG screenshots of the Windows program under Wine on an Xvfb display: the main window
# alone, with the tooltip of a status text too long for its field, with long paths and the
# tooltip of an entry, with both panels, the file
# panel in save mode, and with the info dialog, as
# scripts/screenshots.sh does for the Qt window, and a generation on a slow drive with its
# progress dialog. Without a window manager no title bar is drawn; the menu bar and the client
# area are.
#
#   scripts/screenshots-windows.sh [BUILD_DIR] [OUT_DIR]    (defaults: build/windows, shots-windows)
#
# BUILD_DIR is a Windows cross build (scripts/build-windows.sh); a folder without the picture
# tool is built first. Needs wine, xvfb (xvfb-run) and imagemagick (import).
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build/windows}
out=${2:-$root/shots-windows}
case $out in /*) ;; *) out=$(pwd)/$out ;; esac
for tool in wine wineserver xvfb-run import; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        echo "screenshots-windows: $tool is missing (apt-get install wine wine64 xvfb xauth" \
            "imagemagick)" >&2
        exit 2
    fi
done
if [ ! -f "$build/win32_screenshots.exe" ]; then
    "$root/scripts/build-windows.sh" "$build"
fi
build=$(cd "$build" && pwd)
mkdir -p "$out"
rm -f "$out"/*.ready

# The build's Wine (cmake/wine.cmake) with a prefix of its own for the pictures, on the X
# driver (the tests' prefix uses the null one), on the display xvfb-run gives.
. "$build/wine-env.sh"
export WINEPREFIX="$build/wineprefix-shots"
export HOME="$build/wine-home-shots"
mkdir -p "$HOME" "$WINEPREFIX"

xvfb-run -a -s "-screen 0 1024x768x24 -dpi 96" sh -eu -c '
    out=$1 build=$2
    trap "wineserver -k >/dev/null 2>&1 || true" EXIT
    wineserver -p </dev/null >/dev/null 2>&1
    wine wineboot -i </dev/null >/dev/null 2>&1 || true
    # Wine'"'"'s own fonts ("MS Sans Serif", the dialog font of the layout) where this Wine finds
    # fonts: the prefix'"'"'s font folder.
    if [ -d /usr/share/wine/fonts ]; then
        cp -n /usr/share/wine/fonts/* "$WINEPREFIX/drive_c/windows/Fonts/" 2>/dev/null || true
    fi
    # A start directory with a few folders, so that the list shows something.
    temp="$WINEPREFIX/drive_c/temp"
    rm -rf "$temp"
    for d in Normteile/Schrauben Normteile/Muttern Baugruppen/Gehäuse Baugruppen/Rahmen Zeichnungen; do
        mkdir -p "$temp/$d"
    done
    wine "$build/win32_screenshots.exe" "$(winepath -w "$out")" </dev/null >/dev/null 2>&1 &
    tool=$!
    for name in main_window status_tooltip long_texts main_window_panels main_window_save_mode info_dialog \
        walk_progress; do
        waited=0
        while [ ! -f "$out/$name.ready" ]; do
            if ! kill -0 "$tool" 2>/dev/null || [ "$waited" -gt 600 ]; then
                echo "screenshots-windows: the window did not show for $name" >&2
                exit 1
            fi
            sleep 0.1
            waited=$((waited + 1))
        done
        import -window root "$out/$name.png"
        echo "wrote $out/$name.png"
        rm -f "$out/$name.ready"
    done
    wait "$tool"
' sh "$out" "$build"
