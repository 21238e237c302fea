#pragma once

// The HUD's label builders: each composes its text in one reusable scratch
// buffer and hands it to the frame text arena, so a frame of numbers
// allocates nothing. A result stays valid until the next frame begins; built
// outside a frame it owns its bytes.

#include <cstdint>
#include <string>
#include <string_view>

#include "internal/data/gauntlet.hpp"
#include "internal/scenes/gameplay/world/state.hpp"
#include "internal/ui/crisp.hpp"

namespace hw::gameplay::hud {

class frameTextBuilder {
public:
    frameTextBuilder() { buf.reserve(512); }

    ui::FrameText frameIntText(std::string_view prefix, int64_t value, std::string_view suffix);
    ui::FrameText frameFloatText(std::string_view prefix, int precision, std::string_view suffix, double value);
    // "ENDLESS - WAVE n", "DAILY - WAVE n/t" or "WAVE n/t".
    ui::FrameText frameDesktopWaveText(GameMode mode, int64_t number, int64_t total, bool endlessMaze);
    // "WAVE n/t" (long form) or "Wn/t"; no total in the endless mode.
    ui::FrameText framePhoneWaveText(GameMode mode, int64_t number, bool longForm, int64_t total);
    // The gauntlet's name, two spaces and (level/levels); empty without one.
    ui::FrameText frameGauntletHUDName(const data::GauntletDef* def, int64_t levelIndex);
    // The cooldown as whole seconds, a point, the tenth digit and "s".
    ui::FrameText cooldownText(int64_t tenths);
    // Any text composed by the caller in scratch() since the last begin().
    std::string& begin() {
        buf.clear();
        return buf;
    }
    ui::FrameText finish() { return ui::FrameString(buf); }
    size_t capacity() const { return buf.capacity(); }
    // Room for the longest label, so play never grows the buffer.
    void reserve(size_t n) { buf.reserve(n); }

private:
    std::string buf;
};

}  // namespace hw::gameplay::hud
