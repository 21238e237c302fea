/*
 * Answers questions about key and mouse button state from recorded press and release times, and
 * translates keys between engine numbers, names and the window port's codes. The queries compare a
 * press time with a release time, where zero means the event never happened, and reduce a time to
 * its tick to decide what happened just now. copyAndReset hands a snapshot to another state and
 * clears what must be delivered only once. The translations all rest on one table whose position
 * is the engine key number, so its order is part of the contract.
 */
#include "fork/drovik/internal/ui/input.hpp"

#include <cwctype>

#include "internal/core/format.hpp"

namespace drovik::ui {
namespace {

// One row of the key table; the row's index is the engine key, so it is not stored.
struct KeyDef {
    const char* name;
    int port;
};

// Engine keys 0 to 117 in alphabetical order of their names, with the port key they come from.
const KeyDef keyDefs[118] = {
    {"A", 65}, {"B", 66}, {"C", 67}, {"D", 68}, {"E", 69}, {"F", 70}, {"G", 71}, {"H", 72}, {"I", 73},
    {"J", 74}, {"K", 75}, {"L", 76}, {"M", 77}, {"N", 78}, {"O", 79}, {"P", 80}, {"Q", 81}, {"R", 82},
    {"S", 83}, {"T", 84}, {"U", 85}, {"V", 86}, {"W", 87}, {"X", 88}, {"Y", 89}, {"Z", 90},
    {"AltLeft", 342}, {"AltRight", 346},
    {"ArrowDown", 264}, {"ArrowLeft", 263}, {"ArrowRight", 262}, {"ArrowUp", 265},
    {"Backquote", 96}, {"Backslash", 92}, {"Backspace", 259},
    {"BracketLeft", 91}, {"BracketRight", 93},
    {"CapsLock", 280}, {"Comma", 44}, {"ContextMenu", 348},
    {"ControlLeft", 341}, {"ControlRight", 345}, {"Delete", 261},
    {"Digit0", 48}, {"Digit1", 49}, {"Digit2", 50}, {"Digit3", 51}, {"Digit4", 52},
    {"Digit5", 53}, {"Digit6", 54}, {"Digit7", 55}, {"Digit8", 56}, {"Digit9", 57},
    {"End", 269}, {"Enter", 257}, {"Equal", 61}, {"Escape", 256},
    {"F1", 290}, {"F2", 291}, {"F3", 292}, {"F4", 293}, {"F5", 294}, {"F6", 295}, {"F7", 296}, {"F8", 297},
    {"F9", 298}, {"F10", 299}, {"F11", 300}, {"F12", 301}, {"F13", 302}, {"F14", 303}, {"F15", 304},
    {"F16", 305}, {"F17", 306}, {"F18", 307}, {"F19", 308}, {"F20", 309}, {"F21", 310}, {"F22", 311},
    {"F23", 312}, {"F24", 313},
    {"Home", 268}, {"Insert", 260}, {"IntlBackslash", 161},
    {"MetaLeft", 343}, {"MetaRight", 347}, {"Minus", 45}, {"NumLock", 282},
    {"Numpad0", 320}, {"Numpad1", 321}, {"Numpad2", 322}, {"Numpad3", 323}, {"Numpad4", 324},
    {"Numpad5", 325}, {"Numpad6", 326}, {"Numpad7", 327}, {"Numpad8", 328}, {"Numpad9", 329},
    {"NumpadAdd", 334}, {"NumpadDecimal", 330}, {"NumpadDivide", 331}, {"NumpadEnter", 335},
    {"NumpadEqual", 336}, {"NumpadMultiply", 332}, {"NumpadSubtract", 333},
    {"PageDown", 267}, {"PageUp", 266}, {"Pause", 284}, {"Period", 46},
    {"PrintScreen", 283}, {"Quote", 39}, {"ScrollLock", 281}, {"Semicolon", 59},
    {"ShiftLeft", 340}, {"ShiftRight", 344}, {"Slash", 47}, {"Space", 32}, {"Tab", 258},
};
// Names for the keys from 118 on, which stand for either side of a modifier. They have no port
// key, and KeyPublicName indexes this array with key - 118, so the order must follow the key
// numbers.
const char* const combinedNames[4] = {"Alt", "Control", "Shift", "Meta"};

// The unsigned cast covers both ends with one comparison: -1 becomes a huge number and fails, so
// the time arrays are not indexed with a negative key.
bool inKeys(Key k) { return static_cast<unsigned>(k) < KeyCount; }
bool inButtons(MouseButton b) { return static_cast<unsigned>(b) < MouseButtonCount; }

// Lower case as Unicode has it, as far as a key name can meet it: every
// name is ASCII, and the one other character that lower-cases into ASCII
// is the Kelvin sign, which becomes "k".
std::string lower(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        char c = s[i];
        // The character takes three bytes: two are skipped here and the third by the loop's
        // increment. Near the end substr just returns fewer bytes, which cannot match.
        if (s.substr(i, 3) == "\xE2\x84\xAA") {
            out.push_back('k');
            i += 2;
            continue;
        }
        // Only ASCII capitals change; bytes of other multi-byte characters pass through as they
        // are.
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        out.push_back(c);
    }
    return out;
}

}  // namespace

