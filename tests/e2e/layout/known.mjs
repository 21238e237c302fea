// The findings the walk knows and does not fail on, read from known.txt.
// A line "<screen>|<kind>|<text>" names one finding; a "*" stands for any run
// of characters (a timer's or a count's digits, a size's name); a line
// starting with # is a comment. A line hides its finding at 100 % UI scale
// only: a larger scale must add no finding of its own, so every finding
// there fails the walk, listed or not. The lines after a "[every scale]"
// line (up to a "[100 %]" line) hide theirs at every scale: what 100 %
// makes and a larger scale carries over as it is (a colour, a logo set at
// one size, a box that grows with its text in step).
import { readFileSync, existsSync } from "node:fs";

export const keyOf = (screen, kind, text) => `${screen}|${kind}|${text}`;

// Whether a finding of the walk ({ size: "1280x720@150", key }) is known,
// by the lines of a known list's text.
export function knownMatcher(text) {
  const sets = { base: { exact: new Set(), globs: [] }, every: { exact: new Set(), globs: [] } };
  let into = sets.base;
  for (const raw of text.split("\n")) {
    const l = raw.trim();
    if (!l || l.startsWith("#")) continue;
    if (l === "[every scale]" || l === "[100 %]") {
      into = l === "[every scale]" ? sets.every : sets.base;
      continue;
    }
    if (l.includes("*"))
      into.globs.push(new RegExp(`^${l.split("*").map((p) => p.replace(/[.+?^${}()|[\]\\]/g, "\\$&")).join(".*")}$`, "s"));
    else into.exact.add(l);
  }
  const hides = (set, key) => set.exact.has(key) || set.globs.some((g) => g.test(key));
  return (finding) => hides(sets.every, finding.key) || (finding.size.endsWith("@100") && hides(sets.base, finding.key));
}

export const readKnown = (file) => knownMatcher(existsSync(file) ? readFileSync(file, "utf8") : "");
