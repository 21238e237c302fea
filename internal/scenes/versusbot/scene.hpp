#pragma once

// Bot training as a scene of its own: the match runs on the deterministic
// two-arena engine, the local seat's endpoint owning it and recording the
// replay, the bot playing seat 1 in lockstep. The player's placements,
// upgrades, sells, targeting and undo become the engine's actions; Escape or
// P open the match menu while the match plays on under it; the end screen
// shows the verdict and the career result, stored once. Leaving closes the
// recording, so every played match lands in the replays folder.

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "internal/game/scene.hpp"
#include "internal/versus/bot/lockstep_match.hpp"
#include "internal/versus/live/career_result.hpp"
#include "internal/versus/present/draw/screen.hpp"
#include "internal/versus/present/layout.hpp"
#include "internal/versus/present/view.hpp"

namespace hw::versusbot {

inline constexpr int64_t sceneHub = game::SceneStageSelect;

class SceneSetter {
public:
    virtual ~SceneSetter() = default;
    virtual void SetScene(int64_t id) = 0;
};

// One tick's input, positions in reference pixels.
struct Input {
    versus::present::versusPresentationMetrics Metrics = versus::present::versusPresentationMetricsFor({});
    double ScreenW = 1920, ScreenH = 1080;
    bool Escape = false;  // Escape, or the "cancel" action
    bool Pause = false;   // P, or the "pause" action
    bool Confirm = false, Up = false, Down = false;
    std::array<bool, 8> Digit{};  // main-row 1 to 8: the roster
    bool Upgrade = false, Sell = false, Target = false, Filter = false, Undo = false;
    bool PointerPressed = false;
    double PointerX = 0, PointerY = 0;
    bool PeekHeld = false, ToggleSplit = false, TogglePIP = false;
};

struct DrawFrame {
    versus::present::versusModalFrame Modal;
    versus::present::versusPresentationMetrics Metrics = versus::present::versusPresentationMetricsFor({});
    std::string PIPHint;
    double PointerX = -1, PointerY = -1;
};

class InputSource {
public:
    virtual ~InputSource() = default;
    virtual Input Read() = 0;
    virtual DrawFrame Frame() = 0;
};

// What the scene needs of the rest of the game.
struct Services {
    versus::versusReplaySaver saveReplay;  // none: the match is not recorded to disk
    std::function<int64_t()> maxReplays = [] { return int64_t(100); };
    versus::live::VersusCareerStore career;
    std::string playerID, playerName, gameVersion;
};

// The match menu's two rows, centred on the screen; they and their gaps grow
// by uiScale (versusScaleGrowth of the screen's metrics) with their labels.
std::array<versus::present::ArenaViewportRect, 2> matchMenuRows(double w, double h, double uiScale);

class Scene final : public game::Scene,
                    public game::mcpUIProvider,
                    public game::mcpClockProvider,
                    public game::mcpTickStepper {
public:
    Scene(SceneSetter* setter, InputSource* input) : setter(setter), input(input) {}
    ~Scene() override;

    void SetServices(Services s) { services = std::move(s); }
    // The match the next entry starts.
    void SetMatch(uint8_t difficulty, int64_t seed) { pending = {difficulty, seed}; }

    void OnEnter() override;
    void OnExit() override;
    Result<void> Update() override;
    void Draw(drovik::Image* screen) override;
    game::MCPUIState MCPUIState() override;
    // The development server's time mode: held, the match takes no ticks of
    // its own (the player's input waits for the next tick) and no career
    // result is stored until it runs again.
    std::string MCPSetFrozen(bool f) override;
    // step_ticks: holds the match and steps both arenas and the bot by ticks.
    Result<std::string> MCPStepTicks(int64_t ticks) override;
    bool Held() const { return held; }

    const versus::versusLockstepBotMatch* Match() const { return match.get(); }
    bool MenuOpen() const { return menuOpen; }
    const versus::live::VersusCareerMatchState& Career() const { return career; }
    uint32_t SelectedTower() const { return selectedTower; }
    const std::string& SelectedDef() const { return selectedDef; }
    const std::optional<Error>& Err() const { return err; }

private:
    struct matchTerms {
        uint8_t difficulty = 0;
        int64_t seed = 0;
    };
    void leave();
    void menuInput(const Input& in);
    void endInput(const Input& in);
    void playInput(const Input& in, std::vector<versus::VersusAction>& out);
    void pointerInput(const Input& in, std::vector<versus::VersusAction>& out);
    void towerAction(int control, std::vector<versus::VersusAction>& out);
    void noteTowers();
    void persistCareer();
    Result<void> stepMatch(std::vector<versus::VersusAction> actions);
    std::string matchLine() const;
    std::optional<versus::VersusArenaView> localView() const;

    SceneSetter* setter;
    InputSource* input;
    Services services;
    std::optional<matchTerms> pending;
    matchTerms terms;
    std::unique_ptr<versus::versusLockstepBotMatch> match;
    std::optional<Error> err;
    int64_t serial = 0;  // entries that started a match
    bool menuOpen = false;
    int menuRow = 0;
    bool held = false;
    // The player's actions taken while held, for the next tick.
    std::vector<versus::VersusAction> heldActions;
    uint32_t selectedTower = 0;
    std::string selectedDef;
    versus::present::versusViewState view;
    versus::present::ArenaViewportRect leaveButton;
    double screenW = 1920, screenH = 1080;
    versus::present::versusPresentationMetrics metrics = versus::present::versusPresentationMetricsFor({});
    // The local seat's tower kinds ever seen placed, and those sold.
    std::set<std::string> placedTypes, soldTypes;
    std::set<uint32_t> knownTowers;
    std::map<uint32_t, std::string> towerDefs;
    versus::live::VersusCareerMatchState career;
};

}  // namespace hw::versusbot
