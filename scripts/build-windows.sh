#!/bin/sh
# Cross-builds the Windows program, the core and the tests for 64-bit Windows with the MinGW-w64
# -posix compilers, statically linked: BUILD_DIR/wegnetz-generator.exe is the whole program and
# needs nothing but Windows' own DLLs.
#
#   scripts/build-windows.sh [BUILD_DIR]      (default: build/windows, as every Windows script)
set -eu

root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build/windows}
mkdir -p "$build"
build=$(cd "$build" && pwd)

for tool in cmake ninja x86_64-w64-mingw32-g++-posix x86_64-w64-mingw32-windres; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        echo "build-windows: $tool is missing (apt-get install cmake ninja-build" \
            "g++-mingw-w64-x86-64-posix)" >&2
        exit 2
    fi
done

# JOBS=4 where others share the machine.
jobs=${JOBS:-$(nproc 2>/dev/null || echo 2)}

echo "== configure and build for Windows ($build)"
# The preset "windows" (CMakePresets.json), in the folder given.
(cd "$root" && cmake --preset windows -B "$build") >"$build/configure.log" 2>&1 || {
    cat "$build/configure.log" >&2
    exit 1
}
cmake --build "$build" --parallel "$jobs"

program="$build/wegnetz-generator.exe"
if [ ! -f "$program" ]; then
    echo "build-windows: $program was not built" >&2
    exit 1
fi
# Only Windows' own libraries may be imported: anything else would have to lie beside the file.
if command -v x86_64-w64-mingw32-objdump >/dev/null 2>&1; then
    foreign=$(x86_64-w64-mingw32-objdump -p "$program" | sed -n 's/^[[:space:]]*DLL Name: //p' |
        tr 'A-Z' 'a-z' | grep -v -x -e kernel32.dll -e user32.dll -e gdi32.dll -e comctl32.dll \
        -e shell32.dll -e advapi32.dll -e msvcrt.dll || true)
    if [ -n "$foreign" ]; then
        echo "build-windows: the program imports more than Windows' own DLLs:" $foreign >&2
        exit 1
    fi
fi
echo "== $program ($(wc -c <"$program") bytes)"
