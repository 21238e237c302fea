#pragma once

// Test doubles of the front-end scenes' neighbours.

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
    shapes::AudioManager* Waveform() override { return nullptr; }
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
    std::pair<double, double> TouchPosition(int64_t id) override { return touchAt[id]; }
    std::pair<int, int> CursorPosition() override { return cursor; }
    bool KeyJustPressed(int key) override { return keys.contains(key); }
    void clearEdges() {
        pressed = released = false;
        touches.clear();
        keys.clear();
    }
};

}  // namespace hw::mainmenu::testing
