/*
 * Composes the HUD's wave, gauntlet, cooldown and plain number labels. A builder clears the shared
 * buffer with begin(), appends its pieces in reading order and passes the result on through
 * finish(). Because they share that buffer, one label must be finished before the next is begun,
 * and no argument may view the buffer's own text.
 */
#include "internal/scenes/gameplay/hud/frame_text.hpp"

#include "internal/scenes/gameplay/hud/format.hpp"

namespace hw::gameplay::hud {

ui::FrameText frameTextBuilder::frameIntText(std::string_view prefix, int64_t value, std::string_view suffix) {
    auto& b = begin();
    b.append(prefix);
    appendInt(b, value);
    b.append(suffix);
    return finish();
}

ui::FrameText frameTextBuilder::frameFloatText(std::string_view prefix, int precision, std::string_view suffix,
                                               double value) {
    auto& b = begin();
    b.append(prefix);
    appendFixed(b, value, precision);
    b.append(suffix);
    return finish();
}

ui::FrameText frameTextBuilder::frameDesktopWaveText(GameMode mode, int64_t number, int64_t total, bool endlessMaze) {
    auto& b = begin();
    // The maze flag outranks the mode, so a daily run with it set reads ENDLESS and shows no
    // total.
    if (mode == ModeEndless || endlessMaze) {
        b.append("ENDLESS - WAVE ");
        appendInt(b, number);
        return finish();
    }
    b.append(mode == ModeDaily ? "DAILY - WAVE " : "WAVE ");
    appendInt(b, number);
    // A versus match runs until a core falls: its wave count has no end to show.
    if (mode != ModeVersus) {
        b.push_back('/');
        appendInt(b, total);
    }
    return finish();
}

ui::FrameText frameTextBuilder::framePhoneWaveText(GameMode mode, int64_t number, bool longForm, int64_t total) {
    auto& b = begin();
    b.append(longForm ? "WAVE " : "W");
    appendInt(b, number);
    if (mode != ModeEndless && mode != ModeVersus) {
        b.push_back('/');
        appendInt(b, total);
    }
    return finish();
}

ui::FrameText frameTextBuilder::frameGauntletHUDName(const data::GauntletDef* def, int64_t levelIndex) {
    // Returns before begin(), so the buffer keeps its earlier text.
    if (def == nullptr) return {};
    auto& b = begin();
    b.append(def->Name);
    b.append("  (");
    // The index counts from zero: index 0 of 5 levels shows (1/5).
    appendInt(b, levelIndex + 1);
    b.push_back('/');
    appendInt(b, int64_t(def->Levels.size()));
    b.push_back(')');
    return finish();
}

ui::FrameText frameTextBuilder::cooldownText(int64_t tenths) {
    // A negative remainder would give a character below '0'; 293 splits into 29 and 3, shown as
    // 29.3s.
    if (tenths < 0) tenths = 0;
    auto& b = begin();
    appendInt(b, tenths / 10);
    b.push_back('.');
    b.push_back(char('0' + tenths % 10));
    b.push_back('s');
    return finish();
}

}  // namespace hw::gameplay::hud
