#pragma once

// Test support: an audio manager whose waveform is the same level along its
// whole length, for pictures that must not move with the music.

#include <array>
#include <cstdint>

#include "internal/render/shapes/waveform_shader.hpp"

namespace hw::rendertesting {

struct flatWaveformAudio final : shapes::AudioManager {
    double amplitude = 0.5, warmth = 0.3, midRatio = 0.3, timeSeconds = 0;

    void ConsumeWaveformSample() override {}
    std::uint64_t GetLatencyEpoch() override { return 1; }
    double GetLatencyFrames() override { return 0; }
    double GetScrollFraction() override { return 0; }
    void GetWaveformSnapshot(std::array<double, 240>& a, std::array<double, 240>& w,
                             std::array<double, 240>& m) override {
        a.fill(amplitude), w.fill(warmth), m.fill(midRatio);
    }
    double GetWaveformTimeSeconds() override { return timeSeconds; }
    void SetScreenDimensions(int, int) override {}
    bool UsesCWaveformBackend() override { return false; }
};

}  // namespace hw::rendertesting
