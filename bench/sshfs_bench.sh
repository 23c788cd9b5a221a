#!/usr/bin/env bash
# The walk on a real network file system: a tree of 2,000 directories on the share of
# sshfs_rig.sh (SFTP and sshfs through a proxy that delays every chunk), at 0, 0.5 and 2 ms
# each way. At each delay walk_bench times the walk, find, bfs and fd -u on the mount (ratios
# against fd -u, measured in the same run) and checks that they found the same folders; then
# cli_bench times the whole wegnetz-lst process, plain and with --only-with, beside find.
#
#   bench/sshfs_bench.sh [ROUNDS] [BUILD_DIR]          (as root; default 5 rounds, build/release)
#
# WEGNETZ_LST_BEFORE=PATH times another build of wegnetz-lst the same way (before and after).
# Needs root (the namespace and the mount), /dev/fuse, sshfs, ip (iproute2), python3 and
# /usr/lib/openssh/sftp-server (package openssh-sftp-server); says so and skips without them.
set -euo pipefail
# shellcheck source=bench/sshfs_rig.sh
source "$(dirname "$(readlink -f "$0")")/sshfs_rig.sh"

delays_ms=(0 0.5 2)

# --- inside the namespace --------------------------------------------------------------------
if [[ "${1:-}" == "--inside" ]]; then
    work=$2 rounds=$3 walk_bench=$4 cli_bench=${5:-}
    tree=$work/tree mnt=$work/mnt
    rig_inside

    # 20 groups of 99 parts, one file in every part: 2,000 directories.
    for a in $(seq -w 1 20); do
        for b in $(seq -w 1 99); do
            mkdir -p "$tree/Gruppe $a/Teil $b"
            : >"$tree/Gruppe $a/Teil $b/teil.prt.1"
        done
    done

    for d in "${delays_ms[@]}"; do
        rig_mount "$d" "$tree" "$mnt"
        echo
        echo "sshfs over SFTP, $d ms each way, 2,000 directories:"
        goal=()
        [[ $d == 2 ]] && goal=(--goal-fd 1.0)
        "$walk_bench" "$rounds" --on "$mnt" "${goal[@]}"
        if [[ -x $cli_bench ]]; then
            echo "the whole wegnetz-lst process on the mount, $d ms each way:"
            "$cli_bench" "$rounds" --on "$mnt"
            if [[ -n ${WEGNETZ_LST_BEFORE:-} ]]; then
                echo "the same with $WEGNETZ_LST_BEFORE:"
                "$cli_bench" "$rounds" --on "$mnt" --no-find --program "$WEGNETZ_LST_BEFORE"
            fi
        fi
        rig_unmount "$mnt"
    done
    exit 0
fi

# --- outside: checks, the namespace, cleanup -------------------------------------------------
rounds=${1:-5}
build=${2:-build/release}
walk_bench=$(readlink -f "$build/walk_bench" 2>/dev/null || echo "$build/walk_bench")
cli_bench=$(readlink -f "$build/cli_bench" 2>/dev/null || true)
rig_check sshfs "$walk_bench"
rig_enter
echo "sshfs benchmark: $rounds rounds, medians, ratios against fd -u in the same run"
rig_run "$rounds" "$walk_bench" "$cli_bench"
