#pragma once

// The companion's handle on the encounter: the parts its briefing, training,
// tutorials, abilities and transmissions keep and read, and the few shell
// steps a lesson's or a showcase's start takes.

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "internal/scenes/gameplay/aria/part.hpp"

namespace hw::data {
struct TowerDef;
struct CoopMissionDef;
}  // namespace hw::data

namespace hw::gameplay {

class Scene;
class sceneView;
class sceneAgent;
class sceneReplay;
struct World;
struct Tower;
struct Enemy;
struct sceneHostServices;
struct sceneShellState;
struct sceneWaveDirector;
struct sceneModeStates;
struct scenePresentation;
struct sceneEndOfLevelState;
struct sceneDevHooks;
struct sceneRepriseState;
struct sceneInputState;
class inputRoom;
class inputRoomView;
class endOfLevelRoom;
class repriseRoom;
class repriseRoomView;
class rogueEncounterRoom;

// What the companion's read-only code asks of the rooms beside it: the
// drawing's view, the Reprise's and the player's input, each built by the scene.
class ariaShellView {
public:
    explicit ariaShellView(const Scene& s) : scene(&s) {}

    sceneView view() const;
    repriseRoomView rewinds() const;
    inputRoomView player() const;

private:
    const Scene* scene;
};

// The shell's steps a lesson's or a showcase's start takes: the level and
// mode it enters, the field it clears, the tower it stands up.
class ariaShellSteps {
public:
    explicit ariaShellSteps(Scene& s) : scene(&s) {}

    void SetLevel(int64_t level) const;
    void SetMode(int64_t mode) const;
    void SetDifficulty(int64_t tier) const;
    void clearRuntimeCombatEntities() const;
    void clearRuntimeTowerRoots() const;
    void ensureOpeningHeroCurrency() const;
    void recordStartingHero() const;
    void mcpEmit(std::string_view kind, std::string_view detail) const;
    bool onCrescendoOverlayDismissed(std::string_view id) const;
    Tower* placeTowerCore(const data::TowerDef* def, int64_t cost, double x, double y) const;
    // A showcase's or a lesson's tower, stood on the field without the player's placement.
    Tower* prePlaceTower(const data::TowerDef* def, double x, double y) const;
    // The Sforzando's co-op mark on an enemy for the seat.
    void coopSetupMark(Enemy& e, int64_t seat, double potency, double seconds) const;

    // The co-op operation's briefing: its mission (null outside the co-op
    // mode), and the seat's finish, which over the LAN waits for both seats
    // (true: the co-op room took it).
    const data::CoopMissionDef* coopMission() const;
    bool finishCoopBriefing() const;

    // The rooms a lesson works through, each built by the scene: the player's
    // input it primes, the stage's clock, the Reprise and the roguelike fight.
    inputRoom player() const;
    endOfLevelRoom stage() const;
    repriseRoom rewinds() const;
    rogueEncounterRoom rogueFight() const;
    sceneView view() const;
    ariaShellView readOnly() const { return ariaShellView(*scene); }

private:
    Scene* scene;
};

class ariaRoom {
public:
    ariaRoom(Scene& s);  // implicit: the shell passes itself
    ariaRoom(sceneARIAState& run, World& world, sceneHostServices& host, sceneShellState& shell,
             sceneWaveDirector& waves, sceneModeStates& modes, scenePresentation& presentation,
             const sceneEndOfLevelState& end, sceneAgent& agents, const sceneRepriseState& reprise,
             const sceneReplay& replay, const sceneInputState& input, ariaShellSteps steps);

    // The room's own state: this handle is its only writer.
    sceneARIAState& run() const { return *runPart; }
    const sceneARIAState& ariaView() const { return *runPart; }

