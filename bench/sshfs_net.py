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
