#pragma once

// The mode gates: what the profile must have done before a page of the hub
// opens, and the requirement a locked card names.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "internal/scenes/stageselect/hub_tabs.hpp"

namespace hw::stageselect {

class SaveManager;
class presentationRevisionReader;
class towerSkillCounter;

// A mode gate: what must be done before a page opens.
struct ModeGate {
    int64_t RequiredLevel = 0, RequiredTowers = 0, RequiredSkills = 0;
    bool RequiredSynergy = false;
    int64_t RequiredDiffTier = -1;
    std::string UnlockLabel;
    bool operator==(const ModeGate&) const = default;
};
// The requirement text of a gate: its own label, else its parts joined by " + ".
std::string buildUnlockLabel(const ModeGate& g);

// The gate tables, built once. sub is the STAGES sub-tab or the UPGRADES
// section; -1 for a page's own gate. skills counts the profile's unlocked
// tower skills, read only when a gate asks for skills.
class modeGates {
public:
    using skillCount = std::function<int64_t()>;
    // Builds the tables ahead of the first frame.
    static void init();
    // Whether the page is open to the profile; never without a profile.
    static bool unlocked(SaveManager* m, Tab tab, int sub, const skillCount& skills);
    // Whether the profile meets the gate.
    static bool met(SaveManager& m, const ModeGate& g, const skillCount& skills);
    // The gate a locked card presents; null for a page without a requirement.
    static const ModeGate* presented(Tab tab, int sub);
};

// The hub's gates over the current profile, with the profile's skill count
// kept by its presentation revision where the profile counts one.
class hubGates {
public:
    // The profile the gates read from now (may be null).
    void connect(SaveManager* m);
    bool unlocked(Tab tab, int sub);
    // Whether the profile meets the gate; needs a profile.
    bool met(const ModeGate& g);
    // The profile's unlocked tower skills.
    int64_t skills();
    // The profile's presentation revision; none when the profile does not count one.
    std::optional<uint64_t> revision();

private:
    void ready();
    SaveManager* save = nullptr;
    presentationRevisionReader* revisions = nullptr;
    towerSkillCounter* counter = nullptr;
    bool readersReady = false, countValid = false;
    int64_t count = 0;
    uint64_t countRevision = 0;
    uint64_t revisionShift = 0, highestRevision = 0;
};

}  // namespace hw::stageselect
