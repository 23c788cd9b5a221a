#!/bin/sh
# Installs what is missing, builds the program and starts it.
set -eu
here=$(cd "$(dirname "$0")/.." && pwd)
"$here/scripts/install-deps.sh" --no-windows
cmake -S "$here" -B "$here/build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$here/build" --target wegnetz-generator
exec "$here/build/wegnetz-generator"
