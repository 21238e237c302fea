#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "internal/scenes/gameplay/render/layers.hpp"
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
    const auto& a = f.area;
    for (const DamageNumber* d : f.w.damageNumbers) {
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
        const auto text = appendFormattedDamage(f.r.numberText, false, d->Value);
        const double size = double(damageNumberTextSize(d->Value));
        const double width = ui::MeasureVaveText(text, size);
        const double left = x - width * scale / 2, top = y - size * scale / 2;
        ui::DrawVaveTextScaled(f.dst, text, rgba(255, 255, 255, byteOf(255 * h)), left, top, size, scale, 1.5);
    }
}

}  // namespace hw::gameplay::render
