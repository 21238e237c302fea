#include <SDL2/SDL.h>

#include "fork/drovik/internal/ui/ui.hpp"
#include "internal/clipboard/clipboard.hpp"
#include "internal/core/format.hpp"

namespace drovik {
ui::UserInterface& engineForRootPackage();
}

namespace hw::clipboard {

// The window system's clipboard; no shell commands here.
std::vector<candidate> clipboardCandidates() { return {}; }

Result<void> runClipboardWrite(std::string_view text) {
    auto& u = drovik::engineForRootPackage();
    if (!u.IsRunning()) return Fail(Error("no window to own the clipboard"));
    std::string owned(text);
    int rc = 0;
    std::string err;
    // SDL's video calls belong to the window system's thread.
    u.RunOnMainThread([&] {
        rc = SDL_SetClipboardText(owned.c_str());
        if (rc != 0) err = SDL_GetError();
    });
    if (rc != 0) return Fail(Errorf("SDL_SetClipboardText: %s", err));
    return Ok();
}

}  // namespace hw::clipboard
