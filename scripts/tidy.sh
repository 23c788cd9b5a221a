#!/bin/sh
# Runs clang-tidy (the checks in .clang-tidy) over our own sources, with the compile database of a
# build: a Linux one, or the MinGW-w64 cross build (build/windows), whose target and C++ library
# clang-tidy is told. Usage: scripts/tidy.sh [-j JOBS] [BUILD_DIR] [PATH...]
#   BUILD_DIR  a build folder made with CMAKE_EXPORT_COMPILE_COMMANDS (every preset sets it);
#              default build/release, configured with its preset when it has no database yet
#   PATH...    only the sources in these files or folders (default: src, tests, bench, tools, fuzz)
# The build folder is built first (a no-op when it is up to date): the Qt tests include the
# files moc generates. Exits 1 when clang-tidy reports anything, and names every finding once.
set -eu
cd "$(dirname "$0")/.."
repo=$(pwd)

jobs=$(nproc)
case "${1:-}" in
    -j) jobs=$2; shift 2 ;;
    -j*) jobs=${1#-j}; shift ;;
esac
build=build/release
if [ $# -gt 0 ] && [ -d "$1" ] && [ -f "$1/CMakeCache.txt" ]; then
    build=$1
    shift
fi

command -v clang-tidy >/dev/null 2>&1 || {
    echo "tidy: clang-tidy is not installed (Debian package clang-tidy)" >&2
    exit 1
}
if [ ! -f "$build/compile_commands.json" ]; then
    if [ "$build" = build/release ]; then
        cmake --preset release >/dev/null
    else
        echo "tidy: $build has no compile_commands.json; configure it with" \
             "-DCMAKE_EXPORT_COMPILE_COMMANDS=ON" >&2
        exit 1
    fi
fi
cmake --build "$build" -j"$jobs" >/dev/null

# The sources of the database that lie in our folders (not moc's output in the build folder),
# narrowed to the paths given.
[ $# -gt 0 ] || set -- src tests bench tools fuzz
prefixes=""
for p in "$@"; do
    [ -e "$p" ] || { echo "tidy: no such file or folder: $p" >&2; exit 2; }
    prefixes="$prefixes $(realpath "$p")"
done
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
python3 - "$build/compile_commands.json" "$repo/$build" "$prefixes" "$out/compiler" \
    >"$out/files" <<'EOF'
import json, os, shlex, sys
database, build, prefixes = sys.argv[1], os.path.realpath(sys.argv[2]), sys.argv[3].split()
files = set()
entries = json.load(open(database))
if entries:
    first = entries[0]
    with open(sys.argv[4], "w") as compiler:
        compiler.write((first.get("arguments") or shlex.split(first["command"]))[0])
for entry in entries:
    f = os.path.realpath(os.path.join(entry["directory"], entry["file"]))
    if f.startswith(build + os.sep):
        continue
    if not f.endswith((".cpp", ".cc", ".cxx")):
        continue
    if any(f == p or f.startswith(p + os.sep) for p in prefixes):
        files.add(f)
print("\n".join(sorted(files)))
EOF
count=$(grep -c . "$out/files" || true)
[ "$count" -gt 0 ] || { echo "tidy: no source of $build lies in: $*" >&2; exit 2; }

# clang finds the C++ library of the system's g++ by itself; for a cross compiler it needs the
# target and the compiler's own C++ headers.
extra=""
compiler=$(cat "$out/compiler")
case "$compiler" in
    *mingw32*)
        extra="--extra-arg=--target=$("$compiler" -dumpmachine)"
        for dir in $("$compiler" -xc++ -E -v - </dev/null 2>&1 |
                     sed -n '/search starts here:/,/End of search list/p' | grep '/c++'); do
            extra="$extra --extra-arg=-isystem$dir"
        done
        ;;
esac

echo "tidy: $count files, $jobs at a time"
start=$(date +%s)
# One clang-tidy per file; a file's report goes to a file of its own, so reports never mix.
# GCC's own warning options in the database are unknown to clang: they are not findings.
# shellcheck disable=SC2016
xargs -P "$jobs" -I{} sh -c '
    report="$1/$(printf %s "$2" | tr / _).txt"
    clang-tidy -p "$3" --quiet --header-filter="^$4/(src|tests|bench|tools|fuzz)/" \
        --extra-arg=-Wno-unknown-warning-option $5 "$2" >"$report" 2>&1 || echo "$2" >>"$1/failed"
' sh "$out" {} "$build" "$repo" "$extra" <"$out/files"
seconds=$(($(date +%s) - start))

if [ ! -f "$out/failed" ]; then
    echo "tidy: no findings in $count files (${seconds} s)"
    exit 0
fi
# A header's finding is reported by every file that includes it: show each finding once, with
# the lines clang-tidy prints below it.
cat "$out"/*.txt | grep -Ev '^[0-9]+ (warning|error)s? (and [0-9]+ (warning|error)s? )?generated\.$' |
    awk 'BEGIN { show = 1 } /^[^ ].*:[0-9]+:[0-9]+: (warning|error):/ { show = !seen[$0]++ } show'
findings=$(cat "$out"/*.txt | grep -E '^[^ ].*:[0-9]+:[0-9]+: (warning|error):' | sort -u | wc -l)
echo "tidy: $findings findings, from $(wc -l <"$out/failed") of $count files (${seconds} s)" >&2
exit 1