    World& world() const { return *worldPart; }
    sceneHostServices& host() const { return *hostPart; }
    sceneShellState& shell() const { return *shellPart; }
    sceneWaveDirector& waves() const { return *wavesPart; }
    sceneModeStates& modes() const { return *modesPart; }
    scenePresentation& presentation() const { return *presentationPart; }
    const sceneEndOfLevelState& endOfLevel() const { return *endPart; }
    sceneAgent& agents() const { return *agentsPart; }
    const sceneDevHooks& dev() const;
    const sceneRepriseState& repriseView() const { return *reprisePart; }
    const sceneReplay& replay() const { return *replayPart; }
    const sceneInputState& inputView() const { return *inputPart; }
    // The rooms it works through.
    inputRoom player() const;
    endOfLevelRoom stage() const;
    repriseRoom rewinds() const;
    rogueEncounterRoom rogueFight() const;
    sceneView view() const;
    const ariaShellSteps& shellSteps() const { return steps; }

    // What the player's input tells the tutorial: each marks its step's goal met.
    void noteWaveSummoned() const;
    void noteWaveInfoSeen() const;
    void noteGroupUpgrade() const;
    void noteSpeedChanged() const;
    // Whether a compact bark took this tick's click or confirm; true once per take.
    bool takeCompactInput() const;
    // The next overlay shows at once and stays until answered.
    void keepNextOverlayUnfaded() const;
    // A hint in the companion's deck for the given seconds.
    void showHint(std::string_view title, std::string_view text, double seconds) const;
    // The EMP flash lasts at least the given seconds.
    void raiseEmpFlash(double seconds) const;
    // The hint runs out by the given seconds, clearing its texts when it does.
    void ageHint(double dt) const;
    // The EMP flash runs out by the given seconds, and the stun's record ends
    // once the flash is over and nobody is stunned any more.
    void ageFermata(double dt) const;
    // No ability slot is being aimed any more.
    void dropTargeting() const;
    // The companion's deck shows again (the end of level's leave to play on).
    void showDeck() const;
    // The guided spotlight has shown in this encounter; its panel waits to be
    // drawn over the rest, or no longer.
    void markSpotlightShown() const;
    void setSpotlightPanelPending(bool pending) const;
    // While a lesson's level is entered again, its practice stays open through the exit.
    void setTrainingRestarting(bool restarting) const;
    // A rewind's restore: the cooldowns (a Reprise slot keeps its own), the
    // firewalls and the gates.
    void restoreSlots(const std::array<double, 4>& cooldowns, std::span<const ARIAFirewall> firewalls,
                      std::span<const ARIADaCapoGate> gates) const;

    // A networked seat's loadout taken as the working one: its slots, its
    // upgrades, its aimed slot and its firewall drag.
    void takeSeatLoadout(const std::array<ARIAAbility, 4>& abilities, const data::StarUpgradeSet& upgrades,
                         int64_t targetingSlot, bool firewallPlacing, geom::Vec2 firewallStart) const;
    // The acting seat's slots, with or without its aimed slot.
    void takeSeatSlots(const std::array<ARIAAbility, 4>& abilities, int64_t targetingSlot) const;
    void takeSeatAbilities(const std::array<ARIAAbility, 4>& abilities) const;
    // The upgrades a played-back file owned, in place of the profile's.
    void takeStarUpgrades(const data::StarUpgradeSet& owned) const;
    // The host's firewalls, gates and EMP effect as its state said.
    void replaceFirewalls(std::span<const ARIAFirewall> firewalls) const;
    void replaceDaCapoGates(std::span<const ARIADaCapoGate> gates) const;
    void setEmpEffect(double flashTimer, double stunDuration) const;
    // The guest's count-down between the host's states: the slots' cooldowns,
    // the firewalls (a permanent one stays) and the gates, each gone at 0.
    void countDownCooldowns(double dt) const;
    void ageFirewalls(double dt) const;
    void ageDaCapoGates(double dt) const;
    // A roguelike run's ability into slot n, ready, with full charges when it has them.
    void fillSlot(size_t n, data::StarUpgradeDef def) const;
    // Every cooling slot's cooldown less the refund (not below 0); true when any was cooling.
    bool refundCooldowns(double refund) const;
    // Every slot ready again, the charge-based ones full.
    void refreshSlots() const;
    void addDaCapoGate(const ARIADaCapoGate& gate) const;

