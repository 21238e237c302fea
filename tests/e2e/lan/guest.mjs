// Node's ws package as a guest of the host endpoint. Prints one line per
// check; the test compares them. usage: node guest.mjs PORT CODE CONTENT
import WebSocket from "ws";

const [port, code, content] = process.argv.slice(2);
const base = `ws://127.0.0.1:${port}/ws`;
const envelope = (type, payload) =>
  JSON.stringify(payload === undefined ? { type, pid: 1 } : { type, pid: 1, payload: Buffer.from(payload).toString("base64") });

// Resolves with the refusal's status and the named header.
function refused(url, options, header) {
  return new Promise((resolve) => {
    const ws = new WebSocket(url, options);
    ws.on("unexpected-response", (req, res) => {
      resolve(`${res.statusCode} ${header ? res.headers[header.toLowerCase()] : ""}`.trim());
      req.destroy();
    });
    ws.on("open", () => { resolve("open"); ws.terminate(); });
    ws.on("error", () => {});
  });
}

// Messages in arrival order: several may come in one tick, before a
// listener for the next one would be attached.
function inbox(ws) {
  const queued = [];
  const waiting = [];
  ws.on("message", (data, isBinary) => {
    const m = { data, isBinary };
    if (waiting.length) waiting.shift()(m);
    else queued.push(m);
  });
  return () => (queued.length ? Promise.resolve(queued.shift()) : new Promise((resolve) => waiting.push(resolve)));
}

const q = `content=${content}&v=8`;
console.log("origin", await refused(`${base}?code=${code}&${q}`, { origin: "http://elsewhere.example" }));
console.log("version", await refused(`${base}?code=${code}&content=${content}&v=9`, {}, "X-Halcyonwarde-Protocol"));
console.log("content", await refused(`${base}?code=${code}&content=x&v=8`, {}, "X-Halcyonwarde-Content"));

const ws = new WebSocket(`${base}?code=${code}&${q}`);
const nextMessage = inbox(ws);
let headers = {};
ws.on("upgrade", (res) => { headers = res.headers; });
await new Promise((resolve) => ws.on("open", resolve));
console.log("joined epoch", headers["x-halcyonwarde-epoch"], "ticket", headers["x-halcyonwarde-resume"].length);
console.log("second guest", await refused(`${base}?code=${code}&${q}`, {}));
ws.send(envelope(10, JSON.stringify({ protocol: 8, content, profile: { towers: null, aria: [0, 0, 0, 0] } })));
const start = await nextMessage();
const m = JSON.parse(start.data.toString());
console.log("start", m.type, start.isBinary, Buffer.from(m.payload, "base64").toString());
const state = await nextMessage();
console.log("state", state.isBinary, Buffer.from(state.data).toString("hex"));
ws.send(Buffer.from([1, 2, 3]));  // a guest never sends binary frames
await new Promise((resolve) => ws.on("close", resolve));
console.log("binary from guest dropped");
