#!/bin/sh
# Installs what is missing, builds the program (preset "release", in build/release) and starts it.
set -eu
here=$(cd "$(dirname "$0")/.." && pwd)
cd "$here"
"$here/scripts/install-deps.sh" --no-windows
cmake --preset release >/dev/null
cmake --build --preset release --target wegnetz-generator
exec "$here/build/release/wegnetz-generator"
