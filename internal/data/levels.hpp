#pragma once

// The campaign levels, their routes and cores, for the encounter and the hub.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace hw::data {

// The kind of segment from a route point to the next one.
enum class SegType : uint8_t { Straight = 0, Quad = 1 };

// A position in the 1920 by 1080 design space (battlefield from (300, 70),
// 1600 by 990), with the segment that leaves it.
struct PathPoint {
    double X = 0, Y = 0;
    SegType Seg = SegType::Straight;
    double CX = 0, CY = 0;  // control point of a quadratic segment

    bool operator==(const PathPoint&) const = default;
};

// One enemy route in walking order; the last point lies on a core.
struct EnemyPath {
    std::vector<PathPoint> Points;

    bool operator==(const EnemyPath&) const = default;
};

enum class HazardType : int64_t { EMPZone = 0 };

struct Hazard {
    HazardType Type = HazardType::EMPZone;
    double X = 0, Y = 0, Radius = 0;

    bool operator==(const Hazard&) const = default;
};

struct LevelDef {
    int64_t ID = 0;
    std::string Name;
    std::string Description;
    std::vector<EnemyPath> Paths;
    PathPoint CorePosition;
    std::vector<PathPoint> CorePositions;  // only for levels with more than one core
    int64_t StartingCurrency = 0;
    int64_t StartingLives = 0;
    double DifficultyMult = 0;
    std::vector<Hazard> Hazards;

    // The cores as a list: CorePositions, or a new list of CorePosition.
    std::vector<PathPoint> GetCorePositions() const;
};

// The layouts by level number, 1 to 15 without gaps. Read-only after start-up.
const std::map<int64_t, LevelDef>& Levels();

// The level's layout; a number without one gets level 1's layout.
const LevelDef& GetLevel(int64_t level);

// The number of layouts: the campaign's playable length.
int64_t TotalLevels();

// Route points as stored in JSON: "X" and "Y" always, "seg", "cx", "cy" only
// when not zero. Reading rejects a value of the wrong type.
void to_json(nlohmann::json& j, const PathPoint& p);
void from_json(const nlohmann::json& j, PathPoint& p);
void to_json(nlohmann::json& j, const EnemyPath& p);
void from_json(const nlohmann::json& j, EnemyPath& p);

}  // namespace hw::data
