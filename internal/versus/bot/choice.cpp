/*
 * Turns one state frame into at most one action for seat 1. chooseAction asks its stages in a
 * fixed order and takes the first that answers; a stage may also answer with an empty payload,
 * meaning the money is being saved. Ordinary spending compares the best new tower with the best
 * upgrade by weighted defence gained per cost. The stages share scratch state: chooseAction fills
 * scratchTowers, which bestPlacement reads again, and placementPurchase leaves the class mix in
 * lastMix for it, so bestPlacement relies on both having run first.
 */
#include <algorithm>
#include <cmath>

#include "internal/versus/bot/bot.hpp"
#include "internal/versusrules/rules.hpp"

namespace hw::versus {

namespace {

// Names neither a tower type nor a tower id. Together with a true return this is the signal to
// hold the currency, not an action to send.
bool emptyPayload(const multiplayer::ActionPayload& p) { return p.TowerDefID.empty() && p.TowerID == 0; }

}  // namespace

// A negative lastLives means no frame has been seen yet, so the first frame cannot count as a
// leak. Going from 20 lives to 18 in wave 7 sets leakWave to 7, which packageBankAllowed reads.
void versusBot::observeLives(const multiplayer::FrameHeader& h) {
    if (lastLives >= 0 && h.Lives < lastLives) {
        leakWave = h.WaveNumber;
        leaked = true;
    }
    lastLives = h.Lives;
}

// The order of the stages is their priority. False means no action this frame, and
// lastDecisionHeld then tells whether that was a deliberate wait for money.
bool versusBot::chooseAction(const multiplayer::FrameHeader& h, multiplayer::ActionPayload& out) {
    auto& towers = scratchTowers;
    replica.sortedTowers(uint8_t(1), towers);
    const versusBotThreat threat = threatForFrame(h);
    const int64_t currency = h.P1Currency;
    const versusBotAirPlan plan = airPlanForFrame(h);
    // Must come before spendAction, so that a leak seen in this very frame already forbids
    // banking.
    observeLives(h);
    lastDecisionHeld = false;

    bool airHold = false;
    bool airPlaced = airPlacementAction(towers, currency, plan, out);
    if (airPlaced) {
        if (!emptyPayload(out)) return true;
        airHold = true;
    }
    // Air upgrades are tried only when the placement stage had no answer. Flyers in the current
    // wave (wavesAhead 0) qualify at once; later ones must be within airReactionWaves, and the
    // opening towers must stand first.
    if (!airPlaced && plan.flyerWave >= 1 && plan.flyers >= 1 && plan.missiles >= 1 &&
        (plan.wavesAhead == 0 ||
         (plan.wavesAhead <= profile.airReactionWaves && int64_t(towers.size()) >= profile.openingTowers))) {
        if (plannedAirUpgradeAction(towers, currency, plan, out)) {
            if (out.TowerID != 0) return true;
            airHold = true;
        }
    }
    if (sentinelFacingAction(towers, out)) return true;
    if (synergyModeAction(towers, out)) return true;
    lastDecisionHeld = airHold;
    // An air hold skips this stage alone, since it would spend the money being saved. The
    // ultimate, mode and targeting stages below still run.
    if (!airHold && spendAction(towers, currency, threat, plan, h, out)) {
        if (!emptyPayload(out)) return true;
        lastDecisionHeld = true;  // banked for the package
    }
    if (profile.useUltimates && ultimateAction(towers, h, out)) return true;
    if (profile.useModes && modeAction(towers, threat, out)) return true;
    if (profile.retarget && targetingAction(towers, threat, out)) return true;
    // A stage that declined may have left something in out, so it is cleared before reporting no
    // action.
    out = {};
    return false;
}

// Returns true with an empty payload when it decides to bank for the synergy package, and false
// when nothing is worth or within reach of buying.
bool versusBot::spendAction(const versusBotTowers& towers, int64_t currency, const versusBotThreat& threat,
                            const versusBotAirPlan& plan, const multiplayer::FrameHeader& h,
                            multiplayer::ActionPayload& out) {
    const versusBotClassMix mix = classMix(h);
    const versusBotDefense need = defenseNeed(h), have = defenseHave(towers, mix);
    const versusBotDefense w = defenseWeights(threat, need, have);
    const int64_t airReserve = airFuturePlacementReserve(towers, plan);

    if (profile.synergyTier != 0 && int64_t(towers.size()) >= profile.openingTowers &&
        synergyPlacementAction(towers, currency, airReserve, out)) {
        if (!emptyPayload(out)) return true;
        // What is still lacking for the next package slot with both reserves kept. A slot of 300,
        // a reserve of 50 and an air reserve of 100 against 400 in hand lack 50. If banking is
        // refused, control falls through to the ordinary purchases.
        const int64_t shortfall = synergyNextSlotCost(towers) + profile.reserve + airReserve - currency;
        if (packageBankAllowed(shortfall, need, have, h)) {
            out = {};
            return true;
        }
    }
    const bool missileStop = plan.valid() && missileCount(towers) >= plan.missiles;
    versusBotPurchase place, upgrade;
    const bool placed = placementPurchase(towers, currency, missileStop, w, mix, place);
    // Favours breadth while the tower count trails the wave: in wave 3, six towers still get the
    // bonus and seven do not.
    if (placed && int64_t(towers.size()) < int64_t(h.WaveNumber) + 4) place.value *= 1.25;
    const bool upgraded = upgradePurchase(towers, currency, w, mix, upgrade);
    // Equal values go to the cheaper purchase, and a tie in cost as well goes to the placement.
    if (upgraded && (!placed || upgrade.value > place.value || (upgrade.value == place.value && upgrade.cost < place.cost))) {
        out = std::move(upgrade.payload);
        return true;
    }
    if (placed) {
        out = std::move(place.payload);
        return true;
    }
    return false;
}

bool versusBot::placementPurchase(const versusBotTowers& towers, int64_t currency, bool missileStop,
                                  versusBotDefense w, const versusBotClassMix& mix, versusBotPurchase& out) {
    int64_t limit = profile.maxTowers;
    // A limit below 1, or one at or above the seat's cap, becomes the cap.
    if (limit < 1 || limit >= versusBotMaxTowersPerSeat()) limit = versusBotMaxTowersPerSeat();
    if (profile.buildOrder.empty() || int64_t(towers.size()) >= limit) return false;
    // bestPlacement scores support towers with this mix, so it has to be stored before the loop.
    lastMix = mix;
    bool found = false;
    for (size_t i = 0; i < profile.buildOrder.size(); ++i) {
        const auto& type = profile.buildOrder[i];
        // Skips a type already met earlier in the build order, which would only repeat the same
        // search.
        if (std::find(profile.buildOrder.begin(), profile.buildOrder.begin() + i, type) !=
            profile.buildOrder.begin() + i)
            continue;
        if (missileStop && type == "missile") continue;
        const auto* def = data::GetTower(type);
        if (def == nullptr || def->Cost < 0 || def->Cost + profile.reserve > currency) continue;
        double x = 0, y = 0;
        if (!bestPlacement(*def, x, y)) continue;
        const versusBotDefense s = versusBotIsSupportTower(type) ? supportContribution(0, towers, x, y, def->Range, mix)
                                                                 : scaledPower(*def, 0, x, y, def->Range, mix);
        // The added 1 keeps a free tower from dividing by zero. A weighted gain of 20 at cost 99
        // gives 0.2.
        const double value = (s.ground * w.ground + s.air * w.air) / double(def->Cost + 1);
        if (found && !(value > out.value)) continue;
        found = true;
        out.payload = versusBotPlacement(type, x, y);
        out.cost = def->Cost;
        out.value = value;
        out.towerID = 0;
    }
    return found;
}

bool versusBot::upgradePurchase(const versusBotTowers& towers, int64_t currency, versusBotDefense w,
                                const versusBotClassMix& mix, versusBotPurchase& out) const {
    bool found = false;
    for (const auto& t : towers) {
        // Whatever maxUpgrade says, the second test keeps the index into UpgradeCost at 2 or
        // below.
        if (t.level >= profile.maxUpgrade || t.level >= 3) continue;
        const auto* def = data::GetTower(t.defID);
        if (def == nullptr) continue;
        const int64_t cost = def->UpgradeCost[t.level];
        if (cost < 0 || currency < cost + profile.reserve) continue;
        auto next = t;
        next.level = uint8_t(t.level + 1);
        // Values the upgrade by the difference one level makes to this tower's contribution, not
        // by its total strength.
        const versusBotDefense before = towerContribution(t, towers, mix), after = towerContribution(next, towers, mix);
        double value = ((after.ground - before.ground) * w.ground + (after.air - before.air) * w.air) *
                       profile.upgradeBias / double(cost + 1);
        if (towerIsSynergyMember(t, towers)) value *= 1.5;
        // Towers come by ascending id, so a tie keeps the lower id.
        if (found && !(value > out.value)) continue;
        found = true;
        out.payload = {};
        out.payload.Type = 2;
        out.payload.TowerID = t.id;
        out.cost = cost;
        out.value = value;
        out.towerID = t.id;
    }
    return found;
}

bool versusBot::packageBankAllowed(int64_t shortfall, versusBotDefense need, versusBotDefense have,
                                   const multiplayer::FrameHeader& h) {
    if (shortfall <= 0) return true;
    if (profile.bankWaves <= 0) return false;
    // A leak in wave 7 forbids banking in waves 7 and 8; from wave 9 it is allowed again.
    if (leaked && int64_t(h.WaveNumber) - leakWave <= 1) return false;
    if (need.ground > have.ground || need.air > have.air) return false;
    int64_t income = waveIncome(int64_t(h.WaveNumber) + 1);
    if (income <= 0) income = waveIncome(h.WaveNumber);
    // With an income of 200 and bankWaves at 1.5, a shortfall of up to 300 may be saved for.
    return double(income) * profile.bankWaves >= double(shortfall);
}

bool versusBot::bestPlacement(const data::TowerDef& def, double& x, double& y) {
    if (!level) return false;
    auto& towers = scratchTowers;
    const bool antiAir = def.OnlyTargetFlying;
    const bool support = versusBotIsSupportTower(def.ID);
    int64_t lane = -1;
    versusBotTowers* missiles = nullptr;
    if (antiAir) {
        ownedMissiles(towers, scratchMissiles);
        missiles = &scratchMissiles;
        lane = weakestAirLane(scratchMissiles);
    }
    // Runs parallel to candidates: covered[i] belongs to candidates[i], so the loop below goes by
    // index.
    const std::vector<double>& covered = coveredLengths(def.Range);
    // The open package slots, taken once for every candidate.
    bool compact = false;
    const auto slots = profile.synergyTier != 0 ? synergySlots(towers, compact) : std::span<const versusBotSynergySlot>();
    auto reserved = [&](double x, double y) {
        // 5476 is 74 squared. Points closer than 74 to an unconfirmed package slot are kept free
        // for it.
        for (const auto& s : slots)
            if (!versusBotSynergySlotConfirmed(s, towers) && versusBotDistanceSq(x, y, s.x, s.y) < 5476) return true;
        return false;
    };
    auto& kept = scratchScored;
    kept.clear();
    for (size_t i = 0; i < candidates.size(); ++i) {
        const auto& c = candidates[i];
        if (!validPlacement(c.x, c.y) || reserved(c.x, c.y)) continue;
        int64_t score = 0;
        if (antiAir) {
            score = airPlacementScoreWithContext(def, *missiles, lane, c.x, c.y);
        } else if (support) {
            const auto s = supportContribution(0, towers, c.x, c.y, def.Range, lastMix);
            score = std::llround(100 * (s.ground + s.air));
        } else {
            // Scores are rounded to integers so that ties are exact. A covered length of 120 and a
            // chord length of 80 give 12000 + 2000 for a tower that can also hit flyers.
            score = std::llround(100 * covered[i]);
            if (def.CanTargetFlying)
                score += std::llround(25 * versusBotCoveredChordLength(&*level, c.x, c.y, def.Range));
        }
        if (score > 0) kept.push_back({c, score});
    }
    if (kept.empty()) return false;
    // Candidates are distinct points, so the order is total and a plain sort
    // (which, unlike a stable one, needs no buffer) gives the stable order.
    std::sort(kept.begin(), kept.end(), [](const scored& a, const scored& b) {
        if (a.score != b.score) return a.score > b.score;
        if (a.position.y != b.position.y) return a.position.y < b.position.y;
        return a.position.x < b.position.x;
    });
    // A larger placementQuality accepts weaker spots: 0.2 with a best score of 1000 sets the
    // threshold at 800, and the last candidate still reaching it is taken. Anti-air stays at the
    // top score.
    const double q = antiAir ? 0 : std::clamp(profile.placementQuality, 0.0, 0.9);
    const double threshold = (1 - q) * double(kept.front().score);
    size_t chosen = 0;
    for (size_t i = 0; i < kept.size() && double(kept[i].score) >= threshold; ++i) chosen = i;
    x = kept[chosen].position.x;
    y = kept[chosen].position.y;
    return true;
}

bool versusBot::validPlacementWithPadding(double x, double y, double padding) const {
    // Rejected spots are looked up by their exact coordinates.
    if (auto it = replica.rejectedPlacements.find({x, y}); it != replica.rejectedPlacements.end() && it->second != 0)
        return false;
    if (x < 300 || x > 1900 || y < 70 || y > 1060) return false;
    if (level) {
        // 2500 is 50 squared, the least distance to a route; exactly 50 passes. The cores below
        // need 90 (8100), and the single CorePosition counts only when the list is empty.
        for (const auto& route : level->Paths)
            for (size_t i = 1; i < route.Points.size(); ++i)
                if (versusBotPointSegmentDistanceSq(x, y, route.Points[i - 1], route.Points[i]) < 2500) return false;
        if (!level->CorePositions.empty()) {
            for (const auto& c : level->CorePositions)
                if (versusBotDistanceSq(x, y, c.X, c.Y) < 8100) return false;
        } else if (versusBotDistanceSq(x, y, level->CorePosition.X, level->CorePosition.Y) < 8100) {
            return false;
        }
        for (const auto& hz : level->Hazards)
            if ((hz.Radius + 42) * (hz.Radius + 42) > versusBotDistanceSq(x, y, hz.X, hz.Y)) return false;
    }
    for (const auto& [id, t] : replica.towers) {
        const auto* def = data::GetTower(t.defID);
        // A tower of unknown type counts as size 0, leaving just the padding as its clearance.
        const double r = (def ? def->Size : 0) + padding;
        if (r * r > versusBotDistanceSq(x, y, t.x, t.y)) return false;
    }
    return true;
}

}  // namespace hw::versus
