#pragma once

// The "OBJECTIVE:" block of a fully revealed transmission: what the encounter
// asks of the player, from its cores, routes, hazards and mode.

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "internal/data/levels.hpp"
#include "internal/geom/vec2.hpp"

namespace hw::gameplay::ariadraw {

// The encounter's shape as the lines read it.
struct objectiveInputs {
    int64_t gameMode = 0;
    std::span<const geom::Vec2> cores;
    std::span<const std::vector<geom::Vec2>> routes;
    std::span<const data::Hazard> hazards;
    int64_t waveCount = 0;
    bool missileTutorial = false;
    int64_t showcaseStep = 0;
    std::string_view overlayID;
    double areaX = 300, areaY = 70, areaW = 1600, areaH = 990;  // the game area
    double screenW = 1920, screenH = 1080;
};

// The lines' storage; the wave goal is rebuilt only when the count changes.
struct ariaObjectives {
    std::array<std::string, 3> lines;
    std::string waveGoal;
    int64_t waveCount = -1;
};

int64_t countApproachSides(std::span<const std::vector<geom::Vec2>> routes, double areaX, double areaY, double areaW,
                           double areaH);
std::string_view overlayPrimaryObjective(const objectiveInputs& in);
std::string_view overlayTacticalHint(const objectiveInputs& in);
// A view of out's lines, 0, 2 or 3 of them, valid until the next call.
std::span<const std::string> overlayObjectiveLines(ariaObjectives& out, const objectiveInputs& in);

}  // namespace hw::gameplay::ariadraw