// A combined modifier is pressed if either side is, so it recurses once into the left and right
// keys. Any other key is down while its last press is later than its last release.
bool InputState::IsKeyPressed(Key key, std::int64_t tick) const {
    switch (key) {
        case KeyAlt: return IsKeyPressed(KeyAltLeft, tick) || IsKeyPressed(KeyAltRight, tick);
        case KeyControl: return IsKeyPressed(KeyControlLeft, tick) || IsKeyPressed(KeyControlRight, tick);
        case KeyShift: return IsKeyPressed(KeyShiftLeft, tick) || IsKeyPressed(KeyShiftRight, tick);
        case KeyMeta: return IsKeyPressed(KeyMetaLeft, tick) || IsKeyPressed(KeyMetaRight, tick);
        default: break;
    }
    if (static_cast<unsigned>(key) >= 118) return false;
    InputTime p = KeyPressedTimes[key], r = KeyReleasedTimes[key];
    if (r < p) return true;
    // A key pressed and released within one tick still counts as pressed for that tick; without
    // this a quick tap between two updates would be missed.
    return p > 0 && Tick(p) == tick;
}

bool InputState::IsKeyJustPressed(Key key, std::int64_t tick) const {
    return inKeys(key) && KeyPressedTimes[key] > 0 && Tick(KeyPressedTimes[key]) == tick;
}

// Looks only at the last release, so a key released and pressed again within the same tick still
// reports the release.
bool InputState::IsKeyJustReleased(Key key, std::int64_t tick) const {
    return inKeys(key) && KeyReleasedTimes[key] > 0 && Tick(KeyReleasedTimes[key]) == tick;
}

// Counts the tick of the press as 1: a key pressed in tick 10 and still held gives 1 in tick 10
// and 3 in tick 12. It gives 0 if the key was never pressed or the last release is later than the
// last press, even for a tap within the current tick.
std::int64_t InputState::KeyPressDuration(Key key, std::int64_t tick) const {
    if (!inKeys(key)) return 0;
    InputTime p = KeyPressedTimes[key], r = KeyReleasedTimes[key];
    if (p == 0 || r > p) return 0;
    return tick - Tick(p) + 1;
}

// Same rule as for keys, including the tap that begins and ends within one tick.
bool InputState::IsMouseButtonPressed(MouseButton b, std::int64_t tick) const {
    if (!inButtons(b)) return false;
    InputTime p = MouseButtonPressedTimes[b], r = MouseButtonReleasedTimes[b];
    return r < p || (p > 0 && Tick(p) == tick);
}

bool InputState::IsMouseButtonJustPressed(MouseButton b, std::int64_t tick) const {
    return inButtons(b) && MouseButtonPressedTimes[b] > 0 && Tick(MouseButtonPressedTimes[b]) == tick;
}

bool InputState::IsMouseButtonJustReleased(MouseButton b, std::int64_t tick) const {
    return inButtons(b) && MouseButtonReleasedTimes[b] > 0 && Tick(MouseButtonReleasedTimes[b]) == tick;
}

// Counts like KeyPressDuration, with the first tick as 1 and 0 once the button is released.
std::int64_t InputState::MouseButtonPressDuration(MouseButton b, std::int64_t tick) const {
    if (!inButtons(b)) return 0;
    InputTime p = MouseButtonPressedTimes[b], r = MouseButtonReleasedTimes[b];
    if (p == 0 || r > p) return 0;
    return tick - Tick(p) + 1;
}

