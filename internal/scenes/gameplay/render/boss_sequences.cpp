/*
 * Turns a boss sequence's countdown timers into full-screen drawing. Both sequences first flush
 * the readable text layer, then paint back to front: flash, effects and veil, then the banner with
 * a line above and below it. Opacity and growth are straight ramps over the sequence's progress,
 * so nothing is stored between frames. The two banners are composed in the same renderer buffer,
 * so a banner's text holds only until the next one is built.
 */
#include <algorithm>
#include <cmath>
#include <cstring>

#include "internal/game/layout.hpp"
#include "internal/scenes/gameplay/render/layers.hpp"
#include "internal/ui/crisp.hpp"
#include "internal/ui/vave.hpp"

// A boss's arrival and fall over the whole screen: the entrance banner over
// a darkened, red-flashed field, and the death flash, rings and banner.

namespace hw::gameplay::render {

namespace {

constexpr double bannerSize = 32;

// The name and its suffix in the renderer's banner buffer.
std::string_view bannerText(battlefieldRenderer& r, std::string_view name, std::string_view suffix) {
    // The suffix is kept whole and the name is cut to the room left over. The subtraction is
    // unsigned, so the buffer must be at least as long as the suffix.
    auto& b = r.bannerBuf;
    const size_t n = std::min(name.size(), b.size() - suffix.size());
    std::memcpy(b.data(), name.data(), n);
    std::memcpy(b.data() + n, suffix.data(), suffix.size());
    return {b.data(), n + suffix.size()};
}

void rules(frameCtx& f, RGBA c, double cx, double length, double y) {
    shapes::DrawLine(f.dst, c, cx - length / 2, y + bannerSize + 15, cx + length / 2, y + bannerSize + 15, 2);
    shapes::DrawLine(f.dst, c, cx - length / 2, y - 15, cx + length / 2, y - 15, 2);
}

}  // namespace

// The banner slides from 50 above the screen to mid-height in the first fifth, then rests there.
// At height 1080, progress 0.1 gives 590 * 0.5 - 50 = 245, and 0.2 gives 540, so the two branches
// meet without a jump.
double bossEntranceBannerTop(double progress, double screenH) {
    if (progress < 0.2) return (screenH / 2 + 50) * (progress / 0.2) - 50;
    return screenH / 2;
}

void drawBossEntrance(frameCtx& f, const bossSequenceView& b) {
    const auto& l = game::Layout();
    // The timer runs down from 2.5, so p climbs from 0 to 1.
    const double W = double(l.ScreenWidth), H = double(l.ScreenHeight), p = 1 - b.entranceTimer / 2.5;
    const double ff = b.entranceFlashTimer > 0 ? b.entranceFlashTimer / 0.3 : 0;
    // The flash and the veil darken the HUD's queued labels with their panels.
    ui::FlushReadableLayer(f.dst);
    // The photosensitive setting drops the flash but keeps the veil below it.
    if (ff > 0 && !f.r.settings.photosensitive) shapes::DrawRect(f.dst, rgba(255, 0, 0, byteOf(180 * ff)), 0, 0, W, H);
    shapes::DrawRect(f.dst, rgba(0, 0, 0, 150), 0, 0, W, H);
    const double y = bossEntranceBannerTop(p, H);
    // Full opacity until 0.85, then a fade to nothing: p = 0.925 gives 0.5. The sine then makes it
    // throb between 70 and 100 percent of that.
    double a = p > 0.85 ? 1 - (p - 0.85) / 0.15 : 1;
    a *= 0.85 + 0.15 * std::sin(6 * f.t);
    const auto text = bannerText(f.r, b.entranceName, " HAS ENTERED THE FIELD");
    const double w = ui::MeasureVaveText(text, bannerSize);
    ui::DrawVaveTextGlow(f.dst, ui::FrameString(text), rgba(255, 50, 50, byteOf(255 * a)), W / 2 - w / 2, y, bannerSize,
                         4, rgba(255, 100, 50, byteOf(200 * a)));
    if (p > 0.15 && p < 0.9) {
        // The lines grow outward from the centre to 80 percent of the text's width: half that
        // length at p = 0.25, all of it from 0.35.
        const double s = std::min(1.0, (p - 0.15) / 0.2);
        rules(f, rgba(255, 50, 50, byteOf(150 * a)), W / 2, 0.8 * w * s, y);
    }
}

void drawBossDeathAnimation(frameCtx& f, const bossSequenceView& b) {
    const auto& l = game::Layout();
    // e is the time since the death and a the same as a share of the 2.4 total.
    const double W = double(l.ScreenWidth), H = double(l.ScreenHeight), e = 2.4 - b.deathTimer, a = e / 2.4;
    ui::FlushReadableLayer(f.dst);
    if (b.deathFlashTimer > 0 && !f.r.settings.photosensitive)
        shapes::DrawRect(f.dst, rgba(255, 255, 255, byteOf(220 * b.deathFlashTimer / 0.32)), 0, 0, W, H);
    // Five rings start 0.25 apart, each growing from radius 20 to 320 over 1.2 as it fades. The
    // last runs from 1.0 to 2.2, so it ends before the sequence does.
    for (int i = 0; i < 5; ++i) {
        const double g = e - 0.25 * i;
        if (!(g > 0 && g <= 1.2)) continue;
        const double q = g / 1.2;
        shapes::DrawPolygonOutline(f.dst, withAlpha(b.deathGlowColor, byteOf(200 * (1 - q))), b.deathX, b.deathY,
                                   20 + 300 * q, 64, 0, 2);
    }
    if (a > 0.1 && a < 0.9) {
        // The veil ramps up, holds at 100 and ramps down: a = 0.2 gives 50, and so does a = 0.8.
        const double v = a < 0.3 ? 100 * (a - 0.1) / 0.2 : a > 0.7 ? 100 * (0.9 - a) / 0.2 : 100;
        shapes::DrawRect(f.dst, rgba(0, 0, 0, byteOf(v)), 0, 0, W, H);
    }
    // The banner's opacity follows the same shape inside the veil's span, so the text has a
    // darkened field behind it while it shows.
    const double d = !(a > 0.15 && a < 0.85) ? 0 : a < 0.3 ? (a - 0.15) / 0.15 : a > 0.7 ? (0.85 - a) / 0.15 : 1;
    if (d <= 0) return;
    const auto text = bannerText(f.r, b.deathName, " DESTROYED");
    const double w = ui::MeasureVaveText(text, bannerSize), y = H / 2 - 16;
    ui::DrawVaveTextGlow(f.dst, ui::FrameString(text), withAlpha(b.deathColor, byteOf(b.deathColor.A * d)), W / 2 - w / 2,
                         y, bannerSize, 4, withAlpha(b.deathGlowColor, byteOf(200 * d)));
    // The lines start at a = 0.2, a little after the text appears at 0.15; until then m is not
    // positive and they are skipped.
    if (const double m = std::min(1.0, (a - 0.2) / 0.15); m > 0)
        rules(f, withAlpha(b.deathColor, byteOf(150 * d)), W / 2, 0.8 * w * m, y);
}

}  // namespace hw::gameplay::render
