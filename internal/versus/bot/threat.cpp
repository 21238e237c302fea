/*
 * Weighs what the coming waves will bring and picks one tower whose targeting should change.
 * threatForFrame turns upcoming spawns into weighted sums per enemy trait; targetingAction takes
 * those sums, walks the towers and fills an action for the first one whose mode or filter differs
 * from the wanted one. It asks confirmedSynergyTargetCapabilities which extra target kinds a
 * nearby partner grants. A call yields one action at most, so several mismatched towers need
 * several calls with refreshed tower data.
 */
#include "internal/data/enemies.hpp"
#include "internal/data/synergies.hpp"
#include "internal/versus/bot/bot.hpp"

namespace hw::versus {

// The nearest wave weighs 100 and later ones less, down to a floor of 8 from index 10 on; a
// negative index also gets 8.
int64_t versusBotWaveWeight(int64_t i) {
    constexpr int64_t weights[] = {100, 70, 50, 35, 25, 20, 16, 14, 12, 10};
    return i >= 0 && i < 10 ? weights[i] : 8;
}

versusBotThreat versusBot::threatForFrame(const multiplayer::FrameHeader& h) {
    versusBotThreat t;
    if (profile.futureWaves == 0 || waves.empty()) return t;
    // A wave in progress widens the horizon by one, so futureWaves 3 scans 4 waves.
    const int64_t running = h.WaveNumber != 0 && h.WaveCooldown <= 0 ? 1 : 0;
    const int64_t start = versusBotPlanningStartWave(h);
    int64_t n = profile.futureWaves + running;
    // A negative futureWaves scans to the end of the list: 15 waves and start 13 give n = 3. A
    // start past the end falls back to at most six waves.
    if (profile.futureWaves < 0) {
        const int64_t len = int64_t(waves.size());
        n = len - start + 1;
        if (n <= 0) n = std::min<int64_t>(len, 6);
    }
    for (int64_t i = 0; i < n; ++i) {
        const data::WaveDef* w = wave(start + i);
        if (w == nullptr) break;
        for (const auto& s : w->Spawns) {
            // Eight basic enemies in the second wave scanned give 8 * 70 = 560.
            const int64_t e = s.Count * versusBotWaveWeight(i);
            const auto* def = data::GetEnemy(s.EnemyID);
            // Tested before the IDs, so a flying enemy counts as air alone.
            if (def != nullptr && def->IsFlying) {
                t.air += e;
            } else if (s.EnemyID == "basic") {
                t.pressure += e;
            } else if (s.EnemyID == "fast") {
                t.pressure += e / 2, t.fast += e;
            } else if (s.EnemyID == "tank") {
                t.pressure += e / 2, t.armored += e;
            } else if (s.EnemyID == "spawner") {
                t.pressure += e / 2, t.swarm += 2 * e, t.spawner += e;
            } else if (s.EnemyID == "shielded") {
                t.pressure += e / 2, t.shielded += e;
            } else if (s.EnemyID == "swarm") {
                t.pressure += e / 4, t.swarm += e;
            } else if (s.EnemyID == "boss") {
                t.armored += 4 * e, t.boss += 8 * e;
            }
        }
    }
    return t;
}

bool versusBot::targetingAction(const versusBotTowers& towers, const versusBotThreat& threat,
                                multiplayer::ActionPayload& out) const {
    using data::TargetMode;
    for (const auto& t : towers) {
        const auto* def = data::GetTower(t.defID);
        if (def == nullptr) continue;
        TargetMode want = TargetMode::First;
        if (t.defID == "beam") want = threat.shielded > threat.armored + threat.boss ? TargetMode::Shielded : TargetMode::Strongest;
        else if (t.defID == "slowing") want = TargetMode::Fastest;
        else if (t.defID == "poison") want = TargetMode::Armored;
        else if (t.defID == "sniper") want = TargetMode::Strongest;
        const auto [ground, flying] = confirmedSynergyTargetCapabilities(t, towers);
        const bool hitGround = !def->OnlyTargetFlying || ground;
        const bool hitAir = def->CanTargetFlying || flying;
        // Filter 2 needs a tower that can hit both kinds, and either air on its way or an air-only
        // tower that a synergy lets hit ground.
        const int8_t filter = hitGround && hitAir && (threat.air > 0 || (def->OnlyTargetFlying && ground)) ? 2 : 0;
        // A stored mode of -1 means the definition's default, so a tower whose default is already
        // the wanted mode gets no action for it.
        const int64_t mode = t.targetingMode == -1 ? int64_t(def->TargetMode) : t.targetingMode;
        if (mode == int64_t(want) && t.targetingFilter == filter) continue;
        out = {};
        out.Type = 15;
        out.TowerID = t.id;
        out.TargetingMode = int8_t(want);
        out.TargetingFilter = filter;
        return true;
    }
    return false;
}

std::pair<bool, bool> versusBot::confirmedSynergyTargetCapabilities(const versusBotTowerReplica& t,
                                                                    const versusBotTowers& towers) const {
    bool ground = false, flying = false;
    if (difficulty < 3 || noSynergies) return {false, false};
    for (const data::SynergyDef* s : data::SynergyDefs()) {
        if (s->IsComplex || s->TowerTypes.size() != 2 || s->Radius <= 0) continue;
        int self = s->TowerTypes[0] == t.defID ? 0 : s->TowerTypes[1] == t.defID ? 1 : -1;
        if (self < 0) continue;
        bool g = false, f = false;
        for (const auto& e : s->Effects)
            if (e.TowerID == t.defID) g = g || e.CanTargetGround, f = f || e.CanTargetFlying;
        if (!g && !f) continue;
        const auto& partner = s->TowerTypes[1 - self];
        for (const auto& o : towers) {
            if (o.id == t.id || o.defID != partner) continue;
            // Squared distances avoid a square root, and a partner exactly at the radius counts:
            // offsets 60 and 80 satisfy radius 100.
            if ((o.x - t.x) * (o.x - t.x) + (o.y - t.y) * (o.y - t.y) > s->Radius * s->Radius) continue;
            ground = ground || g;
            flying = flying || f;
            break;
        }
    }
    return {ground, flying};
}

}  // namespace hw::versus
