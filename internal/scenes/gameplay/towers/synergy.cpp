// Synergy formation: every rebuild clears the previous result and forms all
// pairs, trios and groups again from the towers in list order, then folds the
// synergy fields into every tower's stats. Storage is prepared before play;
// a frozen encounter refuses and counts rather than grows.

#include <algorithm>
#include <cmath>

#include "internal/data/synergies.hpp"
#include "internal/data/towers.hpp"
#include "internal/scenes/gameplay/content.hpp"
#include "internal/scenes/gameplay/tower.hpp"
#include "internal/scenes/gameplay/towers/synergy.hpp"
#include "internal/scenes/gameplay/world/geometry.hpp"
#include "internal/scenes/gameplay/world/world.hpp"

namespace hw::gameplay {

namespace {

std::string_view typeOf(const Tower* t) {
    const data::TowerDef* D = towerDef(t);
    return D != nullptr ? std::string_view(D->ID) : std::string_view();
}

synergyTypeBucket* bucketOf(synergyState& st, std::string_view type) {
    for (synergyTypeBucket& b : st.buckets)
        if (b.type == type) return &b;
    return nullptr;
}

void resetTowerSynergyFields(World& s, Tower* t) {
    t->SynergyDamageMult = t->SynergyRangeMult = t->SynergyFireRateMult = 1;
    t->SynergySlowDurMult = t->SynergySplashMult = t->SynergyAuraBuffMult = 1;
    t->SynergyCritBonus = s.match.masteryPerks.CritBonus;
    t->SynergyArmorShred = 0;
    t->SynergyMiniPoison = t->SynergyCanTargetGround = t->SynergyCanTargetFlying = false;
    t->SynergyDisruptChain = t->SynergyChainSplash = t->SynergyChainPoison = false;
    t->SynergyLeaveFrostField = false;
    t->SynergyPushback = 0;
    t->SynergyBeamExtraChain = 0;
    t->SynergyPrismMiniExplosions = 0;
    t->SynergyPrismSplashRadius = t->SynergyPrismSlowBoost = t->SynergyPrismFieldSlow = 0;
    t->SynergyPrismPoisonTickMult = 0;
    t->SynergyBarrageMiniMissile = false;
    t->SynergyPulseBonusShot = false;
    t->SynergyPulseCritBonus = t->SynergyPulseChainBonus = 0;
    t->SynergySentinelPinVuln = t->SynergySentinelPinExt = t->SynergySentinelArcAdd = 0;
    t->SynergyPlusCrescendoHoldBuff = false;
    t->SynergyDroneSpotted = t->SynergyDroneChainChance = 0;
    t->Pierce = t->SkillPierce;
    t->ChainCount = t->SkillChainCount;
}

double strength(const World& s) {
    double bonus = s.match.masteryPerks.SynergyBonusMult;
    // The saved synergy level is not known here: every synergy forms at level 1.
    return bonus > 0 ? bonus : 1;
}

double scaleBy(double v, double x) { return 1 + (v - 1) * x; }

bool withinRadius(const Tower* a, const Tower* b, double r2) { return synergyDistanceSquared(a->Pos, b->Pos) <= r2; }

// n slots of the arena for a new record, or none when the frozen storage is full.
activeSynergy* reserveRecord(World& s, const data::SynergyDef* def, int64_t n) {
    synergyState& st = s.towerSide.synergy;
    if (def == nullptr || n <= 0) return nullptr;
    size_t needed = st.arena.size() + size_t(n);
    if (s.capacityFrozen && (st.records.size() >= st.records.capacity() || st.arena.capacity() < needed)) {
        ++st.admissionSkipped;
        return nullptr;
    }
    activeSynergy& r = st.records.emplace_back();
    r.Def = def;
    r.first = int64_t(st.arena.size());
    r.count = n;
    st.arena.resize(needed, nullptr);
    return &r;
}

void formRecord(World& s, const data::SynergyDef* def, std::initializer_list<Tower*> members) {
    activeSynergy* r = reserveRecord(s, def, int64_t(members.size()));
    if (r == nullptr) return;
    synergyState& st = s.towerSide.synergy;
    int64_t k = r->first;
    for (Tower* t : members) st.arena[size_t(k++)] = t;
    double x = strength(s);
    for (Tower* t : members) applySynergyEffects(*t, *def, x);
    for (Tower* t : members) t->SynergyLinkGlowTimer = 1;
}

void findPairs(World& s, const data::SynergyDef* def, double r2) {
    synergyState& st = s.towerSide.synergy;
    synergyTypeBucket* A = bucketOf(st, def->TowerTypes[0]);
    synergyTypeBucket* B = bucketOf(st, def->TowerTypes[1]);
    if (A == nullptr || B == nullptr) return;
    for (Tower* a : A->towers)
        for (Tower* b : B->towers)
            if (a != b && withinRadius(a, b, r2)) formRecord(s, def, {a, b});
}

void findTrios(World& s, const data::SynergyDef* def, double r2) {
    synergyState& st = s.towerSide.synergy;
    synergyTypeBucket* A = bucketOf(st, def->TowerTypes[0]);
    synergyTypeBucket* B = bucketOf(st, def->TowerTypes[1]);
    synergyTypeBucket* C = bucketOf(st, def->TowerTypes[2]);
    if (A == nullptr || B == nullptr || C == nullptr) return;
    for (Tower* a : A->towers)
        for (Tower* b : B->towers) {
            if (a == b || !withinRadius(a, b, r2)) continue;
            for (Tower* c : C->towers)
                if (c != a && c != b && withinRadius(a, c, r2) && withinRadius(b, c, r2)) formRecord(s, def, {a, b, c});
        }
}

bool pickGroup(synergyState& st, size_t slots, size_t depth, double r2) {
    if (depth == slots) return true;
    for (const auto& [t, slot] : st.candidates) {
        if (size_t(slot) != depth) continue;
        bool ok = true;
        for (size_t k = 0; k < depth && ok; ++k) ok = st.picked[k] != t && withinRadius(st.picked[k], t, r2);
        if (!ok) continue;
        st.picked[depth] = t;
        if (pickGroup(st, slots, depth + 1, r2)) return true;
    }
    return false;
}

void findGroup(World& s, const data::SynergyDef* def, double r2) {
    synergyState& st = s.towerSide.synergy;
    const size_t slots = def->TowerTypes.size();
    if (slots < 4) return;
    st.candidates.clear();
    for (Tower* t : s.towers) {
        if (t == nullptr || t->CorruptionEffect != 0) continue;
        for (size_t k = 0; k < slots; ++k) {
            if (def->TowerTypes[k] != typeOf(t)) continue;
            if (k < def->RequiredModes.size() && !def->RequiredModes[k].empty() &&
                TowerModeString(t->ActiveMode) != def->RequiredModes[k])
                continue;
            if (s.capacityFrozen && st.candidates.size() >= st.candidates.capacity()) {
                ++st.admissionSkipped;
                st.candidates.clear();
                return;
            }
            st.candidates.emplace_back(t, int64_t(k));
        }
    }
    if (st.picked.size() < slots) {
        if (s.capacityFrozen && st.picked.capacity() < slots) {
            ++st.admissionSkipped;
            return;
        }
        st.picked.resize(slots, nullptr);
    }
    if (!pickGroup(st, slots, 0, r2)) return;
    activeSynergy* r = reserveRecord(s, def, int64_t(slots));
    if (r == nullptr) return;
    double x = strength(s);
    for (size_t k = 0; k < slots; ++k) {
        Tower* t = st.picked[k];
        st.arena[size_t(r->first) + k] = t;
        applySynergyEffects(*t, *def, x);
        t->SynergyLinkGlowTimer = 1;
    }
}

}  // namespace

double synergyDistanceSquared(geom::Vec2 a, geom::Vec2 b) {
    double dx = a.X - b.X, dy = a.Y - b.Y;
    return dx * dx + dy * dy;
}

double authoritativeSynergyRadiusMult(const World& s) {
    double m = s.match.masteryPerks.SynergyRadiusMult;
    return m > 0 ? m : 1;
}

void applySynergyEffects(Tower& t, const data::SynergyDef& def, double x) {
    std::string_view type = typeOf(&t);
    for (const data::SynergyEffect& e : def.Effects) {
        if (e.TowerID != type) continue;
        if (e.DamageMult > 0) t.SynergyDamageMult *= scaleBy(e.DamageMult, x);
        if (e.RangeMult > 0) t.SynergyRangeMult *= scaleBy(e.RangeMult, x);
        if (e.FireRateMult > 0) t.SynergyFireRateMult *= scaleBy(e.FireRateMult, x);
        if (e.SlowDurMult > 0) t.SynergySlowDurMult *= scaleBy(e.SlowDurMult, x);
        if (e.SplashMult > 0) t.SynergySplashMult *= scaleBy(e.SplashMult, x);
        if (e.CritBonus > 0) t.SynergyCritBonus += e.CritBonus * x;
        if (e.ArmorShredPerHit > 0) t.SynergyArmorShred += e.ArmorShredPerHit * x;
        if (e.MiniPoison) t.SynergyMiniPoison = true;
        if (e.CanTargetGround) t.SynergyCanTargetGround = true;
        if (e.CanTargetFlying) t.SynergyCanTargetFlying = true;
        if (e.DisruptChainDebuff) t.SynergyDisruptChain = true;
        if (e.ChainCountBonus > 0) t.ChainCount += e.ChainCountBonus;
        if (e.ChainSplash) t.SynergyChainSplash = true;
        if (e.LeaveFrostField) t.SynergyLeaveFrostField = true;
        if (e.ProjectilePushback > 0) t.SynergyPushback += e.ProjectilePushback * x;
        if (e.BeamExtraChain > 0) t.SynergyBeamExtraChain += e.BeamExtraChain;
        if (e.AuraBuffMult > 0) t.SynergyAuraBuffMult *= e.AuraBuffMult;
        if (e.ChainAppliesPoison) t.SynergyChainPoison = true;
        if (e.PrismMiniExplosions > 0) t.SynergyPrismMiniExplosions += e.PrismMiniExplosions;
        if (e.PrismSplashRadius > 0) t.SynergyPrismSplashRadius += e.PrismSplashRadius * x;
        if (e.PrismSlowBoost > 0) t.SynergyPrismSlowBoost += e.PrismSlowBoost * x;
        if (e.PrismFieldSlow > 0) t.SynergyPrismFieldSlow += e.PrismFieldSlow * x;
        if (e.PrismPoisonTickMult > 0) t.SynergyPrismPoisonTickMult = e.PrismPoisonTickMult;
        if (e.BarrageMiniMissile) t.SynergyBarrageMiniMissile = true;
        if (e.PulseBonusShot) t.SynergyPulseBonusShot = true;
        if (e.PulseCritBonus > 0) t.SynergyPulseCritBonus += e.PulseCritBonus * x;
        if (e.PulseChainBonus > 0) t.SynergyPulseChainBonus += double(e.PulseChainBonus);
        if (e.PulseRadiusMult > 0) t.SynergyRangeMult *= scaleBy(e.PulseRadiusMult, x);
        if (e.PrismCritBonus > 0) t.SynergyCritBonus += e.PrismCritBonus * x;
        if (e.PrismExtraPierce > 0) t.Pierce += e.PrismExtraPierce;
        if (e.SentinelPinVulnMult > 0) t.SynergySentinelPinVuln += e.SentinelPinVulnMult * x;
        if (e.SentinelPinExtend > 0) t.SynergySentinelPinExt += e.SentinelPinExtend * x;
        if (e.SentinelArcBonus > 0) t.SynergySentinelArcAdd += e.SentinelArcBonus * x;
        if (e.DroneSpottedMult > 0) t.SynergyDroneSpotted = e.DroneSpottedMult;
        if (e.DroneChainChance > 0) t.SynergyDroneChainChance += e.DroneChainChance * x;
    }
}

void prepareSynergyCapacity(World& s, const EncounterCapacityPlan& plan) {
    synergyState& st = s.towerSide.synergy;
    st.records.clear();
    st.arena.clear();
    st.records.reserve(size_t(std::max<int64_t>(plan.Synergies, 64)));
    st.arena.reserve(size_t(std::max<int64_t>(plan.SynergyTowerRefs, 64)));
    st.candidates.clear();
    st.candidates.reserve(size_t(std::max<int64_t>(plan.SynergyCandidates, 16)));
    st.picked.clear();
    st.picked.reserve(16);
    size_t towers = size_t(std::max<int64_t>(plan.Towers, 16));
    for (std::string_view id : data::TowerOrder()) {
        synergyTypeBucket* b = bucketOf(st, id);
        if (b == nullptr) b = &st.buckets.emplace_back(synergyTypeBucket{id, {}});
        b->towers.clear();
        b->towers.reserve(towers);
    }
    st.admissionSkipped = 0;
}

void installSynergyCapacityFigures() {
    synergyCapacityFigures f;
    const auto& defs = data::SynergyDefs();
    f.Definitions = int64_t(defs.size());
    for (const data::SynergyDef* d : defs)
        for (const auto& type : d->TowerTypes)
            f.MaxTypeMultiplicity = std::max<int64_t>(
                f.MaxTypeMultiplicity, int64_t(std::count(d->TowerTypes.begin(), d->TowerTypes.end(), type)));
    SetSynergyCapacityFigures(f);
}

void recalculateSynergies(World& s) {
    synergyState& st = s.towerSide.synergy;
    for (Tower* t : s.towers)
        if (t != nullptr) resetTowerSynergyFields(s, t);
    for (synergyTypeBucket& b : st.buckets) b.towers.clear();
    for (Tower* t : s.towers) {
        if (t == nullptr || t->CorruptionEffect != 0) continue;
        synergyTypeBucket* b = bucketOf(st, typeOf(t));
        if (b == nullptr) {
            if (s.capacityFrozen) {
                ++st.admissionSkipped;
                continue;
            }
            b = &st.buckets.emplace_back(synergyTypeBucket{typeOf(t), {}});
        }
        if (s.capacityFrozen && b->towers.size() >= b->towers.capacity()) {
            ++st.admissionSkipped;
            continue;
        }
        b->towers.push_back(t);
    }
    st.records.clear();
    st.arena.clear();
    const double m = authoritativeSynergyRadiusMult(s);
    for (const data::SynergyDef* def : data::SynergyDefs()) {
        double r = m * def->Radius;
        double r2 = r * r;
        switch (def->TowerTypes.size()) {
            case 2: findPairs(s, def, r2); break;
            case 3: findTrios(s, def, r2); break;
            default: findGroup(s, def, r2); break;
        }
    }
    for (Tower* t : s.towers)
        if (t != nullptr) recalculateStats(*t, s.worldScale);
}

void World::updateSynergyPlusTimers(double dt) {
    traceStep("updateSynergyPlusTimers");
    // An enemy's synergy marks run out on time whether or not an upgraded
    // synergy is formed at the moment.
    auto down = [dt](double& timer) {
        timer = std::max(0.0, timer - dt);
        return timer <= 0;
    };
    for (Enemy* e : enemies) {
        if (e == nullptr || e->Dead) continue;
        if (down(e->PulsePaintTimer)) e->PulsePainted = false;
        if (down(e->DestabilizedTimer)) e->Destabilized = false;
        down(e->GravityRootTimer);
        down(e->ShieldRegenBlockTimer);
        down(e->ShatteredVulnTimer);
        if (down(e->OverwatchVulnTimer)) e->OverwatchVuln = 0;
        if (down(e->PerfectHarmonyTimer)) e->PerfectHarmonyMark = false;
        if (down(e->SuppressionRapidTimer)) e->SuppressionRapidStacks = 0;
        down(e->SentinelFreezeCDTimer);
        down(e->SplashHitTimer);
        if (e->ChaosEffectTimer > 0 && down(e->ChaosEffectTimer)) e->ChaosEffectType = -1;
        e->DamageTakenThisFrame = 0;
        e->FrozenPrismRefracted = false;
    }
}

}  // namespace hw::gameplay
