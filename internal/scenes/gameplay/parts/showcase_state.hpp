#pragma once

// The records of ARIA's guided play besides the tutorial: the tower showcase,
// the missile tutorial, the evolution banner and the highlight the frame
// shows this frame. The scene keeps one of each in its mode states.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "internal/data/tower_showcase.hpp"
#include "internal/geom/vec2.hpp"

namespace hw::gameplay {

struct Tower;

// One placement override of the development layout file: role "primary" or
// "support_N" with the tower that stands there.
struct showcaseOverride {
    std::string TowerID;
    double X = 0, Y = 0;
    std::string Role;
};

// The showcase placement overrides ("showcase_" + tower id to its entries).
// Installed by the host; without one every position comes from the anchors
// and the route.
class showcaseOverrideSource {
public:
    virtual ~showcaseOverrideSource() = default;
    // Fills out (cleared first) with the entries of the key; false when it has none.
    virtual bool ShowcaseOverrides(std::string_view key, std::vector<showcaseOverride>& out) = 0;
};

// What the showcases need of the profile: the optional ability of the save
// manager. Without it every showcase counts as seen.
class towerShowcaseProfile {
public:
    virtual ~towerShowcaseProfile() = default;
    virtual bool HasSeenTowerShowcase(std::string_view tower) = 0;
    virtual void SetTowerShowcaseSeen(std::string_view tower) = 0;
};

// 0 no showcase; 3 intro and wave; 4 tip; 5 finishing.
struct towerShowcaseState {
    int64_t step = 0;
    double pulse = 0;
    double timer = 0;
    int64_t textPhase = 0;  // 0 intro, 1 play hint, 2 tip
    double phaseTimer = 0;
    // The chain of this entry: every showcase to run, the running one at
    // index current. Filled at entry so that moving on copies nothing.
    std::vector<data::TowerShowcaseDef> chain;
    int64_t current = -1;
    // The placed towers of the running showcase: the showcased one first.
    std::vector<Tower*> towers;
    std::vector<uint32_t> towerIDs;
    bool skip = false;
    double savedDifficulty = 0;
    // The enemy-health factor the entry built for the difficulty; the level
    // gets it back when it starts.
    double savedEnemyHealth = 1;
    // A development tool's showcase for the next entry.
    std::optional<data::TowerShowcaseDef> forced;
    showcaseOverrideSource* overrides = nullptr;
    std::vector<showcaseOverride> overrideScratch;
    // The level after a recorded showcase starts as a fresh entry, once the
    // tick that ended the showcase is over.
    bool reenterPending = false;

    const data::TowerShowcaseDef* def() const {
        return current >= 0 && current < int64_t(chain.size()) ? &chain[size_t(current)] : nullptr;
    }
};

// What the hero showcase needs of the profile: the optional ability of the
// save manager. Without it nothing is resumed or saved.
class heroShowcaseProfile {
public:
    virtual ~heroShowcaseProfile() = default;
    virtual bool IsTutorialCompleted() = 0;
    virtual int64_t GetHeroShowcasePhase() = 0;
    virtual void SetHeroShowcasePhase(int64_t phase) = 0;
    virtual void SetHeroShowcaseCompleted(bool done) = 0;
};

// The hero showcase of mode 14: 0 inactive, 1 welcome, 3p + 2 place hero p,
// 3p + 3 fight, 3p + 4 wave cleared (p = 0 to 4), 17 choice, 18 ARIA
// confirms, 19 training offer, 20 finish.
struct heroShowcaseState {
    int64_t step = 0;
    double pulse = 0;
    double timer = 0;
    std::string_view phaseHero;  // one of the hero order's ids
    geom::Vec2 targetPos;
    Tower* preplacedTower = nullptr;
    int64_t chosenIdx = -1;
    bool fromStageSelect = false;
    int64_t offerIdx = 0;
    int64_t phaseStartLives = 0;
    std::vector<int64_t> touches;  // the touches that began this tick, reserved once
};

// The missile tutorial of level 8: 0 intro, 1 placing, 2 tip, 3 finished.
struct missileTutorialState {
    bool active = false;
    int64_t step = 0;
    double pulse = 0;
    int64_t placedCount = 0;
    int64_t numPositions = 0;
    std::array<geom::Vec2, 6> positions{};
    std::array<bool, 6> placed{};
    double preSpeed = 0;
};

// One framed rectangle of the guided-play spotlight.
struct guidedRect {
    double X = 0, Y = 0, W = 0, H = 0;
    std::array<uint8_t, 4> Border{0, 255, 255, 255};
    bool NoPulseCircle = false;
    bool NoBorderRect = false;
};

// What a highlight pass asks the spotlight to show this frame.
struct guidedHighlight {
    bool show = false;             // the pass draws something
    std::vector<guidedRect> rects;  // reserved once, refilled each frame
    std::string text;              // empty: frames only
    int64_t emotion = 1;
    bool noDim = false;
    // Text drawn under the top bar instead of a panel (the showcased tower's
    // name, the tutorial's "Watch the lane").
    std::string caption;
    std::array<uint8_t, 4> captionColor{0, 255, 255, 220};
    double captionSize = 16;
    // A second line under the caption (the hero showcase's wave-cleared hint).
    std::string subCaption;
    std::array<uint8_t, 4> subCaptionColor{0, 255, 255, 220};
    // The area at the top the panel keeps clear of (the showcase's).
    bool avoidTop = false;
    // Only the frames, no dim layer or connector.
    bool framesOnly = false;
};

// The guided-play screen state that outlives a frame.
struct guidedPlayState {
    // The spotlight has been shown in this encounter (entering and the release clear it).
    bool spotlightActive = false;
    bool spotlightPanelPending = false;
    // The panel's hero colour as the tick last set it; none: the entry's choice stands.
    std::optional<std::array<uint8_t, 4>> spotlightPanelColor;
    double evolutionTutorialTimer = 0;
};

}  // namespace hw::gameplay
