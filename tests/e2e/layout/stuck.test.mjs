// A text that stays its size while what holds it grows with the UI scale.
import { test } from "node:test";
import assert from "node:assert/strict";
import { stuckTexts } from "./stuck.mjs";

const at = (text, h, ground) => ({ text, rect: [100, 100, 10 * text.length, h], ...(ground && { ground }) });
const panel = [80, 80, 400, 120], grownPanel = [80, 80, 600, 180];

test("a line that keeps its height while its ground grows is stuck; one that grows, or whose ground stays, is not", () => {
  const cases = [
    // name, at 100 %, at 150 %, stuck
    ["held at the floor in a grown panel", at("RANK 3", 13.6, panel), at("RANK 3", 13.6, grownPanel), true],
    ["a face step up only", at("RANK 3", 13.6, panel), at("RANK 3", 14.2, grownPanel), true],
    ["grown with its panel", at("RANK 3", 13.6, panel), at("RANK 3", 20.4, grownPanel), false],
    ["grown part way from the floor", at("RANK 3", 13.6, panel), at("RANK 3", 15.3, grownPanel), false],
    ["its panel kept its size", at("RANK 3", 13.6, panel), at("RANK 3", 13.6, panel), false],
    ["its panel only a little wider", at("RANK 3", 13.6, panel), at("RANK 3", 13.6, [80, 80, 440, 120]), false],
    ["its panel deeper only", at("RANK 3", 13.6, panel), at("RANK 3", 13.6, [80, 80, 400, 150]), true],
    ["on no ground at 150 %", at("RANK 3", 13.6, panel), at("RANK 3", 13.6), false],
    ["on no ground at 100 %", at("RANK 3", 13.6), at("RANK 3", 13.6, grownPanel), false],
  ];
  for (const [name, base, grown, want] of cases) {
    const found = stuckTexts([base], [grown]);
    assert.equal(found.length, want ? 1 : 0, name);
    if (want) assert.deepEqual([found[0].kind, found[0].text, found[0].other_rect], ["stuck", "RANK 3", grown.ground], name);
  }
});

test("a text drawn more than once at either scale, or at one only, is not paired", () => {
  const stuckPair = [at("0", 13.6, panel), at("0", 13.6, grownPanel)];
  assert.equal(stuckTexts([stuckPair[0]], [stuckPair[1]]).length, 1);
  assert.equal(stuckTexts([stuckPair[0], stuckPair[0]], [stuckPair[1]]).length, 0);
  assert.equal(stuckTexts([stuckPair[0]], [stuckPair[1], stuckPair[1]]).length, 0);
  assert.equal(stuckTexts([at("12s", 13.6, panel)], [at("11s", 13.6, grownPanel)]).length, 0);
  assert.equal(stuckTexts(undefined, [stuckPair[1]]).length, 0);
});
