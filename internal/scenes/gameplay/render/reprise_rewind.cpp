/*
 * Plays back a rewind by drawing recorded snapshots in place of the live battlefield. A pair of
 * snapshots and a blend factor are picked for the frame; towers and poison clouds come from the
 * first, while enemies slide from the first towards the second. Route and core markings follow,
 * and the tinted overlay with its countdown goes on top. The scratch object carries the lookup
 * table and counter text between calls, and its preparation should run before the first rewind
 * frame so that tables and text are ready. The sprite batch is shared, so it is reset around each
 * use.
 */
#include "internal/scenes/gameplay/render/reprise_rewind.hpp"

#include <algorithm>
#include <cmath>

#include "internal/data/escalation.hpp"
#include "internal/data/enemies.hpp"
#include "internal/game/layout.hpp"
#include "internal/render/shapes/enemy_liquid.hpp"
#include "internal/scenes/gameplay/render/layers.hpp"
#include "internal/scenes/gameplay/reprise/presentation.hpp"
#include "internal/scenes/gameplay/reprise/reprise.hpp"
#include "internal/scenes/gameplay/towers/tower.hpp"
#include "internal/scenes/gameplay/handles/scene_view.hpp"
#include "internal/scenes/gameplay/world/world.hpp"
#include "internal/ui/vave.hpp"

