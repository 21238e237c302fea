// The hub's campaign page with its stage preview at 1920x1080, recorded
// through the whole image pipeline onto the recording driver. Reports the
// CPU time of recording one frame, its draw calls and allocations.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "bench/recording_fixture.hpp"
#include "fork/drovik/image.hpp"
#include "fork/drovik/internal/atlas/atlas.hpp"
#include "fork/drovik/internal/graphicsdriver/recorddriver/recorddriver.hpp"
#include "fork/drovik/internal/uigraphics/uigraphics.hpp"
#include "internal/core/testing/alloc_counter.hpp"
#include "internal/data/data.hpp"
#include "internal/game/layout.hpp"
#include "internal/draw/primitives.hpp"
#include "internal/draw/shape_cache.hpp"
#include "internal/save/ledger.hpp"
#include "internal/scenes/gameplay/world/rand_source.hpp"
#include "internal/scenes/stageselect/fakes_test.hpp"
#include "internal/scenes/stageselect/phone/phone_shell.hpp"
#include "internal/scenes/stageselect/hub_services.hpp"
#include "internal/scenes/stageselect/scene.hpp"
#include "internal/scenes/stageselect/wiring.hpp"
#include "internal/ui/ui.hpp"

namespace {

using namespace hw::stageselect;
using namespace hw::stageselect::testing;

hw::testing::AllocationCounter allocations(false);  // every thread

// The content, the package and a desktop layout at scale 1.
void startHub() {
    // The lambda runs at the first call only, so the content, random source and package are set up
    // once per process. The lines after it run at each call, because a benchmark may have changed
    // the screen class or taken the scale source away.
    static const bool started = [] {
        hw::data::Init();
        hw::gameplay::InstallSimulationRandom();
        InitPackage();
        return true;
    }();
    (void)started;
    // Handed over by address, so it is static and outlives this call. Each benchmark takes the
    // source away again with nullptr when it has finished.
    static double scale = 1;
    hw::shapes::SetLayoutScaleSource(&scale);
    hw::game::InitScreenClass(hw::game::ScreenClassDesktop);
    hw::game::InitLayout();
}

// Records the hub's frames, composed as the host composes them, after eight
// to warm up.
void measureHubFrames(benchmark::State& state, Scene& hub) {
    // Only Draw is called from here on, never Update, so the warm-up and measured frames all show
    // the hub as the caller's last tick left it.
    auto& g = hw::bench::RecordingDriver();
    // The hub draws into scene, the crisp UI has layer for its own, and post is the screen image
    // that receives both.
    auto scene = drovik::NewImage(1920, 1080);
    auto layer = drovik::NewImage(1920, 1080);
    auto post = drovik::newImage(drovik::Rectangle::Rect(0, 0, 1920, 1080), drovik::atlas::ImageTypeScreen);
    hw::ui::PrepareCrispUIResources(layer.get());
    auto frame = [&] {
        hw::bench::RecordFrame(g, [&] {
            // The same three images serve each frame, so the scene is cleared before the hub draws
            // over the last one.
            scene->Clear();
            hw::ui::BeginCrispUIFrame(scene.get(), layer.get());
            hub.Draw(scene.get());
            // Order matters here: the scene goes onto post first, then the replayed commands if
            // the frame reports that it has some, then the layer's regions, so the crisp UI lies
            // above the scene.
            auto [regions, replay] = hw::ui::FinishCrispUIFrameForDirectReplay(true);
            post->DrawImage(scene.get(), nullptr);
            if (replay) hw::ui::ReplayCrispUICommands(post.get());
            hw::ui::CompositeCrispUIRegions(post.get(), layer.get(), regions, nullptr);
        });
    };
    for (int i = 0; i < 8; i++) frame();
    hw::bench::MeasureFrames(state, g, allocations, frame);
    hw::shapes::SetLayoutScaleSource(nullptr);
}

void BM_HubCampaignFrame(benchmark::State& state) {
    startHub();

    // The fakes are declared before the hub, which is given their addresses, so they are destroyed
    // after it.
    fakeSetter setter;
    fakeLevelSetter level;
    fakeSave save;
    save.complete(3);
    save.crystals = 1250;
    fakeAudio audio;
    fakeActions actions;
    scriptedInput input;
    Scene hub(&setter, &level, &input);
    hub.SetSaveManager(&save);
    hub.SetAudioManager(&audio);
    hub.SetActions(&actions);
    hub.OnEnter();
    // Set once before the loop, with the edges cleared after each update: the first update takes
    // the press and the other fifteen let the page settle before it is drawn.
    input.pressed = {44};  // into CAMPAIGN
    for (int i = 0; i < 16; ++i) {
        (void)hub.Update();
        input.clearEdges();
    }

    measureHubFrames(state, hub);
}
BENCHMARK(BM_HubCampaignFrame)->Unit(benchmark::kMillisecond);

// The phone campaign list at 1280x720 with insets, idle: each frame runs the
// hub's update and draw over the cached list layout.
void BM_HubPhoneCampaignIdleFrame(benchmark::State& state) {
    startHub();
    // startHub has chosen the desktop class, so the phone class goes over it, and InitLayout has
    // to follow for the layout to match. The insets are written into that layout afterwards.
    hw::game::InitScreenClass(hw::game::ScreenClassPhone);
    hw::game::InitLayout();
    auto& l = hw::game::Layout();
    l.SafeInsetLeft = 44, l.SafeInsetRight = 44, l.SafeInsetTop = 20;

    fakeSetter setter;
    fakeLevelSetter level;
    fakeSave save;
    save.complete(3);
    save.crystals = 1250;
    fakeAudio audio;
    fakeActions actions;
    scriptedInput input;
    // Puts the pointer outside the 1280x720 target, so that it rests on nothing in the list.
    input.x = input.y = -100;
    Scene hub(&setter, &level, &input);
    hub.SetSaveManager(&save);
    hub.SetAudioManager(&audio);
    hub.SetActions(&actions);
    hub.OnEnter();
    input.pressed = {44};  // into CAMPAIGN
    for (int i = 0; i < 16; ++i) {
        (void)hub.Update();
        input.clearEdges();
    }

    auto& g = hw::bench::RecordingDriver();
    constexpr int W = 1280, H = 720;
    auto scene = drovik::NewImage(W, H);
    auto layer = drovik::NewImage(W, H);
    auto post = drovik::newImage(drovik::Rectangle::Rect(0, 0, W, H), drovik::atlas::ImageTypeScreen);
    hw::ui::PrepareCrispUIResources(layer.get());
    // Unlike measureHubFrames, the update is part of the frame, so its time and allocations count
    // as well. It stays outside RecordFrame, which takes the drawing alone.
    auto frame = [&] {
        (void)hub.Update();
        hw::bench::RecordFrame(g, [&] {
            scene->Clear();
            hw::ui::BeginCrispUIFrame(scene.get(), layer.get());
            hub.Draw(scene.get());
            auto [regions, replay] = hw::ui::FinishCrispUIFrameForDirectReplay(true);
            post->DrawImage(scene.get(), nullptr);
            if (replay) hw::ui::ReplayCrispUICommands(post.get());
            hw::ui::CompositeCrispUIRegions(post.get(), layer.get(), regions, nullptr);
        });
    };
    for (int i = 0; i < 8; i++) frame();
    // Read after the warm-up, so the counter holds only the builds made during measuring: 2 before
    // and 2 after gives 0, meaning the cached list served every frame.
    const auto builds = hub.phone().stageList().builds();
    hw::bench::MeasureFrames(state, g, allocations, frame);
    state.counters["list_builds_while_measured"] = static_cast<double>(hub.phone().stageList().builds() - builds);
    // The screen class and layout are shared by the whole process, so the desktop ones are put
    // back for whatever runs next.
    hw::game::InitScreenClass(hw::game::ScreenClassDesktop);
    hw::game::InitLayout();
    hw::shapes::SetLayoutScaleSource(nullptr);
}
BENCHMARK(BM_HubPhoneCampaignIdleFrame)->Unit(benchmark::kMillisecond);

// A fresh profile in memory.
std::shared_ptr<hw::save::Manager> memoryProfile() {
    hw::save::Manager::Options o;
    o.Ledgers = hw::save::NewContentLedgerNormalizers();
    std::shared_ptr<hw::save::Manager> profile = hw::save::Manager::newManagerWithDir("", true, o);
    // Loads the default player data, so each benchmark starts from the same profile whatever an
    // earlier one unlocked.
    profile->LoadProfileFixture(hw::save::defaultPlayerData());
    return profile;
}

// A hub over a real profile in memory, on the TOWERS page with the beam
// selected and its demo run for 120 ticks; skills: with pulse's tree open over
// it, two modes owned.
void hubProgressionFrame(benchmark::State& state, bool skills) {
    startHub();
    std::shared_ptr<hw::save::Manager> profile = memoryProfile();
    // Progress and crystals go in first, then the tower, then its skills, so each unlock finds
    // what it may depend on already there.
    for (int64_t l = 1; l <= 4; ++l) profile->CompleteLevel(l, 1000);
    profile->AddCrystals(5000);
    profile->UnlockTower("pulse");
    for (auto id : {"pulse_util_1", "pulse_util_2", "pulse_util_3", "pulse_util_4", "pulse_spd_1", "pulse_spd_2",
                    "pulse_spd_3", "pulse_spd_4"})
        profile->UnlockSkill("pulse", id);
    saveView view(profile);
    fakeSetter setter;
    fakeLevelSetter level;
    fakeAudio audio;
    fakeActions actions;
    scriptedInput input;
    Scene hub(&setter, &level, &input);
    hub.SetSaveManager(&view);
    hub.SetAudioManager(&audio);
    hub.SetActions(&actions);
    // A fixed clock value keeps whatever the demo takes from it the same on every run.
    hub.SetTowerDemoClock([] { return int64_t(1234567); });
    hub.OnEnter();
    // The group has to be active before the press: code 44 opens TOWERS here, while in
    // BM_HubCampaignFrame the same code opens CAMPAIGN.
    hub.activateSidebarGroup(GroupArsenal);
    // Both kinds of input are cleared after the update, so a press lasts one tick and has to be
    // set again to repeat.
    auto tick = [&] {
        (void)hub.Update();
        input.clearEdges();
        actions.pressed.clear();
    };
    input.pressed = {44};  // into TOWERS
    tick();
    for (int i = 0; i < 15; ++i) tick();
    // Two separate presses, each with its own tick, move the selection down twice.
    actions.pressed = {ActionNavDown};
    tick();
    actions.pressed = {ActionNavDown};
    tick();
    for (int i = 0; i < 120; ++i) tick();
    // Opened after the last tick, so the panel is drawn over the demo as it stood after its 120
    // ticks.
    if (skills) hub.pageHub().openSkills("pulse");

    measureHubFrames(state, hub);
}

void BM_HubTowersFrame(benchmark::State& state) { hubProgressionFrame(state, false); }
BENCHMARK(BM_HubTowersFrame)->Unit(benchmark::kMillisecond);

void BM_HubSkillsPanelFrame(benchmark::State& state) { hubProgressionFrame(state, true); }
BENCHMARK(BM_HubSkillsPanelFrame)->Unit(benchmark::kMillisecond);

// A hub over a fresh profile in memory on the CODEX group: GLOSSARY's enemies
// section with six enemies met and the detail of the first, or its towers
// section on a hero; REPLAYS over a folder of 21 recordings written here.
void hubCodexFrame(benchmark::State& state, int page) {
    // The page argument picks the screen: 0 is the glossary's enemies, 1 its towers, 2 the
    // replays.
    startHub();
    std::shared_ptr<hw::save::Manager> profile = memoryProfile();
    for (auto e : {"basic", "fast", "tank", "swarm", "shielded", "boss_helix7"}) profile->MarkEnemySeen(e);
    saveView view(profile);
    fakeSetter setter;
    fakeLevelSetter level;
    fakeAudio audio;
    fakeActions actions;
    scriptedInput input;
    input.x = input.y = -100;
    Scene hub(&setter, &level, &input);
    hub.SetSaveManager(&view);
    hub.SetAudioManager(&audio);
    hub.SetActions(&actions);
    // The process id in the name keeps two runs at the same time out of each other's folder.
    std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("hw_bench_replays_" + std::to_string(::getpid()));
    if (page == 2) {
        // Clears what an earlier process with the same id may have left, so only the recordings
        // written now are listed.
        std::filesystem::remove_all(dir);
        const std::string cmd = "python3 " HW_STAGESELECT_TESTDATA "/replay_fixture.py '" + dir.string() + "'";
        // A non-zero status ends the benchmark with an error before the hub is entered, rather
        // than timing an incomplete list.
        if (std::system(cmd.c_str()) != 0) {
            state.SkipWithError("the replay fixture could not be written");
            return;
        }
        std::filesystem::remove(dir / "fifo.hwrp");
        hub.SetReplaysFolder(dir.string());
    }
    hub.OnEnter();
    hub.activateSidebarGroup(GroupCodex);
    auto tick = [&] {
        (void)hub.Update();
        input.clearEdges();
        actions.pressed.clear();
    };
    for (int i = 0; i < 15; ++i) tick();
    // Page 2 presses 49. Pages 0 and 1 press 45 for the glossary, then 44 or 45 for the section;
    // the second 45 means something else because the glossary is open by then.
    input.pressed = {page == 2 ? 49 : 45};  // REPLAYS or GLOSSARY
    tick();
    for (int i = 0; i < 15; ++i) tick();
    if (page != 2) {
        input.pressed = {page == 0 ? 44 : 45};  // the section
        tick();
        for (int i = 0; i < 15; ++i) tick();
        if (page == 1) {
            // Sixteen moves to the right, one per tick, bring the selection to a hero.
            for (int i = 0; i < 16; ++i) {
                actions.pressed = {ActionNavRight};
                tick();
            }
        }
    }
    measureHubFrames(state, hub);
    // The folder goes only after the last frame, while the hub no longer needs it.
    if (page == 2) std::filesystem::remove_all(dir);
}

void BM_HubGlossaryEnemiesFrame(benchmark::State& state) { hubCodexFrame(state, 0); }
BENCHMARK(BM_HubGlossaryEnemiesFrame)->Unit(benchmark::kMillisecond);

void BM_HubGlossaryTowersFrame(benchmark::State& state) { hubCodexFrame(state, 1); }
BENCHMARK(BM_HubGlossaryTowersFrame)->Unit(benchmark::kMillisecond);

void BM_HubReplaysFrame(benchmark::State& state) { hubCodexFrame(state, 2); }
BENCHMARK(BM_HubReplaysFrame)->Unit(benchmark::kMillisecond);

}  // namespace
