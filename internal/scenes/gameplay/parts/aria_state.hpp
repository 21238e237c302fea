#pragma once

// ARIA's record in the scene: the four ability slots and their targeting, the
// objects her casts put on the battlefield, the deck's cooldown feedback and
// hint panel, the transmission overlay and the pre-level briefing.

#include <array>
#include <memory>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "internal/data/narrative.hpp"
#include "internal/data/star_upgrades.hpp"
#include "internal/data/training.hpp"
#include "internal/geom/vec2.hpp"
#include "internal/scenes/gameplay/host/deps.hpp"
#include "internal/scenes/gameplay/world/aria_boost.hpp"

namespace hw::gameplay {

// One ability slot. Def null: the slot cannot be cast.
struct ARIAAbility {
    data::ARIAAbilityType Type = data::ARIAAbilityType::None;
    const data::StarUpgradeDef* Def = nullptr;
    double Cooldown = 0;
    int64_t Charges = 0;

    // A plain Dissonance spends charges and lays a permanent barrier.
    bool IsChargeBased() const {
        return Type == data::ARIAAbilityType::Dissonance &&
               (Def == nullptr || Def->MutationID.empty() || Def->Cooldown <= 0);
    }
    bool Ready() const {
        if (Type == data::ARIAAbilityType::None || Def == nullptr) return false;
        return IsChargeBased() ? Charges > 0 : !(Cooldown > 0);
    }
};

struct ARIADaCapoGate {
    geom::Vec2 Pos;
    int64_t PathID = 0;
    double Timer = 0;
    const data::StarUpgradeDef* Def = nullptr;
    double CheckTick = 0;
};

struct ARIAFirewall {
    geom::Vec2 Start, End;
    double Timer = 0;
    const data::StarUpgradeDef* Def = nullptr;
    double DamageTick = 0;
    bool Permanent = false;
    double FlickerTimer = 0;
    bool Flickering = false;
};

// The deck's cooldown feedback: cards 0 to 3 are the slots, 4 the Reprise card.
struct ariaCooldownFXState {
    std::array<double, 5> tickPulse{};
    std::array<double, 5> readyFlash{};
    std::array<int64_t, 5> lastSecond{};
    std::array<bool, 5> wasActive{};

    void updateSlot(int i, bool active, double cooldown, double maximum, double dt);
};

// What ARIA needs of the player's profile. An optional ability of the save
// manager; without it nothing is recorded and every first use counts as seen.
class ariaProfile {
public:
    virtual ~ariaProfile() = default;
    virtual bool IsTransmissionSeen(std::string_view id) = 0;
    virtual data::StarUpgradeSet GetStarUpgradesMap() = 0;
    virtual std::array<data::ARIAAbilityType, 4> GetARIASlots() = 0;
    virtual void SetARIASlot(int index, data::ARIAAbilityType t) = 0;
    virtual void SetSelectedHero(std::string_view hero) = 0;
    // The profile has completed the hero showcase or the tutorial.
    virtual bool IsHeroShowcaseCompleted() { return false; }
};

// The tutorial's step machine: 0 no tutorial, 1 to 14 its steps, 15 completed.
struct tutorialState {
    int64_t step = 0;
    int64_t lastStep = 0;
    double pulse = 0;
    double timer = 0;
    double stepElapsed = 0;
    int64_t pendingStep = 0;
    double pendingDelay = 0;
    double pendingElapsed = 0;
    std::string_view pendingOverlay;
    geom::Vec2 targetPos;
    bool multiUpDone = false;
    bool waveInfoSeen = false;
    bool waveSummoned = false;
    bool autoSendOn = false;
    bool speedChanged = false;
    bool postShowcase = false;
    std::vector<int64_t> freshTouches;  // the fingers that went down this tick; storage kept
};

// The training lesson that runs, as the tutorial reads it.
struct trainingState {
    bool active = false;
    std::string lessonKind;  // "basic", "controls", "ability", "hero", "specialist"
    // The running lesson (training.hpp) and the profiles it plays between.
    const data::TrainingLesson* lesson = nullptr;
    SaveManager* profile = nullptr;           // the player's own, kept meanwhile
    std::unique_ptr<SaveManager> practice;    // the throwaway copy the scene uses
    ariaProfile* ariaProfileKept = nullptr;   // the installed ARIA profile, set aside
    bool practiced = false;
    bool complete = false;
    bool restarting = false;
    double timer = 0;
    bool boostActive = false;
    bool boostObserved = false;
    double boostDamageStart = 0;
    geom::Vec2 marker;  // the ability lesson's Pulse spot
};

class ariaTextViews;

// Storage sized once for the longest texts, refilled in place.
inline constexpr size_t ariaTextTokenRoom = 2048;
// Bytes of a transmission's text and of its id: beyond any authored one.
inline constexpr size_t ariaTextByteRoom = 4096, ariaIDByteRoom = 64;
inline constexpr size_t ariaConfirmTokenRoom = 256;

struct ariaState {
    // Slots and targeting.
    std::array<ARIAAbility, 4> abilities{};
    // The definitions a roguelike run gives its slots: a slot's definition
    // lives beside it, whatever becomes of the run.
    std::array<data::StarUpgradeDef, 4> runDefs{};
    data::StarUpgradeSet upgrades;
    bool hasUpgrades = false;  // roguelike encounters carry none
    int64_t targetingSlot = -1;
    // A firewall being dragged out, and where the drag began.
    bool firewallPlacing = false;
    geom::Vec2 firewallStart;
    // Touch aiming: a finger holding a slot's aim (from the phone's fan when
    // touchPhoneFan), previewed while touchPreview.
    bool touchActive = false, touchPreview = false, touchPhoneFan = false;
    int64_t touchSlot = -1;
    double touchTimer = 0;
    int64_t touchID = 0;