// Must be given a different object: dst's touches and runes are cleared before they are filled, so
// copying a state onto itself would lose them.
void InputState::copyAndReset(InputState& dst) {
    dst.KeyPressedTimes = KeyPressedTimes;
    dst.KeyReleasedTimes = KeyReleasedTimes;
    dst.MouseButtonPressedTimes = MouseButtonPressedTimes;
    dst.MouseButtonReleasedTimes = MouseButtonReleasedTimes;
    dst.CursorX = CursorX;
    dst.CursorY = CursorY;
    dst.WheelX = WheelX;
    dst.WheelY = WheelY;
    dst.Touches.clear();
    dst.Touches.insert(dst.Touches.end(), Touches.begin(), Touches.end());
    dst.Runes.clear();
    dst.Runes.insert(dst.Runes.end(), Runes.begin(), Runes.end());
    dst.WindowBeingClosed = WindowBeingClosed;
    dst.DroppedFiles = DroppedFiles;

    // Wheel movement, typed runes, the close request and dropped files are one-time events, so
    // they are cleared after the copy or the next snapshot would deliver them again. Press times,
    // cursor and touches describe lasting state and stay.
    WheelX = 0;
    WheelY = 0;
    Runes.clear();
    WindowBeingClosed = false;
    DroppedFiles.reset();
}

// Returns the bare name, "A" for key 0 and "Alt" for 118, and an empty view for a number outside
// the range. The views point at string literals, so they stay valid.
std::string_view KeyPublicName(Key key) {
    if (key >= 0 && key < 118) return keyDefs[key].name;
    if (key >= 118 && key < KeyCount) return combinedNames[key - 118];
    return {};
}

// Combined modifiers have no name here: key 0 gives "KeyA", but 118 gives "Key(118)".
std::string KeyString(Key key) {
    if (key >= 0 && key < 118) return std::string("Key") + keyDefs[key].name;
    return hw::Sprintf("Key(%d)", key);
}

// Ignores case and tries public names first, then the short forms. "KeyA", as KeyString writes it,
// is not accepted, and an unknown or empty name gives nullopt.
std::optional<Key> keyNameToKeyCode(std::string_view name) {
    std::string n = lower(name);
    for (Key k = 0; k < KeyCount; k++) {
        if (lower(KeyPublicName(k)) == n) return k;
    }
    // 43 is the index of Digit0 and 88 that of Numpad0 in the key table, so "7" gives 50 (Digit7)
    // and "kp3" gives 91 (Numpad3). Reordering the table would break these sums and the alias
    // numbers below.
    if (n.size() == 1 && n[0] >= '0' && n[0] <= '9') return 43 + (n[0] - '0');
    if (n.size() == 3 && n.starts_with("kp") && n[2] >= '0' && n[2] <= '9') return 88 + (n[2] - '0');
    static const std::pair<std::string_view, Key> aliases[] = {
        {"kpadd", 98},       {"kpdecimal", 99},  {"kpdivide", 100},   {"kpenter", 101},
        {"kpequal", 102},    {"kpmultiply", 103}, {"kpsubtract", 104}, {"up", 31},
        {"down", 28},        {"left", 29},       {"right", 30},       {"apostrophe", 110},
        {"graveaccent", 32}, {"leftbracket", 35}, {"rightbracket", 36}, {"menu", 39},
    };
    for (auto& [a, k] : aliases) {
        if (a == n) return k;
    }
    return std::nullopt;
}

// Combined modifiers give -1, since no single port key stands for them.
int portKeyOf(Key key) { return key >= 0 && key < 118 ? keyDefs[key].port : -1; }

// Inverts the key table once, on the first call. The size of 349 fits the largest port code, 348
// for ContextMenu, so a new row with a higher code needs a larger array. Codes without an engine
// key stay -1.
Key keyOfPortKey(int portKey) {
    static const auto table = [] {
        std::array<Key, 349> t;
        t.fill(-1);
        for (Key k = 0; k < 118; k++) t[keyDefs[k].port] = k;
        return t;
    }();
    return portKey >= 0 && portKey < 349 ? table[portKey] : -1;
}

// The port and the engine number buttons 1 and 2 the other way round, while 0, 3 and 4 agree;
// other buttons give -1, which the button queries answer with false or 0.
MouseButton mouseButtonOfPort(int portButton) {
    switch (portButton) {
        case 0: return 0;
        case 1: return 2;
        case 2: return 1;
        case 3: return 3;
        case 4: return 4;
        default: return -1;
    }
}

}  // namespace drovik::ui
