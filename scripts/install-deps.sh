#!/bin/sh
# Installs the Debian 12 packages that the build, the tests and the Windows cross build need.
# Packages already present are not fetched again. Usage: scripts/install-deps.sh [--no-windows]
set -eu
packages="cmake g++ make ninja-build pkg-config qt6-base-dev googletest libgtest-dev \
fonts-dejavu-core fonts-dejavu-extra xvfb xauth imagemagick"
if [ "${1:-}" != "--no-windows" ]; then
    packages="$packages g++-mingw-w64-x86-64-posix wine wine64 locales"
fi
missing=""
for p in $packages; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
[ -z "$missing" ] && exit 0
if [ "$(id -u)" -eq 0 ]; then sudo=""; else sudo="sudo"; fi
echo "installing:$missing"
$sudo env DEBIAN_FRONTEND=noninteractive apt-get update -qq
# shellcheck disable=SC2086
$sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends $missing
