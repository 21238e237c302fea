// Node's ws package as a relay between our guest and our host on
// 127.0.0.1. It forwards every message both ways, appends each to the
// capture file as one JSON line ({"link","dir","binary","data"}, data in
// Base64, dir "down" from the host), and cuts the first link when the host
// sends more than CUT_AFTER messages over it: the next one is not forwarded. Links after the cut pass untouched;
// the relay ends when one of them closes, or after LIMIT_SECONDS (60 by default).
// Prints "port N", then "cut link 1" and "closed link N".
// usage: node relay.mjs HOST_PORT CUT_AFTER CAPTURE_FILE [LIMIT_SECONDS]
import http from "node:http";
import { appendFileSync } from "node:fs";
import WebSocket, { WebSocketServer } from "ws";

const [upstreamPort, cutAfterText, capture, limitText] = process.argv.slice(2);
const cutAfter = Number(cutAfterText);
const session = ["x-halcyonwarde-resume", "x-halcyonwarde-epoch"];
const limitSeconds = Math.min(Math.max(Number(limitText ?? 60) || 60, 1), 900);
const limit = setTimeout(() => { console.log("timed out"); process.exit(1); }, limitSeconds * 1000);

const record = (link, dir, data, binary) =>
  appendFileSync(capture, JSON.stringify({ link, dir, binary, data: Buffer.from(data).toString("base64") }) + "\n");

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
      ws.on("message", (data, isBinary) => {
        record(link, "up", data, isBinary);
        up.send(data, { binary: isBinary });
      });
      up.on("message", (data, isBinary) => {
        if (link === 1 && ++down > cutAfter) {
          if (down === cutAfter + 1) console.log("cut link 1");
          ws.terminate();
          up.terminate();
          return;
        }
        record(link, "down", data, isBinary);
        ws.send(data, { binary: isBinary });
      });
      const closed = () => {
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
