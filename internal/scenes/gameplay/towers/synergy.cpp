// Synergy formation: every rebuild clears the previous result and forms all
// pairs, trios and groups again from the towers in list order, then the nexus
// buffs, and folds the synergy fields into every tower's stats. Storage is
// prepared before play; a frozen encounter refuses and counts rather than grows.

#include <algorithm>
#include <cmath>
#include <span>

#include "internal/core/panic.hpp"
#include "internal/data/synergies.hpp"
#include "internal/data/towers.hpp"
#include "internal/scenes/gameplay/world/content.hpp"
#include "internal/scenes/gameplay/towers/tower.hpp"
#include "internal/scenes/gameplay/towers/evolution.hpp"
#include "internal/scenes/gameplay/towers/synergy.hpp"
#include "internal/scenes/gameplay/world/geometry.hpp"
#include "internal/scenes/gameplay/world/world.hpp"
#include "internal/pmath/pmath.hpp"

namespace hw::gameplay {

namespace {

std::string_view typeOf(const Tower* t) {
    const data::TowerDef* D = towerDef(t);
    return D != nullptr ? std::string_view(D->ID) : std::string_view();
}

// Returns nullptr when the type has no bucket. Pairs and trios then form nothing, while a rebuild
// outside frozen play adds the bucket.
synergyTypeBucket* bucketOf(synergyState& st, std::string_view type) {
    for (synergyTypeBucket& b : st.buckets)
        if (b.type == type) return &b;
    return nullptr;
}

// Seat 0's entry decides for both seats: while it is null, even a co-op or versus game works with
// the match's own perks.
bool twoSeatPerks(const World& s) {
    return (s.gameMode == ModeCoop || s.gameMode == ModeVersus) && s.towerSide.sale.seatPerks[0] != nullptr;
}

const data::MasteryPerkMods& perksOf(const World& s, const Tower* t) { return masteryPerksForTower(s, t); }

// Brings the fields back to neutral before a rebuild: multipliers to 1, bonuses to 0, flags to
// false. The effects multiply and add onto what they find, so a field left standing would grow
// with every rebuild. Crit starts from the owner's perk bonus, not from 0.
void resetTowerSynergyFields(World& s, Tower* t) {
    t->SynergyDamageMult = t->SynergyRangeMult = t->SynergyFireRateMult = 1;
    t->SynergySlowDurMult = t->SynergySplashMult = t->SynergyAuraBuffMult = 1;
    t->SynergyCritBonus = perksOf(s, t).CritBonus;
    t->SynergyArmorShred = 0;
    t->SynergyMiniPoison = t->SynergyCanTargetGround = t->SynergyCanTargetFlying = false;
    t->SynergyDisruptChain = t->SynergyChainSplash = t->SynergyChainPoison = false;
    t->DisruptChainPulseTimer = t->DisruptChainVizTimer = 0;
    t->SynergyLeaveFrostField = false;
    t->SynergySplashChainBounce = t->SynergyDisruptSplashCrit = t->SynergyGravitySupercharge = false;
    t->SynergyPulsePropagateNexus = false;
    t->SynergyPushback = 0;
    t->SynergyBeamExtraChain = 0;
    t->SynergyPrismMiniExplosions = 0;
    t->SynergyPrismSplashRadius = t->SynergyPrismSlowBoost = t->SynergyPrismFieldSlow = 0;
    t->SynergyPrismPoisonTickMult = 0;
    t->SynergyBarrageMiniMissile = false;
    t->SynergyPulseBonusShot = false;
    t->SynergyPulseCritBonus = t->SynergyPulseChainBonus = 0;
    t->SynergySentinelPinVuln = t->SynergySentinelPinExt = t->SynergySentinelArcAdd = 0;
    t->SynergyPlusBarrageInterval = 0;
    t->SynergyPlusBeamRampBoost = 0;
    t->SynergyPlusOverwatch = false;
    t->SynergyPlusDownbeatFreeShot = false;
    t->SynergyChainPoisonPlus = false;
    t->SynergyPlusCrescendoHoldBuff = false;
    t->SynergyPlusKillzone = t->SynergyPlusHunterKillerCrit = t->SynergyPlusCritChain = false;
    t->SynergyPlusResonance = t->SynergyPlusPaintTargets = t->SynergyPlusPrismIlluminate = false;
    t->SynergyPlusGravityBoost = t->SynergyPlusFlyingDmgBoost = 0;
    t->SynergyDroneSpotted = t->SynergyDroneChainChance = 0;
    t->SynergyDroneDmgBuff = t->SynergyDroneRetarget = false;
    t->SynergyDroneAuraRngBonus = t->SynergyDroneChainDmg = 0;
    // Synergies add straight onto these two counts, so they restart from what the skills alone
    // give.
    t->Pierce = t->SkillPierce;
    t->ChainCount = t->SkillChainCount;
}

// Scales only the part of a multiplier that departs from 1. At strength 1.5 a bonus of 1.2 becomes
// 1.3 and a malus of 0.8 becomes 0.7; strength 1 changes nothing.
double scaleBy(double v, double x) { return 1 + (v - 1) * x; }

// The perk's synergy strength; a record that carries none (0) means no perk.
double seatBonusMult(const World& s, const Tower* t) {
    const double m = perksOf(s, t).SynergyBonusMult;
    return m > 0 ? m : 1;
}

// r2 is the radius already squared, which spares a square root per tested pair. A tower exactly on
// the radius counts as inside.
bool withinRadius(const World& s, const Tower* a, const Tower* b, double r2) {
    return synergyDistanceSquared(s, a->Pos, b->Pos) <= r2;
}

// Byte arithmetic of the link glow: every step truncates to a whole byte.
uint8_t mixByte(double v) { return uint8_t(std::clamp(v, 0.0, 255.0)); }
// The callers pass weights that sum to 1. Truncation rounds down: 255 and 0 mixed half and half
// give 127.
data::Color mixColor(data::Color a, double fa, data::Color b, double fb) {
    return {mixByte(a.R * fa + b.R * fb), mixByte(a.G * fa + b.G * fb), mixByte(a.B * fa + b.B * fb),
            mixByte(a.A * fa + b.A * fb)};
}
data::Color colorOf(const Tower* t) {
    const data::TowerDef* D = towerDef(t);
    return D != nullptr ? D->Color : data::Color{};
}

// Mixes the members' colours in arena order, so the slots must be filled before the call.
data::Color glowColor(const synergyState& st, const activeSynergy& r) {
    const Tower* const* m = st.arena.data() + r.first;
    if (r.count == 2) return mixColor(colorOf(m[0]), 0.5, colorOf(m[1]), 0.5);
    // The third colour weighs 0.33 and the first two share the remaining 0.67, about 0.335 each.
    if (r.count == 3) {
        data::Color ab = mixColor(colorOf(m[0]), 0.5, colorOf(m[1]), 0.5);
        return mixColor(colorOf(m[2]), 0.33, ab, 1 - 0.33);
    }
    data::Color c = colorOf(m[0]);
    // A running average: the k-th colour enters with weight 1/k and the mix so far keeps the rest.
    // With four members the weights 1/2, 1/3 and 1/4 leave each colour about a quarter, apart from
    // truncation.
    for (int64_t k = 2; k <= r.count; ++k) c = mixColor(colorOf(m[k - 1]), 1.0 / double(k), c, 1 - 1.0 / double(k));
    return c;
}

// n slots of the arena for a new record, or none when the frozen storage is full.
activeSynergy* reserveRecord(World& s, const data::SynergyDef* def, bool isPlus, int64_t n) {
    // Both storages are checked before either is touched, so a refusal leaves no half-made record.
    // A record holds the index of its first slot rather than a pointer, and so survives growth of
    // the arena. The returned pointer is good only until the next record is added.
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
    r.IsPlus = isPlus;
    r.Kind = synergyKindOf(def);
    r.Complex = complexSynergyOf(def);
    // The new slots stay null until formRecord writes the members into them.
    st.arena.resize(needed, nullptr);
    return &r;
}

enum class formKind { pair, trio, group, wildcard };

// The steps every formation shares once its members are picked.
void formRecord(World& s, size_t defIndex, formKind kind, std::span<Tower* const> members) {
    synergyState& st = s.towerSide.synergy;
    const data::SynergyDef* def = data::SynergyDefs()[defIndex];
    // Read before the seen mark is set further down, because the discovery at the end still needs
    // the earlier answer. Without a store nothing counts as new.
    const bool isNew = st.rules.store != nullptr && defIndex < st.seen.size() && st.seen[defIndex] == 0;
    const bool plus = defIndex < st.isPlus.size() && st.isPlus[defIndex] != 0;
    // The record is reserved before any tower is changed. When it is refused, no member gets an
    // effect, a glow or a discovery, so the effects on towers match the list of records.
    activeSynergy* r = reserveRecord(s, def, plus, int64_t(members.size()));
    if (r == nullptr) return;
    int64_t k = r->first;
    for (Tower* t : members) st.arena[size_t(k++)] = t;
    // The definition's level and the owner's perk multiply into one strength per member: 1.25 and
    // 1.2 give 1.5. Members of one record can differ when their owners do.
    const double level = defIndex < st.levelBonus.size() ? st.levelBonus[defIndex] : 1;
    // A group finishes one member, effects and then path bonuses, before it starts the next. The
    // other kinds give all members their effects first, so there each path bonus runs with the
    // whole record's effects in place.
    if (kind == formKind::group) {
        for (Tower* t : members) {
            applySynergyEffects(*t, *def, level * seatBonusMult(s, t));
            applyEvolutionPathStatBonuses(s, t, def);
        }
    } else {
        for (Tower* t : members) applySynergyEffects(*t, *def, level * seatBonusMult(s, t));
        for (Tower* t : members) applyEvolutionPathStatBonuses(s, t, def);
    }
    for (Tower* t : members) applySynergyPlusEffects(s, *t, *r);
    for (const data::SynergyEffect& e : def->Effects)
        if (e.PulsePropagateNexus) st.pulsePropagatesNexus = true;
    // Marking the local table along with the store makes a second record of the same definition,
    // even within this rebuild, no longer new.
    if (st.rules.store != nullptr && st.rules.marksSeen && isNew) {
        st.rules.store->MarkSynergySeen(def->ID);
        st.seen[defIndex] = 1;
    }
    // A wildcard pair gets effects, glow and the seen mark like the others, but it raises no
    // achievement and no discovery.
    const bool announced = kind != formKind::wildcard;
    if (announced && st.rules.achievements != nullptr) st.rules.achievements->OnSynergyDiscovered(def->ID);
    const data::Color glow = glowColor(st, *r);
    for (Tower* t : members) {
        t->SynergyLinkGlowTimer = 1;
        t->SynergyLinkGlowColor = glow;
    }
    if (!announced) return;
    if (isNew) triggerSynergyDiscovery(s, def, false);
    checkSynergyPlusDiscovery(s, defIndex);
}

// Each pair in range forms a record of its own, so a tower near three partners gets the
// definition's effects three times. Buckets hold towers in list order, which keeps the order of
// records the same for the same list.
void findPairs(World& s, size_t defIndex, double r2) {
    synergyState& st = s.towerSide.synergy;
    const data::SynergyDef* def = data::SynergyDefs()[defIndex];
    synergyTypeBucket* A = bucketOf(st, def->TowerTypes[0]);
    synergyTypeBucket* B = bucketOf(st, def->TowerTypes[1]);
    if (A == nullptr || B == nullptr) return;
    for (Tower* a : A->towers)
        for (Tower* b : B->towers)
            if (a != b && withinRadius(s, a, b, r2)) {
                Tower* const m[] = {a, b};
                formRecord(s, defIndex, formKind::pair, m);
            }
}

// All three distances must lie within the radius, not just a chain from a to b to c. The pair a, b
// is tested first, so the inner walk over C is skipped when those two are already too far apart.
void findTrios(World& s, size_t defIndex, double r2) {
    synergyState& st = s.towerSide.synergy;
    const data::SynergyDef* def = data::SynergyDefs()[defIndex];
    synergyTypeBucket* A = bucketOf(st, def->TowerTypes[0]);
    synergyTypeBucket* B = bucketOf(st, def->TowerTypes[1]);
    synergyTypeBucket* C = bucketOf(st, def->TowerTypes[2]);
    if (A == nullptr || B == nullptr || C == nullptr) return;
    for (Tower* a : A->towers)
        for (Tower* b : B->towers) {
            if (a == b || !withinRadius(s, a, b, r2)) continue;
            for (Tower* c : C->towers)
                if (c != a && c != b && withinRadius(s, a, c, r2) && withinRadius(s, b, c, r2)) {
                    Tower* const m[] = {a, b, c};
                    formRecord(s, defIndex, formKind::trio, m);
                }
        }
}

// Fills the slots one by one with backtracking: depth is the slot being filled, and a candidate
// must differ from the towers already picked and be in range of each of them, so the finished
// group is in mutual range. The first complete choice wins, which favours towers early in the
// list. picked must hold at least slots entries.
bool pickGroup(const World& s, synergyState& st, size_t slots, size_t depth, double r2) {
    if (depth == slots) return true;
    for (const auto& [t, slot] : st.candidates) {
        if (size_t(slot) != depth) continue;
        bool ok = true;
        for (size_t k = 0; k < depth && ok; ++k) ok = st.picked[k] != t && withinRadius(s, st.picked[k], t, r2);
        if (!ok) continue;
        // When the deeper slots cannot be filled, the loop goes on and the next fitting candidate
        // overwrites this entry.
        st.picked[depth] = t;
        if (pickGroup(s, st, slots, depth + 1, r2)) return true;
    }
    return false;
}

// Runs after the members have their ordinary effects, and before the rebuild computes stats, so
// the multipliers set here still reach them.
void markComplex(World& s, const activeSynergy& r) {
    complexSynergyState& c = s.towerSide.synergy.complex;
    Tower* const* m = s.towerSide.synergy.arena.data() + r.first;
    switch (r.Complex) {
        case complexSynergy::omegaProtocol:
            c.OmegaActive = true;
            for (int64_t k = 0; k < r.count; ++k) {
                // These factors multiply onto the definition's own effects: a damage multiplier of
                // 1.2 becomes 1.38.
                m[k]->SynergyDamageMult *= 1.15;
                m[k]->SynergyRangeMult *= 1.1;
                m[k]->SynergyFireRateMult *= 1.1;
            }
            break;
        case complexSynergy::convergenceBeam: c.ConvergenceActive = true; break;
        case complexSynergy::extinctionEvent: c.ExtinctionActive = true; break;
        case complexSynergy::perpetualEngine: c.PerpetualActive = true; break;
        case complexSynergy::deadZone: {
            c.DeadZoneActive = true;
            geom::Vec2 sum;
            double range = 0;
            // The zone is centred on the mean position and takes the mean range as its radius:
            // ranges of 100, 120, 140 and 160 give 130. Range is read here before the rebuild's
            // closing recalculateStats.
            for (int64_t k = 0; k < r.count; ++k) sum = sum.Add(m[k]->Pos), range += m[k]->Range;
            c.DeadZoneCenter = {sum.X / double(r.count), sum.Y / double(r.count)};
            c.DeadZoneRadius = range / double(r.count);
            break;
        }
        default: break;
    }
}

// Forms at most one record per definition in a rebuild, however many complete groups stand on the
// field; pairs and trios form one for each combination.
void findGroup(World& s, size_t defIndex, double r2) {
    synergyState& st = s.towerSide.synergy;
    const data::SynergyDef* def = data::SynergyDefs()[defIndex];
    const size_t slots = def->TowerTypes.size();
    // The rebuild's switch sends every size other than two and three here, so definitions with
    // fewer than two slots arrive as well and are dropped.
    if (slots < 4) return;
    st.candidates.clear();
    for (Tower* t : s.towers) {
        if (t == nullptr || t->CorruptionEffect != corruptionEffect::none) continue;
        // A tower is entered once for each slot it fits, as when a definition names its type
        // twice. pickGroup sees to it that it fills only one of them.
        for (size_t k = 0; k < slots; ++k) {
            if (def->TowerTypes[k] != typeOf(t)) continue;
            // The list of modes may be shorter than the list of slots. A missing or empty entry
            // accepts any mode.
            if (k < def->RequiredModes.size() && !def->RequiredModes[k].empty() &&
                TowerModeString(t->ActiveMode) != def->RequiredModes[k])
                continue;
            // A cut-off candidate list could pick other members than a full one, so the whole
            // group is given up instead of being searched in part.
            if (s.capacityFrozen && st.candidates.size() >= st.candidates.capacity()) {
                ++st.admissionSkipped;
                st.candidates.clear();
                return;
            }
            st.candidates.emplace_back(t, int64_t(k));
        }
    }
    // picked only grows here and may keep entries of an earlier, larger group beyond slots. The
    // span passed to formRecord therefore ends at slots.
    if (st.picked.size() < slots) {
        if (s.capacityFrozen && st.picked.capacity() < slots) {
            ++st.admissionSkipped;
            return;
        }
        st.picked.resize(slots, nullptr);
    }
    if (!pickGroup(s, st, slots, 0, r2)) return;
    // Groups go through the same steps as pairs; the members are the picked slots.
    const size_t before = st.records.size();
    formRecord(s, defIndex, formKind::group, std::span<Tower* const>(st.picked.data(), slots));
    // formRecord reports nothing back, so the number of records tells whether this one was
    // admitted. Without the test a refused group would mark the record before it as complex.
    if (st.records.size() > before && def->IsComplex) markComplex(s, st.records.back());
}

// ---- the wildcard corruption ----

bool slotMatches(const Tower* t, const data::SynergyDef& def, size_t slot) {
    if (typeOf(t) != def.TowerTypes[slot]) return false;
    if (slot < def.RequiredModes.size() && !def.RequiredModes[slot].empty())
        return TowerModeString(t->ActiveMode) == def.RequiredModes[slot];
    return true;
}

Tower* towerByID(const World& s, uint32_t id) {
    for (Tower* t : s.towers)
        if (t != nullptr && t->ID == id) return t;
    return nullptr;
}

// The number of definitions, one past the last index, means not found;
// resolveCorruptWildcardSynergy compares against the same value.
size_t defIndexByID(std::string_view id) {
    const auto& defs = data::SynergyDefs();
    for (size_t i = 0; i < defs.size(); ++i)
        if (defs[i]->ID == id) return i;
    return defs.size();
}

bool plainPairDef(const data::SynergyDef* d) { return d != nullptr && d->TowerTypes.size() == 2 && !d->IsComplex; }

// Walks every valid (partner, definition) of the wildcard tower in content
// order, then tower order; stops when visit returns true.
template <class Visit>
void eachWildcardCandidate(const World& s, const Tower* t, Visit&& visit) {
    // The count and the later choice both use this walk. Their order has to agree, or the drawn
    // number would point at a different candidate.
    const auto& defs = data::SynergyDefs();
    for (size_t i = 0; i < defs.size(); ++i) {
        if (!plainPairDef(defs[i])) continue;
        for (const Tower* o : s.towers)
            if (corruptWildcardPairValid(s, t, o, defs[i]) && visit(o, i)) return;
    }
}

}  // namespace

// The two towers may fill the slots either way round, each with the type and mode its slot asks
// for.
bool wildcardTypesAndModesMatch(const Tower* t, const Tower* partner, const data::SynergyDef* def) {
    if (t == nullptr || partner == nullptr || def == nullptr || def->TowerTypes.size() != 2) return false;
    return (slotMatches(t, *def, 0) && slotMatches(partner, *def, 1)) ||
           (slotMatches(t, *def, 1) && slotMatches(partner, *def, 0));
}

// The partner must be a different tower without corruption. Whether t itself carries the wildcard
// corruption is left to the caller.
bool corruptWildcardPairValid(const World& s, const Tower* t, const Tower* partner, const data::SynergyDef* def) {
    if (t == nullptr || partner == nullptr || t == partner || partner->CorruptionEffect != corruptionEffect::none) return false;
    if (def == nullptr || def->TowerTypes.size() != 2 || !wildcardTypesAndModesMatch(t, partner, def)) return false;
    // The multiplier is applied before squaring, as in the rebuild, so wildcard pairs use the same
    // reach as ordinary ones.
    const double r = authoritativeSynergyRadiusMult(s) * def->Radius;
    return synergyDistanceSquared(s, t->Pos, partner->Pos) <= r * r;
}

int64_t countCorruptWildcardCandidates(const World& s, const Tower* t) {
    int64_t n = 0;
    // The visitor returns false each time, so the walk runs to its end. What is counted is
    // combinations: one partner that fits two definitions counts twice.
    eachWildcardCandidate(s, t, [&](const Tower*, size_t) { return ++n, false; });
    return n;
}

void assignCorruptWildcardSynergy(World& s, Tower* t) {
    if (t == nullptr) return;
    const int64_t n = countCorruptWildcardCandidates(s, t);
    // The old choice is cleared even when no candidate is left, so a tower without partners keeps
    // no stale IDs.
    t->CorruptWildcardPartnerID = 0;
    t->CorruptWildcardSynergyID = {};
    if (n == 0) return;
    // The formation's only draw: made when no stored choice holds, so peers
    // and replays that rebuild in the same order draw the same.
    int64_t k = s.simRNG.Intn(n);
    eachWildcardCandidate(s, t, [&](const Tower* o, size_t i) {
        // Skips k candidates and takes the next: a draw of 2 passes over two and stores the third.
        // The draw lies below the count, so with unchanged towers one is always reached.
        if (k-- > 0) return false;
        t->CorruptWildcardPartnerID = o->ID;
        t->CorruptWildcardSynergyID = data::SynergyDefs()[i]->ID;
        return true;
    });
}

// A stored choice is kept as long as it stays valid, so rebuilds caused by other towers do not
// change the pairing or consume a random number. Once the partner is gone, corrupted or out of
// reach, or a mode no longer fits, a new one is drawn. A null partner in the result means that
// none was found.
std::pair<size_t, Tower*> resolveCorruptWildcardSynergy(World& s, Tower* t) {
    const size_t none = data::SynergyDefs().size();
    auto stored = [&]() -> std::pair<size_t, Tower*> {
        // Partner ID 0 stands for no choice.
        if (t->CorruptWildcardSynergyID.empty() || t->CorruptWildcardPartnerID == 0) return {none, nullptr};
        const size_t i = defIndexByID(t->CorruptWildcardSynergyID);
        Tower* o = towerByID(s, t->CorruptWildcardPartnerID);
        if (i == none || !corruptWildcardPairValid(s, t, o, data::SynergyDefs()[i])) return {none, nullptr};
        return {i, o};
    };
    if (auto r = stored(); r.second != nullptr) return r;
    assignCorruptWildcardSynergy(s, t);
    // Resolved again from the IDs just stored, which turns them into an index and a pointer; with
    // no candidates this yields none.
    return stored();
}

void applyCorruptWildcardSynergies(World& s) {
    synergyState& st = s.towerSide.synergy;
    for (Tower* t : s.towers) {
        if (t == nullptr || t->CorruptionEffect != corruptionEffect::wildcardSynergy) continue;
        // Checked before the choice is resolved, so a pair that would be refused for lack of room,
        // one record and two arena slots, draws no random number.
        if (s.capacityFrozen &&
            (st.records.size() >= st.records.capacity() || st.arena.capacity() < st.arena.size() + 2)) {
            ++st.admissionSkipped;
            continue;
        }
        auto [i, partner] = resolveCorruptWildcardSynergy(s, t);
        if (partner == nullptr) continue;
        Tower* const m[] = {t, partner};
        formRecord(s, i, formKind::wildcard, m);
    }
}

namespace {

// Nexus offers: a higher score wins, then the smaller distance, then the lower nexus ID.
bool betterOffer(const nexusContribution& a, const nexusContribution& b) {
    // The last tie goes to the ID, so the order does not depend on the sequence in which offers
    // arrive. Both offers need a nexus by then.
    if (a.score != b.score) return a.score > b.score;
    if (a.distSq != b.distSq) return a.distSq < b.distSq;
    return a.nexus->ID < b.nexus->ID;
}

bool nexusTarget(const Tower* t, const Tower* nexus) {
    // A nexus is never buffed by a nexus, and corrupted towers and towers without a definition are
    // left out too.
    return t != nullptr && t != nexus && towerDef(t) != nullptr && t->Kind != towerKind::nexus && t->CorruptionEffect == corruptionEffect::none;
}

void offerNexus(World& s, size_t target, Tower* nexus, int64_t nexusIndex, double dmg, double rate, double rng,
                double distSq) {
    synergyState& st = s.towerSide.synergy;
    Tower* t = s.towers[target];
    if (!nexusTarget(t, nexus)) return;
    // Doubles the bonus part only, so 1.2 becomes 1.4. The range buff is left as it is. This must
    // come before the score is formed from the three buffs.
    if (nexus->SynergyPlusNexusDoubleBuff > 0) dmg = 1 + 2 * (dmg - 1), rate = 1 + 2 * (rate - 1);
    // Each target owns three neighbouring slots from 3 * target on. The score is the product of
    // the buffs: 1.2, 1.1 and 1 give 1.32.
    insertNexusContributionBest(&st.nexusContributions[3 * target], st.nexusContributionCounts[target],
                                {nexus, nexusIndex, dmg, rate, rng, dmg * rate * rng, distSq});
}

// The result buffer is shared and each call overwrites it, so a caller has to finish with one
// result before the next query. Without a grid it stays empty.
void queryTowers(World& s, geom::Vec2 at, double r) {
    s.towerQueryResults.clear();
    if (s.towerGrid) s.towerGrid->QueryRadius(s.towerQueryResults, at.X, at.Y, r);
}

}  // namespace

void creditSeatCurrency(World& s, int64_t seat, int64_t amount) {
    if (amount == 0) return;
    const towerSaleTerms& sale = s.towerSide.sale;
    // With two seats, s.currency serves the active seat and the other seat is paid through its own
    // pointer. If that pointer or the active seat is not set, the amount goes to s.currency. A
    // seat outside 0 and 1 gets nothing, and the wave income stays unchanged too.
    const bool twoSeat = (s.gameMode == ModeCoop || s.gameMode == ModeVersus) && sale.seatCurrency[0] != nullptr;
    if (twoSeat && (seat < 0 || seat > 1)) return;
    if (twoSeat && sale.activeSeat != nullptr && *sale.activeSeat != seat && sale.seatCurrency[size_t(seat)] != nullptr) {
        *sale.seatCurrency[size_t(seat)] += amount;
    } else {
        s.currency += amount;
    }
    s.waveIncome.add(amount);
}

// An owner outside the two seats, or one whose seat has no perks, falls back to the match's perks.
// The result is a reference into that storage, not a copy.
const data::MasteryPerkMods& masteryPerksForTower(const World& s, const Tower* t) {
    const auto& seats = s.towerSide.sale.seatPerks;
    if (twoSeatPerks(s) && t != nullptr && t->OwnerID >= 0 && t->OwnerID < 2 && seats[size_t(t->OwnerID)] != nullptr)
        return *seats[size_t(t->OwnerID)];
    return s.match.masteryPerks;
}

// Divides screen distances by the scale, so definition radii hold at every window size: at scale
// 2, towers 300 px apart are 150 units apart, giving 22500. A scale that is zero, negative or not
// finite is replaced: an axis takes the world scale, and the world scale takes 1.
double synergyDistanceSquared(const World& s, geom::Vec2 a, geom::Vec2 b) {
    const auto usable = [](double v) { return std::isfinite(v) && v > 0; };
    const double w = usable(s.worldScale) ? s.worldScale : 1;
    const double sx = usable(s.fieldScaleX) ? s.fieldScaleX : w, sy = usable(s.fieldScaleY) ? s.fieldScaleY : w;
    const double dx = (a.X - b.X) / sx, dy = (a.Y - b.Y) / sy;
    return dx * dx + dy * dy;
}

double authoritativeSynergyRadiusMult(const World& s) {
    auto orOne = [](double m) { return m > 0 ? m : 1; };
    if (!twoSeatPerks(s)) return orOne(s.match.masteryPerks.SynergyRadiusMult);
    // Both seats form with the smaller radius, so the peers agree on every synergy.
    double m = 0;
    // m == 0 means that no seat has been read yet; orOne gives only positive values, so it cannot
    // be mistaken for one. Seats with 1.2 and 0 yield 1, because 0 counts as no perk.
    for (const data::MasteryPerkMods* p : s.towerSide.sale.seatPerks)
        if (p != nullptr) m = m == 0 ? orOne(p->SynergyRadiusMult) : std::min(m, orOne(p->SynergyRadiusMult));
    return m > 0 ? m : 1;
}

// Rises by 0.125 per level from 1 at level 1 to 1.5 at level 5, so level 3 gives 1.25. Levels
// outside that range take the nearest end.
double synergyLevelBonusFor(int64_t level) {
    if (level <= 1) return 1;
    if (level >= 5) return 1.5;
    return 1 + double(level - 1) * 0.125;
}

// Adds one record's effects to what earlier records left on the tower. Only entries for the
// tower's own type apply, and a number of 0 means the entry does not set that effect. Multipliers
// build up by multiplication and bonuses by addition, mostly scaled by the strength x; whole
// counts, such as extra chains or pierce, are added unscaled.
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
        if (e.SplashChainBounce) t.SynergySplashChainBounce = true;
        if (e.LeaveFrostField) t.SynergyLeaveFrostField = true;
        if (e.ProjectilePushback > 0) t.SynergyPushback += e.ProjectilePushback * x;
        if (e.DisruptSplashOnCrit) t.SynergyDisruptSplashCrit = true;
        if (e.BeamExtraChain > 0) t.SynergyBeamExtraChain += e.BeamExtraChain;
        // Multiplied in at full value, whatever the strength x is.
        if (e.AuraBuffMult > 0) t.SynergyAuraBuffMult *= e.AuraBuffMult;
        if (e.ChainAppliesPoison) t.SynergyChainPoison = true;
        if (e.GravitySupercharge) t.SynergyGravitySupercharge = true;
        if (e.PrismMiniExplosions > 0) t.SynergyPrismMiniExplosions += e.PrismMiniExplosions;
        if (e.PrismSplashRadius > 0) t.SynergyPrismSplashRadius += e.PrismSplashRadius * x;
        if (e.PrismSlowBoost > 0) t.SynergyPrismSlowBoost += e.PrismSlowBoost * x;
        if (e.PrismFieldSlow > 0) t.SynergyPrismFieldSlow += e.PrismFieldSlow * x;
        // Assigned, not accumulated: the last record that carries a value decides. The drone's
        // spotted multiplier, chain chance and chain damage work the same way.
        if (e.PrismPoisonTickMult > 0) t.SynergyPrismPoisonTickMult = e.PrismPoisonTickMult;
        if (e.BarrageMiniMissile) t.SynergyBarrageMiniMissile = true;
        if (e.PulsePropagateNexus) t.SynergyPulsePropagateNexus = true;
        if (e.PulseBonusShot) t.SynergyPulseBonusShot = true;
        if (e.PulseCritBonus > 0) t.SynergyPulseCritBonus += e.PulseCritBonus * x;
        if (e.PulseChainBonus > 0) t.SynergyPulseChainBonus += e.PulseChainBonus;
        // The pulse radius has no field of its own and goes into the range multiplier, where it
        // stacks with RangeMult.
        if (e.PulseRadiusMult > 0) t.SynergyRangeMult *= scaleBy(e.PulseRadiusMult, x);
        if (e.PrismCritBonus > 0) t.SynergyCritBonus += e.PrismCritBonus * x;
        if (e.PrismExtraPierce > 0) t.Pierce += e.PrismExtraPierce;
        if (e.SentinelPinVulnMult > 0) t.SynergySentinelPinVuln += e.SentinelPinVulnMult * x;
        if (e.SentinelPinExtend > 0) t.SynergySentinelPinExt += e.SentinelPinExtend * x;
        if (e.SentinelArcBonus > 0) t.SynergySentinelArcAdd += e.SentinelArcBonus * x;
        if (e.DroneDamageBuff) t.SynergyDroneDmgBuff = true;
        if (e.DroneAuraRangeBonus > 0) t.SynergyDroneAuraRngBonus += e.DroneAuraRangeBonus * x;
        if (e.DroneSpottedMult > 0) t.SynergyDroneSpotted = e.DroneSpottedMult;
        if (e.DroneInstantRetarget) t.SynergyDroneRetarget = true;
        if (e.DroneChainChance > 0) t.SynergyDroneChainChance = e.DroneChainChance;
        if (e.DroneChainDamageMult > 0) t.SynergyDroneChainDmg = e.DroneChainDamageMult;
        if (e.DroneExtraChainHops > 0) t.ChainCount += e.DroneExtraChainHops;
    }
}

