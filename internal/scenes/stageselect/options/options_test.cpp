/*
 * Drives the OPTIONS pages through a hub scene with a real save manager in a temporary folder,
 * while fake bloom and display services record what reaches them. Tests set private state through
 * optionsTestAccess or send keys, clicks and pad input, then read back the saved settings, the
 * fakes, or the texts and pixels drawn. The Options fixture wires the services into the hub, and
 * OptionsPicture adds the images for comparison with stored pictures. UI scale, render scale and
 * layout are shared by the whole process, so many tests carry a guard that puts them back.
 */
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include "fork/drovik/keys.hpp"
#include "internal/game/layout.hpp"
#include "internal/input/gamepad.hpp"
#include "internal/render/testing/crisp_frame.hpp"
#include "internal/render/testing/golden.hpp"
#include "internal/save/ledger.hpp"
#include "internal/scenes/stageselect/hub_rig_test.hpp"
#include "internal/scenes/stageselect/options/options_settings.hpp"
#include "internal/ui/pointer/claims.hpp"

namespace hw::stageselect {

// The friend through which the tests reach the page's private members. Where the page answers with
// a request for the key bindings panel, activate and clickCard open it, as the page leaves that to
// its caller.
struct optionsTestAccess {
    static void activate(Scene& s, Option o) {
        if (s.pages->optionsTab.activateOption(o) == optionsRequest::bindings) s.pages->bindingsTab.open();
    }
    // Null when the scene has no audio manager or one that does not implement optionsVolume; the
    // page's calls then get no volume control.
    static optionsVolume* volume(Scene& s) { return dynamic_cast<optionsVolume*>(s.audioManager); }
    // The page's adjust takes no option and works on the focused one, so the focus has to be set
    // first. The sign of step gives the direction; for sliders its size counts too, as 10 moves a
    // volume by 10.
    static void adjust(Scene& s, Option o, int step) {
        s.pages->optionsTab.opts.selectedOption = o;
        s.pages->optionsTab.adjust(step, volume(s));
    }
    static std::string name(Scene& s, Option o) { return s.pages->optionsTab.valueName(o); }
    static std::string description(Scene& s, Option o) { return s.pages->optionsTab.description(o); }
    static optionsTabState& state(Scene& s) { return s.pages->optionsTab.opts; }
    // A click at px on the card of o in a column at 400 wide 1000 (control width 220).
    static void clickCard(Scene& s, Option o, int px) {
        s.pages->optionsTab.opts.selectedOption = o;
        if (s.pages->optionsTab.clickOption(o, px, 400, 1000, 220, volume(s)) == optionsRequest::bindings)
            s.pages->bindingsTab.open();
    }
    // A click on the desktop page where the hub draws it.
    static void clickPage(Scene& s, int px, int py) {
        s.pages->optionsTab.clickDesktop(s.pageHub(), s.nav.optionsSub(), px, py);
    }
    // A reference, as with state and scroll, so a test can write through it as well as read.
    static int& page(Scene& s) { return s.nav.optionsPage; }
    // Whether this tick's tap reaches a page (null) or the reset dialog.
    static bool pageTapped(Scene& s) { return s.justTapped().happened; }
    // The address of the dialog's own flag serves as its identity when the tap is asked for;
    // pageTapped asks with none and so stands for the page beneath.
    static bool resetDialogTapped(Scene& s) {
        return s.justTapped(&s.pages->optionsTab.opts.showResetConfirm).happened;
    }
    static UIRect panel(Scene& s) { return s.pageHub().phonePanel(); }
    static double& scroll(Scene& s) { return s.lists.offset; }
    static void tapCompact(Scene& s, int x, int y) {
        s.pages->optionsTab.clickCompact(s.pageHub(), s.nav.optionsSub(), x, y);
    }
    static double contentHeight(Scene& s) { return optionsPage::compactContentHeight(s.nav.optionsSub()); }
    static dropdownRect anchor(Scene& s, Option o) {
        dropdownRect a;
        a = s.pages->optionsTab.dropdownControlRect(s.pageHub(), s.nav.optionsSub(), o);
        return a;
    }
    static std::string monitorName(Scene& s) { return s.pages->optionsTab.monitorName(); }
    static void refreshMonitors(Scene& s) { s.pages->optionsTab.refreshMonitors(); }
    static void refreshSizes(Scene& s) { s.pages->optionsTab.refreshResolutionItems(); }
    // The landing grid is put away before the page is activated, so that the page and not the grid
    // of pages is what shows.
    static void openPage(Scene& s, int page) {
        s.grids.setShown(landing::options, false);
        s.activateSubTabInternal(TabOptions, page, "", true);
    }
};

namespace {

using namespace testing;
using optionsA = optionsTestAccess;

// Remembers the anti-aliasing mode, MetalFX quality, bloom and its quality, and the four effect
// toggles. The other setters drop their argument and their getters return a fixed 0 or false, so a
// test of HDR, for instance, has to look at the save manager instead.
struct fakeBloom final : BloomController {
    int64_t aa = 1, mfx = 0, quality = 1;
    bool bloomOn = true, ca = false, scan = false, dual = false, rcas = false;
    // A constant, so text made from the estimate does not change between runs.
    double EstimateVRAMUsageMB() override { return 412; }
    int64_t GetAAMode() override { return aa; }
    int64_t GetBloomQuality() override { return quality; }
    int64_t GetColorblindMode() override { return 0; }
    int64_t GetEmissiveBloomBrightness() override { return 0; }
    int64_t GetEmissiveBloomDarkness() override { return 0; }
    int64_t GetHDRBrightness() override { return 0; }
    int64_t GetHDRDarkness() override { return 0; }
    int64_t GetMetalFXQuality() override { return mfx; }
    bool IsBloomEnabled() override { return bloomOn; }
    bool IsChromaticAberrationEnabled() override { return ca; }
    bool IsDualThresholdBloomEnabled() override { return dual; }
    bool IsEmissiveBloomEnabled() override { return false; }
    bool IsFXAAEnabled() override { return false; }
    bool IsRCASEnabled() override { return rcas; }
    bool IsScanlinesEnabled() override { return scan; }
    void SetAAMode(int64_t v) override { aa = v; }
    void SetBloomEnabled(bool v) override { bloomOn = v; }
    void SetBloomQuality(int64_t v) override { quality = v; }
    void SetChromaticAberrationEnabled(bool v) override { ca = v; }
    void SetColorblindMode(int64_t) override {}
    void SetDualThresholdBloomEnabled(bool v) override { dual = v; }
    void SetEmissiveBloomBrightness(int64_t) override {}
    void SetEmissiveBloomDarkness(int64_t) override {}
    void SetEmissiveBloomEnabled(bool) override {}
    void SetFXAAEnabled(bool) override {}
    void SetHDR(bool) override {}
    void SetHDRBrightness(int64_t) override {}
    void SetHDRDarkness(int64_t) override {}
    void SetMetalFXQuality(int64_t v) override { mfx = v; }
    void SetRCASEnabled(bool v) override { rcas = v; }
    void SetScanlinesEnabled(bool v) override { scan = v; }
};

// Stands in for the window and its displays. Plain fields set what the page is told, and resizes,
// moves, releases and renderScale keep what the page asked for.
struct fakeDisplay final : optionsDisplay {
    bool fullscreen = false, haveMonitor = true;
    optionsMonitor monitor{"DELL U2720Q", 1920, 1080};
    double renderScale = 1;
    std::vector<std::pair<int64_t, int64_t>> resizes;
    bool IsFullscreen() override { return fullscreen; }
    void SetFullscreen(bool on) override { fullscreen = on; }
    void SetVsyncEnabled(bool) override {}
    // Leaves out untouched when there is no monitor, so the caller must look at the result before
    // using it.
    bool CurrentMonitor(optionsMonitor& out) override {
        if (haveMonitor) out = monitor;
        return haveMonitor;
    }
    // Kept in the fake and not passed to game::SetRenderResolutionScale, so a test that needs the
    // process-wide scale sets that itself.
    void SetRenderResolutionScale(double q) override { renderScale = q; }
    void SetWindowSize(int64_t w, int64_t h) override { resizes.push_back({w, h}); }
    bool upscaler = false;
    int releases = 0;
    bool MetalFXSpatialAvailable() override { return upscaler; }
    void ReleaseMetalFXResources() override { ++releases; }
    std::vector<optionsMonitor> all;  // what the system lists; none unless a test says
    std::vector<uintptr_t> moves;
    void ListMonitors(std::vector<optionsMonitor>& out) override { out = all; }
    // The request is recorded even for an id that is not listed, but the current monitor changes
    // only on a match. The change lets the page read the new display back through CurrentMonitor
    // straight after a move.
    void SetMonitor(uintptr_t id) override {
        moves.push_back(id);
        for (const auto& m : all) {
            if (m.id == id) monitor = m;
        }
    }
};

// Gives each test its own settings folder, manager and fakes, and hands them to the hub the base
// fixture built.
class Options : public HubTest {
public:
    void SetUp() override {
        HubTest::SetUp();
        // A skip in the base's SetUp ends only that function, so it has to be asked for here
        // before the hub is used.
        if (IsSkipped()) return;
        // The process id and the test's name keep test processes running side by side out of each
        // other's folders.
        dir = std::filesystem::temp_directory_path() / ("hw_options_" + std::to_string(::getpid()) + "_" +
                                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears what a run that ended early may have left under the same name; old settings would
        // otherwise be loaded as this test's start.
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        save::Manager::Options o;
        o.Ledgers = save::NewContentLedgerNormalizers();
        manager = save::Manager::newManagerWithDir(dir.string(), false, o);
        // Starts from the default player data, so progress such as crystals begins the same in
        // each test.
        manager->LoadProfileFixture(save::defaultPlayerData());
        manager->SetMaxReplays(manager->GetMaxReplays());  // the settings file exists from here on
        view = std::make_unique<optionsSettingsView>(manager);
        // The hub gets plain pointers. The view, bloom and display belong to the fixture and have
        // to stay alive for as long as the hub may call them.
        hub->SetOptionsServices(view.get(), &bloom, &display);
    }
    void TearDown() override {
        // The base is torn down first, while the view the hub was given still exists; then the
        // view goes, then the manager, and the folder last, once the fixture has let go of the
        // manager. After a skipped SetUp both pointers are null and resetting them does nothing.
        HubTest::TearDown();
        view.reset();
        manager.reset();
        std::error_code ec;
        // With an error code the removal reports failure instead of throwing, so a leftover folder
        // cannot fail a test that has passed.
        std::filesystem::remove_all(dir, ec);
    }
    // The settings file's keys whose values differ from a snapshot, as
    // Python's json module reads the two files.
    std::set<std::string> changedKeys(const std::filesystem::path& before) {
        // The script compares the union of both files' keys, so a key that was added or removed
        // counts as well as one that changed. With music_volume 50 before and 40 after, and the
        // rest equal, it prints just music_volume. The manager is not asked to flush, so the
        // result rests on its setters having written the file by the time they return.
        auto out = dir / "diff.txt";
        std::string cmd = "python3 -c 'import json,sys\n"
                          "a=json.load(open(sys.argv[1]));b=json.load(open(sys.argv[2]))\n"
                          "print(\" \".join(sorted(k for k in set(a)|set(b) if a.get(k)!=b.get(k))))' " +
                          before.string() + " " + (dir / "settings.json").string() + " > " + out.string();
        // A failed run would leave an empty result, which looks the same as no change; the check
        // on the exit status tells the two apart for cases that expect no keys.
        EXPECT_EQ(std::system(cmd.c_str()), 0);
        std::ifstream f(out);
        std::set<std::string> keys;
        // Reads the names split at blanks, which works because the script joins them with single
        // spaces.
        for (std::string k; f >> k;) keys.insert(k);
        return keys;
    }
    // Each call overwrites the same before.json, so only the newest snapshot can be compared and a
    // path kept from an earlier call shows the newer contents. The copy throws if settings.json
    // does not exist, which is why SetUp makes sure it does.
    std::filesystem::path snapshot() {
        auto p = dir / "before.json";
        std::filesystem::copy_file(dir / "settings.json", p, std::filesystem::copy_options::overwrite_existing);
        return p;
    }
    std::filesystem::path dir;
    std::shared_ptr<save::Manager> manager;
    std::unique_ptr<optionsSettingsView> view;
    fakeBloom bloom;
    fakeDisplay display;
};

// Opening a page from another one starts it afresh; opening the page that
// is already showing, or only its sub-page, keeps what it holds.
// Stepping the MetalFX quality in fullscreen keeps the display's upscaled
// size for that display; in a window nothing is kept.
TEST_F(Options, MetalFXQualityInFullscreenKeepsTheDisplaysUpscaledSize) {
    // Mode 4 is MetalFX; in the other modes the MetalFX quality, option 10, does not step.
    bloom.aa = 4;
    // The blanks around the name are deliberate: the lookups below use the trimmed name, so the
    // size has to be stored under that.
    display.monitor = {"  DELL U2720Q ", 2560, 1440};
    // In a window the quality still steps from 0 to 1, but the display's stored size must stay
    // what it was.
    const auto before = manager->GetFullscreenResolutionForMonitor("DELL U2720Q", 2560, 1440);
    optionsA::adjust(*hub, 10, 1);
    EXPECT_EQ(bloom.mfx, 1);
    EXPECT_EQ(manager->GetFullscreenResolutionForMonitor("DELL U2720Q", 2560, 1440), before);
    display.fullscreen = true;
    struct Case {
        int64_t from, want;
        std::pair<int64_t, int64_t> size;
    };
    // The sizes are the display's 2560x1440 times 0.75, 0.67, 0.5 and 1. For 0.67 that gives
    // 1715.2 by 964.8, stored as 1715x964, so the fraction is cut and not rounded. The last case
    // wraps from 3 to 0 and brings back the full size.
    for (const Case& c : {Case{0, 1, {1920, 1080}}, Case{1, 2, {1715, 964}}, Case{2, 3, {1280, 720}}, Case{3, 0, {2560, 1440}}}) {
        SCOPED_TRACE(c.from);
        bloom.mfx = c.from;
        optionsA::adjust(*hub, 10, 1);
        EXPECT_EQ(bloom.mfx, c.want);
        // Looked up by the display's own size, which stays 2560x1440 whatever smaller target is
        // stored for it.
        EXPECT_EQ(manager->GetFullscreenResolutionForMonitor("DELL U2720Q", 2560, 1440), c.size);
    }
}

// Checks which state a change of tab clears and which it leaves. It marks several pages with
// values they do not start with, then moves between tabs and looks at what is left.
TEST_F(Options, PagesOpenedFromAnotherPageStartAfresh) {
    using A = optionsTestAccess;
    auto& pages = hubTestAccess::pages(*hub);
    // Each value differs from the one a fresh page has, so a later 0 or empty string proves a
    // reset and not a field that was never touched.
    auto dirty = [&] {
        A::state(*hub).selectedOption = 5;
        A::state(*hub).showResetConfirm = true;
        A::state(*hub).remoteLogInput = "10.0.0.2";
        A::state(*hub).remoteLogError = "bad";
        hubTestAccess::glossary(*hub).selectedEnemy = 3;
        hubTestAccess::glossary(*hub).selectedGlossarySynergy = 2;
        hubTestAccess::glossary(*hub).glossaryScrollOffset = 120;
        pages.transmissionsTab.select(4);
        hubTestAccess::upgrades(*hub).scrollOffset = 80;
    };
    dirty();
    hub->activateSubTabInternal(TabOptions, 1, "GRAPHICS", true);
    // Typed in again because opening OPTIONS has just started the page afresh; the next step then
    // has something to keep.
    A::state(*hub).remoteLogInput = "10.0.0.2";
    hub->activateSubTabInternal(TabOptions, 2, "AUDIO", true);  // only the sub-page: kept
    EXPECT_EQ(A::state(*hub).remoteLogInput, "10.0.0.2");
    // Leaving for the glossary resets the glossary's selections and scroll and the upgrades'
    // scroll, but not the transmissions, whose page has not been opened yet.
    hub->activateSubTabInternal(TabGlossary, -1, "GLOSSARY", true);
    EXPECT_EQ(hubTestAccess::glossary(*hub).selectedEnemy, 0);
    EXPECT_EQ(hubTestAccess::glossary(*hub).selectedGlossarySynergy, 0);
    EXPECT_EQ(hubTestAccess::glossary(*hub).glossaryScrollOffset, 0);
    EXPECT_EQ(hubTestAccess::upgrades(*hub).scrollOffset, 0);
    EXPECT_EQ(pages.transmissionsTab.selected(), 4);  // not opened
    hub->activateSubTabInternal(TabARIA, -1, "ARIA", true);
    EXPECT_EQ(pages.transmissionsTab.selected(), 0);
    // Done while ARIA is the open tab, so activating it again has to leave the marked selection of
    // 4 alone.
    dirty();
    hub->activateSubTabInternal(TabARIA, -1, "ARIA", true);  // already open: kept
    EXPECT_EQ(pages.transmissionsTab.selected(), 4);
    // Coming from ARIA, OPTIONS counts as newly opened: the focus moves to 21, the first option of
    // page 2, the reset dialog is closed and the log target's text and error are empty.
    hub->activateSubTabInternal(TabOptions, 2, "AUDIO", true);
    EXPECT_EQ(A::state(*hub).selectedOption, 21);  // the page's first
    EXPECT_FALSE(A::state(*hub).showResetConfirm);
    EXPECT_EQ(A::state(*hub).remoteLogInput, "");
    EXPECT_EQ(A::state(*hub).remoteLogError, "");
}

// Runs one action for each case and compares the exact set of keys written, so an extra key fails
// as much as a missing one. The cases share one manager and their order matters: option 2 turns
// fullscreen on, which is why options 10 and 1 near the end write monitor_fullscreen_targets, and
// option 0 has to come before 10, which needs the mode its row brings.
TEST_F(Options, EachOptionChangesItsOwnSettingsKeys) {
    // A fresh settings file starts on the custom graphics and presentation
    // presets, so the save manager's marking of them shows only after the
    // Graphics Preset case has picked a named preset.
    struct Case {
        Option option;
        // Any other number is passed to adjust, as for the sliders, which are moved by 10 up or
        // down.
        int step;  // 0: activate
        std::set<std::string> keys;
    };
    const Case cases[] = {
        {2, 0, {"fullscreen"}},
        {4, 0, {"vsync_enabled"}},
        {5, 0, {"shape_quality"}},
        {6, 0, {"render_scale"}},
        {7, 0, {"bloom_enabled"}},
        {8, 0, {"bloom_quality"}},
        {9, 0, {"aa_mode", "fxaa_enabled"}},
        {11, 0, {"low_latency"}},
        {12, 0, {"hdr_enabled"}},
        {13, 10, {"hdr_brightness"}},
        {14, -10, {"hdr_darkness"}},
        {15, 0, {"waveform_renderer"}},
        {16, 0, {"adaptive_quality_enabled"}},
        {17, 0, {"chromatic_aberration_enabled"}},
        {18, 0, {"scanlines_enabled"}},
        {19, 0, {"dual_threshold_bloom_enabled"}},
        {20, 0, {"rcas_enabled"}},
        {22, -10, {"music_volume"}},
        {23, -10, {"sfx_volume"}},
        {24, 0, {"show_fps"}},
        {26, 0, {"lane_style"}},
        {27, 0, {"hud_bars_grouped"}},
        {28, 0, {"show_damage_nums"}},
        {29, 0, {"screen_shake"}},
        {30, 0, {"haptics_enabled"}},
        {31, 0, {"mouse_cursor_style"}},
        {33, 0, {"colorblind_mode"}},
        {34, 0, {"ui_scale"}},
        {35, 0, {"high_contrast_text"}},
        {36, 0, {"photosensitive_mode"}},
        {37, 0, {"perf_logging_enabled"}},
        {21, 0, {"audio_device_name"}},  // one device: the system default, named
        {1, 0, {}},                     // opens the list
        {3, 0, {}},
        {0, 0,
         {"aa_mode", "adaptive_quality_enabled", "bloom_enabled", "graphics_preset", "hdr_brightness",
          "hdr_darkness", "ray_lighting_enabled", "reflections_enabled", "render_scale", "shape_quality",
          "waveform_renderer"}},  // Quality: the preset's whole row
        // The row chose MetalFX; the preset turns custom, and in fullscreen the
        // display keeps its upscaled size.
        {10, 0, {"metalfx_quality", "graphics_preset", "monitor_fullscreen_targets"}},
        {1, 10, {"monitor_fullscreen_targets"}},  // fullscreen since the first case: a target for the monitor
        {39, 0, {}},
        {40, 0, {}},
    };
    for (const auto& c : cases) {
        // An option's number is its index in the catalogue, so the label can be looked up from it
        // and named in a failure.
        SCOPED_TRACE(optionCatalogue()[size_t(c.option)].label);
        // A new snapshot for each case, so the difference holds that case's change and not those
        // of the cases before it.
        auto before = snapshot();
        if (c.step == 0) {
            optionsA::activate(*hub, c.option);
        } else {
            optionsA::adjust(*hub, c.option, c.step);
        }
        EXPECT_EQ(changedKeys(before), c.keys);
    }
}

// Render Scale and a preset's row reach the host's render scale at once,
// for the next layout pass; the bloom keeps its quality (only start-up
// halves it for supersampled frames).
TEST_F(Options, RenderScaleReachesTheHostAtOnce) {
    // The render scale and the layout flag belong to the process, not to the fixture; the
    // destructor resets them however the test ends.
    struct restoreScale {
        ~restoreScale() { game::SetSSAARenderScale(1), game::Layout().layoutDirty = false; }
    } restore;
    game::SetSSAARenderScale(1);
    game::Layout().layoutDirty = false;
    // The saved and the running quality both start at 2, so a halving on the way would show as 1.
    manager->SetBloomQuality(2);
    bloom.quality = 2;
    // One activation steps the scale from 1 to 1.5 and has to mark the layout for a refresh in the
    // same call, with no tick between.
    optionsA::activate(*hub, 6);
    EXPECT_DOUBLE_EQ(game::SSAARenderScale(), 1.5);
    EXPECT_TRUE(game::Layout().layoutDirty);
    EXPECT_EQ(bloom.quality, 2);
    optionsA::adjust(*hub, 6, -10);
    EXPECT_DOUBLE_EQ(game::SSAARenderScale(), 1);
    EXPECT_EQ(bloom.quality, 2);

    // The flag is cleared again because the steps above raised it.
    game::Layout().layoutDirty = false;
    optionsA::adjust(*hub, 0, 10);  // from the first run's preset to the next named one
    const double row = manager->GetRenderScale();
    EXPECT_DOUBLE_EQ(game::SSAARenderScale(), row);
    // The host stands at 1 here, so a preset whose row also holds 1 changes nothing and must not
    // ask for a new layout. The Render Scale option itself does so in either case, as the next
    // test shows.
    EXPECT_EQ(game::Layout().layoutDirty, row != 1);
}

// The Render Scale cycle raises the layout refresh also where the host
// already renders at the new scale.
TEST_F(Options, RenderScaleCycleAlwaysRaisesTheLayoutRefresh) {
    // Puts back the process-wide scale and flag this test moves away from their rest values.
    struct restoreScale {
        ~restoreScale() { game::SetSSAARenderScale(1), game::Layout().layoutDirty = false; }
    } restore;
    // Saved scale and host scale are set apart on purpose. The cycle steps the saved 1 to 1.5,
    // which the host already has, so a refresh raised only on a change of the host's scale would
    // be missed.
    manager->SetRenderScale(1);
    game::SetSSAARenderScale(1.5);
    game::Layout().layoutDirty = false;
    optionsA::activate(*hub, 6);
    EXPECT_DOUBLE_EQ(manager->GetRenderScale(), 1.5);
    EXPECT_DOUBLE_EQ(game::SSAARenderScale(), 1.5);
    EXPECT_TRUE(game::Layout().layoutDirty);
}

// Checks the names and their order for a window and for fullscreen. In both lists the display's
// own size comes last and carries the display's name: 1920x1080 reads "(DELL)" on the first
// display but "(1080p)" on the second. The 16:10 size 1280x800 is listed for the window and not
// for fullscreen on the 16:9 display.
TEST(OptionsCatalogue, ResolutionListsOfTheWorkedDisplays) {
    struct Case {
        const char* name;
        optionsMonitor monitor;
        bool fullscreen;
        std::vector<std::string> want;
    };
    const Case cases[] = {
        {"windowed on a named 1080p display", {"DELL", 1920, 1080}, false,
         {"1280x720 (720p)", "1280x800 (Steam Deck)", "1600x900", "1920x1080 (DELL)"}},
        {"fullscreen on a named 1440p display", {"LG", 2560, 1440}, true,
         {"1280x720 (720p)", "1600x900", "1920x1080 (1080p)", "2560x1440 (LG)"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> got;
        for (const auto& e : buildResolutionList(&c.monitor, c.fullscreen)) got.push_back(e.name);
        EXPECT_EQ(got, c.want);
    }
    // The display's own size is marked native, and by the order above it is the last entry.
    auto fs = buildResolutionList(&cases[1].monitor, true);
    EXPECT_TRUE(fs.back().isNative);
    EXPECT_EQ(fs.back().width, 2560);
}

// Page 5 loses its DEVELOPER heading when the developer flag is off and keeps DANGER ZONE. A page
// number outside the range, 9 here, gets page 0's categories.
TEST(OptionsCatalogue, PagesAndTheDeveloperCategory) {
    auto headings = [](int page, bool dev) {
        std::vector<std::string_view> h;
        for (const auto& c : optionsPageCategories(page, dev)) h.push_back(c.heading);
        return h;
    };
    EXPECT_EQ(headings(5, true), (std::vector<std::string_view>{"DEVELOPER", "DANGER ZONE"}));
    EXPECT_EQ(headings(5, false), (std::vector<std::string_view>{"DANGER ZONE"}));
    EXPECT_EQ(headings(9, false), headings(0, false));
}

// A version counts as a developer build when it is "dev" or ends in "-dev"; "develop" shows that
// starting with dev is not enough. The build option makes any version one, as with the demo
// version in the third case.
TEST(OptionsCatalogue, DeveloperByVersionOrBuildOption) {
    struct Case {
        std::string_view version;
        bool built;
        bool want;
    };
    const Case cases[] = {
        {"dev", false, true},           {"v0.1.0-dev", false, true}, {"v0.0.182-demo", true, true},
        {"v0.0.182-demo", false, false}, {"develop", false, false},
    };
    for (const auto& c : cases) EXPECT_EQ(developerBuild(c.version, c.built), c.want) << c.version;
}

// The warning depends on the product of the two scales. With 1.5 and 0.67 the net is 1.005, shown
// as 1.01x, so upscaling saves nothing; with 1.5 and 0.5 it is 0.75 and both descriptions drop the
// warning.
TEST_F(Options, ScaleDescriptionsWarnWhenSupersamplingCancelsTheUpscale) {
    struct restore {
        double q = game::RenderResolutionScale();
        ~restore() { game::SetRenderResolutionScale(q); }
    } put;
    // The size in the text is 1920x1080 times 1.5, that is 2880x1620, about 4.67 million pixels,
    // shown as 5M.
    manager->SetRenderScale(1.5);
    bloom.aa = 4, bloom.mfx = 2;
    game::SetRenderResolutionScale(0.67);
    EXPECT_EQ(optionsA::description(*hub, 6),
              "Renders at 2880x1620 (5M pixels — WARNING: SSAA 1.50x cancels MetalFX 0.67x (net 1.01x))");
    EXPECT_EQ(optionsA::description(*hub, 10),
              "67% resolution — noticeable performance gain — WARNING: Render Scale 1.50x cancels this saving (net 1.01x)");
    game::SetRenderResolutionScale(0.5);  // net 0.75: the saving stands
    EXPECT_EQ(optionsA::description(*hub, 6), "Renders at 2880x1620 (5M pixels)");
    // Still reads 67 % although the render resolution is now 0.5: this part of the text follows
    // the chosen quality, 2, and not the scale in use.
    EXPECT_EQ(optionsA::description(*hub, 10), "67% resolution — noticeable performance gain");
}

// A manual log target's description, prefix and all, fits 320 pixels at size 18.
TEST_F(Options, AManualLogTargetsDescriptionIsCutWhole) {
    // Even the short target does not fit beside its prefix, so both are cut. What may be cut is
    // the target: the prefix has to stay whole, and the width limit holds for prefix, target and
    // dots together.
    for (std::string_view t : {"udp://10.0.0.2:5140", "udp://192.168.100.200:5140/a-rather-long-relay-path"}) {
        SCOPED_TRACE(t);
        manager->SetRemoteLogTarget(std::string(t));
        const std::string d = optionsA::description(*hub, 38);
        EXPECT_TRUE(d.starts_with("Manual override: ")) << d;
        EXPECT_LE(ui::MeasureText(d, 18).first, 320) << d;
        EXPECT_TRUE(d.ends_with("...")) << d;
    }
}

// With no settings, bloom or display the page must still draw and answer, so each selector falls
// back to a fixed name.
TEST_F(Options, WithoutSettingsEverySelectorShowsItsDefault) {
    hub->SetOptionsServices(nullptr, nullptr, nullptr);
    struct Case {
        Option o;
        std::string want;
    };
    const Case cases[] = {{0, "Recommended"}, {5, "Medium (2x)"}, {6, "1x (Normal)"}, {8, "Half-Res"},
                          {15, "Classic"},     {26, "Rounded"},     {31, "System Default"}, {33, "None"},
                          {34, "100%"},        {1, "1920x1080 (1080p)"}};
    for (const auto& c : cases) EXPECT_EQ(optionsA::name(*hub, c.o), c.want) << c.o;
    // Without settings there is no progress to reset, so the option must not open its dialog.
    optionsA::activate(*hub, 39);
    EXPECT_FALSE(optionsA::state(*hub).showResetConfirm);
}

// Where the engine has its spatial upscaler, Anti-Aliasing reaches mode 4,
// named "MetalFX"; every preset ends by releasing the upscaler's resources.
TEST_F(Options, TheUpscalerWidensAntiAliasingAndAPresetReleasesIt) {
    // With the upscaler the modes run from 0 to 4 and wrap at both ends: 3 to 4, 4 to 0, and down
    // from 0 to 4. Without it mode 4 is skipped by the cycle and named "MetalFX (NIS)", as the
    // next test shows.
    display.upscaler = true;
    bloom.aa = 3;
    optionsA::activate(*hub, 9);
    EXPECT_EQ(bloom.aa, 4);
    EXPECT_EQ(optionsA::name(*hub, 9), "MetalFX");
    optionsA::activate(*hub, 9);
    EXPECT_EQ(bloom.aa, 0);
    optionsA::adjust(*hub, 9, -10);
    EXPECT_EQ(bloom.aa, 4);  // below 0 wraps to the top
    // Stepping through the modes must not have released anything, so the single release counted
    // below comes from the preset.
    ASSERT_EQ(display.releases, 0);
    optionsA::adjust(*hub, 0, 10);
    EXPECT_EQ(display.releases, 1);
}

// Walks the selectors over their ends and the sliders against theirs: a selector wraps, a slider
// stops.
TEST_F(Options, CyclesStepAndWrapAsTheSettingsSay) {
    // From 0 a step up gives Quality and the next Performance, while a step down from 0 gives
    // Performance at once. The step of 10 moves a selector by one place, since only its sign
    // counts there.
    manager->SetGraphicsPreset(0);
    optionsA::adjust(*hub, 0, 10);
    EXPECT_EQ(optionsA::name(*hub, 0), "Quality");
    optionsA::adjust(*hub, 0, 10);
    EXPECT_EQ(optionsA::name(*hub, 0), "Performance");
    manager->SetGraphicsPreset(0);
    optionsA::adjust(*hub, 0, -10);
    EXPECT_EQ(optionsA::name(*hub, 0), "Performance");

    // Down from 1 comes Cinematic, and down again wraps round to Tactical.
    manager->ApplyPresentationPreset(1);
    optionsA::adjust(*hub, 25, -10);
    EXPECT_EQ(optionsA::name(*hub, 25), "Cinematic");
    optionsA::adjust(*hub, 25, -10);
    EXPECT_EQ(optionsA::name(*hub, 25), "Tactical");

    // Four activations go once round the modes there are without the upscaler, starting from Off.
    bloom.aa = 0;
    for (auto want : {"FXAA", "FSR", "NIS", "Off"}) {
        optionsA::activate(*hub, 9);
        EXPECT_EQ(optionsA::name(*hub, 9), want);
    }
    // A mode 4 that is already set, though the cycle here would not reach it, still has a name,
    // and the next step leads out of it to Off.
    bloom.aa = 4;
    EXPECT_EQ(optionsA::name(*hub, 9), "MetalFX (NIS)");
    optionsA::activate(*hub, 9);
    EXPECT_EQ(optionsA::name(*hub, 9), "Off");
    EXPECT_EQ(optionsA::name(*hub, 10), "N/A");
    // With anti-aliasing now off the quality shows N/A, and activating it has to leave the number
    // alone.
    bloom.mfx = 1;
    optionsA::activate(*hub, 10);
    EXPECT_EQ(bloom.mfx, 1);

    manager->SetUIScale(140);
    EXPECT_EQ(manager->GetUIScale(), 150);  // stored as the nearest step
    // 150 is the last step, so one more wraps to 100.
    optionsA::adjust(*hub, 34, 10);
    EXPECT_EQ(manager->GetUIScale(), 100);
    // The toolkit's scale is shared by the whole process; left changed, it would alter the text
    // sizes in later tests.
    ui::SetUIScalePercent(100);

    // 95 + 10 stops at 100 and 5 - 10 at 0. A wrap would jump from loud to silent.
    manager->SetMusicVolume(95);
    optionsA::adjust(*hub, 22, 10);
    EXPECT_EQ(manager->GetMusicVolume(), 100);
    manager->SetMusicVolume(5);
    optionsA::adjust(*hub, 22, -10);
    EXPECT_EQ(manager->GetMusicVolume(), 0);
}

// Resetting clears the profile, here its 500 crystals, but writes nothing to the settings file.
TEST_F(Options, ResetGivesAFreshProfileAndKeepsTheSettings) {
    manager->AddCrystals(500);
    manager->SetMusicVolume(33);
    optionsA::openPage(*hub, 5);
    tick(13);
    // Taken after the volume was changed and before the reset, so a reset that put settings back
    // to their defaults would show up as a changed key.
    auto before = snapshot();
    optionsA::activate(*hub, 39);
    ASSERT_TRUE(optionsA::state(*hub).showResetConfirm);
    // Choice 0 is NO, which has the focus whenever the dialog opens, so a stray confirm does no
    // harm to the progress.
    EXPECT_EQ(optionsA::state(*hub).resetConfirmChoice, 0);
    key(drovik::KeyY);  // Y resets even with NO focused
    EXPECT_FALSE(optionsA::state(*hub).showResetConfirm);
    EXPECT_EQ(manager->GetCrystals(), 0);
    EXPECT_EQ(changedKeys(before), std::set<std::string>{});
}

// Goes through the ways to answer the dialog. The crystals stay at 500 through each refusal, and
// only the last click, on YES, takes them to 0.
TEST_F(Options, ResetDialogKeysAndTaps) {
    optionsA::openPage(*hub, 5);
    tick(13);
    manager->AddCrystals(500);
    auto open = [&] { optionsA::activate(*hub, 39); };
    open();
    key(56 /* Escape */);
    EXPECT_FALSE(optionsA::state(*hub).showResetConfirm);
    // The dialog reports that it used up the cancel key, so that the same press is not also taken
    // as a wish to leave.
    EXPECT_TRUE(hub->CancelClaimed());
    open();
    key(54 /* Enter */);
    EXPECT_FALSE(optionsA::state(*hub).showResetConfirm);
    EXPECT_EQ(manager->GetCrystals(), 500);
    open();
    // With two choices Right moves from NO to YES and then wraps back to NO.
    key(drovik::KeyArrowRight);
    EXPECT_EQ(optionsA::state(*hub).resetConfirmChoice, 1);
    key(drovik::KeyArrowRight);
    EXPECT_EQ(optionsA::state(*hub).resetConfirmChoice, 0);
    // The buttons' places come from the dialog's own layout function, so the clicks follow if the
    // dialog is moved or resized.
    auto l = computeResetConfirmLayout();
    click(l.panelX + l.panelW / 2, l.panelY + 12);  // on the text
    EXPECT_TRUE(optionsA::state(*hub).showResetConfirm);
    click(l.noX + 1, l.noY + 1);
    EXPECT_FALSE(optionsA::state(*hub).showResetConfirm);
    EXPECT_EQ(manager->GetCrystals(), 500);
    open();
    // The far corner, exactly one width and one height from the button's origin, still counts as a
    // hit.
    click(l.yesX + l.buttonW, l.yesY + l.buttonH);  // the edge counts
    EXPECT_EQ(manager->GetCrystals(), 0);
}

// The pad's confirm answers with the focused choice while its cursor shows,
// wherever the cursor rests: NO closes, YES resets.
TEST_F(Options, ResetDialogTakesThePadsConfirmOverItsCursor) {
    // The pad's cursor is left at 5,5, away from both buttons, so an answer can only come from the
    // focused choice and not from a tap under the cursor.
    optionsA::openPage(*hub, 5);
    tick(13);
    manager->AddCrystals(500);
    input::Gamepad pad(1920, 1080, input::ProcessEngine());
    pad.Connected = pad.CursorActive = pad.Confirm = true;
    pad.CursorX = pad.CursorY = 5;
    hub->SetGamepad(&pad);
    optionsA::activate(*hub, 39);
    press(ActionConfirm);
    EXPECT_FALSE(optionsA::state(*hub).showResetConfirm);
    EXPECT_EQ(manager->GetCrystals(), 500);
    optionsA::activate(*hub, 39);
    optionsA::state(*hub).resetConfirmChoice = 1;
    press(ActionConfirm);
    // The pad is a local variable, so the hub must drop its pointer before the test returns.
    hub->SetGamepad(nullptr);
    EXPECT_FALSE(optionsA::state(*hub).showResetConfirm);
    EXPECT_EQ(manager->GetCrystals(), 0);
}

// The reset dialog drawn over the page takes every tap: the page under it
// reads none, the dialog its own, and its NO still closes it.
TEST_F(Options, ResetDialogTakesThePointerFromThePageUnderIt) {
    // The claims on the pointer are made while drawing, so one frame has to be drawn between
    // BeginFrame and EndFrame before a tap can be sorted to its owner.
    optionsA::openPage(*hub, 5);
    tick(13);
    optionsA::activate(*hub, 39);
    ASSERT_TRUE(optionsA::state(*hub).showResetConfirm);
    ui::PointerClaims claims;
    hub->SetPointerClaims(&claims);
    auto img = drovik::NewImage(1920, 1080);
    claims.BeginFrame();
    ASSERT_TRUE(drovik::testgl::frame([&] { hub->Draw(img.get()); }));
    claims.EndFrame();
    // The tap lies outside the dialog's panel. The dialog still gets it and the page does not,
    // because the open dialog claims the whole screen.
    input.x = 100, input.y = 500;  // the sidebar, under the dimmed screen
    input.left = input.leftPressed = true;
    EXPECT_FALSE(optionsA::pageTapped(*hub));
    EXPECT_TRUE(optionsA::resetDialogTapped(*hub));
    // The button is let go first, so the click on NO below arrives as a new press.
    input.left = input.leftPressed = false;
    const auto l = computeResetConfirmLayout();
    click(l.noX + 1, l.noY + 1);
    EXPECT_FALSE(optionsA::state(*hub).showResetConfirm);
    // The claims object is local too and must not stay referenced by the hub.
    hub->SetPointerClaims(nullptr);
}

// The reset dialog is modal before the tabs: their cycling keys reach
// neither the group nor the page under it.
TEST_F(Options, ResetDialogTakesTheTabKeysBeforeTheTabs) {
    // While the dialog is open neither the tab nor the sub-tab may change, and none of these keys
    // may close it. Opening and closing it has to switch the hub's modal state with it.
    optionsA::openPage(*hub, 5);
    tick(13);
    EXPECT_FALSE(hub->stageSelectModalFocusOpen());
    optionsA::activate(*hub, 39);
    EXPECT_TRUE(hub->stageSelectModalFocusOpen());
    for (int a : {ActionTabNext, ActionTabPrev, ActionSubtabNext, ActionSubtabPrev}) {
        press(a);
        EXPECT_EQ(hubTestAccess::ActiveTab(*hub), TabOptions) << a;
        EXPECT_EQ(optionsA::page(*hub), 5) << a;
        EXPECT_TRUE(optionsA::state(*hub).showResetConfirm) << a;
    }
    key(drovik::KeyN);
    EXPECT_FALSE(hub->stageSelectModalFocusOpen());
}

// The dialog's dim lies over the whole hub: the sidebar and the footer read
// through it no brighter than the dim lets the page.
TEST_F(Options, ResetDialogDimsTheSidebarAndFooter) {
    // Compares two pictures of the same page, one without and one with the dialog, and looks at
    // the sidebar and the footer strip.
    optionsA::openPage(*hub, 5);
    tick(13);
    // Off the screen, so nothing is highlighted under the cursor in either picture.
    input.x = input.y = -100;
    const auto lit = picturePixels(1920, 1080);
    optionsA::activate(*hub, 39);
    const auto dim = picturePixels(1920, 1080);
    ASSERT_EQ(lit.size(), dim.size());
    ASSERT_FALSE(lit.empty());
    const auto l = computeResetConfirmLayout();
    int brighter = 0, checked = 0;
    // Every second pixel in both directions is enough and saves time. The panel and 8 pixels
    // around it are left out, as the dialog draws its own, brighter content there.
    for (int y = 0; y < 1080; y += 2) {
        for (int x = 0; x < 1920; x += 2) {
            const bool sidebar = x < 240, footer = y >= 1040;
            const bool panel = x >= l.panelX - 8 && x < l.panelX + l.panelW + 8 && y >= l.panelY - 8 &&
                               y < l.panelY + l.panelH + 8;
            if ((!sidebar && !footer) || panel) continue;
            for (int c = 0; c < 3; ++c) {
                const size_t i = (size_t(y) * 1920 + size_t(x)) * 4 + size_t(c);
                ++checked;
                // The dimmed channel may hold at most 105/255 of the lit one plus a margin of 24:
                // a lit 255 may come out as 129 at most, a black 0 as 24.
                if (dim[i] > lit[i] * 105 / 255 + 24) ++brighter;
            }
        }
    }
    // Counts colour channels, three for each pixel. It keeps the test from passing because the
    // regions came out empty.
    EXPECT_GT(checked, 100000);
    EXPECT_EQ(brighter, 0);
}

// The dialog's face is a little see-through: over two pages its panel is
// not drawn alike.
TEST_F(Options, ResetDialogsFaceLetsThePageShowThrough) {
    // Draws the same dialog over pages 1 and 5 and looks for differences inside its panel. A solid
    // face would hide the page and leave the two alike.
    hub->MCPSetFrozen(true);
    input.x = input.y = -100;
    auto withDialogOver = [&](int page) {
        optionsA::openPage(*hub, page);
        tick(13);
        // Set directly, since the option that opens the dialog is not on page 1.
        optionsA::state(*hub).showResetConfirm = true;
        auto px = picturePixels(1920, 1080);
        // Closed again so that the next page is opened and ticked without a dialog over it.
        optionsA::state(*hub).showResetConfirm = false;
        return px;
    };
    const auto graphics = withDialogOver(1), system = withDialogOver(5);
    ASSERT_EQ(graphics.size(), system.size());
    ASSERT_FALSE(graphics.empty());
    const auto l = computeResetConfirmLayout();
    int differ = 0;
    // Starts 12 pixels in from each side, so the border and what lies beyond it do not count. A
    // channel counts as different when it is more than 2 apart, which passes over rounding noise.
    for (int y = int(l.panelY) + 12; y < int(l.panelY + l.panelH) - 12; ++y) {
        for (int x = int(l.panelX) + 12; x < int(l.panelX + l.panelW) - 12; ++x) {
            const size_t i = (size_t(y) * 1920 + size_t(x)) * 4;
            for (size_t c = 0; c < 3; ++c) differ += std::abs(int(graphics[i + c]) - int(system[i + c])) > 2;
        }
    }
    EXPECT_GT(differ, 50);
}

// With the pad's cursor driving the hub the buttons are the toolkit's
// confirmation buttons, the focused NO showing the pad's confirm glyph.
TEST_F(Options, ResetDialogButtonsShowThePadsPrompt) {
    // Draws the dialog once for the keyboard and once with a pad connected, then compares the area
    // of the NO button, which has the focus.
    optionsA::openPage(*hub, 5);
    tick(13);
    optionsA::activate(*hub, 39);
    input.x = input.y = -100;
    const auto keys = picturePixels(1920, 1080);
    // The pad's own cursor must be active for its prompt to be drawn; it rests at 5,5 so that it
    // does not touch the buttons itself.
    input::Gamepad pad(1920, 1080, input::ProcessEngine());
    pad.Connected = pad.CursorActive = true;
    pad.Family = input::FamilyXbox;
    pad.CursorX = pad.CursorY = 5;
    hub->SetGamepad(&pad);
    const auto padded = picturePixels(1920, 1080);
    hub->SetGamepad(nullptr);
    ASSERT_EQ(keys.size(), padded.size());
    ASSERT_FALSE(keys.empty());
    const auto l = computeResetConfirmLayout();
    int differ = 0;
    for (int y = int(l.noY); y < int(l.noY + l.buttonH); ++y) {
        for (int x = int(l.noX); x < int(l.noX + l.buttonW); ++x) {
            const size_t i = (size_t(y) * 1920 + size_t(x)) * 4;
            // Looks at the first channel of each pixel. The high limit of 40 lets a newly drawn
            // glyph through but not a slight change of shade.
            differ += std::abs(int(keys[i]) - int(padded[i])) > 40;
        }
    }
    EXPECT_GT(differ, 20) << "the glyph beside NO follows the input in use";
}

// The pad's confirm is a tap at its cursor, and the keyboard's confirm acts on the focus. If one
// press did both, a toggle would flip twice and seem not to have moved.
TEST_F(Options, PadConfirmOverItsCursorFlipsAToggleOnce) {
    optionsA::openPage(*hub, 0);
    tick(13);
    input::Gamepad pad(1920, 1080, input::ProcessEngine());
    pad.Connected = pad.CursorActive = true;
    pad.Confirm = true;
    hub->SetGamepad(&pad);
    optionsA::state(*hub).selectedOption = 24;
    bool before = manager->IsShowFPS();
    pad.CursorX = 1910, pad.CursorY = 600;  // over nothing: the tap does nothing, confirm is the tap
    press(ActionConfirm);
    EXPECT_EQ(manager->IsShowFPS(), before);
    hub->SetGamepad(nullptr);
    press(ActionConfirm);  // the keyboard's confirm activates the focus
    EXPECT_NE(manager->IsShowFPS(), before);
}

// The photosensitive toggle takes effect at once, not at the next visit to the hub.
TEST_F(Options, PhotosensitiveModeReachesTheToolkitAtOnce) {
    // The toolkit's reduced motion has to follow the saved flag within the same call. The second
    // activation checks the way back and leaves the process-wide state as it was found.
    optionsA::openPage(*hub, 0);
    tick(13);
    const bool before = ui::ReducedMotion();
    optionsA::activate(*hub, 36);
    EXPECT_NE(manager->IsPhotosensitiveMode(), before);
    EXPECT_EQ(ui::ReducedMotion(), manager->IsPhotosensitiveMode());
    optionsA::activate(*hub, 36);
    EXPECT_EQ(ui::ReducedMotion(), before);
}

// Clicks one card at chosen x positions. For the selector the left end steps down and both the
// middle and the right end step up. For the slider a click past the right end counts as 100, while
// one left of the control, at 1100, changes nothing.
TEST_F(Options, ClicksOnSelectorEndsAndSliders) {
    // The control box starts at 400 + 1000 - 220 - 10 = 1170 and is 210 wide.
    struct Case {
        const char* name;
        Option o;
        int px;
        int64_t start, want;
    };
    const Case cases[] = {
        {"shape quality's -", 5, 1175, 2, 1},      {"shape quality's +", 5, 1375, 2, 3},
        {"shape quality's middle", 5, 1270, 2, 3}, {"music at the slider's left", 22, 1170, 50, 0},
        {"music past the right", 22, 1600, 50, 100}, {"music left of the slider", 22, 1100, 50, 50},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases use just two options, 5 and 22, so anything other than 5 is the music volume.
        optValue k = c.o == 5 ? optValue::ShapeQuality : optValue::MusicVolume;
        view->SetValue(k, c.start);
        optionsA::clickCard(*hub, c.o, c.px);
        EXPECT_EQ(view->Value(k), c.want);
    }
}

// Page 2 holds options 21 to 23. Up from the first goes to the last, and down from there comes
// back.
TEST_F(Options, UpAndDownWrapOverThePage) {
    optionsA::openPage(*hub, 2);
    tick(13);
    EXPECT_EQ(optionsA::state(*hub).selectedOption, 21);
    press(ActionNavUp);
    EXPECT_EQ(optionsA::state(*hub).selectedOption, 23);
    press(ActionNavDown);
    EXPECT_EQ(optionsA::state(*hub).selectedOption, 21);
}

// While the pad's cursor shows, the left stick steps the focus and the
// value, once at a push and then with the stick's repeats.
TEST_F(Options, TheLeftStickStepsWithRepeats) {
    // The stick moves the focus with its Y axis and the focused value with its X axis; the pad's
    // cursor stays at 5,5 so that it selects nothing by itself.
    optionsA::openPage(*hub, 2);
    tick(13);
    ASSERT_EQ(optionsA::state(*hub).selectedOption, 21);
    input::Gamepad pad(1920, 1080, input::ProcessEngine());
    pad.Connected = pad.CursorActive = true;
    pad.CursorX = pad.CursorY = 5;
    hub->SetGamepad(&pad);
    pad.LeftY = 0.9;
    tick();
    EXPECT_EQ(optionsA::state(*hub).selectedOption, 22);
    tick(20);  // a third of a second: still inside the first delay
    EXPECT_EQ(optionsA::state(*hub).selectedOption, 22);
    // 30 ticks after the push the first repeat has come, and only that one: the focus has moved
    // one step further, from 22 to 23.
    tick(10);
    EXPECT_EQ(optionsA::state(*hub).selectedOption, 23);
    // A push the other way counts as a new one and steps at once, without waiting for the repeat.
    pad.LeftY = -0.9;
    tick();
    EXPECT_EQ(optionsA::state(*hub).selectedOption, 22);
    pad.LeftY = 0;
    // The focus is on 22, the music volume, so one tick of the stick to the right raises it by one
    // step, from 50 to 60.
    manager->SetMusicVolume(50);
    pad.LeftX = 0.9;
    tick();
    pad.LeftX = 0;
    tick();
    hub->SetGamepad(nullptr);
    EXPECT_EQ(manager->GetMusicVolume(), 60);
}

// The size is added only when both numbers are known, so a width of 0 leaves the bare name.
// Without a name the size stands alone, and with neither a fixed text is used.
TEST(MonitorNames, FormattedAsTheListShowsThem) {
    struct Case {
        const char* name;
        int64_t w, h;
        const char* want;
    };
    const Case cases[] = {
        {"DELL U2720Q", 3840, 2160, "DELL U2720Q (3840x2160)"},
        {"DELL U2720Q", 0, 2160, "DELL U2720Q"},
        {"", 0, 0, "Primary Display"},
        {"", 1920, 1080, "1920x1080"},
    };
    for (const auto& c : cases) EXPECT_EQ(formatMonitorName(c.name, c.w, c.h), c.want) << c.name << c.w;
    EXPECT_EQ(trimSpaces("  LG  "), "LG");
}

// A match of the name wins, as "B" shows although "A" has the same size and comes first. Without
// one the first display of the saved size is taken, and -1 means that nothing fits. The current
// display is looked up by its id instead.
TEST(MonitorNames, TwoOfOneSizeWithoutANameMatchGoToTheFirst) {
    std::vector<monitorEntry> m{{1, "A", 1920, 1080}, {2, "B", 1920, 1080}, {3, "C", 2560, 1440}};
    EXPECT_EQ(matchSavedMonitorIndex("GONE", 1920, 1080, m), 0);
    EXPECT_EQ(matchSavedMonitorIndex("GONE", 2560, 1440, m), 2);  // the only one of that size
    EXPECT_EQ(matchSavedMonitorIndex("B", 1920, 1080, m), 1);
    EXPECT_EQ(matchSavedMonitorIndex("", 0, 0, m), -1);
    EXPECT_EQ(currentMonitorIndex(m, 3), 2);
    EXPECT_EQ(currentMonitorIndex(m, 0), -1);
}

TEST_F(Options, MonitorListScrollsPicksAndMovesTheWindow) {
    // Ten displays, more than the list shows at once, with blanks around their names that have to
    // be gone wherever the name is shown or saved.
    for (uintptr_t i = 1; i <= 10; ++i) {
        display.all.push_back({fmt::format(" SCREEN {} ", i), 1920, 1080, i});
    }
    display.monitor = display.all[0];
    optionsA::refreshMonitors(*hub);
    EXPECT_EQ(optionsA::monitorName(*hub), "SCREEN 1 (1920x1080)");
    optionsA::openPage(*hub, 0);
    tick(13);
    optionsA::activate(*hub, 3);
    ASSERT_TRUE(optionsA::state(*hub).monitorDropdownOpen);
    auto a = optionsA::anchor(*hub, 3);
    ASSERT_TRUE(a.ok);
    // Asked with the number of entries and the window's height, as the open list is laid out; ten
    // entries get eight rows.
    auto g = dropdownGeometry(a, 10, 1080);
    EXPECT_EQ(g.rows, 8);
    input.wheel = -5;  // down past the end stops at 10 - 8
    tick();
    EXPECT_EQ(optionsA::state(*hub).monitorDropdownScroll, 2);
    // Rows are 26 pixels high, and the click lands 3 pixels into the eighth. Row index 7 plus the
    // scroll of 2 is entry 9, the display with id 10.
    click(g.x + 10, g.top + 26 * 7 + 3);  // the last row shown: the tenth display
    EXPECT_FALSE(optionsA::state(*hub).monitorDropdownOpen);
    ASSERT_EQ(display.moves, std::vector<uintptr_t>{10});
    EXPECT_EQ(manager->GetMonitorPreference(), std::make_tuple(std::string("SCREEN 10"), int64_t(1920), int64_t(1080)));
    // The shown name follows because the fake makes the picked display the current one.
    EXPECT_EQ(optionsA::monitorName(*hub), "SCREEN 10 (1920x1080)");
    // A tap beside an open list closes it and reaches nothing below.
    optionsA::activate(*hub, 3);
    // The number of moves stays at one, so the tap that closed the list did not pick a row as
    // well.
    click(5, 5);
    EXPECT_FALSE(optionsA::state(*hub).monitorDropdownOpen);
    EXPECT_EQ(display.moves.size(), 1u);
}

// A long display name (Windows reports "Generic Non-PnP Monitor") stays
// inside the open list's rows and short of the card's OPEN at 150 %.
TEST_F(Options, ALongDisplayNameKeepsInsideItsListAndCard) {
    // The scale must go back to 100 even if one of the assertions below ends the test early.
    struct restore {
        ~restore() { ui::SetUIScalePercent(100); }
    } guard;
    display.all = {{"Generic Non-PnP Monitor", 1280, 720, 1}};
    display.monitor = display.all[0];
    optionsA::refreshMonitors(*hub);
    const std::string name = "Generic Non-PnP Monitor (1280x720)";
    ASSERT_EQ(optionsA::monitorName(*hub), name);
    for (int percent : {100, 150}) {
        SCOPED_TRACE(percent);
        ui::SetUIScalePercent(percent);
        optionsA::openPage(*hub, 0);
        tick(13);
        optionsA::activate(*hub, 3);
        ASSERT_TRUE(optionsA::state(*hub).monitorDropdownOpen);
        const auto a = optionsA::anchor(*hub, 3);
        ASSERT_TRUE(a.ok);
        const auto g = dropdownGeometry(a, 1, 720);
        // The check records each text as it is drawn, with its box, so places are compared without
        // reading pixels.
        ui::LayoutCheck check;
        layoutCheckFrame(check, 1280, 720, [&](drovik::Image* img) { hub->Draw(img); });
        int seen = 0;
        double open = 0, card = 0;
        for (const auto& t : check.Texts()) {
            // While its list is open the card's chip reads CLOSE and not OPEN, so that is the text
            // to measure against.
            if (t.text == "CLOSE") open = t.box.X;
            if (t.text != name) continue;
            ++seen;
            // The name is drawn twice, on the card and in the list. The one at or below the list's
            // top is the list's row, the other the card's value.
            if (t.box.Y >= g.top) {
                EXPECT_LE(t.box.X + t.box.W, g.x + g.w) << "the list's row";
            } else {
                card = t.box.X + t.box.W;
            }
        }
        // Both places must have shown the full name; a shortened one would not match and would
        // escape the measurements.
        EXPECT_EQ(seen, 2);
        ASSERT_GT(open, 0);
        EXPECT_LE(card, open - 4) << "the card's value runs into its chip";
        // Activating the option again closes the list, so the next round's activation opens it
        // instead of closing it.
        optionsA::activate(*hub, 3);
    }
}

// Picks a size from the list in a window: the choice has to reach the window, be saved as the
// windowed size and close the list, all from one tap.
TEST_F(Options, ResolutionListTapAppliesTheRowAndClosesTheList) {
    optionsA::openPage(*hub, 0);
    tick(13);
    optionsA::activate(*hub, 1);
    ASSERT_TRUE(optionsA::state(*hub).resDropdownOpen);
    auto a = optionsA::anchor(*hub, 1);
    ASSERT_TRUE(a.ok);
    optionsA::refreshSizes(*hub);
    const auto& items = optionsA::state(*hub).resDropdownItems;
    ASSERT_EQ(items.size(), 4u);  // 720p, Steam Deck, 900p and the display's own
    auto g = dropdownGeometry(a, items.size(), 1080);
    // The click is 3 pixels into the row with index 2, which is 1600x900 after 720p and the Steam
    // Deck's size.
    click(g.x + 10, g.top + 26 * 2 + 3);
    EXPECT_FALSE(optionsA::state(*hub).resDropdownOpen);
    EXPECT_EQ(display.resizes.back(), (std::pair<int64_t, int64_t>{1600, 900}));
    EXPECT_EQ(manager->GetWindowedResolution(), (std::pair<int64_t, int64_t>{1600, 900}));
}

// The pad's cancel with the resolution list open neither drills out of
// OPTIONS under the list nor leaves the hub.
TEST_F(Options, CancelWithAListOpenStaysOnThePage) {
    // Cancel usually leads back from a page to the landing grid. Here the tab, the page and the
    // open list must be unchanged, and no change of scene may have been asked for.
    optionsA::openPage(*hub, 0);
    tick(13);
    optionsA::activate(*hub, 1);
    ASSERT_TRUE(optionsA::state(*hub).resDropdownOpen);
    press(ActionCancel);
    tick(13);
    EXPECT_EQ(hubTestAccess::ActiveTab(*hub), TabOptions);
    EXPECT_FALSE(hubTestAccess::grids(*hub).shown(landing::options));
    EXPECT_TRUE(optionsA::state(*hub).resDropdownOpen);
    EXPECT_TRUE(setter.requests.empty());
}

TEST_F(Options, MonitorChangeInFullscreenFitsTheSavedTarget) {
    // The window starts fullscreen on SMALL, and WIDE has a saved target smaller than itself.
    display.all = {{"WIDE", 2560, 1440, 7}, {"SMALL", 1920, 1080, 8}};
    display.monitor = display.all[1];
    display.fullscreen = true;
    manager->SetFullscreenResolutionForMonitor("WIDE", 2560, 1440, 1920, 1080);
    optionsA::refreshMonitors(*hub);
    optionsA::openPage(*hub, 0);
    tick(13);
    optionsA::activate(*hub, 3);
    auto g = dropdownGeometry(optionsA::anchor(*hub, 3), 2, 1080);
    click(g.x + 10, g.top + 3);
    EXPECT_EQ(display.moves, std::vector<uintptr_t>{7});
    // The saved width over the display's own, 1920 / 2560, gives 0.75. The target is reached by
    // scaling the rendering, and the move must not overwrite the saved size.
    EXPECT_DOUBLE_EQ(display.renderScale, 0.75);
    EXPECT_EQ(manager->GetFullscreenResolutionForMonitor("WIDE", 2560, 1440), (std::pair<int64_t, int64_t>{1920, 1080}));
}

// Pictures of the tab at 1920 by 1080 on Mesa; HW_UPDATE_GOLDEN=1 rewrites them.
// The compact list's first card sits under the page's first heading; a tap
// counts only while a touch target's height of the card shows.
TEST_F(Options, CompactListTapsOnlyCardsShownEnough) {
    // Runs the tablet in the phone's compact layout. That layout is process-wide, so it is
    // restored at the end of the test.
    testing::usePhoneLayoutOnTablet();
    optionsA::openPage(*hub, 0);
    auto P = optionsA::panel(*hub);
    // r is the height of a list row with its gap of 6, and t the smallest height of a card that
    // may be tapped. With a touch size of 48 both bounds give r = 54.
    double r = std::max(54.0, double(game::Layout().MinTouchSize) + 6), t = double(game::Layout().MinTouchSize);
    const auto& cats = optionsPageCategories(0, false);
    ASSERT_FALSE(cats.empty());
    Option first = cats.front().options.front(), second = cats.front().options[1];
    // The expected height is 26 for each heading plus r for each option, leaving out option 40,
    // which has no card in the compact list.
    EXPECT_EQ(optionsA::contentHeight(*hub), [&] {
        double h = 0;
        for (const auto& c : cats) h += 26 + r * double(std::count_if(c.options.begin(), c.options.end(),
                                                                      [](Option o) { return o != 40; }));
        return h;
    }());
    struct row {
        double scroll;
        int y;
        Option want;
    };
    // The first card starts below the 26 pixel heading and ends at 26 + r - 6. With r = 54 and t =
    // 48 that is 74: scrolled by 27 it shows 47 pixels and ignores the tap, scrolled by 26 it
    // shows 48 and takes it.
    const std::vector<row> rows = {
        {0, int(P.Y + 26 + 10), first},
        {0, int(P.Y + 26 + r + 10), second},
        // Scrolled so that only t - 1 of the first card shows: its tap is ignored.
        {26 + r - 6 - (t - 1), int(P.Y + 2), -1},
        {26 + r - 6 - t, int(P.Y + 2), first},
        {0, int(P.Y - 1), -1},                // above the panel
        {0, int(P.Y + P.H - 102), -1},        // the description pane
    };
    for (const auto& c : rows) {
        // Set to no option, so an ignored tap is told from one that selects the card that already
        // had the focus.
        optionsA::state(*hub).selectedOption = -1;
        optionsA::scroll(*hub) = c.scroll;
        optionsA::tapCompact(*hub, int(P.X + 20), c.y);
        EXPECT_EQ(optionsA::state(*hub).selectedOption, c.want) << c.scroll << " " << c.y;
    }
    testing::restoreDesktopLayout();
}

// Where a page has room, its rows grow with their lines at a larger UI
// scale: the space between one row's label and the next keeps its 100 % size.
TEST_F(Options, RowsKeepTheirSpacingAsTheirTextGrows) {
    // Resets the toolkit's scale when the test ends, whichever assertion ends it.
    struct restore {
        ~restore() { ui::SetUIScalePercent(100); }
    } guard;
    for (int page : {0, 3}) {
        optionsA::openPage(*hub, page);
        std::vector<std::string> labels;
        for (const auto& c : optionsPageCategories(page, false))
            for (Option o : c.options) labels.emplace_back(optionCatalogue()[size_t(o)].label);
        // Both window sizes are tried at 100 % first, since that round sets the spacing the 150 %
        // round is held against.
        for (auto [w, h] : {std::pair{1280, 720}, {1920, 1080}}) {
            double least100 = 0;
            for (int percent : {100, 150}) {
                ui::SetUIScalePercent(percent);
                ui::LayoutCheck check;
                layoutCheckFrame(check, w, h, [&](drovik::Image* img) { hub->Draw(img); });
                std::vector<ui::LayoutRect> rows;
                for (const auto& t : check.Texts())
                    if (std::find(labels.begin(), labels.end(), t.text) != labels.end()) rows.push_back(t.box);
                ASSERT_GE(rows.size(), 4u) << "page " << page;  // the rows this platform shows
                // The texts come in drawing order; sorted from top to bottom, neighbours in the
                // vector are neighbours on the page.
                std::sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a.Y < b.Y; });
                double least = 1e9;
                // The smallest space from one label's bottom to the next one's top. Wider spaces,
                // such as those around a heading, do not affect the minimum.
                for (size_t i = 1; i < rows.size(); ++i) least = std::min(least, rows[i].Y - rows[i - 1].Y - rows[i - 1].H);
                if (percent == 100) least100 = least;
                else EXPECT_GE(least, least100 - 0.5) << "page " << page << " in " << w << "x" << h;
            }
        }
    }
}

// Above 100 % the description pane grows up into the room a short page's rows
// leave, so its description reads no smaller than at 100 %, and it stays under
// the last row on every page.
TEST_F(Options, DescriptionReadsNoSmallerAboveTheReferenceScale) {
    // Puts the scale back for later tests.
    struct restore {
        ~restore() { ui::SetUIScalePercent(100); }
    } guard;
    // Goes through all six pages, each with the focus that opening it sets, so the pane describes
    // that option.
    for (int page = 0; page < 6; ++page) {
        optionsA::openPage(*hub, page);
        std::vector<std::string> labels;
        for (const auto& c : optionsPageCategories(page, false))
            for (Option o : c.options) labels.emplace_back(optionCatalogue()[size_t(o)].label);
        const Option focus = optionsA::state(*hub).selectedOption;
        const std::string title(optionCatalogue()[size_t(focus)].label);
        for (auto [w, h] : {std::pair{1280, 720}, {1920, 1080}}) {
            double line100 = 0;
            for (int percent : {100, 150}) {
                SCOPED_TRACE(::testing::Message()
                             << "page " << page << " in " << w << "x" << h << " at " << percent << " %");
                ui::SetUIScalePercent(percent);
                ui::LayoutCheck check;
                layoutCheckFrame(check, w, h, [&](drovik::Image* img) { hub->Draw(img); });
                // The pane's title is the lower of the focused option's two labels; its description follows it.
                const ui::LayoutCheck::textRecord* pane = nullptr;
                double rowsEnd = 0;
                for (const auto& t : check.Texts()) {
                    // The focused option's label is drawn in its row and again as the pane's
                    // title. Keeping the lower of the two finds the pane without knowing its
                    // place.
                    if (t.text == title && (pane == nullptr || t.box.Y > pane->box.Y)) pane = &t;
                    const bool row = std::find(labels.begin(), labels.end(), t.text) != labels.end();
                    if (row && (t.text != title || pane != &t)) rowsEnd = std::max(rowsEnd, t.box.Y + t.box.H);
                }
                ASSERT_NE(pane, nullptr);
                double line = 0;
                // The first text drawn after the title with the same left edge, within a pixel, is
                // the description's first line; line == 0 keeps later ones from replacing it.
                for (const auto& t : check.Texts())
                    if (t.order > pane->order && std::abs(t.box.X - pane->box.X) < 1 && line == 0) line = t.box.H;
                ASSERT_GT(line, 0);
                // On every page, and at both scales, the last row has to end above the pane.
                EXPECT_LT(rowsEnd, pane->box.Y);
                if (percent == 100) {
                    line100 = line;
                } else if (page == 3 || page == 4) {
                    EXPECT_GE(line, line100 - 0.5);
                }
            }
        }
    }
}

// Above 100 % a list's OPEN chip grows from what it reads at 100 %, its room
// with it, and the list's value still ends before it.
TEST_F(Options, DropdownChipGrowsFromWhatItReadsAtTheReferenceScale) {
    // Guards the process-wide scale, as the loop leaves it at 150.
    struct restore {
        ~restore() { ui::SetUIScalePercent(100); }
    } guard;
    optionsA::openPage(*hub, 0);
    for (auto [w, h] : {std::pair{1280, 720}, {1920, 1080}}) {
        double chip100 = 0;
        for (int percent : {100, 150}) {
            SCOPED_TRACE(::testing::Message() << w << "x" << h << " at " << percent << " %");
            ui::SetUIScalePercent(percent);
            ui::LayoutCheck check{ui::LayoutCheck::Player};
            layoutCheckFrame(check, w, h, [&](drovik::Image* img) { hub->Draw(img); });
            ui::LayoutRect chip{}, value{};
            for (const auto& t : check.Texts()) {
                // Keeps the first OPEN met, which belongs to the topmost list drawn; its value is
                // found by the text the page gives for Resolution.
                if (t.text == "OPEN" && chip.H == 0) chip = t.box;
                if (t.text == optionsA::name(*hub, opt::Resolution)) value = t.box;
            }
            // A height of 0 means the text was not found, so the comparison below would say
            // nothing.
            ASSERT_GT(chip.H, 0);
            ASSERT_GT(value.H, 0);
            EXPECT_LT(value.X + value.W, chip.X);
            if (percent == 100) chip100 = chip.H;
            else EXPECT_GE(chip.H, 1.4 * chip100);
            for (const ui::LayoutFinding& f : check.Report())
                EXPECT_NE(f.Text, "OPEN") << ui::LayoutFindingKindName(f.What);
        }
    }
}

// On a long page too the pane deepens above 100 %, from the rows and the gap above the
// footer, so a description its grown size wraps to two lines keeps that size, whichever
// option has the focus.
TEST_F(Options, EveryDescriptionKeepsItsGrownSizeOnALongPage) {
    // Restores the scale after the sweep below, which runs entirely at 150 %.
    struct restore {
        ~restore() { ui::SetUIScalePercent(100); }
    } guard;
    ui::SetUIScalePercent(150);
    for (int page = 0; page < 6; ++page) {
        optionsA::openPage(*hub, page);
        for (const auto& c : optionsPageCategories(page, false)) {
            for (Option o : c.options) {
                // Each option is focused in turn, because the pane shows the focused one and a
                // short description says nothing about a long one.
                optionsA::state(*hub).selectedOption = o;
                const std::string text = optionsA::description(*hub, o);
                for (auto [w, h] : {std::pair{1280, 720}, {1920, 1080}}) {
                    ui::LayoutCheck check{ui::LayoutCheck::Player};
                    layoutCheckFrame(check, w, h, [&](drovik::Image* img) {
                        // Settled first, since the focus was changed directly and no tick has run
                        // between that and the picture.
                        hub->settleForPicture();
                        hub->Draw(img);
                    });
                    for (const ui::LayoutFinding& f : check.Report()) {
                        // A wrapped description is reported line by line, so each finding's text
                        // is searched for within the whole description. Findings about other texts
                        // on the page are passed over.
                        if (f.What == ui::LayoutFinding::Shrunk && text.find(f.Text) != std::string::npos) {
                            // Records a failure and carries on, so one run lists each description
                            // that was shrunk.
                            ADD_FAILURE() << "page " << page << " in " << w << "x" << h << ": \"" << f.Text
                                          << "\" " << f.Other;
                        }
                    }
                }
            }
        }
    }
}

// Above 100 % a selector's value keeps its size, as tall as its row's label:
// its control widens to the left while the label keeps its whole text.
TEST_F(Options, SelectorValuesKeepTheirSizeAboveTheReferenceScale) {
    // Brings the scale back to 100 at the end.
    struct restore {
        ~restore() { ui::SetUIScalePercent(100); }
    } guard;
    optionsA::openPage(*hub, 1);
    ui::SetUIScalePercent(150);
    for (auto [w, h] : {std::pair{1280, 720}, {1920, 1080}, {2560, 1440}}) {
        ui::LayoutCheck check{ui::LayoutCheck::Player};
        layoutCheckFrame(check, w, h, [&](drovik::Image* img) { hub->Draw(img); });
        ui::LayoutRect value{}, label{};
        for (const auto& t : check.Texts()) {
            // The value and its label are matched by their full text, so one that was cut short is
            // not found and keeps a size of 0.
            if (t.text == "Classic (restart scene)") value = t.box;
            if (t.text == "Waveform Renderer") label = t.box;
        }
        ASSERT_GT(label.W, 0) << "the label cut short in " << w << "x" << h;
        // The value counts as unshrunk when it is as tall as its row's label, give or take half a
        // pixel.
        EXPECT_GE(value.H, label.H - 0.5) << w << "x" << h;
        EXPECT_LT(label.X + label.W, value.X) << w << "x" << h;
    }
}

// Above 100 % a slider's grown value stands in a room past its track's end, not
// across the track, and a selector's "-" and "+" keep their room from its
// value (clear of it at 100 % in a small window too); a click lands on each as drawn.
TEST_F(Options, SliderValuesAndSelectorEndsKeepClearAboveTheReferenceScale) {
    // Resets the process-wide scale once both windows have been checked.
    struct restore {
        ~restore() { ui::SetUIScalePercent(100); }
    } guard;
    optionsA::openPage(*hub, 1);
    const std::string value = "Classic (restart scene)";
    for (auto [w, h] : {std::pair{1280, 720}, {1920, 1080}}) {
        double gap100 = 0;
        for (int percent : {100, 150}) {
            SCOPED_TRACE(::testing::Message() << w << "x" << h << " at " << percent << " %");
            ui::SetUIScalePercent(percent);
            // Set anew in each round, because the last click of the 150 % round moves the slider.
            view->SetValue(optValue::HDRBrightness, 100);
            ui::LayoutCheck check{ui::LayoutCheck::Player};
            layoutCheckFrame(check, w, h, [&](drovik::Image* img) { hub->Draw(img); });
            ui::LayoutRect minus{}, plus{}, shown{}, slider{};
            for (const auto& t : check.Texts()) {
                if (t.text == value) shown = t.box;
                if (t.text == "100%" && slider.H == 0) slider = t.box;
            }
            for (const auto& t : check.Texts()) {
                // There is a "-" and a "+" on each selector, so those wanted are picked by their
                // row: their middle lies within 2 pixels of the value's.
                const bool row = std::abs(t.box.Y + t.box.H / 2 - shown.Y - shown.H / 2) < 2;
                if (t.text == "-" && row) minus = t.box;
                if (t.text == "+" && row) plus = t.box;
            }
            ASSERT_GT(shown.W, 0);
            ASSERT_GT(minus.W, 0);
            ASSERT_GT(plus.W, 0);
            ASSERT_GT(slider.W, 0);
            // The narrower of the two sides, since the value must keep clear of both ends.
            const double gap = std::min(shown.X - minus.X - minus.W, plus.X - shown.X - shown.W);
            EXPECT_GE(gap, 0) << "the value runs under its ends";
            // Above 100 % it grows at least by its margin's growth (the ends keep
            // their least window pixels in a small window, which do not grow).
            if (percent == 100) gap100 = gap;
            else EXPECT_GE(gap, gap100 + 0.5 * 8 - 0.5);
            // The ends of the page's first selector, Shape Quality, step it.
            ui::LayoutRect less{}, more{};
            // The first pair drawn belongs to the page's first selector. The clicks go to the
            // middle of the signs as drawn, so drawing and hit testing have to agree: from 2 down
            // to 1, then back up to 2.
            for (const auto& t : check.Texts()) {
                if (t.text == "-" && less.W == 0) less = t.box;
                if (t.text == "+" && more.W == 0) more = t.box;
            }
            view->SetValue(optValue::ShapeQuality, 2);
            optionsA::clickPage(*hub, int(less.X + less.W / 2), int(less.Y + less.H / 2));
            EXPECT_EQ(optionsA::state(*hub).selectedOption, opt::ShapeQuality);
            EXPECT_EQ(view->Value(optValue::ShapeQuality), 1);
            optionsA::clickPage(*hub, int(more.X + more.W / 2), int(more.Y + more.H / 2));
            EXPECT_EQ(view->Value(optValue::ShapeQuality), 2);
            // Just short of the value the track ends above 100 %: a click there is all but the top.
            if (percent == 150) {
                // Two pixels left of the value is still on the track, close to its end, so the
                // result must come out near the slider's top.
                optionsA::clickPage(*hub, int(slider.X) - 2, int(slider.Y + slider.H / 2));
                EXPECT_GE(view->Value(optValue::HDRBrightness), 195);
            }
        }
    }
}

// A slider's value stands beside its track, not across it, at 100 % as above
// it: for a player's eyes no bar runs through its digits.
TEST_F(Options, SliderValuesStandClearOfTheirBars) {
    // Puts the scale back after the last page.
    struct restore {
        ~restore() { ui::SetUIScalePercent(100); }
    } guard;
    for (int page : {1, 2})
        for (int percent : {100, 150}) {
            SCOPED_TRACE(::testing::Message() << "page " << page << " at " << percent << " %");
            ui::SetUIScalePercent(percent);
            optionsA::openPage(*hub, page);
            view->SetValue(optValue::HDRBrightness, 100);
            view->SetValue(optValue::MusicVolume, 80);
            tick(13);
            // This check looks for texts hidden by what is drawn over or through them, as well as
            // recording where they stand.
            ui::LayoutCheck check{ui::LayoutCheck::Eyes};
            layoutCheckFrame(check, 1280, 720, [&](drovik::Image* img) { hub->Draw(img); });
            int values = 0;
            // Makes sure that percentages were drawn at all; with none the loop below would pass
            // without testing a thing.
            for (const auto& t : check.Texts()) values += t.text.ends_with('%');
            EXPECT_GT(values, 0);
            for (const ui::LayoutFinding& f : check.Report())
                EXPECT_FALSE(f.What == ui::LayoutFinding::Covered && f.Text.ends_with('%')) << f.Text << " / " << f.Other;
        }
}

// Above 100 % the VIDEO page's notes at its right (the QUALITY preset's hint
// and the memory estimate) grow from what they read at 100 %, part by their
// grown height and stay above the footer's band.
TEST_F(Options, TheRightNotesStayApartAndAboveTheFooter) {
    // Restores the scale, which the second round leaves at 150.
    struct restore {
        ~restore() { ui::SetUIScalePercent(100); }
    } guard;
    optionsA::openPage(*hub, 0);
    tick(13);
    // Preset 3 is Quality, whose hint is shown above the memory estimate; with other presets there
    // might be too few notes to compare.
    manager->SetGraphicsPreset(3);
    double memory[2][2] = {};  // the memory line's height by scale and window
    for (int percent : {100, 150}) {
        ui::SetUIScalePercent(percent);
        for (auto [w, h] : {std::pair{1280, 720}, {1920, 1080}}) {
            ui::LayoutCheck check;
            layoutCheckFrame(check, w, h, [&](drovik::Image* img) { hub->Draw(img); });
            std::vector<ui::LayoutRect> notes;
            double footerTop = 1e9;
            for (const auto& t : check.Texts()) {
                if (t.text.starts_with("QUALITY preset") || t.text.starts_with("\xE2\x80\xA2 ") ||
                    t.text.starts_with("Estimated GPU Memory"))
                    notes.push_back(t.box);
                // The two comparisons are used as 0 or 1: the first index is the scale, the second
                // the window.
                if (t.text.starts_with("Estimated GPU Memory")) memory[percent == 150][w == 1920] = t.box.H;
                // The topmost text of the footer that names the ESC key stands for the top of its
                // band.
                if (t.text.starts_with("[ESC]")) footerTop = std::min(footerTop, t.box.Y);
            }
            ASSERT_GE(notes.size(), 3u) << w << " at " << percent << " %";
            // Sorted from top to bottom, so it is enough that each note ends before the next
            // begins and that the last one ends above the footer.
            std::sort(notes.begin(), notes.end(), [](const auto& a, const auto& b) { return a.Y < b.Y; });
            for (size_t i = 0; i + 1 < notes.size(); ++i)
                EXPECT_LE(notes[i].Y + notes[i].H, notes[i + 1].Y + 0.5) << w << " at " << percent << " %: note " << i;
            EXPECT_LE(notes.back().Y + notes.back().H, footerTop) << w << " at " << percent << " %";
        }
    }
    for (int k = 0; k < 2; ++k) {
        ASSERT_GT(memory[0][k], 0) << k;
        // The memory line has to grow by the full 1.5 in both windows, less half a pixel for
        // rounding.
        EXPECT_GE(memory[1][k], 1.5 * memory[0][k] - 0.5) << (k ? 1920 : 1280);
    }
}

// Adds the images a stored picture is composed from: the scene, the layer for crisp text and the
// final frame, each 1920 by 1080.
class OptionsPicture : public Options {
public:
    void SetUp() override {
        Options::SetUp();
        // After a skip there is no graphics work to be done, so the images are not made.
        if (IsSkipped()) return;
        scene = drovik::NewImage(1920, 1080);
        layer = drovik::NewImage(1920, 1080);
        finalImg = drovik::NewImage(1920, 1080);
        ui::PrepareCrispUIResources(layer.get());
        // Off the screen, so no picture holds a hover highlight unless its test places the cursor.
        input.x = input.y = -100;
        hub->OnEnter();
    }
    // Settles the hub, draws it once and compares the final image with the stored one of that
    // name. Settling comes first so that the picture does not depend on how far a movement has
    // got.
    void expectPicture(const std::string& name) {
        ASSERT_TRUE(drovik::testgl::frame([&] {
            hub->settleForPicture();
            rendertesting::composeCrispFrame(scene.get(), layer.get(), finalImg.get(),
                                             {0x0808, 0x0c0c, 0x1414, 0xffff}, [&] { hub->Draw(scene.get()); });
        }));
        rendertesting::golden::expectGolden(HW_GOLDEN_DIR, name, drovik::testgl::pixels(finalImg.get()), 1920, 1080,
                                            {rendertesting::golden::Count::Channels, 200});
    }
    std::unique_ptr<drovik::Image> scene, layer, finalImg;
};

TEST_F(OptionsPicture, LandingGrid) {
    // Goes through the sidebar's group instead of openPage, which would hide the grid this picture
    // is of.
    hub->activateSidebarGroup(GroupOptions);
    tick(13);
    expectPicture("options_grid");
}

TEST_F(OptionsPicture, VideoPage) {
    optionsA::openPage(*hub, 0);
    tick(13);
    manager->SetGraphicsPreset(3);  // the Quality hint under the list
    expectPicture("options_video");
}

TEST_F(OptionsPicture, VideoPageWithTheResolutionListOpen) {
    optionsA::openPage(*hub, 0);
    tick(13);
    // The saved size is one of the list's entries, so the picture has a current size to show in
    // the open list.
    manager->SetWindowedResolution(1280, 800);
    optionsA::activate(*hub, 1);
    // Puts the cursor back on the screen, which SetUp had moved off it.
    input.x = 1300, input.y = 1000;
    expectPicture("options_video_resolutions");
}

TEST_F(OptionsPicture, GraphicsPageWithTheFocusOnASlider) {
    optionsA::openPage(*hub, 1);
    tick(13);
    // 13 is the HDR brightness, one of the page's sliders.
    optionsA::state(*hub).selectedOption = 13;
    expectPicture("options_graphics");
}

// Lane Corners' description pane holds the saved style's live sample.
TEST_F(OptionsPicture, InterfacePageWithTheLanePreview) {
    optionsA::openPage(*hub, 3);
    tick(13);
    // The style is saved before the picture is drawn, as the preview reads the saved one.
    manager->SetLaneStyle(1);
    optionsA::state(*hub).selectedOption = 26;
    expectPicture("options_lane_preview");
}

TEST_F(OptionsPicture, ResetDialogOverTheSystemPage) {
    optionsA::openPage(*hub, 5);
    tick(13);
    // Opened through the option, so the dialog starts as a player finds it, with the focus on NO.
    optionsA::activate(*hub, 39);
    expectPicture("options_reset_dialog");
}

TEST_F(OptionsPicture, CompactVideoPage) {
    testing::usePhoneLayoutOnTablet();
    optionsA::openPage(*hub, 0);
    tick(13);
    // Moves the focus to the resolution, so the picture does not depend on what opening the page
    // selects.
    optionsA::state(*hub).selectedOption = 1;
    expectPicture("options_compact_video");
    // Later tests expect the desktop layout, which is shared by the process.
    testing::restoreDesktopLayout();
}

}  // namespace
}  // namespace hw::stageselect
