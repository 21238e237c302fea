/*
 * Turns the versus content's kit for a tower type into what the simulation works with: loadouts
 * for a whole side, and skills and modes on a standing tower. Both paths look the kit up by the
 * type's ID, translate its mode names with modeOf and put base mode 0 ahead of them, so a loadout
 * and a tower of one type list the same modes in the same order. The stateless rules object leads
 * to the second path.
 */
#include "internal/scenes/gameplay/parts/tower_kit.hpp"

#include "internal/scenes/gameplay/world/entities.hpp"
#include "internal/scenes/gameplay/towers/tower.hpp"
#include "internal/scenes/gameplay/world/events.hpp"
#include "internal/versusrules/content.hpp"
#include "internal/versus/kit.hpp"

namespace hw::gameplay {

namespace {

TowerMode modeOf(std::string_view name) { return ParseTowerMode(name).first; }

}  // namespace

std::optional<towerEncounterLoadout> productionVersusTowerLoadout(std::string_view tower) {
    versus::ProductionVersusTowerKit kit;
    if (!versus::ProductionVersusTowerKitFor(tower, kit)) return std::nullopt;
    towerEncounterLoadout l;
    l.skills = kit.SkillIDs();
    l.availableModes.push_back(0);
    for (uint8_t i = 0; i < kit.ModeCount; ++i) l.availableModes.push_back(modeOf(kit.ModeIDs[i]));
    return l;
}

void prepareProductionVersusTowerLoadouts(towerSideState& side) {
    // erase hands back the next entry, so the iterator moves on in the body and not in the loop
    // header.
    for (auto it = side.towerLoadouts.begin(); it != side.towerLoadouts.end();) {
        if (auto kit = productionVersusTowerLoadout(it->first)) {
            it->second = std::move(*kit);
            ++it;
        } else {
            it = side.towerLoadouts.erase(it);
        }
    }
}

namespace {

class productionKitRules final : public towerKitRules {
public:
    bool HasKit(std::string_view type) const override {
        versus::ProductionVersusTowerKit kit;
        return versus::ProductionVersusTowerKitFor(type, kit);
    }
    bool ApplyKit(Tower* t, int64_t mode) const override { return applyProductionVersusTowerKit(t, TowerMode(mode)); }
};

}  // namespace

const towerKitRules& productionVersusTowerKitRules() {
    static const productionKitRules rules;  // no state: the kits are content
    return rules;
}

bool applyProductionVersusTowerKit(Tower* t, TowerMode m) {
    if (t == nullptr || t->Def == nullptr) return false;
    versus::ProductionVersusTowerKit kit;
    if (!versus::ProductionVersusTowerKitFor(t->Def->ID, kit)) return false;
    // An unknown mode is refused before anything on the tower changes; mode 0 needs no search.
    if (m != 0) {
        bool known = false;
        for (uint8_t i = 0; i < kit.ModeCount; ++i) known = known || modeOf(kit.ModeIDs[i]) == m;
        if (!known) return false;
    }
    const auto skills = kit.SkillIDs();
    ApplySkills(*t, skills, m);
    // Slot 0 stays zero as the base mode and the kit's modes follow it: two kit modes give a span
    // of three. The array has room for three kit modes at most.
    std::array<TowerMode, 4> modes{};
    for (uint8_t i = 0; i < kit.ModeCount; ++i) modes[i + 1] = modeOf(kit.ModeIDs[i]);
    setAvailableModes(*t, std::span<const TowerMode>(modes.data(), size_t(kit.ModeCount) + 1));
    return true;
}

uint8_t towerReconfigureRemainingPct(const Tower* t) {
    if (t == nullptr) return 0;
    return versus::versusReconfigureRemainingPct(t->Reconfiguring, t->ReconfigureTimer);
}

uint8_t towerUltDurationDeciseconds(const Tower* t) {
    if (t == nullptr) return 0;
    return versus::versusUltDurationDeciseconds(t->UltActive, t->UltDuration);
}

}  // namespace hw::gameplay
