#pragma once

// The music's waveform shared by both arenas of a versus pair: one snapshot
// a pass, and samples consumed at most once every two of the root's frames.

#include <array>
#include <cstdint>

#include "internal/render/shapes/waveform_shader.hpp"

namespace hw::gameplay {

class versusWaveformAudio final : public shapes::AudioManager {
public:
    // inner: the player's audio (none: nothing to show); rootFrames: the
    // root's frame counter, which every production frame update advances.
    void bind(shapes::AudioManager* audio, const uint64_t* frames) {
        if (audio != inner) snapshotValid = false, consumed = false;
        inner = audio, rootFrames = frames;
    }
    // Each update and each drawing of the pair is a pass.
    void nextPass() {
        ++pass;
        snapshotValid = false;
    }
    bool ensureSnapshot();

    void ConsumeWaveformSample() override;
    std::uint64_t GetLatencyEpoch() override { return inner != nullptr ? inner->GetLatencyEpoch() : 0; }
    double GetLatencyFrames() override { return inner != nullptr ? inner->GetLatencyFrames() : 0; }
    double GetScrollFraction() override { return ensureSnapshot() ? snapshotScroll : 0; }
    void GetWaveformSnapshot(std::array<double, 240>& amplitudes, std::array<double, 240>& warmths,
                             std::array<double, 240>& midRatios) override;
    double GetWaveformTimeSeconds() override { return inner != nullptr ? inner->GetWaveformTimeSeconds() : 0; }
    void SetScreenDimensions(int width, int height) override {
        if (inner != nullptr) inner->SetScreenDimensions(width, height);
    }
    bool UsesCWaveformBackend() override { return inner != nullptr && inner->UsesCWaveformBackend(); }

private:
    shapes::AudioManager* inner = nullptr;
    const uint64_t* rootFrames = nullptr;
    uint64_t lastConsumeFrame = 0;
    bool consumed = false;
    uint64_t pass = 0, snapshotPass = 0;
    bool snapshotValid = false;
    double snapshotScroll = 0;
    std::array<double, 240> snapshotAmplitude{}, snapshotWarmth{}, snapshotMidRatio{};
};

}  // namespace hw::gameplay
