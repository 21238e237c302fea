#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>

#include "fork/drovik/internal/winsys/winsys.hpp"

namespace drovik::winsys {
namespace {

class SDLPort : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        auto r = Init();
        ASSERT_TRUE(r) << r.error().Message();
    }
    void TearDown() override { EXPECT_TRUE(Terminate()); }
};

// The newest SDL window: the one the port made last.
Uint32 newestWindowID() {
    Uint32 id = 0;
    for (Uint32 i = 1; i < 4096; i++) {
        if (SDL_GetWindowFromID(i) != nullptr) id = i;
    }
    return id;
}

void pushMotion(Uint32 window, int x, int y) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.windowID = window;
    e.motion.x = x, e.motion.y = y;
    ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
}

// A window opened away from the pointer reads no pointer over its content
// until the pointer moves over it; then it reads where the pointer went.
TEST_F(SDLPort, ThePointerIsOffTheWindowUntilItMovesOverIt) {
    ASSERT_TRUE(WindowHint(Visible, 0));
    Window* w = *CreateWindow(640, 360, "", nullptr, nullptr);
    const Uint32 id = newestWindowID();
    ASSERT_NE(id, 0u);
    ASSERT_TRUE(PollEvents());
    auto [x0, y0] = *w->GetCursorPos();
    EXPECT_TRUE(x0 < 0 || y0 < 0) << "a pointer never seen reads (" << x0 << ", " << y0 << ")";

    std::vector<std::pair<double, double>> seen;
    w->SetCursorPosCallback([&](Window*, double x, double y) { seen.push_back({x, y}); });
    pushMotion(id, 0, 0);  // the corner itself, once the pointer is there
    ASSERT_TRUE(PollEvents());
    EXPECT_EQ(*w->GetCursorPos(), (std::pair<double, double>{0, 0}));
    pushMotion(id, 120, 45);
    ASSERT_TRUE(PollEvents());
    EXPECT_EQ(*w->GetCursorPos(), (std::pair<double, double>{120, 45}));
    EXPECT_EQ(seen.back(), (std::pair<double, double>{120, 45}));
    EXPECT_TRUE(w->Destroy());
}

}  // namespace
}  // namespace drovik::winsys
