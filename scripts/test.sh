#!/bin/sh
# Installs what is missing, builds everything and runs every test: the Linux suite (core and
# window tests), then the core suite built for Windows and run under Wine.
set -eu
here=$(cd "$(dirname "$0")/.." && pwd)
"$here/scripts/install-deps.sh"
cmake -S "$here" -B "$here/build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$here/build"
(cd "$here/build" && ctest --output-on-failure -j"$(nproc)")
"$here/scripts/test-windows.sh"
