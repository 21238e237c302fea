#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "internal/core/format.hpp"
#include "internal/data/data.hpp"
#include "internal/data/mastery.hpp"
#include "internal/input/gamepad.hpp"
#include "internal/input/test_rig.hpp"
#include "internal/render/aria/aria.hpp"
#include "internal/render/testing/crisp_frame.hpp"
#include "internal/render/testing/golden.hpp"
#include "internal/save/ledger.hpp"
#include "internal/save/manager.hpp"
#include "internal/data/synergies.hpp"
#include "internal/data/towers.hpp"
#include "internal/scenes/stageselect/play/aria_picker.hpp"
#include "internal/scenes/adapters/gameplay_save.hpp"
#include "internal/scenes/gameplay/headless.hpp"
#include "internal/scenes/gameplay/scene.hpp"
#include "internal/scenes/gameplay/handles/scene_view.hpp"
#include "internal/scenes/gameplay/towers/tower_commands.hpp"
#include "internal/scenes/stageselect/armory/towers_page.hpp"
#include "internal/scenes/stageselect/hub_rig_test.hpp"
#include "internal/scenes/stageselect/wiring.hpp"

namespace hw::stageselect {
namespace {
namespace fs = std::filesystem;

// The profile file a manager over a folder of its own wrote, read back by
// Python's JSON reader; the expression sees the decoded profile as d.
std::string pythonRead(const fs::path& file, const std::string& expr) {
    const std::string py = fs::exists("/usr/bin/python3") ? "/usr/bin/python3" : "python3";
    const std::string cmd = py + " -c \"import json,sys; d=json.load(open(sys.argv[1],encoding='utf-8')); print(" + expr +
                            ")\" '" + file.string() + "'";
    std::string out;
    if (FILE* f = ::popen(cmd.c_str(), "r")) {
        char buf[256];
        while (std::fgets(buf, sizeof buf, f)) out += buf;
        ::pclose(f);
    }
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
    return out;
}

// The hub over a real save manager in a temporary folder.
class UpgradeModals : public testing::HubTest {
public:
    void SetUp() override {
        HubTest::SetUp();
        if (IsSkipped()) return;
        dir = fs::temp_directory_path() / ("hw_hub_progression_" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
        save::Manager::Options o;
        o.Ledgers = save::NewContentLedgerNormalizers();
        profile = std::shared_ptr<save::Manager>(save::Manager::newManagerWithDir(dir.string(), false, o));
        ASSERT_TRUE(profile->LoadProfile(0).has_value());
        view = std::make_unique<saveView>(profile);
        hub->SetSaveManager(view.get());
        input.x = input.y = -100;
    }
    void TearDown() override {
        if (profile) profile->Close();
        hub.reset();
        fs::remove_all(dir);
        HubTest::TearDown();
    }
    fs::path profileFile() {
        profile->FlushNow();
        return dir / "profile_1.json";
    }
    // The UPGRADES tab on one of its sections.
    void openSection(int section) {
        hub->OnEnter();
        hub->activateSubTabInternal(TabUpgrades, -1, "UPGRADES", true);
        hubTestAccess::armoryGrid(*hub) = false;
        hubTestAccess::upgradeGrid(*hub) = false;
        hubTestAccess::upgrades(*hub).subSection = section;
    }
    const evolutionRow* rowWith(evolutionCommand action, std::string_view id = {}) {
        rows = hubTestAccess::evolutionLayoutOf(*hub).rows;
        for (const auto& r : rows)
            if (r.action == action && (id.empty() || r.id == id)) return &r;
        return nullptr;
    }
    void clickCentre(const UIRect& r) { click(r.X + r.W / 2, r.Y + r.H / 2); }

    fs::path dir;
    std::shared_ptr<save::Manager> profile;
    std::unique_ptr<saveView> view;
    std::vector<evolutionRow> rows;
};

// The player's confirm in a headless encounter: pressed on every other
// update while the synergy discovery card waits for it. The card stops the
// game's speed until it is dismissed, so an encounter no one answers stays
// in play with no wave ending and no XP.
class cardAnswerer final : public gameplay::InputView {
public:
    bool press = false;
    bool Focused() override { return true; }
    bool ActionPressed(std::string_view a) override { return press && a == "confirm"; }
};

// Level 1 won with four Blast and four Cryo towers through the headless
// scene over the real save manager, the cards answered; answers how many
// cards were shown.
int winLevelOneWithThermalCascade(game::GameplaySaveAdapter& saves) {
    cardAnswerer answer;
    gameplay::headlessEncounter enc;
    gameplay::Scene& s = enc.scene;
    s.SetSaveManager(&saves);
    s.SetInput(&answer);
    enc.enterCampaign(1, 11, 1, 1);
    gameplay::World& w = gameplay::SceneDoor::world(s);
    w.currency = 100000;  // the eight towers at once
    // Pairs well inside the synergy's 150 px reach, along level 1's route.
    const std::pair<double, double> spots[] = {{920, 500}, {1020, 500}, {1020, 560}, {1120, 500}, {760, 470},
                                               {670, 400}, {670, 560},  {1370, 500}, {670, 330},  {420, 440},
                                               {1600, 480}, {1370, 300}};
    int placed = 0;
    for (const auto& [x, y] : spots) {
        if (placed == 8) break;
        const auto* def = data::GetTower(placed % 2 == 0 ? "splash" : "slowing");
        if (!gameplay::canPlaceTowerForPlayer(w, 0, x, y)) continue;
        EXPECT_NE(gameplay::placeTowerCore(s, def, s.modifiedTowerCost(def), x, y), nullptr);
        ++placed;
    }
    EXPECT_EQ(placed, 8);
    int cards = 0;
    bool wasUp = false;
    for (int64_t tick = 0; tick < 60 * 60 * 20 && s.State() < gameplay::StateVictory; ++tick) {
        const bool up = w.towerSide.synergy.badge.active;
        cards += up && !wasUp ? 1 : 0;
        wasUp = up;
        answer.press = up && tick % 2 == 0;
        EXPECT_TRUE(s.Update().has_value());
    }
    EXPECT_EQ(s.State(), gameplay::StateVictory);
    return cards;
}

// Campaign runs carry Thermal Cascade from 1,000 past 1,200 XP: the crossing
// of level 10 writes one evolution reward, however many runs follow, and
// the hub opens on it.
TEST_F(UpgradeModals, CampaignRunsPastLevelTenWriteOneRewardAndTheHubOpensOnIt) {
    profile->AddSynergyXP("thermal_cascade", 1000);
    game::GameplaySaveAdapter saves(profile);
    int runs = 0, cards = 0;
    while (profile->GetSynergyXP("thermal_cascade") < 1200 && runs < 8) {
        SCOPED_TRACE(runs);
        cards += winLevelOneWithThermalCascade(saves);
        ++runs;
    }
    const int64_t xp = profile->GetSynergyXP("thermal_cascade");
    std::printf("Thermal Cascade: 1000 -> %lld XP in %d runs of level 1\n", static_cast<long long>(xp), runs);
    EXPECT_GE(xp, 1200);
    EXPECT_GE(cards, 1) << "the discovery card was shown and answered";
    EXPECT_EQ(pythonRead(profileFile(), "[r['synergy_id'] for r in d['evolution_rewards']]"), "['thermal_cascade']");

    hub->OnEnter();
    ASSERT_TRUE(hubTestAccess::evolution(*hub).open);
    EXPECT_EQ(hubTestAccess::evolutionLayoutOf(*hub).titleText, "EVOLUTION UNLOCKED");
}

TEST_F(UpgradeModals, CrossingRewardOpensOnEntryAndUndoLasts480Ticks) {
    profile->AddSynergyXP("thermal_cascade", 1000);
    profile->AddSynergyXP("thermal_cascade", 200);
    const auto file = profileFile();
    EXPECT_EQ(pythonRead(file, "[(r['synergy_id'], r['path_id']) for r in d['evolution_rewards']]"),
              "[('thermal_cascade', 'thermal_cascade_a')]");

    hub->OnEnter();
    const auto& ev = hubTestAccess::evolution(*hub);
    ASSERT_TRUE(ev.open);
    auto l = hubTestAccess::evolutionLayoutOf(*hub);
    EXPECT_EQ(l.titleText, "EVOLUTION UNLOCKED");
    EXPECT_EQ(l.backLabel, "LATER");
    ASSERT_EQ(l.rows.size(), 1u);
    EXPECT_EQ(l.rows[0].title, "Inferno Cascade");
    EXPECT_EQ(l.rows[0].status, "Ready for your next stage \u00b7 30 / 50 evolution points");
    EXPECT_TRUE(hub->stageSelectModalFocusOpen());
    picture("evolution_rewards");

    // REVIEW EVOLUTIONS dismisses the reward and opens the synergy's page.
    clickCentre(l.rows[0].button);
    EXPECT_EQ(ev.synergy, "thermal_cascade");
    EXPECT_TRUE(ev.reward.empty());
    EXPECT_TRUE(view->GetPendingEvolutionRewards().empty());
    const auto* b = rowWith(evolutionCommand::path, "thermal_cascade_b");
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->label, "EQUIP");
    clickCentre(b->button);
    EXPECT_EQ(ev.notice, "Equipped evolutions updated for your next stage.");
    EXPECT_EQ(view->GetEvolutionState().Used, 40);
    tick(478);  // the click's release was the first of the 480 ticks
    ASSERT_NE(rowWith(evolutionCommand::undo), nullptr);
    tick(1);
    EXPECT_EQ(rowWith(evolutionCommand::undo), nullptr);

