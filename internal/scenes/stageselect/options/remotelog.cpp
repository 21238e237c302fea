// The remote log target dialog: editing, checking, applying and storing the
// target, with a keypad in the phone layout.

#include "internal/scenes/stageselect/options/remotelog.hpp"

#include <algorithm>
#include <cmath>

#include "fork/drovik/keys.hpp"
#include "internal/core/format.hpp"
#include "internal/core/log.hpp"
#include "internal/diagnostics/logsink/logsink.hpp"
#include "internal/input/gamepad.hpp"
#include "internal/draw/primitives.hpp"
#include "internal/scenes/stageselect/hub_services.hpp"
#include "internal/scenes/stageselect/options/options_page.hpp"
#include "internal/scenes/stageselect/page_kit.hpp"
#include "internal/ui/ui.hpp"

namespace hw::stageselect {

namespace {

constexpr RGBA remotelogMuted{60, 100, 140, 255}, fill{20, 35, 55, 200},
    remotelogPrimary{255, 255, 255, 255}, remotelogSecondary{255 / 2, 255 / 2, 255 / 2, 255};

// Check runs the parser and passes on only its error; the parsed target is dropped and nothing is
// switched. Apply is the one call here that changes where the log goes.
class processSink final : public remoteLogSink {
public:
    Result<void> Check(std::string_view t) override {
        auto r = logsink::ParseRemoteTarget(t);
        if (!r) return Fail(r.error());
        return Ok();
    }
    Result<void> Apply(std::string_view t) override { return logsink::SetRemoteTarget(t); }
};

// The result is a view into the argument, so it holds only as long as that text does;
// applyRemoteLogTarget copies it at once. Text of nothing but white space comes back empty, which
// counts there as switching remote logging off.
std::string_view trimSpace(std::string_view s) {
    auto space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; };
    while (!s.empty() && space(s.front())) s.remove_prefix(1);
    while (!s.empty() && space(s.back())) s.remove_suffix(1);
    return s;
}

// Only picks the wording of the log line after a target is applied. The target itself goes to the
// sink and the settings in the case it was typed in.
bool equalFoldAuto(std::string_view t) {
    if (t.size() != 4) return false;
    for (size_t i = 0; i < 4; ++i) {
        char c = t[i] >= 'A' && t[i] <= 'Z' ? char(t[i] + 32) : t[i];
        if (c != "auto"[i]) return false;
    }
    return true;
}

// Letters, marks, numbers, punctuation, symbols and the ASCII space: what is
// left out are controls, the other spaces and separators, format characters,
// surrogates, private use and noncharacters.
bool printable(char32_t c) {
    if (c == U' ') return true;
    if (c < 0x20 || (c >= 0x7F && c <= 0xA0) || c == 0xAD) return false;
    if (c == 0x1680 || (c >= 0x2000 && c <= 0x200F) || (c >= 0x2028 && c <= 0x202F) || (c >= 0x205F && c <= 0x206F) ||
        c == 0x3000 || c == 0xFEFF || c == 0x061C || c == 0x180E)
        return false;
    if (c >= 0xD800 && c <= 0xDFFF) return false;
    if ((c >= 0xE000 && c <= 0xF8FF) || c >= 0xF0000) return false;
    // The mask catches the last two code points of each plane, not just U+FFFE and U+FFFF: 0x1FFFF
    // & 0xFFFE is 0xFFFE as well.
    if ((c >= 0xFDD0 && c <= 0xFDEF) || (c & 0xFFFE) == 0xFFFE) return false;
    if (c >= 0xFFF9 && c <= 0xFFFB) return false;
    return c <= 0x10FFFF;
}

// Does no checking of its own. Its caller lets only printable() characters through, which rules
// out surrogates and values above 0x10FFFF, so four bytes are enough. For example é, 0xE9, takes
// the second branch and becomes 0xC3 0xA9.
void appendUTF8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | (c >> 6)), out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += char(0xE0 | (c >> 12)), out += char(0x80 | ((c >> 6) & 0x3F)), out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xF0 | (c >> 18)), out += char(0x80 | ((c >> 12) & 0x3F));
        out += char(0x80 | ((c >> 6) & 0x3F)), out += char(0x80 | (c & 0x3F));
    }
}

