#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "internal/data/data.hpp"
#include "internal/data/difficulty.hpp"
#include "internal/data/towers.hpp"
#include "internal/scenes/gameplay/net/test_conn.hpp"
#include "internal/scenes/gameplay/aria/aria.hpp"
#include "internal/scenes/gameplay/headless.hpp"
#include "internal/scenes/gameplay/scene.hpp"
#include "internal/scenes/gameplay/handles/scene_view.hpp"
#include "internal/scenes/gameplay/commands/submit.hpp"
#include "internal/scenes/gameplay/input/commands.hpp"
#include "internal/scenes/gameplay/input/control_layout.hpp"
#include "internal/scenes/gameplay/aria/deck.hpp"
#include "internal/scenes/gameplay/aria/highlight.hpp"
#include "internal/scenes/gameplay/input/dispatch.hpp"
#include "internal/scenes/gameplay/input/leave_control.hpp"
#include "internal/scenes/gameplay/input/phone_fingers_test.hpp"
#include "internal/scenes/gameplay/input/phone_controls.hpp"
#include "internal/scenes/gameplay/input/roster.hpp"
#include "internal/scenes/gameplay/input/selection.hpp"
#include "internal/scenes/gameplay/parts/reprise_state.hpp"
#include "internal/scenes/gameplay/replay/record.hpp"
#include "internal/replay/recorder.hpp"
#include "internal/scenes/gameplay/towers/tower.hpp"
#include "internal/scenes/gameplay/towers/tower_commands.hpp"

namespace hw::gameplay {
namespace {

using list = std::vector<std::string>;

struct PlayerInputBase : ::testing::Test {
    headlessEncounter enc;
    Scene& s = enc.scene;
    World& w = SceneDoor::world(enc.scene);
    selectionState& sel = SceneDoor::inputRun(enc.scene).sel;