    // Within the 480 ticks UNDO restores the previous set.
    hubTestAccess::evolutionAction(*hub, evolutionCommand::path, "thermal_cascade_b");  // removes it again
    EXPECT_EQ(view->GetEvolutionState().Used, 30);
    tick(300);
    const auto* undo = rowWith(evolutionCommand::undo);
    ASSERT_NE(undo, nullptr);
    clickCentre(undo->button);
    EXPECT_EQ(ev.notice, "Previous equipped evolutions restored.");
    EXPECT_EQ(view->GetEvolutionState().Used, 40);
    EXPECT_EQ(rowWith(evolutionCommand::undo), nullptr);

    // Cancel steps back to the overview, then closes; the hub does not also act on it.
    press(ActionCancel);
    EXPECT_TRUE(ev.synergy.empty());
    EXPECT_TRUE(ev.open);
    press(ActionCancel);
    EXPECT_FALSE(ev.open);
    EXPECT_TRUE(setter.requests.empty());
}

TEST_F(UpgradeModals, LaterAcknowledgesEveryReward) {
    for (const char* s : {"thermal_cascade", "killzone", "overwatch"}) profile->AddSynergyXP(s, 1100);
    hub->OnEnter();
    auto l = hubTestAccess::evolutionLayoutOf(*hub);
    EXPECT_EQ(l.titleText, "3 EVOLUTIONS UNLOCKED");
    EXPECT_EQ(l.rows.size(), 3u);
    clickCentre(l.back);
    EXPECT_FALSE(hubTestAccess::evolution(*hub).open);
    EXPECT_TRUE(view->GetPendingEvolutionRewards().empty());
}

TEST_F(UpgradeModals, ReplacementPage) {
    // 40 of 50 used: Inferno Cascade (30) and Cryo Cascade (10) of one synergy.
    profile->AddSynergyXP("thermal_cascade", 1100);
    profile->AddSynergyXP("siege_battery", 1100);
    profile->PrepareEvolutionRewards();
    profile->DismissEvolutionReward("thermal_cascade");
    profile->DismissEvolutionReward("siege_battery");
    ASSERT_TRUE(view->SetEquippedEvolutions({"thermal_cascade_a", "thermal_cascade_b"}).OK);
    hub->OnEnter();
    hubTestAccess::openEvolution(*hub, "siege_battery", "");
    const auto* a = rowWith(evolutionCommand::path, "siege_battery_a");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->label, "REVIEW REPLACEMENT");
    EXPECT_EQ(a->status, "Needs 30 points; 10 available (20 more needed)");
    clickCentre(a->button);
    const auto& ev = hubTestAccess::evolution(*hub);
    ASSERT_TRUE(ev.replacing);
    EXPECT_EQ(ev.notice, "Needs 30 points; 10 available.");
    EXPECT_EQ(hubTestAccess::evolutionLayoutOf(*hub).titleText, "REPLACEMENT");
    const auto* apply = rowWith(evolutionCommand::apply);
    ASSERT_NE(apply, nullptr);
    EXPECT_FALSE(apply->enabled);
    EXPECT_EQ(apply->status, "Proposed: 70 / 50 points. Nothing changes until Apply. Remove at least 20 points below.");
    // REMOVE on Inferno Cascade turns it into KEEP and frees enough.
    clickCentre(rowWith(evolutionCommand::draft, "thermal_cascade_a")->button);
    const auto* kept = rowWith(evolutionCommand::draft, "thermal_cascade_a");
    EXPECT_EQ(kept->label, "KEEP");
    EXPECT_EQ(kept->status, "Will be removed \u00b7 30 points");
    EXPECT_TRUE(rowWith(evolutionCommand::apply)->enabled);
    picture("evolution_replacement");
    clickCentre(rowWith(evolutionCommand::apply)->button);
    EXPECT_FALSE(ev.replacing);
    EXPECT_EQ(view->GetEvolutionState().Equipped, (std::vector<std::string>{"thermal_cascade_b", "siege_battery_a"}));
}

TEST_F(UpgradeModals, OverviewFiltersByTowerAndSortsByName) {
    for (const char* s : {"thermal_cascade", "killzone", "overwatch"}) profile->AddSynergyXP(s, 1100);
    profile->PrepareEvolutionRewards();
    for (const char* s : {"thermal_cascade", "killzone", "overwatch"}) profile->DismissEvolutionReward(s);
    hub->OnEnter();
    hubTestAccess::openEvolution(*hub, "", "");
    std::vector<std::string> listed;
    for (const auto& r : hubTestAccess::evolutionLayoutOf(*hub).rows)
        if (r.label == "VIEW EVOLUTIONS") listed.push_back(r.title);
    EXPECT_TRUE(std::is_sorted(listed.begin(), listed.end()));
    EXPECT_EQ(listed.size(), 3u);
    picture("evolution_overview");
    hubTestAccess::openEvolution(*hub, "", "sniper");
    listed.clear();
    for (const auto& r : hubTestAccess::evolutionLayoutOf(*hub).rows)
        if (r.label == "VIEW EVOLUTIONS") listed.push_back(r.id);
    EXPECT_EQ(listed, std::vector<std::string>{"overwatch"});
}

// The synergies page's control opens the evolution view on the selected
// synergy; the GLOSSARY's own section grid hides it.
TEST_F(UpgradeModals, GlossarySynergyControlOpensThatSynergysPage) {
    hub->OnEnter();
    hub->activateSubTabInternal(TabGlossary, -1, "GLOSSARY", true);
    hubTestAccess::codexGrid(*hub) = false;
    hubTestAccess::glossaryGrid(*hub) = true;
    hubTestAccess::glossary(*hub).glossarySection = GlossarySynergies;
    hubTestAccess::glossary(*hub).selectedGlossarySynergy = 1;
    EXPECT_FALSE(hubTestAccess::evolutionEntryOf(*hub).shown);
    hubTestAccess::glossaryGrid(*hub) = false;
    const auto e = hubTestAccess::evolutionEntryOf(*hub);
    ASSERT_TRUE(e.shown);
    EXPECT_EQ(e.synergy, data::SynergyDefs()[1]->ID);
    EXPECT_TRUE(e.tower.empty());
    EXPECT_DOUBLE_EQ(e.rect.H, 44);
    clickCentre(e.rect);
    ASSERT_TRUE(hubTestAccess::evolution(*hub).open);
    EXPECT_EQ(hubTestAccess::evolution(*hub).synergy, data::SynergyDefs()[1]->ID);
}

// The evolution control is drawn after the drill's veil: while the page
// drills out to its grid the control keeps its brightness.
TEST_F(UpgradeModals, TheEvolutionControlStandsOverTheDrillVeil) {
    hub->OnEnter();
    hub->activateSubTabInternal(TabGlossary, -1, "GLOSSARY", true);
    hubTestAccess::codexGrid(*hub) = false;
    hubTestAccess::glossaryGrid(*hub) = false;
    hubTestAccess::glossary(*hub).glossarySection = GlossarySynergies;
    hubTestAccess::glossary(*hub).selectedGlossarySynergy = 1;
    const auto e = hubTestAccess::evolutionEntryOf(*hub);
    ASSERT_TRUE(e.shown);
    auto brightest = [&](const std::vector<std::uint8_t>& px) {
        int best = 0;
        for (int y = int(e.rect.Y) + 2; y < int(e.rect.Y + e.rect.H) - 2; ++y)
            for (int x = int(e.rect.X) + 2; x < int(e.rect.X + e.rect.W) - 2; ++x) {
                const size_t i = (size_t(y) * 1920 + size_t(x)) * 4;
                best = std::max(best, px[i] + px[i + 1] + px[i + 2]);
            }
        return best;
    };
    const int open = brightest(picturePixels(1920, 1080));
    hubTestAccess::grids(*hub).drillOut(landing::glossary, hub->pageHub());
    tick(6);
    ASSERT_GT(hubTestAccess::GridDrillTimer(*hub), 0);
    ASSERT_TRUE(hubTestAccess::evolutionEntryOf(*hub).shown);
    EXPECT_GE(brightest(picturePixels(1920, 1080)), open * 9 / 10) << open;
}

// With a flying enemy seen the TOWERS list holds 21 cards, and its scroll
// reaches the last one before the page has built the list.
TEST_F(UpgradeModals, TheTowersListScrollsToItsLastCardBeforeTheListIsBuilt) {
    profile->MarkEnemySeen("flying");
    hub->OnEnter();
    hubTestAccess::tab(*hub) = TabTowers;
    hubTestAccess::armoryGrid(*hub) = false;
    const double expected =
        std::max(0.0, 21 * (towersPage::getActualTowerCardHeight() + 4) - hub->getLevelListHeight());
    ASSERT_GT(expected, 0);
    EXPECT_DOUBLE_EQ(hub->getMaxScroll(), expected);
}

TEST_F(UpgradeModals, PickerCommitWritesTheSlots) {
    profile->AddBonusStars(20);
    ASSERT_TRUE(view->UnlockStarUpgrade("star_ff_1"));
    ASSERT_TRUE(view->UnlockStarUpgrade("star_dis_1"));
    view->SetARIASlot(2, 2);  // dissonance in slot number 3
    openSection(upgradeSectionARIA);
    hubTestAccess::openPicker(*hub, 4);
    EXPECT_FALSE(hubTestAccess::picker(*hub).open);
    hubTestAccess::openPicker(*hub, 1);
    const auto& p = hubTestAccess::picker(*hub);
    ASSERT_TRUE(p.open);
    auto l = hubTestAccess::pickerLayoutOf(*hub);
    EXPECT_EQ(l.titleLine, "COMBAT ABILITIES / SLOT 2");
    ASSERT_EQ(l.rows.size(), 2u);
    EXPECT_EQ(l.rows[0].statusText, "Base cooldown: 35s / In slot 3");
    EXPECT_FALSE(l.rows[0].available);
    EXPECT_EQ(p.selected, 1);  // fortissimo, the first available row
    EXPECT_EQ(l.equipLabel, "EQUIP");
    EXPECT_TRUE(l.canEquip);
    EXPECT_FALSE(l.canClear);
    picture("aria_picker");
    // Confirm on the list moves to the equip control; a second one equips.
    press(ActionConfirm);
    EXPECT_EQ(p.focus, 3);
    EXPECT_TRUE(p.open);
    press(ActionConfirm);
    EXPECT_FALSE(p.open);
    const auto& u = hubTestAccess::upgrades(*hub);
    EXPECT_EQ(u.ariaEquipNotice, "FORTISSIMO equipped in combat slot 2. Aim at your tower cluster.");
    EXPECT_EQ(u.ariaEquipNoticeTimer, 8.0);
    EXPECT_EQ(pythonRead(profileFile(), "d['aria_slots']"), "[0, 3, 2, 0]");
}

// A save manager that keeps the slots without the star-upgrade operations
// lists no ability, yet CLEAR empties the slot.
TEST_F(UpgradeModals, PickerClearsASlotWithoutTheStarUpgradeStore) {
    struct slotsOnly final : fakeSave, ariaSlotStore {
        std::array<int64_t, 4> slots{0, 2, 0, 0};
        std::array<int64_t, 4> GetARIASlots() override { return slots; }
        void SetARIASlot(int64_t slot, int64_t type) override { slots[size_t(slot)] = type; }
    } kept;
    hub->SetSaveManager(&kept);
    openSection(upgradeSectionARIA);
    hubTestAccess::openPicker(*hub, 1);
    ASSERT_TRUE(hubTestAccess::picker(*hub).open);
    const auto l = hubTestAccess::pickerLayoutOf(*hub);
    EXPECT_TRUE(l.rows.empty());
    ASSERT_TRUE(l.canClear);
    clickCentre(l.clear);
    EXPECT_EQ(kept.slots[1], 0);
    EXPECT_FALSE(hubTestAccess::picker(*hub).open);
    hub->SetSaveManager(nullptr);
}

// In the hub's phone layout the picker takes the phone detail pages' unit.
TEST_F(UpgradeModals, PickerInThePhoneLayoutUsesThePhoneUnit) {
    profile->AddBonusStars(20);
    ASSERT_TRUE(view->UnlockStarUpgrade("star_ff_1"));
    usePhoneLayoutOnTablet();
    hub->OnEnter();
    hubTestAccess::openPicker(*hub, 0);
    ASSERT_TRUE(hubTestAccess::picker(*hub).open);
    const auto l = hubTestAccess::pickerLayoutOf(*hub);
    EXPECT_DOUBLE_EQ(l.unit, phoneStageDetailUnit());
    EXPECT_DOUBLE_EQ(l.titleSize, 18 * phoneStageDetailUnit());
    restoreDesktopLayout();
}

TEST_F(UpgradeModals, PickerOpensFromTheSlotBarAndScrollStaysInRange) {
    openSection(upgradeSectionARIA);
    tick();
    // A slot of the loadout block, at the well's top.
    const auto g = hubTestAccess::upgradeGeometryOf(*hub);
    auto l = computeARIALoadoutLayout(g.contentX, g.well.Y, g.contentW, 0, 100);
    const UIRect s = l.slotBounds(3);
    clickCentre(s);
    const auto& p = hubTestAccess::picker(*hub);
    ASSERT_TRUE(p.open);
    EXPECT_EQ(p.slot, 3);
    EXPECT_EQ(hubTestAccess::pickerLayoutOf(*hub).hintLine,
              "Unlock a combat ability in the ARIA tracks to equip it here. PRACTICE teaches aiming without spending stars.");
    press(ActionNavDown);
    EXPECT_EQ(p.scroll, 0);
    // PRACTICE starts the fortissimo lesson and closes the picker.
    press(ActionNavRight), press(ActionNavRight);
    EXPECT_EQ(p.focus, 2);
    press(ActionConfirm);
    EXPECT_FALSE(p.open);
    EXPECT_EQ(level.calls.back(), "lesson ability_fortissimo");
}

TEST_F(UpgradeModals, FocusNavigation) {
    auto pad = input::NewGamepad(1920, 1080);
    pad->Connected = true, pad->NavMode = true;
    hub->SetGamepad(pad.get());
    openSection(upgradeSectionARIA);
    auto& u = hubTestAccess::upgrades(*hub);
    u.scrollOffset = 50;
    press(ActionNavUp);
    EXPECT_EQ(u.focusCat, -1);
    EXPECT_EQ(u.scrollOffset, 0);
    press(ActionNavDown);
    EXPECT_EQ(u.focusCat, 0);
    // A focused slot's confirm opens the picker for it.
    press(ActionNavUp);
    press(ActionNavRight), press(ActionNavRight);
    press(ActionConfirm);
    ASSERT_TRUE(hubTestAccess::picker(*hub).open);
    EXPECT_EQ(hubTestAccess::picker(*hub).slot, 2);
    press(ActionCancel);
    // TOWER BUFFS: column 3 of "resource" comes down onto column 1 of "integrity".
    u.subSection = upgradeSectionTowerBuffs;
    u.focusCat = 3, u.focusNode = 3;
    press(ActionNavDown);
    EXPECT_EQ(u.focusCat, 4);
    EXPECT_EQ(u.focusNode, 1);
    // Confirm buys the focused node with a sound, then refunds it.
    profile->AddBonusStars(3);
    u.focusCat = 0, u.focusNode = 0;
    audio.sounds.clear();
    press(ActionConfirm);
    EXPECT_TRUE(view->IsStarUpgradeUnlocked("star_dmg_1"));
    press(ActionConfirm);
    EXPECT_FALSE(view->IsStarUpgradeUnlocked("star_dmg_1"));
    EXPECT_EQ(audio.sounds, (std::vector<int64_t>{SoundConfirm, SoundCancel}));
}

TEST_F(UpgradeModals, PadConfirmOverTheCursorActsOnce) {
    auto pad = input::NewGamepad(1920, 1080);
    pad->Connected = true, pad->CursorActive = true, pad->NavMode = false;
    hub->SetGamepad(pad.get());
    profile->AddBonusStars(3);
    openSection(upgradeSectionTowerBuffs);
    tick();
    const auto m = upgradeTrackMetricsAt(100);
    const auto g = hubTestAccess::upgradeGeometryOf(*hub);
    const UIRect r = upgradeTrackNodeBounds(3, 0, g.contentX, g.contentW, g.well.Y + m.headerH, 400, m.nodeH);
    pad->CursorX = r.X + r.W / 2, pad->CursorY = r.Y + r.H / 2;
    pad->Confirm = true;
    press(ActionConfirm);
    EXPECT_TRUE(view->IsStarUpgradeUnlocked("star_dmg_1"));  // bought, not bought and refunded
}

// With the pad's cursor showing, the keyboard's Enter still acts on the
// picker's focus (the list's confirm moves to the equip control); the pad's
// confirm is the tap at its cursor.
TEST_F(UpgradeModals, PickerEnterActsOnTheFocusWhileThePadCursorShows) {
    auto pad = input::NewGamepad(1920, 1080);
    pad->Connected = true, pad->CursorActive = true, pad->NavMode = false;
    hub->SetGamepad(pad.get());
    openSection(upgradeSectionARIA);
    hubTestAccess::openPicker(*hub, 1);
    ASSERT_TRUE(hubTestAccess::picker(*hub).open);
    ASSERT_EQ(hubTestAccess::picker(*hub).focus, 0);
    press(ActionConfirm);  // Enter: the pad's Confirm is not down
    EXPECT_EQ(hubTestAccess::picker(*hub).focus, 3);
    const auto l = hubTestAccess::pickerLayoutOf(*hub);
    pad->CursorX = l.back.X + l.back.W / 2, pad->CursorY = l.back.Y + l.back.H / 2;
    pad->Confirm = true;
    press(ActionConfirm);
    EXPECT_FALSE(hubTestAccess::picker(*hub).open) << "the pad's confirm tapped BACK";
    hub->SetGamepad(nullptr);
}

// A pad confirm whose tap at the cursor hits no control acts once, on the
// focused control: here BACK, which leaves the synergy's page.
TEST_F(UpgradeModals, EvolutionPadConfirmOverNothingActsOnTheFocusedControl) {
    auto pad = input::NewGamepad(1920, 1080);
    pad->Connected = true, pad->CursorActive = true, pad->NavMode = false;
    hub->SetGamepad(pad.get());
    hub->OnEnter();
    hubTestAccess::openEvolution(*hub, "siege_battery", "");
    ASSERT_EQ(hubTestAccess::evolution(*hub).synergy, "siege_battery");
    const auto l = hubTestAccess::evolutionLayoutOf(*hub);
    pad->CursorX = l.panel.X + l.panel.W / 2, pad->CursorY = l.panel.Y + 2;  // the panel's rim, no control
    pad->Confirm = true;
    press(ActionConfirm);
    pad->Confirm = false;
    EXPECT_TRUE(hubTestAccess::evolution(*hub).open);
    EXPECT_EQ(hubTestAccess::evolution(*hub).synergy, "");
    hub->SetGamepad(nullptr);
}

// The evolution view's controls show focus, hover or idle: a held button
// over one draws it hovered; the picker's show pressed.
TEST(ModalControls, OnlyPressableControlsShowPressed) {
    struct Case {
        bool enabled, focused, hovered, held, pressable;
        uint8_t state;
    };
    const Case cases[] = {
        {true, false, true, true, false, ui::StateHover},     {true, false, true, true, true, ui::StatePressed},
        {true, true, true, true, false, ui::StateFocused},    {true, false, false, true, false, ui::StateIdle},
        {false, false, true, true, false, ui::StateDisabled},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.focused << c.hovered << c.held << c.pressable);
        EXPECT_EQ(modalControlState(c.enabled, c.focused, c.hovered, c.held, c.pressable), c.state);
    }
}

