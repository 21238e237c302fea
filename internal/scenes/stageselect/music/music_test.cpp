#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "internal/core/testing/alloc_counter.hpp"
#include "internal/data/narrative.hpp"
#include "internal/input/gamepad.hpp"
#include "internal/scenes/stageselect/hub_rig_test.hpp"
#include "internal/scenes/stageselect/internal.hpp"

// The MUSIC tab and the hub's end-of-track watch over a scripted player.

namespace hw::stageselect {
namespace {

using namespace testing;

constexpr int64_t second = 1000000000;

// An audio manager with the jukebox view: what plays is a few fields, and
// every control call is logged.
struct fakeJukebox final : AudioManager, musicPlayer {
    std::vector<musicTrackRow> table = {{1, "Neon Ramparts", "Halcyonwarde musicgen", "Menu & Stage Select"},
                                        {2, "Neon Bastion", "Halcyonwarde musicgen", "Gameplay"},
                                        {10, "Circuit Siege", "Halcyonwarde musicgen", "Boss Battles"},
                                        {17, "Neon Lines Hold the Night", "Halcyonwarde musicgen", "Credits"}};
    int64_t current = 0, position = 0, duration = 0;
    bool playing = false, paused = false;
    std::vector<std::string> calls;

    void PlayMusic(int64_t t) override { PlaySpecificTrack(t); }
    void PlaySound(int64_t) override {}
    bool IsMusicPlaying() override { return playing; }
    bool IsMusicPaused() override { return paused; }
    shapes::AudioManager* Waveform() override { return nullptr; }
    std::span<const musicTrackRow> MusicTracks() override { return table; }
    int64_t GetCurrentTrack() override { return current; }
    int64_t MusicPositionNanos() override { return position; }
    int64_t MusicDurationNanos() override { return duration; }
    void PlaySpecificTrack(int64_t t) override {
        calls.push_back("play " + std::to_string(t));
        current = t, playing = true, paused = false, position = 0;
    }
    void PauseMusic() override {
        calls.push_back("pause");
        playing = false, paused = true;
    }
    void ResumeMusic() override {
        calls.push_back("resume");
        playing = true, paused = false;
    }
    void SeekMusicTo(int64_t ns) override {
        calls.push_back("seek");
        seeks.push_back(ns);
        position = ns;
    }
    std::vector<int64_t> seeks;
};

// A profile that has heard some tracks.
struct heardSave final : fakeSave, musicHeardReader {
    std::set<int64_t> heard = {1, 2, 10};
    bool IsMusicHeard(int64_t t) override { return heard.contains(t); }
};

class Music : public HubTest {
public:
    void SetUp() override {
        HubTest::SetUp();
        if (IsSkipped()) return;
        hub->SetSaveManager(&profile);
        hub->SetAudioManager(&player);
        input.x = input.y = -100;
        hub->OnEnter();  // plays the menu track
        hub->activateSubTabInternal(TabMusic, -1, "MUSIC", true);
        tick(13);
        player.calls.clear();
    }
    int selected() const { return hubTestAccess::pages(*hub).musicTab.selected(); }
    static double pitch() { return 2 * 18 * 1.2 + 24; }
    double rowY(int i) const { return transmissionsPage::listBounds(hub->pageHub()).Y + 45 + i * pitch() + 10; }
    double listX() const { return transmissionsPage::listBounds(hub->pageHub()).X + 100; }
    // The controls' row and the progress bar, as the tab lays them out.
    double controlsX() const { return transmissionsPage::listBounds(hub->pageHub()).X + 420 + 15; }
    double controlsY() const {
        const UIRect l = transmissionsPage::listBounds(hub->pageHub());
        return l.Y + l.H - 145;
    }

