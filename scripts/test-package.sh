#!/bin/sh
# Builds the Debian package from a release build, runs lintian over it (no error, no warning that
# data/debian/lintian-overrides does not justify), installs it on this machine with apt-get (which
# fetches what the package depends on), checks that every file landed, that the manual page and
# the bash completion name exactly the options `wegnetz-lst --help` names, that the systemd units
# verify and their command runs a list from a configuration file, that both programs run from
# where they were installed, and removes the package again. Needs root (sudo when there).
# Usage: scripts/test-package.sh [BUILD_DIR]    (default build/release)
set -eu
cd "$(dirname "$0")/.."
build=${1:-build/release}
package=wegnetz-generator

if [ "$(id -u)" -eq 0 ]; then
    sudo=""
elif command -v sudo >/dev/null 2>&1; then
    sudo="sudo"
else
    echo "test-package: installing a package needs root, and sudo is not installed" >&2
    exit 1
fi
# A package of that name installed by someone else is not ours to remove at the end.
if dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
    echo "test-package: $package is installed already; remove it first (apt-get remove $package)" >&2
    exit 1
fi

[ -f "$build/CMakeCache.txt" ] || cmake --preset release -B "$build" >/dev/null
cmake --build "$build"
rm -rf "$build/package"
(cd "$build" && cpack -G DEB -B package >package.log 2>&1) || {
    cat "$build/package.log" >&2
    echo "test-package: cpack could not build the package" >&2
    exit 1
}
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
deb=$(realpath "$build/package/${package}_${version}_$(dpkg --print-architecture).deb")
echo "== $(basename "$deb"): $(dpkg-deb -f "$deb" Depends)"

fail() {
    echo "test-package: $*" >&2
    exit 1
}

# lintian as Debian's archive would run it; the I: (information) tags are shown, not fatal.
if ! command -v lintian >/dev/null 2>&1; then
    echo "test-package: installing lintian"
    $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends lintian \
        >/dev/null || fail "lintian could not be installed"
fi
lintian_failed=""
lintian -I --fail-on error,warning "$deb" >"$build/lintian.log" 2>&1 || lintian_failed=yes
grep -v '^running with root privileges' "$build/lintian.log" | sed 's/^/   /'
[ -z "$lintian_failed" ] || fail "lintian finds errors or warnings in $(basename "$deb") (above)"
echo "lintian: no errors, no warnings but those data/debian/lintian-overrides justifies"

scratch=$(mktemp -d)
pid=""
cleanup() {
    [ -z "$pid" ] || kill "$pid" 2>/dev/null || true
    $sudo env DEBIAN_FRONTEND=noninteractive apt-get remove -y -qq "$package" >/dev/null 2>&1 || true
    rm -rf "$scratch"
}
trap cleanup EXIT

$sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "$deb" \
    >"$scratch/apt.log" 2>&1 || { cat "$scratch/apt.log" >&2; fail "apt-get could not install $deb"; }
[ "$(dpkg-query -W -f='${Version}' "$package")" = "$version" ] || fail "installed version is not $version"

# Every file of the package is where it says, and the ones a desktop needs are among them.
dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { sub(/^\./, "", $6); print $6 }' >"$scratch/files"
while read -r f; do
    [ -f "$f" ] || fail "not installed: $f"
done <"$scratch/files"
for f in /usr/bin/wegnetz-generator /usr/bin/wegnetz-lst \
         /usr/share/applications/wegnetz-generator.desktop \
         /usr/share/icons/hicolor/48x48/apps/wegnetz-generator.png \
         /usr/share/icons/hicolor/scalable/apps/wegnetz-generator.svg \
         /usr/share/doc/wegnetz-generator/copyright \
         /usr/share/doc/wegnetz-generator/changelog.gz \
         /usr/share/doc/wegnetz-generator/examples/wegnetz-lst.conf \
         /usr/share/man/man1/wegnetz-lst.1.gz /usr/share/man/man1/wegnetz-generator.1.gz \
         /usr/share/bash-completion/completions/wegnetz-lst \
         /usr/lib/systemd/system/wegnetz-lst@.service /usr/lib/systemd/system/wegnetz-lst@.timer; do
    grep -qx "$f" "$scratch/files" || fail "the package lacks $f"
    [ "${f#/usr/bin/}" = "$f" ] || [ -x "$f" ] || fail "not executable: $f"
