/*
 * Draws the enemies of a frame: auras, bodies with their kernels and motion trails, bosses, hit
 * flashes and swarm drones. drawEnemies walks the world's list either alone or spread over worker
 * threads, where stageEnemies works out each body and queueStagedEnemies queues the results in
 * list order. Bosses are not drawn in that pass but set aside in the boss scratch, which
 * drawBosses reads, so drawEnemies has to run first. It also leaves behind the readable enemies
 * and the flag that lets drawDaCapoFlashes return at once. Both walks must make the same
 * decisions, so a change to one belongs in the other.
 */
#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <optional>

#include "internal/data/enemies.hpp"
#include "internal/draw/catalogue.hpp"
#include "internal/render/shapes/enemy_liquid.hpp"
#include "internal/render/shapes/status_effects.hpp"
#include "internal/render/shapes/wireframe_shaders.hpp"
#include "internal/scenes/gameplay/render/enemy_reach.hpp"
#include "internal/scenes/gameplay/render/layers.hpp"
#include "internal/scenes/gameplay/render/prefetch.hpp"
#include "internal/scenes/gameplay/render/zizidu_motion.hpp"
#include "internal/scenes/gameplay/world/world.hpp"
#include "internal/ui/text.hpp"

namespace hw::gameplay::render {

namespace {

std::uint8_t scaled(std::uint8_t v, double k) { return byteOf(v * k); }

// The result is a view that borrows the definition's text; the enemy pass copies it into the
// scratch before keeping it.
std::string_view bossKey(const data::EnemyDef& d) {
    return d.Boss3DShaderID.empty() ? std::string_view(d.ID) : std::string_view(d.Boss3DShaderID);
}

// Whether the enemy's state or timers change its type's colours: most
// enemies wear them as they are.
[[gnu::always_inline]] inline bool bodyLookAltered(const Enemy& e) {
    // These tests mirror the branches of alteredBodyLook. A state handled there but not tested
    // here would leave the enemy in its plain colours.
    const auto& d = *e.Def;
    // Every test taken, none skipped: no branch for the pass to guess.
    return (e.GravitySlowed & (e.SlowTimer > 0)) | e.Phased | ((d.PhaseInterval > 0) & (e.PhaseTimer < 0.5)) |
           e.Blinking | ((d.BlinkInterval > 0) & (e.BlinkTimer < 0.5)) | (e.VulnerabilityTimer > 0);
}

// The phase and blink fades every enemy shares at a time.
struct lookFades {
    // As the sines swing, phased runs from 20 to 60, phasing from 45 to 255, blinking from 5 to 55
    // and blinkDue from 45 to 255. All depend on time alone, so one set serves a whole pass.
    std::uint8_t phased, phasing, blinking, blinkDue;
    explicit lookFades(double t)
        : phased(byteOf(40 + 20 * std::sin(12 * t))), phasing(byteOf(150 + 105 * std::sin(20 * t))),
          blinking(byteOf(30 + 25 * std::sin(18 * t))), blinkDue(byteOf(150 + 105 * std::sin(16 * t))) {}
};

// Changes are laid on in order: the slow's darkening, the phase fade, the blink fade, then the
// vulnerable tint. The blink comes after the phase and replaces its alpha, so an enemy that is
// both phased and blinking shows the blink's. A slowed body channel of 200 becomes 150.
enemyLook alteredBodyLook(const Enemy& e, const lookFades& fades) {
    const auto& d = *e.Def;
    RGBA b = fromData(d.Color), g = fromData(d.GlowColor);
    if (e.GravitySlowed && e.SlowTimer > 0) {
        b = rgba(scaled(b.R, 0.75), scaled(b.G, 0.75), scaled(b.B, 0.75), b.A);
        g = rgba(scaled(g.R, 0.65), scaled(g.G, 0.65), scaled(g.B, 0.65), g.A);
    }
    // Alphas are kept aside until the end because the colour steps rebuild or edit b and g.
    std::uint8_t a = b.A, ga = g.A;
    if (e.Phased) {
        a = ga = fades.phased;
    } else if (d.PhaseInterval > 0 && e.PhaseTimer < 0.5) {
        // The warning before a phase pulses the body alone; the glow keeps its alpha until the
        // enemy has phased.
        a = fades.phasing;
    }
    if (e.Blinking) {
        a = ga = fades.blinking;
    } else if (d.BlinkInterval > 0 && e.BlinkTimer < 0.5) {
        a = fades.blinkDue;
    }
    // Shifts the body towards orange, clamped at both ends: 230, 200, 30 becomes 255, 230, 0. The
    // glow is left as it is.
    if (e.VulnerabilityTimer > 0) {
        b.R = std::uint8_t(std::min(255, b.R + 50));
        b.G = std::uint8_t(std::min(255, b.G + 30));
        b.B = std::uint8_t(std::max(0, b.B - 40));
    }
    b.A = a;
    g.A = ga;
    return {b, g};
}

enemyLook plainBodyLook(const data::EnemyDef& d) { return {fromData(d.Color), fromData(d.GlowColor)}; }

// The silhouette and kernel colours of the body and glow colours a pass
// has met: the enemies of a type share them. Direct-mapped on the two
// colours; a clash only works them out again.
class innerColours {
public:
    struct pair {
        RGBA fill, kernel;  // the kernel's alpha is each enemy's own
    };
    // The reference points into the table, and a later call whose colours fall in the same slot
    // overwrites it; use it before asking again.
    const pair& of(const enemyLook& look) {
        // The body's four channels and the glow's first three, R lowest:
        // each colour's bytes as they lie, read whole.
        static_assert(sizeof(RGBA) == 4 && std::endian::native == std::endian::little);
        std::uint32_t body, glow;
        std::memcpy(&body, &look.body, 4);
        std::memcpy(&glow, &look.glow, 4);
        // The glow's alpha is masked off, so enemies that differ only there share an entry;
        // neither cached colour may come to depend on it. The key fills 56 bits and its top byte
        // is zero, which is why the all-ones key can mark an empty slot.
        const uint64_t key = uint64_t(body) | uint64_t(glow & 0xFFFFFFu) << 32;
        // The multiply mixes the colours into the high bits, and the shift by 58 keeps the top
        // six: an index from 0 to 63, matching the 64 slots. Changing the table's size means
        // changing the shift.
        entry& s = slots[(key * 0x9E3779B97F4A7C15ull) >> 58];
        if (s.key != key)
            s = {key, {enemySilhouetteFillColor(look.body), enemyZiziduKernelColor(look.body, look.glow, 255)}};
        return s.colours;
    }

private:
    struct entry {
        uint64_t key = ~uint64_t(0);  // no two colours give it
        pair colours;
    };
    std::array<entry, 64> slots{};
};

}  // namespace

// For one enemy by itself, so the fades are worked out on each call that needs them, where the
// pass shares one set. The enemy must have a definition.
enemyLook enemyBodyLook(const Enemy& e, double t) {
    return bodyLookAltered(e) ? alteredBodyLook(e, lookFades(t)) : plainBodyLook(*e.Def);
}

// Gathers the visible auras into one batch and draws them together. The enemy list may hold null
// and dead entries, so those are passed over before the definition is read.
void drawEnemyAuras(frameCtx& f) {
    auto* aura = shapes::Aura();
    if (aura == nullptr) return;
    aura->ResetBatch();
    for (const Enemy* e : prefetched(f.w.enemies, [](const Enemy& e) { prefetchFields(&e.Def, &e.Dead); })) {
        if (e == nullptr || e->Dead || e->Def == nullptr) continue;
        const auto kind = int64_t(e->Def->AuraType);
        // Tower-disabling and draining auras hide while their emitter is phased.
        if (kind < 1 || kind > 5 || (kind >= 4 && e->Phased)) continue;
        if (!enemyInView(f.area, *e)) continue;
        const auto pos = interpEnemyPos(*e, f.alpha);
        // The definition's radius is scaled by the world's scale here; the position is already in
        // drawing terms and is blended between ticks by f.alpha.
        aura->AddToBatch(int(kind), pos.X, pos.Y, e->Def->AuraRadius * f.w.worldScale);
    }
    aura->DrawBatch(f.dst, f.t);
}

namespace {

// What every enemy of the pass shares.
struct enemyPassShared {
    // stageEnemies gets this through a void pointer and reads it from several threads at once, so
    // it must stay unchanged and alive until the workers are done.
    frameCtx& f;
    int64_t preset;
    bool glow;
    bool cues;    // forward cues are gathered by the pass
    bool liquid;  // bodies may pour into the liquid
    // May be null; kernels are then worked out from the enemy alone, with no slot to remember a
    // heading.
    ziziduHeadings* headings;
};

// A visible kernel beside its body: the two turns come from one step.
template <class Kernel, class Look>
[[gnu::always_inline]] inline void setKernelSprite(shapes::SpriteBatch::EnemySprites& s, const Kernel& k, double rot,
                                                   geom::Vec2 pos, double size, RGBA kernelColour,
                                                   const Look& look, bool glow) {
    const double kernelRot = rot + k.rotation;
    const auto [body, kernel] = shapes::SpriteBatch::TurnsOf(rot, kernelRot);
    s.body = body;
    // Outline and kernel take opposite settings: the kernel glows when the preset's enemy glow is
    // off, and does not when it is on.
    s.glowKernel = !glow, s.kernelShape = k.shape;
    s.kx = pos.X + k.offsetX, s.ky = pos.Y + k.offsetY, s.kernelSize = k.scale * size;
    s.kernelRotation = kernelRot, s.kernelTurn = kernel;
    // The faintest of body, glow and kernel wins, so a kernel fades along with a phased or
    // blinking body: with body and glow at 40, a kernel of 180 is drawn at 40.
    s.kernelColour = withAlpha(kernelColour, std::min({look.body.A, look.glow.A, k.alpha}));
}

// A small, fast ground enemy that moved in the last tick leaves one or two
// faint ghosts behind it, so its speed reads at a glance.
[[gnu::always_inline]] inline bool wantsMotionTrail(const frameCtx& f, const Enemy& e) {
    // Size and speed here are the type's own, which makes this a cheap first test. Whether the
    // enemy really moved is settled in motionTrailOf, which may still return no ghosts.
    const auto& d = *e.Def;
    return f.quality < 2 && !d.IsBoss && d.Size < 22 && d.Speed > 45;
}

// The ghosts of a motion trail, worked out apart from their queueing so a
// spread pass works them out on its own thread.
[[gnu::always_inline]] inline motionTrail motionTrailOf(const frameCtx& f, int64_t preset, const Enemy& e,
                                                        geom::Vec2 pos, double rot, const enemyLook& look) {
    motionTrail t;
    const double m = enemyTickMotion(&e);
    const double k = enemyMotionCueStrengthForDistance(m);
    // Written as a negation so that a strength that is not a number also gives an empty trail.
    if (!(k > 0)) return t;
    const auto& d = *e.Def;
    // The second ghost is for preset 2 at quality 0 only; the rest get one.
    const int n = preset == 2 && f.quality == 0 ? 2 : 1;
    // Motion is capped at 2.42 for spacing, so a sudden jump does not fling the ghosts far behind.
    const double w = std::min(m, 2.42), c = std::cos(rot), sn = std::sin(rot);
    for (int j = 0; j < n; ++j) {
        const double faint = std::round((j == 0 ? 34 : 16) * k);
        // A ghost is never more opaque than its body, so a phased enemy is not given away by a
        // brighter trail. One that rounds to zero is dropped.
        const auto a = std::uint8_t(std::min<double>(look.body.A, faint));
        if (a == 0) continue;
        // Ghosts step straight back along the heading. For size 20 and a motion of 2, the first
        // sits 1.4 + 9.6 = 11 behind at size 12.4 and the second 2.8 + 16 = 18.8 behind at size
        // 8.8.
        const double back = 0.7 * w * (j + 1) + (0.48 + 0.32 * j) * d.Size;
        t.ghosts[t.n++] = {pos.X - c * back, pos.Y - sn * back, (j == 0 ? 0.62 : 0.44) * d.Size, withAlpha(look.glow, a)};
    }
    return t;
}

[[gnu::noinline]] void queueMotionTrail(const frameCtx& f, shapes::SpriteBatch& sprites, int64_t preset, const Enemy& e,
                                        geom::Vec2 pos, double rot, const enemyLook& look) {
    const motionTrail t = motionTrailOf(f, preset, e, pos, rot, look);
    for (int j = 0; j < t.n; ++j)
        sprites.AddFilledGlowSprite(shapes::ShapeType(e.Def->Shape), t.ghosts[j].x, t.ghosts[j].y, t.ghosts[j].size,
                                    rot, t.ghosts[j].c);
}

// One enemy's body worked out as the pass alone does it, from its look on;
// without a liquid, none is poured.
[[gnu::always_inline]] inline void queueEnemyBody(const enemyPassShared& c, shapes::SpriteBatch& sprites,
                                                  shapes::EnemyLiquidBatch* liquid, innerColours& inner,
                                                  std::optional<lookFades>& fades,
                                                  const shapes::ShapeTextureCache* spriteCache, const Enemy* e,
                                                  geom::Vec2 pos, bool trailQueued = false) {
    frameCtx& f = c.f;
    auto& scratch = f.r.res.boss;
    const auto& d = *e->Def;
    // The fades are built by the first altered enemy and reused for the rest; a pass in which none
    // is altered takes no sines.
    const auto look = bodyLookAltered(*e) ? alteredBodyLook(*e, fades ? *fades : fades.emplace(f.t)) : plainBodyLook(d);
    // A boss is only recorded here, with its look and a copy of its key, for drawBosses to draw
    // later. When the scratch is full it falls through and is drawn as a plain outlined shape,
    // counted in the stats, and holdsEveryBoss tells readers that the list is incomplete.
    if (d.IsBoss) {
        if (scratch.drawCount < int64_t(scratch.drawEnemies.size())) {
            const auto k = size_t(scratch.drawCount++);
            scratch.drawEnemies[k] = e;
            scratch.drawColors[k] = look.body;
            scratch.drawIDStrs[k].assign(bossKey(d));
            return;
        }
        ++f.r.stats.bossesAsEnemies;
        scratch.holdsEveryBoss = false;
    }
    const double rot = enemyTurnOf(f.w, *e, f.alpha);
    const auto shape = shapes::ShapeType(d.Shape);
    // Ghosts are queued ahead of their body. trailQueued is set when the staged walk has already
    // queued them, so they are not laid down twice.
    if (!trailQueued && wantsMotionTrail(f, *e)) queueMotionTrail(f, sprites, c.preset, *e, pos, rot, look);
    // The body's fill and outline share one turn, worked out once, and
    // with a kernel beside it the kernel's in the same step.
    if (!d.IsBoss && f.quality < 2) {
        // The kernel's seed, terms and heading come from one slot.
        ziziduHeadings::slot* kept = c.headings != nullptr ? &c.headings->identify(e) : nullptr;
        const uint64_t seed = kept != nullptr ? kept->identitySeed : enemyZiziduVisualSeed(e);
        // The liquid may refuse a body. If it takes it, the fill and kernel are left out and only
        // the outline below is queued, to lie over the liquid. The phase comes from the enemy's
        // seed, so it is steady from frame to frame as long as the seed is.
        const bool poured = liquid != nullptr && liquid->Add(shape, look.body, pos.X, pos.Y, d.Size, rot,
                                                              2 * pi * enemyZiziduUnit(seed ^ 0x7bd));
        if (!poured) {
            // The fill, the kernel and the outline in one go: they share
            // the body's shape, centre and turn.
            const auto& colours = inner.of(look);
            const auto k = kept != nullptr ? ziziduKernelOf(*e, *kept, c.preset, f.t)
                                           : enemyZiziduKernelMotion(e, seed, c.preset, f.t, nullptr);
            shapes::SpriteBatch::EnemySprites s;
            // The fill is drawn slightly inside the outline: 18.8 for a body of size 20.
            s.shape = shape, s.x = pos.X, s.y = pos.Y, s.fillSize = 0.94 * d.Size, s.size = d.Size;
            s.rotation = rot, s.fill = colours.fill, s.outline = look.body, s.glowOutline = c.glow;
            s.kernel = k.visible;
            if (k.visible) {
                setKernelSprite(s, k, rot, pos, d.Size, colours.kernel, look, c.glow);
            } else {
                // Flyers of a frame share their angles; a ground
                // enemy's heading is its own.
                s.body = d.IsFlying || e->Kind == enemyKind::flying ? sprites.TurnOf(rot)
                                                                     : shapes::SpriteBatch::FreshTurnOf(rot);
            }
            if (spriteCache != nullptr) sprites.AddEnemySprites(*spriteCache, s);
            return;
        }
    }
    // Reached by bodies the liquid took, by bosses that found no room in the scratch, and by
    // everything at quality 2 and above. The last get the simple sprite whatever the preset says
    // about glow.
    const shapes::SpriteBatch::Turn turned = sprites.TurnOf(rot);
    if (c.glow && f.quality < 2)
        sprites.AddGlowSprite(shape, pos.X, pos.Y, d.Size, rot, turned, look.body);
    else
        sprites.AddSimpleSprite(shape, pos.X, pos.Y, d.Size, rot, turned, look.body);
}

// The same out of line, for the few bodies the spread pass leaves to its
// ordered walk: one inline copy, the lone pass's, keeps its calls inline.
[[gnu::noinline]] void queueEnemyBodyInOrder(const enemyPassShared& c, shapes::SpriteBatch& sprites,
                                             shapes::EnemyLiquidBatch* liquid, innerColours& inner,
                                             std::optional<lookFades>& fades,
                                             const shapes::ShapeTextureCache* spriteCache, const Enemy* e,
                                             geom::Vec2 pos, bool trailQueued = false) {
    queueEnemyBody(c, sprites, liquid, inner, fades, spriteCache, e, pos, trailQueued);
}

// The spread pass's first half, over [start, end) of the list: each enemy's
// decisions and, for an ordinary body, its sprites, worked out from what no
// thread writes meanwhile. A body whose kernel slot lacks what it needs is
// left to be worked out in order, where the slot is filled as the pass alone
// would fill it; the slot's contents never change what is drawn.
void stageEnemies(void* job, int64_t start, int64_t end) {
    // Each call handles its own range and writes only staged and trails entries at those indices.
    // The colour table and fades are local, so threads share nothing they write.
    const auto& c = *static_cast<const enemyPassShared*>(job);
    const frameCtx& f = c.f;
    stagedEnemy* const staged = f.r.res.staged.get();
    motionTrail* const trails = f.r.res.trails.get();
    innerColours inner;
    std::optional<lookFades> fades;
    // Flyers of a frame share one angle: its turn is kept while it repeats.
    uint64_t lastBits = 0;
    bool turned = false;
    shapes::SpriteBatch::Turn lastTurn{};
    // The span starts at start, so the loop's own count would begin at zero; i carries the place
    // in the full list, and it moves on for skipped entries too.
    const std::span<Enemy* const> all(f.w.enemies.data() + start, size_t(end - start));
    size_t i = size_t(start);
    for (const Enemy* e : prefetched(all, [](const Enemy& e) {
             prefetchMembers<&Enemy::Def, &Enemy::PrevPos, &Enemy::GravitySlowed, &Enemy::SlowTimer,
                             &Enemy::PhaseTimer, &Enemy::Blinking, &Enemy::BlinkTimer, &Enemy::VulnerabilityTimer,
                             &Enemy::DaCapoFlash, &Enemy::FlightFacingAngle, &Enemy::HasMotionFacing,
                             &Enemy::MotionFacingAngle, &Enemy::PrevMotionFacingAngle, &Enemy::PathIndex,
                             &Enemy::PathID, &Enemy::BossDiveActive>(e);
         })) {
        const size_t at = i++;
        stagedEnemy& st = staged[at];
        // The staging array is reused between frames. Clearing the flags before the first skip
        // keeps an old body from being drawn in the place of a null or dead enemy.
        st.flags = 0;
        if (e == nullptr || e->Dead || e->Def == nullptr) continue;
        const auto& d = *e->Def;
        uint16_t flags = stagedEnemy::live | (!(e->DaCapoFlash <= 0) ? stagedEnemy::flash : 0);
        const bool inView = enemyInView(f.area, *e);
        const auto pos = interpEnemyPos(*e, f.alpha);
        st.pos = pos;
        // An enemy just outside the view can still have marks reaching into it, so it may be
        // readable without being drawn. Bosses are left out, as in the lone pass.
        if (!d.IsBoss && (inView || enemyMarksInView(f.area, *e))) {
            flags |= stagedEnemy::readable;
            st.barRows = uint8_t(healthBarRows(f.quality, *e));
        }
        // Portals and enemies out of view have no body to stage, but their flags are still stored:
        // the ordered walk needs them for flashes, readable marks and portal bosses.
        if (e->IsPortal || !inView) {
            st.flags = flags | (e->IsPortal ? stagedEnemy::portal : 0);
            continue;
        }
        flags |= stagedEnemy::inView;
        // Decided before the body is sent to the ordered walk, because that walk queues the cue
        // for those enemies as well.
        if (c.cues && enemyHasForwardCue(*e)) flags |= stagedEnemy::cue;
        const ziziduHeadings::slot* kept = c.headings != nullptr ? c.headings->kept(e) : nullptr;
        // Bosses go in order because recording them advances a shared count. An enemy without a
        // slot goes in order because giving it one writes to the shared headings.
        if (d.IsBoss || f.quality >= 2 || (c.headings != nullptr && kept == nullptr)) {
            st.flags = flags | stagedEnemy::ordered;
            continue;
        }
        const auto look = bodyLookAltered(*e) ? alteredBodyLook(*e, fades ? *fades : fades.emplace(f.t)) : plainBodyLook(d);
        const double rot = enemyTurnOf(f.w, *e, f.alpha);
        const uint64_t seed = kept != nullptr ? kept->identitySeed : enemyZiziduVisualSeed(e);
        if (c.liquid) st.liquidPhase = 2 * pi * enemyZiziduUnit(seed ^ 0x7bd);
        const auto& colours = inner.of(look);
        shapes::SpriteBatch::EnemySprites& s = st.s;
        s.shape = shapes::ShapeType(d.Shape), s.x = pos.X, s.y = pos.Y, s.fillSize = 0.94 * d.Size, s.size = d.Size;
        s.rotation = rot, s.fill = colours.fill, s.outline = look.body, s.glowOutline = c.glow;
        bool missed = false;
        // missed is set when the slot lacks what the kernel needs; k is then not to be used, which
        // is why the test for a visible kernel checks missed first.
        const auto k = kept != nullptr ? ziziduKernelIfKept(*e, *kept, c.preset, f.t, missed)
                                       : enemyZiziduKernelMotion(e, seed, c.preset, f.t, nullptr);
        // With no liquid the kernel is certain to be needed, so the whole body is left for the
        // ordered walk. With one, the rest is staged and the kernel is marked as owed, in case the
        // liquid refuses the body.
        if (missed && !c.liquid) {
            st.flags = flags | stagedEnemy::ordered;
            continue;
        }
        // s.body is the turn of rot from here on, whichever way it is worked out.
        if (!missed && k.visible) {
            s.kernel = true;
            setKernelSprite(s, k, rot, pos, d.Size, colours.kernel, look, c.glow);
        } else {
            s.kernel = false;
            uint64_t bits;
            std::memcpy(&bits, &rot, sizeof bits);
            // The turned flag is needed for the first enemy: a heading of 0.0 has all-zero bits
            // and would match the starting lastBits, taking a turn that was never worked out.
            // After that, equal bits mean the same angle and the stored turn serves again.
            if (bits != lastBits || !turned) lastBits = bits, lastTurn = shapes::SpriteBatch::FreshTurnOf(rot), turned = true;
            s.body = lastTurn;
        }
        // A body the liquid takes needs no kernel: only one it refuses is
        // worked out in order.
        flags |= stagedEnemy::sprites | (missed ? stagedEnemy::kernelOwed : 0);
        if (wantsMotionTrail(f, *e)) {
            // Stored beside the sprites under the same index. The flag is raised only when there
            // is a ghost, so the ordered walk never reads a trail left from an earlier frame.
            trails[at] = motionTrailOf(f, c.preset, *e, pos, rot, look);
            if (trails[at].n > 0) flags |= stagedEnemy::trail;
        }
        st.flags = flags;
    }
}

// What the enemy pass gathers on its way besides the bodies.
struct enemyPassGathered {
    bool flashes = false;
    size_t readableCount = 0;
    // Turns false once an enemy finds no room; the readable list is then only a part and the marks
    // choose for themselves.
    bool readableKept = true;
};

// The spread pass's second half: the staged enemies' sprites queued in the
// list's order. Apart from the lone pass, whose calls then stay inline.
[[gnu::noinline]] enemyPassGathered queueStagedEnemies(const enemyPassShared& shared, shapes::SpriteBatch& sprites,
                                                       shapes::EnemyLiquidBatch* liquid, shapes::LineBatch* cues,
                                                       const flyingAltitudeVisual& flyers, innerColours& inner,
                                                       std::optional<lookFades>& fades,
                                                       const shapes::ShapeTextureCache* spriteCache) {
    frameCtx& f = shared.f;
    auto& scratch = f.r.res.boss;
    readableEnemy* const readable = f.r.res.readable.get();
    const size_t readableRoom = f.r.res.readableCapacity, count = f.w.enemies.size();
    enemyPassGathered g;
    const stagedEnemy* const staged = f.r.res.staged.get();
    const motionTrail* const trails = f.r.res.trails.get();
    // The readable enemies' first health bar lines, summed in the list's order.
    uint32_t* const barStarts = f.r.res.barStarts.get();
    uint32_t barLines = 0;
    for (size_t i = 0; i < count; ++i) {
        const stagedEnemy& st = staged[i];
        const uint16_t flags = st.flags;
        if (!(flags & stagedEnemy::live)) continue;
        const Enemy* e = f.w.enemies[i];
        g.flashes = g.flashes || (flags & stagedEnemy::flash);
        if (flags & stagedEnemy::readable) {
            // Rows are added only for enemies that are kept, so starts and readable entries stay
            // in step when the list fills up.
            if (g.readableCount < readableRoom) {
                barStarts[g.readableCount] = barLines;
                barLines += st.barRows;
                readable[g.readableCount++] = {e, st.pos};
            } else {
                g.readableKept = false;
            }
        }
        if (flags & stagedEnemy::portal) {
            // A boss still in its portal is never put in the scratch, so the list cannot claim to
            // hold every boss.
            if (e->Def->IsBoss) scratch.holdsEveryBoss = false;
            continue;
        }
        if (!(flags & stagedEnemy::inView)) continue;
        // cues may be null, but the cue flag is set only when the pass has a batch, so the
        // dereference holds as long as shared.cues is taken from the same pointer.
        if (flags & stagedEnemy::cue) addForwardCue(f, *cues, *e, flyers, st.pos);
        if (flags & stagedEnemy::ordered) {
            queueEnemyBodyInOrder(shared, sprites, liquid, inner, fades, spriteCache, e, st.pos);
            continue;
        }
        const auto& s = st.s;
        // Ghosts reuse the body's shape, rotation and turn, and like the lone pass they go in
        // before the body.
        if (flags & stagedEnemy::trail) {
            const motionTrail& t = trails[i];
            for (int j = 0; j < t.n; ++j)
                sprites.AddFilledGlowSprite(s.shape, t.ghosts[j].x, t.ghosts[j].y, t.ghosts[j].size, s.rotation, s.body,
                                            t.ghosts[j].c);
        }
        // The liquid is asked here and not while staging, since Add changes the batch and its
        // order has to follow the list. The arguments must match those in queueEnemyBody, or a
        // body would change its look with the number of enemies.
        if (liquid != nullptr && liquid->Add(s.shape, s.outline, s.x, s.y, s.size, s.rotation, st.liquidPhase)) {
            if (shared.glow)
                sprites.AddGlowSprite(s.shape, s.x, s.y, s.size, s.rotation, s.body, s.outline);
            else
                sprites.AddSimpleSprite(s.shape, s.x, s.y, s.size, s.rotation, s.body, s.outline);
            continue;
        }
        // Refused by the liquid, its kernel still to be worked out: the body as the pass alone would go on.
        if (flags & stagedEnemy::kernelOwed) {
            // The null liquid keeps it from being offered a second time, and the true says that
            // its ghosts are already queued.
            queueEnemyBodyInOrder(shared, sprites, nullptr, inner, fades, spriteCache, e, st.pos, true);
            continue;
        }
        if (spriteCache != nullptr) sprites.AddEnemySprites(*spriteCache, s);
    }
    barStarts[g.readableCount] = barLines;
    return g;
}

}  // namespace

// before may be null; otherwise it runs exactly once, on either path, ahead of the shadows. The
// function uses the shared sprite batch and leaves it reset.
void drawEnemies(frameCtx& f, void (*before)(void*), void* beforeJob) {
    auto& sprites = *f.r.res.spriteBatch;
    auto& scratch = f.r.res.boss;
    const auto flyers = flyingAltitudeVisualState(f.quality, f.r.settings.presentationPreset, f.r.settings.photosensitive);
    const int64_t preset = f.r.settings.presentationPreset;
    const bool glow = battlefieldReadabilityStyleForPreset(preset).enemyGlow;
    auto* liquid = f.quality < 2 ? shapes::EnemyLiquid() : nullptr;
    // The flyers' shadows and the batches made ready: what the spread pass
    // reads none of, so the calling thread does it while the helpers stage.
    auto ready = [&] {
        if (before != nullptr) before(beforeJob);
        drawFlyingEnemyShadows(f, flyers);
        // Must come before any body is queued: bosses are appended to the scratch as the walk
        // meets them, and a later reset would lose them.
        f.r.res.resetBossDrawScratch();
        sprites.Reset();
        if (liquid != nullptr) liquid->Begin(f.dst, f.r.settings.photosensitive, f.t);
    };
    // Da Capo flashes are rare: their pass runs only when this one saw one.
    bool flashes = false;
    auto* cues = forwardCueBatchForEnemyPass(f);
    innerColours inner;
    const shapes::ShapeTextureCache* const spriteCache = shapes::shapeCache();
    std::optional<lookFades> fades;  // taken at the first enemy that fades
    enemyPassShared shared{f, preset, glow, cues != nullptr, liquid != nullptr, f.r.res.kernelHeadings.get()};
    // The readability marks' enemies, gathered here as the marks would
    // choose them; more than were reserved for leaves the marks to choose.
    readableEnemy* const readable = f.r.res.readable.get();
    const size_t readableRoom = f.r.res.readableCapacity;
    size_t readableCount = 0;
    bool readableKept = true;
    auto keepReadable = [&](const Enemy* e, geom::Vec2 pos) {
        if (readableCount < readableRoom)
            readable[readableCount++] = {e, pos};
        else
            readableKept = false;
    };
    const size_t count = f.w.enemies.size();
    // Only the staged walk fills barStarts, so the flag stays false on the lone path and the marks
    // cannot take old sums for this frame's.
    f.r.res.barStartsCounted = false;
    // Spreading needs a second worker, enough enemies to pay for it and staging room for the whole
    // list. A list too long for the staging falls back to the lone pass and is still drawn in
    // full.
    if (f.r.workers.count() > 1 && count >= spreadEnemyPasses && count <= f.r.res.stagedCapacity && f.quality < 2) {
        // Spread: the enemies' work on every thread, then their sprites
        // queued in the list's order, so the batches hold what the pass
        // alone would queue, in its order.
        f.r.workers.run(int64_t(count), &stageEnemies, &shared, [](void* r) { (*static_cast<decltype(ready)*>(r))(); },
                        &ready);
        // The marks read the staging and batches of their own: a helper fills
        // them while the sprites are queued.
        startStagedMarks(f);
        // Runs after the workers have finished, since it reads what they staged; liquid and
        // sprites were made ready during that run.
        const auto gathered = queueStagedEnemies(shared, sprites, liquid, cues, flyers, inner, fades, spriteCache);
        flashes = gathered.flashes, readableCount = gathered.readableCount, readableKept = gathered.readableKept;
        f.r.res.barStartsCounted = true;
    } else {
        // The lone pass has no helpers to overlap with, so everything is made ready before its
        // first body is queued.
        ready();
        for (const Enemy* e : prefetched(f.w.enemies, [](const Enemy& e) {
                 // The head's first line holds the type, position, generation and the dead, portal and phased flags.
                 prefetchMembers<&Enemy::Def, &Enemy::PrevPos, &Enemy::GravitySlowed, &Enemy::SlowTimer,
                                 &Enemy::PhaseTimer, &Enemy::Blinking, &Enemy::BlinkTimer, &Enemy::VulnerabilityTimer,
                                 &Enemy::DaCapoFlash, &Enemy::FlightFacingAngle, &Enemy::HasMotionFacing,
                                 &Enemy::MotionFacingAngle, &Enemy::PrevMotionFacingAngle, &Enemy::PathIndex,
                                 &Enemy::PathID, &Enemy::BossDiveActive>(e);
             })) {
            if (e == nullptr || e->Dead || e->Def == nullptr) continue;
            flashes = flashes || !(e->DaCapoFlash <= 0);
            const bool inView = enemyInView(f.area, *e);
            const auto pos = interpEnemyPos(*e, f.alpha);
            // Kept before the portal and view tests below, so enemies that are not drawn here can
            // still receive their marks. The staged walk follows the same order.
            if (!e->Def->IsBoss && (inView || enemyMarksInView(f.area, *e))) keepReadable(e, pos);
            if (e->IsPortal) {
                if (e->Def->IsBoss) scratch.holdsEveryBoss = false;
                continue;
            }
            if (!inView) continue;
            if (cues != nullptr && enemyHasForwardCue(*e)) addForwardCue(f, *cues, *e, flyers, pos);
            queueEnemyBody(shared, sprites, liquid, inner, fades, spriteCache, e, pos);
        }
    }
    f.r.res.readableCount = readableCount;
    f.readableKept = readableKept;
    // With a liquid, the sprites are split around it: fills and ghosts below, the liquid next,
    // outlines on top. Drawing all the sprites at once would put the outlines under the liquid
    // that should lie inside them.
    if (liquid != nullptr) {
        sprites.DrawFilledSprites(f.dst);
        liquid->Draw();
        sprites.DrawStrokeSprites(f.dst);
    } else {
        sprites.DrawFilledThenStrokes(f.dst);
    }
    sprites.Reset();
    // Cues gathered on the way are drawn after the bodies, so they lie over them. Without a batch,
    // drawForwardCues handles them in a pass of its own.
    if (cues != nullptr) {
        f.r.res.outlineBatch->Reset();
        cues->Draw(f.dst);
        cues->Reset();
    } else {
        drawForwardCues(f, flyers);
    }

    f.daCapoFlashes = flashes;
}

void drawDaCapoFlashes(frameCtx& f) {
    if (!f.daCapoFlashes) return;
    for (const Enemy* e : prefetched(f.w.enemies, [](const Enemy& e) { prefetchFields(&e.Def, &e.Dead, &e.DaCapoFlash); })) {
        if (e == nullptr || e->Dead || e->Def == nullptr || e->DaCapoFlash <= 0) continue;
        if (!enemyInView(f.area, *e)) continue;
        const auto pos = interpEnemyPos(*e, f.alpha);
        // The timer runs r from 1 at 0.6 down to 0 while the ring widens from 1.5 to 4 sizes: a
        // body of size 20 has a ring of 30 at the start, 55 at 0.3 left and nearly 80 at the end,
        // fading all the while.
        const double r = e->DaCapoFlash / 0.6, S = e->Def->Size, u = (1.5 + 2.5 * (1 - r)) * S;
        const std::uint8_t A = byteOf(255 * r);
        shapes::DrawCircleOutline(f.dst, rgba(160, 100, 255, A), pos.X, pos.Y, u, 2.5);
        shapes::DrawCircleOutline(f.dst, rgba(220, 200, 255, std::uint8_t(A / 2)), pos.X, pos.Y, 0.7 * u, 1.5);
        // The inner disc belongs to the first part only, shrinking and fading to nothing as r
        // reaches 0.4: at r = 0.7, v is 0.5, for an alpha of 100 and a radius of 0.65 sizes.
        if (r > 0.4) {
            const double v = (r - 0.4) / 0.6;
            shapes::DrawCircleFilled(f.dst, rgba(220, 180, 255, byteOf(200 * v)), pos.X, pos.Y, 1.3 * v * S);
        }
    }
}

// Draws in two walks: the bodies as one batch, then the hit rings one by one, so a ring lies over
// every drone and not only its own. Drones in state 1 are left out of both.
void drawSwarmDrones(frameCtx& f) {
    auto& sprites = *f.r.res.spriteBatch;
    sprites.Reset();
    bool any = false;
    for (const SwarmDrone* d : f.w.activeSwarmDrones) {
        if (d == nullptr || d->State == 1 || d->Owner == nullptr || d->Owner->Def == nullptr) continue;
        if (!gameplayCircleVisible(f.area, d->Pos.X, d->Pos.Y, d->Size + 24)) continue;
        any = true;
        RGBA c = fromData(d->Owner->Def->Color, 200);
        double size = d->Size;
        if (d->HitFlash > 0) {
            // A flash of 0.25 gives k = 1: fully white and half as large again. At 0.125 a channel
            // of 55 is lifted to 155 and the size grows by a quarter.
            const double k = 4 * d->HitFlash;
            auto lift = [k](std::uint8_t v) { return byteOf(v + (255 - v) * k); };
            c = rgba(lift(c.R), lift(c.G), lift(c.B), 255);
            size *= 1 + 0.5 * k;
        }
        const auto pos = interpSwarmDronePos(*d, f.alpha);
        // The slot index sets each drone's starting angle, so neighbours turn at the same rate
        // without lining up.
        const double rot = 0.7 * double(d->SlotIndex) + 3 * f.t;
        if (f.quality < 2)
            sprites.AddGlowSprite(shapetype::Diamond, pos.X, pos.Y, size, rot, c);
        else
            sprites.AddSimpleSprite(shapetype::Diamond, pos.X, pos.Y, size, rot, c);
    }
    if (any) {
        sprites.Draw(f.dst);
        sprites.Reset();
    }
    for (const SwarmDrone* d : f.w.activeSwarmDrones) {
        if (d == nullptr || d->State == 1 || d->HitFlash <= 0) continue;
        // Three sizes is the widest the ring gets, just as the flash runs out, so it is not culled
        // while part of it could show. At 0.125 left it stands at 2.25 sizes.
        if (!gameplayCircleVisible(f.area, d->Pos.X, d->Pos.Y, 3 * d->Size)) continue;
        const double h4 = 4 * d->HitFlash;
        const auto pos = interpSwarmDronePos(*d, f.alpha);  // culled where it is, drawn where its body is
        shapes::DrawCircleOutline(f.dst, rgba(255, 255, 255, byteOf(180 * h4)), pos.X, pos.Y,
                                  (1.5 + 1.5 * (1 - h4)) * d->Size, 1.5);
    }
}

// The table's radii are lower limits, for bosses whose drawn body outgrows their Size: boss_titanx
// counts as 120 at Size 100 but as 130 at Size 130. A boss whose key is not listed uses its Size,
// and a null enemy or definition gives 0.
double enemyBodyReadabilityRadius(const Enemy* e) {
    if (e == nullptr || e->Def == nullptr) return 0;
    const auto& d = *e->Def;
    if (!d.IsBoss) return d.Size;
    struct kind {
        std::string_view key;
        double radius;
    };
    static constexpr kind kinds[] = {{"boss_helix7", 90},     {"boss_titanx", 120},     {"boss_omegacore", 145},
                                     {"boss_stormwing", 100}, {"boss_dreadswarm", 120}, {"boss_nexusprime", 70},
                                     {"boss_voidkeeper", 100}};
    const auto key = bossKey(d);
    for (const auto& k : kinds)
        if (k.key == key) return std::max(d.Size, k.radius);
    return d.Size;
}

namespace {

// Line widths are multiplied by this, so they shrink as the layout scale grows: a scale of 2
// halves them. The floor of 0.25 limits the factor to 4 and keeps a zero scale from dividing.
double lineScale() { return 1 / std::max(0.25, shapes::LayoutScale()); }

// One shape in three layers, listed from the bottom up: a wide dark edge, the fill, then a thin
// bright line. The dark edge keeps the shape readable over a bright background.
void layered(drovik::Image* dst, shapes::ShapeType k, RGBA dark, RGBA fill, RGBA bright, double x, double y, double r,
             double angle, double u) {
    const shapes::ShapeLayer layers[] = {{dark, false, r, 6 * u}, {fill, true, r, 0}, {bright, false, r, 1.5 * u}};
    shapes::DrawShapeLayers(dst, k, x, y, angle, layers);
}

void drawBossSolidFallback(frameCtx& f, const Enemy& e, RGBA c, std::string_view id, double x, double y) {
    const auto& d = *e.Def;
    // Works from the readability radius and not from Size, so a listed boss keeps its bulk here
    // too: a radius of 120 gives 86.4.
    const double u = lineScale(), fr = 0.72 * enemyBodyReadabilityRadius(&e);
    const double angle = d.IsFlying ? e.FlightFacingAngle : 0.2 * f.t;
    // Integer division keeps the sums inside a byte: the fill's red runs from 18 to 33 and each
    // bright channel from 100 to 227, so the body stays dark and its line light whatever the
    // boss's colour.
    const RGBA dark = rgba(4, 7, 12, 255), fill = rgba(c.R / 16 + 18, c.G / 16 + 22, c.B / 16 + 29, 255),
               bright = rgba(c.R / 2 + 100, c.G / 2 + 100, c.B / 2 + 100, 255);
    if (id == "boss_helix7") {
        shapes::LineRun run(f.dst);
        // Two strands, set half a turn apart by i * pi, each of 15 segments running from fr above
        // the centre to fr below it. The angle makes two full turns over that height, and adding
        // the spin to it makes the helix seem to rotate.
        for (int i = 0; i < 2; ++i) {
            auto pt = [&](int j) {
                return geom::Vec2{x + 0.4 * fr * std::sin(4 * pi * j / 15 + angle + i * pi), y + fr * (2.0 * j / 15 - 1)};
            };
            for (int j = 0; j < 15; ++j) {
                const auto a = pt(j), b = pt(j + 1);
                run.Add(dark, a.X, a.Y, b.X, b.Y, 12 * u);
                run.Add(fill, a.X, a.Y, b.X, b.Y, 7 * u);
                run.Add(bright, a.X, a.Y, b.X, b.Y, 1.5 * u);
            }
        }
    } else if (id == "boss_stormwing") {
        layered(f.dst, 9, dark, fill, bright, x, y, fr, angle, u);
        layered(f.dst, 7, dark, fill, bright, x, y, 0.4 * fr, angle, u);
    } else if (id == "boss_dreadswarm") {
        layered(f.dst, 3, dark, fill, bright, x, y, 0.55 * fr, angle, u);
        for (int i = 0; i < 3; ++i) {
            // The three small bodies sit a third of a turn apart on a circle of radius fr and
            // circle the centre as angle changes.
            const double a = 2 * pi * i / 3 + angle;
            layered(f.dst, 1, dark, fill, bright, x + fr * std::cos(a), y + fr * std::sin(a), 0.2 * fr, angle, u);
        }
    } else if (id == "boss_voidkeeper") {
        for (double r : {fr, 0.55 * fr}) {
            shapes::DrawPolygonOutline(f.dst, dark, x, y, r, 64, 0, 11 * u);
            shapes::DrawPolygonOutline(f.dst, fill, x, y, r, 64, 0, 6 * u);
            shapes::DrawPolygonOutline(f.dst, bright, x, y, r, 64, 0, 1.5 * u);
        }
        layered(f.dst, 7, dark, fill, bright, x, y, 0.2 * fr, angle, u);
    } else {
        // The body's three layers and its inner ring share one turn.
        const shapes::ShapeLayer layers[] = {{dark, false, fr, 6 * u},
                                             {fill, true, fr, 0},
                                             {bright, false, fr, 1.5 * u},
                                             {withAlpha(bright, 100), false, 0.52 * fr, u}};
        shapes::DrawShapeLayers(f.dst, shapes::ShapeType(d.Shape), x, y, angle, layers);
    }
}

// Tries the wireframe shader first and falls back to solid shapes when there is none, when quality
// is 5 or above, or when the effect reports that it did not draw. One of the two therefore always
// gets its turn.
void drawBossBody(frameCtx& f, const Enemy& e, RGBA c, std::string_view id, double x, double y) {
    const auto& d = *e.Def;
    double facing = 0, bank = 0, pitch = 0.3;
    if (d.IsFlying) facing = e.FlightFacingAngle, bank = 0.6 * e.FlightBankAngle, pitch = 0.4 + e.FlightPitchOffset;
    double charge = 0.5 * double(e.BossPhase);
    // The charge time left counts down, so k climbs from 0 to 1. The test on the maximum guards
    // the division. Charge takes the larger of k and half the boss's phase, so winding up never
    // lowers it, and the shake in bank grows with k.
    if (e.BossSlamCharging && e.BossSlamMaxDur > 0) {
        const double k = 1 - e.BossSlamChargeDur / e.BossSlamMaxDur;
        charge = std::max(charge, k);
        bank += 0.08 * k * std::sin(30 * f.t);
    }
    if (auto* wire = shapes::Wireframes(); wire != nullptr && f.quality < 5) {
        // The divisor is at least 1, so a boss whose maximum is zero does not divide by zero.
        const double health = e.HP / std::max(1.0, e.MaxHP);
        if (wire->DrawBoss3DEffect(f.dst, x, y, d.Size, f.t, health, int(e.BossPhase), e.BossShieldActive,
                                   e.BossShieldAngle, c, pitch, facing, bank, charge, id))
            return;
    }
    drawBossSolidFallback(f, e, c, id, x, y);
}

void drawTitanSlam(frameCtx& f, const Enemy& e, double x, double y) {
    // The slam's reach, by phase and world scale; both the warning and the shock wave are measured
    // against it.
    const double v = f.w.worldScale * (e.BossPhase < 2 ? 150 : 200), t = f.t;
    if (e.BossSlamCharging && e.BossSlamMaxDur > 0) {
        // As m goes from 0 to 1 the warning ring closes from the full reach to 0.4 of it,
        // thickening from 2 to 4. Halfway through with a reach of 150 it stands at 105. Its alpha
        // pulses between zero and a peak that rises with m.
        const double m = 1 - e.BossSlamChargeDur / e.BossSlamMaxDur;
        const double a = std::trunc(80 + 175 * m) * (0.5 + 0.5 * std::sin(20 * m + 12 * t));
        shapes::DrawCircleOutline(f.dst, rgba(255, 60, 30, byteOf(a)), x, y, (1 - 0.6 * m) * v, 2 + 2 * m);
        shapes::DrawCircleFilled(f.dst, rgba(255, 100, 50, byteOf(60 * m)), x, y, 1.5 * e.Def->Size);
    }
    if (const double i = e.BossSlamImpact; i > 0) {
        // The impact timer falls from 0.6, so s falls from 1 and the ring grows outward: at 0.3
        // left and a reach of 150 it is at 75, with a width of 2.5. The second ring trails at 0.8
        // of that.
        const double s = i / 0.6, R = (1 - s) * v;
        shapes::DrawCircleOutline(f.dst, rgba(255, 120, 50, byteOf(255 * s)), x, y, R, 1 + 3 * s);
        shapes::DrawCircleOutline(f.dst, rgba(255, 60, 20, byteOf(150 * s)), x, y, 0.8 * R, 2 * s);
    }
}

void drawStormwingDive(frameCtx& f, const Enemy& e, double px, double py) {
    const bool diving = e.BossDiveActive && e.DiveTargetCount > 0;
    if (!(e.DiveWarningTimer > 0 || diving)) return;
    const double t = f.t, pulse = 0.7 + 0.3 * std::sin(8 * t), warn = e.DiveWarningTimer;
    // Five at most, to match the numbers array; more labels are needed before this limit can be
    // raised.
    const int64_t n = std::min<int64_t>(e.DiveTargetCount, 5);
    static constexpr std::string_view numbers[] = {"1", "2", "3", "4", "5"};
    for (int64_t k = 0; k < n; ++k) {
        // During the dive, targets already passed are dropped and the current one is drawn at full
        // strength and thicker; those still to come keep pulsing.
        if (e.BossDiveActive && k < e.DiveCurrentIdx) continue;
        const bool current = e.BossDiveActive && k == e.DiveCurrentIdx;
        double b = current ? 255 : std::trunc(200 * pulse);
        const double dw = current ? 3.5 : 2.5;
        // Marks fade in as the warning runs down from 1.5: at 0.75 left they are at half strength.
        if (warn > 0) b = std::trunc(b * (1 - warn / 1.5));
        const auto& tg = e.DiveTargets[size_t(k)];
        // The circle breathes between 27 and 43, and the 2k term puts each target out of step with
        // the next.
        const double x = tg.X, y = tg.Y, v = 35 + 8 * std::sin(6 * t + 2 * double(k));
        const RGBA c = rgba(100, 200, 255, byteOf(b)), faint = rgba(100, 200, 255, byteOf(b / 3));
        shapes::DrawCircleOutline(f.dst, c, x, y, v, dw);
        shapes::DrawCircleOutline(f.dst, faint, x, y, v + 3, dw + 2);
        shapes::DrawCircleOutline(f.dst, c, x, y, 14, 0.8 * dw);
        // The four arms run from 30 to 10 out, leaving the middle open for the dot.
        shapes::DrawLine(f.dst, c, x - 30, y, x - 10, y, 0.8 * dw);
        shapes::DrawLine(f.dst, c, x + 10, y, x + 30, y, 0.8 * dw);
        shapes::DrawLine(f.dst, c, x, y - 30, x, y - 10, 0.8 * dw);
        shapes::DrawLine(f.dst, c, x, y + 10, x, y + 30, 0.8 * dw);
        for (double sx : {-1.0, 1.0})
            for (double sy : {-1.0, 1.0}) {
                const double cx = x + sx * 0.7 * v, cy = y + sy * 0.7 * v;
                shapes::DrawLine(f.dst, c, cx, cy, cx + sx * 12, cy, 0.8 * dw);
                shapes::DrawLine(f.dst, c, cx, cy, cx, cy + sy * 12, 0.8 * dw);
            }
        shapes::DrawCircleFilled(f.dst, c, x, y, 3);
        if (e.DivingCore) shapes::DrawCircleOutline(f.dst, rgba(255, 50, 50, byteOf(0.8 * b)), x, y, v + 8, dw + 1);
        ui::DrawUITextCenteredSized(f.dst, numbers[k], int(x), int(y - v - 20), c, 22);
    }
    // The route is shown only during the warning: a line from the boss to the first target, then
    // fainter ones from target to target in dive order. Needing at least one target protects the
    // read of the first entry.
    if (warn > 0 && n > 0) {
        const double a = std::trunc(120 * pulse * (1 - warn / 1.5));
        shapes::DrawLine(f.dst, rgba(100, 200, 255, byteOf(a)), px, py, e.DiveTargets[0].X, e.DiveTargets[0].Y, 2);
        for (int64_t k = 1; k < n; ++k)
            shapes::DrawLine(f.dst, rgba(100, 200, 255, byteOf(a / 2)), e.DiveTargets[size_t(k - 1)].X,
                             e.DiveTargets[size_t(k - 1)].Y, e.DiveTargets[size_t(k)].X, e.DiveTargets[size_t(k)].Y, 1);
    }
}

void drawOmegaStasis(frameCtx& f, const Enemy& e, double x, double y) {
    if (!e.OmegaStasisActive) return;
    const double R = e.OmegaStasisRingR;
    // Fades evenly with the ring's radius: 180 at the centre, 90 at 750 and nothing from 1500 on,
    // where the choice of 0 keeps a negative value out of byteOf.
    const std::uint8_t u = R >= 1500 ? 0 : byteOf(180 * (1 - R / 1500));
    if (u == 0) return;
    shapes::DrawCircleOutline(f.dst, rgba(255, 215, 50, u), x, y, R, 3);
    shapes::DrawCircleOutline(f.dst, rgba(255, 215, 50, std::uint8_t(u / 3)), x, y, 0.97 * R, 8);
}

}  // namespace

// Reads the list that drawEnemies filled this frame; its entries are pointers into the world, so
// no enemy may be freed between the two. Colours come from the scratch, so the look is the one
// worked out in that pass, while positions are blended again here.
void drawBosses(frameCtx& f) {
    const auto& s = f.r.res.boss;
    for (int64_t j = 0; j < s.drawCount; ++j) {
        const Enemy* e = s.drawEnemies[size_t(j)];
        if (e == nullptr || e->Def == nullptr) continue;
        const auto pos = interpEnemyPos(*e, f.alpha);
        if (!gameplayCircleVisible(f.area, pos.X, pos.Y, enemyVisualReach(*e))) continue;
        const auto& id = s.drawIDStrs[size_t(j)];
        drawBossBody(f, *e, s.drawColors[size_t(j)], id, pos.X, pos.Y);
        // The attack overlays are chosen by the enemy's kind, not by the shader key that picks the
        // body, and are drawn after the body so that they lie over it.
        if (e->Kind == enemyKind::bossTitanx) drawTitanSlam(f, *e, pos.X, pos.Y);
        if (e->Kind == enemyKind::bossStormwing) drawStormwingDive(f, *e, pos.X, pos.Y);
        if (e->Kind == enemyKind::bossOmegacore) drawOmegaStasis(f, *e, pos.X, pos.Y);
    }
}

}  // namespace hw::gameplay::render