    fakeJukebox player;
    heardSave profile;
};

TEST_F(Music, OnlyHeardTracksAreListedAndAllWithoutAProfile) {
    auto ids = [&] {
        std::vector<int64_t> v;
        for (const auto& r : hubTestAccess::pages(*hub).musicTab.heardTracks(hub->pageHub())) v.push_back(r.ID);
        return v;
    };
    EXPECT_EQ(ids(), (std::vector<int64_t>{1, 2, 10}));
    hub->SetSaveManager(nullptr);
    EXPECT_EQ(ids(), (std::vector<int64_t>{1, 2, 10, 17}));
}

// NEXT and PREV go round the heard list from the current track, or from
// its ends when the current one is none or not heard.
TEST_F(Music, StepsWrapAroundTheHeardList) {
    struct Case {
        const char* name;
        int64_t current;
        bool next;
        int64_t plays;
        int selects;
    } cases[] = {
        {"next from the third", 10, true, 1, 0},  {"prev from the first", 1, false, 10, 2},
        {"next from the first", 1, true, 2, 1},   {"next with none", 0, true, 1, 0},
        {"prev with none", 0, false, 10, 2},      {"next from an unheard one", 17, true, 1, 0},
        {"prev from an unheard one", 17, false, 10, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        player.current = c.current;
        player.calls.clear();
        key(c.next ? 36 : 35);  // ] and [
        EXPECT_EQ(player.calls, (std::vector<std::string>{"play " + std::to_string(c.plays)}));
        EXPECT_EQ(selected(), c.selects);
    }
}

// A click on another row only selects it; on the selected row it plays from
// the start, or resumes the paused current track.
TEST_F(Music, ClickingARowSelectsThenPlaysOrResumes) {
    player.current = 2, player.playing = false, player.paused = true;
    click(listX(), rowY(1));
    EXPECT_EQ(selected(), 1);
    EXPECT_TRUE(player.calls.empty());
    click(listX(), rowY(1));
    EXPECT_EQ(player.calls, (std::vector<std::string>{"resume"}));
    click(listX(), rowY(2));
    click(listX(), rowY(2));
    EXPECT_EQ(player.calls, (std::vector<std::string>{"resume", "play 10"}));
}

// Space is also a confirm key: one press pauses the playing track or
// resumes the paused one, and never also restarts it. Enter alone plays.
TEST_F(Music, OneSpacePressActsOnce) {
    player.current = 1, player.playing = true;
    input.pressed = {keySpace};
    actions.pressed = {ActionConfirm};
    tick();
    EXPECT_EQ(player.calls, (std::vector<std::string>{"pause"}));
    input.pressed = {keySpace};
    actions.pressed = {ActionConfirm};
    tick();
    EXPECT_EQ(player.calls, (std::vector<std::string>{"pause", "resume"}));
    player.calls.clear();
    input.pressed = {keyEnter};
    actions.pressed = {ActionConfirm};
    tick();
    EXPECT_EQ(player.calls, (std::vector<std::string>{"play 1"}));
}

// The pad's confirm plays the selected row while its cursor shows too, the
// cursor resting off the list.
TEST_F(Music, ThePadsConfirmPlaysTheSelectedRowOverItsCursor) {
    auto gp = input::NewGamepad(1920, 1080);
    gp->Connected = gp->CursorActive = gp->Confirm = true;
    gp->CursorX = gp->CursorY = 5;
    hub->SetGamepad(gp.get());
    press(ActionConfirm);
    hub->SetGamepad(nullptr);
    EXPECT_EQ(player.calls, (std::vector<std::string>{"play 1"}));
}

// A track that stops on its own starts the next heard one whatever tab is
// shown, and the selection follows; a pause is no end.
TEST_F(Music, TheHubMovesOnWhenATrackEndsButNotWhenPaused) {
    hub->activateSubTabInternal(TabStats, -1, "STATS", true);
    player.current = 2, player.playing = true;
    tick();
    player.playing = false;  // ran out
    tick();
    EXPECT_EQ(player.calls, (std::vector<std::string>{"play 10"}));
    EXPECT_EQ(selected(), 2);
    player.calls.clear();
    player.paused = true, player.playing = false;
    tick(5);
    EXPECT_TRUE(player.calls.empty());
}

// On the tab a position at the length also moves on, while a track of
// unknown length never does.
TEST_F(Music, TheTabMovesOnAtTheEndOfAKnownLength) {
    player.current = 1, player.playing = true, player.duration = 0, player.position = 5 * second;
    tick(3);
    EXPECT_TRUE(player.calls.empty());
    player.duration = 5 * second;
    tick();
    EXPECT_EQ(player.calls, (std::vector<std::string>{"play 2"}));
}

// The bar seeks in proportion, from 0 at its left end to the full length at
// its right; the buttons step, pause and resume.
TEST_F(Music, ControlsAndTheProgressBar) {
    player.current = 1, player.playing = true, player.duration = 200 * second;
    const double f = controlsX(), by = controlsY();
    const double barW = 1920 - (f - 15) - 50 - 30;
    click(std::ceil(f), by + 36);
    click(f + barW / 2, by + 36);
    click(std::floor(f + barW), by + 36);
    click(f + barW + 40, by + 36);  // past the bar: not a seek
    ASSERT_EQ(player.seeks.size(), 3u);
    EXPECT_NEAR(double(player.seeks[0]), 0, 0.01 * 200 * second);
    EXPECT_NEAR(double(player.seeks[1]), 100.0 * second, 0.01 * 200 * second);  // clicks land on whole pixels
    EXPECT_NEAR(double(player.seeks[2]), 200.0 * second, 0.01 * 200 * second);
    player.calls.clear();
    player.current = 1, player.position = 0;  // a seek to the end moves on: start over
    click(f + 100, by + 10);  // PLAY/PAUSE
    click(f + 100, by + 10);
    click(f + 170, by + 10);  // NEXT
    click(f + 30, by + 10);   // PREV
    EXPECT_EQ(player.calls, (std::vector<std::string>{"pause", "resume", "play 2", "play 1"}));
    player.calls.clear();
    player.duration = 0;
    click(f + 10, by + 36);
    EXPECT_TRUE(player.calls.empty()) << "no seek without a known length";
}

// Above 100 % the transport buttons grow with their labels: PREV and NEXT
// draw larger than at 100 %, and a click on each grown button's middle acts.
TEST_F(Music, TheTransportButtonsGrowWithTheTextScale) {
    struct restore {
        ~restore() { ui::SetUIScalePercent(100); }
    } guard;
    player.current = 1, player.playing = true, player.duration = 200 * second;
    std::map<std::string, ui::LayoutRect> at100;
    for (int percent : {100, 150}) {
        ui::SetUIScalePercent(percent);
        ui::LayoutCheck check;
        layoutCheckFrame(check, 1920, 1080, [&](drovik::Image* img) { hub->Draw(img); });
        std::map<std::string, ui::LayoutRect> drawn;
        for (const auto& t : check.Texts())
            if (t.text == "PREV" || t.text == "NEXT") drawn[t.text] = t.box;
        ASSERT_EQ(drawn.size(), 2u) << percent << " %";
        if (percent == 100) {
            at100 = drawn;
            continue;
        }
        for (const auto& [label, box] : drawn) EXPECT_GT(box.H, 1.3 * at100[label].H) << label;
        player.calls.clear();
        const ui::LayoutRect prev = drawn["PREV"], next = drawn["NEXT"];
        click(next.X + next.W / 2, next.Y + next.H / 2);
        click(prev.X + prev.W / 2, prev.Y + prev.H / 2);
        click((prev.X + prev.W + next.X) / 2, prev.Y + prev.H / 2);  // the play/pause button between them
        EXPECT_EQ(player.calls, (std::vector<std::string>{"play 2", "play 1", "pause"}));
    }
}

// Above 100 % ARIA's note about the selected track grows with the page's
// lines: as tall as "Selected: …", whole over its wrapped lines, between the
// transport buttons and the selection line.
TEST_F(Music, ARIAsNoteGrowsWithThePagesLines) {
    struct restore {
        ~restore() { ui::SetUIScalePercent(100); }
    } guard;
    player.current = 1, player.playing = true, player.duration = 200 * second;
    const std::string note(data::GetMusicDescription(1));
    ASSERT_FALSE(note.empty());
    for (auto [w, h] : {std::pair{1920, 1080}, std::pair{1280, 720}}) {
        ui::SetUIScalePercent(150);
        ui::LayoutCheck check;
        layoutCheckFrame(check, w, h, [&](drovik::Image* img) { hub->Draw(img); });
        std::string joined;
        std::vector<ui::LayoutRect> pieces;
        ui::LayoutRect selected{}, prev{};
        for (const auto& t : check.Texts()) {
            if (t.text.starts_with("Selected: ")) selected = t.box;
            if (t.text == "PREV") prev = t.box;
            if (t.text.size() > 3 && note.find(t.text) != std::string::npos) {
                joined += (joined.empty() ? "" : " ") + t.text;
                pieces.push_back(t.box);
            }
        }
        ASSERT_FALSE(pieces.empty()) << w;
        EXPECT_EQ(joined, note) << w;
        for (const auto& b : pieces) {
            EXPECT_GE(b.H, 0.9 * selected.H) << w << ": the note stays smaller than the page's lines";
            EXPECT_GE(b.Y, prev.Y + prev.H) << w;
            EXPECT_LE(b.Y + b.H, selected.Y) << w;
        }
        EXPECT_EQ(layoutFindings(w, h), std::vector<std::string>{}) << w;
    }
}

TEST(MusicDuration, WholeMinutesAndCutSeconds) {
    struct Case {
        int64_t nanos;
        const char* want;
    } cases[] = {{0, "0:00"}, {125900000000, "2:05"}, {-5 * second, "0:00"}, {59999999999, "0:59"}, {3600 * second, "60:00"}};
    for (const auto& c : cases) EXPECT_EQ(formatDuration(c.nanos), c.want) << c.nanos;
}

// The page is drawn every frame with the player running: after warm-up a
// frame allocates nothing.
TEST_F(Music, AWarmFrameAllocatesNothing) {
    player.current = 2, player.playing = true, player.position = 83 * second, player.duration = 214 * second;
    auto img = drovik::NewImage(1920, 1080);
    for (int i = 0; i < 8; i++) ASSERT_TRUE(drovik::testgl::frame([&] { hub->Draw(img.get()); }));
    uint64_t n = 1;
    ASSERT_TRUE(drovik::testgl::frame([&] {
        hw::testing::AllocationCounter ac;
        hub->Draw(img.get());
        n = ac.Count();
    }));
    EXPECT_EQ(n, 0u);
}

// Three heard tracks, the second playing at a fixed position.
TEST_F(Music, Picture) {
    player.current = 2, player.playing = true, player.position = 83 * second, player.duration = 214 * second;
    press(ActionNavDown);
    ASSERT_EQ(selected(), 1);
    picture("music_player");
}

// At 1280 by 720 and UI scale 150 %: the playing track's name stops short of
// NOW PLAYING, the control labels and the ARIA note keep to their places.
TEST_F(Music, PictureAt1280By720AndScale150) {
    player.current = 2, player.playing = true, player.position = 83 * second, player.duration = 214 * second;
    press(ActionNavDown);
    ui::SetUIScalePercent(150);
    picture("music_player_1280_150", 1280, 720);
    ui::SetUIScalePercent(100);
}

// A list longer than its panel: the rows are cut at the panel's foot, and the
// card cut there shows no half line.
TEST_F(Music, ALongListIsCutAtThePanelsFoot) {
    static const std::array<std::string, 20> names = [] {
        std::array<std::string, 20> n;
        for (size_t i = 0; i < n.size(); ++i) n[i] = "Track " + std::to_string(i + 1);
        return n;
    }();
    player.table.clear();
    profile.heard.clear();
    for (int64_t t = 1; t <= 20; ++t) {
        player.table.push_back({t, names[size_t(t - 1)], "Halcyonwarde musicgen", t % 2 ? "Gameplay" : "Boss Battles"});
        profile.heard.insert(t);
    }
    player.current = 1, player.playing = true, player.position = 5 * second, player.duration = 17 * second;
    picture("music_player_long_list", 1280, 720);
}

}  // namespace
}  // namespace hw::stageselect
