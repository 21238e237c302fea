#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <tuple>

#include "internal/scenes/gameplay/render/layers.hpp"
#include "internal/scenes/gameplay/enemy.hpp"
#include "internal/scenes/gameplay/world/world.hpp"
#include "internal/ui/vave.hpp"

namespace hw::gameplay::render {

namespace {
constexpr std::string_view armorMark = "\xE2\x9B\xA8";  // U+26E8 black cross on shield
constexpr double numberLifetime = 0.8;                   // a plain number's life in seconds
}  // namespace

std::string_view appendFormattedDamage(std::span<char> buf, bool armorReduced, double amount) {
    if (buf.empty()) return {};
    size_t n = 0;
    auto put = [&](std::string_view s) {
        const size_t k = std::min(s.size(), buf.size() - 1 - n);
        std::memcpy(buf.data() + n, s.data(), k);
        n += k;
    };
    if (armorReduced && buf.size() > armorMark.size()) put(armorMark);
    if (std::isnan(amount)) {
        put("?");
    } else if (std::isinf(amount)) {
        put(amount > 0 ? "INF" : "-INF");
    } else {
        // snprintf bounds the text and rounds exact halves to the even digit.
        const size_t room = buf.size() - n;
        const int w = std::abs(amount) >= 1000 ? std::snprintf(buf.data() + n, room, "%.1fK", amount / 1000)
                                               : std::snprintf(buf.data() + n, room, "%.0f", amount);
        if (w > 0) n += std::min(size_t(w), room - 1);
    }
    buf[n] = 0;
    return {buf.data(), n};
}

int64_t damageNumberTextSize(double amount) {
    const double k = std::isfinite(amount) ? std::min(1.0, amount / 200) : 1;
    return 10 + roundHalfAway(4 * std::max(k, 0.0));
}

// Numbers pop to 1.3 and settle at 1.0 in their first 0.16 s, rise, and
// fade over the last 30 % of their life; they never move off the field's margin.
void drawDamageNumbers(frameCtx& f) {
    if (!f.r.settings.showDamageNumbers) return;
    drawDamageNumberList(f.dst, f.w.damageNumbers, f.area, f.r.res.boss, f.alpha, f.r.numberText);
}

void drawDamageNumberList(drovik::Image* dst, std::span<DamageNumber* const> numbers, const gameArea& a,
                          const bossDrawScratch& bosses, double alpha, std::span<char> text) {
    for (const DamageNumber* d : numbers) {
        if (d == nullptr) continue;
        const double x = d->Pos.X, y = d->Pos.Y;
        if (x < a.x - 120 || x > a.x + a.w + 120 || y < a.y - 120 || y > a.y + a.h + 120) continue;
        const double life = d->Timer / numberLifetime;
        const double h = life <= 0.7 ? 1 : 1 - (life - 0.7) / 0.3;
        if (!(h > 0)) continue;
        double scale = 1;
        if (d->Timer < 0.16) {
            const double p = std::max(d->Timer, 0.0) / 0.16;
            scale = p < 0.5 ? 0.8 + p : 1.3 - 0.6 * (p - 0.5);
        }
        const auto s = appendFormattedDamage(text, d->ArmorReduced, d->Value);
        const double size = double(damageNumberTextSize(d->Value));
        const double width = ui::MeasureVaveText(s, size);
        const auto box = damageNumberOutsideBosses(bosses, alpha, a, width,
                                                   {size, scale, x - width * scale / 2, y - size * scale / 2});
        ui::DrawVaveTextScaled(dst, s, rgba(d->Color.R, d->Color.G, d->Color.B, byteOf(d->Color.A * h)), box.left,
                               box.top, box.size, box.scale, 1.5);
    }
}

}  // namespace hw::gameplay::render

namespace hw::gameplay::render {

namespace {
constexpr double labelTolerance = 1e-7;
struct box {
    double l, t, r, b;
};
bool overlaps(const box& a, const box& b) {
    return a.l < b.r - labelTolerance && b.l < a.r - labelTolerance && a.t < b.b - labelTolerance &&
           b.t < a.b - labelTolerance;
}
}  // namespace

labelBox damageNumberOutsideBosses(const bossDrawScratch& s, double alpha, const gameArea& a, double textWidth,
                                   labelBox in) {
    if (!(in.scale > 0)) return in;
    const double w = textWidth * in.scale, h = in.size * in.scale;
    const double gx = a.x, gy = a.y, gr = a.x + a.w, gb = a.y + a.h;
    std::array<box, 32> keep{};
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
        const double r = enemyBodyReadabilityRadius(e) + 10;
        const box k{c.X - r, c.Y - r, c.X + r, c.Y + r};
        keep[nk++] = k;
        lefts[nl++] = k.l - w, lefts[nl++] = k.r;
        tops[nt++] = k.t - h, tops[nt++] = k.b;
        if (overlaps(label, k)) {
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
    if (in.top >= gy - labelTolerance && in.top + h <= gb + labelTolerance) {
        bool found = false;
        double best = 0;
        for (size_t i = 0; i < nl; ++i) {
            const double l = lefts[i];
            if (l < gx - labelTolerance || l + w > gr + labelTolerance || !clear(l, in.top)) continue;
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
            const double over = std::max(0.0, gx - l) + std::max(0.0, l + w - gr) + std::max(0.0, gy - t) +
                                std::max(0.0, t + h - gb);
            const double dx = l - in.left, dy = t - in.top;
            const std::tuple key{over, dx * dx + dy * dy, across(l), t, l};
            if (!found || key < best) best = key, found = true;
        }
    if (!found) return in;
    return {in.size, in.scale, std::get<4>(best), std::get<3>(best)};
}

}  // namespace hw::gameplay::render
