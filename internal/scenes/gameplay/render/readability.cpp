#include <algorithm>
#include <array>
#include <cmath>

#include "internal/data/enemies.hpp"
#include "internal/render/shapes/status_effects.hpp"
#include "internal/draw/trig.hpp"
#include "internal/scenes/gameplay/render/enemy_reach.hpp"
#include "internal/scenes/gameplay/render/layers.hpp"
#include "internal/scenes/gameplay/render/prefetch.hpp"
#include "internal/scenes/gameplay/world/world.hpp"

namespace hw::gameplay::render {

RGBA healthBarColor(double f) {
    // Chosen without a branch: neighbouring enemies' health rarely agrees.
    // A NaN is below neither bound, as before: the full bar's colour.
    static constexpr RGBA colours[3] = {{255, 50, 50, 255}, {255, 200, 0, 255}, {0, 255, 100, 255}};
    return colours[2 - int(f < 0.3) - int(f < 0.6)];
}

double guardedFraction(double value, double max) {
    // A zero or broken maximum shows an empty bar rather than NaN or infinity.
    if (!(max > 0) || !std::isfinite(value)) return 0;
    return std::clamp(value / max, 0.0, 1.0);
}

namespace {

using shapes::DrawingSin;

constexpr RGBA poison{50, 255, 50, 255}, slow{100, 200, 255, 255}, gravitySlow{180, 100, 255, 255},
    burn{255, 120, 30, 255}, suppressed{255, 220, 60, 255}, virus{255, 100, 40, 255}, speedAura{255, 120, 50, 255},
    wardenAura{80, 200, 255, 255}, menderAura{180, 255, 180, 255};

RGBA auraColor(int64_t type) {
    switch (type) {
    case 1: return speedAura;
    case 2: return wardenAura;
    case 3: return menderAura;
    case 4: return {255, 40, 80, 255};
    case 5: return {160, 80, 255, 255};
    default: return {0, 0, 0, 255};
    }
}

double frac(double v) { return v - std::floor(v); }

// Straight into the circle batch while it has room; addDisc, which draws
// a full batch first, only when it has none.
void readabilityDisc(frameCtx& f, RGBA c, double a, double x, double y, double r) {
    const RGBA k = withAlpha(c, byteOf(a));
    if (!f.r.res.circleBatch->Add(k, x, y, r)) addDisc(f, k, x, y, r);
}

// The pulses every enemy shares in a frame, taken once.
struct sharedPulses {
    static constexpr int64_t resonanceDots = 8;
    double warden, virus, virusSize;
    std::array<double, resonanceDots> resonance;

