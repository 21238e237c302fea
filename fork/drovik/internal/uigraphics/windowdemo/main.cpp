// Shows the still scene in a real window until told to stop: once frames
// are on screen it writes the glyph pixels it drew to the file named by
// HW_WINDOWDEMO_PICTURE and prints "ready", then ends at a line (or the end
// of input) on stdin. The window screenshot test drives it.

#include <poll.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "fork/drovik/internal/uigraphics/uigraphics.hpp"
#include "fork/drovik/internal/uigraphics/windowdemo/scene.hpp"
#include "fork/drovik/window.hpp"

namespace {

class demo final : public drovik::windowdemo::Scene {
public:
    hw::Result<void> Update() override {
        ++ticks;
        if (auto r = Scene::Update(); !r) return r;
        if (!announced && draws >= 20) {
            if (const char* path = std::getenv("HW_WINDOWDEMO_PICTURE")) {
                auto bytes = picture.encode();
                FILE* f = std::fopen(path, "wb");
                if (f == nullptr) return hw::Fail(hw::Error("windowdemo: cannot write the picture file"));
                bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
                ok = std::fclose(f) == 0 && ok;
                if (!ok) return hw::Fail(hw::Error("windowdemo: cannot write the picture file"));
            }
            std::printf("ready\n");
            std::fflush(stdout);
            announced = true;
        }
        if (announced) {
            pollfd p{0, POLLIN, 0};
            if (poll(&p, 1, 0) > 0) return hw::Fail(drovik::Termination());
        }
        // Bounded: nobody answered within about fifteen seconds.
        if (ticks > 60 * 15) return hw::Fail(hw::Error("windowdemo: no answer on stdin"));
        return hw::Ok();
    }
    int ticks = 0;
    bool announced = false;
};

}  // namespace

int main() {
    drovik::uigraphics::Install();
    drovik::SetWindowSize(drovik::windowdemo::windowWidth, drovik::windowdemo::windowHeight);
    drovik::SetWindowTitle("windowdemo");
    demo game;
    auto r = drovik::RunGame(game);
    if (!r) {
        std::fprintf(stderr, "%s\n", r.error().Message().c_str());
        return 1;
    }
    return 0;
}
