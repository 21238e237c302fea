/*
 * Draws the layers behind the battle: depth washes, the scrolling grid, the music waveform, hazard
 * zones and the cached route image. Each drawing function takes the frame context and reads its
 * settings, world and time from there. Layers whose resource is absent are skipped. The wash and
 * grid geometry is computed apart from the drawing, from plain numbers.
 */
#include <cmath>

#include "internal/game/layout.hpp"
#include "internal/draw/catalogue.hpp"
#include "internal/scenes/gameplay/render/layers.hpp"
#include "internal/scenes/gameplay/handles/scene_view.hpp"
#include "internal/scenes/gameplay/world/world.hpp"
#include "internal/ui/text.hpp"

namespace hw::gameplay::render {

// Places both washes as fractions of the given area, so they scale with it.
depthWashes battlefieldDepthWashes(bool photosensitive, double x, double y, double w, double h) {
    depthWashes d;
    d.first = {x + 0.48 * w, y + 0.48 * h, 0.54 * w, 0.52 * h, rgba(5, 30, 48, 104)};
    d.second = {x + 0.79 * w, y + 0.26 * h, 0.36 * w, 0.38 * h, rgba(31, 8, 43, 52)};
    if (photosensitive) {
        // Photosensitive mode keeps 72 percent of the opacity, taking 104 to about 75 and 52 to
        // about 37.
        d.first.Color.A = byteOf(d.first.Color.A * 0.72);
        d.second.Color.A = byteOf(d.second.Color.A * 0.72);
    }
    return d;
}

void drawBattlefieldDepth(frameCtx& f) {
    if (!f.r.depthPlate) return;
    const auto d = battlefieldDepthWashes(f.r.settings.photosensitive, f.area.x, f.area.y, f.area.w, f.area.h);
    f.r.depthPlate->Draw(f.dst, d.first, d.second);
}

int gridLines(double screenW, double screenH, double gridOffset, std::span<double> xs, std::span<double> ys,
              int& nx, int& ny) {
    // Only the part of the offset within one 80-unit cell matters, since the pattern repeats. An
    // offset of 100 gives 20 before snapping, so the rows start at -20; the columns do not scroll.
    const double o = snapGridDrawCoord(std::fmod(gridOffset, 80));
    nx = ny = 0;
    for (double x = 0; x < screenW + 80 && size_t(nx) < xs.size(); x += 80) xs[size_t(nx++)] = x;
    // The extra cell past the screen covers the gap left by starting above it. The size check
    // stops at the end of the caller's array.
    for (double y = -o; y < screenH + 80 && size_t(ny) < ys.size(); y += 80) ys[size_t(ny++)] = y;
    return nx + ny;
}

void drawGrid(frameCtx& f) {
    const auto& l = game::Layout();
    const double sw = double(l.ScreenWidth), sh = double(l.ScreenHeight);
    std::array<double, 64> xs{}, ys{};
    int nx = 0, ny = 0;
    gridLines(sw, sh, f.p.gridOffset, xs, ys, nx, ny);
    auto& b = f.r.res.ensureGridBatch();
    // The batch is reused between frames, so the previous lines have to go first.
    b.Reset();
    const RGBA c = rgba(18, 28, 45, 255);
    for (int i = 0; i < nx; ++i) addLine(f, b, c, xs[size_t(i)], 0, xs[size_t(i)], sh, 1);
    for (int i = 0; i < ny; ++i) addLine(f, b, c, 0, ys[size_t(i)], sw, ys[size_t(i)], 1);
    b.Draw(f.dst);
}

void drawWaveform(frameCtx& f) {
    if (f.in.waveformAudio == nullptr) return;
    f.r.ensureWaveform();
    if (!f.r.waveform) return;
    // The music runs backwards through a rewind, on the guest as on the host.
    f.r.waveform->SetReversed(f.in.reprise != nullptr && f.in.reprise->RewindActive);
    f.r.waveform->SetPalette(f.in.waveformPalette);
    // The half-scale band is rendered into its buffer by the update, then
    // stretched; a renderer no update prepares (the versus pair's other
    // arena) renders it here.
    if (f.r.waveformBuffered != nullptr && !f.r.waveformPreparedByUpdate) {
        const auto& l = game::Layout();
        f.r.waveformBuffered->Prepare(f.in.waveformAudio, int(l.ScreenWidth), int(l.ScreenHeight), f.t);
        ++f.r.waveformPreparations;
    }
    f.r.waveform->Draw(f.dst, f.in.waveformAudio, f.t);
}

void drawHazards(frameCtx& f) {
    const double t = f.t;
    for (const auto& h : f.w.hazards) {
        if (h.Type != data::HazardType::EMPZone) continue;
        // The fill pulses between an alpha of about 12 and 30.
        shapes::DrawFilledPolygon(f.dst, rgba(0, 255, 255, byteOf(30 * (0.7 + 0.3 * std::sin(3 * t)))), h.X, h.Y,
                                  h.Radius, 64, 0);
        shapes::DrawPolygonOutline(f.dst, rgba(0, 255, 255, 100), h.X, h.Y, h.Radius, 64, 0, 2);
        for (int j = 0; j < 6; ++j) {
            // Six dots sit 60 degrees apart and circle together. Their distance swings between 0
            // and 0.8 of the radius, so their centres stay inside the zone.
            const double a = 2 * t + j * pi / 3, d = (0.4 + 0.4 * std::sin(j + 1.5 * t)) * h.Radius;
            shapes::DrawFilledPolygon(f.dst, rgba(255, 255, 255, 255), h.X + std::cos(a) * d, h.Y + std::sin(a) * d,
                                      2, 64, 0);
        }
        ui::DrawUITextSized(f.dst, "EMP ZONE", int(h.X - 40), int(h.Y - h.Radius - 20), 18, rgba(0, 255, 255, 255));
    }
}

void drawPath(frameCtx& f) {
    if (f.r.routeCache) f.dst->DrawImage(f.r.routeCache, nullptr);
}

}  // namespace hw::gameplay::render
