// The walk's contact sheets: per screen, its six pictures side by side, the
// sizes across and 100 % over 150 %, a missing one left blank, drawn with
// ImageMagick. Each picture's tile (scaled, named, framed) is made as soon
// as the picture is kept, one at a time beside the walk, whose games leave
// a core idle; at the end the sheets only join their tiles.
import { spawn } from "node:child_process";
import { existsSync, mkdirSync, mkdtempSync, rmSync } from "node:fs";
import path from "node:path";

// null once convert has written its picture, else its first error line.
const convert = (args) =>
  new Promise((resolve) => {
    const c = spawn("convert", args, { stdio: ["ignore", "ignore", "pipe"] });
    let err = "";
    c.stderr.on("data", (d) => (err += d));
    c.on("error", (e) => resolve(e.message));
    c.on("exit", (code) => resolve(code === 0 ? null : err.trim().split("\n")[0] || `convert ended with ${code}`));
  });

// A tile: the picture read by `source`, 960 by 540, its name in a band of
// its own above it (over none of the picture), framed.
const tile = (source, name) => [
  ...source, "-background", "#000000", "-gravity", "North", "-splice", "0x24",
  "-gravity", "NorthWest", "-fill", "#ffff00", "-pointsize", "18", "-annotate", "+6+2", name,
  "-bordercolor", "#808080", "-border", "2",
];
// Written at zlib's fastest level: a sheet takes a third of the CPU that
// ImageMagick's default level takes, for a file a quarter larger.
const quick = ["-define", "png:compression-level=1"];

export function contactSheets(shots, sizes, scales, tagOf) {
  const screens = new Map();  // file name -> screen, in walking order
  // Beside the pictures: a walk that stops short leaves them there, not in /tmp.
  mkdirSync(shots, { recursive: true });
  const tiles = mkdtempSync(path.join(shots, "tiles-"));
  const tileOf = (tag, file) => path.join(tiles, `${tag}-${file}.png`);
  const failed = [];
  let queue = Promise.resolve();
  return {
    // A screen's picture kept at a size: its tile is made in the background.
    add(tag, screen, file, png) {
      screens.set(file, screen);
      queue = queue.then(async () => {
        const err = await convert([...tile([png, "-resize", "960x540!"], `${tag}  ${screen}`), ...quick, tileOf(tag, file)]);
        if (err) failed.push(`${screen} at ${tag}: ${err}`);
      });
    },
    // Every sheet joined from its tiles, a few at once.
    async finish() {
      await queue;
      const dir = path.join(shots, "sheets");
      mkdirSync(dir, { recursive: true });
      const jobs = [];
      for (const [file, screen] of screens) {
        const args = [];
        for (const s of scales) {
          args.push("(");
          for (const [w, h] of sizes) {
            const tag = tagOf(w, h, s), t = tileOf(tag, file);
            if (existsSync(t)) args.push(t);
            else args.push("(", ...tile(["-size", "960x540", "xc:#202020"], `${tag}  ${screen}`), ")");
          }
          args.push("+append", ")");
        }
        jobs.push({ screen, args: [...args, "-append", ...quick, path.join(dir, `${file}.png`)] });
      }
      let made = 0;
      const workers = Array.from({ length: 4 }, async () => {
        for (let job; (job = jobs.shift()); ) {
          const err = await convert(job.args);
          if (err) failed.push(`${job.screen}: ${err}`);
          else made++;
        }
      });
      await Promise.all(workers);
      rmSync(tiles, { recursive: true, force: true });
      for (const f of failed) console.log(`SHEET ${f}`);
      console.log(`${made} contact sheets in ${dir}`);
    },
  };
}
