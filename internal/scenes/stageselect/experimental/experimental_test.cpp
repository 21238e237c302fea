// The EXPERIMENTAL group's MAZE and SYNESTHESIA pages.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <filesystem>
#include <fstream>

#include "internal/audio/synesthesia/analyze.hpp"
#include "internal/audio/synesthesia/level.hpp"
#include "internal/data/levels.hpp"
#include "internal/maze/maps.hpp"
#include "internal/data/waves.hpp"
#include "internal/render/testing/crisp_frame.hpp"
#include "internal/render/testing/golden.hpp"
#include "internal/scenes/stageselect/hub_rig_test.hpp"
#include "internal/scenes/stageselect/page_kit.hpp"

namespace hw::stageselect {
namespace {

using namespace testing;
namespace fs = std::filesystem;

constexpr int keyE = 4, keyEnter = 54, keyArrowDown = 28, keyArrowUp = 31;

class MazeTab : public HubTest {
public:
    void SetUp() override {
        HubTest::SetUp();
        if (IsSkipped()) return;
        hub->OnEnter();
        // Its gate asks for level 30, which the campaign does not have yet:
        // the page is opened directly.
        hub->activateSidebarGroup(GroupExperimental);
        hub->activateSubTabInternal(TabMaze, -1, "MAZE", true);
        hubTestAccess::experimentalGrid(*hub) = false;
        ASSERT_EQ(hubTestAccess::ActiveTab(*hub), TabMaze);
        level.calls.clear();
    }
    double cardY(int i) {
        return hubTestAccess::ListTop(*hub) + 4 + i * (mazePage::cardHeight() + 4) - hubTestAccess::ScrollOffset(*hub);
    }
    double cardX() { return desktopContentMargin(); }
};

TEST_F(MazeTab, ArrowsWrapAndKeepTheSelectionInView) {
    const double L = hub->getLevelListHeight();
    EXPECT_DOUBLE_EQ(mazePage::cardHeight(), 83.2);
    EXPECT_NEAR(mazePage::maxScroll(30, L), 30 * 87.2 + 4 - L, 1e-9);
    key(keyArrowUp);
    EXPECT_EQ(hubTestAccess::pages(*hub).mazeTab.selected(), 29);
    EXPECT_NEAR(hubTestAccess::ScrollOffset(*hub), mazePage::maxScroll(30, L), 1e-9);
    key(keyArrowDown);
    EXPECT_EQ(hubTestAccess::pages(*hub).mazeTab.selected(), 0);
    EXPECT_EQ(hubTestAccess::ScrollOffset(*hub), 0);
    // The wheel scrolls 40 a notch and stops at the ends.
    input.wheel = -2;
    tick();
    EXPECT_EQ(hubTestAccess::ScrollOffset(*hub), 80);
    input.wheel = 5;
    tick();
    EXPECT_EQ(hubTestAccess::ScrollOffset(*hub), 0);
}

TEST_F(MazeTab, KeysLaunchOnlyWhatTheMapAllows) {
    struct Case {
        const char* name;
        std::set<int64_t> cleared;
        int select;
        int key;
        std::vector<std::string> want;
    };
    const Case cases[] = {
        {"enter on the first map", {}, 0, keyEnter, {"level 1", "mode 9"}},
        {"enter on a locked map", {}, 2, keyEnter, {}},
        {"E on an open map not cleared", {1}, 1, keyE, {}},
        {"E on a cleared map", {1}, 0, keyE, {"level 1", "mode 10"}},
        {"enter on the map after a cleared one", {1}, 1, keyEnter, {"level 2", "mode 9"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        save.mazesCleared = c.cleared;
        hubTestAccess::pages(*hub).mazeTab.select(c.select);
        level.calls.clear();
        setter.requests.clear();
        key(c.key);
        EXPECT_EQ(level.calls, c.want);
        EXPECT_EQ(setter.requests.size(), c.want.empty() ? 0u : 1u);
    }
}

TEST_F(MazeTab, TapsSelectCardsAndPressTheirButtons) {
    save.mazesCleared = {1};
    const double h = mazePage::cardHeight();
    // A locked card: selected, nothing launched.
    click(cardX() + 100, cardY(2) + h / 2);
    EXPECT_EQ(hubTestAccess::pages(*hub).mazeTab.selected(), 2);
    EXPECT_TRUE(level.calls.empty());
    // The gap between two cards leaves the selection.
    click(cardX() + 100, cardY(1) - 2);
    EXPECT_EQ(hubTestAccess::pages(*hub).mazeTab.selected(), 2);
    // START on the second card (open, not cleared): the button sits at the card's right.
    click(cardX() + 620 - 30, cardY(1) + h / 2);
    EXPECT_EQ(level.calls, (std::vector<std::string>{"level 2", "mode 9"}));
    // The preview's ENDLESS of the cleared first map.
    level.calls.clear();
    click(cardX() + 100, cardY(0) + h / 2);
    EXPECT_EQ(hubTestAccess::pages(*hub).mazeTab.selected(), 0);
    auto p = hub->computeDesktopTwoPaneLayout(620).preview;
    click(p.X + (p.W - 416) / 2 + 300, p.Y + p.H - 40);
    EXPECT_EQ(level.calls, (std::vector<std::string>{"level 1", "mode 10"}));
}

// A card scrolled partly under the list's top takes a tap on what shows of
// it; its START, cut by the list's edge, is not drawn and starts nothing.
TEST_F(MazeTab, ACardPartlyOutTakesTapsButNotOnItsCutButton) {
    const double h = mazePage::cardHeight(), T = hubTestAccess::ListTop(*hub);
    hubTestAccess::pages(*hub).mazeTab.select(3);
    hubTestAccess::scroll(*hub) = 4 + h / 2;  // the first card from T - h/2 to T + h/2
    tick();
    ASSERT_LT(cardY(0), T);
    click(cardX() + 620 - 30, T + 6);  // where its START lies, cut by the list's top
    EXPECT_EQ(hubTestAccess::pages(*hub).mazeTab.selected(), 0);
    EXPECT_TRUE(level.calls.empty());
}

TEST_F(MazeTab, DifficultyShowsStarsAndDashes) {
    // Map 1 is 0.8, map 11 is 1.5, map 30 is 5.0.
    EXPECT_EQ(hubTestAccess::pages(*hub).mazeTab.difficultyText(0), "DIFFICULTY: *----");
    EXPECT_EQ(hubTestAccess::pages(*hub).mazeTab.difficultyText(10), "DIFFICULTY: **---");
    EXPECT_EQ(hubTestAccess::pages(*hub).mazeTab.difficultyText(29), "DIFFICULTY: *****");
}

TEST_F(MazeTab, CardsAndPreviewNameTheBuiltInMaps) {
    EXPECT_EQ(hubTestAccess::pages(*hub).mazeTab.title(0), "MAZE 1: Training Grid");
    EXPECT_EQ(hubTestAccess::pages(*hub).mazeTab.gridLine(0), "GRID: 40x24");
    EXPECT_EQ(hubTestAccess::pages(*hub).mazeTab.title(29), "MAZE 30: Omega Protocol");
}

// ---- The music-level tab ----

struct tempDir {
    fs::path path;
    // One folder per process: the test runner starts tests of this file side by side.
    explicit tempDir(const std::string& name)
        : path(fs::temp_directory_path() /
               (name + "_" + std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()))) {
        fs::remove_all(path);
        fs::create_directories(path);
    }
    ~tempDir() {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
    void file(const std::string& name, size_t bytes = 0) {
        std::ofstream(path / name, std::ios::binary) << std::string(bytes, 'x');
    }
    void dir(const std::string& name) { fs::create_directories(path / name); }
};

std::vector<std::string> names(const std::vector<synFileEntry>& rows) {
    std::vector<std::string> out;
    for (const auto& r : rows) out.push_back(r.Name);
    return out;
}

TEST(SynesthesiaBrowser, ListsFoldersThenAudioFilesWithoutHiddenEntries) {
    tempDir d("hw_hub_browse");
    d.file("b.mp3", 2048);
    d.file("A.FLAC", 10);
    d.file("notes.txt");
    d.file(".hidden.mp3");
    d.file("song.m4a");
    d.dir("Zed");
    d.dir("alpha");
    d.dir(".git");
    fakeSetter setter;
    Scene hub(&setter, nullptr);
    hubTestAccess::pages(hub).synesthesiaTab.browseTo(d.path.string());
    const auto& rows = hubTestAccess::pages(hub).synesthesiaTab.browseFiles();
    EXPECT_EQ(names(rows), (std::vector<std::string>{"..", "alpha", "Zed", "A.FLAC", "b.mp3", "song.m4a"}));
    EXPECT_EQ(rows[0].Path, d.path.parent_path().string());
    EXPECT_TRUE(rows[1].IsDir);
    EXPECT_EQ(rows[3].Size, "10 B");
    EXPECT_EQ(rows[4].Size, "2.0 KB");
    EXPECT_EQ(rows[4].Path, (d.path / "b.mp3").string());

    hubTestAccess::pages(hub).synesthesiaTab.browseTo("/");
    ASSERT_FALSE(hubTestAccess::pages(hub).synesthesiaTab.browseFiles().empty());
    EXPECT_NE(hubTestAccess::pages(hub).synesthesiaTab.browseFiles().front().Name, "..");  // a root has no parent row
    hubTestAccess::pages(hub).synesthesiaTab.browseTo((d.path / "missing").string());
    EXPECT_TRUE(hubTestAccess::pages(hub).synesthesiaTab.browseFiles().empty());  // unreadable: no rows, not even ".."
}

TEST(SynesthesiaBrowser, ScrollRoomIsWhatTheRowsExceedTheBox) {
    for (auto [files, want] : {std::pair{13, 4.0}, {12, 0.0}}) {
        tempDir d("hw_hub_scroll");
        for (int i = 0; i < files - 1; ++i) d.file("t" + std::to_string(10 + i) + ".ogg");  // plus ".."
        fakeSetter setter;
        Scene hub(&setter, nullptr);
        hubTestAccess::pages(hub).synesthesiaTab.browseTo(d.path.string());
        ASSERT_EQ(hubTestAccess::pages(hub).synesthesiaTab.browseFiles().size(), size_t(files));
        EXPECT_EQ(hubTestAccess::pages(hub).synesthesiaTab.maxScroll(), want);
    }
}

TEST(SynesthesiaBrowser, TextHelpers) {
    struct sizeCase {
        uint64_t bytes;
        const char* want;
    };
    for (auto c : {sizeCase{0, "0 B"}, {1023, "1023 B"}, {1024, "1.0 KB"}, {1536, "1.5 KB"}, {1048576, "1.0 MB"},
                   {5 * 1048576 + 524288, "5.5 MB"}}) {
        EXPECT_EQ(formatFileSize(c.bytes), c.want) << c.bytes;
    }
    EXPECT_EQ(clipMessage(std::string(61, 'e'), 60), std::string(60, 'e') + "...");
    EXPECT_EQ(clipMessage(std::string(60, 'e'), 60), std::string(60, 'e'));
    // A two-byte letter across the cut is left out whole.
    EXPECT_EQ(clipMessage(std::string(59, 'e') + "\xc3\xa9" + "x", 60), std::string(59, 'e') + "...");

    // Ten units a byte: the text is cut at its separators until it fits.
    auto width = [](std::string_view s) { return 10.0 * double(s.size()); };
    struct pathCase {
        const char* name;
        const char* dir;
        const char* home;
        double maxW;
        const char* want;
    };
    const pathCase paths[] = {
        {"fits", "/home/ada/Music", "/home/ada", 1000, "~/Music"},
        // The home marker gives way to the dots first, then one folder a pass.
        {"one folder", "/home/ada/Music/rock/live", "/home/ada", 160, ".../rock/live"},
        {"two folders", "/home/ada/Music/rock/live", "/home/ada", 120, ".../live"},
        {"backslashes too", "C:\\Users\\ada\\Music\\rock", "C:\\Users\\ada", 110, "...\\rock"},
        {"nine bytes stop it", "/a/b/c/d/e", "", 10, ".../c/d/e"},
        {"no separator left", "/abcdefghijkl", "", 10, "/abcdefghijkl"},
    };
    for (const auto& c : paths) EXPECT_EQ(synDisplayPath(c.dir, c.home, width, c.maxW), c.want) << c.name;
}

TEST(SynesthesiaRead, HonoursTheCapAndTheCancellation) {
    tempDir d("hw_hub_read");
    d.file("small.wav", 3000);
    auto ok = readSynesthesiaFile(synesthesia::Background(), (d.path / "small.wav").string());
    ASSERT_TRUE(ok);
    EXPECT_EQ(ok->size(), 3000u);

    synesthesia::CancelContext cancelled;
    cancelled.Cancel();
    auto c = readSynesthesiaFile(cancelled, (d.path / "small.wav").string());
    ASSERT_FALSE(c);
    EXPECT_TRUE(c.error().Is(synesthesia::ErrCanceled()));

    // Refused from its size alone: the sparse file is never read.
    fs::resize_file((d.path / "small.wav"), uint64_t(synesthesia::maxSongFileBytes) + 1);
    auto big = readSynesthesiaFile(synesthesia::Background(), (d.path / "small.wav").string());
    ASSERT_FALSE(big);
    EXPECT_NE(big.error().Message().find("larger than"), std::string::npos);
    EXPECT_FALSE(readSynesthesiaFile(synesthesia::Background(), (d.path / "none.wav").string()));

    // The default analysis reports a read failure as the player sees it.
    auto r = analyzeSynesthesiaFile(synesthesia::Background(), (d.path / "none.wav").string());
    EXPECT_TRUE(r.err.starts_with("Read error: ")) << r.err;
    EXPECT_EQ(r.profile, nullptr);
}

// A scripted analysis: each call gets its own gate; a call returns once its
// gate opens, or once cancelled unless it ignores cancellation.
struct scriptedAnalysis {
    struct gate {
        std::atomic<bool> open{false};
        bool ignoreCancel = false;
    };
    std::vector<std::shared_ptr<gate>> gates;
    std::atomic<int> calls{0};
    std::vector<std::string> paths;
    std::mutex mu;

    std::shared_ptr<gate> next(bool ignoreCancel = false) {
        auto g = std::make_shared<gate>();
        g->ignoreCancel = ignoreCancel;
        gates.push_back(g);
        return g;
    }
    synAnalyzeFunc fn() {
        return [this](const synesthesia::Context& ctx, const std::string& path) {
            std::shared_ptr<gate> g;
            {
                std::lock_guard lock(mu);
                g = gates[size_t(calls++)];
                paths.push_back(path);
            }
            while (!g->open.load() && (g->ignoreCancel || !ctx.Err())) std::this_thread::yield();
            synAnalysisResult r;
            if (ctx.Err() && !g->ignoreCancel) return r;
            r.profile = std::make_shared<synesthesia::SongProfile>();
            r.profile->BPM = 128, r.profile->Duration = 200, r.profile->OverallEnergy = 0.5;
            r.profile->Key = {9, true};
            r.profile->OriginalData.resize(16);
            r.level = std::make_shared<data::LevelDef>(data::GetLevel(2));
            r.waves.resize(8);
            return r;
        };
    }
};

class SynesthesiaTab : public HubTest {
public:
    void SetUp() override {
        HubTest::SetUp();
        if (IsSkipped()) return;
        music.file("first.mp3", 100);
        music.file("second.ogg", 100);
        hubTestAccess::pages(*hub).synesthesiaTab.analyze = analysis.fn();
        save.complete(1);  // the page's gate
        hub->OnEnter();
        hub->activateSidebarGroup(GroupExperimental);
        key(44 + 2);  // SYNESTHESIA is the third EXPERIMENTAL card
        tick(13);
        ASSERT_EQ(hubTestAccess::ActiveTab(*hub), TabSynesthesia);
        hubTestAccess::pages(*hub).synesthesiaTab.browseTo(music.path.string());
        level.calls.clear();
    }
    void TearDown() override {
        if (hub) {
            for (auto& g : analysis.gates) g->open = true;
            hub.reset();
        }
        HubTest::TearDown();
    }
    // Row r of the listing (row 0 is "..").
    void tapRow(int r) {
        double P = (1920 - 700) / 2.0, T = hubTestAccess::ListTop(*hub) + 10;
        click(P + 100, T + 80 + 28 * r + 14);
    }
    // Ticks until the condition holds, for at most ten seconds: the worker
    // runs on its own thread, however busy the machine is.
    bool tickUntil(const std::function<bool()>& cond) {
        auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!cond() && std::chrono::steady_clock::now() < end) {
            tick();
            std::this_thread::yield();
        }
        return cond();
    }
    tempDir music{"hw_hub_music"};
    scriptedAnalysis analysis;
};

TEST_F(SynesthesiaTab, AnalysesAChosenFileAndPlaysItsLevel) {
    auto g = analysis.next();
    tapRow(1);
    EXPECT_TRUE(hubTestAccess::pages(*hub).synesthesiaTab.analyzing());
    EXPECT_EQ(hubTestAccess::pages(*hub).synesthesiaTab.filePath(), (music.path / "first.mp3").string());
    g->open = true;
    ASSERT_TRUE(tickUntil([&] { return !hubTestAccess::pages(*hub).synesthesiaTab.analyzing(); }));
    EXPECT_TRUE(hubTestAccess::pages(*hub).synesthesiaTab.profile() != nullptr);
    EXPECT_TRUE(hubTestAccess::pages(*hub).synesthesiaTab.level() != nullptr);

    double P = (1920 - 700) / 2.0;
    click(P + 500, hubTestAccess::ListTop(*hub) + 560);
    EXPECT_EQ(level.calls, (std::vector<std::string>{"level 1", "mode 11"}));
    EXPECT_EQ(setter.requests, std::vector<int64_t>{3});

    // Leaving the hub drops the result but keeps the chosen file.
    hub->OnExit();
    EXPECT_FALSE(hubTestAccess::pages(*hub).synesthesiaTab.profile() != nullptr);
    EXPECT_EQ(hubTestAccess::pages(*hub).synesthesiaTab.filePath(), (music.path / "first.mp3").string());
}

TEST_F(SynesthesiaTab, ANewChoiceCancelsTheRunningAnalysis) {
    analysis.next();  // the first never opens: only cancellation ends it
    auto second = analysis.next();
    tapRow(1);
    tapRow(2);  // waits for the first to stop, then starts the second
    EXPECT_EQ(hubTestAccess::pages(*hub).synesthesiaTab.filePath(), (music.path / "second.ogg").string());
    EXPECT_EQ(hubTestAccess::pages(*hub).synesthesiaTab.retiredWorkers(), 0u);
    second->open = true;
    ASSERT_TRUE(tickUntil([&] { return !hubTestAccess::pages(*hub).synesthesiaTab.analyzing(); }));
    EXPECT_TRUE(hubTestAccess::pages(*hub).synesthesiaTab.profile() != nullptr);
    EXPECT_EQ(analysis.paths.size(), 2u);
}

TEST_F(SynesthesiaTab, AWorkerThatWillNotStopIsLeftBehindWithinTheTimeOut) {
    hubTestAccess::pages(*hub).synesthesiaTab.stopTimeout = std::chrono::milliseconds(20);
    auto stuck = analysis.next(true);
    auto second = analysis.next();
    tapRow(1);
    tapRow(2);  // the first ignores the cancel: the tap returns after the time-out
    EXPECT_EQ(hubTestAccess::pages(*hub).synesthesiaTab.retiredWorkers(), 1u);
    EXPECT_TRUE(hubTestAccess::pages(*hub).synesthesiaTab.analyzing());
    stuck->open = true;
    second->open = true;
    ASSERT_TRUE(tickUntil([&] { return !hubTestAccess::pages(*hub).synesthesiaTab.analyzing(); }));
    // Only the second analysis can be shown; the stuck one's result is dropped.
    EXPECT_TRUE(hubTestAccess::pages(*hub).synesthesiaTab.profile() != nullptr);
    hubTestAccess::pages(*hub).synesthesiaTab.release();
    EXPECT_TRUE(tickUntil([&] {
        hubTestAccess::pages(*hub).synesthesiaTab.stopAnalysisWorker();
        return hubTestAccess::pages(*hub).synesthesiaTab.retiredWorkers() == 0;
    }));
}

TEST_F(SynesthesiaTab, AFailedAnalysisShowsItsError) {
    hubTestAccess::pages(*hub).synesthesiaTab.analyze = [](const synesthesia::Context&, const std::string&) {
        synAnalysisResult r;
        r.err = "Analysis error: decode audio: unsupported audio format: .mp3!";
        return r;
    };
    tapRow(1);
    ASSERT_TRUE(tickUntil([&] { return !hubTestAccess::pages(*hub).synesthesiaTab.analyzing(); }));
    EXPECT_EQ(hubTestAccess::pages(*hub).synesthesiaTab.analyzeError(),
              "Analysis error: decode audio: unsupported audio format: .mp3!");
    // 61 bytes: the first 60 and dots.
    EXPECT_EQ(hubTestAccess::pages(*hub).synesthesiaTab.analyzeErrorShown(),
              "Analysis error: decode audio: unsupported audio format: .mp3...");
    EXPECT_FALSE(hubTestAccess::pages(*hub).synesthesiaTab.profile() != nullptr);
    // A folder row browses into it.
    tapRow(0);
    EXPECT_EQ(hubTestAccess::pages(*hub).synesthesiaTab.browseDirectory(), music.path.parent_path().string());
}

TEST_F(SynesthesiaTab, AnAnalysisThatThrowsShowsAnError) {
    hubTestAccess::pages(*hub).synesthesiaTab.analyze = [](const synesthesia::Context&,
                                                           const std::string&) -> synAnalysisResult {
        throw std::length_error("vector::_M_default_append");
    };
    tapRow(1);
    ASSERT_TRUE(tickUntil([&] { return !hubTestAccess::pages(*hub).synesthesiaTab.analyzing(); }));
    EXPECT_EQ(hubTestAccess::pages(*hub).synesthesiaTab.analyzeError(), "Analysis error: vector::_M_default_append");
    EXPECT_FALSE(hubTestAccess::pages(*hub).synesthesiaTab.profile() != nullptr);
}

// The folder line is the accent in full over the face (at alpha 180 a short
// path read under 3:1), and a row the box's bottom cuts is drawn whole: the
// list is not clipped.
TEST_F(SynesthesiaTab, FolderLineAndACutLastRow) {
    for (int i = 0; i < 20; ++i) music.file("t" + std::to_string(10 + i) + ".mp3", 10);
    hubTestAccess::pages(*hub).synesthesiaTab.browseTo(music.path.string());
    input.wheel = -1;  // one notch: 20 pixels down
    tick();
    input.wheel = 0;
    ASSERT_EQ(hubTestAccess::pages(*hub).synesthesiaTab.browseScroll(), 20);
    const std::vector<std::uint8_t> px = picturePixels(1920, 1080);
    if (px.empty()) GTEST_SKIP() << "no drawing context";
    auto at = [&](int x, int y, int c) { return int(px[(size_t(y) * 1920 + size_t(x)) * 4 + size_t(c)]); };
    const int P = (1920 - 700) / 2, T = int(hubTestAccess::ListTop(*hub)) + 10;
    const RGBA A = tabAccentColor(TabSynesthesia);
    const int a[3] = {A.R, A.G, A.B};
    // The strongest pixel of the path's text in the accent's brightest channel,
    // right of the ".." row the scroll lifts over the line's start, from the
    // folder's fixed name on: its stems reach full cover, where the digits
    // the temporary folder's name ends in vary from run to run.
    const int c = a[0] >= a[1] && a[0] >= a[2] ? 0 : a[1] >= a[2] ? 1 : 2;
    const int bg = at(P + 10, T + 70, c);
    int top = 0;
    for (int y = T + 62; y < T + 80; ++y)
        for (int x = P + 70; x < P + 400; ++x) top = std::max(top, at(x, y, c));
    // The small face's strokes stop a little short of full cover at their
    // peak; alpha 180 would read about 57 below.
    EXPECT_NEAR(top, a[c], 16);
    EXPECT_GT(top, bg + (a[c] - bg) * 180 / 255 + 16);
    // Row 13 starts 16 pixels above the box's 360-pixel end: its name is drawn.
    const int Y = T + 80, rowTop = Y + 28 * 13 - 20;
    int lit = 0;
    for (int y = rowTop + 6; y < Y + 360; ++y)
        for (int x = P + 16 + 32; x < P + 16 + 120; ++x) lit += at(x, y, 0) + at(x, y, 1) + at(x, y, 2) > 300 ? 1 : 0;
    EXPECT_GT(lit, 10);
}


TEST(PhoneSynesthesiaWords, TempoEnergyAndKey) {
    struct tempo {
        double bpm;
        std::string_view want;
    };
    for (auto [bpm, want] : {tempo{59.9, "Largo"}, {60, "Adagio"}, {119.9, "Moderato"}, {120, "Allegro"},
                             {169.9, "Vivace"}, {170, "Presto"}})
        EXPECT_EQ(synTempoWord(bpm), want) << bpm;
    for (auto [e, want] : {tempo{0.249, "Ambient"}, {0.25, "Moderate"}, {0.45, "Intense"}, {0.65, "Extreme"}})
        EXPECT_EQ(synEnergyWord(e), want) << e;
    EXPECT_EQ(synKeyText(13, false), "C# Major");
    EXPECT_EQ(synKeyText(9, true), "A Minor");
    EXPECT_EQ(synKeyText(-1, false), "B Major");
}

// The same tab on the phone class: the browser and preview pages.
class PhoneSynesthesia : public SynesthesiaTab {
public:
    void SetUp() override {
        SynesthesiaTab::SetUp();
        if (IsSkipped()) return;
        game::InitScreenClass(game::ScreenClassPhone);
        game::InitLayout();
        tick();
    }
    void TearDown() override {
        restoreDesktopLayout();
        SynesthesiaTab::TearDown();
    }
    const phonePageSpec& spec() {
        return *hub->phone().modes().spec(TabSynesthesia, hub->pageHub(), hub->stages()).first;
    }
    std::string page() { return *hub->phone().modes().spec(TabSynesthesia, hub->pageHub(), hub->stages()).second; }
    const phonePageRow* row(std::string_view title) {
        for (const auto& r : spec().Rows)
            if (r.Title == title) return &r;
        return nullptr;
    }
    // At 1280 by 720 with the phone's insets, at 100 % and 150 %.
    void phonePicture(const std::string& name) {
        constexpr int W = 1280, H = 720;
        auto& l = game::Layout();
        l.SafeInsetLeft = 44, l.SafeInsetRight = 44, l.SafeInsetTop = 20, l.SafeInsetBottom = 34;
        auto scene = drovik::NewImage(W, H), layer = drovik::NewImage(W, H), finalImg = drovik::NewImage(W, H);
        ui::PrepareCrispUIResources(layer.get());
        input.x = input.y = -100;
        for (int scale : {100, 150}) {
            ui::SetUIScalePercent(scale);
            tick(2);
            ASSERT_TRUE(drovik::testgl::frame([&] {
                hub->settleForPicture();
                rendertesting::composeCrispFrame(scene.get(), layer.get(), finalImg.get(),
                                                 {0x0808, 0x0c0c, 0x1414, 0xffff}, [&] { hub->Draw(scene.get()); });
            }));
            const std::string n = scale == 100 ? name : name + "_150";
            rendertesting::golden::expectGolden(HW_GOLDEN_DIR, n.c_str(), drovik::testgl::pixels(finalImg.get()), W,
                                                H, {rendertesting::golden::Count::Channels, 200});
        }
        ui::SetUIScalePercent(100);
    }
};

TEST_F(PhoneSynesthesia, TrackPreviewPicture) {
    auto g = analysis.next();
    g->open = true;
    hub->phone().modes().activate(TabSynesthesia, hub->pageHub(), hub->stages(), "syn:file:1");
    ASSERT_TRUE(tickUntil([&] { return !hubTestAccess::pages(*hub).synesthesiaTab.analyzing(); }));
    hub->phone().modes().activate(TabSynesthesia, hub->pageHub(), hub->stages(), "syn:review");
    phonePicture("phone_synesthesia_preview");
}

TEST_F(PhoneSynesthesia, BrowseAnalyseReviewAndBack) {
    EXPECT_EQ(spec().Title, "SYNESTHESIA");
    EXPECT_FALSE(spec().Focused);
    EXPECT_EQ(page(), "syn:files:" + music.path.string());
    ASSERT_NE(row("LOCAL AUDIO FILES"), nullptr);
    EXPECT_EQ(row("LOCAL AUDIO FILES")->Body, music.path.string());
    EXPECT_EQ(row("first.mp3")->ID, "syn:file:1");
    EXPECT_EQ(row("..")->Meta, "Folder \u2022 Tap to open");
    EXPECT_EQ(row("first.mp3")->Meta, "Audio file \u2022 Tap to analyze");
    for (auto bad : {"syn:file:9", "syn:file:-1", "syn:file:1x", "syn:play", "syn:review"})
        hub->phone().modes().activate(TabSynesthesia, hub->pageHub(), hub->stages(), bad);
    EXPECT_FALSE(hubTestAccess::pages(*hub).synesthesiaTab.analyzing());

    auto g = analysis.next();
    hub->phone().modes().activate(TabSynesthesia, hub->pageHub(), hub->stages(), "syn:file:1");
    ASSERT_TRUE(hubTestAccess::pages(*hub).synesthesiaTab.analyzing());
    tick();
    ASSERT_NE(row("ANALYZING AUDIO"), nullptr);
    EXPECT_EQ(row("ANALYZING AUDIO")->Body, "first.mp3");
    EXPECT_TRUE(row("first.mp3")->Selected);
    EXPECT_FALSE(row("..")->Selected);
    ASSERT_EQ(spec().Actions.size(), 1u);
    EXPECT_EQ(spec().Actions[0].ID, "syn:cancel");
    g->open = true;
    ASSERT_TRUE(tickUntil([&] { return !hubTestAccess::pages(*hub).synesthesiaTab.analyzing(); }));
    ASSERT_NE(row("READY"), nullptr) << "the poll runs before the page";
    hub->phone().modes().activate(TabSynesthesia, hub->pageHub(), hub->stages(), "syn:review");
    EXPECT_EQ(spec().Title, "TRACK PREVIEW");
    EXPECT_TRUE(spec().Focused);
    EXPECT_EQ(page(), "syn:preview:" + (music.path / "first.mp3").string());
    EXPECT_EQ(spec().Rows[0].Body, "0 waves \u2022 Intense difficulty\n128 BPM (Allegro) \u2022 A Minor \u2022 200 seconds");
    EXPECT_EQ(spec().Rows[1].PreviewHeight, 160);
    // Back to the browser, not out of the tab.
    hub->phone().modes().activate(TabSynesthesia, hub->pageHub(), hub->stages(), "back");
    EXPECT_EQ(spec().Title, "SYNESTHESIA");
    EXPECT_EQ(hubTestAccess::ActiveTab(*hub), TabSynesthesia);
    hub->phone().modes().activate(TabSynesthesia, hub->pageHub(), hub->stages(), "syn:review");
    hub->phone().modes().activate(TabSynesthesia, hub->pageHub(), hub->stages(), "syn:play");
    EXPECT_EQ(level.calls, (std::vector<std::string>{"level 1", "mode 11"}));
    EXPECT_EQ(setter.requests, std::vector<int64_t>{3});
    // Leaving drops the level but keeps the preview flag: the browser shows,
    // and the first back only clears the flag.
    hub->OnExit();
    EXPECT_EQ(spec().Title, "SYNESTHESIA");
    hub->phone().modes().activate(TabSynesthesia, hub->pageHub(), hub->stages(), "back");
    EXPECT_EQ(hubTestAccess::ActiveTab(*hub), TabSynesthesia);
}

TEST_F(PhoneSynesthesia, ANewListingOfTheSameFolderShowsItsRows) {
    ASSERT_NE(row("second.ogg"), nullptr);
    // As many rows as before, in storage the listing reuses: only the new
    // listing itself tells the page its rows changed.
    std::filesystem::rename(music.path / "second.ogg", music.path / "third.ogg");
    hubTestAccess::pages(*hub).synesthesiaTab.browseTo(music.path.string());
    EXPECT_EQ(row("second.ogg"), nullptr);
    ASSERT_NE(row("third.ogg"), nullptr);
    EXPECT_EQ(row("third.ogg")->ID, "syn:file:2");
}

TEST_F(PhoneSynesthesia, AFailedAnalysisOffersRetry) {
    int calls = 0;
    hubTestAccess::pages(*hub).synesthesiaTab.analyze = [&calls](const synesthesia::Context&, const std::string&) {
        ++calls;
        synAnalysisResult r;
        r.err = "Analysis error: decode audio";
        return r;
    };
    hub->phone().modes().activate(TabSynesthesia, hub->pageHub(), hub->stages(), "syn:file:2");
    ASSERT_TRUE(tickUntil([&] { return !hubTestAccess::pages(*hub).synesthesiaTab.analyzing(); }));
    const auto* err = row("AUDIO COULD NOT BE READ");
    ASSERT_NE(err, nullptr);
    EXPECT_EQ(err->Body, "Analysis error: decode audio");
    EXPECT_EQ(err->Meta, "Choose another file or retry.");
    ASSERT_EQ(spec().Actions.size(), 1u);
    EXPECT_TRUE(spec().Actions[0].Enabled);
    hub->phone().modes().activate(TabSynesthesia, hub->pageHub(), hub->stages(), "syn:retry");
    ASSERT_TRUE(tickUntil([&] { return !hubTestAccess::pages(*hub).synesthesiaTab.analyzing(); }));
    EXPECT_EQ(calls, 2);
    // A folder: browse into it.
    hub->phone().modes().activate(TabSynesthesia, hub->pageHub(), hub->stages(), "syn:file:0");
    EXPECT_EQ(hubTestAccess::pages(*hub).synesthesiaTab.browseDirectory(), music.path.parent_path().string());
    EXPECT_EQ(row("LOCAL AUDIO FILES")->Body, music.path.parent_path().string());
}

}  // namespace
}  // namespace hw::stageselect