// REFUND ALL answers the pad button the upgrade action is bound to, not X.
TEST_F(UpgradeModals, RefundAllFollowsTheUpgradeActionsPadButton) {
    input::testrig::Rig rig;
    rig.actions->ResetToDefaults();
    rig.actions->SetBinding(input::ActionUpgrade, {}, input::ButtonY, true);
    hub->SetBindingActions(rig.actions.get());
    hub->SetGamepad(rig.pad.get());
    rig.padTakesPointer();
    profile->AddBonusStars(3);
    openSection(upgradeSectionTowerBuffs);
    tick();
    ASSERT_TRUE(view->UnlockStarUpgrade("star_dmg_1"));
    auto pressButton = [&](int b) {
        rig.button(b, true);
        rig.step();
        tick();
        rig.button(b, false);
        rig.step();
        tick();
    };
    pressButton(input::ButtonX);
    EXPECT_TRUE(view->IsStarUpgradeUnlocked("star_dmg_1")) << "X is not the upgrade action's button now";
    pressButton(input::ButtonY);
    EXPECT_FALSE(view->IsStarUpgradeUnlocked("star_dmg_1"));
    hub->SetGamepad(nullptr);
    hub->SetBindingActions(nullptr);
}

TEST_F(UpgradeModals, MasteryPerks) {
    EXPECT_EQ(masteryCategoryHeaderHeight(), 30);
    EXPECT_EQ(masteryNodeHeight(), 90);
    EXPECT_EQ(masteryCategoryStride(), 136);
    masteryPanelLayout l;
    l.contentX = 0, l.contentW = 1000;
    for (int j = 0; j < 3; ++j) {
        EXPECT_DOUBLE_EQ(masteryNodeBounds(0, j, 3, l, 0).W, 328);
        EXPECT_DOUBLE_EQ(masteryNodeBounds(0, j, 3, l, 0).X, 336.0 * j);
    }
    l.contentW = 1500;
    EXPECT_DOUBLE_EQ(masteryNodeBounds(0, 0, 2, l, 0).X, 246);
    std::string buf;
    masteryPerkTooltipFooter(data::GetMasteryPerk("interest_accrual"), false, false, buf);
    EXPECT_EQ(buf, "REQUIRES " + data::GetMasteryPerk("salvage_protocol")->Name);

    // A perk that adds evolution points is held back while the equipped
    // evolutions need them; the evolution view explains.
    profile->AddBonusMasteryStars(20);
    ASSERT_TRUE(view->UnlockMasteryPerk("synaptic_lattice"));
    const int64_t capacity = view->GetEvolutionState().Capacity;
    ASSERT_GT(capacity, 50);
    profile->AddSynergyXP("thermal_cascade", 1100);
    profile->AddSynergyXP("siege_battery", 1100);
    profile->PrepareEvolutionRewards();
    profile->DismissEvolutionReward("thermal_cascade");
    profile->DismissEvolutionReward("siege_battery");
    ASSERT_EQ(view->GetEvolutionState().Used, 60);
    openSection(upgradeSectionMastery);
    tick();
    picture("mastery_perks");
    const auto ml = hubTestAccess::masteryLayout(*hub);
    const auto& aria = data::GetMasteryPerksByCategory("aria");
    int j = int(std::find_if(aria.begin(), aria.end(), [](auto* p) { return p->ID == "synaptic_lattice"; }) - aria.begin());
    hubTestAccess::upgrades(*hub).scrollOffset = 0;
    const UIRect r = masteryNodeBounds(4, j, int(aria.size()), ml, 0);
    hubTestAccess::upgrades(*hub).scrollOffset = std::max(0.0, r.Bottom() - (ml.contentY + ml.contentH) + 10);
    const double dy = hubTestAccess::upgrades(*hub).scrollOffset;
    click(r.X + r.W / 2, r.Y + r.H / 2 - dy);
    EXPECT_TRUE(view->IsMasteryPerkUnlocked("synaptic_lattice"));
    const auto& ev = hubTestAccess::evolution(*hub);
    ASSERT_TRUE(ev.open);
    EXPECT_EQ(ev.notice, Sprintf("This refund leaves 50 evolution points, but your equipped evolutions use 60. Free 10 "
                                 "points first. Review your equipped evolutions, or go Back to keep this mastery perk."));
}

