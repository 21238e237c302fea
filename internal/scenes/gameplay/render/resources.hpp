#pragma once

// The battlefield renderer's batches and the render capacity an encounter's
// plan needs, prepared before play so that drawing never allocates.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>

#include "internal/geom/vec2.hpp"
#include "internal/render/shapes/lanes.hpp"
#include "internal/draw/primitives.hpp"
#include "internal/draw/shape_cache.hpp"
#include "internal/scenes/gameplay/world/capacity_plan.hpp"

namespace hw::gameplay {
struct World;
struct Enemy;
}  // namespace hw::gameplay

namespace hw::gameplay::render {

// What the engine's command queues and the draw scratch are sized to.
struct renderCapacity {
    int64_t vertices = 0, indices = 0, commands = 0, uniformWords = 0, drawScratchVertices = 0;
    friend bool operator==(const renderCapacity&, const renderCapacity&) = default;
};

renderCapacity renderCapacityForEncounter(const EncounterCapacityPlan& plan);

// The route layers the path cache must hold for this encounter.
int64_t routeLayerCount(const World& w);

inline constexpr int spriteBatchSprites = 3000;
inline constexpr int beamBatchLines = 200;
inline constexpr int synLineBatchLines = 500;
inline constexpr int routeLightBatchLines = 2048;
inline constexpr int outlineBatchLines = 7000;
inline constexpr int circleBatchCircles = 20000;
inline constexpr int gridBatchLines = 100;

// The boss draw scratch: filled by the enemy layer, emptied at its start.
struct bossDrawScratch {
    std::array<const Enemy*, 32> drawEnemies{};
    std::array<shapes::RGBA, 32> drawColors{};
    std::array<std::string, 32> drawIDStrs{};
    int64_t drawCount = 0;
    // Whether every boss on the field is among drawEnemies, so a later pass
    // over bosses alone may walk these instead of every enemy.
    bool holdsEveryBoss = true;
};

// What each ground enemy's kernel keeps between frames: its seed (a hash
// of its type's ID), the terms the seed alone gives (eight draws of the
// seed's mixer) and the heading for the cycle it is in, which holds for
// seconds and costs a cosine and a sine or two. A slot is picked by the
// enemy's generation and answers only for the type and generation (and
// cycle) it was filled with, so two enemies sharing one merely recompute.
class ziziduHeadings {
public:
    struct heading {
        double cs, sn;  // of the heading M
        double snTurned;  // sin(M + turn), the hull's sway
    };
    // The seed's own rates and phases, each as the motion spells it out.
    struct terms {
        double period, phase;  // 3 + 1.3 u, and the cycle's offset
        double turn;           // A = 2 pi u
        double driftX, driftY, breathe, sway, spin;
    };
    // What a slot keeps for the type and generation it was filled for:
    // the seed and its terms always, the heading for the cycle it holds.
    struct slot {
        const void* seedDef = nullptr;  // the type the seed was hashed for
        uint64_t seedGeneration = 0, identitySeed = 0;
        terms t{};
        double cycle = 0;
        heading h{};
        bool set = false, swayed = false;
    };
    // The slot of an enemy whose type is set, its seed and terms filled,
    // in one look-up: a live enemy's generation is its own, and a bare
    // record's (generation 0) seed follows from its type alone.
    // (A template only so that it reads the record where Enemy is complete.)
    template <class E>
    slot& identify(const E* e) {
        const uint64_t g = e->Generation;
        slot& h = slots[(g != 0 ? g : uint64_t(reinterpret_cast<std::uintptr_t>(e->Def) >> 4)) % slotCount];
        if (h.seedDef != e->Def || h.seedGeneration != g) [[unlikely]]
            fillIdentity(h, e);
        return h;
    }
    // enemyZiziduVisualSeed(e), hashed once a life.
    template <class E>
    uint64_t seedOf(const E* e) {
        if (e == nullptr || e->Def == nullptr) return hashSeed(e);
        return identify(e).identitySeed;
    }
    // The same without filling: the slot as it stands, or none where a
    // look-up would fill it. Several threads may ask at once while none fills.
    template <class E>
    const slot* kept(const E* e) const {
        const uint64_t g = e->Generation;
        const slot& h = slots[(g != 0 ? g : uint64_t(reinterpret_cast<std::uintptr_t>(e->Def) >> 4)) % slotCount];
        return h.seedDef == e->Def && h.seedGeneration == g ? &h : nullptr;
    }
    static const heading* keptHeading(const slot& h, double cycle, bool withSway) {
        return h.set && h.cycle == cycle && (!withSway || h.swayed) ? &h.h : nullptr;
    }
    // The heading the slot's seed and cycle give; turn is the seed's own
    // phase, and the sway is worked out only when withSway.
    static const heading& of(slot& h, double cycle, double turn, bool withSway) {
        if (!h.set || h.cycle != cycle) [[unlikely]]
            fillHeading(h, cycle);
        if (withSway && !h.swayed) [[unlikely]]
            fillSway(h, cycle, turn);
        return h.h;
    }

private:
    // A slot's misses, out of line: a cycle lasts seconds, a life longer.
    static uint64_t hashSeed(const Enemy* e);
    [[gnu::noinline]] static void fillIdentity(slot& h, const Enemy* e);
    [[gnu::noinline]] static void fillHeading(slot& h, double cycle);
    [[gnu::noinline]] static void fillSway(slot& h, double cycle, double turn);
    static constexpr size_t slotCount = 8192;
    std::array<slot, slotCount> slots{};
};

// An enemy its readability marks go to, where the enemy pass placed it.
struct readableEnemy {
    const Enemy* e = nullptr;
    geom::Vec2 pos;
};

// A fast enemy's motion trail: the ghosts queued before its body, each
// turned as the body is.
struct motionTrail {
    struct ghost {
        double x, y, size;
        shapes::RGBA c;
    };
    int n = 0;
    ghost ghosts[2];
};

// What the enemy pass spread over threads works out for one enemy, by its
// index in the list, before the pass queues its sprites in the list's order.
struct stagedEnemy {
    enum : uint16_t {
        live = 1,       // set, alive and typed
        flash = 2,      // a Da Capo flash runs
        readable = 4,   // the marks go to it
        portal = 8,
        inView = 16,
        cue = 32,       // a forward cue is drawn for it
        sprites = 64,   // s and liquidPhase hold its body's sprites
        ordered = 128,  // its body is worked out in order, as the pass alone would
        kernelOwed = 256,  // s lacks the kernel: worked out in order unless the liquid takes the body
        trail = 512,       // its motion trail's ghosts wait in the pass's trails, by the same index
    };
    shapes::SpriteBatch::EnemySprites s;
    geom::Vec2 pos;
    double liquidPhase;
    uint16_t flags;
    uint8_t barRows;  // the health bar's rows of a readable enemy
};

// Batches that live as long as the renderer and serve every encounter.
struct renderResources {
    std::unique_ptr<shapes::SpriteBatch> spriteBatch;
    std::unique_ptr<shapes::LineBatch> beamBatch, synLineBatch, outlineBatch, gridBatch;
    std::unique_ptr<shapes::RouteLightBatch> routeLightBatch;
    std::unique_ptr<shapes::CircleBatch> circleBatch;
    bossDrawScratch boss;
    std::unique_ptr<ziziduHeadings> kernelHeadings;
    // The ordinary enemies the marks go to, filled by the enemy pass;
    // sized for the plan, never grown while drawing.
    std::unique_ptr<readableEnemy[]> readable;
    size_t readableCapacity = 0, readableCount = 0;
    // The spread enemy pass's records, sized as the marks' list.
    std::unique_ptr<stagedEnemy[]> staged;
    // The staged enemies' motion trails, read only where the trail flag is set.
    std::unique_ptr<motionTrail[]> trails;
    // The spread health bars' first line for each of the marks' enemies, and one past the last.
    std::unique_ptr<uint32_t[]> barStarts;
    bool barStartsCounted = false;  // by this frame's enemy pass, for its list
    size_t stagedCapacity = 0;

    // Creates each missing batch except the grid's (made on first grid draw).
    void ensureGameplayBatches();
    // Creates the grid batch on first use.
    shapes::LineBatch& ensureGridBatch();
    void resetBossDrawScratch();
    // Empties the beam, outline and circle batches the tower passes share.
    void resetTowerPassBatches() {
        beamBatch->Reset();
        outlineBatch->Reset();
        circleBatch->Reset();
    }
};

}  // namespace hw::gameplay::render
