#!/usr/bin/env bash
# `wegnetz-lst --check LIST --models` on a real network file system, beside the plain walk of
# the same library: a model library of 2,220 folders (models_bench --make) on the share of
# sshfs_rig.sh (SFTP and sshfs through a proxy that delays every chunk by 2 ms each way);
# models_bench --on MOUNT times the runs and prints the ratios.
#
#   bench/sshfs_models_bench.sh [ROUNDS] [BUILD_DIR] [DELAY_MS]   (as root; 3 rounds, 2 ms)
#
# Needs root (the namespace and the mount), /dev/fuse, sshfs, ip (iproute2), python3 and
# /usr/lib/openssh/sftp-server (package openssh-sftp-server); says so and skips without them.
set -euo pipefail
# shellcheck source=bench/sshfs_rig.sh
source "$(dirname "$(readlink -f "$0")")/sshfs_rig.sh"

if [[ "${1:-}" == "--inside" ]]; then
    work=$2 rounds=$3 bench=$4 delay=$5
    tree=$work/Bibliothek mnt=$work/mnt
    rig_inside
    "$bench" --make "$tree" 20 10 10
    rig_mount "$delay" "$tree" "$mnt"
    echo "sshfs over SFTP, $delay ms each way:"
    "$bench" "$rounds" --on "$mnt"
    exit 0
fi

rounds=${1:-3}
build=${2:-build/release}
delay=${3:-2}
bench=$(readlink -f "$build/models_bench" 2>/dev/null || echo "$build/models_bench")
rig_check "sshfs models" "$bench"
rig_enter
rig_run "$rounds" "$bench" "$delay"