// On a compact class with the native layout the tutorial spotlight lays its
// panel out in the native panel at the native unit.
TEST_F(UpgradeModals, SpotlightTakesTheNativePanelOnACompactClass) {
    game::InitScreenClass(game::ScreenClassTablet);
    game::InitLayout();
    auto& m = game::Layout();
    m.nativePanels = true, m.nativeScaleValid = true, m.nativeUIScale = 2;
    hub->OnEnter();
    ASSERT_FALSE(picturePixels(1280, 720).empty());
    const auto& sp = hubTestAccess::spotlight(*hub);
    const auto P = game::PanelRect();
    EXPECT_DOUBLE_EQ(sp.nativeUnit, 2);
    EXPECT_DOUBLE_EQ(sp.nativeBounds.X, P.X);
    EXPECT_DOUBLE_EQ(sp.nativeBounds.W, P.W);
    restoreDesktopLayout();
}

// On entry the spotlight's panel takes the chosen hero's colour, cyan with none.
TEST_F(UpgradeModals, SpotlightPanelTakesTheChosenHerosColour) {
    hub->OnEnter();
    EXPECT_EQ(hubTestAccess::spotlight(*hub).PanelColor, (RGBA{0, 255, 255, 255}));
    profile->SetSelectedHero("hero_adagio");
    hub->OnEnter();
    const auto* d = data::GetTower("hero_adagio");
    ASSERT_NE(d, nullptr);
    ASSERT_NE((RGBA{d->Color.R, d->Color.G, d->Color.B, d->Color.A}), (RGBA{0, 255, 255, 255}));
    EXPECT_EQ(hubTestAccess::spotlight(*hub).PanelColor, (RGBA{d->Color.R, d->Color.G, d->Color.B, d->Color.A}));
}

