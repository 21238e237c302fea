/*
 * Builds the table of campaign levels and converts route points and routes to and from JSON. Two
 * start-up steps fill the shared store, both taking their routes from builtinRoutes:
 * initLevels1To8 writes its levels directly, while initLevels9To15 goes through addLevels, which
 * also chooses the cores. initDefaultCore has to come before addLevels, which copies the default.
 * The JSON functions do not touch the store; the JSON library finds them by argument type.
 */
#include "internal/data/levels.hpp"

#include <stdexcept>

#include <nlohmann/json.hpp>

#include "internal/data/levels_startup.hpp"
#include "internal/data/routes.hpp"

namespace hw::data {

namespace {

// A map keeps the levels in number order and never moves its entries, so references returned by
// GetLevel stay valid as levels are added.
struct levelStore {
    std::map<int64_t, LevelDef> levels;
    PathPoint defaultCore;
};

levelStore& store() {
    static levelStore s;
    return s;
}

// One layout of levels 9 to 15 as the builder receives it.
struct levelLayout {
    int64_t ID;
    const char* Name;
    const char* Description;
    int64_t Currency, Lives;
    double Difficulty;
    PathPoint Core;
    std::vector<PathPoint> Cores;
};

void addLevels(const std::vector<levelLayout>& layouts) {
    auto& s = store();
    for (const auto& lay : layouts) {
        LevelDef d;
        d.ID = lay.ID;
        d.Name = lay.Name;
        d.Description = lay.Description;
        d.Paths = builtinRoutes(lay.ID);
        d.StartingCurrency = lay.Currency;
        d.StartingLives = lay.Lives;
        d.DifficultyMult = lay.Difficulty;
        // A core list wins over a single core, and its first entry becomes CorePosition for code
        // that reads just one. Level 10 thus gets (500, 270) there and both cores in
        // CorePositions. A single core at (0, 0) counts as not given and takes the default.
        if (!lay.Cores.empty()) {
            d.CorePositions = lay.Cores;
            d.CorePosition = lay.Cores.front();
        } else if (lay.Core.X != 0 || lay.Core.Y != 0) {
            d.CorePosition = lay.Core;
        } else {
            d.CorePosition = s.defaultCore;
        }
        // Assigning by key replaces a layout already stored under that number.
        s.levels[lay.ID] = std::move(d);
    }
}

PathPoint pt(double x, double y) { return PathPoint{.X = x, .Y = y}; }

}  // namespace

std::vector<PathPoint> LevelDef::GetCorePositions() const {
    if (!CorePositions.empty()) return CorePositions;
    return {CorePosition};
}

const std::map<int64_t, LevelDef>& Levels() { return store().levels; }

// Falls back to level 1, then to an empty definition with ID 0 if the table is not filled yet. A
// caller that must notice the fallback can compare the returned ID with the number it asked for.
const LevelDef& GetLevel(int64_t level) {
    const auto& m = store().levels;
    if (auto it = m.find(level); it != m.end()) return it->second;
    if (auto it = m.find(1); it != m.end()) return it->second;
    static const LevelDef empty;
    return empty;
}

int64_t TotalLevels() { return static_cast<int64_t>(store().levels.size()); }

void initDefaultCore() { store().defaultCore = pt(1800, 565); }

void initLevels1To8() {
    struct row {
        int64_t ID;
        const char* Name;
        const char* Description;
        int64_t Currency, Lives;
        double Difficulty;
    };
    const row rows[] = {
        {1, "Grid Alpha", "The training grounds. Learn the basics.", 225, 20, 0.8},
        {2, "Neon Circuit", "A winding path through the circuit.", 175, 20, 1.6},
        {3, "Cyber Maze", "Navigate the maze of data streams.", 200, 18, 1.8},
        {4, "The Crucible", "A gauntlet of pure challenge.", 225, 15, 2.1},
        {5, "Dual Assault", "Enemies attack from two directions!", 250, 18, 2.25},
        {6, "Firewall", "Zizidu the final defense layer.", 275, 15, 2.5},
        {7, "Tri-Force", "Three paths converge on the core.", 325, 12, 2.8},
        {8, "Singularity", "The ultimate test. Six paths converge. No mercy.", 1000, 12, 3.5},
    };
    auto& s = store();
    for (const auto& r : rows) {
        LevelDef d;
        d.ID = r.ID;
        d.Name = r.Name;
        d.Description = r.Description;
        d.Paths = builtinRoutes(r.ID);
        // These eight levels share one core position, which differs from the default core.
        d.CorePosition = pt(1820, 540);
        d.StartingCurrency = r.Currency;
        d.StartingLives = r.Lives;
        d.DifficultyMult = r.Difficulty;
        s.levels[r.ID] = std::move(d);
    }
}

void initLevels9To15() {
    addLevels({
        {9, "Data Stream", "Defend the northern relay.", 350, 18, 3.1, pt(1100, 170), {}},
        {10, "Binary Fork", "Defend both data centers.", 300, 17, 3.5, {}, {pt(500, 270), pt(1700, 270)}},
        {11, "Packet Storm", "Protect the southern hub.", 300, 16, 3.6, pt(1100, 960), {}},
        {12, "Overflow", "The marathon begins. Extra tough enemies.", 350, 15, 4.5, pt(500, 860), {}},
        {13, "Cache Miss", "Defend the central nexus.", 500, 18, 4.2, pt(1100, 565), {}},
        {14, "Deadlock", "Guard the eastern archives.", 350, 14, 4.5, pt(1700, 860), {}},
        {15, "Memory Leak", "The first zizidu. Something is coming.", 400, 15, 4.9, pt(1100, 565), {}},
    });
}

void to_json(nlohmann::json& j, const PathPoint& p) {
    j = nlohmann::json::object();
    j["X"] = p.X;
    j["Y"] = p.Y;
    // The number is written unsigned, the form from_json accepts for this key.
    if (p.Seg != SegType::Straight) j["seg"] = static_cast<uint8_t>(p.Seg);
    if (p.CX != 0) j["cx"] = p.CX;
    if (p.CY != 0) j["cy"] = p.CY;
}

namespace {

// A missing key reads as 0, which restores the values to_json leaves out; a key present with null
// or text is refused.
double number(const nlohmann::json& j, const char* key) {
    auto it = j.find(key);
    if (it == j.end()) return 0;
    if (!it->is_number()) throw std::invalid_argument(std::string("route point: ") + key + " is not a number");
    return it->get<double>();
}

}  // namespace

void from_json(const nlohmann::json& j, PathPoint& p) {
    if (!j.is_object()) throw std::invalid_argument("route point: not an object");
    // Unknown keys are refused because a misspelt one would otherwise read as 0. Case matters:
    // "CX" is rejected, "cx" is accepted.
    for (const auto& [k, v] : j.items()) {
        if (k != "X" && k != "Y" && k != "seg" && k != "cx" && k != "cy")
            throw std::invalid_argument("route point: unknown key " + k);
    }
    // Clears a reused point, so that a missing "seg" means Straight and not the previous kind.
    p = PathPoint{};
    p.X = number(j, "X");
    p.Y = number(j, "Y");
    if (auto it = j.find("seg"); it != j.end()) {
        // The type test comes first, so -1 and 1.0 are refused before the value is read. The limit
        // of 1 keeps the cast within the declared SegType values and must grow with them.
        if (!it->is_number_unsigned() || it->get<uint64_t>() > 1)
            throw std::invalid_argument("route point: seg must be 0 or 1");
        p.Seg = static_cast<SegType>(it->get<uint64_t>());
    }
    p.CX = number(j, "cx");
    p.CY = number(j, "cy");
}

void to_json(nlohmann::json& j, const EnemyPath& p) { j = nlohmann::json{{"Points", p.Points}}; }

void from_json(const nlohmann::json& j, EnemyPath& p) {
    if (!j.is_object()) throw std::invalid_argument("route: not an object");
    for (const auto& [k, v] : j.items()) {
        if (k != "Points") throw std::invalid_argument("route: unknown key " + k);
    }
    p = EnemyPath{};
    // A missing or null list gives a route without points.
    if (auto it = j.find("Points"); it != j.end() && !it->is_null()) {
        if (!it->is_array()) throw std::invalid_argument("route: Points is not a list");
        // Converts each element with the PathPoint reader above, so one bad point rejects the
        // whole route.
        p.Points = it->get<std::vector<PathPoint>>();
    }
}

}  // namespace hw::data