// Keeps the three best offers for one target. slots must have room for three, and count is the
// number of offers taken in, not the number stored: it goes on past 3, so readers clamp it.
void insertNexusContributionBest(nexusContribution* slots, int64_t& count, const nexusContribution& offer) {
    const int64_t filled = std::min<int64_t>(count, 3);
    for (int64_t i = 0; i < filled; ++i) {
        // A nexus holds at most one of the slots. A network node can reach the same target
        // directly and through relays, and without this check its buff would be multiplied in more
        // than once.
        if (slots[i].nexus != offer.nexus) continue;
        if (betterOffer(offer, slots[i])) slots[i] = offer;
        return;
    }
    ++count;
    if (count <= 3) {
        slots[count - 1] = offer;
        return;
    }
    int64_t worst = 0;
    // When the current worst beats slot i, slot i is the new worst. The newcomer replaces it only
    // if it is the better offer.
    for (int64_t i = 1; i < 3; ++i)
        if (betterOffer(slots[worst], slots[i])) worst = i;
    if (betterOffer(offer, slots[worst])) slots[worst] = offer;
}

namespace {

int64_t walkNexusBuffedCapacity(const World& s) {
    int64_t n = 0;
    for (const Tower& t : s.towerArena) n += int64_t(t.NexusBuffedTowers.capacity());
    return n;
}

void keepNexusBuffedCapacity(World& s) {
    // The sum is stored with the arena's address and size, by which a reader can tell that it
    // belongs to the present arena.
    s.towerSide.synergy.nexusBuffedCapacity = {walkNexusBuffedCapacity(s), s.towerArena.data(), s.towerArena.size()};
}

}  // namespace

