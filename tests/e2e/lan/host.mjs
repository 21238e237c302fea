// Node's ws package as the host our guest endpoint dials. Prints "port N"
// first, then one line per check. usage: node host.mjs
import { WebSocketServer } from "ws";

const ticket = "ab".repeat(32);
const wss = new WebSocketServer({ host: "127.0.0.1", port: 0 });
wss.on("headers", (headers) => {
  headers.push(`X-Halcyonwarde-Resume: ${ticket}`, "X-Halcyonwarde-Epoch: 1");
});
wss.on("listening", () => console.log("port", wss.address().port));
const timer = setTimeout(() => { console.log("timed out"); process.exit(1); }, 20000);
wss.on("connection", (ws, req) => {
  console.log("query", req.url);
  console.log("origin", req.headers.origin === undefined ? "none" : req.headers.origin);
  ws.once("message", (data, isBinary) => {
    const m = JSON.parse(data.toString());
    console.log("hello", m.type, m.pid, isBinary, Buffer.from(m.payload, "base64").toString());
    const content = new URL(req.url, "http://127.0.0.1").searchParams.get("content");
    const claim = (suite, towers, aria) => ({ towers: null, aria: [0, 0, 0, 0], coop: {
      suite, xp: 0, rank: 1, packages: [`${suite}-r01`], tower_loadout: towers, aria, story_frontier: 1 } });
    const profiles = [claim("overture", ["pulse", "drone", "tempo"], [3, 6]),
      claim("adagio", ["slowing", "beam", "missile"], [1, 2])];
    const record = { protocol: 8, content, seed: 1, level: 1, host_id: 0, map_mode: "campaign", profiles };
    const start = Buffer.from(JSON.stringify(record)).toString("base64");
    ws.send(JSON.stringify({ type: 3, pid: 0, payload: start }));
    ws.send(Buffer.from([4, 5, 6]), { binary: true });
    ws.once("message", (data) => {
      const a = JSON.parse(data.toString());
      console.log("action", a.type, Buffer.from(a.payload, "base64").toString());
      // Trailing data after the envelope: the guest must drop the link.
      ws.send('{"type":6,"pid":0} x');
      ws.on("close", () => {
        console.log("guest dropped trailing data");
        clearTimeout(timer);
        wss.close();
      });
    });
  });
});
