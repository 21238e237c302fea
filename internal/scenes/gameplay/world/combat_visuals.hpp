#pragma once

// What combat shows without being state: plain records the simulation, the
// placement, the versus director and the roguelike fight post to the World,
// and the presentation takes into its own pools and particles before it
// ages or draws them. Nothing here is read back by play, so a dropped record costs only
// the picture, and is counted.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "internal/data/ids.hpp"
#include "internal/scenes/gameplay/world/kinds.hpp"

namespace hw::gameplay {

enum class combatVisualKind : uint8_t {
    splashRing,  // at (x, y), growing to size
    chainArc,    // from (x, y) to (x2, y2)
    explosionFlash,  // at (x, y), drawn at scale size
    particleBurst,   // count particles at (x, y)
    muzzleFlash,     // flash at (x, y), facing angle
    particleImpact,  // at (x, y)
    warpImpulse,     // of strength size, reaching reach, at (x, y)
};

// Whose effects show a particle record: the towers' or the enemies'.
enum class combatVisualSide : uint8_t { towers, enemies };

struct combatVisual {
    combatVisualKind kind = combatVisualKind::splashRing;
    data::Color color{};
    double x = 0, y = 0;
    double size = 0;
    double x2 = 0, y2 = 0;
    combatVisualSide side = combatVisualSide::towers;
    muzzleFlash flash = muzzleFlash::ordinary;
    int64_t count = 0;
    double angle = 0, reach = 0;
};

class combatVisualBuffer {
public:
    // Room for the largest field dying in one tick: for each of its 8,192
    // enemies a burst, a ring, an impact and its impulse. The storage is
    // taken once, with the World.
    static constexpr size_t capacity = 32768;

    combatVisualBuffer() { records.reserve(capacity); }

    // False, and the record counted as dropped, when the buffer is full.
    bool push(const combatVisual& v) {
        if (records.size() == capacity) {
            ++lost;
            return false;
        }
        records.push_back(v);
        return true;
    }
    // Hands every record to take(v) in the order posted, then empties.
    template <class F>
    void drain(F&& take) {
        for (const combatVisual& v : records) take(v);
        records.clear();
    }
    void clear() { records.clear(); }
    bool empty() const { return records.empty(); }
    size_t size() const { return records.size(); }
    uint64_t dropped() const { return lost; }

private:
    std::vector<combatVisual> records;
    uint64_t lost = 0;
};

}  // namespace hw::gameplay
