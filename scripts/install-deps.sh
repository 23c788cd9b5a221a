#!/bin/sh
# Installs the Debian 12 packages that the build, the tests and the Windows cross build need.
# (file and dpkg-dev let cpack read the programs' library dependencies, desktop-file-utils checks
# the menu entry, lintian the package, man-db its manual pages.) Packages already present are not
# fetched again.
# Usage: scripts/install-deps.sh [--no-windows]
set -eu
packages="cmake g++ make ninja-build pkg-config qt6-base-dev googletest libgtest-dev \
fonts-dejavu-core fonts-dejavu-extra xvfb xauth imagemagick \
file dpkg-dev desktop-file-utils lintian man-db"
if [ "${1:-}" != "--no-windows" ]; then
    # The Windows cross build and Wine (with Wine's own fonts, "MS Sans Serif" among them, or
    # the window shows in a stand-in font too wide for its captions); clang with its runtime for
    # the fuzzers (scripts/fuzz.sh); zip, unzip and xdotool to make the Windows archive and check
    # that its window shows, icoutils to read the programs' resources
    # (scripts/check-windows-package.sh) and to make program.ico (data/icons/make-icons.sh).
    packages="$packages g++-mingw-w64-x86-64-posix wine wine64 fonts-wine locales clang libclang-rt-14-dev \
zip unzip xdotool icoutils"
fi
missing=""
for p in $packages; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
[ -z "$missing" ] && exit 0
if [ "$(id -u)" -eq 0 ]; then
    sudo=""
elif command -v sudo >/dev/null 2>&1; then
    sudo="sudo"
else
    # A stock Debian has no sudo: say what to run instead of failing on "sudo: not found".
    echo "install-deps: these Debian packages are missing:$missing" >&2
    echo "install-deps: installing them needs root, and sudo is not installed. As root, run" >&2
    echo "    apt-get update && apt-get install -y --no-install-recommends$missing" >&2
    echo "install-deps: (for example after \"su -\"), then start this script again." >&2
    exit 1
fi
echo "installing:$missing"
$sudo env DEBIAN_FRONTEND=noninteractive apt-get update -qq
# shellcheck disable=SC2086
$sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends $missing
