// Starting the real executable for an end-to-end run: agent mode on a free
// loopback port, with its own temporary data, cache and working folders.
import { spawn } from "node:child_process";
import { mkdtempSync, rmSync } from "node:fs";
import net from "node:net";
import os from "node:os";
import path from "node:path";

export async function freePort() {
  return new Promise((resolve, reject) => {
    const s = net.createServer();
    s.once("error", reject);
    s.listen(0, "127.0.0.1", () => {
      const { port } = s.address();
      s.close(() => resolve(port));
    });
  });
}

// Polls until cond() is truthy or the time is up. The bound is generous: a
// loaded 2-core machine compiles the first frame's programs slowly.
export async function until(what, cond, ms = 180000, step = 100) {
  const end = Date.now() + ms;
  for (;;) {
    const v = await cond();
    if (v) return v;
    if (Date.now() > end) throw new Error(`timed out waiting for ${what}`);
    await new Promise((r) => setTimeout(r, step));
  }
}

export async function startGame(gamePath) {
  const port = await freePort();
  const root = mkdtempSync(path.join(os.tmpdir(), "hw-mcp-e2e-"));
  const env = {
    ...process.env,
    SDL_VIDEODRIVER: "offscreen",
    SDL_AUDIODRIVER: "dummy",
    HALCYONWARDE_AGENT: "1",
    HALCYONWARDE_MCP: String(port),
    HOME: path.join(root, "home"),
    XDG_DATA_HOME: path.join(root, "data"),
    XDG_CONFIG_HOME: path.join(root, "config"),
    XDG_CACHE_HOME: path.join(root, "cache"),
    TMPDIR: root,
  };
  const child = spawn(gamePath, [], { cwd: root, env, stdio: ["ignore", "pipe", "pipe"] });
  let log = "";
  child.stdout.on("data", (d) => (log += d));
  child.stderr.on("data", (d) => (log += d));
  let exited = null;
  child.on("exit", (code, sig) => (exited = { code, sig }));
  await until("the server's listening line", () => {
    if (exited) throw new Error(`game exited early (${JSON.stringify(exited)}):\n${log}`);
    return log.includes(`[MCP] dev server listening on http://127.0.0.1:${port}/mcp`);
  });
  return {
    port,
    url: new URL(`http://127.0.0.1:${port}/mcp`),
    log: () => log,
    async stop() {
      if (!exited) {
        child.kill("SIGTERM");
        await until("the game to exit", () => exited, 15000).catch(() => child.kill("SIGKILL"));
      }
      rmSync(root, { recursive: true, force: true });
    },
  };
}
