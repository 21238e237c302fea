#pragma once

// The roguelike scene, scene 9: leads a run from the archetype choice
// through the nodes of its map, hands each fight to the gameplay scene and
// applies the result when entered again. The run is saved after nearly
// every step and resumes on the screen it was saved on. Game-loop thread
// only.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "internal/devserver/bridge/agent.hpp"
#include "internal/render/roguescreens/inventory.hpp"
#include "internal/render/roguescreens/map.hpp"
#include "internal/render/shapes/waveform_shader.hpp"
#include "internal/ui/aria_text.hpp"
#include "internal/ui/carousel.hpp"
#include "internal/render/roguescreens/synergy.hpp"
#include "internal/render/roguescreens/tooltips.hpp"
#include "internal/devserver/console/console.hpp"
#include "internal/game/scene.hpp"
#include "internal/rogue/dialogue.hpp"
#include "internal/rogue/drafts.hpp"
#include "internal/rogue/meta.hpp"
#include "internal/rogue/run_state.hpp"
#include "internal/scenes/rogue/deps.hpp"
#include "internal/scenes/rogue/phone.hpp"

namespace drovik {
class Image;
}

namespace hw::rogue::events {
struct EventDef;
}

namespace hw::input {
class Gamepad;
}

namespace hw::roguescene {

struct eventLayout;

enum SceneState : int64_t {
    StateArchetypeSelect = 0,
    StateStarterDraft = 1,
    StateMap = 2,
    StateDraft = 3,
    StatePreCombat = 4,
    StatePostCombat = 5,
    StatePostCombatReward = 6,
    StateShop = 7,
    StateRest = 8,
    StateEvent = 9,
    StateRunComplete = 10,
    StateMutationDraft = 11,
    StateActTransition = 12,
};

// The name the development tools report for a screen ("view_%d" outside 0..12).
std::string SceneStateName(int64_t s);

// One offer of the reward screen.
struct RewardChoice {
    int64_t Type = 0;  // 0 credits, 1 lives, 2 relic, 3 tower, 4 skill, 5 mutation, 6 card
    int64_t Amount = 0;
    std::string RelicID{}, CardID{}, TowerID{}, SkillID{}, Label{}, Desc{};
};

enum ShopItemType : int64_t {
    ShopItemTower = 0,
    ShopItemSkill = 1,
    ShopItemHeal = 2,
    ShopItemRelic = 3,
    ShopItemOverdriveCore = 4,
};

// One offer of the shop.
struct ShopItem {
    int64_t Type = 0;
    std::string TowerID, SkillID, RelicID;
    int64_t HealAmount = 0;
    int64_t Cost = 0;
    bool Sold = false;
    bool Locked = false;
    std::string Label, Desc;
};

// The synergy hints the shop's offers show: the widest as measured, and bit i
// set where offer i shows one.
struct shopHintRoom {
    double widest = 0;
    unsigned hinted = 0;
};

// What the results screen counts up to.
struct postCombatCounters {
    int64_t livesBefore = 0, livesAfter = 0, creditsBefore = 0, creditsAfter = 0, killsBefore = 0, killsAfter = 0;
    int64_t heatBefore = 0, heatAfter = 0, heatDelta = 0;
    std::string heatReason;
    bool applied = false, wasVictory = false;  // set with the after values by the result
};

// A text rising from where an effect paid out.
struct floatingNumber {
    std::string text;
    double x = 0, y = 0, vy = 0, alpha = 0;
    std::array<uint8_t, 4> col{};
    double timer = 0;
};

// A toast of the scene's own: mastery level-ups and ascension milestones.
struct rogueToast {
    std::string title, message, detail;
    double timer = 0;
};

// The digit keys and the keys the scene reads itself (drovik key codes).
struct keyCodes {
    int escape = 0, enter = 0, space = 0;
    std::array<int, 9> digits{};
    int arrowUp = 0, arrowDown = 0, arrowLeft = 0, arrowRight = 0;
    int keyA = 0, keyC = 0, keyD = 0, keyI = 0, keyR = 0, tab = 0, bracketLeft = 0, bracketRight = 0;
    int keyO = 0;
};

class Scene final : public game::Scene,
                    public game::mcpUIProvider,
                    public devbridge::RogueAgent,
                    public devconsole::RogueScenarioHost {
public:
    Scene(SceneSetter* game, LevelSetter* gameplay);

    // Stores the manager; one that also offers the photosensitive setting sets the toolkit's flag from it.
    void SetSaveManager(SaveManager* s);
    void SetAudioManager(AudioManager* a) { audioManager = a; }
    void SetKeys(KeyInput* k, const keyCodes& codes) { keys = k, keyCode = codes; }
    // The pad (its virtual cursor and prompt icons) and the game actions;
    // without them the screens read the keys and the mouse only.
    void SetGamepad(input::Gamepad* g) { gamepad = g; }
    // The host's pointer claims the run screens' tooltips take the pointer in (may be null).
    void SetPointerClaims(ui::PointerClaims* c) { pointer = c; }
    void SetActions(const ActionState* a) { actions = a; }
    void SetEncounterSource(EncounterSource* e) { encounters = e; }
    // The fingers the phone pages read; without it they read the mouse only.
    void SetTouchInput(TouchInput* t) { touchInput = t; }
    // A one-line summary of the run in progress, empty without one.
    std::string ActiveRunSummary() const;
    // The phone page as the development agent reads it.
    // What the development agent is told of the screen's controls.
    game::MCPUIState MCPUIState() override;
    game::MCPUIState phoneMCPUIState();
    // Where the run summary copies the seed; without one, C copies nothing.
    void SetClipboard(std::function<void(std::string_view)> write) { clipboardWrite = std::move(write); }
    // The clock of run starts (nanoseconds and seconds since the epoch).
    void SetClock(std::function<int64_t()> nowNanos, std::function<int64_t()> nowSeconds) {
        clockNanos = std::move(nowNanos), clockSeconds = std::move(nowSeconds);
    }

    void OnEnter() override;
    void OnExit() override;
    Result<void> Update() override;
    void Draw(drovik::Image* screen) override;

    // Drops pointer gestures begun on an older layout; called every tick and
    // by the host when its layout changes; nothing without a change.
    void LayoutChanged();

    // The hub's run check.
    bool HasActiveRun();
    void AbandonRun();

    // The run's operations, shared by the screens and the agent interface.
    void startRun(rogue::ArchetypeID a);
    void selectDraftChoice(int64_t index);
    void selectStarterTower(const std::string& id);
    void rerollStarterDraft();
    void rerollUpgradeDraft();
    void enterNode(int64_t id);
    void commitNode(int64_t id);
    void engagePreCombat();
    void startCombat(const rogue::Node& node);
    void applyEncounterResult();
    void recoverStuckBossState();
    void continuePostCombat();
    void applyReward(int64_t index);
    void finishActTransition();
    void leaveRunComplete();
    // Starts the next run of a cleared run at one more ascension with its build.
    void ouroborosContinue();
    // A won run's seed among the bookmarked seeds, the five best kept.
    void recordSeedMemoryVictory();
    void persistRun();
    // Why the development server's actions wait: a fade, the briefing or the inventory.
    std::optional<Error> mcpInputRefusal() const;
    // Unloads a run that belongs to a profile no longer active; true when one was.
    bool dropRunOfOtherProfile();
    int64_t activeProfileSlot() const { return saveManager != nullptr ? saveManager->ProfileSlot() : 0; }
    // The event screen: a choice by its index into the event's choices, and
    // the reroll of a non-story event.
    void applyEventChoice(int64_t choice);
    // The shop: a purchase by stock index and a restock, free or paid.
    void purchaseShopItem(int64_t index);
    void rerollShop();
    void rerollEvent();
    // The active event's choices open to the run's archetype, in order (all
    // of them when none is).
    std::vector<int64_t> visibleEventChoices() const;
    // The nodes the map lets the player enter now: the first row of the
    // run's act before its first node there, else the current node's children.
    std::vector<int64_t> ReachableNodes() const;

    // Screen half of the save record.
    void saveSceneState(save::RogueSaveData& rec) const;
    bool restoreSceneState(const save::RogueSaveData* rec);
    bool rewindUnfinishedCombat(int64_t previousNodeID);

    // The development agent's view and actions (1-based positions).
    devbridge::Text MCPRogueChoose(int64_t n) override;
    devbridge::Text MCPRogueEnterNode(int64_t nodeID) override;
    devbridge::Text MCPRogueReroll() override;
    devbridge::Text MCPRogueShopBuy(int64_t n) override;
    std::string MCPRogueStateJSON() override;

    // The developer console's staged screens.
    std::vector<devconsole::TutorialEntry> AvailableRogueScenarios() override;
    Result<void> LaunchRogueScenario(const std::string& id, const std::string& archetype) override;

    // Read by tests and the development tools.
    int64_t State() const { return state; }
    const rogue::RunState* Run() const { return runState.get(); }
    rogue::RunState* Run() { return runState.get(); }
    const std::vector<rogue::DraftChoice>& DraftChoices() const { return draftChoices; }
    const std::vector<RewardChoice>& RewardChoices() const { return rewardChoices; }
    int64_t PreCombatNodeID() const { return preCombatNodeID; }
    bool EncounterEngaged() const { return encounterEngaged; }
    bool RecoveredFromCrash() const { return recoveredFromCrash; }
    bool RecoveredFromMidEncounter() const { return recoveredFromMidEncounter; }
    bool Transitioning() const { return transitioning; }
    int64_t TransitionTo() const { return transitionTo; }
    const std::string& DialogueText() const { return dialogueText; }
    double DialogueTimer() const { return dialogueTimer; }
    double MapScrollY() const { return mapScrollY; }
    int64_t MapHoverNode() const { return mapHoverNode; }
    int64_t DraftSelected() const { return draftSelected; }
    bool PreCombatContractAccepted() const { return preCombatContractAccepted; }
    bool BriefingVisible() const { return briefingVisible; }
    bool InventoryOpen() const { return inventoryOpen; }
    double InventoryScrollY() const { return inventoryScrollY; }
    // The recovery banner's text, empty when none shows.
    std::string_view RecoveryBanner() const;
    const postCombatCounters& Counters() const { return counters; }
    int64_t RunEndShards() const { return runEndShards; }
    bool OuroborosAvailable() const { return ouroborosAvailable; }
    const std::vector<rogueToast>& Toasts() const { return achievementToasts; }
    // The manager a run's end reports to, with a new, empty toast display.
    void SetAchievements(RunAchievements* a) {
        achievements = a;
        achievementToasts.clear();
    }
    const std::vector<ShopItem>& ShopItems() const { return shopItems; }
    int64_t ShopRerollCost() const { return shopRerollCost; }
    int64_t ShopFreeRerolls() const { return shopFreeRerolls; }
    const rogue::events::EventDef* ActiveEvent() const { return activeEvent; }
    const std::vector<int64_t>& EventVisibleChoices() const { return eventVisibleChoices; }
    const std::string& EventOutcome() const { return eventOutcome; }
    // The maximum number of reward offers a screen can lay out.
    static constexpr size_t maxRewardChoices = 6;

private:
    friend struct sceneTestDoor;
    friend struct screensTestDoor;
    friend struct phoneTestDoor;

    // The phone pages (phone_*.cpp).
    phoneRunUI phone;
    phoneRunInputState phoneInput;
    bool phoneExitPending = false;
    roguescreens::ClipView phoneArtClip;  // the reward art, inside the list's clip
    phoneRunAction tabletResultFocus = phoneRunActionNone;
    bool tabletResultFocusVisible = false;
    TouchInput* touchInput = nullptr;

    bool phoneNoOverlay() const;
    bool phoneEncounterVisible() const;
    bool phoneResultsVisible() const;
    bool phoneMarketVisible() const;
    bool phoneShowsBuild() const;
    bool phoneHasBark() const;
    bool phonePrimaryReady() const;
    phoneRunKey phoneRunPageKey() const;
    phoneRunCursor& phoneCursor();
    void ensurePhoneRunPage();
    // The measured geometry lives in `phone.layout`; this returns it.
    const phoneRunGeometry& measurePhoneRun();
    void finishPhoneGeometry(phoneRunGeometry& g);
    double phoneEntryHeight(double w, const phoneRunEntry& e) const;
    void drawPhoneRun(drovik::Image* dst);
    void drawPhoneEntry(drovik::Image* dst, double x, double y, double w, double h, double scroll,
                        const phoneRunEntry& e);
    void drawPhoneRunOverlays(drovik::Image* dst);
    void updatePhoneRun();
    void phoneRunActivate(phoneRunAction a);
    void phoneNavigate(int delta, const phoneRunGeometry& g);
    bool phoneRewardSelect(int64_t index, const phoneRunGeometry& g);
    void phoneRewardNavigate(int delta, const phoneRunGeometry& g);
    void phoneExitRun(game::SceneID to);
    phoneRunPointerFrame pollPhoneRunInput();
    void dispatchPhoneRunPointer(const phoneRunPointerFrame& f, const phoneRunGeometry& g);
    void phonePointer(bool pressed, bool held, bool released, double x, double y, const phoneRunGeometry& g);
    phoneRunPage buildPhoneRunPage();
    phoneRunEntry phoneTowerEntry(const std::string& tower);
    phoneRunEntry phoneDraftEntry(const std::string& tower, const std::string& skill);
    phoneRunEntry phoneRewardEntry(const RewardChoice& c);
    std::vector<phoneRunEntry> phoneNodeEntries(const rogue::Node* n);
    bool phoneMapCanEnter() const;
    phoneRunPage buildPhoneInventory();
    std::vector<rogue::RogueARIAAbility> phoneARIAAbilities() const;
    const std::vector<std::vector<int64_t>>* phoneMapRows() const;
    double phoneMapTopPadding(const phoneRunGeometry& g) const;
    double phoneMapMaxScroll(const phoneRunGeometry& g) const;
    std::pair<double, double> phoneMapNodePos(int64_t id, const phoneRunGeometry& g) const;
    void phoneFocusCurrent(const phoneRunGeometry& g);
    void phoneEnsureSelectedMapVisible(const phoneRunGeometry& g);
    void phoneSelectMapNode(double x, double y, const phoneRunGeometry& g);
    void phoneNavigateMap(int dx, int dy, const phoneRunGeometry& g);
    int phoneMapRouteState(int64_t from, int64_t to) const;
    void drawPhoneMapRoute(drovik::Image* dst, int64_t from, int64_t to, double x1, double y1, double x2, double y2);
    void drawPhoneMap(drovik::Image* dst, const phoneRunGeometry& g);
    phoneMapDock phoneMapDockText() const;
    void measurePhoneMapDock(phoneRunGeometry& g, double x, double y, double w, double h, double minH) const;
    void drawPhoneMapDock(drovik::Image* dst, const phoneRunGeometry& g);
    std::pair<const std::vector<phoneRunRect>*, double> phoneEncounterCards(const phoneRunGeometry& g);
    double phoneEncounterCard(drovik::Image* dst, bool first, bool draw, double x, double y, double w, double h,
                              const phoneRunEntry& e);
    void drawPhoneEncounter(drovik::Image* dst, const phoneRunGeometry& g);
    void phoneBriefingFooter(phoneRunGeometry& g, double x, double y, double w, double h, double minH) const;
    const phoneResultsPresentation& phoneResultsTexts();
    double phoneResultsMasteryProgress() const;
    double phoneResultsContent(drovik::Image* dst, bool draw, double scroll, const phoneRunGeometry& g);
    void drawPhoneResults(drovik::Image* dst, const phoneRunGeometry& g);
    size_t phoneRewardCount() const;
    phoneRunEntry buildPhoneRewardCardEntry(size_t i);
    const phoneRewardPresentation& phoneRewardPresentationFor(size_t i);
    std::vector<phoneRunRect> phoneRewardOverviewRects(double x, double y, double w, double avail, double minH);
    std::string_view phoneRewardOverviewLabel(size_t i, const phoneRunRect& r);
    phoneRunEntry phoneRewardReadoutEntry(size_t i, const phoneRunGeometry& g);
    void measurePhoneRewards(phoneRunGeometry& g);
    void phoneRewardFrame(drovik::Image* dst, ui::RGBA accent, ui::RGBA marker, double x, double y, double w, double h,
                          double a, int64_t kind, std::string_view cardID, bool selected);
    void drawPhoneRewardArt(drovik::Image* dst, ui::RGBA accent, double x, double y, double w, double h, double a,
                            const phoneRunEntry& e, ui::RGBA marker);
    void drawPhoneRewardCard(drovik::Image* dst, size_t i, bool selected, double x, double y, double w, double h,
                             double a);
    void drawPhoneRewardReadout(drovik::Image* dst, size_t i, double scroll, const phoneRunGeometry& g);
    void drawPhoneRewards(drovik::Image* dst, const phoneRunGeometry& g);
    phoneRunGeometry tabletRunResultsGeometry();
    void updateTabletRunResults();
    void applyTabletRunResultNavigation(bool previous, bool next, bool confirm, bool back, bool quickContinue,
                                        bool enter);
    void drawTabletRunResultActions(drovik::Image* dst);

    void resetRunPresentationCaches();
    void resetRunPresentationState();
    void startTransition(int64_t to);
    void syncDerivedRunBonuses();
    void refreshActScopedResources();
    void showDialogue(rogue::DialogueTrigger t);
    bool tryStartStoryEvent();
    const rogue::events::EventDef* selectProgressionEvent();
    void showEvent(const rogue::events::EventDef* e);
    int64_t storyStep() const;
    int64_t archetypeWins() const;
    // The archetype's lifetime run totals, null when it has none (or no save manager).
    std::optional<save::RogueArchetypeStat> archetypeStat(int64_t archetype) const;
    void updateEvent();
    int64_t shopPrice(int64_t base) const;
    void generateShopItems();
    void trimShopItems();
    bool shopItemEligible(const ShopItem& item) const;
    void refreshShopItemLocks();
    void updateShop();
    void updateRest();
    void updateActTransition();
    void ageFloatingNumbers();
    void drawEvent(drovik::Image* dst);
    void drawHUD(drovik::Image* dst);
    void drawShop(drovik::Image* dst);
    void enterMapView();
    void initPostCombatCounters();
    void resumeSavedRun(const save::RogueSaveData& rec);
    void finalizeRun(bool victory);
    void advanceAfterReward();
    std::vector<RewardChoice> generateNormalRewards();
    std::vector<RewardChoice> generateEliteRewards();
    std::vector<RewardChoice> generateBossRewards();
    RewardChoice generateBossTowerOrSkill();
    void cardChoices(std::vector<RewardChoice>& out, int64_t count, bool preferRare);
    void startMutationDraft();
    void applyMutation(const std::string& tower, int64_t mutation);
    void addFloating(std::string text, std::array<uint8_t, 4> col, double dy);
    // The top of the results screen's title.
    double resultsTitleTop() const;
    void applyArchetypeStartBonus();
    void applyRelicLibraryUpgrade();
    void applyRedundantSystemsInheritance();
    int64_t upgradeLevel(const char* key) const;
    std::vector<rogue::DraftChoice> generateUpgradeDraft();
    int64_t engagedPreviousNode(const save::RogueSaveData& rec) const;
    bool keyPressed(int key) const;
    int64_t digitPressed(int64_t upTo) const;
    void updateScreen();
    // Toasts for what the run unlocked, taken from the manager each tick.
    void updateRogueAchievementToasts();
    void drawAchievementToasts(drovik::Image* dst);
    void devResetTransientUI();
    void devStartRun(rogue::ArchetypeID a);
    void devSelectFirstStarter();
    void devStageMapRun(rogue::ArchetypeID a);
    void devAddStressBuild();
    rogue::Node* devFindNode(const std::function<bool(const rogue::Node&)>& test);
    rogue::Node* devPickCombatNode(bool preferElite, bool boss);
    Result<rogue::Node*> devStagePreCombat(rogue::ArchetypeID a, bool stress, bool boss);
    Result<void> devStagePostCombat(rogue::ArchetypeID a);
    void devStageReward(rogue::ArchetypeID a);
    Result<void> devStageUpgradeDraft(rogue::ArchetypeID a);
    void devStageShop(rogue::ArchetypeID a);
    void devStageEvent(rogue::ArchetypeID a);
    void devStageRest(rogue::ArchetypeID a);
    void devStageMutation(rogue::ArchetypeID a, bool pickTower);
    void devStageActTransition(rogue::ArchetypeID a);
    void devStageRunComplete(rogue::ArchetypeID a);
    Result<void> devShowRogueScenario(bool persist);
    void drawScreen(drovik::Image* dst);

    // The run screens (screen_*.cpp). Input helpers read this tick's keys and pointer.
    bool keyHeld(int key) const;
    bool leftHeld() const;
    std::pair<double, double> hoverPos() const;
    // The tooltip hit list the screens fill while drawing, and the clipped
    // view scrolled content is drawn through.
    drovik::Image* inventoryClipImage(drovik::Image* target, double x, double y, double w, double h);
    void resetTooltipHitRects() { tooltipHitRects.Reset(); }
    void addTooltipHitRect(std::string_view id, double x, double y, double w, double h, std::string_view title,
                           std::string_view body, std::string_view footer, roguescreens::RGBA accent) {
        tooltipHitRects.Add(id, x, y, w, h, title, body, footer, accent);
    }
    void updateTooltipState(double seconds);
    void drawHoverTooltip(drovik::Image* dst);
    // A press this tick at the pointer, in whole reference pixels; it also
    // records where the press started.
    bool justTapped(double& x, double& y);
    double wheelY() const;
    void playSound(int64_t sound);
    bool hovered(double x, double y, double w, double h) const;
    uint8_t surfaceState(bool enabled, bool selected, bool hovered) const;
    void drawDialogueBanner(drovik::Image* dst);
    void updateBriefingOverlay();
    void updateBriefingViewport(std::string_view body, ui::RGBA accent);
    void dismissBriefingOverlay();
    void drawBriefingOverlay(drovik::Image* dst);
    void updateArchetypeSelect();
    void drawArchetypeSelect(drovik::Image* dst);
    void updateDraft();
    void drawDraft(drovik::Image* dst);
    bool isReachable(int64_t id) const;
    // isReachable for the development agent, which at run start offers the current act only.
    bool agentReachable(const rogue::Node& n) const;
    double mapContentTop();
    double maxMapScroll();
    void clampMapScroll();
    void startMapIntroScroll();
    bool updateMapIntroScroll();
    void cancelMapIntroScroll();
    void updateMapInput();
    void updateMapInputDesktop(const rogue::NodeMap& m, const std::vector<std::vector<int64_t>>& rows);
    void drawMap(drovik::Image* dst);
    // The plain fills, with the waveform in the side strips when the audio offers one.
    void drawMapBackdrop(drovik::Image* dst);
    void initMapWaveform();
    // The top of the hints at the map's foot (the scroll note, when shown,
    // sits above the inventory prompt); what lies over the foot stays above it.
    double mapFootTop();
    // The dialogue banner's top for its height: on the map clear of the foot's hints.
    double dialogueBannerYFor(double bannerH);
    void drawMapOverlays(drovik::Image* dst);
    void drawNodeTooltip(drovik::Image* dst, const rogue::Node& n, double titleSize);
    struct mapHeatBounds {
        double x = 0, y = 0, w = 0, h = 0;
    };
    // The act title's top: below the run HUD's stats panel, which grows with
    // its chip rows, so the title is never drawn under it.
    double mapTitleTop();
    // A draft's title top, below the stats panel on the same rule.
    double draftTitleTop() const;
    std::array<double, 18> mapTitleKey{};
    double mapTitleY = 40;
    bool mapTitleValid = false;
    struct mapHeatPresentationKey {
        int64_t heat = 0, screenWidth = 0, uiScale = 0;
        double fontSize = 18, titleTop = 40;
        bool phone = false, hasSubtitle = false;
        double impactSize = 13;  // as drawn: a small window's readable floor lifts it
        bool operator==(const mapHeatPresentationKey&) const = default;
    };
    struct mapHeatPresentationCache {
        mapHeatPresentationKey key;
        bool initialized = false;
        std::string statusText, impactText;
        std::vector<std::string> statusImpactLines;
        std::vector<double> statusImpactLineOffsets;
        std::vector<std::string> tooltipImpactLines, tooltipSystemLines;
        mapHeatBounds bounds;
        double tooltipWidth = 0, tooltipHeight = 0;
    };
    const mapHeatPresentationCache* mapHeatPresentationForCurrentLayout();
    void drawMapHeatStatus(drovik::Image* dst);
    void drawMapHeatTooltip(drovik::Image* dst, const mapHeatPresentationCache& l, double ax, double ay);
    void drawMapHeatTooltipOverlay(drovik::Image* dst);
    void updatePreCombat();
    void togglePreCombatContract(const rogue::Node* n);
    void leavePreCombat();
    void drawPreCombat(drovik::Image* dst);
    using rect = roguescreens::screenRect;
    bool preCombatContractBounds(const rogue::Node& n, rect& out);
    void updateMutationDraft();
    void drawMutationDraft(drovik::Image* dst);
    void openInventory();
    void ensureInventoryPresentation();
    void updateInventory();
    void clampInventoryScroll(double maxScroll);
    void drawInventoryOverlay(drovik::Image* dst);
    // The drawn event, shop, results, reward, rest, act and run-end screens
    // (screen_*.cpp). The pointer halves return true when they acted.
    // The event screen's layout as drawn; needs an active event.
    eventLayout eventScreenLayout(int64_t rerolls) const;
    bool updateEventPointer(int64_t rerolls);
    void drawEventOutcome(drovik::Image* dst, double base);
    shopHintRoom shopHints();
    void updateShopPointer();
    void updatePostCombat();
    void drawAnimatedPostCombat(drovik::Image* dst);
    void updatePostCombatReward();
    void drawPostCombatReward(drovik::Image* dst);
    void drawRest(drovik::Image* dst);
    void drawActTransition(drovik::Image* dst);
    void updateRunComplete();
    void drawRunComplete(drovik::Image* dst);
    void drawFloatingNumbers(drovik::Image* dst);
    // A tap (the mouse, or the pad's confirm over its virtual cursor), Enter,
    // Space or the confirm action this tick; one press counts once.
    bool confirmOrTap();
    // The action just pressed on its key or pad binding; the pad's confirm
    // over its virtual cursor is a tap, not a confirm.
    bool actionsJustPressed(int action) const;
    bool padCursorActive() const;
    // The prompt icons' source and controller family.
    std::pair<int, int> promptSource() const;
    // The keys the fight casts ARIA's abilities with, as the player bound them.
    roguescreens::ariaAbilityKeys abilityKeys() const;

    // Collaborators.
    SceneSetter* game = nullptr;
    LevelSetter* gameplayScene = nullptr;
    SaveManager* saveManager = nullptr;
    AudioManager* audioManager = nullptr;
    KeyInput* keys = nullptr;
    keyCodes keyCode;
    input::Gamepad* gamepad = nullptr;
    ui::PointerClaims* pointer = nullptr;
    const ActionState* actions = nullptr;
    EncounterSource* encounters = nullptr;
    std::function<int64_t()> clockNanos, clockSeconds;
    std::function<void(std::string_view)> clipboardWrite;

    // Run and screen.
    int64_t state = StateArchetypeSelect;
    double time = 0;
    std::unique_ptr<rogue::RunState> runState;
    std::unique_ptr<rogue::DraftPool> draftPool;
    bool devConsolePreserveState = false;
    // The console staged this run over the player's own saved run: it plays
    // on in memory and never takes that run's place in the profile.
    bool stagedRunUnsaved = false;
    bool nextRunStagedUnsaved = false;  // for the run the console starts next
    int64_t combatPayBonus = 0;
    int64_t archetypeShopFreeRerollBonus = 0;
    int64_t seedMemoryReplayClears = 0;

    uint64_t layoutRevision = 0;
    std::array<int64_t, 2> layoutTargetSize{};
    bool tapTracked = false, isDragging = false;
    int64_t tapStartX = 0, tapStartY = 0;
    // The screens' drag record; no run screen scrolls by dragging yet, so it
    // stays at rest.
    int64_t dragStartY = 0, lastDragY = 0;
    double dragStartScroll = 0;
    double scrollVelocity = 0;

    int64_t archetypeSelected = 0;
    int64_t selectedAscension = 0, maxAscension = 0;

    std::vector<rogue::DraftChoice> draftChoices;
    int64_t draftHover = -1, draftSelected = -1;

    int64_t mapSelectedNode = -1, mapHoverNode = -1;
    // The map's waveform backdrop; absent when it could not be built.
    std::unique_ptr<shapes::WaveformRenderer> mapWaveform;
    // The keyboard's map focus, and where the pointer stood when it was taken.
    bool mapKeyFocus = false;
    std::pair<double, double> mapKeyFocusPointer;
    double mapScrollY = 0;
    bool pendingMapIntro = false;
    double mapIntroTimer = 3, mapIntroFrom = 0;
    mapHeatPresentationCache mapHeatDisplay;

    // What the run screens keep between frames.
    roguescreens::TooltipHitList tooltipHitRects;
    roguescreens::ClipView clipView;
    // Touch long-press tooltips: nothing starts one yet, so the ticks keep them cleared.
    double tooltipLongPressTimer = 0;
    bool tooltipLongPressActive = false;
    std::string tooltipLongPressID;
    roguescreens::rogueSynergyPresentationCache synergyHints;
    double archetypeScrollY = 0, archetypeContentH = 0;
    ui::CarouselState archetypeCarousel = ui::NewCarousel(5);
    rect ascLeftBtnRect, ascRightBtnRect;
    // The archetype screen's side buttons as last drawn: a side card's tooltip ends short of them.
    rect archPrevBtnRect, archNextBtnRect;
    double briefingPulse = 0;
    ui::ARIATextViewportState briefingViewport;
    double mutationScrollY = 0;
    bool inventoryOpen = false;
    double inventoryScrollY = 0;
    // Names the run object: set anew at every creation, restore and continue,
    // so a cache never mistakes a new run for the one it was built for.
    uint64_t runSerial = 0;
    // The profile slot the loaded run belongs to.
    int64_t runProfileSlot = -1;
    std::unique_ptr<roguescreens::inventoryPresentationCache> inventoryPresentation =
        std::make_unique<roguescreens::inventoryPresentationCache>();

    double resultTimer = 0;
    postCombatCounters counters;
    std::vector<floatingNumber> floatingNumbers;
    double cardAnimTimer = 0;
    std::vector<RewardChoice> rewardChoices;
    int64_t rewardHover = -1, rewardSelected = -1;
    bool upgradeFallbackReward = false;

    double actTransitionTimer = 0;
    int64_t actTransitionFromAct = 0, actTransitionToAct = 0;

    const rogue::events::EventDef* activeEvent = nullptr;
    std::vector<int64_t> eventVisibleChoices;
    int64_t eventHover = -1, eventSelected = -1;
    std::string eventOutcome;
    double eventOutcomeTimer = 0, eventOutcomeFlash = 0;

    std::vector<ShopItem> shopItems;
    int64_t shopHover = -1, shopSelected = -1;
    int64_t shopRerollCost = 0, shopRerollNum = 0, shopFreeRerolls = 0;

    // A card reward's texts, made when the offer changes rather than each frame.
    struct rewardCardTexts {
        std::string cardID, typeLabel, tagLine, footer;
    };
    std::array<rewardCardTexts, maxRewardChoices> rewardCardText;
    double seedCopiedTimer = 0, runEndMasteryPulse = 0;
    double runCompleteLift = 0;  // how far the summary stands raised to keep its prompt below it
    int64_t runEndShards = 0;
    int64_t runEndMasteryXPEarned = 0, runEndMasteryLevelBefore = 0, runEndMasteryLevelAfter = 0;
    int64_t runEndMasteryXPAfter = 0;
    bool ouroborosAvailable = false;
    std::string runEndDialogue;
    std::vector<rogueToast> achievementToasts;
    RunAchievements* achievements = nullptr;

    bool briefingVisible = false, briefingFraming = false;

    int64_t preCombatNodeID = -1, preCombatPrevNodeID = -1;
    bool preCombatContractAccepted = false;
    // The first of the node's insets shown when they do not all fit.
    int64_t preCombatFirstInset = 0;
    int64_t preCombatHealApplied = 0;  // what the engaged fight's commit healed

    bool recoveredFromCrash = false;
    double crashRecoveryTimer = 0;
    bool encounterEngaged = false;
    bool recoveredFromMidEncounter = false;

    std::string dialogueText;
    double dialogueTimer = 0, dialogueDuration = 0;

    std::string mutationTowerID;
    std::array<rogue::TowerMutation, 3> mutationChoices{};
    int64_t mutationHover = -1, mutationSelected = -1;
    bool mutationPickTower = false;

    int64_t transitionFrom = 0, transitionTo = 0;
    double transitionTimer = 0, transitionDuration = 0;
    bool transitioning = false;

    int64_t restHealAmount = 0, restOldLives = 0;
    double restTimer = 0;
    bool restComplete = false;
};

}  // namespace hw::roguescene
