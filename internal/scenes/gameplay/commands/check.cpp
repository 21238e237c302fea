/*
 * Answers whether the World would take a command, giving back a refusal text or nullopt and
 * changing nothing. checkCommand first finds the tower a command names and its owner, then applies
 * the rule of the command's kind; placements go through the hero check and then the position
 * check.
 */
#include "internal/scenes/gameplay/commands/check.hpp"

#include <cmath>

#include "internal/core/format.hpp"
#include "internal/data/towers.hpp"
#include "internal/scenes/gameplay/towers/tower.hpp"
#include "internal/scenes/gameplay/towers/tower_commands.hpp"
#include "internal/scenes/gameplay/world/world.hpp"

namespace hw::gameplay {

Tower* towerNumbered(const World& w, uint32_t id) {
    // The list may hold null entries, so each is tested before its ID is read.
    for (Tower* t : w.towers)
        if (t != nullptr && t->ID == id) return t;
    return nullptr;
}

std::optional<std::string> checkPlacement(const World& w, uint8_t seat, const data::TowerDef* def, double x, double y) {
    if (def == nullptr) return "no tower type is selected";
    if (!canPlaceTowerForPlayer(w, seat, x, y)) return "the position is not free for a tower";
    return std::nullopt;
}

std::optional<std::string> checkHeroPlacement(const World& w, uint8_t seat, const data::TowerDef& def) {
    // Co-op keeps two hero slots, so a seat of 2 or more counts as having no hero instead of
    // reading past them. Other modes share heroTower whatever the seat.
    const Tower* hero = w.gameMode == ModeCoop ? (seat < 2 ? w.coopHeroTowers[seat] : nullptr) : w.heroTower;
    if (def.IsHero && hero != nullptr) return "a hero is already on the field";
    return std::nullopt;
}

std::optional<std::string> checkCommand(const World& w, uint8_t seat, const encounterCommand& c) {
    const bool seats = w.gameMode == ModeCoop || w.gameMode == ModeVersus;
    const Tower* t = nullptr;
    // The second switch dereferences t without a test, so a kind that reads it there must be
    // listed here.
    switch (c.kind) {
        case commandKind::sell:
        case commandKind::upgrade:
        case commandKind::cycleMode:
        case commandKind::ultimate:
        case commandKind::targetMode:
        case commandKind::sentinelAim:
            t = towerNumbered(w, c.tower);
            if (t == nullptr) return Sprintf("no tower %d on the field", c.tower);
            if (seats && t->OwnerID != seat) return Sprintf("tower %d belongs to seat %d", c.tower, t->OwnerID);
            break;
        default: break;
    }
    switch (c.kind) {
        case commandKind::place: {
            const data::TowerDef* def = data::GetTower(c.towerType);
            if (def == nullptr) return "no tower type is selected";
            // A hero refusal is reported ahead of a bad position.
            if (auto why = checkHeroPlacement(w, seat, *def)) return why;
            return checkPlacement(w, seat, def, c.x, c.y);
        }
        case commandKind::upgrade:
            if (!CanUpgrade(*t)) return Sprintf("tower %d cannot be upgraded", c.tower);
            return std::nullopt;
        case commandKind::ultimate:
            if (!t->UltReady) return Sprintf("tower %d's ultimate is not ready", c.tower);
            return std::nullopt;
        case commandKind::ariaTarget:
        case commandKind::sentinelAim:
        case commandKind::coopPing:
            if (!std::isfinite(c.x) || !std::isfinite(c.y)) return "the point is not on the field";
            return std::nullopt;
        // Sell, cycleMode and targetMode need nothing beyond the tower lookup above.
        default: return std::nullopt;
    }
}

}  // namespace hw::gameplay
