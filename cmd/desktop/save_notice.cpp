#include "cmd/desktop/save_notice.hpp"

#include <string>
#include <string_view>

namespace desktop {

namespace {
// Saves are retried every few seconds at most; a look once a second is
// soon enough and keeps the lock of the trouble record off most ticks.
constexpr int kTicksBetweenLooks = 60;

// What the player can do about it, by what stops the saves.
std::string_view advice(hw::save::SaveTroubleCause cause) {
    using C = hw::save::SaveTroubleCause;
    switch (cause) {
        case C::Unreadable:
            return "Your progress stays in the game. The file named above cannot be read, so it is kept and not "
                   "written over: make it readable or move it aside, then restart the game.";
        case C::Encoding:
            return "Your progress stays in the game and saving is retried. Please report this with the crash log.";
        case C::Disk: break;
    }
    return "Your progress stays in the game and saving is retried. Free space on the disk or make the data "
           "folder writable.";
}

}  // namespace

void saveNotice::Update(double) {
    if (++ticks < kTicksBetweenLooks) return;
    ticks = 0;
    if (toasts == nullptr) return;
    if (repairs) {
        if (const std::string fields = repairs(); !fields.empty())
            toasts->Push("Settings repaired",
                         "settings.json: " + fields + " had a value of the wrong kind and went back to the default. "
                         "Every other setting is kept.",
                         "The file as it was is kept beside it as settings.json.corrupt.");
    }
    const hw::save::SaveTrouble t = source();
    if (t.Failing && t.Serial != shownSerial) {
        shownSerial = t.Serial;
        showingFailure = true;
        std::string_view reason = t.Reason;
        if (reason.starts_with("[SAVE] ")) reason.remove_prefix(7);
        toasts->Push("Saves are failing", reason, advice(t.Cause));
    } else if (!t.Failing && showingFailure) {
        showingFailure = false;
        toasts->Push("Saving works again", "Your progress is written to disk.", "");
    }
}

}  // namespace desktop
