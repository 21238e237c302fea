#pragma once

// The development combat trace: while an agent has it on, every damage
// application that reaches an enemy is written into a bounded ring. One trace
// serves the process: the scene that owns it hands it to its World and to the
// World of a versus match's opponent arena, so both write into the ring the
// agent reads; the ring and its sequence outlive encounters.
// Game-loop thread only: the workers compute hits, the damage is applied and
// attributed after they finish.

#include <algorithm>
#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

namespace hw::gameplay {

struct Tower;
struct Enemy;

// A short text copied into the record that shows it, so the record outlives
// the table the text came from.
template <size_t N>
struct inlineText {
    static_assert(N <= 255);
    std::array<char, N> buf{};
    uint8_t len = 0;
    void set(std::string_view s) {
        len = uint8_t(std::min(s.size(), N));
        std::copy_n(s.data(), len, buf.data());
    }
    std::string_view view() const { return {buf.data(), len}; }
    bool empty() const { return len == 0; }
};

struct combatTraceEntry {
    uint32_t Tick = 0;
    uint64_t Seq = 0;
    uint32_t TowerID = 0;  // 0: damage without a tower
    inlineText<48> TowerType;  // or the source label
    uint64_t EnemyID = 0;
    inlineText<48> EnemyType;
    double Amount = 0, HealthAfter = 0;
};

class combatTrace {
public:
    static constexpr size_t Capacity = 2048;

    bool Enabled() const { return enabled; }
    // On with the two filters (0: every tower, every enemy); the ring is
    // emptied, the sequence goes on.
    void Start(uint32_t towerFilter, uint64_t enemyFilter);
    void Stop() { enabled = false; }
    void SetTick(uint32_t t) { tick = t; }

    void Record(const Tower* t, const Enemy* e, double amount);
    void RecordUnattributed(std::string_view source, const Enemy* e, double amount);

    uint64_t LatestSeq() const { return seq; }
    size_t Size() const { return ring.size(); }
    bool Full() const { return ring.size() == Capacity; }
    // The stored entries from the oldest to the newest.
    template <class F>
    void Visit(F&& f) const {
        size_t n = ring.size(), start = Full() ? head : 0;
        for (size_t i = 0; i < n; ++i) f(ring[(start + i) % n]);
    }

private:
    void store(const combatTraceEntry& e);
    void store(std::string_view type, uint32_t towerID, const Enemy* e, double amount);

    bool enabled = false;
    uint32_t towerFilter = 0;
    uint64_t enemyFilter = 0;
    uint32_t tick = 0;
    uint64_t seq = 0;
    std::vector<combatTraceEntry> ring;
    size_t head = 0;
};

// Whether a World's trace (none outside a scene) records.
inline bool combatTraceOn(const combatTrace* trace) { return trace != nullptr && trace->Enabled(); }

// The damage paths' hooks on a World's trace; both are called after the
// damage was applied.
inline void recordCombatTrace(combatTrace* trace, const Tower* t, const Enemy* e, double amount) {
    if (combatTraceOn(trace)) trace->Record(t, e, amount);
}
// Damage without a tower, under a "category:name" label ("aria:fermata", "synergy:extinction").
inline void traceUnattributed(combatTrace* trace, std::string_view source, const Enemy* e, double amount) {
    if (combatTraceOn(trace)) trace->RecordUnattributed(source, e, amount);
}

}  // namespace hw::gameplay