// Cut to at most n bytes without splitting a character.
void cutUTF8(std::string& s, size_t n) {
    // s[end] is the first byte to be dropped. While it is a continuation byte the cut would fall
    // inside a character, so it moves back to the lead byte. Cutting the three bytes of "aé" to 2
    // finds 0xA9 at index 2, steps to 0xC3 at index 1 and leaves "a".
    if (s.size() <= n) return;
    size_t end = n;
    while (end > 0 && (uint8_t(s[end]) & 0xC0) == 0x80) --end;
    s.resize(end);
}

// All four edges count as inside, after cutting to whole pixels: X 10 with W 60 takes 10 to 70.
// Rectangles that must not share a tap therefore need a gap between them.
bool remotelogWithin(int px, int py, const UIRect& r) {
    return int(r.X) <= px && px <= int(r.X + r.W) && int(r.Y) <= py && py <= int(r.Y + r.H);
}

}  // namespace

remoteLogSink& ProcessRemoteLogSink() {
    // Built on the first call and kept until the process ends, so the returned reference can be
    // held.
    static processSink s;
    return s;
}

// Drawing and tapping both call this afresh, which keeps the hit areas on the drawn buttons even
// when the screen or layout changes. Change a position here and not in either caller. On a desktop
// layout 1920 wide, w is 540 and x is 690.
remoteLogDialogGeometry remoteLogDialogRect() {
    remoteLogDialogGeometry g;
    double S = screenW();
    g.phone = stageSelectUsesPhoneLayout();
    double w = g.phone ? S - 40 : std::min(540.0, S - 40);
    double x = (S - w) / 2, y = g.phone ? double(game::Layout().SafeInsetTop) + 50 : 70;
    g.dialog = {x, y, w, g.phone ? 500.0 : 280.0};
    g.field = {x + 16, y + 88, w - 32, 42};
    if (!g.phone) {
        // Laid out from the right edge: a margin of 16, buttons 110 wide and gaps of 10 give the
        // offsets 126, 246 and 366. The keypad rectangles are not set on this path, so they may be
        // used only when phone is true.
        g.cancel = {x + w - 126, y + 228, 110, 36};
        g.clear = {x + w - 246, y + 228, 110, 36};
        g.save = {x + w - 366, y + 228, 110, 36};
        return g;
    }
    // 192 is three keys of 60 with two gaps of 6, and also two wide buttons of 93 with one gap of
    // 6, so both blocks share their left and right edges.
    double kx = x + (w - 192) / 2, ky = y + 184;
    for (int r = 0; r < 4; ++r) {
        // The index must follow the order of remoteLogKeyLabels: row 3, column 0 is key 9, the
        // ".".
        for (int c = 0; c < 3; ++c) g.keys[size_t(3 * r + c)] = {kx + 66 * c, ky + 50 * r, 60, 44};
    }
    g.del = {kx, ky + 200, 93, 44};
    g.clear = {kx + 99, ky + 200, 93, 44};
    g.save = {kx, ky + 250, 93, 44};
    g.cancel = {kx + 99, ky + 250, 93, 44};
    return g;
}

// ---- Editing ----

void optionsPage::openRemoteLogEditor() {
    opts.showRemoteLogEditor = true;
    opts.remoteLogError.clear();
    // The field starts from the stored target, or empty when there are no settings. It is a
    // working copy: the stored value changes only in applyRemoteLogTarget.
    auto* s = settings();
    opts.remoteLogInput = s != nullptr ? s->GetRemoteLogTarget() : std::string();
}

void optionsPage::closeRemoteLogEditor() {
    opts.showRemoteLogEditor = false;
    opts.remoteLogInput.clear();
    opts.remoteLogError.clear();
}

void optionsPage::appendRemoteLogRune(char32_t c) {
    if (!printable(c) || opts.remoteLogInput.size() >= remoteLogInputMax) return;
    appendUTF8(opts.remoteLogInput, c);
    opts.remoteLogError.clear();
}

// Drops one whole character by stepping back over its continuation bytes to the lead byte, so the
// text never ends in half a character.
void optionsPage::deleteRemoteLogRune() {
    auto& s = opts.remoteLogInput;
    if (s.empty()) return;
    size_t end = s.size() - 1;
    while (end > 0 && (uint8_t(s[end]) & 0xC0) == 0x80) --end;
    s.resize(end);
    opts.remoteLogError.clear();
}

