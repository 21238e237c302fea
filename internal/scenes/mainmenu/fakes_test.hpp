/*
 * Stands in for the scene switcher, audio, actions and pointer that the main menu takes by
 * interface, so a test can drive ticks without the engine. The setter and audio doubles record
 * what they are asked to do, in call order, while the action and pointer doubles hand back
 * whatever the test has put in their public fields.
 */
#pragma once

// Test doubles of the front-end scenes' neighbours.

#include <array>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "internal/scenes/mainmenu/mainmenu.hpp"

namespace hw::mainmenu::testing {

struct fakeSetter final : SceneSetter {
    std::vector<int64_t> requests;
    void SetScene(int64_t id) override { requests.push_back(id); }
};

struct fakeAudio final : AudioManager {
    std::vector<int64_t> sounds, music;
    int credits = 0;
    void PlayMusic(int64_t t) override { music.push_back(t); }
    void PlaySound(int64_t s) override { sounds.push_back(s); }
    void PlayCreditsMusic() override { ++credits; }
    void SetScreenDimensions(int, int) override {}
    shapes::AudioManager* Waveform() override { return band; }
    // Null until a test points it at a band; the test keeps ownership.
    shapes::AudioManager* band = nullptr;
};

// An analysis that never stops: every snapshot is louder than the one before.
struct movingBand final : shapes::AudioManager {
    double level = 0.2;
    void ConsumeWaveformSample() override {}
    std::uint64_t GetLatencyEpoch() override { return 1; }
    double GetLatencyFrames() override { return 8; }
    double GetScrollFraction() override { return 0; }
    void GetWaveformSnapshot(std::array<double, 240>& a, std::array<double, 240>& w,
                             std::array<double, 240>& m) override {
        // Climbs by 0.1 and drops back to 0.2 once it has reached 0.8, so two snapshots in a row
        // differ; GetWaveformTimeSeconds reports this same value.
        level = level >= 0.8 ? 0.2 : level + 0.1;
        a.fill(level);
        w.fill(0.5);
        m.fill(0.5);
    }
    double GetWaveformTimeSeconds() override { return level; }
    void SetScreenDimensions(int, int) override {}
    bool UsesCWaveformBackend() override { return false; }
};

// Actions and keys pressed in the next tick only.
struct fakeActions final : ActionState {
    std::set<int> pressed;
    bool JustPressed(int a) const override { return pressed.contains(a); }
};

struct fakePointer final : PointerInput {
    bool down = false, pressed = false, released = false;
    std::vector<int64_t> touches;
    std::map<int64_t, std::pair<double, double>> touchAt;
    std::pair<int, int> cursor{0, 0};
    std::set<int> keys;
    bool LeftDown() override { return down; }
    bool LeftJustPressed() override { return pressed; }
    bool LeftJustReleased() override { return released; }
    void AppendJustPressedTouches(std::vector<int64_t>& out) override {
        for (auto t : touches) out.push_back(t);
    }
    // An id the test never placed reads as (0, 0), and the lookup adds it to the map.
    std::pair<double, double> TouchPosition(int64_t id) override { return touchAt[id]; }
    std::pair<int, int> CursorPosition() override { return cursor; }
    bool KeyJustPressed(int key) override { return keys.contains(key); }
    // Drops what lasts one tick. The held button, the cursor and the touch positions stay, so a
    // drag can go on across ticks.
    void clearEdges() {
        pressed = released = false;
        touches.clear();
        keys.clear();
    }
};

}  // namespace hw::mainmenu::testing
