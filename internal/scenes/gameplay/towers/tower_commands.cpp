/*
 * Checks and carries out what players do with towers: testing a spot, selling, upgrading and
 * switching modes, along with the record of which tower is the hero. The placement tests only read
 * the world. A sale works out its refund while the tower still stands, then credits it, has the
 * hooks remove the tower, and lets go of the hero and undo records last. A mode switch is only
 * begun here: the tower gets a timer and a target mode while its active mode stays as it was.
 */
#include "internal/scenes/gameplay/towers/tower_commands.hpp"

#include <algorithm>
#include <cmath>

#include "internal/data/towers.hpp"
#include "internal/geom/segment.hpp"
#include "internal/scenes/gameplay/world/enemy_side.hpp"
#include "internal/scenes/gameplay/enemies/enemy_util.hpp"
#include "internal/scenes/gameplay/world/world.hpp"
#include "internal/scenes/gameplay/towers/tower.hpp"
#include "internal/scenes/gameplay/world/sounds.hpp"

namespace hw::gameplay {

// The distance applies to the route segments only; cores keep their own radius of 80 scaled units
// whatever the caller passes. Both comparisons are strict, so at scale 1 a point exactly 80 from a
// core is clear of it.
bool isOnPath(const World& s, double x, double y, double distance) {
    geom::Vec2 p{x, y};
    for (const auto& route : s.paths) {
        for (size_t i = 1; i < route.size(); ++i)
            if (geom::DistToSegment(p, route[i - 1], route[i]) < distance) return true;
    }
    double core = 80 * s.worldScale;
    for (const geom::Vec2& c : s.corePositions) {
        double dx = c.X - x, dy = c.Y - y;
        if (dx * dx + dy * dy < core * core) return true;
    }
    return false;
}

bool versusSeatTowerCapReached(GameMode mode, std::span<Tower* const> towers, uint8_t seat, int64_t maxPerSeat) {
    if (mode != ModeVersus) return false;
    // Only seats 0 and 1 exist in versus, so a higher number counts as full and is refused.
    if (seat >= 2) return true;
    int64_t owned = 0;
    for (const Tower* t : towers)
        if (t != nullptr && t->OwnerID == seat && ++owned >= maxPerSeat) return true;
    return false;
}

bool canPlaceTowerForPlayer(const World& s, uint8_t seat, double x, double y) {
    using enemyside::areaX, enemyside::areaY, enemyside::areaW, enemyside::areaH;
    // Each comparison with NaN is false, so without this test such a point would slip through the
    // bounds and distance checks below.
    if (!std::isfinite(x) || !std::isfinite(y)) return false;
    if (versusSeatTowerCapReached(s.gameMode, s.towers, seat, s.rules.versusTowersPerSeat)) return false;
    if (s.gameMode == ModeCoop && s.towerSide.coopLinks != nullptr && !s.towerSide.coopLinks->InsideBuildZone(seat, x, y))
        return false;
    // The maze answers alone: every caller snaps the point to a cell first.
    if (s.gameMode == ModeMaze) return canPlaceTowerMaze(s, x, y).Allowed;
    if (x < areaX || x > areaX + areaW || y < areaY || y > areaY + areaH) return false;
    if (isOnPath(s, x, y, 45 * s.worldScale)) return false;
    for (const Tower* t : s.towers) {
        const data::TowerDef* d = towerDef(t);
        if (d == nullptr) continue;
        // Spacing uses the standing tower's size, not that of the one to be placed. With Size 30
        // at scale 1, a centre closer than 50 is refused and one at exactly 50 is accepted.
        double r = d->Size + 20 * s.worldScale;
        double dx = t->Pos.X - x, dy = t->Pos.Y - y;
        if (dx * dx + dy * dy < r * r) return false;
    }
    return true;
}

// In co-op each seat has its own slot and heroTower mirrors one of them, so both must let go of
// the tower. An activeSeat outside 0 and 1 means no seat is preferred.
void clearHeroTower(World& s, const Tower* t, int64_t activeSeat) {
    if (t == nullptr) return;
    if (s.gameMode != ModeCoop) {
        if (s.heroTower == t) s.heroTower = nullptr;
        return;
    }
    for (Tower*& h : s.coopHeroTowers)
        if (h == t) h = nullptr;
    if (s.heroTower != t) return;
    s.heroTower = nullptr;
    if (activeSeat == 0 || activeSeat == 1) s.heroTower = s.coopHeroTowers[size_t(activeSeat)];
    // Falls back to the first slot still filled: when seat 0's hero goes with activeSeat -1,
    // heroTower becomes seat 1's hero, or null if there is none.
    for (Tower* h : s.coopHeroTowers)
        if (s.heroTower == nullptr) s.heroTower = h;
}

void recordHeroTower(World& s, Tower* t, int64_t activeSeat) {
    if (t == nullptr) return;
    if (s.gameMode != ModeCoop) {
        s.heroTower = t;
        return;
    }
    if (t->OwnerID != 0 && t->OwnerID != 1) return;
    s.coopHeroTowers[size_t(t->OwnerID)] = t;
    // The other seat's new hero fills its slot but does not displace the hero already mirrored for
    // the active seat.
    if (t->OwnerID == activeSeat || s.heroTower == nullptr) s.heroTower = t;
}

double towerSellRefundMult(const World& s, const Tower* t) {
    if (towerDef(t) == nullptr) return 0;
    const towerSaleTerms& terms = s.towerSide.sale;
    const data::MasteryPerkMods* perks = &s.match.masteryPerks;
    const bool twoSeat = s.gameMode == ModeCoop || s.gameMode == ModeVersus;
    if (twoSeat && t->OwnerID >= 0 && t->OwnerID < 2 && terms.seatPerks[size_t(t->OwnerID)] != nullptr)
        perks = terms.seatPerks[size_t(t->OwnerID)];
    double m = perks->SellRefundMult;
    // The recycler replaces the base multiplier at level 3 instead of adding to it; the relic
    // bonus still comes on top, capped at 1.
    if (perks->RecyclerActive && t->Level == 3) m = 0.9;
    if (terms.relicRefund > 0) m = std::min(1.0, m + terms.relicRefund);
    if (s.gameMode == ModeRoguelike && terms.salvageTariff)
        m *= std::max(0.1, 1 - std::clamp(terms.salvageTariffIntensity, 0.0, 0.9));
    return std::max(m, 0.0);
}

int64_t towerSellValue(const World& s, const Tower* t) {
    const data::TowerDef* d = towerDef(t);
    if (d == nullptr) return 0;
    const double m = towerSellRefundMult(s, t);
    // Each term is truncated on its own before they are added.
    int64_t v = int64_t(double(d->Cost) * m);
    for (int64_t i = 0; i < t->Level && i < int64_t(d->UpgradeCost.size()); ++i)
        v += int64_t(double(d->UpgradeCost[size_t(i)]) * m);
    return v;
}

void sellTower(World& world, towerSaleHooks& hooks, Tower* t) {
    if (t == nullptr) return;
    // A tower no longer on the field (sold by another path) is never refunded again.
    auto it = std::find(world.towers.begin(), world.towers.end(), t);
    if (it == world.towers.end()) return;
    hooks.SaleStarting(t);
    world.posted.sound(soundPlace);
    const int64_t refund = towerSellValue(world, t);
    // A true answer means the hooks have already credited the refund; adding it here as well would
    // pay twice.
    if (!hooks.CreditSale(*t, refund)) world.currency += refund;
    hooks.TowerSold(t);
    if (world.gameMode == ModeMaze) {
        // The cell is looked up before RemoveTower runs, while the tower is still listed. A
        // negative column means it has no cell to free.
        GridCell c = mazeTowerCell(world, t);
        if (c.Col >= 0) onMazeTowerSold(world, c.Col, c.Row);
    }
    const bool hero = t->IsHero;
    // The search is repeated because the hooks called since the first one may have changed the
    // list, which would leave the old iterator or index wrong.
    it = std::find(world.towers.begin(), world.towers.end(), t);
    if (it != world.towers.end()) hooks.RemoveTower(int64_t(it - world.towers.begin()));
    // The scene's removal already let the hero go; the build list offers it again after.
    if (hero) {
        clearHeroTower(world, t, -1);
        hooks.HeroLeft();
    }
    // An undo record must not go on pointing at a tower that has been sold.
    if (world.towerSide.undo.tower == t) world.towerSide.undo = undoRecord{};
}

// A refusal changes nothing. The cost is read before Upgrade runs, so the price charged is that of
// the step being bought.
bool upgradeTower(World& w, Tower* t) {
    if (t == nullptr || !CanUpgrade(*t)) return false;
    int64_t cost = UpgradeCost(*t);
    if (w.currency < cost) return false;
    w.currency -= cost;
    w.match.currencySpent += cost;
    Upgrade(*t, w.worldScale);
    return true;
}

bool cycleTowerModeForPlayer(World& w, uint8_t seat, Tower* t) {
    constexpr double reconfigureSeconds = 1.5;
    if (seat > 1 || t == nullptr || t->OwnerID != seat) return false;
    // A switch is refused while another is under way, during an ultimate, under a corruption or
    // while the tower is disabled.
    if (t->Reconfiguring || t->UltActive || t->CorruptionEffect != corruptionEffect::none || t->Disabled) return false;
    if (t->AvailableModeCount < 2) return false;
    int64_t n = t->AvailableModeCount;
    int64_t at = 0;
    for (int64_t i = 0; i < n; ++i)
        if (t->availableModeBuf[size_t(i)] == t->ActiveMode) {
            at = i;
            break;
        }
    // The row wraps round: with three modes, index 2 leads back to 0. If the active mode is not in
    // the row, the index stays 0 and entry 1 is chosen.
    TowerMode target = t->availableModeBuf[size_t((at + 1) % n)];
    const data::TowerDef* d = towerDef(t);
    if (d != nullptr && d->ID == "sentinel" && t->SentinelPinTarget != nullptr) {
        Enemy* e = t->SentinelPinTarget;
        // The generation tells whether the record still holds the enemy that was pinned. If it
        // died or the record was reused, null ends the pin without applying release effects to the
        // wrong enemy.
        bool same = !e->Dead && e->Generation == t->SentinelPinTargetGen;
        releaseSentinelPin(w, t, same ? e : nullptr);
    }
    t->Reconfiguring = true;
    t->ReconfigureTimer = reconfigureSeconds;
    t->ReconfigureToMode = target;
    return true;
}

}  // namespace hw::gameplay