    explicit sharedPulses(double t) : warden(std::sin(4 * t)), virus(std::sin(8 * t)), virusSize(std::sin(6 * t)) {
        for (int64_t i = 0; i < resonanceDots; ++i) resonance[size_t(i)] = std::sin(6 * t + 1.2 * double(i));
    }
    double resonanceDot(double t, int64_t i) const {
        return i < resonanceDots ? resonance[size_t(i)] : std::sin(6 * t + 1.2 * double(i));
    }
};

// The status shaders, looked up once a pass.
struct statusShaders {
    shapes::StatusEffectShader* tints;
    shapes::StatusRingRenderer* rings;
};

// The small discs of an ordinary enemy's status: resonance, auras, spawns, virus.
// The position comes as two values: a pair passed whole is stored by
// halves and read back at once, and that read waits for both stores.
// Inline in the marks pass: most enemies wear none of these, and a call
// for each would save and restore its registers for nothing.
// disc(c, alpha, x, y, r) adds a disc of c at the alpha.
template <class Disc>
[[gnu::always_inline]] inline void batchEnemyEffects(frameCtx& f, const sharedPulses& pulses,
                                                     const statusShaders& status, const Enemy& e, double Px,
                                                     double Py, Disc&& disc) {
    if (f.reduced) return;
    const double t = f.t, S = e.Def->Size;
    if (auto* tints = status.tints) {
        // Poison, slow, gravity slow, burn, suppressed: one tint circle each, and a ring for two or more.
        const bool on[5] = {e.PoisonTimer > 0, e.SlowTimer > 0 && !e.GravitySlowed, e.GravitySlowed && e.SlowTimer > 0,
                            e.BurnTimer > 0 && e.BurnStacks > 0, e.Suppressed};
        static constexpr RGBA cols[5] = {poison, slow, gravitySlow, burn, suppressed};
        shapes::StatusRingEntry ring{Px, Py, S, 0, {}};
        for (int k = 0; k < 5; ++k) {
            if (!on[k]) continue;
            tints->AddCircle(k, cols[k], k == 3 ? int(e.BurnStacks) : 0, Px, Py, S);
            ring.SegColors[size_t(ring.NumSegs++)] = cols[k];
        }
        if (auto* rings = status.rings; rings != nullptr && ring.NumSegs >= 2) {
            if (f.r.statusRingCount < rings->entryCapacity()) {
                rings->AddEntry(ring);
                ++f.r.statusRingCount;
            } else {
                ++f.r.stats.statusRingsRefused;
            }
        }
    }
    if (const int64_t s = e.ResonanceStacks; s > 0) {
        const double u = 0.6 + 0.4 * DrawingSin(4 * t + 0.1 * Px), R1 = S + 4 + 8.0 * double(s) / 5;
        disc(rgba(255, 50, 200, 255), 80 + 120 * (double(s) / 5) * u, Px, Py, R1);
        if (s > 2) disc(rgba(180, 30, 255, 255), 40 + 60 * (double(s) / 5) * u, Px, Py, R1 + 6);
        for (int64_t i = 0; i < s; ++i)
            disc(rgba(255, byteOf(50 + 40 * double(i)), byteOf(200 + 11 * double(i)), 255),
                 200 * (0.7 + 0.3 * pulses.resonanceDot(t, i)), Px - 3 * double(s - 1) + 6 * double(i),
                 Py - S - 18, 2.5);
    }
    if (e.AuraSpeedBuff > 0) {
        for (int i = 0; i < 3; ++i) {
            const double m = frac(4 * t + 0.33 * i);
            disc(speedAura, 180 * (1 - m), Px - 12 * m, Py + 3 * DrawingSin(2 * i + 6 * t), 2 - 0.8 * m);
        }
        disc(speedAura, 30 * (0.6 + 0.4 * DrawingSin(5 * t + 0.1 * Px)), Px, Py, S + 3);
    }
    if (e.HasWardenShield && e.Shield > 0) disc(wardenAura, 220 * (0.7 + 0.3 * pulses.warden), Px, Py - S - 22, 2.5);
    if (e.NearWarden) disc(wardenAura, 25 * (0.5 + 0.5 * DrawingSin(3 * t + 0.1 * Py)), Px, Py, S + 4);
    if (const double iv = e.Def->SpawnMinionInterval; iv > 0 && !e.Dead && e.MinionSpawnTimer > 0 &&
                                                       e.MinionSpawnTimer <= 0.3 * iv) {
        const double q = 1 - e.MinionSpawnTimer / (0.3 * iv);
        disc(rgba(200, 180, 50, 255), 60 + 140 * q * std::abs(DrawingSin(8 * t)), Px, Py, S + 6 + 4 * q);
    }
    if (e.NearMender) {
        for (int i = 0; i < 2; ++i) {
            const double m = frac(2.5 * t + 0.5 * i);
            disc(menderAura, 200 * (1 - m), Px + 6 * DrawingSin(3 * i + 4 * t), Py - 18 * m, 1.8 - 0.6 * m);
        }
        disc(menderAura, 25 * (0.5 + 0.5 * DrawingSin(3.5 * t + 0.08 * Px)), Px, Py, S + 3);
    }
    if (e.VirusAttached) disc(virus, 120 * (0.6 + 0.4 * pulses.virus), Px, Py, S + 5 + 2 * pulses.virusSize);
    if (const auto type = int64_t(e.Def->AuraType); type != 0) {
        const double a = 0.5 + 0.5 * DrawingSin(3 * t + 0.05 * Px + 0.05 * Py);
        disc(auraColor(type), 10 + 10 * a, Px, Py, S + 6 + a);
    }
}

void arc(frameCtx& f, shapes::LineBatch& b, RGBA c, double x, double y, double r, double from, double to,
         double width) {
    // Each piece starts where the last ended: the same angle, taken once.
    const double a0 = from + (to - from) * 0 / 20;
    double x0 = x + r * std::cos(a0), y0 = y + r * std::sin(a0);
    for (int k = 0; k < 20; ++k) {
        const double a1 = from + (to - from) * (k + 1) / 20;
        const double x1 = x + r * std::cos(a1), y1 = y + r * std::sin(a1);
        addLine(f, b, c, x0, y0, x1, y1, width);
        x0 = x1, y0 = y1;
    }
}

// A boss's status arcs and shield, protection and resonance marks.
void drawBossStatus(frameCtx& f, const Enemy& e, geom::Vec2 P) {
    auto& b = *f.r.healthBarBatch;
    const double u = 1 / std::max(0.25, shapes::LayoutScale()), R = enemyBodyReadabilityRadius(&e), r0 = 8 + R;
    std::array<RGBA, 9> cols{};
    size_t n = 0;
    auto add = [&](bool on, RGBA c) {
        if (on && n < cols.size()) cols[n++] = c;
    };
    add(e.PoisonTimer > 0, poison);
    add(e.SlowTimer > 0 && !e.GravitySlowed, slow);
    add(e.GravitySlowed, gravitySlow);
    add(e.BurnTimer > 0 && e.BurnStacks > 0, burn);
    add(e.Suppressed, suppressed);
    add(e.VirusAttached, virus);
    add(e.AuraSpeedBuff > 0, speedAura);
    add(e.NearMender, menderAura);
    add(e.NearWarden || (e.HasWardenShield && e.Shield > 0), wardenAura);
    for (size_t i = 0; i < n; ++i) {
        const double from = 2 * pi * double(i) / double(n) - pi / 2;
        const double to = 2 * pi * double(i + 1) / double(n) - pi / 2 - 0.08;
        arc(f, b, withAlpha(cols[i], 190), P.X, P.Y, r0, from, to, 1.5 * u);
    }
    const double d = r0 + 7;
    const auto shield = e.Def->BossWeakness.ShieldType;
    if (shield == data::BossShieldType::Timed && e.BossShieldActive) addRing(f, b, slow, P.X, P.Y, d, 2 * u);
    if (shield == data::BossShieldType::RotatingBarrier)
        arc(f, b, slow, P.X, P.Y, d, e.BossShieldAngle - pi / 2, e.BossShieldAngle + pi / 2, 3 * u);
    if (f.in.convoy.missionActive && (e.CoopConvoyProtected || f.in.convoy.guestProtected))
        addRing(f, b, rgba(255, 190, 60, 255), P.X, P.Y, d + 5, 2 * u);
    if (e.Invulnerable && !e.IsDecoy) addRing(f, b, rgba(255, 255, 255, 200), P.X, P.Y, d + 9, 2 * u);
    for (int64_t i = 0; i < e.ResonanceStacks; ++i)
        addDisc(f, rgba(255, 70, 220, 255), P.X + 6 * (double(i) - double(e.ResonanceStacks - 1) / 2), P.Y - r0 - 26,
                2.5);
}

// An enemy's health bar rows, bottom first; returns their left edge.
[[gnu::always_inline]] inline double healthBars(int64_t quality, const Enemy& e, geom::Vec2 P,
                                                std::array<shapes::LineBatch::bar, 4>& bars, size_t& n) {
    const double hp = guardedFraction(e.HP, e.MaxHP);
    const auto& d = *e.Def;
    const double S = d.Size, L = P.X - 1.25 * S, W = 2.5 * S;
    // Only a boss's readability radius differs from its size.
    const double y0 = P.Y - (d.IsBoss ? enemyBodyReadabilityRadius(&e) : S) - 12;
    n = 0;
    bars[n++] = {rgba(40, 0, 0, 200), L + W, y0, 4};
    double row = y0 - 5;
    if (e.MaxShield > 0 && quality < 5) {
        bars[n++] = {rgba(100, 150, 255, 255), L + W * guardedFraction(e.Shield, e.MaxShield), row, 3};
        row -= 5;
    }
    if (e.MaxArmor > 0 && quality < 5)
        bars[n++] = {rgba(220, 160, 40, 255), L + W * guardedFraction(e.Armor, e.MaxArmor), row, 3};
    bars[n++] = {healthBarColor(hp), L + W * hp, y0, 4};
    return L;
}

// Inline in the marks pass, as the effects are.
[[gnu::always_inline]] inline void batchEnemyHealthBar(frameCtx& f, const Enemy& e, geom::Vec2 P) {
    if (healthBarRows(f.quality, e) == 0) return;
    std::array<shapes::LineBatch::bar, 4> bars;
    size_t n = 0;
    const double L = healthBars(f.quality, e, P, bars, n);
    addBars(f, *f.r.healthBarBatch, L, std::span(bars).first(n));
}

// The marks' health bars spread over the frame's helpers: each enemy's rows
// counted, their first lines summed in the list's order, then each enemy's
// rows written at its own lines, so the batch holds what the marks alone
// would add, in their order.
struct spreadBars {
    std::span<const readableEnemy> list;
    uint32_t* starts;
    shapes::LineBatch* batch;
    int64_t quality;
};

void countHealthBars(void* job, int64_t start, int64_t end) {
    const auto& j = *static_cast<const spreadBars*>(job);
    const auto part = j.list.subspan(size_t(start), size_t(end - start));
    size_t i = size_t(start);
    for (size_t k = 0; k < part.size(); ++k) {
        if (k + prefetchDistance < part.size())
            prefetchMembers<&Enemy::HP, &Enemy::MaxHP, &Enemy::Shield, &Enemy::MaxShield, &Enemy::Armor,
                            &Enemy::MaxArmor>(*part[k + prefetchDistance].e);
        j.starts[i++] = uint32_t(healthBarRows(j.quality, *part[k].e));
    }
}

void writeHealthBars(void* job, int64_t start, int64_t end) {
    const auto& j = *static_cast<const spreadBars*>(job);
    std::array<shapes::LineBatch::bar, 4> bars;
    for (size_t i = size_t(start); i < size_t(end); ++i) {
        const uint32_t at = j.starts[i];
        if (j.starts[i + 1] == at) continue;
        size_t n = 0;
        const double L = healthBars(j.quality, *j.list[i].e, j.list[i].pos, bars, n);
        j.batch->PutHorizontals(int(at), L, std::span(bars).first(n));
    }
}

// The health bars of the marks' list on the frame's helpers, where there are
// helpers, enough enemies and room for every bar, while the calling thread
// runs others (the marks' other batches) first: false, and nothing added nor
// run, otherwise, and the marks add the bars as they go. The batch is empty here.
template <class Others>
bool spreadHealthBars(frameCtx& f, std::span<const readableEnemy> list, Others& others) {
    auto& r = f.r;
    auto& batch = *r.healthBarBatch;
    if (r.workers.count() < 2 || list.size() < spreadEnemyPasses || list.size() > r.res.stagedCapacity ||
        r.res.barStarts == nullptr || batch.count != 0)
        return false;
    spreadBars job{list, r.res.barStarts.get(), &batch, f.quality};
    // The spread enemy pass counted them as it placed the list.
    if (!r.res.barStartsCounted) {
        r.workers.run(int64_t(list.size()), &countHealthBars, &job);
        // Each count into its first line, in the list's order.
        uint32_t at = 0;
        for (size_t i = 0; i < list.size(); ++i) {
            const uint32_t rows = job.starts[i];
            job.starts[i] = at;
            at += rows;
        }
        job.starts[list.size()] = at;
    }
    // The bars all or none.
    const uint32_t at = job.starts[list.size()];
    if (at > uint32_t(batch.maxLines)) return false;
    r.workers.run(int64_t(list.size()), &writeHealthBars, &job, [](void* o) { (*static_cast<Others*>(o))(); }, &others);
    return batch.Take(int(at));
}

// Asks for the fields an ordinary enemy's marks read; the type's line holds the health too.
// Inline in the marks pass, as the marks are.
[[gnu::always_inline]] inline void askMarkFields(const Enemy& e) {
    prefetchMembers<&Enemy::Def, &Enemy::Shield, &Enemy::MaxShield, &Enemy::Armor, &Enemy::MaxArmor,
                    &Enemy::PoisonTimer, &Enemy::SlowTimer, &Enemy::GravitySlowed, &Enemy::BurnTimer,
                    &Enemy::BurnStacks, &Enemy::Suppressed, &Enemy::ResonanceStacks, &Enemy::AuraSpeedBuff,
                    &Enemy::HasWardenShield, &Enemy::NearWarden, &Enemy::MinionSpawnTimer, &Enemy::NearMender,
                    &Enemy::VirusAttached>(e);
}

// The discs an enemy's effects add at most.
uint64_t mostEffectDiscs(const Enemy& e) { return 14 + uint64_t(std::max<int64_t>(e.ResonanceStacks, 0)); }

// The marks' batches emptied, as every marks pass starts.
void resetMarkBatches(frameCtx& f) {
    f.r.healthBarBatch->Reset();
    f.r.res.circleBatch->Reset();
    if (auto* tints = shapes::StatusEffects()) tints->Reset();
    if (auto* rings = shapes::StatusRings()) rings->Reset();
    f.r.statusRingCount = 0;
}

// On a helper: the readable enemies' marks in the staging's order, as the
// marks add them, up to the first that might not fit its batches (where
// the marks would draw a full batch), which the marks then go on from.
void markStaged(void* job, int64_t, int64_t) {
    frameCtx& f = *static_cast<frameCtx*>(job);
    auto& bars = *f.r.healthBarBatch;
    auto& circles = *f.r.res.circleBatch;
    resetMarkBatches(f);
    const sharedPulses pulses(f.t);
    const statusShaders status{shapes::StatusEffects(), shapes::StatusRings()};
    // Room is checked before each enemy: a disc never fails here.
    auto disc = [&circles] [[gnu::always_inline]] (RGBA c, double alpha, double x, double y, double r) {
        (void)circles.Add(withAlpha(c, byteOf(alpha)), x, y, r);
    };
    const stagedEnemy* const staged = f.r.res.staged.get();
    Enemy* const* const enemies = f.w.enemies.data();
    const size_t count = f.w.enemies.size();
    size_t marked = 0;
    std::array<shapes::LineBatch::bar, 4> rows;
    for (size_t i = 0; i < count; ++i) {
        if (i + prefetchDistance < count && (staged[i + prefetchDistance].flags & stagedEnemy::readable))
            askMarkFields(*enemies[i + prefetchDistance]);
        const stagedEnemy& st = staged[i];
        if (!(st.flags & stagedEnemy::live) || !(st.flags & stagedEnemy::readable)) continue;
        const Enemy& e = *enemies[i];
        if (uint64_t(circles.maxCircles - circles.count) < mostEffectDiscs(e) ||
            bars.maxLines - bars.count < int(st.barRows))
            break;
        batchEnemyEffects(f, pulses, status, e, st.pos.X, st.pos.Y, disc);
        if (healthBarRows(f.quality, e) != 0) {
            size_t n = 0;
            const double L = healthBars(f.quality, e, st.pos, rows, n);
            (void)bars.AddHorizontals(L, std::span(rows).first(n));
        }
        ++marked;
    }
    f.marksDone = marked;
}

}  // namespace

void startStagedMarks(frameCtx& f) {
    auto& r = f.r;
    // Every readable enemy has its place in the marks' list.
    if (r.workers.count() < 2 || f.w.enemies.size() > r.res.readableCapacity || r.res.staged == nullptr ||
        r.healthBarBatch == nullptr || r.res.circleBatch == nullptr)
        return;
    f.marksStarted = true;
    f.marksDone = 0;
    r.workers.start(1, &markStaged, &f);
}

void drawEnemyReadabilityHUD(frameCtx& f, bool bosses) {
    auto& bars = *f.r.healthBarBatch;
    auto& circles = *f.r.res.circleBatch;
    // What the helper marked is kept; the rest follows in the list's order.
    size_t premarked = 0;
    if (!bosses && f.marksStarted) {
        f.r.workers.finish();
        f.marksStarted = false;
        if (f.readableKept) {
            premarked = f.marksDone;
        } else {
            resetMarkBatches(f);
        }
    } else {
        resetMarkBatches(f);
    }
    auto* tints = shapes::StatusEffects();
    auto* rings = shapes::StatusRings();
    const auto& a = f.area;
    const sharedPulses pulses(f.t);
    const statusShaders status{tints, rings};
    auto disc = [&f] [[gnu::always_inline]] (RGBA c, double alpha, double x, double y, double r) {
        readabilityDisc(f, c, alpha, x, y, r);
    };
    // Inline: in the loop over thousands of enemies a call would save and
    // restore its registers at every one.
    auto marks = [&] [[gnu::always_inline]] (const Enemy& e, geom::Vec2 P) {
        if (bosses)
            drawBossStatus(f, e, P);
        else
            batchEnemyEffects(f, pulses, status, e, P.X, P.Y, disc);
        batchEnemyHealthBar(f, e, P);
    };
    auto mark = [&](const Enemy* e) {
        if (e == nullptr || e->Dead || e->Def == nullptr || e->Def->IsBoss != bosses || !enemyMarksInView(a, *e)) return;
        marks(*e, interpEnemyPos(*e, f.alpha));
    };
    // The bosses the enemy layer kept, in the field's order, when it kept
    // them all: thousands of other records stay untouched.
    const auto& kept = f.r.res.boss;
    if (bosses && kept.holdsEveryBoss) {
        for (int64_t j = 0; j < kept.drawCount; ++j) mark(kept.drawEnemies[size_t(j)]);
    } else if (!bosses && f.readableKept) {
        // The enemy pass chose them and placed them: only their marks are left.
        const std::span<const readableEnemy> list =
            std::span<const readableEnemy>(f.r.res.readable.get(), f.r.res.readableCount).subspan(premarked);
        // Bars and the other marks fill batches of their own, drawn after
        // the pass: with every bar already in, the rest follow alone.
        auto effects = [&] {
            for (size_t i = 0; i < list.size(); ++i) {
                if (i + prefetchDistance < list.size()) askMarkFields(*list[i + prefetchDistance].e);
                batchEnemyEffects(f, pulses, status, *list[i].e, list[i].pos.X, list[i].pos.Y, disc);
            }
        };
        // The spread bars count from the list's first: only a whole list goes there.
        if (premarked != 0 || !spreadHealthBars(f, list, effects)) {
            for (size_t i = 0; i < list.size(); ++i) {
                if (i + prefetchDistance < list.size()) askMarkFields(*list[i + prefetchDistance].e);
                marks(*list[i].e, list[i].pos);
            }
        }
    } else {
        // The boss pass reads little of the many other enemies.
        for (const Enemy* e : prefetched(f.w.enemies, [bosses](const Enemy& e) {
                 prefetchFields(&e.Def, &e.Dead, &e.IsPortal, &e.Pos, &e.PrevPos, &e.HasPrevPos);
                 if (!bosses) askMarkFields(e);
             }))
            mark(e);
    }
    if (tints != nullptr) {
        f.r.stats.tintedDrawsRefused = int64_t(tints->Dropped() - f.r.tintDropsAtEntry);
        tints->Draw(f.dst, f.t);
    }
    if (rings != nullptr && !f.medium) rings->Draw(f.dst, f.t);
    circles.Draw(f.dst);
    circles.Reset();
    bars.Draw(f.dst);
    bars.Reset();
}

}  // namespace hw::gameplay::render
