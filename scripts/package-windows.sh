#!/bin/sh
# Makes the archive Windows users download: BUILD_DIR/wegnetz-generator-VERSION-windows-x64.zip
# with both programs, a short German LIESMICH.txt, the license (LICENSE.txt), what else ships
# inside the programs (the MinGW-w64 and GCC runtime, linked statically) and SHA256SUMS.txt, every
# text with CR LF line ends and a .txt name, so that a double click opens it. Builds the programs first (scripts/build-windows.sh; nothing to do when they are
# up to date).
#
#   scripts/package-windows.sh [BUILD_DIR]      (default: build/windows)
#
# Needs (Debian 12): zip, and the packages of scripts/build-windows.sh; the runtime's license
# texts are taken from the toolchain's own packages (mingw-w64-common, gcc-mingw-w64-base).
set -eu

root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build/windows}
mkdir -p "$build"
build=$(cd "$build" && pwd)

fail() {
    echo "package-windows: $*" >&2
    exit 1
}
command -v zip >/dev/null 2>&1 || fail "zip is missing (apt-get install zip)"

# Built (or brought up to date) first, so that the archive never holds programs older than the
# sources.
"$root/scripts/build-windows.sh" "$build"
for exe in wegnetz-generator.exe wegnetz-lst.exe; do
    [ -f "$build/$exe" ] || fail "$build/$exe was not built"
done

version=$(sed -n 's/^project([^ ]* VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt")
[ -n "$version" ] || fail "no version in CMakeLists.txt"
name=wegnetz-generator-$version-windows-x64
archive="$build/$name.zip"

# The license texts of what the static link put into the programs, from the packages that were
# linked; without them the archive would break the runtime's licenses.
mingw_copyright=/usr/share/doc/mingw-w64-common/copyright
gcc_copyright=/usr/share/doc/gcc-mingw-w64-base/copyright
for f in "$mingw_copyright" "$gcc_copyright"; do
    [ -f "$f" ] || fail "$f is missing: the runtime's license cannot be shipped"
done

stage="$build/package-windows"
rm -rf "$stage" "$archive"
mkdir -p "$stage/notices"

# Texts for Windows: CR LF at every line end (an existing CR is not doubled).
crlf() {
    sed 's/\r$//; s/$/\r/' "$1" >"$2"
}
cp "$build/wegnetz-generator.exe" "$build/wegnetz-lst.exe" "$stage/"
# LIESMICH.txt is UTF-8 with a byte order mark, so that every editor shows its umlauts.
printf '\357\273\277' >"$stage/LIESMICH.txt"
sed 's/\r$//; s/$/\r/' "$root/data/windows/LIESMICH.txt" >>"$stage/LIESMICH.txt"
crlf "$root/LICENSE" "$stage/LICENSE.txt"
crlf "$root/data/windows/NOTICES.txt" "$stage/NOTICES.txt"
crlf "$mingw_copyright" "$stage/notices/mingw-w64-runtime.txt"
crlf "$gcc_copyright" "$stage/notices/gcc-runtime.txt"

# The version the programs report is the archive's.
for exe in wegnetz-generator.exe wegnetz-lst.exe; do
    LC_ALL=C grep -qa "$version" "$stage/$exe" || fail "$exe does not carry version $version"
done

(
    cd "$stage"
    # Checked with `sha256sum -c SHA256SUMS.txt`, on Windows as LIESMICH.txt shows (certutil,
    # Get-FileHash).
    find . -type f ! -name SHA256SUMS.txt | sed 's|^\./||' | LC_ALL=C sort >"$build/package-files"
    # shellcheck disable=SC2046
    sha256sum $(cat "$build/package-files") | sed 's/$/\r/' >SHA256SUMS.txt
    # No timestamps of this machine's clock and no Unix owners in the archive (-X), the files
    # in a fixed order.
    TZ=UTC find . -exec touch -d "2026-12-25 00:00:00" {} +
    { echo SHA256SUMS.txt; cat "$build/package-files"; } | zip -q -X -9 "$archive" -@
)
rm -f "$build/package-files"
echo "== $archive ($(wc -c <"$archive") bytes)"
unzip -l "$archive" | sed -n '4,$p' | sed '$d' | sed '$d' | awk '{ print "   " $4 }'
