/*
 * Checks the sound gate and the entry music with fakes that record what reaches them. One fake is
 * a bare player, the other adds admission and preparation, so both branches of playSound and both
 * outcomes of the preparation cast are run. The counter carries over between calls within a test,
 * so the order of steps matters.
 */
#include <gtest/gtest.h>

#include <vector>

#include "internal/scenes/gameplay/parts/sound_cues.hpp"

namespace hw::gameplay {
namespace {

struct fakeAudio : AudioPlayer {
    std::vector<int64_t> played;
    void DrainRecentSounds(std::vector<std::string_view>&) override {}
    void PlayDefeatMusic() override {}
    void PlayMusic(int64_t) override {}
    void SetGameMusicSeed(int64_t) override {}
    void SetExternalTrackControl(bool) override {}
    void PlaySound(int64_t s) override { played.push_back(s); }
    void PlayVictoryMusic(int64_t) override {}
    void SetPauseDuck(bool) override {}
    void StopVictoryMusic() override {}
};

// The public bases let prepareEncounterAudio find the preparer from a plain AudioPlayer pointer.
// Admitted sounds go into the same list as directly played ones.
struct fakePriorityAudio : fakeAudio, prioritySoundPlayer, gameplayMusicPreparer {
    bool admit = true;
    std::vector<int64_t> prepared;
    bool TryPlaySound(int64_t s) override {
        if (admit) played.push_back(s);
        return admit;
    }
    Result<void> PrepareGameplayMusic(std::span<const int64_t> tracks) override {
        prepared.assign(tracks.begin(), tracks.end());
        return Ok();
    }
};

TEST(SoundCues, EightPerTickWithoutPriorityPlayer) {
    fakeAudio a;
    int64_t count = 0;
    // The ninth call finds the count at 8 and returns before it reaches the player.
    for (int i = 0; i < 9; ++i) playSound(&a, nullptr, count, i);
    EXPECT_EQ(a.played.size(), 8u);
    EXPECT_EQ(count, 8);
    count = 0;  // the next tick
    playSound(&a, nullptr, count, 1);
    EXPECT_EQ(a.played.size(), 9u);
    // Without a player the call returns before counting, so the 1 from the previous sound stays.
    playSound(nullptr, nullptr, count, 1);
    EXPECT_EQ(count, 1);
}

TEST(SoundCues, PriorityPlayerAdmits) {
    fakePriorityAudio a;
    int64_t count = 0;
    for (int i = 0; i < 12; ++i) playSound(&a, &a, count, 2);
    EXPECT_EQ(count, 12);  // its own rules, not the cap
    a.admit = false;
    playSound(&a, &a, count, 2);
    EXPECT_EQ(count, 12);
}

TEST(SoundCues, TowerFireSounds) {
    EXPECT_EQ(towerFireSound("beam"), 14);
    EXPECT_EQ(towerFireSound("poison"), 18);
    // The lookup is case-sensitive: an unmatched id gives 0.
    EXPECT_EQ(towerFireSound("Beam"), 0);
    EXPECT_EQ(towerFireSound("hero_adagio"), 0);
    // The tick fires by kind: every identifier sounds the same through its kind.
    for (std::string_view id : {"beam", "rapid", "tempo", "tesla", "prism", "pulse", "drone", "nexus", "sniper",
                                "splash", "gravity", "missile", "slowing", "sentinel", "disruptor", "poison",
                                "hero_adagio", "Beam"}) {
        SCOPED_TRACE(id);
        // Ids that give 0 are in the list too, so the kind lookup must agree on those as well.
        EXPECT_EQ(towerFireSound(towerKindOf(id)), towerFireSound(id));
    }
}

TEST(SoundCues, EncounterMusicExtras) {
    struct tc {
        int64_t level;
        bool versus;
        std::vector<int64_t> want;
    };
    // Level 30 in versus fills all four slots of the fixed array; a further track would need a
    // larger one. Level 5 gives the same list either way, since 13 is already in it.
    const tc cases[] = {
        {75, false, {12, 16}},     {75, true, {12, 16, 13}}, {30, false, {11, 16, 15}},
        {30, true, {11, 16, 15, 13}}, {5, false, {10, 16, 13}}, {5, true, {10, 16, 13}},
        {15, true, {10, 16, 14, 13}}, {55, false, {11, 16, 13}},
    };
    for (const auto& c : cases) {
        const auto m = encounterMusicExtras(c.level, c.versus);
        EXPECT_EQ(std::vector<int64_t>(m.view().begin(), m.view().end()), c.want) << c.level << " " << c.versus;
    }
    fakePriorityAudio p;
    ASSERT_TRUE(prepareEncounterAudio(&p, 30, false).has_value());
    EXPECT_EQ(p.prepared, (std::vector<int64_t>{11, 16, 15}));
    fakeAudio plain;  // no preparation offered: nothing, and no error
    EXPECT_TRUE(prepareEncounterAudio(&plain, 30, false).has_value());
    EXPECT_TRUE(prepareEncounterAudio(nullptr, 30, false).has_value());
}

}  // namespace
}  // namespace hw::gameplay
