#!/usr/bin/env bash
# `wegnetz-lst --check LIST --models` on a real network file system, beside the plain walk of
# the same library: a model library of 2,220 folders (models_bench --make) served over SFTP
# (OpenSSH's sftp-server) and mounted with sshfs (FUSE), through a small TCP proxy that delays
# every chunk by 2 ms each way, all in a network namespace of its own, on its loopback. The rig
# is the one of sshfs_bench.sh; models_bench --on MOUNT times the runs and prints the ratios.
#
#   bench/sshfs_models_bench.sh [ROUNDS] [BUILD_DIR] [DELAY_MS]   (as root; 3 rounds, 2 ms)
#
# Needs root (the namespace and the mount), /dev/fuse, sshfs, ip (iproute2), python3 and
# /usr/lib/openssh/sftp-server (package openssh-sftp-server); says so and skips without them.
# Every process, mount, namespace and folder it made is taken away again, also after a failure
# or Ctrl-C.
set -euo pipefail

skip() {
    echo "sshfs models benchmark skipped: $*"
    exit 0
}

sftp_server=/usr/lib/openssh/sftp-server
# sshfs caches nothing, so that every round asks the server again (as a cold client does).
sshfs_options=(-o dir_cache=no -o entry_timeout=0 -o attr_timeout=0 -o negative_timeout=0)

if [[ "${1:-}" == "--inside" ]]; then
    work=$2 rounds=$3 bench=$4 delay=$5
    tree=$work/Bibliothek mnt=$work/mnt
    pids=()
    cleanup_inside() {
        if mountpoint -q "$mnt" 2>/dev/null; then
            fusermount3 -u "$mnt" 2>/dev/null || umount -l "$mnt" 2>/dev/null || true
        fi
        for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
        for p in "${pids[@]}"; do wait "$p" 2>/dev/null || true; done
    }
    trap cleanup_inside EXIT
    ip link set lo up
    mkdir -p "$mnt"
    "$bench" --make "$tree" 20 10 10
    python3 "$work/net.py" serve 4022 "$sftp_server" &
    pids+=($!)
    python3 "$work/net.py" wait 4022
    python3 "$work/net.py" proxy 4023 4022 "$delay" &
    pids+=($!)
    python3 "$work/net.py" wait 4023
    sshfs -o directport=4023 "${sshfs_options[@]}" "127.0.0.1:$tree" "$mnt"
    echo "sshfs over SFTP, $delay ms each way:"
    "$bench" "$rounds" --on "$mnt"
    exit 0
fi

rounds=${1:-3}
build=${2:-build/release}
delay=${3:-2}
bench=$(readlink -f "$build/models_bench" 2>/dev/null || true)
[[ $(id -u) == 0 ]] || skip "needs root for the network namespace and the FUSE mount"
[[ -c /dev/fuse ]] || skip "no /dev/fuse (FUSE is missing)"
for tool in sshfs fusermount3 ip python3 mountpoint; do
    command -v "$tool" >/dev/null || skip "$tool is not installed"
done
[[ -x $sftp_server ]] || skip "$sftp_server is missing (package openssh-sftp-server)"
[[ -x $bench ]] || skip "$build/models_bench is missing (cmake --build --preset release)"

ns=wegnetz-sshfs-models-$$
work=$(mktemp -d /tmp/wegnetz-sshfs-models-XXXXXX)
cleanup() {
    # Whatever still runs in the namespace is ours: started by this script.
    for p in $(ip netns pids "$ns" 2>/dev/null); do kill "$p" 2>/dev/null || true; done
    ip netns del "$ns" 2>/dev/null || true
    rm -rf "$work"
    echo "cleaned up: namespace $ns, its processes and mounts, $work"
}
trap cleanup EXIT
trap 'exit 130' INT TERM
ip netns add "$ns" 2>/dev/null || skip "network namespaces are not available here (ip netns add)"

# The server and the delaying proxy: the rig's own helper, taken from sshfs_bench.sh.
sed -n "/^cat >\"\$work\/net.py\" <<'EOF'$/,/^EOF$/p" "$(dirname "$(readlink -f "$0")")/sshfs_bench.sh" |
    sed '1d;$d' >"$work/net.py"
[[ -s $work/net.py ]] || skip "the rig's helper was not found in sshfs_bench.sh"

ip netns exec "$ns" "$(readlink -f "$0")" --inside "$work" "$rounds" "$bench" "$delay" &
wait $!
