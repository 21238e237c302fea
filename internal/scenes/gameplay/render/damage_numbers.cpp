/*
 * Draws floating damage numbers and labels by passing each through a chain: cull by position, fade
 * by age, find its text, lay it out, move it off any boss, then style and draw it. The move is
 * made by damageNumberOutsideBosses, which tries a fixed set of edge-aligned places instead of
 * searching freely. Its arrays have fixed sizes, so it allocates nothing. Boss positions are
 * interpolated with the frame's alpha, so a label is kept off the in-between position and not the
 * last simulated one.
 */
#include <algorithm>
#include <cmath>
#include <cstring>
#include <tuple>

#include "internal/scenes/gameplay/render/enemy_reach.hpp"
#include "internal/scenes/gameplay/render/layers.hpp"
#include "internal/scenes/gameplay/enemies/enemy.hpp"
#include "internal/scenes/gameplay/world/world.hpp"
#include "internal/ui/vave.hpp"

namespace hw::gameplay::render {

// The timer counts up. A number is solid for 70 percent of its life, then fades: 85 percent gives
// 0.5. Past the end the result is negative, which the drawing loop skips.
double damageNumberOpacity(const DamageNumber& d) {
    const double f = d.Timer / d.MaxTime;
    return f <= 0.7 ? 1 : 1 - (f - 0.7) / 0.3;
}

bool damageNumberInView(const DamageNumber& d, const gameArea& a) {
    // The position is an anchor and the text spreads around it, so a number anchored just outside
    // the area can still reach into it.
    constexpr double margin = 120;
    const double x = d.Pos.X, y = d.Pos.Y;
    return x >= a.x - margin && x <= a.x + a.w + margin && y >= a.y - margin && y <= a.y + a.h + margin;
}

// The order of the tests ranks the flags: an entry that is both a label and a critical hit is
// styled as a label. Branches that set no thickness keep the struct's default.
damageNumberStyle damageNumberStyleOf(const DamageNumber& d, double h) {
    const RGBA c = fromData(d.Color);
    damageNumberStyle s;
    if (d.IsText) {
        s.color = withAlpha(c, byteOf(255 * h));
        s.thickness = 2;
        s.glow = withAlpha(c, byteOf(150 * h)), s.hasGlow = true;
    } else if (d.IsStatus) {
        s.shadow = rgba(0, 0, 0, byteOf(120 * h)), s.hasShadow = true;
        s.color = withAlpha(c, byteOf(200 * h));
    } else if (d.IsDoT) {
        s.color = withAlpha(c, byteOf(200 * h));
        s.thickness = 1;
    } else if (d.IsCrit) {
        s.color = withAlpha(c, byteOf(double(c.A) * h));
        s.thickness = 3.5;
        s.glow = withAlpha(c, byteOf(180 * h)), s.hasGlow = true;
    } else if (d.ArmorReduced) {
        // Greyed towards steel: the armour took part of the hit.
        s.color = rgba(uint8_t(c.R / 2 + 64), uint8_t(c.G / 2 + 64), uint8_t(c.B / 2 + 70), byteOf(255 * h));
    } else {
        s.color = withAlpha(c, byteOf(255 * h));
    }
    return s;
}

// Numbers, words and labels in list order, later ones over earlier ones;
// those well outside the field, faded out or squeezed to nothing are skipped.
void drawDamageNumbers(frameCtx& f) {
    drawDamageNumberList(f.dst, f.p.marks.numbers, f.area, f.r.res.boss, f.alpha, f.r.numberText);
}

void drawDamageNumberList(drovik::Image* dst, std::span<DamageNumber* const> numbers, const gameArea& a,
                          const bossDrawScratch& bosses, double alpha, std::span<char> text) {
    for (const DamageNumber* d : numbers) {
        if (d == nullptr || !damageNumberInView(*d, a)) continue;
        const double x = d->Pos.X;
        const double h = damageNumberOpacity(*d);
        // Written as a negation so that a NaN, as from a zero timer over a zero lifetime, is
        // skipped too.
        if (!(h > 0)) continue;
        std::string_view s = d->Text();
        // Only plain numbers are formatted, into scratch space reused from one entry to the next.
        // A label or status with no text stays empty.
        if (s.empty() && !d->IsText && !d->IsStatus) s = appendFormattedDamage(text, d->ArmorReduced, d->Damage);
        damageNumberLayout l = layoutDamageNumberText(d);
        // A record spawned without a text measure is measured here, as at spawn.
        const double width = d->TextWidth > 0 ? d->TextWidth : ui::MeasureVaveText(s, l.size);
        // The layout had no stored width to centre with, so the left edge is worked out again: x =
        // 100 with a scaled width of 40 gives 80.
        if (!(d->TextWidth > 0)) l.left = x - width * l.scale / 2;
        const labelBox box = damageNumberOutsideBosses(bosses, alpha, a, width, {l.size, l.scale, l.left, l.top});
        if (!(box.scale > 0)) continue;
        const damageNumberStyle st = damageNumberStyleOf(*d, h);
        // A label spelled over the field (a wave's clear, an anomaly) stands on
        // a dim plate of its own: the field's grid and routes would run through
        // its letters.
        if (d->IsText)
            shapes::DrawRect(dst, rgba(4, 8, 16, byteOf(200 * h)), box.left - 6, box.top - 2, width * box.scale + 12,
                             ui::VaveTextHeight(box.size) * box.scale + 4);
        // Offset by 1 up and to the left and drawn first, so the text covers all but an edge of
        // it.
        if (st.hasShadow)
            ui::DrawVaveTextScaled(dst, s, st.shadow, box.left - 1, box.top - 1, box.size, box.scale, 1);
        if (st.hasGlow) {
            ui::DrawVaveTextGlowScaled(dst, s, st.color, box.left, box.top, box.size, box.scale, st.thickness, st.glow);
        } else {
            ui::DrawVaveTextScaled(dst, s, st.color, box.left, box.top, box.size, box.scale, st.thickness);
        }
    }
}

}  // namespace hw::gameplay::render