TEST_F(UpgradeModals, TutorialsQueueInOrderAndSkipUsedSystems) {
    profile->AddBonusStars(20);
    profile->AddBonusMasteryStars(10);
    ASSERT_TRUE(view->UnlockStarUpgrade("star_dis_1"));  // ARIA abilities already used
    for (const char* k : {"tower_buffs", "aria_abilities", "mastery_perks"}) profile->SetUpgradeTutorialSeen(k);
    hub->OnEnter();
    EXPECT_TRUE(profile->IsUpgradeTutorialDone("aria_abilities"));
    EXPECT_EQ(hubTestAccess::tab(*hub), TabUpgrades);
    const auto& u = hubTestAccess::upgrades(*hub);
    EXPECT_EQ(u.subSection, upgradeSectionTowerBuffs);
    EXPECT_FALSE(hubTestAccess::upgradeGrid(*hub));
    // The hub's entry started the portraits' load; the panel uploads and shows
    // ARIA's portrait once they are decoded, with no level played first.
    for (int i = 0; i < 3000 && !aria::portraitsDecoded(); i++) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_TRUE(aria::portraitsDecoded());
    tick(60);  // the spotlight's entry
    picture("upgrade_tutorial_spotlight");
    ASSERT_NE(aria::Portrait(1), nullptr);
    const auto& sp = hubTestAccess::spotlight(*hub);
    ASSERT_TRUE(sp.Active);
    EXPECT_EQ(sp.Text, "Click the highlighted upgrade to boost all your towers");
    ASSERT_EQ(sp.Rects.size(), 1u);
    // Buying the highlighted node ends the tutorial; the next one is mastery perks.
    click(sp.Rects[0].X + sp.Rects[0].W / 2, sp.Rects[0].Y + sp.Rects[0].H / 2);
    tick();
    EXPECT_TRUE(profile->IsUpgradeTutorialDone("tower_buffs"));
    EXPECT_EQ(u.subSection, upgradeSectionMastery);
    EXPECT_FALSE(profile->IsUpgradeTutorialDone("mastery_perks"));
    // The evolution view hides the spotlight.
    hubTestAccess::openEvolution(*hub, "", "");
    EXPECT_FALSE(hubTestAccess::spotlight(*hub).Active);
}

