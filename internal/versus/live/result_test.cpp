/*
 * Checks the outcome rules, the score and layout arithmetic, and the order and single firing of
 * the presentation steps. A fake scene answers queries from plain fields and logs most actions as
 * strings, so a test can compare a whole sequence or count entries by prefix. Each test builds its
 * own scene and competitive state, because the started and completed flags are never reset.
 */
#include "internal/versus/live/result.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace hw::versus::live {
namespace {

// The defaults describe seat 0 with authority and audio but no connection, so no state frame is
// logged unless a test sets hostConnected. Scores go to their own array and stay out of the call
// log.
struct FakeResultScene : VersusResultScene {
    bool versus = true;
    int local = 0;
    bool authority = true;
    bool hostConnected = false;
    bool audio = true;
    std::vector<VersusDamageSource> live, sold;
    // versusScoreInt never returns a negative number, so -1 marks a seat whose score was not
    // written.
    std::array<int32_t, 2> scores{-1, -1};
    std::vector<std::string> calls;

    bool VersusMode() const override { return versus; }
    int LocalPlayerID() const override { return local; }
    bool Authority() const override { return authority; }
    bool HostWithConnection() const override { return hostConnected; }
    bool PlayerStateExists(int) const override { return true; }
    const std::vector<VersusDamageSource>& LiveTowerDamage() const override { return live; }
    const std::vector<VersusDamageSource>& SoldTowerDamage() const override { return sold; }
    void SetPlayerScore(int seat, int32_t s) override { scores[seat] = s; }
    void ClearResultDelays() override { calls.push_back("clear delays"); }
    void StartResultDelay(bool defeat, double s) override {
        calls.push_back(std::string(defeat ? "defeat" : "victory") + " delay " + std::to_string(int(s)));
    }
    bool HasAudioPlayer() const override { return audio; }
    void PlayResultMusic(VersusResultMusic m, int track) override {
        // The music is logged by its enum value: 0 victory, 1 defeat, 2 the game track.
        calls.push_back("music " + std::to_string(int(m)) + " track " + std::to_string(track));
    }
    void SetGameState(int s) override { calls.push_back("state " + std::to_string(s)); }
    void SendStateFrame() override { calls.push_back("state frame"); }
    void AppendAgentEvent(std::string_view k) override { calls.push_back("event " + std::string(k)); }
    void ClearShakeAndAriaOverlay() override { calls.push_back("clear shake"); }
    void PlayOutcome(int sound, int haptic) override {
        calls.push_back("sound " + std::to_string(sound) + " haptic " + std::to_string(haptic));
    }
    void FinaliseStatistics() override { calls.push_back("finalise"); }
    void PersistCareerResult() override { calls.push_back("persist"); }
    // Logged in whole milliseconds, as truncating seconds would turn every frame step into 0.
    void AdvanceResultDelay(double s) override { calls.push_back("advance " + std::to_string(int(s * 1000))); }
    // Matches by prefix, so "state " alone would also count "state frame"; callers looking for a
    // game state must include its number.
    size_t count(std::string_view prefix) const {
        return std::count_if(calls.begin(), calls.end(), [&](const std::string& c) { return c.starts_with(prefix); });
    }
};

TEST(VersusResult, LocalOutcomeFollowsTheSeat) {
    using O = VersusLocalOutcome;
    // Codes 1 and 2 are tried from both seats to show that one shared code gives opposite
    // outcomes. The last two rows cover a scene outside versus mode and code 4, the first past the
    // draw.
    struct Case {
        uint8_t result;
        int seat;
        bool versus;
        O want;
    } cases[] = {
        {0, 0, true, O::None},    {1, 0, true, O::Victory}, {2, 0, true, O::Defeat}, {1, 1, true, O::Defeat},
        {2, 1, true, O::Victory}, {3, 1, true, O::Draw},    {1, 0, false, O::None},  {4, 0, true, O::None},
    };
    for (const auto& c : cases)
        EXPECT_EQ(versusLocalOutcome(c.result, c.seat, c.versus), c.want) << int(c.result) << "/" << c.seat;
}

TEST(VersusResult, ScoresRoundClampAndDecideOnIntegers) {
    const double inf = std::numeric_limits<double>::infinity();
    // Covers a half rounding up, a value just under the limit that rounds down, and the contrast
    // between 1e300, which clamps to the maximum, and infinity, which scores 0.
    struct Case {
        double total;
        int32_t score;
    } scores[] = {{-1, 0}, {std::nan(""), 0}, {inf, 0}, {0.5, 1}, {2.4999, 2}, {999.6, 1000},
                  {2147483646.4, 2147483646}, {2147483647, 2147483647}, {1e300, 2147483647}};
    for (const auto& c : scores) EXPECT_EQ(versusScoreInt(c.total), c.score) << c.total;

    // Both totals round to 1000, so a raw lead of 0.8 is still a draw.
    EXPECT_EQ(versusDamageRaceResult(1000.4, 999.6), VersusResultDraw);
    // Both totals clamp to 2147483647, which makes them equal despite the gap of 2e9.
    EXPECT_EQ(versusDamageRaceResult(5e9, 7e9), VersusResultDraw);
    EXPECT_EQ(versusDamageRaceResult(10, 9), VersusResultSeat0Won);
    EXPECT_EQ(versusDamageRaceResult(9, 10), VersusResultSeat1Won);
}

TEST(VersusResult, TotalsKeepSoldTowersAndSkipBadEntries) {
    // Seat 0 gets 100 + 25.5 = 125.5 with the -5 skipped. Seat 1 keeps 50, as its NaN and infinity
    // are dropped, and seats 2 and -1 belong to neither total.
    const auto t = versusDamageTotals({{0, 100}, {1, 50}, {2, 999}, {0, -5}, {1, std::nan("")}},
                                      {{0, 25.5}, {1, std::numeric_limits<double>::infinity()}, {-1, 7}});
    EXPECT_DOUBLE_EQ(t[0], 125.5);
    EXPECT_DOUBLE_EQ(t[1], 50);
}

TEST(VersusResult, DamageRaceDecidesOnceAndFreezesTheTotals) {
    FakeResultScene s;
    s.hostConnected = true;
    s.live = {{0, 1000.4}, {1, 999.6}};
    VersusCompetitiveState v;
    updateVersusCompetitiveScores(v, s);
    EXPECT_EQ(s.scores, (std::array<int32_t, 2>{1000, 1000}));
    EXPECT_EQ(resolveVersusResult(v, s), VersusResultDraw);
    // The state frame comes last, after the result is stored and the presentation has begun.
    EXPECT_EQ(s.calls, (std::vector<std::string>{"clear delays", "victory delay 4", "music 2 track 6", "state frame"}));
    // On these numbers seat 0 would win outright, so the repeated draw shows that the stored
    // result is returned and not worked out again.
    s.live = {{0, 5000}};
    EXPECT_EQ(resolveVersusResult(v, s), VersusResultDraw);
    updateVersusCompetitiveScores(v, s);
    // The state keeps the unrounded total; rounding applies only to the scores and the comparison.
    EXPECT_DOUBLE_EQ(v.damage[0], 1000.4);

    FakeResultScene outside;
    outside.versus = false;
    VersusCompetitiveState w;
    EXPECT_EQ(resolveVersusResult(w, outside), VersusResultNone);
    EXPECT_TRUE(outside.calls.empty());
}

TEST(VersusResult, GuestPresentsFromItsOwnSeat) {
    struct Case {
        int seat;
        uint8_t code;
        const char* label;
        int state;
    } cases[] = {{1, 2, "VICTORY", 2}, {1, 1, "DEFEAT", 3}, {0, 2, "DEFEAT", 3}, {0, 1, "VICTORY", 2}};
    for (const auto& c : cases) {
        FakeResultScene s;
        s.local = c.seat;
        // Without authority the scene computes no scores, yet a code from the wire must still run
        // the whole presentation.
        s.authority = false;
        VersusCompetitiveState v;
        setVersusResultFromWire(v, s, c.code);
        completeVersusResultPresentation(v, s);
        const auto* p = versusOutcomePresentation(versusLocalOutcome(v.result, c.seat, true));
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->Label, c.label);
        // No presentation uses 99 as its end state, so getting the fallback by mistake would fail
        // here.
        EXPECT_EQ(versusTerminalState(v, s, 99), c.state);
        EXPECT_EQ(s.count("state " + std::to_string(c.state)), 1u);
    }
}

