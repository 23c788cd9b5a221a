#!/bin/sh
# Installs what is missing, builds the program (preset "release", in build/release) and starts it.
set -eu
here=$(cd "$(dirname "$0")/.." && pwd)
cd "$here"
# The program is a window: without a graphical session Qt would abort after the whole build.
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
    echo "run: no graphical session (neither DISPLAY nor WAYLAND_DISPLAY is set)." >&2
    echo "run: the program is a desktop window; start this script from a desktop session," >&2
    echo "run: or under a virtual X server (package xvfb):  xvfb-run -a scripts/run.sh" >&2
    exit 1
fi
"$here/scripts/install-deps.sh" --no-windows
cmake --preset release >/dev/null
cmake --build --preset release --target wegnetz-generator
exec "$here/build/release/wegnetz-generator"
