#pragma once

// What combat shows without being state: plain records the simulation, the
// placement, the versus director and the roguelike fight post to the World,
// and the presentation takes into its own lists and particles before it
// ages or draws them. Nothing here is read back by play, so a dropped record costs only
// the picture, and is counted.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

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
    impactEffect,    // of type count and radius size at (x, y), from clock x2 for reach seconds
    particleTrail,   // one trail particle at (x, y) moving with (x2, y2)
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

// The room for a floating number's text, in bytes.
inline constexpr size_t damageTextRoom = 48;

// Copies text into room, cut at a character boundary when it does not fit;
// the length copied.
inline uint8_t copyDamageText(std::array<char, damageTextRoom>& room, std::string_view text) {
    size_t n = text.size() < room.size() ? text.size() : room.size();
    if (n < text.size())
        while (n > 0 && (uint8_t(text[n]) & 0xC0) == 0x80) --n;
    for (size_t i = 0; i < n; ++i) room[i] = text[i];
    return uint8_t(n);
}

// What a floating number or word is: its motion, life and size follow from it.
enum class damageNumberForm : uint8_t {
    hit,         // an amount, jittered from the visual generator
    previewHit,  // an amount of the tower preview, jittered from the preview's generator
    dot,         // a small damage-over-time amount
    status,      // a status word over an enemy
    label,       // a label rising from above (x, y)
    waveClear,   // the wave's clear label at the game area's centre
    anomaly,     // the roguelike run's anomaly word at (x, y)
};

struct damageNumberPost {
    damageNumberForm form = damageNumberForm::hit;
    bool crit = false, armored = false;
    data::Color color{};
    double x = 0, y = 0, amount = 0;
    std::array<char, damageTextRoom> text{};  // the words' forms only
    uint8_t textLength = 0;

    std::string_view Text() const { return {text.data(), textLength}; }
};

}  // namespace hw::gameplay
