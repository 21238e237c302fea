#include "internal/scenes/gameplay/versus/waveform.hpp"

#include <gtest/gtest.h>

namespace hw::gameplay {
namespace {

// Music whose snapshot and sample takes are counted.
struct countedMusic final : shapes::AudioManager {
    int snapshots = 0, consumed = 0;
    // Fills the amplitude array, so a test can tell an old snapshot from a fresh one.
    double level = 0.5;
    void ConsumeWaveformSample() override { ++consumed; }
    std::uint64_t GetLatencyEpoch() override { return 0; }
    double GetLatencyFrames() override { return 0; }
    double GetScrollFraction() override { return 0.25; }
    void GetWaveformSnapshot(std::array<double, 240>& a, std::array<double, 240>& w,
                             std::array<double, 240>& m) override {
        ++snapshots;
        a.fill(level), w.fill(0.1), m.fill(0.2);
    }
    double GetWaveformTimeSeconds() override { return 0; }
    void SetScreenDimensions(int, int) override {}
    bool UsesCWaveformBackend() override { return false; }
};

// Both arenas drawn in one pass show the same music, fetched once.
TEST(versusWaveformAudio, BothArenasOfAPassReadOneSnapshot) {
    countedMusic music;
    uint64_t frames = 10;
    versusWaveformAudio shared;
    shared.bind(&music, &frames);
    shared.nextPass();
    std::array<double, 240> local{}, opponent{}, w{}, m{};
    shared.GetWaveformSnapshot(local, w, m);
    music.level = 0.9;  // the music moves on within the pass
    shared.GetWaveformSnapshot(opponent, w, m);
    EXPECT_EQ(music.snapshots, 1);
    // The second read still holds 0.5, although the music is now at 0.9.
    EXPECT_EQ(opponent, local);
    EXPECT_DOUBLE_EQ(shared.GetScrollFraction(), 0.25);
    shared.nextPass();
    shared.GetWaveformSnapshot(opponent, w, m);
    EXPECT_EQ(music.snapshots, 2);
    EXPECT_DOUBLE_EQ(opponent[0], 0.9);
}

TEST(versusWaveformAudio, SamplesGoAtMostOnceEveryTwoRootFrames) {
    countedMusic music;
    uint64_t frames = 0;
    versusWaveformAudio shared;
    shared.bind(&music, &frames);
    struct take {
        uint64_t frame;
        int consumed;
    };
    // Each row gives a frame and the running total after it. Frame 11 is one past the take at 10
    // and is skipped, while 12 is two past and counts. Frame 3 lies behind 15, as after a counter
    // restart, and counts at once.
    const take takes[] = {{10, 1}, {10, 1}, {11, 1}, {12, 2}, {12, 2}, {15, 3}, {3, 4}};
    for (const take& t : takes) {
        frames = t.frame;
        shared.ConsumeWaveformSample();
        EXPECT_EQ(music.consumed, t.consumed) << "frame " << t.frame;
    }
    // Never bound, so there is no audio: calls must do nothing and the scroll reads 0.
    versusWaveformAudio silent;
    silent.ConsumeWaveformSample();
    EXPECT_FALSE(silent.ensureSnapshot());
    EXPECT_DOUBLE_EQ(silent.GetScrollFraction(), 0);
}

}  // namespace
}  // namespace hw::gameplay