TEST(VersusResult, DrawPresentsAsVictoryScreenWithItsOwnLabel) {
    FakeResultScene s;
    VersusCompetitiveState v;
    setVersusResultFromWire(v, s, VersusResultDraw);
    completeVersusResultPresentation(v, s);
    // The second "clear delays" comes from the complete step, which ends the running delay before
    // it sets the end state.
    EXPECT_EQ(s.calls, (std::vector<std::string>{"clear delays", "victory delay 4", "music 2 track 6", "clear delays",
                                                 "state 2", "event draw", "clear shake", "sound 4 haptic 1"}));
    const auto* p = versusOutcomePresentation(VersusLocalOutcome::Draw);
    EXPECT_EQ(p->Label, "DRAW");
    EXPECT_EQ(p->Colour, (VersusRGBA{0, 255, 255, 255}));
    EXPECT_EQ(p->SoundName, "wave_complete");
    EXPECT_EQ(versusOutcomePresentation(VersusLocalOutcome::Defeat)->Colour, (VersusRGBA{255, 50, 50, 255}));
    EXPECT_EQ(versusOutcomePresentation(VersusLocalOutcome::None), nullptr);
}

TEST(VersusResult, WireCodesAndRepeatedStepsActOnce) {
    FakeResultScene s;
    VersusCompetitiveState v;
    // 7 is above the draw code, so it is stored as none and nothing begins.
    setVersusResultFromWire(v, s, 7);
    EXPECT_EQ(v.result, VersusResultNone);
    EXPECT_TRUE(s.calls.empty());
    // With no outcome the caller's fallback comes back unchanged.
    EXPECT_EQ(versusTerminalState(v, s, 3), 3);

    setVersusResultFromWire(v, s, VersusResultSeat0Won);
    // The wire call above has already begun the presentation, so this call returns at once.
    beginVersusResultPresentation(v, s);
    setVersusResultFromWire(v, s, VersusResultSeat1Won);  // replaces, begins nothing again
    EXPECT_EQ(v.result, VersusResultSeat1Won);
    EXPECT_EQ(s.count("music"), 1u);
    completeVersusResultPresentation(v, s);
    completeVersusResultPresentation(v, s);
    EXPECT_EQ(s.count("event"), 1u);

    // Without an audio player only the music is skipped; the delay is still cleared and started.
    // Local seat 0 sees code 2 as a defeat, hence the defeat delay.
    FakeResultScene quiet;
    quiet.audio = false;
    VersusCompetitiveState q;
    setVersusResultFromWire(q, quiet, VersusResultSeat1Won);
    EXPECT_EQ(quiet.calls, (std::vector<std::string>{"clear delays", "defeat delay 4"}));
}