// A target passes through check, switch and store in that order. A failure in either of the first
// two returns early: the dialog stays open with the text and the error, and the stored target is
// untouched.
void optionsPage::applyRemoteLogTarget(std::string_view text) {
    std::string t(trimSpace(text));
    remoteLogSink& sink = logSink != nullptr ? *logSink : ProcessRemoteLogSink();
    if (auto r = sink.Check(t); !r) {
        opts.remoteLogError = Sprintf("%v", r.error());
        return;
    }
    if (auto r = sink.Apply(t); !r) {
        opts.remoteLogError = Sprintf("%v", r.error());
        return;
    }
    // Stored only after the sink has taken the target, so a refused one does not come back when
    // the dialog is next opened.
    if (settings() != nullptr) settings()->SetRemoteLogTarget(t);
    if (t.empty()) {
        log::Print("[LOG] remote logging disabled");
    } else if (equalFoldAuto(t)) {
        log::Print("[LOG] remote log target set to explicit AUTO discovery");
    } else {
        log::Printf("[LOG] remote log manual override set to %s", t);
    }
    closeRemoteLogEditor();
}

// Cancel goes before confirm, and both return before any typed text is read, so characters
// arriving on the same tick do not get into the target.
void optionsPage::updateRemoteLogEditor(hubServices& hub) {
    auto just = [&](int a) { return hub.justPressed(a); };
    if (hub.keyJustPressed(keyEscape) || just(ActionCancel)) {
        hub.claimCancel();
        return closeRemoteLogEditor();
    }
    if (hub.keyJustPressed(keyEnter) || just(ActionConfirm)) {
        return applyRemoteLogTarget(opts.remoteLogInput);
    }
    if (hub.keyJustPressed(drovik::KeyBackspace)) deleteRemoteLogRune();
    // The buffer outlives the tick, so it is emptied first; characters left over from the last
    // tick would otherwise be entered twice.
    typedBuf.clear();
    hub.typedText(typedBuf);
    for (char32_t c : typedBuf) appendRemoteLogRune(c);
    // Taps come last, so a tap on SAVE applies the text including what was typed on this tick.
    if (auto t = hub.overlayTap(&opts.showRemoteLogEditor); t.happened) tapRemoteLogDialog(t.x, t.y);
}

// Returns true only when a digit key, a sign key or DEL took the tap. SAVE, CLEAR and CANCEL fall
// through to tapRemoteLogDialog, which handles them alike in both layouts.
bool optionsPage::tapRemoteLogKeypad(int x, int y, const remoteLogDialogGeometry& g) {
    for (size_t i = 0; i < g.keys.size(); ++i) {
        if (!remotelogWithin(x, y, g.keys[i])) continue;
        opts.remoteLogInput += remoteLogKeyLabels[i];
        // The label is added first and the text then cut back, so a key pressed at 96 bytes leaves
        // the text as it was.
        cutUTF8(opts.remoteLogInput, remoteLogInputMax);
        opts.remoteLogError.clear();
        return true;
    }
    if (remotelogWithin(x, y, g.del)) {
        deleteRemoteLogRune();
        return true;
    }
    return false;
}

void optionsPage::tapRemoteLogDialog(int x, int y) {
    auto g = remoteLogDialogRect();
    if (g.phone && tapRemoteLogKeypad(x, y, g)) return;
    if (remotelogWithin(x, y, g.save)) return applyRemoteLogTarget(opts.remoteLogInput);
    if (remotelogWithin(x, y, g.clear)) {
        opts.remoteLogInput.clear();
        opts.remoteLogError.clear();
        return;
    }
    // A tap outside the dialog counts as CANCEL and discards the edit; one on an empty part inside
    // does nothing.
    if (remotelogWithin(x, y, g.cancel) || !remotelogWithin(x, y, g.dialog)) closeRemoteLogEditor();
}

// ---- Drawing ----

void optionsPage::drawRemoteLogButton(drovik::Image* dst, RGBA accent, std::string_view label, const UIRect& r, RGBA text) {
    RGBA face = accent == cyan ? RGBA{uint8_t(accent.R / 4), uint8_t(accent.G / 4), uint8_t(accent.B / 4), 200} : fill;
    shapes::DrawRect(dst, face, r.X, r.Y, r.W, r.H);
    shapes::DrawRectOutline(dst, accent, r.X, r.Y, r.W, r.H, 2);
    ui::DrawUITextInBox(dst, label, text, r.X, r.Y, r.W, r.H);
}