namespace hw::gameplay::render {

namespace {
// Candidate places lie flush against a boss's box, and rounding could make them seem to overlap by
// a hair. With this slack, touching boxes count as apart.
constexpr double labelTolerance = 1e-7;
struct box {
    double l, t, r, b;
};
bool overlaps(const box& a, const box& b) {
    return a.l < b.r - labelTolerance && b.l < a.r - labelTolerance && a.t < b.b - labelTolerance &&
           b.t < a.b - labelTolerance;
}
}  // namespace

// Returns the label moved clear of the living bosses' boxes, with size and scale unchanged. A
// label that touches none comes back as it was.
labelBox damageNumberOutsideBosses(const bossDrawScratch& s, double alpha, const gameArea& a, double textWidth,
                                   labelBox in) {
    if (!(in.scale > 0)) return in;
    const double w = textWidth * in.scale, h = in.size * in.scale;
    const double gx = a.x, gy = a.y, gr = a.x + a.w, gb = a.y + a.h;
    std::array<box, 32> keep{};
    // Three places of the label's own and two for each of up to 32 bosses: 3 + 2 * 32 = 67. The
    // three limits must change together with the loop's.
    std::array<double, 67> lefts{}, tops{};
    size_t nk = 0, nl = 0, nt = 0;
    lefts[nl++] = in.left, lefts[nl++] = gx, lefts[nl++] = gr - w;
    tops[nt++] = in.top, tops[nt++] = gy, tops[nt++] = gb - h;
    const box label{in.left, in.top, in.left + w, in.top + h};
    bool hit = false;
    double lo = 0, hi = 0;
    for (int64_t i = 0; i < std::min<int64_t>(s.drawCount, 32); ++i) {
        const Enemy* e = s.drawEnemies[size_t(i)];
        if (e == nullptr || e->Def == nullptr || e->Dead) continue;
        const auto c = interpEnemyPos(*e, alpha);
        // The padding of 10 keeps a gap between the text and the body.
        const double r = enemyBodyReadabilityRadius(e) + 10;
        const box k{c.X - r, c.Y - r, c.X + r, c.Y + r};
        keep[nk++] = k;
        // The places just left and right of the box: for a boss box from 100 to 200 and a label 40
        // wide, 60 and 200.
        lefts[nl++] = k.l - w, lefts[nl++] = k.r;
        tops[nt++] = k.t - h, tops[nt++] = k.b;
        if (overlaps(label, k)) {
            // lo and hi span only the bosses the label overlaps; their middle decides which side
            // it is on.
            lo = hit ? std::min(lo, k.l) : k.l;
            hi = hit ? std::max(hi, k.r) : k.r;
            hit = true;
        }
    }
    if (!hit) return in;
    const double mid = (lo + hi) / 2;
    const bool rightSide = in.left + w / 2 >= mid;
    auto across = [&](double left) { return (left + w / 2 >= mid) != rightSide; };
    auto clear = [&](double left, double top) {
        const box b{left, top, left + w, top + h};
        for (size_t i = 0; i < nk; ++i)
            if (overlaps(b, keep[i])) return false;
        return true;
    };
    // First choice is a sideways move at the same height, tried only if that height lies within
    // the area. Here a place must also fit between the left and right edges.
    if (in.top >= gy - labelTolerance && in.top + h <= gb + labelTolerance) {
        bool found = false;
        double best = 0;
        for (size_t i = 0; i < nl; ++i) {
            const double l = lefts[i];
            if (l < gx - labelTolerance || l + w > gr + labelTolerance || !clear(l, in.top)) continue;
            // false sorts before true, so staying on the same side comes first, then the shortest
            // move, then the smaller left edge, which keeps ties from flickering.
            const auto key = std::tuple{across(l), std::abs(l - in.left), l};
            if (!found || key < std::tuple{across(best), std::abs(best - in.left), best}) best = l, found = true;
        }
        if (found) return {in.size, in.scale, best, in.top};
    }
    bool found = false;
    std::tuple<double, double, bool, double, double> best{};
    for (size_t j = 0; j < nt; ++j)
        for (size_t i = 0; i < nl; ++i) {
            const double l = lefts[i], t = tops[j];
            if (!clear(l, t)) continue;
            // The second pass pairs every left with every top and may leave the area: the least
            // overhang wins, then the shortest move. Clearing a boss thus outranks staying inside.
            const double over = std::max(0.0, gx - l) + std::max(0.0, l + w - gr) + std::max(0.0, gy - t) +
                                std::max(0.0, t + h - gb);
            const double dx = l - in.left, dy = t - in.top;
            const std::tuple key{over, dx * dx + dy * dy, across(l), t, l};
            if (!found || key < best) best = key, found = true;
        }
    // With no clear place the label stays where it was, over the boss.
    if (!found) return in;
    return {in.size, in.scale, std::get<4>(best), std::get<3>(best)};
}

}  // namespace hw::gameplay::render
