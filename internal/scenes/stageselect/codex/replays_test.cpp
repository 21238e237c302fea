/*
 * Runs the page inside a whole hub scene against real files, and checks its state, the files on
 * disk, the recordings handed on and the texts of a drawn frame. The fixture pins the clock and
 * the time zone, so dates, trash names and purge limits can be written out as constants. Folder
 * and clock are set before the hub is entered; a test that wants another folder sets it before
 * opening the page. Parsing happens on drawing or watching, so where a test draws is part of what
 * it checks.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>

#include "internal/core/format.hpp"
#include "internal/data/levels.hpp"
#include "internal/render/testing/crisp_frame.hpp"
#include "internal/render/testing/golden.hpp"
#include "internal/replay/format.hpp"
#include "internal/replay/recorder.hpp"
#include "internal/save/ledger.hpp"
#include "internal/scenes/stageselect/hub_rig_test.hpp"
#include "internal/scenes/stageselect/wiring.hpp"

// The REPLAYS tab over a folder that Python wrote: good recordings, a
// damaged one, an oversized one, a FIFO and names that are not replays.

namespace hw::stageselect {
namespace {

using namespace testing;
namespace fs = std::filesystem;

constexpr int replaysTestW = 1920, replaysTestH = 1080, replaysTestKeyEnter = 54;
constexpr int replaysTestKeyArrowDown = 28, keyArrowRight = 30, replaysTestKeyArrowUp = 31, keyDelete = 42;
// Mar 05, 2026 7:09 PM in UTC, the date text that a test below expects.
constexpr int64_t newest = 1772737740;  // the fixture's newest recording
constexpr int64_t day = 24 * 3600;

// Takes the place of the gameplay scene and, in one test, of the versus viewer. It ignores all
// settings and keeps each recording it is given, so an empty list proves that nothing was handed
// over.
struct replayPlayer final : LevelSetter, replayDataSetter {
    std::vector<std::vector<uint8_t>> played;
    void SetChallenge(std::string_view) override {}
    void SetDifficulty(int64_t) override {}
    void SetEndlessGate(int64_t, int64_t) override {}
    void SetGauntlet(std::string_view, int64_t) override {}
    void SetLevel(int64_t) override {}
    void SetMode(int64_t) override {}
    void SetReplayData(std::vector<uint8_t> b) override { played.push_back(std::move(b)); }
};

// Each test gets a freshly written folder and its own hub. The folder, the clock value and the
// player are members, so a test can compare them with what the page did.
class Replays : public HubTest {
public:
    void SetUp() override {
        HubTest::SetUp();
        // The base may decide to skip; the folder and the scene are then not built.
        if (IsSkipped()) return;
        // Stays empty if TZ was not set, so that TearDown can tell restoring a value from removing
        // the variable.
        if (const char* tz = std::getenv("TZ")) oldTZ = tz;
        ::setenv("TZ", "UTC", 1);
        ::tzset();
        // The process id keeps test processes running side by side out of each other's folder; the
        // removal below clears what an earlier run with the same id left.
        dir = fs::temp_directory_path() / ("hw_hub_replays_" + std::to_string(::getpid()));
        fs::remove_all(dir);
        // The quotes keep a temporary path with spaces in it together as one argument.
        const std::string cmd = "python3 " HW_GOLDEN_DIR "/replay_fixture.py '" + dir.string() + "'";
        // A failing script ends the setup here, and the test body is then not run.
        ASSERT_EQ(std::system(cmd.c_str()), 0);
        save::Manager::Options o;
        o.Ledgers = save::NewContentLedgerNormalizers();
        profile = save::Manager::newManagerWithDir("", true, o);
        profile->LoadProfileFixture(save::defaultPlayerData());
        view = std::make_unique<saveView>(profile);
        hub = std::make_unique<Scene>(&setter, &player, &input);
        hub->SetSaveManager(view.get());
        hub->SetAudioManager(&audio);
        hub->SetActions(&actions);
        // Set before OnEnter, so that entering the hub cannot make the page read the profile's own
        // folder.
        hubTestAccess::pages(*hub).replaysTab.dir = dir;
        // Reads the member on each call, so the page follows the fixture's value rather than a
        // copy of it.
        hubTestAccess::pages(*hub).replaysTab.clock = [this] { return now; };
        // Keeps the pointer outside the window, so no row or button is drawn as hovered.
        input.x = input.y = -100;
        hub->OnEnter();
    }
    void TearDown() override {
        // The hub belongs to the base class and would outlive this class's members, yet it holds
        // pointers to player and view. It therefore has to go first, while they still exist.
        hub.reset();
        fs::remove_all(dir);
        if (oldTZ) {
            ::setenv("TZ", oldTZ->c_str(), 1);
        } else {
            ::unsetenv("TZ");
        }
        ::tzset();
        HubTest::TearDown();
    }
    // Opens the page the way a player does, by sidebar group and key. The check at the end is
    // fatal only to this helper: the calling test goes on after a failure.
    void openReplays() {
        hub->activateSidebarGroup(GroupCodex);
        tick(13);
        key(44 + 5);
        tick(13);
        ASSERT_EQ(hubTestAccess::ActiveTab(*hub), TabReplays);
    }
    // The file names in list order, which is the order the page draws them in.
    std::vector<std::string> names() {
        std::vector<std::string> out;
        for (const auto& r : hubTestAccess::pages(*hub).replaysTab.files()) out.push_back(r.Filename);
        return out;
    }
    // Draws a real frame. Tests also call it for its side effect: the rows it shows get parsed.
    void draw() {
        auto img = drovik::NewImage(replaysTestW, replaysTestH);
        ASSERT_TRUE(drovik::testgl::frame([&] { hub->Draw(img.get()); }));
    }
    // The texts one drawn frame holds.
    std::set<std::string> drawnTexts() {
        ui::LayoutCheck check;
        // Collects the texts of the frame by way of a layout check. The set drops repeats, so it
        // tells whether a text was drawn but not how often.
        layoutCheckFrame(check, replaysTestW, replaysTestH, [&](drovik::Image* img) { hub->Draw(img); });
        std::set<std::string> out;
        // Copied into strings, because check is gone once this returns.
        for (const auto& t : check.Texts()) out.insert(std::string(t.text));
        return out;
    }

    std::optional<std::string> oldTZ;
    fs::path dir;
    // One day after the newest recording, and constant, so trash names and ages do not depend on
    // when the test runs.
    int64_t now = newest + day;
    replayPlayer player;
    std::shared_ptr<save::Manager> profile;
    std::unique_ptr<saveView> view;
};

TEST_F(Replays, ListsPlainReplaysNewestFirstAndParsesWhatIsDrawn) {
    openReplays();
    const auto& r = hubTestAccess::pages(*hub).replaysTab;
    std::vector<std::string> want;
    // Twenty-one good recordings plus the two bad ones make 23 rows: a full page of 20 and a
    // second page of 3.
    for (int i = 0; i <= 20; ++i) want.push_back(hw::Sprintf("run_%02d.hwrp", int64_t(i)));
    want.push_back("damaged.hwrp");  // equal times: by name
    want.push_back("oversized.hwrp");
    EXPECT_EQ(names(), want) << "the FIFO, the upper-case name and the folder are left out";
    EXPECT_EQ(r.pages(), 2);
    EXPECT_EQ(r.rowsOnPage(), 20);
    // Parses rows of the first page only, which the checks on rows 0 to 2 and on row 21 rely on.
    draw();
    struct Case {
        size_t row;
        std::string level, mode, duration;
    };
    // Row 0 has a named level, row 1 a level and mode without a name, and row 2 a level number
    // this build does not list, so no name follows it. "60:00" shows that minutes run past 59 with
    // no hour field.
    const Case cases[] = {
        {0, "STAGE 1 - " + data::Levels().at(1).Name, "CAMPAIGN", "2:05"},
        {1, "UNKNOWN", "UNKNOWN", "0:59"},
        {2, "STAGE 99", "VERSUS", "60:00"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        const auto& row = r.files()[c.row];
        ASSERT_TRUE(row.parsed);
        ASSERT_FALSE(row.ParseErr.has_value()) << row.ParseErr->Message();
        ASSERT_NE(row.Header, nullptr);
        EXPECT_EQ(hubTestAccess::pages(*hub).replaysTab.levelName(*row.Header), c.level);
        EXPECT_EQ(replayModeLabel(row.Header->GameMode), c.mode);
        EXPECT_EQ(formatReplayDuration(row.Summary->DurationSec), c.duration);
    }
    EXPECT_EQ(replayCountLabel(int64_t(r.files().size())), "23 replays");
    EXPECT_EQ(replayCountLabel(1), "1 replays") << "one form for every count";
    // Index 21 is the second row of the second page, which has not been drawn yet.
    EXPECT_FALSE(r.files()[21].parsed) << "rows of another page are not read";
    key(keyArrowRight);
    EXPECT_EQ(hubTestAccess::pages(*hub).replaysTab.page(), 1);
    EXPECT_EQ(hubTestAccess::pages(*hub).replaysTab.rowsOnPage(), 3);
    // A second press on the last page must change nothing: the page neither wraps nor runs past
    // the end.
    key(keyArrowRight);
    EXPECT_EQ(hubTestAccess::pages(*hub).replaysTab.page(), 1);
    // Only now are the two bad files looked at, and each has to end with an error.
    draw();
    EXPECT_TRUE(r.files()[21].ParseErr.has_value());
    EXPECT_TRUE(r.files()[22].ParseErr.has_value()) << "the oversized file is refused unread";
}

// The FIFO is refused at once, not waited on, even when asked for by path.
TEST_F(Replays, AFifoUnderAReplaysNameIsRefusedWithoutWaiting) {
    // Opening a FIFO for reading normally waits until someone opens it for writing, and nobody
    // does here.
    auto t0 = std::chrono::steady_clock::now();
    auto b = readReplayFile((dir / "fifo.hwrp").string(), replayFileSizeCap);
    EXPECT_FALSE(b.has_value());
    // Built by hand, since the listing leaves the FIFO out and would never supply such a row.
    replayFileInfo row;
    row.FilePath = (dir / "fifo.hwrp").string();
    ensureReplayParsed(row);
    EXPECT_TRUE(row.ParseErr.has_value());
    // A wide limit: it separates refusing from waiting and is not meant to measure speed.
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(30));
    auto big = readReplayFile((dir / "oversized.hwrp").string(), replayFileSizeCap);
    ASSERT_FALSE(big.has_value());
    // The message has to name the size, which tells the size limit from a failure to parse the
    // contents.
    EXPECT_NE(big.error().Message().find("larger than"), std::string::npos);
}

// Escape with the delete armed cancels the delete and stays on the page: it
// neither drills out to the CODEX grid nor leaves the hub.
TEST_F(Replays, EscapeCancelsAnArmedDeleteOnly) {
    openReplays();
    key(keyDelete);
    ASSERT_TRUE(hubTestAccess::pages(*hub).replaysTab.deleteArmed());
    // One Escape press arrives twice, as a raw key and as the cancel action. The page reacts to
    // the key and must claim the action, or the hub would drill out in the same tick.
    input.pressed = {keyEscape};
    press(ActionCancel);
    tick(13);
    EXPECT_FALSE(hubTestAccess::pages(*hub).replaysTab.deleteArmed());
    EXPECT_EQ(hubTestAccess::ActiveTab(*hub), TabReplays);
    EXPECT_FALSE(hubTestAccess::codexGrid(*hub));
    // No scene was requested, so the hub was not left.
    EXPECT_TRUE(setter.requests.empty());
    EXPECT_TRUE(fs::exists(dir / "run_00.hwrp"));
    // Only the action is sent this time. With nothing armed the page claims nothing, so the hub
    // acts on it.
    press(ActionCancel);  // unarmed, Escape drills out as ever
    tick(13);
    EXPECT_TRUE(hubTestAccess::codexGrid(*hub));
}

TEST_F(Replays, DeleteTakesTwoPressesAndKeepsTheWriteTimeInTheTrash) {
    openReplays();
    // Taken before the delete, to compare with the file in the trash afterwards.
    const auto before = fs::last_write_time(dir / "run_00.hwrp");
    key(keyDelete);
    EXPECT_TRUE(hubTestAccess::pages(*hub).replaysTab.deleteArmed());
    key(replaysTestKeyArrowDown);  // disarms and moves
    EXPECT_FALSE(hubTestAccess::pages(*hub).replaysTab.deleteArmed());
    EXPECT_EQ(hubTestAccess::pages(*hub).replaysTab.selected(), 1);
    // Back to the first row, so that the two presses below delete run_00 and not its neighbour.
    key(replaysTestKeyArrowUp);
    key(keyDelete);
    key(keyDelete);
    EXPECT_FALSE(hubTestAccess::pages(*hub).replaysTab.deleteArmed());
    // The trash name is the time of deletion, an underscore and the old name; the fixed clock
    // makes it predictable.
    const fs::path trashed = dir / ".trash" / (std::to_string(now) + "_run_00.hwrp");
    ASSERT_TRUE(fs::exists(trashed));
    EXPECT_FALSE(fs::exists(dir / "run_00.hwrp"));
    EXPECT_EQ(fs::last_write_time(trashed), before);
    EXPECT_EQ(names().front(), "run_01.hwrp");
    EXPECT_EQ(hubTestAccess::pages(*hub).replaysTab.files().size(), 22u);

    // The last row of the second page: deleting it returns to the first.
    hubTestAccess::pages(*hub).replaysTab.files().resize(21);
    // After the first delete the list is run_01 to run_20 followed by the damaged file. Cut to 21
    // rows, page 1 holds just that last one, at index 20. Deleting it leaves 20 rows, which is one
    // page.
    hubTestAccess::pages(*hub).replaysTab.select(1, 0);
    hubTestAccess::pages(*hub).replaysTab.deleteSelected();
    EXPECT_EQ(hubTestAccess::pages(*hub).replaysTab.page(), 0);
    EXPECT_EQ(hubTestAccess::pages(*hub).replaysTab.pages(), 1);
}

// The purge goes by when a file was written (the trash keeps that time), not
// by the deletion time in its name; and it runs with the tab's load.
TEST_F(Replays, PurgeGoesByTheWriteTimeTheTrashKeeps) {
    const fs::path trash = dir / ".trash";
    fs::create_directories(trash);
    struct Case {
        std::string name;
        int64_t writtenDaysAgo;
        bool kept;
    };
    // Names and write times contradict each other on purpose. The first was deleted a minute ago
    // by its name but written 31 days ago, and goes; the second was deleted 31 days ago by its
    // name but written 29 days ago, and stays. The ages 31 and 29 lie on either side of the limit,
    // and names without a time are judged alike.
    const Case cases[] = {
        {std::to_string(now - 60) + "_deleted_a_minute_ago.hwrp", 31, false},
        {std::to_string(now - 31 * day) + "_deleted_long_ago.hwrp", 29, true},
        {"no_prefix.hwrp", 31, false},
        {"recent_no_prefix.hwrp", 1, true},
    };
    for (const auto& c : cases) {
        // The temporary stream closes at the end of this statement, so no late write can replace
        // the time set below.
        std::ofstream(trash / c.name) << "x";
        const auto t = std::chrono::system_clock::from_time_t(std::time_t(now - c.writtenDaysAgo * day));
        fs::last_write_time(trash / c.name, std::chrono::file_clock::from_sys(t));
    }
    // The purge is not called by the test: opening the page has to run it.
    openReplays();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(fs::exists(trash / c.name), c.kept);
    }
}

TEST_F(Replays, WatchingHandsTheBytesOverAndRefusesBrokenOrLegacyFiles) {
    openReplays();
    // The page opens with row 0 selected, which is run_00.
    hubTestAccess::pages(*hub).replaysTab.watchSelected(hub->pageHub());
    ASSERT_EQ(player.played.size(), 1u);
    // The player gets the file as it lies on disk, byte count for byte count, not a decoded form.
    EXPECT_EQ(player.played[0].size(), size_t(fs::file_size(dir / "run_00.hwrp")));
    EXPECT_EQ(setter.requests, (std::vector<int64_t>{game::SceneGameplay}));
    hubTestAccess::pages(*hub).replaysTab.select(0, 1);  // game mode 7
    hubTestAccess::pages(*hub).replaysTab.watchSelected(hub->pageHub());
    // Index 1 * 20 + 1 = 21. This row was never drawn, so watching has to parse it itself to find
    // the damage.
    hubTestAccess::pages(*hub).replaysTab.select(1, 1);  // damaged
    hubTestAccess::pages(*hub).replaysTab.watchSelected(hub->pageHub());
    // Both counts are still 1, so neither refused file reached the player or asked for a scene.
    EXPECT_EQ(player.played.size(), 1u);
    EXPECT_EQ(setter.requests.size(), 1u);
}

// A file that parses but names a stage, a mode or a hero this build lacks is
// listed with its reason, not as a damaged file, and ENTER on it says why it
// does not play instead of handing it to the gameplay scene.
TEST_F(Replays, AHeaderNamingWhatDoesNotExistShowsItsReason) {
    const fs::path ghosts = dir / "ghosts";
    fs::create_directories(ghosts);
    // Each case gets one field wrong and leaves the others usable, so the reason can only come
    // from that field.
    const struct {
        const char* name;
        int64_t level, mode;
        const char* hero;
        const char* reason;
    } cases[] = {
        {"a_stage.hwrp", 9999, 0, "", "replay names stage 9999, which does not exist"},
        {"b_mode.hwrp", 1, 77, "", "replay names game mode 77, which does not exist"},
        {"c_hero.hwrp", 1, 0, "hero_nobody", "replay names hero \"hero_nobody\", which does not exist"},
    };
    for (const auto& c : cases) {
        replay::Header h;
        h.LevelNum = c.level, h.GameMode = c.mode, h.HeroID = c.hero;
        // The recorder writes a complete file, so the row parses and fails only on what its header
        // names.
        auto file = replay::NewRecorderWithCapacity(1, 1, h)->Finalize(replay::Summary{});
        ASSERT_TRUE(file);
        std::ofstream(ghosts / c.name, std::ios::binary).write(reinterpret_cast<const char*>(file->data()),
                                                               std::streamsize(file->size()));
    }
    // Equal write times: by name.
    const auto when = fs::file_time_type::clock::now();
    // Equal times make the order go by name, so row i of the page is cases[i]; the a, b and c
    // prefixes see to that.
    for (const auto& c : cases) fs::last_write_time(ghosts / c.name, when);
    // Set before the page is opened, so that opening it lists this folder.
    hubTestAccess::pages(*hub).replaysTab.dir = ghosts;
    openReplays();
    auto& tab = hubTestAccess::pages(*hub).replaysTab;
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].name);
        tab.select(0, int(i));
        // Enter parses the row before judging it, so the row's fields can be checked below before
        // any frame is drawn.
        key(replaysTestKeyEnter);
        EXPECT_TRUE(player.played.empty());
        const auto& row = tab.files().at(i);
        EXPECT_FALSE(row.ParseErr.has_value());
        ASSERT_TRUE(row.Unplayable.has_value());
        EXPECT_EQ(row.Unplayable->Message(), cases[i].reason);
        auto texts = drawnTexts();
        // The exact text is looked for, so this also shows that the reason fits its row uncut at
        // this window size.
        EXPECT_TRUE(texts.count(cases[i].reason)) << "the row shows the reason";
        EXPECT_TRUE(texts.count(std::string("CANNOT WATCH: ") + cases[i].reason)) << "ENTER shows it";
        EXPECT_FALSE(texts.count("(parse error)"));
    }
}

// Rows are dated and ordered by the file's write time, whatever the header
// says, and listing reads no file: a file is parsed only once drawn.
TEST_F(Replays, RowsAreDatedAndOrderedByTheirWriteTime) {
    const fs::path copies = dir / "copies";
    fs::create_directories(copies);
    // Writes a playable file whose header claims one time while the file system shows another. A
    // failed check inside leaves only this function, not the test.
    auto write = [&](const char* name, int64_t recorded, int64_t written) {
        replay::Header h;
        h.LevelNum = 1;
        auto file = replay::NewRecorderWithCapacity(1, 1, h)->Finalize(replay::Summary{});
        ASSERT_TRUE(file);
        // The recorder stamps the time it starts; this file claims another.
        auto sections = replay::ReadReplaySections(*file);
        ASSERT_TRUE(sections);
        // The header is changed in a copy and packed again with the same actions and summary, so
        // the time stamp is the only intended difference.
        replay::Header stamped = sections->Header;
        stamped.Timestamp = recorded;
        auto headerJSON = replay::EncodeHeaderJSON(stamped);
        ASSERT_TRUE(headerJSON);
        // A view into headerJSON, which therefore has to stay alive until the container is
        // written.
        const std::span<const uint8_t> hb(reinterpret_cast<const uint8_t*>(headerJSON->data()), headerJSON->size());
        const replay::ContainerSection parts[] = {
            {hb, "", ""}, {sections->Actions, "", ""}, {sections->SummaryJSON, "", ""}};
        auto bytes = replay::writeReplayContainer(parts);
        ASSERT_TRUE(bytes);
        std::ofstream(copies / name, std::ios::binary).write(reinterpret_cast<const char*>(bytes->data()),
                                                              std::streamsize(bytes->size()));
        // Set last, because writing the file would stamp it with the present time.
        fs::last_write_time(copies / name, std::chrono::file_clock::from_sys(std::chrono::sys_seconds(std::chrono::seconds(written))));
    };
    // By header time recent.hwrp would be first, one day old against two. By write time the copy
    // is first, so the order shows which of the two is used.
    write("copied_old.hwrp", newest - 2 * day, newest);  // copied today
    write("recent.hwrp", newest - day, newest - day);
    hubTestAccess::pages(*hub).replaysTab.dir = copies;
    openReplays();
    EXPECT_EQ(names(), (std::vector<std::string>{"copied_old.hwrp", "recent.hwrp"}));
    // Checked before any drawing: listing and ordering must manage without opening a file.
    for (const auto& r : hubTestAccess::pages(*hub).replaysTab.files()) EXPECT_FALSE(r.parsed) << r.Filename;
    auto texts = drawnTexts();
    EXPECT_TRUE(texts.count("Mar 05, 2026 7:09 PM")) << "the copy shows when it was written";
    EXPECT_TRUE(texts.count("Mar 04, 2026 7:09 PM"));
    // Mar 03 is the time in the copy's header, so finding it would mean that the date comes from
    // there.
    EXPECT_FALSE(texts.count("Mar 03, 2026 7:09 PM"));
}

// A versus recording goes to its own viewer, never to the gameplay scene,
// and the hub comes back on the REPLAYS page it was watched from (once).
TEST_F(Replays, AVersusRecordingOpensItsViewerAndComesBackToThePage) {
    openReplays();
    auto& row = hubTestAccess::pages(*hub).replaysTab.files()[2];
    // Parsed first so that the header can be replaced. The test relies on a parsed row being left
    // alone; parsed again, it would get the file's own header back.
    ensureReplayParsed(row);
    ASSERT_NE(row.Header, nullptr);
    auto h = *row.Header;
    h.ReplayKind = replay::replayKindVersusLockstep;
    // The row holds its header as shared and constant, so it is given a changed copy instead of
    // being edited.
    row.Header = std::make_shared<const replay::Header>(h);
    hubTestAccess::pages(*hub).replaysTab.select(0, 2);
    hubTestAccess::pages(*hub).replaysTab.watchSelected(hub->pageHub());
    EXPECT_TRUE(player.played.empty() && setter.requests.empty()) << "without a viewer nothing is watched";

    // A second player, separate from the gameplay one, so it is clear which of the two received
    // the bytes.
    replayPlayer viewer;
    hub->SetVersusReplayViewer(&viewer, game::SceneVersusReplay);
    hubTestAccess::pages(*hub).replaysTab.watchSelected(hub->pageHub());
    ASSERT_EQ(viewer.played.size(), 1u);
    EXPECT_EQ(viewer.played[0].size(), size_t(fs::file_size(dir / "run_02.hwrp")));
    EXPECT_TRUE(player.played.empty());
    EXPECT_EQ(setter.requests, (std::vector<int64_t>{game::SceneVersusReplay}));
    // Leaving and entering again plays the part of coming back from the viewer.
    hub->OnExit();
    hub->OnEnter();
    tick(13);
    EXPECT_EQ(hubTestAccess::ActiveTab(*hub), TabReplays);
    EXPECT_FALSE(hub->topLevelGridVisible());
    // The page's own enter starts at row 0, so row 2 here means that the place was kept for the
    // return.
    EXPECT_EQ(hubTestAccess::pages(*hub).replaysTab.selected(), 2);
    hub->OnExit();
    hub->OnEnter();
    tick(13);
    EXPECT_TRUE(hub->topLevelGridVisible()) << "a later entry opens the grid as before";
}

TEST_F(Replays, EmptyFolderShowsItsTextAndIgnoresInput) {
    // The folder does not exist, which has to behave like an empty one: no rows, one page and
    // nothing to arm.
    hubTestAccess::pages(*hub).replaysTab.dir = dir / "missing";
    openReplays();
    EXPECT_TRUE(hubTestAccess::pages(*hub).replaysTab.files().empty());
    EXPECT_EQ(hubTestAccess::pages(*hub).replaysTab.pages(), 1);
    key(keyDelete);
    EXPECT_FALSE(hubTestAccess::pages(*hub).replaysTab.deleteArmed());
    // The folder appears while the page is already open; nothing below enters the tab again.
    fs::create_directories(dir / "missing");
    fs::copy_file(dir / "run_00.hwrp", dir / "missing" / "new.hwrp");
    tick(1);  // a missing or empty folder is read again every tick
    EXPECT_EQ(hubTestAccess::pages(*hub).replaysTab.files().size(), 1u);
}

// A row's lines centre in the row as their grown line does, so the selected
// row's frame does not cut their lower edge at a larger UI scale; a tap just
// inside a row's top edge takes that row, as it is drawn.
TEST_F(Replays, RowLinesCentreInTheirRowAndATapTakesTheRowDrawn) {
    // The UI scale is global, so it has to be put back for later tests; a destructor does that
    // even when a failed ASSERT leaves the test early.
    struct restore {
        ~restore() { ui::SetUIScalePercent(100); }
    } guard;
    openReplays();
    auto& page = hubTestAccess::pages(*hub).replaysTab;
    const std::string level = "STAGE 1 - " + data::Levels().at(1).Name;
    for (auto [w, h] : {std::pair{1280, 720}, {1920, 1080}})
    for (int percent : {100, 150}) {
        ui::SetUIScalePercent(percent);
        // Also undoes the selection that the click at the end of the previous round made.
        page.select(0, 0);
        ui::LayoutCheck check;
        layoutCheckFrame(check, w, h, [&](drovik::Image* img) { hub->Draw(img); });
        const UIRect row = replaysPage::rowBox(hub->pageHub().contentPanel(), 0);
        ui::LayoutRect name{};
        for (const auto& t : check.Texts())
            if (t.text == level) name = t.box;
        // The box keeps height 0 if the text was not found, so this also fails when the name was
        // cut or not drawn.
        ASSERT_GT(name.H, 0) << percent << " % in " << w << "x" << h;
        EXPECT_NEAR(name.Y + name.H / 2, row.Y + row.H / 2, 2) << percent << " % in " << w << "x" << h;
        const UIRect second = replaysPage::rowBox(hub->pageHub().contentPanel(), 1);
        // One unit below the top edge of the second row. If tapping counted rows from a higher or
        // lower start than drawing, this is where the wrong row would be taken.
        click(second.X + 40, second.Y + 1);
        EXPECT_EQ(page.selected(), 1) << percent << " % in " << w << "x" << h;
    }
}

// The page's title stands 6 clear of the column headings under it, SCORE's
// right under it among them, in either window and at either scale.
TEST_F(Replays, TheTitleStandsClearOfTheColumnHeadings) {
    struct restore {
        ~restore() { ui::SetUIScalePercent(100); }
    } guard;
    openReplays();
    for (auto [w, h] : {std::pair{1280, 720}, {1920, 1080}})
        for (int percent : {100, 150}) {
            ui::SetUIScalePercent(percent);
            ui::LayoutCheck check{ui::LayoutCheck::Eyes};
            layoutCheckFrame(check, w, h, [&](drovik::Image* img) { hub->Draw(img); });
            // Zero boxes stand for texts not found, so the two checks below catch a missing title
            // or heading before distances are compared.
            ui::LayoutRect title{}, score{};
            for (const auto& t : check.Texts()) {
                if (t.text == "REPLAYS") title = t.box;
                if (t.text == "SCORE") score = t.box;
            }
            ASSERT_GT(title.H, 0);
            ASSERT_GT(score.H, 0);
            // The small allowance absorbs floating point rounding, so a gap of exactly 6 passes.
            EXPECT_GE(score.Y, title.Y + title.H + 6 - 1e-6) << percent << " % in " << w << "x" << h;
            // Beyond the gap, any finding that involves the title fails the test, whichever of the
            // two texts it is reported under.
            for (const ui::LayoutFinding& f : check.Report())
                if (f.Text == "REPLAYS" || f.Other == "REPLAYS")
                    ADD_FAILURE() << percent << " % in " << w << "x" << h << ": " << ui::LayoutFindingKindName(f.What)
                                  << " \"" << f.Text << "\" " << f.Other;
        }
}

// A selected row's DELETE and the sidebar's BACK read at a player's 3:1 on
// their own faces.
TEST_F(Replays, TheSelectedRowsDeleteAndTheBackButtonRead) {
    openReplays();
    // Selects a row with nothing armed, so the bar shows DELETE and not CONFIRM.
    hubTestAccess::pages(*hub).replaysTab.select(0, 0);
    for (auto [w, h] : {std::pair{1280, 720}, {1920, 1080}}) {
        ui::LayoutCheck check{ui::LayoutCheck::Eyes};
        layoutCheckFrame(check, w, h, [&](drovik::Image* img) { hub->Draw(img); });
        for (std::string_view label : {"DELETE", "BACK"}) {
            // Makes sure the label was drawn at all; without it, having no findings would prove
            // nothing.
            EXPECT_TRUE(std::ranges::any_of(check.Texts(), [&](const auto& t) { return t.text == label; })) << label;
            for (const ui::LayoutFinding& f : check.Report())
                if (f.Text == label && f.What == ui::LayoutFinding::Contrast) ADD_FAILURE() << w << ": " << label << " " << f.Other;
        }
    }
}

// A row's words that come from its file stay in their room at either scale:
// a damaged recording's long name (the game's own) is cut short of the MODE
// column where "(parse error)" stands, a reason quoting a long hero's name
// short of the file's size; each whole where it fits.
TEST_F(Replays, AFilesWordsStayInTheirRowsRoom) {
    struct restore {
        ~restore() { ui::SetUIScalePercent(100); }
    } guard;
    const std::string damaged = "replay_20270104_120000_level1.hwrp";
    {
        // The block closes the file before its write time is set further down.
        std::ofstream f(dir / damaged, std::ios::binary);
        f << "\x1f\x8b\x08\x00 cut short";
    }
    // 105 characters, long enough to overrun the row. The file itself parses; it just cannot be
    // played, because no such hero exists.
    const std::string hero = "hero_" + std::string(100, 'x');
    {
        replay::Header h;
        h.LevelNum = 1, h.HeroID = hero;
        auto file = replay::NewRecorderWithCapacity(1, 1, h)->Finalize(replay::Summary{});
        ASSERT_TRUE(file);
        std::ofstream(dir / "replay_20270104_120100_level1.hwrp", std::ios::binary)
            .write(reinterpret_cast<const char*>(file->data()), std::streamsize(file->size()));
    }
    // 400 days ahead puts both files before the fixture's. With equal times the names decide: the
    // damaged one becomes row 0 and the one with the long hero name row 1, which is selected
    // below.
    const auto later = fs::file_time_type::clock::now() + std::chrono::hours(24 * 400);
    fs::last_write_time(dir / damaged, later);
    fs::last_write_time(dir / "replay_20270104_120100_level1.hwrp", later);
    openReplays();
    for (auto [w, h] : {std::pair{1280, 720}, {1920, 1080}})
        for (int percent : {100, 150}) {
            ui::SetUIScalePercent(percent);
            ui::LayoutCheck check;
            layoutCheckFrame(check, w, h, [&](drovik::Image* img) { hub->Draw(img); });
            struct drawn {
                ui::LayoutRect box{};
                std::string text;
            } name, mode, reason;
            std::vector<ui::LayoutRect> sizes;
            // Texts are matched by how they begin, since a cut text keeps its start but loses its
            // end. The prefix stops at 1200, so the other file, with 1201, does not match.
            for (const auto& t : check.Texts()) {
                const drawn d{t.box, std::string(t.text)};
                if (t.text.starts_with("replay_20270104_1200")) name = d;
                if (t.text == "(parse error)") mode = d;
                if (t.text.starts_with("replay names hero")) reason = d;
                if (t.text.ends_with(" KB") || t.text.ends_with(" B")) sizes.push_back(t.box);
            }
            const std::string at = std::to_string(percent) + " % in " + std::to_string(w) + "x" + std::to_string(h);
            ASSERT_GT(name.box.W, 0) << at;
            ASSERT_GT(mode.box.W, 0) << at;
            ASSERT_GT(reason.box.W, 0) << at;
            EXPECT_LE(name.box.X + name.box.W, mode.box.X) << at << ": " << name.text;
            // Every row draws a size, so only those that overlap the reason in height, and so
            // share its row, are compared.
            for (const ui::LayoutRect& size : sizes)
                if (size.Y < reason.box.Y + reason.box.H && reason.box.Y < size.Y + size.H) {
                    EXPECT_LE(reason.box.X + reason.box.W, size.X) << at << ": " << reason.text;
                }
            if (percent == 100) {
                // Guards against cutting too early: at 100 % the whole name has to be there in
                // both windows.
                EXPECT_EQ(name.text, damaged) << "whole where it fits";
            }
            // ENTER on it tells why below, short of the page buttons.
            hubTestAccess::pages(*hub).replaysTab.select(0, 1);
            // Enter sets the notice, and a second frame is needed to see it.
            key(replaysTestKeyEnter);
            ui::LayoutCheck told;
            layoutCheckFrame(told, w, h, [&](drovik::Image* img) { hub->Draw(img); });
            const UIRect panel = hub->pageHub().contentPanel();
            bool seen = false;
            for (const auto& t : told.Texts())
                if (t.text.starts_with("CANNOT WATCH")) {
                    seen = true;
                    // PREV starts 170 from the panel's right edge. The notice has to end before
                    // that even on the first page, where the button is not drawn.
                    EXPECT_LE(t.box.X + t.box.W, panel.X + panel.W - 170) << at << ": " << t.text;
                }
            // Without this, a notice that was never drawn would pass the width check unnoticed.
            EXPECT_TRUE(seen) << at;
        }
}

TEST_F(Replays, Picture) {
    openReplays();
    picture("replays");
}

}  // namespace
}  // namespace hw::stageselect
