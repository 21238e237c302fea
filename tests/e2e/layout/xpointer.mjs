// Moving an X server's pointer onto one of its screens, over the X protocol
// itself (no tool for it is installed everywhere the walk runs). Only for
// a local server that asks no authorisation, as a private Xvfb.
import net from "node:net";

// Reads exactly n bytes from a socket, failing when it ends first.
function reader(sock) {
  let buf = Buffer.alloc(0), want = 0, done = null, failed = null;
  const settle = () => {
    if (failed && done) return done.reject(failed);
    if (done && buf.length >= want) {
      const out = buf.subarray(0, want);
      buf = buf.subarray(want);
      const d = done;
      done = null;
      d.resolve(out);
    }
  };
  sock.on("data", (d) => ((buf = Buffer.concat([buf, d])), settle()));
  sock.on("error", (e) => ((failed = e), settle()));
  sock.on("close", () => ((failed ??= new Error("the X server closed the connection")), settle()));
  return (n) =>
    new Promise((resolve, reject) => {
      want = n;
      done = { resolve, reject };
      settle();
    });
}

// The root windows of the server's screens, from its connection set-up reply.
function rootsOf(setup) {
  const vendorLen = setup.readUInt16LE(24 - 8);
  const screens = setup.readUInt8(28 - 8);
  const formats = setup.readUInt8(29 - 8);
  let off = 40 - 8 + ((vendorLen + 3) & ~3) + 8 * formats;
  const roots = [];
  for (let s = 0; s < screens; s++) {
    roots.push(setup.readUInt32LE(off));
    const depths = setup.readUInt8(off + 39);
    off += 40;
    for (let d = 0; d < depths; d++) off += 8 + 24 * setup.readUInt16LE(off + 2);
  }
  return roots;
}

// Warps the pointer of display ":n" to (x, y) on screen `screen`, then asks
// where it is: resolves to whether the server put it on that screen.
export async function movePointer(display, screen, x = 0, y = 0) {
  const n = /^:(\d+)/.exec(display)?.[1];
  if (n === undefined) throw new Error(`not a local X display: ${display}`);
  const sock = net.connect(`/tmp/.X11-unix/X${n}`);
  await new Promise((resolve, reject) => (sock.once("connect", resolve), sock.once("error", reject))).catch((e) => {
    throw new Error(`no X server listens for ${display}: ${e.message}`);
  });
  const read = reader(sock);
  try {
    // Little-endian, protocol 11.0, no authorisation.
    const hello = Buffer.alloc(12);
    hello.write("l", 0);
    hello.writeUInt16LE(11, 2);
    sock.write(hello);
    const head = await read(8);
    const body = await read(head.readUInt16LE(6) * 4);
    if (head[0] !== 1) throw new Error(`the X server refused the connection: ${body.toString("latin1", 0, head[1])}`);
    const roots = rootsOf(body);
    if (screen >= roots.length) throw new Error(`the X server has ${roots.length} screens, not ${screen + 1}`);
    const warp = Buffer.alloc(24);
    warp.writeUInt8(41, 0); // WarpPointer
    warp.writeUInt16LE(6, 2);
    warp.writeUInt32LE(roots[screen], 8);
    warp.writeInt16LE(x, 20);
    warp.writeInt16LE(y, 22);
    const query = Buffer.alloc(8);
    query.writeUInt8(38, 0); // QueryPointer
    query.writeUInt16LE(2, 2);
    query.writeUInt32LE(roots[screen], 4);
    sock.write(Buffer.concat([warp, query]));
    // An error (0) or the reply (1); events are not asked for.
    const reply = await read(32);
    if (reply[0] !== 1) throw new Error(`the X server answered the pointer warp with error ${reply[1]}`);
    return reply[1] === 1;
  } finally {
    sock.destroy();
  }
}
