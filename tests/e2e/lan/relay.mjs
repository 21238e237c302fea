// Node's ws package as a relay between our guest and our host on
// 127.0.0.1. It forwards every message both ways, appends each to the
// capture file as one JSON line ({"link","dir","binary","data"}, data in
// Base64, dir "down" from the host, "fault" added when one hit it), and cuts
// the first link when the host sends more than CUT_AFTER messages over it:
// the next one is not forwarded. Links after the cut are not cut;
// the relay ends when one of them closes, or after LIMIT_SECONDS (60 by default).
// Prints "port N", then "cut link 1" and "closed link N".
//
// With FAULT_SEED the relay also faults whole messages of the result
// exchange, on every link from the host's first result (message 16) on:
// the host's results and the guest's acknowledgements (17), the messages
// whose protocol resends and deduplicates them, are dropped, sent twice, or
// held back behind the next message in their direction (sent anyway after
// 200 ms). The faults come in two rounds, each the three kinds in an order
// drawn from the seed; every other message passes untouched. Each fault
// prints "fault KIND TYPE link N" and is tagged in the capture.
// usage: node relay.mjs HOST_PORT CUT_AFTER CAPTURE_FILE [LIMIT_SECONDS] [FAULT_SEED]
import http from "node:http";
import { appendFileSync } from "node:fs";
import WebSocket, { WebSocketServer } from "ws";

const [upstreamPort, cutAfterText, capture, limitText, faultSeedText] = process.argv.slice(2);
const cutAfter = Number(cutAfterText);
const session = ["x-halcyonwarde-resume", "x-halcyonwarde-epoch"];
const limitSeconds = Math.min(Math.max(Number(limitText ?? 60) || 60, 1), 900);
const limit = setTimeout(() => { console.log("timed out"); process.exit(1); }, limitSeconds * 1000);

const record = (link, dir, data, binary, fault) =>
  appendFileSync(capture, JSON.stringify({ link, dir, binary, data: Buffer.from(data).toString("base64"), fault }) + "\n");

// mulberry32: a small seeded generator, so a seed gives the same faults.
const seeded = (seed) => () => {
  seed = (seed + 0x6d2b79f5) | 0;
  let t = Math.imul(seed ^ (seed >>> 15), 1 | seed);
  t = (t + Math.imul(t ^ (t >>> 7), 61 | t)) ^ t;
  return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
};
const faultPlan = [];
if (faultSeedText !== undefined) {
  const random = seeded(Number(faultSeedText) | 0);
  for (let round = 0; round < 2; ++round) {
    const kinds = ["drop", "duplicate", "reorder"];
    for (let i = kinds.length - 1; i > 0; --i) {
      const j = Math.floor(random() * (i + 1));
      [kinds[i], kinds[j]] = [kinds[j], kinds[i]];
    }
    faultPlan.push(...kinds);
  }
}
const faultable = { down: 16, up: 17 };
let exchangeStarted = false;
// The envelope's type of a text frame; none for a binary one or bad JSON.
const typeOf = (data, binary) => {
  if (binary) return undefined;
  try {
    return JSON.parse(Buffer.from(data).toString()).type;
  } catch {
    return undefined;
  }
};

const wss = new WebSocketServer({ noServer: true, maxPayload: 8 << 20 });
// The host's session headers go back to the guest in the relay's answer.
wss.on("headers", (headers, req) => {
  for (const [k, v] of Object.entries(req.relayHeaders || {})) headers.push(`${k}: ${v}`);
});

const server = http.createServer((req, res) => { res.writeHead(404); res.end(); });
let links = 0;
server.on("upgrade", (req, socket, head) => {
  const link = ++links;
  const headers = {};
  for (const h of session) if (req.headers[h] !== undefined) headers[h] = req.headers[h];
  const up = new WebSocket(`ws://127.0.0.1:${upstreamPort}${req.url}`, { headers, maxPayload: 8 << 20 });
  up.on("error", () => socket.destroy());
  // A refusal goes back to the guest with its status and headers.
  up.on("unexpected-response", (_, res) => {
    const lines = [`HTTP/1.1 ${res.statusCode} ${res.statusMessage}`];
    for (let i = 0; i < res.rawHeaders.length; i += 2) lines.push(`${res.rawHeaders[i]}: ${res.rawHeaders[i + 1]}`);
    socket.end(lines.join("\r\n") + "\r\n\r\n");
  });
  up.on("upgrade", (res) => {
    req.relayHeaders = {};
    for (const h of session) if (res.headers[h] !== undefined) req.relayHeaders[h] = res.headers[h];
  });
  up.on("open", () => {
    wss.handleUpgrade(req, socket, head, (ws) => {
      let down = 0;
      // A message held back per direction, and its timer.
      const held = { up: null, down: null };
      const release = (dir) => {
        const h = held[dir];
        if (h === null) return;
        held[dir] = null;
        clearTimeout(h.timer);
        h.to.send(h.data, { binary: h.binary });
      };
      const pass = (dir, to, data, isBinary) => {
        const type = typeOf(data, isBinary);
        if (dir === "down" && type === 16) exchangeStarted = true;
        let fault;
        if (exchangeStarted && type === faultable[dir] && held[dir] === null && faultPlan.length > 0)
          fault = faultPlan.shift();
        record(link, dir, data, isBinary, fault);
        if (fault !== undefined) console.log(`fault ${fault} ${type} link ${link}`);
        if (fault === "reorder") {
          held[dir] = { to, data, binary: isBinary, timer: setTimeout(() => release(dir), 200) };
          return;
        }
        if (fault !== "drop") to.send(data, { binary: isBinary });
        if (fault === "duplicate") to.send(data, { binary: isBinary });
        release(dir);
      };
      ws.on("message", (data, isBinary) => pass("up", up, data, isBinary));
      up.on("message", (data, isBinary) => {
        if (link === 1 && ++down > cutAfter) {
          if (down === cutAfter + 1) {
            console.log("cut link 1");
            if (typeOf(data, isBinary) === 16) exchangeStarted = true;
          }
          ws.terminate();
          up.terminate();
          return;
        }
        pass("down", ws, data, isBinary);
      });
      const closed = () => {
        for (const dir of ["up", "down"]) if (held[dir] !== null) clearTimeout(held[dir].timer);
        ws.terminate();
        up.terminate();
      };
      ws.on("close", closed);
      up.on("close", closed);
      ws.on("close", () => {
        console.log("closed link", link);
        if (link > 1) {
          clearTimeout(limit);
          server.close();
          process.exit(0);
        }
      });
    });
  });
});
server.listen(0, "127.0.0.1", () => console.log("port", server.address().port));