    void enter(int64_t level, std::string hero = "hero_overture") {
        enc.saves.selectedHero = std::move(hero);
        enc.enterCampaign(level, 7, int64_t(data::DifficultyTier::Normal), 1);
    }
    const data::TowerDef* def(std::string_view id) { return data::GetTower(id); }
};
struct PlayerInput : PlayerInputBase {};

TEST_F(PlayerInput, FirstLevelOffersOnlyTheHero) {
    enter(1, "");
    EXPECT_EQ(sel.cachedUnlocked, list{});
    enter(1);
    ASSERT_EQ(sel.cachedUnlocked, list{"hero_overture"});
    EXPECT_EQ(sel.tower, "hero_overture");

    w.currency = 10000;
    EXPECT_EQ(placeTowerForPlayer(s, def("pulse"), 670, 400), "pulse is not in the build list");
    EXPECT_EQ(placeTowerForPlayer(s, def("tesla"), 670, 400), "tesla is not in the build list");
    ASSERT_EQ(placeTowerForPlayer(s, def("hero_overture"), 670, 400), std::nullopt);
    EXPECT_EQ(sel.cachedUnlocked, list{});  // the hero is on the field
    EXPECT_TRUE(sel.tower.empty());

    // Selling the hero puts it back as the first entry.
    sellTower(s, w.towers.front());
    EXPECT_EQ(sel.cachedUnlocked, list{"hero_overture"});
}

TEST_F(PlayerInput, LaterLevelsFollowTheUnlockLevels) {
    enter(4);
    EXPECT_EQ(sel.cachedUnlocked, (list{"hero_overture", "pulse", "splash", "beam"}));  // the profile's order
    enter(4, "not_a_hero");
    EXPECT_EQ(sel.cachedUnlocked, (list{"pulse", "splash", "beam"}));

    // A gauntlet's allowed list keeps the profile's order; the hero is not subject to it.
    enter(9);
    data::GauntletDef g;
    g.AllowedTowers = {"missile", "pulse", "tesla"};
    SceneDoor::modes(s).gauntletDef = g;
    w.gameMode = ModeGauntlet;
    getUnlockedTowers(s, sel.cachedUnlocked);
    EXPECT_EQ(sel.cachedUnlocked, (list{"hero_overture", "pulse", "missile"}));

    w.gameMode = ModeVersus;
    getUnlockedTowers(s, sel.cachedUnlocked);
    EXPECT_EQ(sel.cachedUnlocked.size(), 16u);
    EXPECT_EQ(sel.cachedUnlocked.front(), "pulse");

    w.gameMode = ModeChallenge;
    data::ChallengeDef c;
    c.AllowHero = true;
    c.AvailableTowers = {"sniper"};
    SceneDoor::modes(s).challenge.def = c;
    getUnlockedTowers(s, sel.cachedUnlocked);
    EXPECT_EQ(sel.cachedUnlocked, (list{"hero_overture", "sniper"}));
    SceneDoor::modes(s).challenge.def->Constraints.NoPlacement = true;
    getUnlockedTowers(s, sel.cachedUnlocked);
    EXPECT_EQ(sel.cachedUnlocked, list{});
}

// A custom level's build list narrows the profile's, in the profile's order;
// what it leaves out is refused at placement with the roster's reason.
TEST_F(PlayerInput, CustomLevelAllowedTowers) {
    struct customCase {
        const char* name;
        int64_t reached;
        list allowed;
        list want;
        const char* refused;  // a type placing refuses; null: none tried
        const char* placed;   // a type placing accepts
    };
    const customCase cases[] = {
        {"no list: the profile's", 4, {}, {"hero_overture", "pulse", "splash", "beam"}, "tesla", "beam"},
        {"list in the profile's order", 30, {"tesla", "pulse"}, {"hero_overture", "pulse", "tesla"}, "beam", "tesla"},
        {"a locked type stays locked", 5, {"tesla"}, {"hero_overture"}, "tesla", "hero_overture"},
        {"unknown names add nothing", 4, {"nonesuch", "splash"}, {"hero_overture", "splash"}, "pulse", "splash"},
    };
    for (const customCase& c : cases) {
        SCOPED_TRACE(c.name);
        enc.saves.selectedHero = "hero_overture";
        enc.enterOpenField(5, 1);
        enc.saves.reachedLevel = c.reached;
        s.SetCustomPuzzleMeta(c.allowed, -1, -1, {});
        s.OnEnter();  // the same custom level, now with its rules
        EXPECT_EQ(sel.cachedUnlocked, c.want);
        EXPECT_EQ(placeTowerForPlayer(s, def(c.refused), 670, 400),
                  std::string(c.refused) + " is not in the build list");
        EXPECT_EQ(placeTowerForPlayer(s, def(c.placed), 670, 400), std::nullopt);
    }
    // The list belongs to the custom level: a campaign entry after it has the profile's roster.
    enter(4);
    EXPECT_TRUE(SceneDoor::modes(s).custom.allowedTowers.empty());
    EXPECT_EQ(sel.cachedUnlocked, (list{"hero_overture", "pulse", "splash", "beam"}));
}

// A profile that lists the missile before any flyer was met.
class earlyProfile final : public neutralSaveManager, public unlockedTowerReader {
public:
    void GetUnlockedTowersInto(std::vector<std::string>& out) override { out.assign({"pulse", "missile"}); }
    bool HasSeenFlyingEnemies() override { return false; }
};

TEST_F(PlayerInput, MissileWaitsForFlyersAndStorageIsReused) {
    enter(3, "");
    earlyProfile early;
    s.SetSaveManager(&early);
    getUnlockedTowers(s, sel.cachedUnlocked);
    EXPECT_EQ(sel.cachedUnlocked, list{"pulse"});
    const std::string* storage = sel.cachedUnlocked.data();
    getUnlockedTowers(s, sel.cachedUnlocked);
    EXPECT_EQ(sel.cachedUnlocked.data(), storage);
    s.SetSaveManager(&enc.saves);
}

// A save manager that lists no towers still tells whether flyers were met:
// the fixed list then lets the missile in once they were, and not before.
TEST_F(PlayerInput, FlyersComeFromTheSaveManagerWithoutATowerList) {
    enter(3, "");
    struct metFlyers final : neutralSaveManager {
        bool met = true;
        bool HasSeenFlyingEnemies() override { return met; }
    } saves;
    s.SetSaveManager(&saves);
    for (const bool met : {true, false}) {
        saves.met = met;
        getUnlockedTowers(s, sel.cachedUnlocked);
        EXPECT_EQ(sel.cachedUnlocked, met ? (list{"pulse", "missile"}) : list{"pulse"}) << met;
    }
    s.SetSaveManager(&enc.saves);
}

// Without the filling view the save manager's own list is the source, in its
// order, the missile held back until flyers were met.
TEST_F(PlayerInput, TheSaveManagersListIsTheSourceWithoutTheFillingView) {
    enter(3, "");
    struct listedTowers final : neutralSaveManager {
        bool met = false;
        bool HasSeenFlyingEnemies() override { return met; }
        std::vector<std::string> GetUnlockedTowers() override { return {"beam", "missile", "pulse", "tesla"}; }
    } saves;
    s.SetSaveManager(&saves);
    for (const bool met : {false, true}) {
        saves.met = met;
        getUnlockedTowers(s, sel.cachedUnlocked);
        EXPECT_EQ(sel.cachedUnlocked, met ? (list{"beam", "missile", "pulse", "tesla"}) : (list{"beam", "pulse", "tesla"}))
            << met;
    }
    s.SetSaveManager(&enc.saves);
}

// A profile's unlocked list names every hero, as a save that has won a level
// holds them; the player has chosen one.
class everyHeroProfile final : public neutralSaveManager, public unlockedTowerReader {
public:
    void GetUnlockedTowersInto(std::vector<std::string>& out) override {
        out.assign({"pulse", "splash", "beam", "hero_overture", "hero_adagio", "hero_cacophony"});
    }
    bool HasSeenFlyingEnemies() override { return true; }
};

TEST_F(PlayerInput, TheHeroCellBuildsTheChosenHero) {
    enter(4);
    everyHeroProfile profile;
    s.SetSaveManager(&profile);
    getUnlockedTowers(s, sel.cachedUnlocked);
    EXPECT_EQ(sel.cachedUnlocked, (list{"hero_overture", "pulse", "splash", "beam"}));
    const towerGridLayout g = currentTowerGridLayout(layoutMetrics{}, sel.cachedUnlocked);
    selectTowerGridIndex(s, g.heroIndex);
    EXPECT_EQ(sel.tower, "hero_overture");
    w.currency = 1000;
    EXPECT_EQ(placeTowerForPlayer(s, def("hero_cacophony"), 670, 400), "hero_cacophony is not in the build list");
    EXPECT_TRUE(w.towers.empty());
    s.SetSaveManager(&enc.saves);
}

TEST_F(PlayerInput, PlacementRefusals) {
    enter(4);
    w.currency = 0;
    EXPECT_EQ(placeTowerForPlayer(s, def("pulse"), 670, 400), "it costs 50, currency is 0");
    w.currency = 1000;
    EXPECT_EQ(placeTowerForPlayer(s, nullptr, 670, 400), "no tower type is selected");
    EXPECT_EQ(placeTowerForPlayer(s, def("pulse"), 299, 400), "the position is not free for a tower");
    ASSERT_EQ(placeTowerForPlayer(s, def("hero_overture"), 670, 400), std::nullopt);
    sel.cachedUnlocked.push_back("hero_overture");  // a stale list: the field still decides
    EXPECT_EQ(placeTowerForPlayer(s, def("hero_overture"), 1370, 500), "a hero is already on the field");
    EXPECT_EQ(w.towers.size(), 1u);
}

TEST_F(PlayerInput, UndoWithinThreeSeconds) {
    struct undoCase {
        double after;
        bool upgraded;
        bool undone;
    };
    for (undoCase c : {undoCase{2.9, false, true}, undoCase{3.0, false, false}, undoCase{1, true, false}}) {
        SCOPED_TRACE(c.after);
        enter(4);
        w.currency = 1000;
        ASSERT_EQ(placeTowerForPlayer(s, def("pulse"), 670, 400), std::nullopt);
        if (c.upgraded) { ASSERT_TRUE(upgradeTower(w, w.towers.front())); }
        int64_t before = w.currency;
        w.tickTime += c.after;
        if (c.undone) { EXPECT_NEAR(localUndoRemaining(s), 3 - c.after, 1e-9); }
        undoLastPlacement(s);
        EXPECT_EQ(w.towers.empty(), c.undone);
        EXPECT_EQ(w.currency, c.undone ? before + s.modifiedTowerCost(def("pulse")) : before);
        EXPECT_EQ(localUndoRemaining(s), 0);
    }
}

// The window counts play: frames spent paused leave it where it was.
TEST_F(PlayerInput, ThePausedFramesDoNotCloseTheUndoWindow) {
    enter(4);
    ASSERT_EQ(placeTowerForPlayer(s, def("pulse"), 670, 400), std::nullopt);
    ASSERT_TRUE(s.Update().has_value());
    const double left = localUndoRemaining(s);
    ASSERT_GT(left, 2.9);
    (void)submitTrustedCommand(s, indexCommand(commandKind::pauseSet, 1));
    for (int i = 0; i < 300; ++i) ASSERT_TRUE(s.Update().has_value());
    ASSERT_EQ(s.State(), StatePaused);
    EXPECT_EQ(localUndoRemaining(s), left);
    undoLastPlacement(s);
    EXPECT_TRUE(w.towers.empty());
}

TEST_F(PlayerInput, UndoOfTheHeroBringsItBackAndSoldTowersAreNotRefunded) {
    enter(1);
    ASSERT_EQ(placeTowerForPlayer(s, def("hero_overture"), 670, 400), std::nullopt);
    undoLastPlacement(s);
    EXPECT_TRUE(w.towers.empty());
    EXPECT_EQ(w.heroTower, nullptr);
    EXPECT_EQ(sel.cachedUnlocked, list{"hero_overture"});

    ASSERT_EQ(placeTowerForPlayer(s, def("hero_overture"), 670, 400), std::nullopt);
    sellTower(s, w.towers.front());
    int64_t after = w.currency;
    undoLastPlacement(s);  // the sale emptied the slot
    EXPECT_EQ(w.currency, after);
}

// The command types the replay holds so far, in order (speed records left out).
std::vector<int> recordedTypes(const Scene& s) {
    auto bytes = buildReplayFile(s, false);
    if (!bytes) return {-1};
    auto parsed = replay::ParseReplay(*bytes);
    if (!parsed) return {-2};
    std::vector<int> out;
    for (const replay::ActionRecord& r : parsed->Actions)
        if (r.Type != replay::ActionSimSpeed) out.push_back(r.Type);
    return out;
}

TEST_F(PlayerInput, LocalCommandsAreSentForTheReplay) {
    enter(4);
    w.currency = 100000;
    ASSERT_EQ(placeTowerForPlayer(s, def("pulse"), 670, 400), std::nullopt);
    undoLastPlacement(s);
    ASSERT_EQ(placeTowerForPlayer(s, def("pulse"), 670, 400), std::nullopt);
    selectTower(s, w.towers.back());
    for (gameAction a : {gameAction::upgrade, gameAction::cycleMode, gameAction::sell}) {
        inputSnapshot in;
        in.actions[size_t(a)] = true;
        dispatchPlayerInput(s, in);
    }
    EXPECT_TRUE(w.towers.empty());
    const int place = replay::ActionPlace, undo = replay::ActionUndo, upgrade = replay::ActionUpgrade,
              cycle = replay::ActionCycleMode, sell = replay::ActionSell;
    EXPECT_EQ(recordedTypes(s), (std::vector<int>{place, undo, place, upgrade, cycle, sell}));
    (void)submitCommand(s, indexCommand(commandKind::ariaSlot, 1), playerClick);  // ARIA's slot press, whatever the slot holds
    EXPECT_EQ(recordedTypes(s).back(), int(replay::ActionARIAHotkey));

    // A networked guest only asks: nothing is placed or sold here.
    memoryConn peer;
    SceneDoor::modes(s).mp.conn = &peer;
    SceneDoor::modes(s).mp.isHost = false;
    ASSERT_EQ(placeTowerForPlayer(s, def("pulse"), 670, 400), std::nullopt);
    EXPECT_TRUE(w.towers.empty());
    EXPECT_EQ(recordedTypes(s).back(), place);
    SceneDoor::modes(s).mp.conn = nullptr;
}

TEST_F(PlayerInput, UndoSlotForgetsATowerRemovedElsewhere) {
    enter(4);
    w.currency = 1000;
    ASSERT_EQ(placeTowerForPlayer(s, def("pulse"), 670, 400), std::nullopt);
    ASSERT_GT(localUndoRemaining(s), 0);
    s.removeRuntimeTowerAt(0);  // a rewind or a network removal, not a sale
    EXPECT_EQ(localUndoRemaining(s), 0);
    // The slot's tower slot may hold a new tower now: it is never taken back.
    ASSERT_EQ(placeTowerForPlayer(s, def("pulse"), 670, 400), std::nullopt);
    w.towerSide.undo.buttonTimer = 3;
    EXPECT_TRUE(w.towerSide.undo.tower == w.towers.back());
}

TEST_F(PlayerInput, ModeCycle) {
    enter(4);
    w.currency = 1000;
    ASSERT_EQ(placeTowerForPlayer(s, def("pulse"), 670, 400), std::nullopt);
    Tower* t = w.towers.front();
    const TowerMode modes[] = {ModeSpray, ModeCarpet, ModeGatling};
    struct cycleCase {
        const char* what;
        void (*set)(Tower&);
        uint8_t seat;
        bool started;
    };
    const cycleCase cases[] = {
        {"one mode", [](Tower& x) { x.AvailableModeCount = 1; }, 0, false},
        {"other seat", [](Tower&) {}, 1, false},
        {"seat past 1", [](Tower&) {}, 2, false},
        {"reconfiguring", [](Tower& x) { x.Reconfiguring = true; }, 0, false},
        {"ultimate", [](Tower& x) { x.UltActive = true; }, 0, false},
        {"corrupted", [](Tower& x) { x.CorruptionEffect = corruptionEffect::targetingGlitch; }, 0, false},
        {"disabled", [](Tower& x) { x.Disabled = true; }, 0, false},
        {"last wraps to first", [](Tower& x) { x.ActiveMode = ModeGatling; }, 0, true},
        {"unknown counts as first", [](Tower& x) { x.ActiveMode = 99; }, 0, true},
    };
    for (const cycleCase& c : cases) {
        SCOPED_TRACE(c.what);
        setAvailableModes(*t, modes);
        t->ActiveMode = ModeSpray;
        t->Reconfiguring = t->UltActive = t->Disabled = false;
        t->CorruptionEffect = corruptionEffect::none;
        c.set(*t);
        bool wasReconfiguring = t->Reconfiguring;
        EXPECT_EQ(cycleTowerModeForPlayer(w, c.seat, t), c.started);
        if (c.started) {
            EXPECT_TRUE(t->Reconfiguring);
            EXPECT_EQ(t->ReconfigureTimer, 1.5);
            EXPECT_EQ(t->ReconfigureToMode, t->ActiveMode == ModeGatling ? ModeSpray : ModeCarpet);
        } else {
            EXPECT_EQ(t->Reconfiguring, wasReconfiguring);
        }
    }
    EXPECT_FALSE(cycleTowerModeForPlayer(w, 0, nullptr));
}

}  // namespace
}  // namespace hw::gameplay