// The entry that returns from a training lesson starts no tutorial; the next one does.
TEST_F(UpgradeModals, ReturnFromTrainingHoldsTutorialsBackForOneEntry) {
    profile->AddBonusStars(20);
    profile->SetUpgradeTutorialSeen("tower_buffs");
    hub->OnEnter();
    ASSERT_TRUE(hubTestAccess::pages(*hub).tutorial.active());
    ASSERT_TRUE(hubTestAccess::pages(*hub).trainingTab.startLesson(hub->pageHub(), 0));
    hub->OnEnter();
    EXPECT_FALSE(hubTestAccess::pages(*hub).tutorial.active());
    EXPECT_FALSE(hubTestAccess::trainingReturning(*hub));
    EXPECT_FALSE(profile->IsUpgradeTutorialDone("tower_buffs"));
    hub->OnEnter();
    EXPECT_TRUE(hubTestAccess::pages(*hub).tutorial.active());
}

// The purchase step ends only on the purchase its own kind asks for, and a
// finished tutorial gives way to the next queued one, then to none.
TEST(UpgradeTutorialText, APadOnThePhoneAsksForUnlockInTheSkillTutorials) {
    using K = upgradeTutorialKind;
    constexpr std::string_view unlock = "Select UNLOCK, then confirm to buy this permanent upgrade with crystals.";
    struct Case {
        K kind;
        bool phone, pad;
        bool asksUnlock;
    };
    const Case cases[] = {{K::towerSkills, true, true, true},  {K::heroSkills, true, true, true},
                          {K::towerSkills, true, false, false}, {K::towerSkills, false, true, false},
                          {K::towerBuffs, true, true, false},   {K::masteryPerks, true, true, false}};
    for (const Case& c : cases)
        EXPECT_EQ(upgradeTutorialPurchaseText("guide", c.kind, c.phone, c.pad), c.asksUnlock ? unlock : "guide")
            << int(c.kind) << c.phone << c.pad;
}