// Answers from the kept sum while the arena is the same, and otherwise walks all towers without
// storing the result. Code that makes a NexusBuffedTowers list grow must refresh the sum, since
// growth inside a list changes neither address nor size.
int64_t nexusBuffedCapacity(const World& s) {
    const auto& kept = s.towerSide.synergy.nexusBuffedCapacity;
    if (kept.arena == s.towerArena.data() && kept.arenaSize == s.towerArena.size()) return kept.sum;
    return walkNexusBuffedCapacity(s);
}

// Works in passes: reset the buffs, gather each nexus's offers per target, settle the best three,
// then multiply them in. Offers have to be complete before any is applied, since a later nexus can
// displace an earlier one. Stats are not recomputed here; the callers do that afterwards.
void recalculateNexusBuffs(World& s) {
    synergyState& st = s.towerSide.synergy;
    const size_t n = s.towers.size();
    for (Tower* t : s.towers) {
        if (t == nullptr) continue;
        // The reset comes before the early returns, so towers lose their buffs when the last nexus
        // is gone.
        t->NexusDamageBuff = t->NexusFireRateBuff = t->NexusRangeBuff = 1;
        if (t->Kind == towerKind::nexus) t->NexusBuffedTowers.clear();
    }
    // Without a nexus nothing is offered; the grid is left as it is.
    if (std::none_of(s.towers.begin(), s.towers.end(), [](const Tower* t) { return kindOf(t) == towerKind::nexus; }))
        return;
    s.ensureTowerSpatialGrid();
    // assign would allocate when the storage is too small, so frozen play leaves the towers
    // unbuffed and counts one refusal.
    if (s.capacityFrozen && (st.nexusContributionCounts.capacity() < n || st.nexusSelectedCounts.capacity() < n ||
                             st.nexusContributions.capacity() < 3 * n)) {
        ++st.admissionSkipped;
        return;
    }
    st.nexusContributionCounts.assign(n, 0);
    st.nexusSelectedCounts.assign(n, 0);
    st.nexusContributions.assign(3 * n, nexusContribution{});
    for (size_t i = 0; i < n; ++i) {
        Tower* nx = s.towers[i];
        if (nx == nullptr || nx->Kind != towerKind::nexus || nx->Disabled) continue;
        const double r = corruptionEffectiveRange(nx);
        // The factors multiply the bonus part and stack. With an aura multiplier of 1 and a damage
        // buff of 0.2, war cry gives 1.4, and war cry during the ultimate, factor 6, gives 2.2.
        double f = nx->SynergyAuraBuffMult;
        const bool tactical = nx->ActiveMode == ModeTactical;
        if (nx->ActiveMode == ModeWarCry) f *= 2;
        if (tactical) f *= 3;
        if (nx->UltActive) f *= 3;
        const double dmg = 1 + nx->NexusAuraDmgBuff * f, rate = 1 + nx->NexusAuraRateBuff * f,
                     rng = 1 + nx->NexusAuraRngBuff * f;
        queryTowers(s, nx->Pos, r);
        // Tactical mode trades the area for one target: only the nearest valid tower in range gets
        // the tripled buff. Equal distances go to the lower tower ID, so the order of the grid's
        // results has no influence.
        if (tactical) {
            int64_t best = -1;
            double bestD = 0;
            for (int idx : s.towerQueryResults) {
                if (idx < 0 || size_t(idx) >= n) continue;
                Tower* t = s.towers[size_t(idx)];
                if (!nexusTarget(t, nx)) continue;
                double d = dist2(t->Pos, nx->Pos);
                // The exact circle test is made here, so the result does not depend on how
                // precisely the grid query cuts off.
                if (d > r * r) continue;
                if (best < 0 || d < bestD || (d == bestD && t->ID < s.towers[size_t(best)]->ID)) best = idx, bestD = d;
            }
            if (best >= 0) offerNexus(s, size_t(best), nx, int64_t(i), dmg, rate, rng, bestD);
            continue;
        }
        for (int idx : s.towerQueryResults) {
            if (idx < 0 || size_t(idx) >= n) continue;
            double d = dist2(s.towers[size_t(idx)]->Pos, nx->Pos);
            if (d <= r * r) offerNexus(s, size_t(idx), nx, int64_t(i), dmg, rate, rng, d);
        }
        // A network node also reaches towers around each enabled, uncorrupted nexus within its
        // range. The relay uses this node's range and buffs, not those of the other nexus, and
        // goes one step only.
        if (nx->ActiveMode == ModeNetworkNode) {
            for (size_t j = 0; j < n; ++j) {
                Tower* o = s.towers[j];
                if (o == nullptr || o == nx || o->Kind != towerKind::nexus || o->Disabled || o->CorruptionEffect != corruptionEffect::none)
                    continue;
                const double d1 = dist2(o->Pos, nx->Pos);
                if (d1 > r * r) continue;
                // Replaces the results of the direct query, which the loop above has already used
                // up.
                queryTowers(s, o->Pos, r);
                for (int idx : s.towerQueryResults) {
                    if (idx < 0 || size_t(idx) >= n) continue;
                    const double d2 = dist2(s.towers[size_t(idx)]->Pos, o->Pos);
                    if (d2 > r * r) continue;
                    // The distance is the whole way through the relay: legs of 30 and 40 count as
                    // 70, squared 4900. For an equal score the direct offer, which is never
                    // longer, therefore keeps the slot.
                    const double leg = pmath::Sqrt(d1) + pmath::Sqrt(d2);
                    offerNexus(s, size_t(idx), nx, int64_t(i), dmg, rate, rng, leg * leg);
                }
            }
        }
    }
    for (size_t i = 0; i < n; ++i) {
        const int64_t k = st.nexusContributionCounts[i];
        nexusContribution* slots = &st.nexusContributions[3 * i];
        const int64_t kept = std::min<int64_t>(k, 3);
        // Sorting is needed only when offers were contested. Up to three stay in order of arrival,
        // which also fixes the order in which the buffs are multiplied.
        if (k > 3) std::stable_sort(slots, slots + 3, betterOffer);
        for (int64_t j = 0; j < kept; ++j) ++st.nexusSelectedCounts[size_t(slots[j].nexusIndex)];
    }
    for (size_t i = 0; i < n; ++i) {
        nexusContribution* slots = &st.nexusContributions[3 * i];
        const int64_t kept = std::min<int64_t>(st.nexusContributionCounts[i], 3);
        // t may be null, but then kept is 0, because offerNexus takes no offer for a null tower.
        Tower* t = s.towers[i];
        for (int64_t j = 0; j < kept; ++j) {
            // Buffs of different nexuses multiply: 1.2 and 1.1 make 1.32.
            t->NexusDamageBuff *= slots[j].dmgBuff;
            t->NexusFireRateBuff *= slots[j].rateBuff;
            t->NexusRangeBuff *= slots[j].rngBuff;
            auto& list = slots[j].nexus->NexusBuffedTowers;
            // The list only records who is buffed. In frozen play a full list refuses the entry,
            // while the buff above stays in force.
            if (list.size() < list.capacity()) {
                list.push_back(t);
            } else if (!s.capacityFrozen) {
                list.push_back(t);
                keepNexusBuffedCapacity(s);
            } else {
                ++st.admissionSkipped;
            }
        }
    }
    // Wipes the nexus pointers so that none outlives this call. Clearing the counts keeps their
    // capacity for the next one.
    std::fill(st.nexusContributions.begin(), st.nexusContributions.end(), nexusContribution{});
    st.nexusContributionCounts.clear();
    st.nexusSelectedCounts.clear();
}

