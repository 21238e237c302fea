// The walk's known list: which findings it hides, at which scale.
import { test } from "node:test";
import assert from "node:assert/strict";
import { knownMatcher, keyOf } from "./known.mjs";

const list = [
  "# a comment|shrunk|NORMAL",
  "hub PLAY / CAMPAIGN|shrunk|NORMAL",
  "level 1 HUD|shrunk|*s",
  "tower panel|shrunk|+*",
  "tower panel|shrunk|HERO LV.1 (0/400)",
  "  versus HUD, the guest|contrast|P2: *  ",
  "",
].join("\n");
const known = knownMatcher(list);

test("a known line hides its finding at 100 % only, at every window size", () => {
  const cases = [
    // size, screen, kind, text, known
    ["1280x720@100", "hub PLAY / CAMPAIGN", "shrunk", "NORMAL", true],
    ["2560x1440@100", "hub PLAY / CAMPAIGN", "shrunk", "NORMAL", true],
    ["1280x720@150", "hub PLAY / CAMPAIGN", "shrunk", "NORMAL", false],
    ["1920x1080@150", "level 1 HUD", "shrunk", "12s", false],
    ["1920x1080@1000", "hub PLAY / CAMPAIGN", "shrunk", "NORMAL", false],
  ];
  for (const [size, screen, kind, text, want] of cases)
    assert.equal(known({ size, key: keyOf(screen, kind, text) }), want, `${size} ${screen}|${kind}|${text}`);
});

test("a line matches its screen, kind and whole text; a star any run of characters", () => {
  const cases = [
    ["level 1 HUD", "shrunk", "12s", true],
    ["level 1 HUD", "shrunk", "s", true],
    ["level 1 HUD", "shrunk", "12s left", false],
    ["level 1 HUD", "overlap", "12s", false],
    ["level 1 HUD, a wave running", "shrunk", "12s", false],
    ["tower panel", "shrunk", "+25 DMG", true],
    ["tower panel", "shrunk", "HERO LV.1 (0/400)", true],
    ["tower panel", "shrunk", "HERO LV.1 (0x400)", false],
    ["tower panel", "shrunk", "HERO LV.11 (0/400)", false],
    ["versus HUD, the guest", "contrast", "P2: 350", true],
    ["hub PLAY / CAMPAIGN", "shrunk", "NORMA", false],
    ["# a comment", "shrunk", "NORMAL", false],
  ];
  for (const [screen, kind, text, want] of cases)
    assert.equal(known({ size: "1280x720@100", key: keyOf(screen, kind, text) }), want, `${screen}|${kind}|${text}`);
});

test("an empty list knows nothing", () => {
  assert.equal(knownMatcher("")({ size: "1280x720@100", key: keyOf("main_menu", "overlap", "WARDE") }), false);
});

test("the lines under [every scale] hide theirs at every scale, until a [100 %] line", () => {
  const m = knownMatcher(
    ["main_menu|overlap|WARDE", "[every scale]", "hub OPTIONS / GAME|contrast|BACK", "co-op HUD|contrast|P2: *", "[100 %]", "level 1 HUD|shrunk|*s"].join("\n"),
  );
  const cases = [
    ["1280x720@150", "hub OPTIONS / GAME", "contrast", "BACK", true],
    ["2560x1440@100", "hub OPTIONS / GAME", "contrast", "BACK", true],
    ["1920x1080@150", "co-op HUD", "contrast", "P2: 350", true],
    ["1920x1080@150", "main_menu", "overlap", "WARDE", false],
    ["1920x1080@100", "main_menu", "overlap", "WARDE", true],
    ["1280x720@150", "level 1 HUD", "shrunk", "2.4s", false],
    ["1280x720@100", "level 1 HUD", "shrunk", "2.4s", true],
  ];
  for (const [size, screen, kind, text, want] of cases)
    assert.equal(m({ size, key: keyOf(screen, kind, text) }), want, `${size} ${screen}|${kind}|${text}`);
});
