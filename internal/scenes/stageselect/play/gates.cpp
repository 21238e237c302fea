/*
 * Decides which hub pages a profile may open and which requirement a locked card shows. Constant
 * tables, built on first use, hold the requirement of each tab, upgrade section and the gauntlet
 * sub-tab; modeGates checks a save against them or hands out labelled copies for display. hubGates
 * binds those checks to the current profile and keeps its skill count while the profile's revision
 * stands still, so it must be connected again when the profile changes.
 */
#include <algorithm>
#include <map>
#include <memory>
#include <vector>

#include "internal/data/synergies.hpp"
#include "internal/scenes/stageselect/deps.hpp"
#include "internal/scenes/stageselect/play/gates.hpp"
#include "internal/scenes/stageselect/page_kit.hpp"

namespace hw::stageselect {
namespace {

// Tier -1 asks for no difficulty, since 0 is already a tier (Easy). gate(35, 5, 10) asks for level
// 35, 5 towers and 10 skills.
ModeGate gate(int64_t level, int64_t towers = 0, int64_t skills = 0, bool synergy = false, int64_t tier = -1) {
    ModeGate g;
    g.RequiredLevel = level, g.RequiredTowers = towers, g.RequiredSkills = skills;
    g.RequiredSynergy = synergy, g.RequiredDiffTier = tier;
    return g;
}

bool hasRequirement(const ModeGate& g) {
    return g.RequiredLevel != 0 || g.RequiredTowers != 0 || g.RequiredSkills != 0 || g.RequiredSynergy ||
           g.RequiredDiffTier >= 0;
}

struct gateTables {
    std::map<Tab, ModeGate> modes;
    std::map<int, ModeGate> upgradeSections;
    ModeGate gauntlet;
    // A gate presented under a locked card. Completing level 15 opens every
    // gate, whatever else it asks, and is the one condition every card can
    // name truthfully. Gates of equal requirements share one record; every
    // gate is known here, so the records are made once and never move.
    std::vector<std::unique_ptr<ModeGate>> presentations;