// For changes that touch only the nexus buffs: the synergy records and fields stay as the last
// rebuild left them.
void recalculateNexusBuffsAndStats(World& s) {
    recalculateNexusBuffs(s);
    for (Tower* t : s.towers)
        if (t != nullptr) recalculateStats(*t, s.worldScale);
}

namespace {

// The upgraded-synergy marks follow the records.
void markActivePlusSynergies(World& s) {
    // Starts from nothing on each call, so marks of synergies that have dissolved disappear.
    synergyState& st = s.towerSide.synergy;
    const auto& defs = data::SynergyDefs();
    std::fill(st.plusActive.begin(), st.plusActive.end(), false);
    st.plusActiveCount = 0;
    st.plusKeys = {};
    for (const activeSynergy& r : st.records) {
        if (!r.IsPlus) continue;
        size_t i = synergyDefIndex(r.Def);
        // Several records of one definition count once. An index beyond the table is skipped, so
        // the table must be sized before this runs.
        if (i >= st.plusActive.size() || st.plusActive[i]) continue;
        st.plusActive[i] = true, ++st.plusActiveCount;
        // plusKeys is read by the plusSynergy enum, so plusSynergyIDs has to list its IDs in the
        // order of that enum.
        for (size_t k = 0; k < st.plusKeys.size() && i < defs.size(); ++k)
            if (defs[i]->ID == plusSynergyIDs[k]) st.plusKeys[k] = true;
    }
    // The movement step roots an enemy whose gravity slow ends while this holds.
    s.gravityTrapActive = st.plusKeys[size_t(plusSynergy::gravityTrap)];
}

}  // namespace

