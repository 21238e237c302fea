// The walk's contact sheets: per window size and screen, its pictures at the
// scales side by side, each at the window's own size (a picture shrunk to a
// tile hides the small and faint texts a player reads), a missing one left
// blank, drawn with ImageMagick once the walk is done. (Each picture's tile made by a convert
// of its own as the walk went took a fifth more CPU in all: a process, and a
// PNG written and read again, per picture.)
import { execFileSync, spawn } from "node:child_process";
import { existsSync, mkdirSync } from "node:fs";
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

// The face the tiles are named in: ImageMagick's default (Helvetica) is
// missing where no PostScript fonts are installed, and convert then fails,
// so the first face it lists; none named, its default.
let face;
const faceArgs = () => {
  if (face === undefined) {
    try {
      face = execFileSync("convert", ["-list", "font"], { encoding: "utf8" }).match(/^\s*Font: (\S+)/m)?.[1] ?? null;
    } catch {
      face = null;
    }
  }
  return face ? ["-font", face] : [];
};

// A tile: the picture read by `source`, its name in a band of its own above
// it (over none of the picture), framed.
const tile = (source, name) => [
  ...source, "-background", "#000000", "-gravity", "North", "-splice", "0x24",
  "-gravity", "NorthWest", ...faceArgs(), "-fill", "#ffff00", "-pointsize", "18", "-annotate", "+6+2", name,
  "-bordercolor", "#808080", "-border", "2",
];
// Written at zlib's fastest level: a sheet takes three fifths of the CPU
// that ImageMagick's default level takes, for a file a quarter larger.
const quick = ["-define", "png:compression-level=1"];

export function contactSheets(shots, sizes, scales, tagOf) {
  const screens = new Map();  // file name -> screen, in walking order
  const pictureOf = (tag, file) => path.join(shots, `${tag}-${file}.png`);
  return {
    // A screen's picture kept at a size, as pictureOf names it.
    add(screen, file) {
      screens.set(file, screen);
    },
    // Every sheet, a few at once: each is most of a second of one core.
    async finish() {
      const dir = path.join(shots, "sheets");
      mkdirSync(dir, { recursive: true });
      const jobs = [];
      for (const [w, h] of sizes) {
        const sizeDir = path.join(dir, `${w}x${h}`);
        for (const [file, screen] of screens) {
          const tags = scales.map((s) => tagOf(w, h, s));
          if (!tags.some((tag) => existsSync(pictureOf(tag, file)))) continue;
          const args = [];
          for (const tag of tags) {
            const png = pictureOf(tag, file);
            const source = existsSync(png) ? [png, "-resize", `${w}x${h}!`] : ["-size", `${w}x${h}`, "xc:#202020"];
            args.push("(", ...tile(source, `${tag}  ${screen}`), ")");
          }
          mkdirSync(sizeDir, { recursive: true });
          jobs.push({ screen: `${w}x${h} ${screen}`, args: [...args, "+append", "+repage", ...quick, path.join(sizeDir, `${file}.png`)] });
        }
      }
      let made = 0;
      const failed = [];
      const workers = Array.from({ length: 4 }, async () => {
        for (let job; (job = jobs.shift()); ) {
          const err = await convert(job.args);
          if (err) failed.push(`${job.screen}: ${err}`);
          else made++;
        }
      });
      await Promise.all(workers);
      for (const f of failed) console.log(`SHEET ${f}`);
      console.log(`${made} contact sheets in ${dir}`);
    },
  };
}