namespace hw::gameplay {
namespace {

// Scripted ticks of input through the dispatcher.
struct InputDispatch : PlayerInputBase {};

// A press and release in one tick, as a virtual-cursor confirm gives.
inputSnapshot click(double x, double y) {
    inputSnapshot in;
    in.primaryPress = in.leftRelease = true;
    in.x = x, in.y = y;
    return in;
}

inputSnapshot action(gameAction a) {
    inputSnapshot in;
    in.actions[size_t(a)] = true;
    return in;
}

TEST_F(InputDispatch, ClicksPlaceAndDragsDoNot) {
    enter(4);
    w.currency = 1000;
    struct tick {
        const char* what;
        inputSnapshot in;
        size_t towers;
    };
    inputSnapshot press;
    press.primaryPress = true;
    press.x = 900, press.y = 500;
    inputSnapshot releaseFar;  // 5 away: a rectangle, not a click
    releaseFar.leftRelease = true;
    releaseFar.x = 905, releaseFar.y = 500;
    inputSnapshot twoFingers = click(1370, 500);
    twoFingers.layout.screenClass = 2, twoFingers.touches = 2;
    inputSnapshot press2;
    press2.primaryPress = true;
    press2.x = 420, press2.y = 440;
    inputSnapshot release2;
    release2.leftRelease = true;
    release2.x = 424.9, release2.y = 440;
    inputSnapshot blocked = click(1370, 500);
    blocked.usable = false;
    const tick ticks[] = {
        {"click places the selected type", click(670, 400), 1},
        {"click on a tower places nothing", click(675, 400), 1},
        {"press", press, 1},
        {"release 5 away", releaseFar, 1},
        {"two fingers on a phone", twoFingers, 1},
        {"pointer blocked", blocked, 1},
        {"press", press2, 1},
        {"release 4.9 away", release2, 2},
    };
    ASSERT_TRUE(canPlaceTowerForPlayer(w, 0, 424.9, 440));
    sel.tower = "pulse";
    for (const tick& t : ticks) {
        SCOPED_TRACE(t.what);
        dispatchPlayerInput(s, t.in);
        EXPECT_EQ(w.towers.size(), t.towers);
    }
    EXPECT_FALSE(sel.isDragging);
}

// On the tablet the deck's column stands left of a placed tower's docked
// upgrade panel while it shows, and against the screen's edge otherwise.
TEST_F(InputDispatch, TheTabletDeckMovesLeftOfTheOpenUpgradePanel) {
    enter(4);
    w.currency = 1000;
    ASSERT_EQ(placeTowerForPlayer(s, def("pulse"), 670, 400), std::nullopt);
    layoutMetrics tab;
    tab.screenClass = 1, tab.topBarHeight = 56, tab.minTouchTarget = 44;
    EXPECT_EQ(ariaDeckPanelLeft(tab, sel), -1);
    EXPECT_EQ(ariaHUDLayout(tab, false, ariaDeckPanelLeft(tab, sel)).X, 1848);
    selectTower(s, w.towers.front());
    const double left = phoneUpgradePanelRect(tab).X;
    ASSERT_GT(left, 0);
    EXPECT_EQ(ariaDeckPanelLeft(tab, sel), left);
    const ariaDeckLayout d = ariaHUDLayout(tab, false, ariaDeckPanelLeft(tab, sel));
    EXPECT_LE(d.X + d.W, left) << "the deck lies under the panel";
    EXPECT_EQ(ariaDeckPanelLeft(layoutMetrics{}, sel), -1) << "the desktop's panel is not docked";
}

// Before the Reprise introduction its card is hidden: the deck's four drawn
// cards take the clicks, and where the fifth would be nothing is asked for.
TEST_F(InputDispatch, DeckClicksSkipTheHiddenRepriseCard) {
    enter(8);
    const RepriseState* r = SceneDoor::repriseRun(s).repriseState;
    ASSERT_NE(r, nullptr);
    ASSERT_TRUE(r->Hidden);
    auto& aria = SceneDoor::ariaRun(s).aria;
    aria.hudVisible = true;
    aria.overlayActive = false;  // the level's opening transmission would hold the clicks
    for (auto& a : aria.abilities) a.Type = data::ARIAAbilityType(1);
    const ariaDeckLayout d = ariaHUDLayout(inputSnapshot{}.layout, false);
    ASSERT_EQ(d.Count, 4);
    const auto [x3, y3] = d.slotOrigin(3);
    dispatchPlayerInput(s, click(x3 + d.Slot - 4, y3 + d.Slot / 2));  // the right of the fourth card
    dispatchPlayerInput(s, click(x3 + d.Slot + d.Gap + 16, y3 + d.Slot / 2));  // where a fifth would be
    const auto records = buildReplayFile(s, false);
    ASSERT_TRUE(records);
    const auto parsed = replay::ParseReplay(*records);
    ASSERT_TRUE(parsed);
    std::vector<std::pair<int, int64_t>> asked;
    for (const replay::ActionRecord& a : parsed->Actions)
        if (a.Type == replay::ActionARIAHotkey || a.Type == replay::ActionReprise) asked.push_back({a.Type, a.ARIASlot});
    EXPECT_EQ(asked, (std::vector<std::pair<int, int64_t>>{{replay::ActionARIAHotkey, 3}}));
}

TEST_F(InputDispatch, BuildListKeysUndoAndWave) {
    enter(4);  // hero_overture, pulse, splash, beam
    w.currency = 1000;
    sel.tower = "tesla";  // not listed: counts as the first entry
    dispatchPlayerInput(s, action(gameAction::nextTower));
    EXPECT_EQ(sel.tower, "pulse");
    dispatchPlayerInput(s, action(gameAction::prevTower));
    EXPECT_EQ(sel.tower, "hero_overture");
    dispatchPlayerInput(s, action(gameAction::prevTower));
    EXPECT_EQ(sel.tower, "beam");
    inputSnapshot ctrlDigit;
    ctrlDigit.hotkeys.digits[1] = true;
    dispatchPlayerInput(s, ctrlDigit);
    EXPECT_EQ(sel.tower, "splash");
    inputSnapshot h;
    h.hotkeys.hero = true;
    dispatchPlayerInput(s, h);
    EXPECT_EQ(sel.tower, "hero_overture");

    dispatchPlayerInput(s, click(670, 400));
    ASSERT_EQ(w.towers.size(), 1u);
    EXPECT_EQ(sel.cachedUnlocked.front(), "pulse");  // the hero left the list
    dispatchPlayerInput(s, action(gameAction::undoTower));
    EXPECT_TRUE(w.towers.empty());
    EXPECT_EQ(sel.cachedUnlocked.front(), "hero_overture");

    int64_t wave = SceneDoor::waves(s).waveMgr.WaveNumber;
    dispatchPlayerInput(s, action(gameAction::startWave));
    EXPECT_EQ(SceneDoor::waves(s).waveMgr.WaveNumber, wave + 1);
}

// The key-binding card closes on a command, and the command still acts.
TEST_F(InputDispatch, KeybindHelpClosesAndThePressActs) {
    enter(4);
    w.currency = 1000;
    auto& anim = SceneDoor::presentation(s).uiAnim;
    anim.showKeybindHelp = true;
    dispatchPlayerInput(s, action(gameAction::nextTower));  // not a closing action
    EXPECT_TRUE(anim.showKeybindHelp);
    const int64_t wave = SceneDoor::waves(s).waveMgr.WaveNumber;
    dispatchPlayerInput(s, action(gameAction::startWave));
    EXPECT_FALSE(anim.showKeybindHelp);
    EXPECT_EQ(SceneDoor::waves(s).waveMgr.WaveNumber, wave + 1);
    anim.showKeybindHelp = true;
    inputSnapshot digit;
    digit.hotkeys.digits[0] = true;
    dispatchPlayerInput(s, digit);
    EXPECT_FALSE(anim.showKeybindHelp);
}

// The leave control the frame drew takes a left click or a new touch, edges
// included, while paused with a peer, and leaves for the hub; the update does
// nothing else then. In play it is not live, and an open menu over it takes the click.
TEST_F(InputDispatch, LeaveControlTakesTheUpdate) {
    struct recordingSetter final : SceneSetter {
        std::vector<SceneID> asked;
        void SetScene(SceneID id) override { asked.push_back(id); }
    } hub;
    using idlePeer = memoryConn;
    struct leaveCase {
        const char* name;
        double w;  // the control's width as drawn; 0: none this frame
        bool peer, click, touch;
        double x, y;
        bool leaves;
        int64_t state = StatePaused;
        bool menu = false;
    };
    // The phone's pause control at 1280 wide: (540, 106), 200 by 40.
    const leaveCase cases[] = {
        {"click inside", 200, true, true, false, 640, 126, true},
        {"click on the far corner", 200, true, true, false, 740, 146, true},
        {"click just outside", 200, true, true, false, 740.5, 126, false},
        {"new touch inside", 200, true, false, true, 545, 106, true},
        {"touch outside", 200, true, false, true, 545, 60, false},
        {"pointer resting on it", 200, true, false, false, 640, 126, false},
        {"nothing drawn this frame", 0, true, true, false, 640, 126, false},
        {"no peer", 200, false, true, false, 640, 126, false},
        {"in play", 200, true, true, false, 640, 126, false, StatePlaying},
        {"under the open menu", 200, true, true, false, 640, 126, false, StatePaused, true},
    };
    enter(4);
    s.SetSceneSetter(&hub);
    phoneFingers fingers;
    s.SetInput(&fingers);
    idlePeer peer;
    for (const leaveCase& c : cases) {
        SCOPED_TRACE(c.name);
        hub.asked.clear();
        peer.closed = false;
        SceneDoor::modes(s).mp.conn = c.peer ? &peer : nullptr;
        keepLeaveControl(s, 540, 106, c.w, 40);
        SceneDoor::shell(s).state = c.state;
        SceneDoor::presentation(s).pauseMenuOpen = c.menu;
        fingers.tick({});
        if (c.touch) fingers.tick({{7, c.x, c.y, true}});
        fingers.mouseClick = c.click;
        fingers.mouseX = c.x, fingers.mouseY = c.y;
        const double before = w.time;
        ASSERT_TRUE(s.Update());
        EXPECT_EQ(hub.asked, c.leaves ? std::vector<SceneID>{2} : std::vector<SceneID>{});
        EXPECT_EQ(SceneDoor::modes(s).mp.conn == nullptr, c.leaves || !c.peer);
        if (!c.menu) {
            EXPECT_EQ(w.time == before, c.leaves);
        }
        EXPECT_EQ(peer.closed, c.leaves) << "leaving closes the link";
    }
    SceneDoor::modes(s).mp.conn = nullptr;
    SceneDoor::shell(s).state = StatePlaying;
    SceneDoor::presentation(s).pauseMenuOpen = false;
    s.SetInput(nullptr);
    s.SetSceneSetter(&enc.host);
}

// The pad's own cancel with its cursor active, where no menu opened for it:
// a paused game resumes, else the open tower panel closes.
TEST_F(InputDispatch, PadCancelWithItsCursorResumesOrClosesThePanel) {
    struct padCancel final : InputView {
        bool Focused() override { return true; }
        bool ActionPressed(std::string_view) override { return false; }
        bool VirtualCursorActive() override { return true; }
        bool GamepadActionPressed(std::string_view a) override { return a == "cancel"; }
    } pad;
    enter(4);
    s.SetInput(&pad);
    SceneDoor::shell(s).state = StatePaused;
    for (int i = 0; i < 3 && SceneDoor::shell(s).state == StatePaused; ++i) ASSERT_TRUE(s.Update());
    EXPECT_EQ(SceneDoor::shell(s).state, StatePlaying);

    selectionState& sel = SceneDoor::inputRun(s).sel;
    sel.showingUpgradeUI = true;
    ASSERT_TRUE(s.Update());
    EXPECT_FALSE(sel.showingUpgradeUI);
    s.SetInput(nullptr);
}

// A pad that names its buttons: the hint texts read "[A]"; without a name the fallback stands.
TEST_F(InputDispatch, GamepadButtonLabels) {
    struct namedPad final : InputView, padButtonNames {
        std::string_view label;
        bool Focused() override { return true; }
        bool ActionPressed(std::string_view) override { return false; }
        std::string_view PadButtonLabel(std::string_view a) override { return a == "confirm" ? label : ""; }
    } pad;
    neutralInput keyboardOnly;
    struct labelCase {
        const char* name;
        InputView* in;
        std::string_view label, action, want;
    };
    const labelCase cases[] = {
        {"named button", &pad, "A", "confirm", "[A]"},
        {"another family's name", &pad, "Cross", "confirm", "[Cross]"},
        {"unbound action", &pad, "A", "upgrade", "[UPGRADE]"},
        {"pad without a name", &pad, "", "confirm", "[CONFIRM]"},
        {"no pad names", &keyboardOnly, "A", "confirm", "[CONFIRM]"},
        {"no input", nullptr, "A", "confirm", "[CONFIRM]"},
    };
    enter(4);
    std::string out;
    for (const labelCase& c : cases) {
        SCOPED_TRACE(c.name);
        pad.label = c.label;
        s.SetInput(c.in);
        const std::string_view fallback = c.action == "upgrade" ? "[UPGRADE]" : "[CONFIRM]";
        EXPECT_EQ(gpButtonLabel(s, c.action, fallback, out), c.want);
        EXPECT_EQ(s.view().gpButtonLabel(c.action, fallback, out), c.want);  // as the drawing asks
    }
    s.SetInput(nullptr);
}


// The right button on the field leaves placing, played through the scene's
// update; Escape and the pad's B only open the pause menu, and after RESUME
// the tower being placed is still armed.
TEST_F(InputDispatch, PlacingIsLeftByEachPauseCancel) {
    struct scriptedInput final : InputView {
        std::set<std::string, std::less<>> actions, padActions, keys;
        bool rightClick = false, padCursor = false;
        bool Focused() override { return true; }
        bool ActionPressed(std::string_view a) override { return actions.contains(a) || padActions.contains(a); }
        bool GamepadActionPressed(std::string_view a) override { return padActions.contains(a); }
        bool KeyJustPressed(std::string_view k) override { return keys.contains(k); }
        bool RightMouseJustPressed() override { return rightClick; }
        bool VirtualCursorActive() override { return padCursor; }
        std::pair<double, double> PointerPosition() override { return {900, 500}; }
        layoutMetrics Layout() override { return {}; }
        void clear() { actions.clear(), padActions.clear(), keys.clear(), rightClick = false; }
    } in;
    struct cancelCase {
        const char* name;
        void (*press)(scriptedInput&);
        bool pauses;  // the press opens the pause menu, left by RESUME
        const char* armed;  // the tower type after the press
    };
    const cancelCase cases[] = {
        {"right button on the field", [](scriptedInput& i) { i.rightClick = true; }, false, "pulse"},
        {"Escape", [](scriptedInput& i) { i.actions.insert("cancel"); }, true, "pulse"},
        {"the pad's B", [](scriptedInput& i) { i.padCursor = true, i.padActions.insert("cancel"); }, true, "pulse"},
    };
    enter(4);  // hero_overture, pulse, splash, beam
    w.currency = 1000;
    s.SetInput(&in);
    auto tick = [&] {
        ASSERT_TRUE(s.Update());
        in.clear();
    };
    for (const cancelCase& c : cases) {
        SCOPED_TRACE(c.name);
        in.padCursor = false;
        in.keys.insert("1");
        tick();
        ASSERT_EQ(sel.tower, "pulse");
        c.press(in);
        tick();
        if (c.pauses) {
            ASSERT_TRUE(SceneDoor::presentation(s).pauseMenuOpen);
            in.actions.insert("confirm");  // RESUME, the first item
            tick();
            tick();
            EXPECT_FALSE(SceneDoor::presentation(s).pauseMenuOpen);
            EXPECT_NE(s.State(), StatePaused);
        }
        EXPECT_EQ(sel.tower, c.armed);
        EXPECT_TRUE(sel.towers.empty());
        tick();
        EXPECT_EQ(sel.tower, c.armed);
    }
    s.SetInput(nullptr);
}

}  // namespace
}  // namespace hw::gameplay