void optionsPage::drawRemoteLogKeypad(drovik::Image* dst, const remoteLogDialogGeometry& g) {
    for (size_t i = 0; i < g.keys.size(); ++i) {
        const auto& k = g.keys[i];
        shapes::DrawRect(dst, {0, 255 / 6, 255 / 6, 180}, k.X, k.Y, k.W, k.H);
        shapes::DrawRectOutline(dst, cyan, k.X, k.Y, k.W, k.H, 2);
        ui::DrawUITextInBox(dst, remoteLogKeyLabels[i], remotelogPrimary, k.X, k.Y, k.W, k.H);
    }
    drawRemoteLogButton(dst, remotelogMuted, "DEL", g.del, remotelogPrimary);
    drawRemoteLogButton(dst, remotelogMuted, "CLEAR", g.clear, remotelogPrimary);
    drawRemoteLogButton(dst, cyan, "SAVE", g.save, remotelogPrimary);
    drawRemoteLogButton(dst, red, "CANCEL", g.cancel, remotelogPrimary);
}

void optionsPage::drawRemoteLogDialog(drovik::Image* dst, hubServices& hub) {
    if (!opts.showRemoteLogEditor) return;
    hub.takePointer(&opts.showRemoteLogEditor);
    const double time = hub.clock();
    auto g = remoteLogDialogRect();
    const auto& d = g.dialog;
    ui::FlushReadableRegion(dst, 0, 0, screenW(), screenH());
    shapes::DrawRect(dst, {0, 0, 0, 170}, 0, 0, screenW(), screenH());
    ui::SurfaceStyle st;
    st.Accent = cyan, st.Fill = {10, 15, 25, 230}, st.Time = time;
    ui::DrawSurface(dst, d.X, d.Y, d.W, d.H, st);
    ui::DrawUITextInBox(dst, "REMOTE LOG TARGET", remotelogPrimary, d.X, d.Y + 16, d.W, 28);
    ui::DrawUITextWrapped(dst,
                          g.phone ? "Leave blank to disable. Phone keypad saves UDP manual overrides as IP:PORT."
                                  : "Leave blank to disable. Enter AUTO for LAN discovery, IP:PORT for UDP, or "
                                    "tcp://IP:PORT.",
                          remotelogSecondary, d.X + 16, d.Y + 50, d.W - 32, 16);
    const auto& f = g.field;
    shapes::DrawRect(dst, fill, f.X, f.Y, f.W, f.H);
    shapes::DrawRectOutline(dst, cyan, f.X, f.Y, f.W, f.H, 2);
    // The cursor shows while the doubled, floored clock is even: 0.3 gives 0 and shows it, 0.7
    // gives 1 and hides it. The phone layout has none.
    bool cursor = !g.phone && int64_t(std::floor(2 * time)) % 2 == 0;
    const std::string& in = opts.remoteLogInput;
    // The sample address is only a placeholder and never part of the input; SAVE with it showing
    // applies an empty target.
    if (in.empty()) {
        ui::DrawUITextInBox(dst, cursor ? "192.168.1.50:9001_" : "192.168.1.50:9001", remotelogSecondary, f.X + 6, f.Y,
                            f.W - 12, f.H);
    } else {
        ui::DrawUITextInBox(dst, cursor ? in + "_" : in, remotelogPrimary, f.X + 6, f.Y, f.W - 12, f.H);
    }
    if (!opts.remoteLogError.empty()) {
        ui::DrawUITextWrapped(dst, opts.remoteLogError, red, d.X + 16, f.Y + 42 + 6, d.W - 32, 15);
    } else {
        ui::DrawUITextWrapped(dst, "Current setting is saved per device and applies immediately.", remotelogSecondary,
                              d.X + 16, f.Y + 42 + 6, d.W - 32, 15);
    }
    // The keypad draws its own action buttons, so the desktop ones and the keyboard hint are
    // skipped.
    if (g.phone) return drawRemoteLogKeypad(dst, g);
    drawRemoteLogButton(dst, cyan, "SAVE", g.save, remotelogPrimary);
    drawRemoteLogButton(dst, remotelogMuted, "CLEAR", g.clear, remotelogPrimary);
    drawRemoteLogButton(dst, red, "CANCEL", g.cancel, remotelogPrimary);
    ui::DrawUITextInBox(dst, "[ENTER] SAVE  |  [ESC] CANCEL", remotelogSecondary, d.X, d.Y + 274, d.W, 20);
}

}  // namespace hw::stageselect
