#pragma once

// What the end screen's versus overview reads of a versus scene: the live
// two-arena summary when the scene is a live root, else the shared arena's
// own figures; the verdict; the local career as cosmetics and the match's
// career result. Plain values and pointers into the room, read each frame.

#include <array>
#include <cstdint>
#include <optional>

#include "internal/versus/live/career_result.hpp"
#include "internal/versus/present/career.hpp"
#include "internal/versus/present/summary.hpp"

namespace hw::gameplay {

class sceneView;

struct versusEndScreenFacts {
    std::optional<versus::present::versusEndScreenSummary> live;
    uint8_t result = 0;  // 0 none, 1 seat 0 won, 2 seat 1 won, 3 draw
    int localSeat = 0;
    bool botMatch = false;
    // Null when the match read no career.
    const versus::present::versusCareerPresentation* career = nullptr;
    const versus::live::VersusCareerMatchState* careerResult = nullptr;
    // The shared arena: each seat's damage score and standing towers, its
    // lives and wave.
    std::array<int64_t, 2> seatScore{}, seatTowers{};
    int64_t lives = 0, wave = 0;
};

// Read each frame by the end screen (a scene view converts to the scene).
versusEndScreenFacts versusEndScreenFactsOf(sceneView s);

}  // namespace hw::gameplay
