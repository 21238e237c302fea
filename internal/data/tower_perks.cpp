/*
 * Holds the wording of two perks per tower and the experience thresholds of the tower levels.
 * initTowerXPPerks fills both tables from one list of rows and must run before the getters, which
 * find nothing until then. Whole tables go out by const reference, single perks as copies.
 */
#include "internal/data/tower_perks.hpp"

#include "internal/data/startup.hpp"

namespace hw::data {

namespace {

struct perkStore {
    XPPerkTable level3;
    XPPerkTable level4;
};

perkStore& perks() {
    static perkStore s;
    return s;
}

// A tower without a row gives nothing, not a perk with empty texts, so callers can tell the two
// apart.
std::optional<XPPerk> find(const XPPerkTable& t, std::string_view tower) {
    auto it = t.find(tower);
    if (it == t.end()) return std::nullopt;
    return it->second;
}

}  // namespace

const XPPerkTable& XPPerks() { return perks().level3; }
const XPPerkTable& XPLevel4Perks() { return perks().level4; }

std::optional<XPPerk> GetXPPerk(std::string_view tower) { return find(perks().level3, tower); }
std::optional<XPPerk> GetXPLevel4Perk(std::string_view tower) { return find(perks().level4, tower); }

// The default case serves level 5 but also catches any other number: level 1 or 6 gives 10000 too,
// or 35000 in endless play. Keeping to the range is up to the caller.
int64_t XPThreshold(int64_t level, bool endless) {
    switch (level) {
        case 2: return endless ? 1500 : 400;
        case 3: return endless ? 5000 : 1500;
        case 4: return endless ? 15000 : 4000;
        default: return endless ? 35000 : 10000;
    }
}

void initTowerXPPerks() {
    struct Row {
        const char *tower, *name3, *text3, *name4, *text4;
    };
    // The figures in these texts are only words; changing one here changes what is displayed and
    // not how the tower plays.
    const Row rows[] = {
        {"pulse", "Overclock", "+15% fire rate", "Overdrive", "+30% fire rate"},
        {"beam", "Arc Discharge", "Beam chains to 2 nearby enemies at 50% damage", "Arc Storm",
         "Beam chains to 4 nearby enemies at 60% damage"},
        {"rapid", "Lead Storm", "Every 5th shot deals 2x damage", "Bullet Hell", "Every 3rd shot deals 2.5x damage"},
        {"splash", "Shockwave", "+25% splash radius", "Tremor", "+50% splash radius"},
        {"slowing", "Frostburn", "Slowed enemies take +15% damage", "Glacial Curse", "Slowed enemies take +25% damage"},
        {"poison", "Virulent", "Poison ticks 25% faster", "Pandemic", "Poison ticks 50% faster"},
        {"sniper", "Marked for Death", "Enemies hit take +20% damage for 3s", "Death Sentence",
         "Enemies hit take +30% damage for 5s"},
        {"missile", "Cluster", "3 mini-missiles at 30% damage", "Barrage", "5 mini-missiles at 40% damage"},
        {"tesla", "Static Discharge", "Chain stuns last target for 0.5s", "Cascade Overload",
         "Stuns last 2 targets, chains +15% damage"},
        {"gravity", "Accretion", "Enemies hit by singularity take +10% damage for 3s", "Event Horizon",
         "+15% damage for 5s, pushed enemies briefly stunned 0.3s"},
        {"nexus", "Resonant Signal", "Buffed towers +5% to all skill multipliers", "Harmonic Convergence",
         "Buffed towers +10% to all skill multipliers"},
        {"disruptor", "Phase Lock", "Debuffed enemies lose shield regen", "Entropy Field",
         "Debuffed enemies lose shield regen and -5 shield/s"},
        {"prism", "Spectral Echo", "Modified projectiles leave afterimage dealing 20% damage", "Prismatic Overload",
         "Modified projectiles that kill create refraction burst (2 enemies, 30% damage)"},
        {"tempo", "Harmonic Resonance", "Towers affected by pulse deal +8% damage for 2s", "Perfect Rhythm",
         "Pulse also reduces active ult cooldown by 10%"},
        {"sentinel", "Containment Field", "Pinned enemies take +15% damage from all sources", "Resonant Prison",
         "Pinned enemies take +25% damage from all sources, pin +0.3s"},
    };
    auto& s = perks();
    // Room for all fifteen rows up front, so the tables needn't rehash while they fill. More rows
    // would still work.
    s.level3.reserve(15);
    s.level4.reserve(15);
    for (const Row& r : rows) {
        // A second row for the same tower would replace both its perks. The tower's ID is stored
        // in the perk as well as in the key, so a copy still tells whose it is.
        s.level3[r.tower] = XPPerk{r.name3, r.text3, r.tower};
        s.level4[r.tower] = XPPerk{r.name4, r.text4, r.tower};
    }
}

}  // namespace hw::data
