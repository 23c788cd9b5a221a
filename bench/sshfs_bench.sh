#!/usr/bin/env bash
# The walk on a real network file system: a tree of 2,000 directories served over SFTP
# (OpenSSH's sftp-server) and mounted with sshfs (FUSE), through a small TCP proxy that delays
# every byte by 0, 0.5 and 2 ms each way. All of it runs in a network namespace of its own, on
# its loopback. At each delay walk_bench times the walk, find, bfs and fd -u on the mount
# (ratios against fd -u, measured in the same run) and checks that they found the same folders;
# then cli_bench times the whole wegnetz-lst process, plain and with --only-with, beside find.
#
#   bench/sshfs_bench.sh [ROUNDS] [BUILD_DIR]          (as root; default 5 rounds, build/release)
#
# WEGNETZ_LST_BEFORE=PATH times another build of wegnetz-lst the same way (before and after).
#
# Needs root (the namespace and the mount), /dev/fuse, sshfs, ip (iproute2), python3 and
# /usr/lib/openssh/sftp-server (package openssh-sftp-server); says so and skips without them.
# Every process, mount, namespace and folder it made is taken away again, also after a failure
# or Ctrl-C.
set -euo pipefail

if [[ "${1:-}" == "--inside" ]]; then
    inside=1
    shift
else
    inside=0
fi

skip() {
    echo "sshfs benchmark skipped: $*"
    exit 0
}

sftp_server=/usr/lib/openssh/sftp-server
delays_ms=(0 0.5 2)
# sshfs caches nothing, so that every round asks the server again (as a cold client does).
sshfs_options=(-o dir_cache=no -o entry_timeout=0 -o attr_timeout=0 -o negative_timeout=0)

# --- inside the namespace --------------------------------------------------------------------
if [[ $inside == 1 ]]; then
    work=$1 rounds=$2 walk_bench=$3 cli_bench=${4:-}
    tree=$work/tree mnt=$work/mnt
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

    # 20 groups of 99 parts, one file in every part: 2,000 directories.
    mkdir -p "$tree" "$mnt"
    for a in $(seq -w 1 20); do
        for b in $(seq -w 1 99); do
            mkdir -p "$tree/Gruppe $a/Teil $b"
            : >"$tree/Gruppe $a/Teil $b/teil.prt.1"
        done
    done

    server_port=4022 proxy_port=4023
    python3 "$work/net.py" serve "$server_port" "$sftp_server" &
    pids+=($!)
    python3 "$work/net.py" wait "$server_port"

    for d in "${delays_ms[@]}"; do
        python3 "$work/net.py" proxy "$proxy_port" "$server_port" "$d" &
        proxy=$!
        pids+=("$proxy")
        python3 "$work/net.py" wait "$proxy_port"
        sshfs -o directport="$proxy_port" "${sshfs_options[@]}" "127.0.0.1:$tree" "$mnt"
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
        fusermount3 -u "$mnt"
        kill "$proxy"
        wait "$proxy" 2>/dev/null || true
    done
    exit 0
fi

# --- outside: checks, the namespace, cleanup -------------------------------------------------
rounds=${1:-5}
build=${2:-build/release}
walk_bench=$(readlink -f "$build/walk_bench" 2>/dev/null || true)
cli_bench=$(readlink -f "$build/cli_bench" 2>/dev/null || true)

[[ $(id -u) == 0 ]] || skip "needs root for the network namespace and the FUSE mount"
[[ -c /dev/fuse ]] || skip "no /dev/fuse (FUSE is missing)"
for tool in sshfs fusermount3 ip python3 mountpoint; do
    command -v "$tool" >/dev/null || skip "$tool is not installed"
done
[[ -x $sftp_server ]] || skip "$sftp_server is missing (package openssh-sftp-server)"
[[ -x $walk_bench ]] || skip "$build/walk_bench is missing (cmake --build --preset release)"

ns=wegnetz-sshfs-$$
work=$(mktemp -d /tmp/wegnetz-sshfs-bench-XXXXXX)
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

cat >"$work/net.py" <<'EOF'
# serve PORT SFTP_SERVER: one sftp-server process for every connection, on its socket.
# proxy PORT TARGET_PORT DELAY_MS: forwards every connection, each chunk delayed by DELAY_MS in
# its direction (a latency, not a cap on throughput: chunks in flight overlap).
# wait PORT: returns once something listens there.
import asyncio, socket, subprocess, sys, time

def serve(port, server):
    s = socket.socket()
    s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    s.bind(("127.0.0.1", port))
    s.listen(16)
    while True:
        c, _ = s.accept()
        # sftp-server writes a reply in pieces: without this each one may wait for the
        # delayed acknowledgement of the last (40 ms on Linux).
        c.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
        subprocess.Popen([server], stdin=c.fileno(), stdout=c.fileno(), stderr=subprocess.DEVNULL)
        c.close()

async def pipe(reader, writer, delay):
    queue = asyncio.Queue()
    async def send():
        while True:
            at, data = await queue.get()
            if data is None:
                break
            wait = at + delay - time.monotonic()
            if wait > 0:
                await asyncio.sleep(wait)
            writer.write(data)
            await writer.drain()
        writer.close()
    sender = asyncio.ensure_future(send())
    while True:
        data = await reader.read(65536)
        queue.put_nowait((time.monotonic(), data if data else None))
        if not data:
            break
    await sender

async def proxy(port, target, delay):
    async def connection(r1, w1):
        r2, w2 = await asyncio.open_connection("127.0.0.1", target)
        for s in (w1, w2):
            s.get_extra_info("socket").setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
        await asyncio.gather(pipe(r1, w2, delay), pipe(r2, w1, delay), return_exceptions=True)
    server = await asyncio.start_server(connection, "127.0.0.1", port)
    async with server:
        await server.serve_forever()

def wait(port):
    for _ in range(200):
        try:
            socket.create_connection(("127.0.0.1", port)).close()
            return
        except OSError:
            time.sleep(0.05)
    sys.exit("nothing listens on port %d" % port)

if sys.argv[1] == "serve":
    serve(int(sys.argv[2]), sys.argv[3])
elif sys.argv[1] == "proxy":
    asyncio.run(proxy(int(sys.argv[2]), int(sys.argv[3]), float(sys.argv[4]) / 1000.0))
else:
    wait(int(sys.argv[2]))
EOF

echo "sshfs benchmark: $rounds rounds, medians, ratios against fd -u in the same run"
# In the background, so that a signal reaches this shell (and its cleanup) at once.
ip netns exec "$ns" "$(readlink -f "$0")" --inside "$work" "$rounds" "$walk_bench" "$cli_bench" &
wait $!