    // World objects and the cooldown feedback.
    std::vector<ARIADaCapoGate> daCapoGates;
    std::vector<ARIAFirewall> firewalls;
    double empFlashTimer = 0;
    double empStunDuration = 0;
    int64_t dynamicsCastCount = 0;
    ariaCooldownFXState cooldownFX;

    // The deck may be shown; set once the loadout is known, never cleared.
    bool hudVisible = false;

    // Hint panel.
    std::string hintTitle, hintText;
    double hintTimer = 0;

    // Transmission overlay.
    bool overlayNoFade = false;
    bool overlayActive = false;
    std::string overlayText;
    std::vector<std::string_view> overlayWords;
    std::vector<int64_t> overlayWordEnds;
    int64_t overlayWordIdx = 0;
    int64_t overlayPage = 0;
    double overlayTimer = 0;
    double overlayShowTimer = 0;
    double overlayFadeTimer = 0;
    std::string overlayID;
    data::AriaEmotion overlayEmotion = data::AriaEmotion::Greeting;
    bool overlayCaptureOnly = false;
    bool compactInputUsed = false;
    bool compactTouchSkip = false;
    bool mcpPressContinue = false;
    // A transmission held back: by a boss entrance, or while a chain is shown.
    std::string pendingID, pendingText;
    data::AriaEmotion pendingEmotion = data::AriaEmotion::Greeting;
    bool pendingSet = false;

    // Briefing.
    std::string briefingText;
    std::vector<std::string_view> briefingWords;
    std::vector<int64_t> briefingWordEnds;
    int64_t briefingWordIdx = 0;
    int64_t briefingPage = 0;
    double briefingTimer = 0;
    bool briefingDone = false;
    std::string briefingID;
    data::AriaEmotion briefingEmotion = data::AriaEmotion::Greeting;
    std::array<double, 16> eqLevels{};
    int64_t briefingPhase = 0;
    std::string briefingHeroChoice;
    std::string briefingConfirmText;
    std::vector<std::string_view> briefingConfirmWords;
    std::vector<int64_t> briefingConfirmEnds;
    int64_t briefingConfirmIdx = 0;
    bool briefingConfirmDone = false;
    double briefingConfirmTimer = 0;
    int64_t heroCarouselIndex = 0;
    double heroCarouselAnim = 0;
    // The centre hero card's body scroll: the card it belongs to, and the
    // touch that drags it (-1: none).
    double heroScrollOffset = 0;
    int64_t heroScrollIndex = -1;
    int64_t heroScrollTouch = -1;
    std::vector<int64_t> heroScrollTouches;
    bool mcpSkipBriefing = false;

    // Host services of this record; installed once, kept across encounters.
    ariaProfile* profile = nullptr;        // null: discovered on the save manager
    ariaTextViews* textViews = nullptr;    // the drawing's viewports (transmissions.hpp)
};

}  // namespace hw::gameplay