TEST(UpgradeTutorialProgress, OnlyTheAskedPurchaseEndsTheStepAndTheQueueRunsOut) {
    using K = upgradeTutorialKind;
    using S = upgradeTutorialStep;
    const auto& defs = upgradeTutorialDefs();
    const struct {
        K kind;
        std::string_view id;
        bool ends;
    } cases[] = {
        {K::towerBuffs, "star_dmg_1", true},       {K::towerBuffs, "star_ff_1", false},
        {K::ariaAbilities, "star_ff_1", true},     {K::ariaAbilities, "star_dmg_1", false},
        {K::masteryPerks, "salvage_protocol", true}, {K::towerSkills, "pulse_dmg_1", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        const upgradeTutorialDef* def = nullptr;
        for (const auto& d : defs)
            if (d.kind == c.kind) def = &d;
        ASSERT_NE(def, nullptr);
        upgradeTutorialProgress p;
        p.queue(def);
        ASSERT_EQ(p.startNext(), def);
        p.setStep(S::skillsButton);
        p.purchased(c.kind, c.id);
        EXPECT_EQ(p.step(), S::skillsButton) << "only the purchase step ends";
        p.setStep(S::purchase);
        p.purchased(c.kind == K::towerBuffs ? K::masteryPerks : K::towerBuffs, c.id);
        EXPECT_EQ(p.step(), S::purchase) << "another system's purchase";
        p.purchased(c.kind, c.id);
        EXPECT_EQ(p.step(), c.ends ? S::purchased : S::purchase);
        EXPECT_EQ(p.tick(false), c.ends);
    }
    upgradeTutorialProgress p;
    p.queue(&defs[2]), p.queue(&defs[4]);
    ASSERT_EQ(p.startNext(), &defs[2]);
    for (int i = 0; i < 3; ++i) p.tick(false);
    EXPECT_GT(p.pulse(), 0);
    ASSERT_EQ(p.startNext(), &defs[4]);
    EXPECT_EQ(p.pulse(), 0) << "each tutorial pulses from the start";
    EXPECT_EQ(p.startNext(), nullptr);
    EXPECT_FALSE(p.active());
    EXPECT_EQ(p.step(), S::none);
    EXPECT_FALSE(p.runs(K::masteryPerks));
}

}  // namespace
}  // namespace hw::stageselect

namespace hw::stageselect {
namespace {

// The EVOLUTIONS caption and height take the native unit on a compact class
// with native panels, and 1 elsewhere.
TEST(EvolutionEntry, CaptionUnitFollowsTheNativeScaleOnCompactClasses) {
    struct Case {
        int screenClass;
        bool native;
        double unit, height;
    };
    const Case cases[] = {{game::ScreenClassDesktop, true, 1, 44},
                          {game::ScreenClassTablet, false, 1, 44},
                          {game::ScreenClassTablet, true, 2, 88}};
    ui::SetUIScalePercent(100);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.screenClass);
        game::InitScreenClass(c.screenClass);
        game::InitLayout();
        auto& m = game::Layout();
        m.nativePanels = c.native, m.nativeScaleValid = true, m.nativeUIScale = 2, m.MinTouchSize = 0;
        EXPECT_DOUBLE_EQ(evolutionEntryUnit(), c.unit);
        EXPECT_DOUBLE_EQ(evolutionEntryControlHeight(), c.height);
    }
    restoreDesktopLayout();
}

}  // namespace
}  // namespace hw::stageselect
