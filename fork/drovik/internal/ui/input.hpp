#pragma once

// The engine's input record of one tick, its time stamps and its queries;
// the key numbering with the port's key codes and the key names.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace drovik::file {
class VirtualFS;
}

namespace drovik::ui {

// tick << 20 | sub-tick count; 0 means never.
using InputTime = std::int64_t;
inline std::int64_t Tick(InputTime t) { return t >> 20; }
inline std::int64_t Subtick(InputTime t) { return t & 0xFFFFF; }

using Key = int;
inline constexpr int KeyCount = 122;
inline constexpr Key KeyAlt = 118, KeyControl = 119, KeyShift = 120, KeyMeta = 121;
inline constexpr Key KeyAltLeft = 26, KeyAltRight = 27, KeyControlLeft = 40, KeyControlRight = 41,
                     KeyMetaLeft = 84, KeyMetaRight = 85, KeyShiftLeft = 113, KeyShiftRight = 114;

using MouseButton = int;
inline constexpr int MouseButtonCount = 5;

using TouchID = std::int64_t;
struct Touch {
    TouchID ID = 0;
    std::int64_t X = 0, Y = 0;
};

struct InputState {
    std::array<InputTime, KeyCount> KeyPressedTimes{};
    std::array<InputTime, KeyCount> KeyReleasedTimes{};
    std::array<InputTime, MouseButtonCount> MouseButtonPressedTimes{};
    std::array<InputTime, MouseButtonCount> MouseButtonReleasedTimes{};
    double CursorX = 0, CursorY = 0;
    double WheelX = 0, WheelY = 0;
    std::vector<Touch> Touches;
    std::vector<char32_t> Runes;
    bool WindowBeingClosed = false;
    std::shared_ptr<const file::VirtualFS> DroppedFiles;

    bool IsKeyPressed(Key key, std::int64_t tick) const;
    bool IsKeyJustPressed(Key key, std::int64_t tick) const;
    bool IsKeyJustReleased(Key key, std::int64_t tick) const;
    std::int64_t KeyPressDuration(Key key, std::int64_t tick) const;
    bool IsMouseButtonPressed(MouseButton b, std::int64_t tick) const;
    bool IsMouseButtonJustPressed(MouseButton b, std::int64_t tick) const;
    bool IsMouseButtonJustReleased(MouseButton b, std::int64_t tick) const;
    std::int64_t MouseButtonPressDuration(MouseButton b, std::int64_t tick) const;

    // Copies this live record into dst and resets the one-tick parts here.
    void copyAndReset(InputState& dst);
};

// The public name of a key ("A", "ArrowDown", "Shift"); "" outside 0 to 121.
std::string_view KeyPublicName(Key key);
// "KeyA" for 0 to 117, else "Key(%d)".
std::string KeyString(Key key);
// Case-insensitive lookup of every public name and alias.
std::optional<Key> keyNameToKeyCode(std::string_view name);
// The port key code of an engine key (0 to 117), -1 if none.
int portKeyOf(Key key);
// The engine key of a port key code, -1 if none.
Key keyOfPortKey(int portKey);
// Port mouse buttons 0 left, 1 right, 2 middle to engine 0 left, 1 middle, 2 right; -1 if none.
MouseButton mouseButtonOfPort(int portButton);

// A letter, mark, number, punctuation or symbol, or the ASCII space.
bool isPrintable(char32_t c);

}  // namespace drovik::ui
