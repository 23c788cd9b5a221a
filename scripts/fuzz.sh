#!/bin/sh
# Builds the libFuzzer targets (clang, with AddressSanitizer and UndefinedBehaviorSanitizer) and
# runs each for a while from the seed corpus in fuzz/corpus. New inputs the fuzzer finds go to a
# temporary folder, not into the repository; an input that breaks a property is kept in the
# build folder and named in the output.
#
#   scripts/fuzz.sh [seconds per target (default 30)] [build folder (default build/fuzz)]
#
# Needs (Debian 12): clang libclang-rt-14-dev cmake ninja-build
set -eu
here=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-30}
build=${2:-$here/build/fuzz}
# Absolute, since the fuzzers run from inside it.
mkdir -p "$build"
build=$(cd "$build" && pwd)

for tool in clang++ cmake ninja; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        echo "fuzz: $tool is missing (apt-get install clang libclang-rt-14-dev cmake ninja-build)" >&2
        exit 2
    fi
done

sanitizers="-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer"
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_CXX_COMPILER=clang++ \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo -DWEGNETZ_CORE_ONLY=ON -DWEGNETZ_TESTS=OFF \
    -DWEGNETZ_FUZZ=ON -DCMAKE_CXX_FLAGS="-fsanitize=fuzzer-no-link $sanitizers" \
    -DCMAKE_EXE_LINKER_FLAGS="$sanitizers" >"$build.configure.log" 2>&1 || {
    cat "$build.configure.log" >&2
    exit 1
}
cmake --build "$build" --target list_file_fuzz codepage_fuzz list_check_fuzz

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0
for target in list_file codepage list_check; do
    mkdir -p "$work/$target"
    echo "== fuzz $target for ${seconds}s"
    # One process, so that the run is as long as asked on a machine of any size.
    (cd "$build" && UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
        "./${target}_fuzz" -max_total_time="$seconds" -print_final_stats=1 \
        -artifact_prefix="$build/${target}-" "$work/$target" "$here/fuzz/corpus/$target" \
        2>"$work/$target.log") || {
        tail -n 40 "$work/$target.log" >&2
        echo "fuzz: $target broke a property; the input is in $build/${target}-*" >&2
        status=1
        continue
    }
    grep -E '^stat::number_of_executed_units|^Done ' "$work/$target.log" || true
done
exit "$status"
