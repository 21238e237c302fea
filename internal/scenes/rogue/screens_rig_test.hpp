/*
 * Drives a real Scene without a window, save file or real clock. A rig owns the fakes and a Scene
 * that is given their addresses; its helpers start runs, press keys and report a won fight through
 * the Scene's own calls. Each tick runs one Update and then drops that tick's presses, so input
 * has to be set before the tick that should see it. Where a test needs a screen or value the rig's
 * helpers don't reach, screensTestDoor reads or writes the Scene's fields directly. What the Scene
 * saves lands in the profile, which outlives the Scene, so a second Scene can pick it up.
 */
#pragma once

// A scene over a fake profile and fake keys and pointer, for the run screens' tests.

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <tuple>

#include "internal/rogue/encounter/encounter_config.hpp"
#include "internal/rogue/test_source.hpp"
#include "internal/scenes/rogue/scene.hpp"
#include "internal/scenes/rogue/screen_layouts.hpp"

namespace hw::roguescene {

// Stateless access to Scene internals. Functions returning a non-const reference hand out the
// field itself, so a test can assign through them; the ones returning a value give a snapshot that
// doesn't follow later updates.
struct screensTestDoor {
    static void startMutationDraft(Scene& s) { s.startMutationDraft(); }
    static std::array<rogue::TowerMutation, 3>& mutationChoices(Scene& s) { return s.mutationChoices; }
    static int64_t mutationHover(const Scene& s) { return s.mutationHover; }
    static const std::string& mutationTower(const Scene& s) { return s.mutationTowerID; }
    static double& mapScroll(Scene& s) { return s.mapScrollY; }
    static double maxMapScroll(Scene& s) { return s.maxMapScroll(); }
    static double mapFootTop(Scene& s) { return s.mapFootTop(); }
    static const roguescreens::TooltipHitList& tooltips(Scene& s) { return s.tooltipHitRects; }
    // Registers n one-unit rects side by side at x = 0, 1, ..., n-1, all under the same id "t".
    // With n = 3 they cover x from 0 to 3. An n of zero or less adds nothing.
    static void addTooltips(Scene& s, int n) {
        for (int i = 0; i < n; ++i) s.addTooltipHitRect("t", i, 0, 1, 1, "T", "", "", {});
    }
    static void resetRunPresentationCaches(Scene& s) { s.resetRunPresentationCaches(); }
    // std::pair deduces plain values here, so both rects are copies taken at the time of the call;
    // call again after a layout change.
    static auto sideButtons(Scene& s) { return std::pair{s.archPrevBtnRect, s.archNextBtnRect}; }
    static bool heatCached(const Scene& s) { return s.mapHeatDisplay.initialized; }
    static std::tuple<int64_t, int64_t, bool> tapStart(const Scene& s) {
        return {s.tapStartX, s.tapStartY, s.tapTracked};
    }
    static bool inventoryOpen(const Scene& s) { return s.inventoryOpen; }
    // The heat box's width and its tooltip's, as the map lays them out now.
    static std::pair<double, double> heatWidths(Scene& s) {
        const auto* c = s.mapHeatPresentationForCurrentLayout();
        // With no presentation the result is a pair of zeros, so a test can compare widths without
        // checking for null first.
        return c ? std::pair{c->bounds.w, c->tooltipWidth} : std::pair{0.0, 0.0};
    }
    static double dialogueBannerY(Scene& s, double bh) { return s.dialogueBannerYFor(bh); }
    static void drawArchetypeSelect(Scene& s, drovik::Image* d) { s.drawArchetypeSelect(d); }
    // Puts the shop on screen without walking to a shop node. Items are generated first, then
    // hover and selection are cleared to -1 so no index from an earlier shop carries over. The
    // reroll count and price are fixed at 1 and 80, which lets tests check exact credits.
    static void openShop(Scene& s) {
        s.generateShopItems();
        s.shopHover = s.shopSelected = -1;
        s.shopFreeRerolls = 1;
        s.shopRerollCost = 80;
        s.cardAnimTimer = 0;
        s.state = StateShop;
    }
    static std::vector<ShopItem>& shop(Scene& s) { return s.shopItems; }
    static int64_t& shopRerolls(Scene& s) { return s.shopFreeRerolls; }
    // Fakes a long press already under way on "shop-0". The three fields set here are the same
    // three that longPressCleared checks, so a field added to one belongs in the other.
    static void holdLongPress(Scene& s) {
        s.tooltipLongPressTimer = 0.7;
        s.tooltipLongPressActive = true;
        s.tooltipLongPressID = "shop-0";
    }
    static bool longPressCleared(const Scene& s) {
        // All three fields must be reset. The timer is compared with exactly 0, so a value that
        // merely counted down close to zero doesn't pass.
        return s.tooltipLongPressTimer == 0 && !s.tooltipLongPressActive && s.tooltipLongPressID.empty();
    }
    static drovik::Image* clip(Scene& s, drovik::Image* t, double x, double y, double w, double h) {
        return s.inventoryClipImage(t, x, y, w, h);
    }
    static const roguescreens::inventoryPresentationCache& inventory(Scene& s) { return *s.inventoryPresentation; }
    // The explicit reference types matter: tests write the drag flag and velocity through this
    // pair. A deduced std::pair would hold copies and those writes would be lost.
    static std::pair<bool&, double&> drag(Scene& s) { return {s.isDragging, s.scrollVelocity}; }
    static double& inventoryScroll(Scene& s) { return s.inventoryScrollY; }
    // An upgrade node's draft, as entering one opens it.
    static void openDraft(Scene& s) {
        s.draftChoices = s.generateUpgradeDraft();
        s.draftHover = s.draftSelected = -1;
        s.state = StateDraft;
    }
    static std::vector<rogue::DraftChoice>& draft(Scene& s) { return s.draftChoices; }
    // Needs a run, since the lives shown as the old count are read from runState. Nothing is
    // healed here; this sets the amount to 3 and rewinds the timer, leaving the rest to later
    // updates.
    static void openRest(Scene& s) {
        s.restHealAmount = 3;
        s.restOldLives = s.runState->Lives;
        s.restTimer = 0;
        s.restComplete = false;
        s.state = StateRest;
    }
    static void finalize(Scene& s, bool victory) { s.finalizeRun(victory); }
    static double seedCopied(const Scene& s) { return s.seedCopiedTimer; }
    static const std::string& closingLine(const Scene& s) { return s.runEndDialogue; }
    static int64_t archetype(const Scene& s) { return s.archetypeSelected; }
    static double& archetypeScroll(Scene& s) { return s.archetypeScrollY; }
    // The target act is always the next one: from = 1 gives a card from act 1 to act 2. The timer
    // starts at 0 so the card plays from its beginning.
    static void openActCard(Scene& s, int64_t from) {
        s.actTransitionFromAct = from;
        s.actTransitionToAct = from + 1;
        s.actTransitionTimer = 0;
        s.state = StateActTransition;
    }
    static std::vector<RewardChoice>& rewards(Scene& s) { return s.rewardChoices; }
    static bool& ouroboros(Scene& s) { return s.ouroborosAvailable; }
    static double mapTitleTop(Scene& s) { return s.mapTitleTop(); }
    static double draftTitleTop(const Scene& s) { return s.draftTitleTop(); }
    static eventLayout eventScreen(const Scene& s, int64_t rerolls) { return s.eventScreenLayout(rerolls); }
    // The note a resumed run shows for its first seconds.
    static void recovered(Scene& s, bool midEncounter) {
        s.recoveredFromCrash = true;
        s.recoveredFromMidEncounter = midEncounter;
        s.crashRecoveryTimer = 0;
    }
    static double mapContentTop(Scene& s) { return s.mapContentTop(); }
    static int64_t& mapHover(Scene& s) { return s.mapHoverNode; }
    // Takes ownership and destroys whatever waveform the scene held. Passing null leaves it
    // without one, which hasMapWaveform then reports as false.
    static void mapWaveform(Scene& s, std::unique_ptr<shapes::WaveformRenderer> w) { s.mapWaveform = std::move(w); }
    static bool hasMapWaveform(const Scene& s) { return s.mapWaveform != nullptr; }
    static void updatePreCombat(Scene& s) { s.updatePreCombat(); }
    static const roguescreens::TooltipHitList& hitRects(const Scene& s) { return s.tooltipHitRects; }
    static void addTooltip(Scene& s) { s.addTooltipHitRect("card:x", 10, 10, 50, 50, "t", "b", "", {0, 0, 0, 255}); }
    static roguescreens::screenRect& ascLeft(Scene& s) { return s.ascLeftBtnRect; }
    static int64_t preCombatNode(const Scene& s) { return s.preCombatNodeID; }
    static bool contractShown(Scene& s, const rogue::Node& n, roguescreens::screenRect& out) {
        return s.preCombatContractBounds(n, out);
    }
    // Empty when the node shows no contract.
    static std::optional<roguescreens::screenRect> contractBox(Scene& s, const rogue::Node& n) {
        roguescreens::screenRect b;
        if (!s.preCombatContractBounds(n, b)) return std::nullopt;
        return b;
    }
    // ARIA's line in the banner, just shown.
    static void aria(Scene& s, std::string_view line) {
        s.dialogueText = "ARIA: " + std::string(line);
        s.dialogueTimer = 0.1;  // fading in: what lies under it shows through
        s.dialogueDuration = 8;
    }
    static roguescreens::screenRect heatBox(Scene& s) {
        const auto* c = s.mapHeatPresentationForCurrentLayout();
        return {c->bounds.x, c->bounds.y, c->bounds.w, c->bounds.h};
    }
};

}  // namespace hw::roguescene