done
# The license is the project's (MIT, as LICENSE says), and the changelog names this version.
grep -q "^License: MIT" /usr/share/doc/wegnetz-generator/copyright ||
    fail "the copyright file names no MIT license"
grep -qF "$(sed -n "s/^Copyright (c) //p" LICENSE)" /usr/share/doc/wegnetz-generator/copyright ||
    fail "the copyright file's holder is not the one LICENSE names"
gzip -dc /usr/share/doc/wegnetz-generator/changelog.gz | head -1 |
    grep -qx "$package ($version) unstable; urgency=medium" ||
    fail "the changelog does not begin with version $version"
if command -v desktop-file-validate >/dev/null 2>&1; then
    desktop-file-validate /usr/share/applications/wegnetz-generator.desktop ||
        fail "the menu entry does not validate"
else
    echo "test-package: desktop-file-validate not installed (desktop-file-utils), menu entry not checked"
fi

# The programs as a user starts them: by name, from the path, in a home of their own (run in a
# subshell: it becomes the program, so that the window's process id is the one to stop).
mkdir -m 700 "$scratch/home" "$scratch/runtime"
run() {
    exec env -i PATH=/usr/bin:/bin HOME="$scratch/home" XDG_RUNTIME_DIR="$scratch/runtime" \
        LANG=C.UTF-8 QT_QPA_PLATFORM=offscreen "$@"
}
got=$(cd "$scratch" && run wegnetz-lst --version) || fail "wegnetz-lst --version failed"
[ "$got" = "wegnetz-lst $version" ] || fail "wegnetz-lst --version printed \"$got\""
mkdir "$scratch/tree" "$scratch/tree/a" "$scratch/tree/a/b"
(cd "$scratch" && run wegnetz-lst tree -o list.lst) || fail "wegnetz-lst could not write a list"
[ "$(tr -d '\r' <"$scratch/list.lst" | wc -l)" -eq 2 ] || fail "the installed wegnetz-lst listed wrong"

# The manual page and the completion name exactly the options of --help: one word per option
# name, from "  -o, --output DATEI" in the help and "       -o, --output DATEI" in the rendered
# page.
option_words() {
    awk '{ for (i = 1; i <= NF; i++) { w = $i; sub(/,$/, "", w); if (w !~ /^-/) break; print w } }' |
        LC_ALL=C sort
}
(cd "$scratch" && run wegnetz-lst --help) | grep '^  -' | option_words >"$scratch/help-options"
[ -s "$scratch/help-options" ] || fail "wegnetz-lst --help names no options"
for page in wegnetz-lst wegnetz-generator; do
    warnings=$(env -i PATH=/usr/bin:/bin LANG=C.UTF-8 MANWIDTH=100 man --warnings -l \
        "/usr/share/man/man1/$page.1.gz" 2>&1 >/dev/null) || fail "man cannot show $page(1)"
    [ -z "$warnings" ] || fail "$page(1) has mistakes: $warnings"
done
env -i PATH=/usr/bin:/bin LANG=C.UTF-8 MANWIDTH=100 man -l /usr/share/man/man1/wegnetz-lst.1.gz |
    awk '/^OPTIONEN/ { s = 1; next } /^[^ ]/ { s = 0 } s && /^       -/' | option_words \
    >"$scratch/man-options"
diff -u "$scratch/help-options" "$scratch/man-options" >&2 ||
    fail "wegnetz-lst(1) and wegnetz-lst --help name different options (above: - help, + page)"