    // The shell's steps, forwarded.
    void SetLevel(int64_t level) const { steps.SetLevel(level); }
    void SetMode(int64_t mode) const { steps.SetMode(mode); }
    void SetDifficulty(int64_t tier) const { steps.SetDifficulty(tier); }
    void clearRuntimeCombatEntities() const { steps.clearRuntimeCombatEntities(); }
    void clearRuntimeTowerRoots() const { steps.clearRuntimeTowerRoots(); }
    void ensureOpeningHeroCurrency() const { steps.ensureOpeningHeroCurrency(); }
    void recordStartingHero() const { steps.recordStartingHero(); }
    void mcpEmit(std::string_view kind, std::string_view detail) const { steps.mcpEmit(kind, detail); }
    const data::CoopMissionDef* coopMission() const { return steps.coopMission(); }
    bool finishCoopBriefing() const { return steps.finishCoopBriefing(); }
    bool onCrescendoOverlayDismissed(std::string_view id) const { return steps.onCrescendoOverlayDismissed(id); }
    Tower* placeTowerCore(const data::TowerDef* def, int64_t cost, double x, double y) const {
        return steps.placeTowerCore(def, cost, x, y);
    }
    Tower* prePlaceTower(const data::TowerDef* def, double x, double y) const { return steps.prePlaceTower(def, x, y); }

private:
    sceneARIAState* runPart;
    World* worldPart;
    sceneHostServices* hostPart;
    sceneShellState* shellPart;
    sceneWaveDirector* wavesPart;
    sceneModeStates* modesPart;
    scenePresentation* presentationPart;
    const sceneEndOfLevelState* endPart;
    sceneAgent* agentsPart;
    const sceneRepriseState* reprisePart;
    const sceneReplay* replayPart;
    const sceneInputState* inputPart;
    ariaShellSteps steps;
};

// The same, read-only: the highlights, banners and copy the drawing asks for.
class ariaRoomView {
public:
    ariaRoomView(const Scene& s);  // implicit, like the room
    ariaRoomView(const sceneView& v);
    ariaRoomView(const ariaRoom& r);
    ariaRoomView(const sceneARIAState& run, const World& world, const sceneHostServices& host,
                 const sceneShellState& shell, const sceneWaveDirector& waves, const sceneModeStates& modes,
                 const scenePresentation& presentation, const sceneEndOfLevelState& end, const sceneAgent& agents,
                 const sceneRepriseState& reprise, const sceneReplay& replay, const sceneInputState& input,
                 ariaShellView rooms);

    const sceneARIAState& run() const { return *runPart; }
    const sceneARIAState& ariaView() const { return *runPart; }
    const World& world() const { return *worldPart; }
    const sceneHostServices& host() const { return *hostPart; }
    const sceneShellState& shell() const { return *shellPart; }
    const sceneWaveDirector& waves() const { return *wavesPart; }
    const sceneModeStates& modes() const { return *modesPart; }
    const scenePresentation& presentation() const { return *presentationPart; }
    const sceneEndOfLevelState& endOfLevel() const { return *endPart; }
    const sceneAgent& agents() const { return *agentsPart; }
    const sceneDevHooks& dev() const;
    const sceneRepriseState& repriseView() const { return *reprisePart; }
    const sceneReplay& replay() const { return *replayPart; }
    const sceneInputState& inputView() const { return *inputPart; }
    // The rooms it reads beside its own.
    sceneView view() const;
    repriseRoomView rewinds() const;
    inputRoomView player() const;

private:
    const sceneARIAState* runPart;
    const World* worldPart;
    const sceneHostServices* hostPart;
    const sceneShellState* shellPart;
    const sceneWaveDirector* wavesPart;
    const sceneModeStates* modesPart;
    const scenePresentation* presentationPart;
    const sceneEndOfLevelState* endPart;
    const sceneAgent* agentsPart;
    const sceneRepriseState* reprisePart;
    const sceneReplay* replayPart;
    const sceneInputState* inputPart;
    ariaShellView rooms;
};

// The Switchyard's decision panel is open where it may show: a modal that
// holds the pointer, which the companion's banners leave alone (the co-op
// room's, coop/switchyard_ui.cpp).
bool switchyardPanelHoldsPointer(ariaRoomView v);

}  // namespace hw::gameplay
