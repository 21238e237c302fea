/*
 * Declares the uniform blocks, the per-frame storage and the three renderers, with their Init
 * functions and accessors. The aura and status effect shaders build on effectObject, which carries
 * their uniforms, while the ring renderer works through a plain line batch. An Init function must
 * succeed before its accessor is of use. All three follow the same cycle: reset, add, draw.
 */
#pragma once

// What affects an enemy: support auras (one batch of instance quads),
// status auras (rectangles of up to 48 circles of one effect) and the ring
// of coloured arcs around enemies with more than one status.

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "internal/draw/effect.hpp"
#include "internal/draw/primitives.hpp"

namespace hw::shapes {

// Passed to the shader as raw floats, so the order of the fields is part of the contract with it.
struct auraUniforms {
    float Time, CenterX, CenterY, Radius, ColorR, ColorG, ColorB, AuraType;
};
struct auraBatchedUniforms {
    float Time;
};

class AuraShader : public effectObject<auraUniforms> {
public:
    // Does nothing while there is no batch, as do AddToBatch and DrawBatch.
    void ResetBatch() {
        if (batch) batch->Reset();
    }
    void AddToBatch(int auraType, double x, double y, double r);
    void DrawBatch(drovik::Image* dst, double time);

    std::unique_ptr<drovik::Shader> batchShader;
    std::unique_ptr<ShaderBatch> batch;
    auraBatchedUniforms batchUniforms{};
    std::int64_t batchDwords = 1;
};

struct statusEffectUniforms {
    float Time, EffectType, ColorR, ColorG, ColorB, CircleCount;
    std::array<float, 48> CirclesX, CirclesY, CirclesR, BurnStacks;
};
// 6 single floats plus 4 arrays of 48 make 198; the check catches padding or a changed array size.
static_assert(sizeof(statusEffectUniforms) == 198 * 4);

// Parallel arrays: index i describes one circle in all four, and only the first count entries are
// valid.
struct statusEffectGroup {
    std::array<float, 48> xs{}, ys{}, rs{}, burnStacks{};
    RGBA col;
    int count = 0;
};

class StatusEffectShader : public effectObject<statusEffectUniforms> {
public:
    void Reset();
    void AddCircle(int group, RGBA c, int burnStacks, double x, double y, double r);
    void Draw(drovik::Image* dst, double time);

    // The index is not checked and must be 0 to 4.
    const statusEffectGroup& groupAt(int i) const { return groups[static_cast<size_t>(i)]; }
    // Circles refused because their group already held 48 this frame.
    std::uint64_t Dropped() const { return dropped; }
    int rectanglesDrawn = 0;  // in the last Draw

private:
    void drawBatch(drovik::Image* dst, const statusEffectGroup& g, int start, int end);

    // A circle's position in this array is its effect: Draw sends the index plus one as
    // EffectType.
    std::array<statusEffectGroup, 5> groups;
    std::uint64_t dropped = 0;
};

struct StatusRingEntry {
    double X = 0, Y = 0, R = 0;
    // Draw skips values of zero or less and uses at most five.
    int NumSegs = 0;
    std::array<RGBA, 5> SegColors{};
};

class StatusRingRenderer {
public:
    StatusRingRenderer();
    void Reset() { entries.clear(); }
    void AddEntry(const StatusRingEntry& e) { entries.push_back(e); }
    void Draw(drovik::Image* dst, double time);
    void trimEncounterMemory();
    // Only ever grows the storage, so adding up to n entries will not reallocate during a frame.
    void reserveEntries(size_t n) {
        if (entries.capacity() < n) entries.reserve(n);
    }
    size_t entryCapacity() const { return entries.capacity(); }
    // Valid only until the entries reallocate, as an add beyond the capacity or a trim may cause.
    const StatusRingEntry* entryStorage() const { return entries.data(); }
    const LineBatch& lineBatch() const { return batch; }

private:
    std::vector<StatusRingEntry> entries;
    LineBatch batch;
};

hw::Result<void> InitAuraShader();
hw::Result<void> InitStatusEffectShader();
hw::Result<void> InitStatusRingShader();
AuraShader* Aura();
StatusEffectShader* StatusEffects();
StatusRingRenderer* StatusRings();

}  // namespace hw::shapes
