# shellcheck shell=bash
# The network share of the sshfs benchmarks, sourced by them: a tree served over SFTP (OpenSSH's
# sftp-server) and mounted with sshfs (FUSE) through a small TCP proxy that delays every chunk
# each way (sshfs_net.py), all in a network namespace of its own, on its loopback. Every
# process, mount, namespace and folder made is taken away again, also after a failure or Ctrl-C.
#
# Outside:  rig_check NAME TOOL...   skip (exit 0, with the reason) unless root, FUSE, the
#                                    packages and the given programs are there
#           rig_enter                make the namespace and $work, with their cleanup
#           rig_run ARG...           run this script again inside the namespace, as
#                                    SCRIPT --inside $work ARG...
# Inside:   rig_inside               lo up, the SFTP server; the cleanup of what follows
#           rig_mount DELAY_MS TREE MNT / rig_unmount MNT

rig_dir=$(dirname "$(readlink -f "${BASH_SOURCE[0]}")")
sftp_server=/usr/lib/openssh/sftp-server
# sshfs caches nothing, so that every round asks the server again (as a cold client does).
sshfs_options=(-o dir_cache=no -o entry_timeout=0 -o attr_timeout=0 -o negative_timeout=0)
rig_name=sshfs

skip() {
    echo "$rig_name benchmark skipped: $*"
    exit 0
}

rig_check() {
    rig_name=$1
    shift
    [[ $(id -u) == 0 ]] || skip "needs root for the network namespace and the FUSE mount"
    [[ -c /dev/fuse ]] || skip "no /dev/fuse (FUSE is missing)"
    for tool in sshfs fusermount3 ip python3 mountpoint; do
        command -v "$tool" >/dev/null || skip "$tool is not installed"
    done
    [[ -x $sftp_server ]] || skip "$sftp_server is missing (package openssh-sftp-server)"
    for program in "$@"; do
        [[ -x $program ]] || skip "$program is missing (cmake --build --preset release)"
    done
}

rig_enter() {
    local slug=${rig_name// /-}
    ns=wegnetz-$slug-$$
    work=$(mktemp -d "/tmp/wegnetz-$slug-XXXXXX")
    trap rig_cleanup EXIT
    trap 'exit 130' INT TERM
    ip netns add "$ns" 2>/dev/null || skip "network namespaces are not available here (ip netns add)"
}

rig_cleanup() {
    # Whatever still runs in the namespace is ours: started by this script.
    for p in $(ip netns pids "$ns" 2>/dev/null); do kill "$p" 2>/dev/null || true; done
    ip netns del "$ns" 2>/dev/null || true
    rm -rf "$work"
    echo "cleaned up: namespace $ns, its processes and mounts, $work"
}

rig_run() {
    # In the background, so that a signal reaches this shell (and its cleanup) at once.
    ip netns exec "$ns" "$(readlink -f "$0")" --inside "$work" "$@" &
    wait $!
}

rig_pids=()
rig_mounts=()

rig_inside() {
    trap rig_cleanup_inside EXIT
    ip link set lo up
    python3 "$rig_dir/sshfs_net.py" serve 4022 "$sftp_server" &
    rig_pids+=($!)
    python3 "$rig_dir/sshfs_net.py" wait 4022
}

rig_cleanup_inside() {
    for m in "${rig_mounts[@]}"; do
        if mountpoint -q "$m" 2>/dev/null; then
            fusermount3 -u "$m" 2>/dev/null || umount -l "$m" 2>/dev/null || true
        fi
    done
    for p in "${rig_pids[@]}"; do kill "$p" 2>/dev/null || true; done
    for p in "${rig_pids[@]}"; do wait "$p" 2>/dev/null || true; done
}

# The proxy with DELAY_MS each way, and TREE mounted through it at MNT.
rig_mount() {
    local delay=$1 tree=$2 mnt=$3
    python3 "$rig_dir/sshfs_net.py" proxy 4023 4022 "$delay" &
    rig_proxy=$!
    rig_pids+=("$rig_proxy")
    python3 "$rig_dir/sshfs_net.py" wait 4023
    mkdir -p "$mnt"
    sshfs -o directport=4023 "${sshfs_options[@]}" "127.0.0.1:$tree" "$mnt"
    rig_mounts+=("$mnt")
}

rig_unmount() {
    fusermount3 -u "$1"
    kill "$rig_proxy"
    wait "$rig_proxy" 2>/dev/null || true
}