namespace hw::roguescene::screenstest {

// An in-memory save. It keeps the active run, seen transmissions, shards, selected ascension and
// ouroboros count; the other setters discard their argument, and their getters answer with zero,
// false or empty.
struct profile : SaveManager {
    std::optional<save::RogueSaveData> active;
    // Counts calls to SaveActiveRogueRun, and clearing the run doesn't lower it. Comparing it
    // before and after an action shows whether that action saved.
    int saves = 0;
    // Starts with the framing intro marked as seen, so the scene is told it has already been
    // shown.
    std::set<std::string> seen{"rogue_framing_intro"};
    // Set by tests only. SetRogueAscensionLevel does nothing, so a level the scene unlocks doesn't
    // show up here.
    int64_t maxAscension = 0;
    void AddRogueArchetypeMastery(int64_t, int64_t) override {}
    // A starting balance other than zero, so an award shows as a difference: adding 35 gives 300.
    int64_t shards = 265;
    void AddRogueDataShards(int64_t n) override { shards += n; }
    std::optional<int64_t> GetRogueDataShards() override { return shards; }
    void AppendRogueAnomalyEncounter(const save::SavedAnomalyEncounter&) override {}
    void ClearActiveRogueRun() override { active.reset(); }
    std::optional<StagedReplay> ConsumeRogueReplay() override { return std::nullopt; }
    void DiscoverRogueRelic(const std::string&) override {}
    std::optional<save::RogueSaveData> GetActiveRogueRun() override { return active; }
    int64_t GetRogueArchetypeMastery(int64_t) override { return 0; }
    int64_t GetRogueAscensionLevel() override { return maxAscension; }
    std::optional<save::RogueCrossoverAbilitySel> GetRogueCrossoverAbility() override { return std::nullopt; }
    std::string GetRogueInheritedRelicID() override { return {}; }
    std::optional<std::unordered_map<std::string, bool>> GetRogueRelicsDiscovered() override { return std::nullopt; }
    int64_t selectedAscension = 0;
    int64_t GetRogueSelectedAscension() override { return selectedAscension; }
    int64_t GetRogueUpgradeLevel(const std::string&) override { return 0; }
    bool IsTransmissionSeen(const std::string& id) override { return seen.contains(id); }
    void MarkTransmissionSeen(const std::string& id) override { seen.insert(id); }
    void RecordRogueRun(const save::RogueRunRecord&) override {}
    void SaveActiveRogueRun(const save::RogueSaveData& run) override {
        active = run;
        ++saves;
    }
    void SetRogueSelectedAscension(int64_t level) override { selectedAscension = level; }
    int64_t chain = 0;
    int64_t GetRogueOuroborosAsc() override { return chain; }
    void SetRogueOuroborosAsc(int64_t n) override { chain = n; }
    void ClaimRogueAscensionMilestone(int64_t) override {}
    void DiscoverRogueCard(const std::string&) override {}
    std::unordered_map<int64_t, save::RogueArchetypeStat> GetRogueArchetypeStats() override { return {}; }
    int64_t GetRogueArchetypeStoryStep(int64_t) override { return 0; }
    bool HasRogueAscensionMilestone(int64_t) override { return false; }
    void RecordMatchStats(const save::MatchStatsReport&) override {}
    void SetRogueArchetypeStoryStep(int64_t, int64_t) override {}
    void SetRogueAscensionLevel(int64_t) override {}
    void StageRogueReplay(int64_t, int64_t, int64_t) override {}
};

// Stands in for both setter interfaces, which is why fresh() passes the same object twice. Scene
// requests are kept in order, repeats included; every other call is ignored.
struct host final : SceneSetter, LevelSetter {
    std::vector<game::SceneID> scenes;
    void SetReturnToRogue() override {}
    void SetScene(game::SceneID id) override { scenes.push_back(id); }
    void SetDifficulty(int64_t) override {}
    void SetLevel(int64_t) override {}
    void SetMode(int64_t) override {}
    void SetRogueEncounter(const rogue::RogueEncounterConfig&) override {}
};

// Keys are numbered by their place in keyCodes; a press lasts one tick.
struct input final : KeyInput {
    // The two sets are independent: a key in pressed doesn't count as held unless the test adds it
    // to held as well.
    std::set<int> pressed, held;
    double x = -1000, y = -1000, wheel = 0;
    bool click = false, leftDown = false;
    bool KeyJustPressed(int k) override { return pressed.contains(k); }
    bool KeyHeld(int k) override { return held.contains(k); }
    bool LeftJustPressed() override { return click; }
    bool LeftHeld() override { return leftDown; }
    std::pair<double, double> CursorRef() override { return {x, y}; }
    double WheelY() override { return wheel; }
    // Clears only the one-tick input. Held keys, leftDown and the cursor position stay until the
    // test changes them, so a drag can span several ticks.
    void endTick() {
        pressed.clear();
        click = false;
        wheel = 0;
    }
};

// Gives every key its own number, counting from 1: escape is 1, enter 2, space 3 and the digits
// follow from 4. Two keys sharing a number would make one press trigger both. The numbers shift if
// the order changes, so tests should go through the names in keyCodes.
inline keyCodes codes() {
    keyCodes k;
    int n = 1;
    k.escape = n++, k.enter = n++, k.space = n++;
    for (int& d : k.digits) d = n++;
    k.arrowUp = n++, k.arrowDown = n++, k.arrowLeft = n++, k.arrowRight = n++;
    k.keyA = n++, k.keyC = n++, k.keyD = n++, k.keyI = n++, k.keyR = n++, k.tab = n++;
    k.bracketLeft = n++, k.bracketRight = n++, k.keyO = n++;
    return k;
}

// Constant clocks: time read through them never advances, so whatever the scene derives from it is
// the same on each run.
inline int64_t fixedNanos() { return 424242; }
inline int64_t fixedSeconds() { return 1'700'000'000; }

// The game actions just pressed this tick, by number.
struct actionsFake final : ActionState {
    std::set<int> pressed;
    std::map<int, std::string> labels;  // the bound keys' names; empty: no bindings
    bool JustPressed(int a) const override { return pressed.contains(a); }
    // Three outcomes: no value when there are no bindings at all, the label when the action has
    // one, and an empty string when others are bound but this one isn't. With labels {3: "Q"},
    // action 3 gives "Q" and action 4 gives "".
    std::optional<std::string> KeyLabel(int a) const override {
        if (labels.empty()) return std::nullopt;
        auto it = labels.find(a);
        return it != labels.end() ? it->second : std::string();
    }
};

// Member order is part of the design: the fakes are declared before scene, so they exist when
// fresh() passes their addresses and are destroyed after it. A rig must stay where it was built,
// because moving it would leave the scene pointing at the old members.
struct rig {
    // The comma expression runs the install for its effect and stores true. Being the first
    // member, it takes effect before the scene is constructed.
    bool seeded = (rogue::testing::InstallSeededSource(), true);
    profile save;
    host game;
    input in;
    keyCodes k = codes();
    std::unique_ptr<Scene> scene = fresh();

    std::unique_ptr<Scene> fresh() {
        auto s = std::make_unique<Scene>(&game, &game);
        s->SetSaveManager(&save);
        s->SetKeys(&in, k);
        s->SetClock(fixedNanos, fixedSeconds);
        return s;
    }
    // fresh() doesn't connect this to the scene; a test that wants game actions has to pass it in
    // itself, again after restart().
    actionsFake actions;
    void tick(int n = 1) {
        for (int i = 0; i < n; ++i) {
            (void)scene->Update();
            // Clearing after Update means a press reaches exactly one Update: in tick(30) only the
            // first of the thirty sees it.
            in.endTick();
            actions.pressed.clear();
        }
    }
    void press(int key) {
        in.pressed.insert(key);
        tick();
    }
    // The fight of a reachable node won and handed back to the scene.
    void fightWon(int64_t lives = 12, int64_t credits = 85, int64_t kills = 41) {
        for (int64_t n : scene->ReachableNodes())
            if (scene->Run()->Map->Find(n)->Type == rogue::NodeType::COMBAT) {
                scene->enterNode(n);
                tick(30);
                press(k.enter);  // engage
                // Stops at the first combat node, so a second one is never entered.
                break;
            }
        // The result has to be in place before OnEnter, which is where the scene is re-entered
        // after the fight. Lives, credits and kills come from the caller; the other values are
        // fixed.
        scene->Run()->LastResult = rogue::EncounterResult{true, lives, credits, 900, kills, 0};
        scene->OnEnter();
    }
    // A won fight's results confirmed and the reward screen faded in.
    void onReward() {
        onMap();
        fightWon();
        tick(150);
        press(k.enter);
        tick(30);
    }
    // The game closed and started again over the same profile.
    void restart() {
        // The replacement scene is built before the old one is destroyed, and only the profile's
        // contents connect them. A run still stored in save.active is there for the new scene to
        // load.
        scene = fresh();
        scene->OnEnter();
    }
    // A run of the archetype on its map, the first starter tower taken, the fade over.
    void onMap(rogue::ArchetypeID a = rogue::ArchetypeID::OVERTURE) {
        // The order matters: the run must exist before a draft choice can be taken, and the ticks
        // let the fade finish. Briefings are then dismissed one Enter at a time, however many
        // there are.
        scene->OnEnter();
        scene->startRun(a);
        scene->selectDraftChoice(0);
        tick(30);
        while (scene->BriefingVisible()) press(k.enter);
    }
};

}  // namespace hw::roguescene::screenstest