namespace hw::gameplay::render {

namespace {

constexpr std::string_view title = "ARIA: REPRISE";
constexpr double titleSize = 18, titleThickness = 2, counterSize = 28, counterThickness = 3, labelSize = 14;
constexpr double barHeight = 40;
constexpr RGBA repriseRewindCyan{0, 255, 255, 255}, amber{255, 190, 60, 255};
constexpr RGBA poisoned{50, 255, 50, 255}, slowed{100, 200, 255, 255};
// Mixed into an enemy's visual seed before the liquid phase is derived from it.
constexpr uint64_t liquidSalt = 0x7bd;
// The fill is slightly smaller than the outline: an enemy of size 10 is filled at 9.4.
constexpr double filledGlowScale = 0.94;

}  // namespace

void prepareReprisePresentation(rewindScratch& scratch, const sceneView& s) {
    // A negative capacity is raised to 0 before the cast, since as a size_t it would turn into an
    // enormous count.
    scratch.lookup.prepare(size_t(std::max<int64_t>(s.world().capacityPlan.RepriseEnemies, 0)));
    prepareRewindCounters(scratch.counter);
    ui::PrewarmVaveText(title, titleSize);
    // Covers 0.0 to 8.0 seconds in tenths. Counting in integers avoids accumulated rounding error,
    // and the overlay formats its value with the same function, so the texts match.
    for (int i = 0; i <= 80; ++i) {
        std::string probe;
        probe.reserve(32);
        appendRewindCounter(probe, double(i) / 10);
        ui::PrewarmVaveText(cachedRewindCounter(probe), counterSize);
    }
    for (const data::CorruptionEffectDef& e : data::CorruptionEffects()) ui::PrewarmVaveText(e.Name, labelSize);
    ui::PrewarmVaveText("SECOND WIND!", labelSize);
}

// Poison wins over slowing, and a gravity slow counts only while SlowTimer runs, halving the
// channels (200 becomes 100). The definition's alpha is kept in all cases. e.Def must not be null;
// drawRewindEnemies skips such enemies first.
RGBA rewindEnemyColor(const EnemySnapshot& e) {
    const data::Color c = e.Def->Color;
    if (e.PoisonTimer > 0) return withAlpha(poisoned, c.A);
    if (e.GravitySlowed && e.SlowTimer > 0) return rgba(c.R / 2, c.G / 2, c.B / 2, c.A);
    if (e.SlowTimer > 0) return withAlpha(slowed, c.A);
    return fromData(c);
}

// Turns the short way round, because the inner remainder brings the difference into -pi..pi. From
// 3 to -3 the raw difference is -6 but the turn is about 0.28, so t = 0.25 gives about 3.07,
// whereas a plain blend would swing back to 1.5. The outer remainder wraps the result again.
double blendRewindAngle(double r, double target, double t) {
    return std::remainder(std::remainder(target - r, 2 * pi) * t + r, 2 * pi);
}

// Returns true whenever a rewind is active, even if no snapshot is available and nothing gets
// drawn; false means there is no rewind to show.
bool drawRepriseRewind(frameCtx& f, const RepriseState* st, rewindScratch& scratch) {
    if (st == nullptr || !st->RewindActive) return false;
    const auto [a, b, t] = getRewindFrame(st);
    if (a == nullptr) return true;
    auto& sprites = *f.r.res.spriteBatch;
    sprites.Reset();
    // Rotation comes from the snapshot, but position and definition are read through the tower
    // pointer, so that tower must still exist while the snapshot is played.
    for (const TowerSnapshot& ts : a->Towers.view()) {
        const data::TowerDef* d = towerDef(ts.Tower);
        if (d == nullptr) continue;
        sprites.AddTowerSprite(shapes::ShapeType(d->Shape), ts.Tower->Pos.X, ts.Tower->Pos.Y, d->Size, ts.Rotation,
                               fromData(d->Color));
    }
    sprites.DrawTowerSprites(f.dst);
    sprites.Reset();

    if (shapes::CircleBatch* circles = f.r.res.circleBatch.get(); circles != nullptr) {
        circles->Reset();
        for (const PoisonCloudSnapshot& c : a->PoisonClouds.view()) {
            // Swings between 40 and 120. In a cloud's last second it also scales with the time
            // left: 100 at 0.5 s becomes 50.
            double alpha = std::trunc(80 + 40 * std::sin(4 * f.t));
            if (c.Duration < 1) alpha = std::trunc(alpha * c.Duration);
            // A refused cloud means the batch has no room: what is queued gets drawn, the batch is
            // emptied and the same cloud is added again, so it is not skipped.
            if (!circles->Add(fromData(c.Color, byteOf(alpha)), c.Pos.X, c.Pos.Y, c.Radius)) {
                circles->Draw(f.dst);
                circles->Reset();
                (void)circles->Add(fromData(c.Color, byteOf(alpha)), c.Pos.X, c.Pos.Y, c.Radius);
            }
        }
        circles->Draw(f.dst);
        circles->Reset();
    }

    // Drawing order is layering: enemies cover the towers and clouds, and the overlay must come
    // last to tint everything beneath it. b may be null here, a may not.
    drawRewindEnemies(f, *a, b, t, scratch);
    drawRouteZizidues(f, true);
    drawCoreHealthBars(f);
    drawRewindOverlay(f, *st, rewindProgress(*st), scratch);
    return true;
}

void drawRewindEnemies(frameCtx& f, const GameSnapshot& a, const GameSnapshot* b, double t, rewindScratch& scratch) {
    auto& sprites = *f.r.res.spriteBatch;
    sprites.Reset();
    shapes::EnemyLiquidBatch* liquid = shapes::EnemyLiquid();
    if (liquid != nullptr) liquid->Begin(f.dst, f.r.settings.photosensitive, f.t);

    repriseKeyMap<repriseSnapPos>& lookup = scratch.lookup;
    const bool blend = b != nullptr;
    // Indexes the second snapshot by Generation, so an enemy is matched by identity and not by its
    // place in the list. Dead entries are left out, and an enemy without a match keeps its
    // position from a.
    if (blend) {
        lookup.clear();
        for (const EnemySnapshot& e : b->Enemies.view()) {
            if (e.Dead) continue;
            (void)lookup.put(e.Generation, {e.Pos.X, e.Pos.Y, e.MotionFacingAngle, e.FlightFacingAngle,
                                            e.HasMotionFacing});
        }
    }

    for (const EnemySnapshot& e : a.Enemies.view()) {
        if (e.Dead || e.Def == nullptr) continue;
        const data::EnemyDef& d = *e.Def;
        const repriseSnapPos* older = blend ? lookup.find(e.Generation) : nullptr;
        double x = e.Pos.X, y = e.Pos.Y;
        // At t = 0 the enemy stands where a has it, at t = 1 where b has it: from 100 to 80 with t
        // = 0.25 gives 95.
        if (older != nullptr) {
            x += (older->X - x) * t;
            y += (older->Y - y) * t;
        }
        const RGBA c = rewindEnemyColor(e);
        double r;
        // The order of these cases matters: the flying kind spins with the clock before the
        // definition's IsFlying flag is looked at. Enemies with no recorded facing turn slowly at
        // 0.5 radians per second.
        if (e.Kind == enemyKind::flying) {
            r = 3 * f.t;
        } else if (d.IsFlying) {
            r = e.FlightFacingAngle;
            if (older != nullptr) r = blendRewindAngle(r, older->FlightFacingAngle, t);
        } else if (e.HasMotionFacing) {
            r = e.MotionFacingAngle;
            // Both snapshots need a valid facing to blend; otherwise the angle from a is used
            // unchanged.
            if (older != nullptr && older->HasMotionFacing) r = blendRewindAngle(r, older->MotionFacingAngle, t);
        } else {
            r = 0.5 * f.t;
        }
        const auto shape = shapes::ShapeType(d.Shape);
        // Bosses, portals and quality levels from 2 up get no body fill, only the glowing outline.
        const bool eligible = !d.IsBoss && !e.IsPortal && f.quality < 2;
        bool poured = false;
        if (eligible && liquid != nullptr) {
            // Seeded by definition and Generation, so an enemy keeps the same phase from frame to
            // frame.
            const double phase = 2 * pi * enemyZiziduUnit(enemyZiziduVisualSeedForIdentity(d.ID, e.Generation) ^ liquidSalt);
            poured = liquid->Add(shape, c, x, y, d.Size, r, phase);
        }
        // Fallback when there is no liquid batch or it refused this enemy. The fill is a darkened
        // version of the colour: white becomes 55, 58, 75, so no channel can overflow a byte.
        if (eligible && !poured) {
            const RGBA fill = rgba(uint8_t(c.R / 5 + 4), uint8_t(c.G / 5 + 7), uint8_t(c.B / 4 + 12), c.A);
            sprites.AddFilledGlowSprite(shape, x, y, filledGlowScale * d.Size, r, fill);
        }
        sprites.AddGlowSprite(shape, x, y, d.Size, r, c);
    }
    // The liquid goes between the two sprite passes so that outlines stay visible over it.
    if (liquid != nullptr) {
        sprites.DrawFilledSprites(f.dst);
        liquid->Draw();
        sprites.DrawStrokeSprites(f.dst);
    } else {
        sprites.Draw(f.dst);
    }
    sprites.Reset();
}

void drawRewindOverlay(frameCtx& f, const RepriseState& st, double progress, rewindScratch& scratch) {
    const auto& l = game::Layout();
    const double W = double(l.ScreenWidth), H = double(l.ScreenHeight), time = f.t;
    // The tint's alpha swings between 20 and 60.
    shapes::DrawRect(f.dst, withAlpha(repriseRewindCyan, byteOf(20 * std::sin(8 * time) + 40)), 0, 0, W, H);
    // Shows a thin scan line during one in three sixtieths of a second; fmod wraps it to the top
    // once it passes the bottom.
    if (int64_t(60 * time) % 3 == 0)
        shapes::DrawRect(f.dst, withAlpha(repriseRewindCyan, 30), 0, std::fmod(347.3 * time, H), W, 2);
    shapes::DrawRect(f.dst, {0, 0, 0, 120}, 0, 0, W, barHeight);
    shapes::DrawRect(f.dst, {0, 0, 0, 120}, 0, H - barHeight, W, barHeight);

    scratch.counter.clear();
    // The counter shows recorded game time, not playback time: progress 0.5 of a 6 second span
    // reads as 3 seconds.
    appendRewindCounter(scratch.counter, progress * st.RewindGameDur);
    std::string_view counter = cachedRewindCounter(scratch.counter);
    if (counter.empty()) counter = scratch.counter;  // a rewind beyond the prepared tenths

    // The pulse runs from 0.4 to 1, and the title follows at four fifths of it, so it stays dimmer
    // than the counter.
    const double pulse = 0.7 + 0.3 * std::sin(6 * time), m = 0.8 * pulse;
    // Centres the text block vertically: title 18, gap 12 and counter 28 make 58, half of which is
    // 29.
    const double top = H / 2 - 29;
    double w = ui::MeasureVaveText(title, titleSize);
    ui::DrawVaveTextGlow(f.dst, title, withAlpha(amber, byteOf(255 * m)), W / 2 - w / 2, top, titleSize,
                         titleThickness, withAlpha(amber, byteOf(100 * m)));
    // Measured again because the counter's width differs from the title's and changes with its
    // digits.
    w = ui::MeasureVaveText(counter, counterSize);
    ui::DrawVaveTextGlow(f.dst, counter, withAlpha(repriseRewindCyan, byteOf(255 * pulse)), W / 2 - w / 2, top + titleSize + 12,
                         counterSize, counterThickness, withAlpha(repriseRewindCyan, byteOf(150 * pulse)));
}

}  // namespace hw::gameplay::render