# The completion offers the options for a "-", a folder for a START, a file after -o.
mkdir "$scratch/tree/c d" "$scratch/tree/c d/e"
bash -c '
    . /usr/share/bash-completion/completions/wegnetz-lst
    ask() { COMP_WORDS=("$@"); COMP_CWORD=$((${#COMP_WORDS[@]} - 1)); _wegnetz_lst; }
    ask wegnetz-lst -
    printf "%s\n" "${COMPREPLY[@]}" >"$1/completion-options"
    cd "$1" && ask wegnetz-lst tree/c && printf "%s\n" "${COMPREPLY[@]}" >"$1/completion-start"
    ask wegnetz-lst -o li && printf "%s\n" "${COMPREPLY[@]}" >"$1/completion-file"
' sh "$scratch" || fail "the bash completion fails"
LC_ALL=C sort -o "$scratch/completion-options" "$scratch/completion-options"
diff -u "$scratch/help-options" "$scratch/completion-options" >&2 ||
    fail "the bash completion and wegnetz-lst --help name different options (above: - help, + completion)"
[ "$(cat "$scratch/completion-start")" = "tree/c d" ] || fail "the completion offers no START folder"
[ "$(cat "$scratch/completion-file")" = "list.lst" ] || fail "the completion offers no file after -o"

# The units: systemd's own check (on copies named as an instance), only 0 a success, and the
# service's command, taken from the unit as systemd would run it, reading a configuration: one
# argument a line, a blank in one, a comment, a blank line and no line end after the last.
units=/usr/lib/systemd/system
if command -v systemd-analyze >/dev/null 2>&1; then
    mkdir "$scratch/units"
    cp "$units/wegnetz-lst@.service" "$scratch/units/wegnetz-lst@probe.service"
    cp "$units/wegnetz-lst@.timer" "$scratch/units/wegnetz-lst@probe.timer"
    verify=$(cd "$scratch/units" && systemd-analyze verify --man=no wegnetz-lst@probe.timer \
        wegnetz-lst@probe.service 2>&1) || fail "systemd-analyze verify: $verify"
    [ -z "$verify" ] || fail "systemd-analyze verify: $verify"
else
    echo "test-package: systemd-analyze not installed (systemd), units not verified"
fi
! grep -q '^SuccessExitStatus' "$units/wegnetz-lst@.service" ||
    fail "wegnetz-lst@.service counts more than exit code 0 as success"
grep -q '^OnCalendar=' "$units/wegnetz-lst@.timer" || fail "wegnetz-lst@.timer has no time"
command=$(sed -n "s|^ExecStart=/bin/sh -c '\(.*\)' wegnetz-lst /etc/wegnetz-lst/%i.conf\$|\1|p" \
    "$units/wegnetz-lst@.service" | sed 's/\$\$/$/g')
[ -n "$command" ] || fail "wegnetz-lst@.service: ExecStart is not the configuration reader this test runs"
printf '# a list\n\n--dedupe\n%s\n-o\n%s' "$scratch/tree/c d" "$scratch/from-conf.lst" >"$scratch/probe.conf"
(cd "$scratch" && run sh -c "$command" wegnetz-lst "$scratch/probe.conf") ||
    fail "the service's command failed on $scratch/probe.conf"
(cd "$scratch" && run wegnetz-lst --dedupe "$scratch/tree/c d" -o "$scratch/direct.lst") ||
    fail "wegnetz-lst could not write the list the configuration names"
cmp -s "$scratch/from-conf.lst" "$scratch/direct.lst" ||
    fail "the service's command wrote another list than the same arguments on the command line"
# The exit code is the unit's result: a wrong option (2) comes through as it is.
printf -- '--no-such-option\n' >"$scratch/wrong.conf"
status=0
(cd "$scratch" && run sh -c "$command" wegnetz-lst "$scratch/wrong.conf") 2>/dev/null || status=$?
[ "$status" -eq 2 ] || fail "the service's command ended with $status, not wegnetz-lst's 2"
status=0
(cd "$scratch" && run sh -c "$command" wegnetz-lst "$scratch/absent.conf") 2>/dev/null || status=$?
[ "$status" -ne 0 ] || fail "the service's command succeeded without its configuration"
echo "units: verified, only 0 a success, the configuration's arguments reach wegnetz-lst"

(cd "$scratch" && run wegnetz-generator >"$scratch/window.log" 2>&1) &
pid=$!
sleep 4
if ! kill -0 "$pid" 2>/dev/null; then
    status=0
    wait "$pid" || status=$?
    pid=""
    cat "$scratch/window.log" >&2
    fail "wegnetz-generator ended by itself within 4 s (exit status $status)"
fi
kill "$pid"
wait "$pid" 2>/dev/null || true
pid=""

$sudo env DEBIAN_FRONTEND=noninteractive apt-get remove -y -qq "$package" >/dev/null
while read -r f; do
    [ ! -e "$f" ] || fail "still there after removing the package: $f"
done <"$scratch/files"
echo "package: installed, $(wc -l <"$scratch/files") files in place, both programs ran, removed again"