TEST(VersusResult, DrawRingsGrowOverTheDelay) {
    // With 1 second left progress is 0.75, so the radius is 70 + 67.5 = 137.5 even in
    // photosensitive mode, where alpha stays 16. Times outside 0 to 4 stick to the nearer end, and
    // NaN counts as no time left.
    struct Case {
        double remaining;
        bool photo;
        double radius;
        int alpha;
    } cases[] = {{4, false, 70, 18}, {2, false, 115, 32}, {0, false, 160, 46}, {-3, false, 160, 46},
                 {9, false, 70, 18}, {1, true, 137.5, 16}, {std::nan(""), false, 160, 46}};
    for (const auto& c : cases) {
        const auto d = versusDrawRings(c.remaining, c.photo, 300, 70, 1600, 990);
        EXPECT_DOUBLE_EQ(d.Radius, c.radius) << c.remaining;
        EXPECT_EQ(d.Alpha, c.alpha) << c.remaining;
        EXPECT_DOUBLE_EQ(d.InnerRadius, 0.72 * c.radius);
        EXPECT_EQ(d.InnerAlpha, c.alpha / 2);
        // The centre is 300 + 1600 / 2 across and 70 + 990 / 2 down, whatever the remaining time.
        EXPECT_DOUBLE_EQ(d.CentreX, 1100);
        EXPECT_DOUBLE_EQ(d.CentreY, 565);
    }
}

TEST(VersusResult, SharedArenaEndDecidesOnceThenPersistsAndCountsDown) {
    FakeResultScene s;
    s.live = {{0, 10}, {1, 30}};
    VersusCompetitiveState v;
    startVersusResultBoundary(v, s, 0.016);
    // The second call finds the result set, so it skips deciding and finalising but still persists
    // and advances, which the counts below confirm.
    startVersusResultBoundary(v, s, 0.016);
    EXPECT_EQ(v.result, VersusResultSeat1Won);
    EXPECT_EQ(s.count("finalise"), 1u);
    EXPECT_EQ(s.count("persist"), 2u);
    EXPECT_EQ(s.calls.back(), "advance 16");
}

TEST(VersusResult, BannerShowsOnlyOnASharedArenaInPlay) {
    // X is 300 + (1600 - 430) / 2 = 885 and Y is 70 + 10 = 80. The right text ends 12 inside the
    // panel, at 430 - 12 = 418 from X.
    const auto b = versusDamageRaceBanner(true, true, false, 0, 300, 70, 1600);
    EXPECT_TRUE(b.Visible);
    EXPECT_EQ(b.X, 885);
    EXPECT_EQ(b.Y, 80);
    EXPECT_EQ(b.RightEndX, 885 + 418);
    for (const int state : {1, 4}) EXPECT_TRUE(versusDamageRaceBanner(true, true, false, state, 0, 0, 800).Visible);
    EXPECT_FALSE(versusDamageRaceBanner(false, true, false, 0, 0, 0, 800).Visible);  // live pair or arena child
    EXPECT_FALSE(versusDamageRaceBanner(true, true, true, 0, 0, 0, 800).Visible);
    EXPECT_FALSE(versusDamageRaceBanner(true, true, false, 2, 0, 0, 800).Visible);  // end screen
}

TEST(VersusResult, BannerLinesNameTheSeats) {
    EXPECT_EQ(versusDamageRaceLeftLine(1234, 80), "P1  1234 DMG  $80");
    // A negative amount keeps its sign after the dollar mark.
    EXPECT_EQ(versusDamageRaceRightLine("Hard BOT", 7, -5), "Hard BOT  7 DMG  $-5");
    // The difficulty is ignored when the opponent is not a bot.
    EXPECT_EQ(versusSeatOneLabel(false, 3), "P2");
    EXPECT_EQ(versusSeatOneLabel(true, 5), "Impossible BOT");
    EXPECT_EQ(versusSeatOneLabel(true, 1), "Easy BOT");
}

}  // namespace
}  // namespace hw::versus::live
