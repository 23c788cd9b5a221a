#!/bin/sh
# Writes PNG screenshots of the main window (alone, with the tooltip of a status text too long
# for its field, with both panels, in save mode) and of the
# info dialog under Xvfb. Usage: scripts/screenshots.sh [BUILD_DIR] [OUT_DIR]
# BUILD_DIR defaults to build/release; a folder without the tool is configured with the preset
# "release" and built.
set -eu
here=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$here/build/release}" 2>/dev/null && pwd || echo "${1:-$here/build/release}")
out=${2:-$here/shots}; case $out in /*) ;; *) out=$(pwd)/$out ;; esac
if [ ! -x "$build/wegnetz-screenshots" ]; then
    (cd "$here" && cmake --preset release -B "$build" >/dev/null)
    cmake --build "$build" --target wegnetz-screenshots
fi
mkdir -p "$out"
runtime=$(mktemp -d)
chmod 700 "$runtime"
# The program starts in its own folder, as from a desktop icon, with a settings folder of its own.
cd "$build"
XDG_RUNTIME_DIR=$runtime XDG_CONFIG_HOME=$runtime/config \
    xvfb-run -a -s "-screen 0 1024x768x24 -dpi 96" "$build/wegnetz-screenshots" "$out"
rm -rf "$runtime"
