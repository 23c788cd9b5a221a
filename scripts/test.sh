#!/bin/sh
# Installs what is missing, builds everything and runs every test: the Linux suite (core,
# window and command-line tests, preset "release" in build/release), then the Windows program,
# the core and wegnetz-lst built for Windows with their tests under Wine (preset "windows" in
# build/windows).
set -eu
here=$(cd "$(dirname "$0")/.." && pwd)
cd "$here"
"$here/scripts/install-deps.sh"
cmake --preset release >/dev/null
cmake --build --preset release
ctest --preset release -j"$(nproc)"
"$here/scripts/test-windows.sh"
