// The findings the walk knows and does not fail on, read from known.txt.
// A line "<screen>|<kind>|<text>" names one finding; a "*" stands for any run
// of characters (a timer's or a count's digits, a size's name); a line
// starting with # is a comment. A line hides its finding at 100 % UI scale
// only: a larger scale must add no finding of its own, so every finding
// there fails the walk, listed or not.
import { readFileSync, existsSync } from "node:fs";

export const keyOf = (screen, kind, text) => `${screen}|${kind}|${text}`;

// Whether a finding of the walk ({ size: "1280x720@150", key }) is known,
// by the lines of a known list's text.
export function knownMatcher(text) {
  const lines = text.split("\n").map((l) => l.trim()).filter((l) => l && !l.startsWith("#"));
  const exact = new Set(lines.filter((l) => !l.includes("*")));
  const globs = lines
    .filter((l) => l.includes("*"))
    .map((l) => new RegExp(`^${l.split("*").map((p) => p.replace(/[.+?^${}()|[\]\\]/g, "\\$&")).join(".*")}$`, "s"));
  return (finding) => finding.size.endsWith("@100") && (exact.has(finding.key) || globs.some((g) => g.test(finding.key)));
}

export const readKnown = (file) => knownMatcher(existsSync(file) ? readFileSync(file, "utf8") : "");