    // Stored records carry a label and table gates don't, so the label is cleared on a copy before
    // comparing. TabEndless and TabEscalation both use gate(15, 3) and end up with one record.
    void present(const ModeGate& g) {
        for (const auto& p : presentations) {
            ModeGate bare = *p;
            bare.UnlockLabel.clear();
            if (bare == g) return;
        }
        auto p = std::make_unique<ModeGate>(g);
        p->UnlockLabel = "Complete Level 15";
        presentations.push_back(std::move(p));
    }
    // Callers may keep the pointer: the record lives on the heap, inside tables that last as long
    // as the program.
    const ModeGate* presentation(const ModeGate& g) const {
        for (const auto& p : presentations) {
            ModeGate bare = *p;
            bare.UnlockLabel.clear();
            if (bare == g) return p.get();
        }
        return nullptr;
    }
};

gateTables buildGateTables() {
    gateTables t;
    t.modes = {
        {TabStages, gate(0)},        {TabSynesthesia, gate(1)}, {TabMultiplayer, gate(1)}, {TabTowers, gate(2)},
        {TabHeroes, gate(3)},        {TabUpgrades, gate(4)},    {TabDaily, gate(10)},      {TabEndless, gate(15, 3)},
        {TabEscalation, gate(15, 3)}, {TabCustom, gate(20)},    {TabMaze, gate(30, 0, 0, true)},
        {TabRogue, gate(35, 5, 10)},
    };
    t.upgradeSections = {{0, gate(4)}, {1, gate(5)}, {2, gate(6)}};
    t.gauntlet = gate(25, 0, 0, false, 1);
    t.present(t.gauntlet);
    for (const auto& [sub, g] : t.upgradeSections) t.present(g);
    for (const auto& [tab, g] : t.modes) {
        if (hasRequirement(g)) t.present(g);
    }
    return t;
}

const gateTables& gates() {
    static const gateTables t = buildGateTables();
    return t;
}

}  // namespace

// Both the tower requirement and the fallback skill count walk this list, heroes included; an id
// left out counts towards neither.
const std::array<std::string_view, 21> gateTowerIDs = {
    "pulse", "splash", "beam",   "rapid",    "missile", "slowing", "poison",        "sniper",
    "tesla", "disruptor", "gravity", "drone", "prism", "sentinel", "nexus",         "tempo",
    "hero_overture", "hero_adagio", "hero_staccato", "hero_crescendo", "hero_cacophony"};

void modeGates::init() { (void)gates(); }

// gate(25, 0, 0, false, 1) reads "Level 25 + Normal+", while its presented copy returns its own
// label, "Complete Level 15".
std::string buildUnlockLabel(const ModeGate& g) {
    if (!g.UnlockLabel.empty()) return g.UnlockLabel;
    std::string out;
    auto part = [&](std::string_view s) {
        if (!out.empty()) out += " + ";
        out += s;
    };
    if (g.RequiredLevel > 0) part("Level " + std::to_string(g.RequiredLevel));
    if (g.RequiredTowers > 0) part(std::to_string(g.RequiredTowers) + " Towers");
    if (g.RequiredSkills > 0) part(std::to_string(g.RequiredSkills) + " Skills");
    if (g.RequiredSynergy) part("1 Synergy");
    // The upper bound keeps the index within the four names; a higher tier adds no text.
    if (g.RequiredDiffTier >= 0 && g.RequiredDiffTier <= 3) {
        static constexpr const char* tiers[] = {"Easy", "Normal", "Hard", "Extreme"};
        part(std::string(tiers[g.RequiredDiffTier]) + "+");
    }
    return out;
}

namespace {

int64_t unlockedTowers(SaveManager& m) {
    int64_t n = 0;
    for (auto id : gateTowerIDs) n += m.IsTowerUnlocked(id) ? 1 : 0;
    return n;
}

bool anyDifficultyCleared(SaveManager& m, int64_t tier) {
    for (int64_t l = 1; l <= 75; ++l) {
        if (m.GetHighestCompletedDifficulty(l) >= tier) return true;
    }
    return false;
}

}  // namespace

// The order matters: no profile closes everything, then level 15 opens everything, and only then
// are the tables asked. A tab or section they don't list counts as open.
bool modeGates::unlocked(SaveManager* m, Tab tab, int sub, const skillCount& skills) {
    if (m == nullptr) return false;
    if (m->IsLevelCompleted(15)) return true;
    const auto& t = gates();
    if (tab == TabStages && sub == 1) return met(*m, t.gauntlet, skills);
    // With sub -1 the test falls through to the tab's own gate below.
    if (tab == TabUpgrades && sub >= 0) {
        auto it = t.upgradeSections.find(sub);
        return it == t.upgradeSections.end() || met(*m, it->second, skills);
    }
    auto it = t.modes.find(tab);
    return it == t.modes.end() || met(*m, it->second, skills);
}

// All parts must hold. skills is called only after level and towers have passed and the gate asks
// for skills, so other gates never pay for the count.
bool modeGates::met(SaveManager& m, const ModeGate& g, const skillCount& skills) {
    if (g.RequiredLevel > 0 && !m.IsLevelCompleted(g.RequiredLevel)) return false;
    if (g.RequiredTowers > 0 && unlockedTowers(m) < g.RequiredTowers) return false;
    if (g.RequiredSkills > 0 && skills() < g.RequiredSkills) return false;
    if (g.RequiredSynergy) {
        bool seen = false;
        for (const auto* d : data::SynergyDefs()) {
            if (m.IsSynergySeen(d->ID)) {
                seen = true;
                break;
            }
        }
        if (!seen) return false;
    }
    if (g.RequiredDiffTier >= 0 && !anyDifficultyCleared(m, g.RequiredDiffTier)) return false;
    return true;
}

const ModeGate* modeGates::presented(Tab tab, int sub) {
    const auto& t = gates();
    if (tab == TabStages && sub == 1) return t.presentation(t.gauntlet);
    if (tab == TabUpgrades && sub >= 0) {
        auto it = t.upgradeSections.find(sub);
        return it == t.upgradeSections.end() ? nullptr : t.presentation(it->second);
    }
    auto it = t.modes.find(tab);
    // TabStages, with gate(0), asks for nothing and so has no card to present.
    if (it == t.modes.end() || !hasRequirement(it->second)) return nullptr;
    return t.presentation(it->second);
}

void hubGates::connect(SaveManager* m) {
    save = m;
    // Casting a null profile gives null readers, as does a profile that lacks the interface.
    revisions = dynamic_cast<presentationRevisionReader*>(m);
    counter = dynamic_cast<towerSkillCounter*>(m);
    readersReady = true, countValid = false;
    // A new profile counts from past every revision handed out so far: a page
    // cached at the old profile's number never passes for the new one's.
    if (revisions != nullptr) revisionShift = highestRevision + 1 - revisions->PresentationRevision();
}

void hubGates::ready() {
    if (!readersReady) connect(save);
}

bool hubGates::unlocked(Tab tab, int sub) {
    return modeGates::unlocked(save, tab, sub, [this] { return skills(); });
}

bool hubGates::met(const ModeGate& g) {
    return modeGates::met(*save, g, [this] { return skills(); });
}

// Without a revision reader nothing tells when the count is stale, so it is taken anew at each
// call. The cache key is the profile's raw revision, which is why connect drops the cached count.
int64_t hubGates::skills() {
    ready();
    uint64_t r = 0;
    if (revisions != nullptr) {
        r = revisions->PresentationRevision();
        if (countValid && countRevision == r) return count;
    }
    int64_t n = 0;
    if (counter != nullptr) {
        n = counter->CountUnlockedTowerSkills();
    } else {
        for (auto id : gateTowerIDs) n += save->CountUnlockedSkillsForTower(id);
    }
    if (revisions != nullptr) count = n, countRevision = r, countValid = true;
    return n;
}

std::optional<uint64_t> hubGates::revision() {
    ready();
    if (revisions == nullptr) return std::nullopt;
    const uint64_t r = revisions->PresentationRevision() + revisionShift;
    // Remembered so that the next connect can start past it.
    highestRevision = std::max(highestRevision, r);
    return r;
}

}  // namespace hw::stageselect
