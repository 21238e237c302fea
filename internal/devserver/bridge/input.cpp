// Input injection: names are checked on the caller's thread, the effect is
// queued on the game loop into the engine's virtual input.
#include <algorithm>
#include <cctype>
#include <charconv>
#include <unordered_map>

#include "fork/drovik/gamepad.hpp"
#include "fork/drovik/input.hpp"
#include "internal/core/format.hpp"
#include "internal/devserver/bridge/bridge.hpp"
#include "internal/devserver/bridge/input.hpp"
#include "internal/game/layout.hpp"

namespace hw::devbridge {

namespace {

// The casts to unsigned char are needed because the C character functions are undefined for
// negative values, which a plain char can hold for bytes above 127. Text made of whitespace alone
// ends with b equal to e and gives an empty string.
std::string trimLower(std::string_view s) {
    size_t b = 0, e = s.size();
    while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
    std::string out(s.substr(b, e - b));
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
    return out;
}

// Names must be entered in lower case, since the look-up key has been through trimLower. Several
// names may share a code, as esc and escape do, and the modifier names stand for the left-hand
// key.
const std::unordered_map<std::string, int>& keyTable() {
    // Built on first use and then shared; the language makes this initialisation safe across
    // threads, and the table is const afterwards.
    static const std::unordered_map<std::string, int> t = {
        {"enter", drovik::KeyEnter},         {"escape", drovik::KeyEscape},     {"esc", drovik::KeyEscape},
        {"space", drovik::KeySpace},         {"tab", drovik::KeyTab},           {"backspace", drovik::KeyBackspace},
        {"delete", drovik::KeyDelete},       {"up", drovik::KeyArrowUp},        {"down", drovik::KeyArrowDown},
        {"left", drovik::KeyArrowLeft},      {"right", drovik::KeyArrowRight},  {"shift", drovik::KeyShiftLeft},
        {"control", drovik::KeyControlLeft}, {"ctrl", drovik::KeyControlLeft},  {"backquote", drovik::KeyBackquote},
        {"grave", drovik::KeyBackquote},     {"minus", drovik::KeyMinus},       {"equal", drovik::KeyEqual},
        {"comma", drovik::KeyComma},         {"period", drovik::KeyPeriod},     {"slash", drovik::KeySlash},
        {"pageup", drovik::KeyPageUp},       {"pagedown", drovik::KeyPageDown}, {"home", drovik::KeyHome},
        {"end", drovik::KeyEnd},             {"alt", drovik::KeyAltLeft},       {"meta", drovik::KeyMetaLeft},
        {"cmd", drovik::KeyMetaLeft},
    };
    return t;
}

// The index alone is ambiguous, because buttons and axes are numbered separately: a is button 0
// and left_x is axis 0. The flag picks the numbering.
struct control {
    bool axis;
    int index;
};

// Select and back are two names for button 8. Keys are lower case for the same reason as in
// keyTable.
const std::unordered_map<std::string, control>& gamepadControls() {
    static const std::unordered_map<std::string, control> t = {
        {"a", {false, 0}},         {"b", {false, 1}},          {"x", {false, 2}},          {"y", {false, 3}},
        {"lb", {false, 4}},        {"rb", {false, 5}},         {"lt", {false, 6}},         {"rt", {false, 7}},
        {"select", {false, 8}},    {"back", {false, 8}},       {"start", {false, 9}},      {"l3", {false, 10}},
        {"r3", {false, 11}},       {"dpad_up", {false, 12}},   {"dpad_down", {false, 13}}, {"dpad_left", {false, 14}},
        {"dpad_right", {false, 15}}, {"guide", {false, 16}},   {"left_x", {true, 0}},      {"left_y", {true, 1}},
        {"right_x", {true, 2}},    {"right_y", {true, 3}},
    };
    return t;
}

}  // namespace

// Named keys are tried first, then single letters and digits, then function keys. A lone f is
// taken as the letter, since a function key needs at least two characters.
Result<int> mcpKeyFromName(std::string_view name) {
    std::string n = trimLower(name);
    if (auto it = keyTable().find(n); it != keyTable().end()) return it->second;
    // Relies on the engine numbering its letter keys in sequence: c gives KeyA + 2. The digits and
    // function keys below rest on the same rule.
    if (n.size() == 1 && n[0] >= 'a' && n[0] <= 'z') return drovik::KeyA + (n[0] - 'a');
    if (n.size() == 1 && n[0] >= '0' && n[0] <= '9') return drovik::KeyDigit0 + (n[0] - '0');
    // At most three characters, so f012 is refused before its number is read.
    if (n.size() >= 2 && n.size() <= 3 && n[0] == 'f') {
        int v = 0;
        auto [end, ec] = std::from_chars(n.data() + 1, n.data() + n.size(), v);
        // The whole rest must be a number from 1 to 12. For f12, v is 12 and the result KeyF1 +
        // 11; f1x stops at the x and fails the end test, while f0 and f13 fail the range.
        if (ec == std::errc() && end == n.data() + n.size() && v >= 1 && v <= 12) return drovik::KeyF1 + (v - 1);
    }
    return Fail(Errorf(
        "unknown key %q (letters, digits, f1-f12, enter, escape, space, tab, arrows, shift/ctrl/alt/meta, backquote, ...)",
        name));
}

// Folds case but does not trim, so a name with spaces around it is refused. An empty name means
// the left button.
Result<int> mcpButtonFromName(std::string_view name) {
    std::string n(name);
    std::transform(n.begin(), n.end(), n.begin(), [](unsigned char c) { return std::tolower(c); });
    if (n.empty() || n == "left") return drovik::MouseButtonLeft;
    if (n == "right") return drovik::MouseButtonRight;
    if (n == "middle") return drovik::MouseButtonMiddle;
    return Fail(Errorf("button must be left, right, or middle; got %q", name));
}

Result<std::pair<double, double>> mcpNormToScreen(double x, double y, double layoutW, double layoutH) {
    // Written as a negated test so that NaN is refused too: every comparison with NaN is false.
    // Both ends are allowed, so 1 maps to the full width or height.
    if (!(x >= 0 && x <= 1 && y >= 0 && y <= 1))
        return Fail(Errorf("coordinates must be normalized 0-1 fractions of the screen (measure from a screenshot: "
                           "px/width, py/height); got (%.3f, %.3f)",
                           x, y));
    // With a 1280 by 720 layout, (0.5, 0.25) becomes (640, 180).
    return std::pair{x * layoutW, y * layoutH};
}

namespace {

Result<std::pair<double, double>> toLayout(double x, double y) {
    // Called from inside the loop closures, so the size is the one in force when the input is
    // applied and not when the request arrived.
    const auto& l = game::Layout();
    return mcpNormToScreen(x, y, static_cast<double>(l.physWidth), static_cast<double>(l.physHeight));
}

}  // namespace

devmcp::Text MCPBridge::Click(const Context& ctx, double x, double y, const std::string& button) {
    auto b = mcpButtonFromName(button);
    // A bad button name fails here, before anything is queued; bad coordinates are found later, on
    // the loop.
    if (!b) return Fail(b.error());
    int btn = *b;
    // Everything is captured by value, so the closure holds no reference into the caller's
    // arguments.
    return onLoop(ctx, [x, y, btn]() -> devmcp::Text {
        auto p = toLayout(x, y);
        if (!p) return Fail(p.error());
        drovik::EnqueueVirtualClick(btn, p->first, p->second);
        return Sprintf("clicked (%.0f, %.0f) [%.3f, %.3f of screen] — consumed on the next tick; screenshot or "
                       "get_state to observe the result",
                       p->first, p->second, x, y);
    });
}

devmcp::Text MCPBridge::MoveCursor(const Context& ctx, double x, double y, int64_t ticks) {
    // Zero or a negative count means the default of 30 ticks, which the answer reports as 0.5
    // seconds at 60 ticks a second. The cap of 600 is ten seconds.
    if (ticks <= 0) ticks = 30;
    if (ticks > 600) ticks = 600;
    return onLoop(ctx, [x, y, ticks]() -> devmcp::Text {
        auto p = toLayout(x, y);
        if (!p) return Fail(p.error());
        drovik::SetVirtualCursor(p->first, p->second, static_cast<int>(ticks));
        return Sprintf("cursor pinned at (%.0f, %.0f) for %d ticks (%.1fs) — screenshot during the hold to see hover "
                       "states",
                       p->first, p->second, ticks, static_cast<double>(ticks) / 60);
    });
}

devmcp::Text MCPBridge::Scroll(const Context& ctx, double x, double y, double dx, double dy) {
    return onLoop(ctx, [x, y, dx, dy]() -> devmcp::Text {
        auto p = toLayout(x, y);
        if (!p) return Fail(p.error());
        // The cursor is put in place before the wheel is queued, and held for three ticks, so that
        // the scroll is delivered with the pointer over the target.
        drovik::SetVirtualCursor(p->first, p->second, 3);
        drovik::EnqueueVirtualWheel(dx, dy);
        return Sprintf("scrolled (%.1f, %.1f) at [%.3f, %.3f] — positive dy scrolls up/away", dx, dy, x, y);
    });
}

devmcp::Text MCPBridge::MouseDown(const Context& ctx, double x, double y, const std::string& button) {
    auto b = mcpButtonFromName(button);
    if (!b) return Fail(b.error());
    int btn = *b;
    return onLoop(ctx, [x, y, btn, button]() -> devmcp::Text {
        auto p = toLayout(x, y);
        if (!p) return Fail(p.error());
        // The button stays down after this call returns; a drag is this call, then MoveCursor,
        // then MouseUp with the same button.
        drovik::VirtualMouseDown(btn, p->first, p->second);
        return Sprintf("mouse %s down at [%.3f, %.3f] — held until mouse_up; use move_cursor to drag", button, x, y);
    });
}

// Takes no position: the release happens wherever the cursor is by then.
devmcp::Text MCPBridge::MouseUp(const Context& ctx, const std::string& button) {
    auto b = mcpButtonFromName(button);
    if (!b) return Fail(b.error());
    int btn = *b;
    return onLoop(ctx, [btn, button]() -> devmcp::Text {
        drovik::VirtualMouseUp(btn);
        return Sprintf("mouse %s released", button);
    });
}

namespace {

// The three key operations: the name checked here, the effect on the loop.
devmcp::Text keyOp(MCPBridge& b, const Context& ctx, const std::string& key, void (*effect)(drovik::Key),
                   const char* answer) {
    auto k = mcpKeyFromName(key);
    if (!k) return Fail(k.error());
    auto code = static_cast<drovik::Key>(*k);
    // runOnLoop reports only whether the closure ran, so the answer travels through this string.
    // Shared ownership keeps it alive for whichever of the caller and the closure finishes last.
    auto slot = std::make_shared<std::string>();
    // The answer is captured as a bare pointer, which holds because the callers pass string
    // literals. Each must contain exactly one %q, filled with the key as the caller wrote it.
    auto r = b.runOnLoop(ctx, [code, effect, key, answer, slot] {
        effect(code);
        *slot = Sprintf(answer, key);
    });
    // The slot is read only after success; otherwise the closure may not have filled it.
    if (!r) return Fail(r.error());
    return *slot;
}

}  // namespace

devmcp::Text MCPBridge::PressKey(const Context& ctx, const std::string& key) {
    return keyOp(*this, ctx, key, drovik::EnqueueVirtualKeyPress, "pressed %q — consumed on the next tick");
}

devmcp::Text MCPBridge::KeyDown(const Context& ctx, const std::string& key) {
    return keyOp(*this, ctx, key, drovik::VirtualKeyDown, "key %q down — held until key_up");
}

devmcp::Text MCPBridge::KeyUp(const Context& ctx, const std::string& key) {
    return keyOp(*this, ctx, key, drovik::VirtualKeyUp, "key %q released");
}

devmcp::Text MCPBridge::TypeText(const Context& ctx, const std::string& text) {
    if (text.empty()) return Fail(Error("text must be non-empty"));
    // The limit counts bytes, not characters: 128 two-byte UTF-8 characters already fill it.
    if (text.size() > 256) return Fail(Errorf("text too long (%d bytes, max 256)", static_cast<int64_t>(text.size())));
    return onLoop(ctx, [text]() -> devmcp::Text {
        drovik::EnqueueVirtualRunes(text);
        return Sprintf("typed %q into the rune stream — focused text fields consume it next tick", text);
    });
}

devmcp::Text MCPBridge::GamepadInput(const Context& ctx, const std::string& name, double value) {
    std::string n = trimLower(name);
    auto it = gamepadControls().find(n);
    if (it == gamepadControls().end())
        return Fail(Errorf("unknown control %q — buttons: a b x y lb rb lt rt select start guide l3 r3 "
                           "dpad_up/down/left/right; axes: left_x left_y right_x right_y",
                           name));
    // Copied out so that the closure carries its own small value.
    control c = it->second;
    return onLoop(ctx, [c, n, value]() -> devmcp::Text {
        // Runs before any value is set, so that there is a pad to receive it.
        auto id = static_cast<int64_t>(drovik::EnsureVirtualGamepad());
        if (c.axis) {
            drovik::SetVirtualGamepadAxis(c.index, value);
            return Sprintf("virtual gamepad %d: axis %s = %.2f", id, n, value);
        }
        // Buttons take a number and not a flag, so a trigger can be part-way pressed. The value
        // holds until another call changes it.
        drovik::SetVirtualGamepadButton(c.index, value);
        return Sprintf("virtual gamepad %d: %s = %.2f (values above ~0.12 read as pressed; set 0 to release)", id, n,
                       value);
    });
}

}  // namespace hw::devbridge