// Has to run before capacities are frozen: afterwards the rebuild refuses whatever does not fit.
// Each size from the plan has a lower bound, so a plan with zeros still leaves some room.
void prepareSynergyCapacity(World& s, const EncounterCapacityPlan& plan) {
    synergyState& st = s.towerSide.synergy;
    // Synergies formed before play (a showcase's pre-placed towers) stay formed:
    // nothing recalculates them after this.
    st.records.reserve(size_t(std::max<int64_t>(plan.Synergies, 64)));
    const size_t arenaRefs = std::max(size_t(std::max<int64_t>(plan.SynergyTowerRefs, 64)), st.arena.size());
    st.arena.reserve(arenaRefs);
    // Play takes tower references from this arena without growing it.
    if (st.arena.capacity() < arenaRefs) hw::panicf("gameplay: loading-time synergy arena preparation rejected");
    st.candidates.clear();
    st.candidates.reserve(size_t(std::max<int64_t>(plan.SynergyCandidates, 16)));
    st.picked.clear();
    // Room for groups of up to 16 slots; findGroup refuses larger ones in frozen play.
    st.picked.reserve(16);
    st.hookQuery.clear();
    st.hookQuery.reserve(size_t(std::max<int64_t>(plan.QueryResults, 64)));
    size_t towers = size_t(std::max<int64_t>(plan.Towers, 16));
    auto prepareBucket = [&](std::string_view id) {
        synergyTypeBucket* b = bucketOf(st, id);
        if (b == nullptr) b = &st.buckets.emplace_back(synergyTypeBucket{id, {}});
        b->towers.reserve(std::max(towers, b->towers.size()));
    };
    for (std::string_view id : data::TowerOrder()) prepareBucket(id);
    // A tower already standing of a definition outside the roster has its
    // bucket too: frozen play would leave it out of every synergy.
    for (const Tower* t : s.towers)
        if (std::string_view id = typeOf(t); !id.empty() && bucketOf(st, id) == nullptr) prepareBucket(id);
    st.nexusContributions.clear();
    // Three slots per tower, the amount recalculateNexusBuffs demands before it works in frozen
    // play. A plan of 10 towers is raised to 16 and so gets at least 48.
    st.nexusContributions.reserve(std::max<size_t>(3 * towers, size_t(std::max<int64_t>(plan.NexusContributions, 0))));
    st.nexusContributionCounts.clear();
    st.nexusContributionCounts.reserve(towers);
    st.nexusSelectedCounts.clear();
    st.nexusSelectedCounts.reserve(towers);
    // A nexus may buff every other tower the encounter holds: each pooled
    // tower's list has room for all of them, so frozen play lists every target.
    const size_t buffed = std::max<size_t>(16, std::max(towers, s.towerArena.size()));
    for (Tower& t : s.towerArena)
        if (t.NexusBuffedTowers.capacity() < buffed) t.NexusBuffedTowers.reserve(buffed);
    // Taken after the loop above, whose reserves change the sum.
    keepNexusBuffedCapacity(s);
    const size_t defs = data::SynergyDefs().size();
    // Sized for all definitions now, because a frozen rebuild does not enlarge it. This also
    // clears the marks, so they are set again from the records on the next line.
    st.plusActive.assign(defs, false);
    markActivePlusSynergies(s);
    // A card on screen keeps the towers it shows.
    st.badge.towers.reserve(std::max<size_t>(16, st.badge.towers.size()));
    st.pending.clear();
    st.pending.reserve(2 * defs);
    st.waveDmgSnapshot.reserve(towers);
    rebindComplexSynergyTowerSlices(s);
    // Cleared near the end, so the counter shows only refusals that happen after the preparation.
    st.admissionSkipped = 0;
    installSynergyView(s);
}

