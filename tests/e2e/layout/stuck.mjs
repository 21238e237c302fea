// Texts that keep their size from 100 % to a larger UI scale while the panel
// or surface they are laid on grows: held at the small window's readable
// floor, or set at a size of their own, while what holds them has the room
// the scale gives. One frame cannot tell; the walk has a screen's records at
// both scales of a window size.

// Grown by less than this, a line has not grown (faces step by halves).
const stayed = 1.1;
// Grown by at least this, in width or height, its ground made room.
const roomy = 1.2;

// The texts of a record drawn once, by their text: a text drawn twice (a
// count, a shadow) cannot be paired with the other scale's.
function once(texts) {
  const seen = new Map();
  for (const t of texts ?? []) seen.set(t.text, seen.has(t.text) ? null : t);
  return seen;
}

// The findings of a screen at a larger scale ("grown") against its records
// at 100 % ("base"): each a layout finding of kind "stuck".
export function stuckTexts(base, grown) {
  const before = once(base), after = once(grown);
  const out = [];
  for (const [text, g] of after) {
    const b = before.get(text);
    if (!g || !b || !g.ground || !b.ground) continue;
    const line = g.rect[3] / b.rect[3];
    const room = Math.max(g.ground[2] / b.ground[2], g.ground[3] / b.ground[3]);
    if (!(line < stayed) || !(room >= roomy)) continue;
    out.push({
      kind: "stuck",
      text,
      other: `line ${line.toFixed(2)}x while its ground grew ${room.toFixed(2)}x`,
      text_rect: g.rect,
      other_rect: g.ground,
    });
  }
  return out;
}
