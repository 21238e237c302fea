/*
 * Offers each definition from the synergy table that lists the given type to the field's towers
 * and collects a line for every match. The type's own slot is taken as filled by the point, so
 * just the remaining slots are searched. Lines come out in table order, then tower order, so short
 * storage keeps the earliest.
 */
#include "internal/scenes/gameplay/towers/synergy_preview.hpp"

#include "internal/data/synergies.hpp"
#include "internal/data/towers.hpp"
#include "internal/scenes/gameplay/towers/tower.hpp"
#include "internal/scenes/gameplay/towers/synergy.hpp"
#include "internal/scenes/gameplay/world/world.hpp"

namespace hw::gameplay {

namespace {

struct lineSink {
    std::span<synergyPreviewLine> out;
    size_t n = 0;
    void add(geom::Vec2 a, geom::Vec2 b, data::Color c) {
        if (n < out.size()) out[n++] = {a, b, c};
    }
};

// Any corruption effect rules a tower out here, the wildcard one included.
bool partnerOf(const Tower* t, std::string_view type) {
    const data::TowerDef* D = towerDef(t);
    return D != nullptr && t->CorruptionEffect == corruptionEffect::none && D->ID == type;
}

bool inReach(const World& s, geom::Vec2 a, geom::Vec2 b, double r2) { return synergyDistanceSquared(s, a, b) <= r2; }

}  // namespace

size_t synergyPreviewLines(const World& s, std::string_view type, geom::Vec2 at, std::span<synergyPreviewLine> out) {
    lineSink sink{out};
    // A maze tower stands at its cell's centre: the lines start where it would.
    if (s.gameMode == ModeMaze) at = snapToMazeGrid(s, at.X, at.Y);
    const double m = authoritativeSynergyRadiusMult(s);
    for (const data::SynergyDef* def : data::SynergyDefs()) {
        const auto& types = def->TowerTypes;
        size_t j = types.size();
        // j equal to the size means not found; the first matching slot ends the search.
        for (size_t k = 0; k < types.size() && j == types.size(); ++k)
            if (types[k] == type) j = k;
        if (j == types.size() || types.size() > 3) continue;
        // Squared to match synergyDistanceSquared: 140 at a multiplier of 1.1 reaches 154, so r2
        // is 23716.
        const double r = m * def->Radius, r2 = r * r;
        const data::Color c{def->Color.R, def->Color.G, def->Color.B, 40};
        if (types.size() == 2) {
            const std::string_view other = types[1 - j];
            for (const Tower* t : s.towers)
                if (partnerOf(t, other) && inReach(s, at, t->Pos, r2)) sink.add(at, t->Pos, c);
            continue;
        }
        // The other two slots in slot order.
        const std::string_view A = types[j == 0 ? 1 : 0], B = types[j == 2 ? 1 : 2];
        for (const Tower* a : s.towers) {
            if (!partnerOf(a, A) || !inReach(s, at, a->Pos, r2)) continue;
            for (const Tower* b : s.towers) {
                // Partners on opposite sides of the point can each be 140 away yet 280 apart,
                // hence the third check.
                if (b == a || !partnerOf(b, B) || !inReach(s, at, b->Pos, r2) || !inReach(s, a->Pos, b->Pos, r2)) continue;
                // Storage may run out mid-triangle: with one place left, just this side is
                // written.
                sink.add(at, a->Pos, c);
                sink.add(at, b->Pos, c);
                sink.add(a->Pos, b->Pos, c);
            }
        }
    }
    return sink.n;
}

}  // namespace hw::gameplay