// Rebuilds everything from the tower list, and the order matters: fields are reset, towers sorted
// into buckets, synergies formed in definition order, wildcards added, the upgraded marks set, and
// the nexus buffs worked out from the fresh fields. The bonuses that depend on those marks and the
// co-op links follow, and stats come last. Spans taken earlier from activeSynergies or
// synergyTowers must not be used afterwards.
void recalculateSynergies(World& s) {
    synergyState& st = s.towerSide.synergy;
    for (Tower* t : s.towers)
        if (t != nullptr) resetTowerSynergyFields(s, t);
    // The tempo and prism lists follow the tower list, corrupted towers included.
    s.tempoTowers.clear();
    s.prismTowers.clear();
    for (Tower* t : s.towers) {
        // For other kinds the choice falls on the prism list, but the next line skips them before
        // anything is added.
        auto& list = kindOf(t) == towerKind::tempo ? s.tempoTowers : s.prismTowers;
        if (kindOf(t) != towerKind::tempo && kindOf(t) != towerKind::prism) continue;
        if (!s.capacityFrozen || list.size() < list.capacity()) list.push_back(t);
    }
    recomputePrismBounds(s);
    // Only the contents go; the buckets stay with the capacity reserved for them.
    for (synergyTypeBucket& b : st.buckets) b.towers.clear();
    for (Tower* t : s.towers) {
        // Corrupted towers enter no bucket and so take part in no ordinary synergy. Those with the
        // wildcard corruption get their pair further down.
        if (t == nullptr || t->CorruptionEffect != corruptionEffect::none) continue;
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
    st.complex = {};
    st.pulsePropagatesNexus = false;
    const double m = authoritativeSynergyRadiusMult(s);
    const auto& defs = data::SynergyDefs();
    for (size_t i = 0; i < defs.size(); ++i) {
        double r = m * defs[i]->Radius;
        double r2 = r * r;
        switch (defs[i]->TowerTypes.size()) {
            case 2: findPairs(s, i, r2); break;
            case 3: findTrios(s, i, r2); break;
            default: findGroup(s, i, r2); break;
        }
    }
    // Wildcards come after the ordinary synergies, so these have the first claim on frozen
    // storage.
    applyCorruptWildcardSynergies(s);
    rebindComplexSynergyTowerSlices(s);
    if (!st.records.empty() && st.rules.tutorialChallenge) s.posted.notice(playNotice::synergy, nullptr);
    if (st.plusActive.size() < defs.size()) {
        if (!s.capacityFrozen) st.plusActive.resize(defs.size(), false);
    }
    markActivePlusSynergies(s);
    // Must follow the formation, since the aura multiplier and the double buff that it reads are
    // synergy fields.
    recalculateNexusBuffs(s);
    if (synergyPlusActive(s, "resonance_cascade_hero")) {
        const double reach = 200 * s.worldScale;
        for (Tower* h : s.towers) {
            if (h == nullptr || h->Kind != towerKind::heroCrescendo) continue;
            for (Tower* t : s.towers) {
                // Compares plain screen distances, which is why the reach carries the world scale:
                // at scale 1.5 it is 300.
                if (t == nullptr || t == h || dist2(t->Pos, h->Pos) > reach * reach) continue;
                t->SynergyPlusCrescendoHoldBuff = true;
                if (t->SynergyPlusCrescendoHeldDmg > 1) {
                    // The held value is a floor, not another factor: 1.3 with 1.5 held becomes
                    // 1.5. The rate is looked at only when the held damage exceeds 1.
                    t->SynergyDamageMult = std::max(t->SynergyDamageMult, t->SynergyPlusCrescendoHeldDmg);
                    t->SynergyFireRateMult = std::max(t->SynergyFireRateMult, t->SynergyPlusCrescendoHeldRate);
                }
            }
        }
    }
    if (synergyPlusActive(s, "omega_protocol")) {
        // Each record adds 5 percent, this synergy's own and the wildcards included: 8 records
        // give 1.4. It applies to every tower, member or not.
        const double f = 1 + 0.05 * double(st.records.size());
        for (Tower* t : s.towers) {
            if (t == nullptr) continue;
            t->SynergyDamageMult *= f;
            t->SynergyRangeMult *= f;
            t->SynergyFireRateMult *= f;
        }
    }
    if (s.towerSide.coopLinks != nullptr) s.towerSide.coopLinks->ApplyLinks(s);
    // Last, because the steps above still change the fields that the stats are computed from.
    for (Tower* t : s.towers)
        if (t != nullptr) recalculateStats(*t, s.worldScale);
}

// Stores each complex synergy's members as a start and a length within the arena, which stay valid
// when the arena moves. If two records share a kind, the later one is kept.
void rebindComplexSynergyTowerSlices(World& s) {
    synergyState& st = s.towerSide.synergy;
    complexSynergyState& c = st.complex;
    c.ConvergenceTowers = c.ExtinctionTowers = c.DeadZoneTowers = c.PerpetualTowers = c.OmegaTowers = {};
    for (const activeSynergy& r : st.records) {
        if (!r.Def->IsComplex) continue;
        std::pair<int64_t, int64_t> w{r.first, r.count};
        switch (r.Complex) {
            case complexSynergy::omegaProtocol: c.OmegaTowers = w; break;
            case complexSynergy::convergenceBeam: c.ConvergenceTowers = w; break;
            case complexSynergy::extinctionEvent: c.ExtinctionTowers = w; break;
            case complexSynergy::perpetualEngine: c.PerpetualTowers = w; break;
            case complexSynergy::deadZone: c.DeadZoneTowers = w; break;
            default: break;
        }
    }
}

std::span<Tower* const> complexTowers(const World& s, std::pair<int64_t, int64_t> w) {
    const auto& arena = s.towerSide.synergy.arena;
    // A window that reaches past the arena, such as one kept from a larger earlier rebuild, gives
    // an empty span instead of foreign memory.
    if (w.second <= 0 || size_t(w.first + w.second) > arena.size()) return {};
    return {arena.data() + w.first, size_t(w.second)};
}

std::span<const activeSynergy> activeSynergies(const World& s) { return s.towerSide.synergy.records; }

std::span<Tower* const> synergyTowers(const World& s, const activeSynergy& r) {
    return complexTowers(s, {r.first, r.count});
}

// Compares addresses, so def must be the very entry of the content table; a copy with the same ID
// gives the not-found value, the table's size.
size_t synergyDefIndex(const data::SynergyDef* def) {
    const auto& defs = data::SynergyDefs();
    for (size_t i = 0; i < defs.size(); ++i)
        if (defs[i] == def) return i;
    return defs.size();
}

// Searches by ID through all definitions, with a quick answer when no upgraded synergy is active.
// The overload taking the enum reads one prepared flag and suits frequent calls.
bool synergyPlusActive(const World& s, std::string_view id) {
    const synergyState& st = s.towerSide.synergy;
    if (st.plusActiveCount == 0) return false;
    const auto& defs = data::SynergyDefs();
    for (size_t i = 0; i < st.plusActive.size() && i < defs.size(); ++i)
        if (st.plusActive[i] && defs[i]->ID == id) return true;
    return false;
}

bool synergyPlusActive(const World& s, plusSynergy which) { return s.towerSide.synergy.plusKeys[size_t(which)]; }

bool anySynergyPlusActive(const World& s) { return s.towerSide.synergy.plusActiveCount > 0; }

}  // namespace hw::gameplay
