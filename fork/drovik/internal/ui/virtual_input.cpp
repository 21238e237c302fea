// The per-tick snapshot step and the virtual input of the development bridge.

#include "fork/drovik/internal/ui/ui.hpp"

namespace drovik::ui {
namespace {

// The cast turns a negative value into a large unsigned one, so one comparison rejects both ends
// of the range.
bool keyInRange(Key k) { return static_cast<unsigned>(k) < KeyCount; }
bool buttonInRange(MouseButton b) { return static_cast<unsigned>(b) < MouseButtonCount; }

// Malformed input never fails: a bad byte becomes U+FFFD, only that byte is consumed, and decoding
// resumes at the next one. "h\xffi" gives h, U+FFFD, i.
std::vector<char32_t> decodeUTF8(std::string_view s) {
    std::vector<char32_t> out;
    size_t i = 0;
    while (i < s.size()) {
        auto c = static_cast<unsigned char>(s[i]);
        // n is the number of continuation bytes that must follow, or -1 for a byte that cannot
        // start a sequence.
        int n = c < 0x80 ? 0 : (c & 0xE0) == 0xC0 ? 1 : (c & 0xF0) == 0xE0 ? 2 : (c & 0xF8) == 0xF0 ? 3 : -1;
        // Catches sequences cut off by the end of s. E2 82 alone has i + 2 >= 2, so it yields
        // U+FFFD for E2 and another for the stray 82.
        if (n < 0 || i + n >= s.size() + (n == 0 ? 1 : 0)) {
            if (n != 0) {
                out.push_back(0xFFFD);
                i++;
                continue;
            }
        }
        char32_t cp = n == 0 ? c : n == 1 ? (c & 0x1F) : n == 2 ? (c & 0x0F) : (c & 0x07);
        bool ok = true;
        for (int k = 1; k <= n; k++) {
            if (i + k >= s.size() || (static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) {
                ok = false;
                break;
            }
            // Each continuation byte adds six low bits: E2 82 AC builds 0x2, 0x82, then 0x20AC.
            cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
        }
        if (!ok) {
            out.push_back(0xFFFD);
            i++;
            continue;
        }
        out.push_back(cp);
        i += n + 1;
    }
    return out;
}

}  // namespace

void UserInterface::readInputStateForTick(InputState& dst) {
    {
        // m is released before the merge takes the virtual input's own mutex, so the two locks are
        // not nested here. The merge has to come second because it writes on top of the live state
        // copied into dst.
        std::unique_lock lock(m);
        inputState.copyAndReset(dst);
    }
    mergeVirtualInput(dst);
}

std::pair<double, double> UserInterface::LiveCursorPosition() {
    std::unique_lock lock(m);
    return {liveCursorX, liveCursorY};
}

// Empty when the key has no port key, when the loop is not running, or when the lookup fails; only
// the last case records an error. The lambda fills a local by reference, so this relies on onMain
// finishing before it returns.
std::string UserInterface::KeyName(Key key) {
    int port = portKeyOf(key);
    if (port < 0 || !running.load() || terminated.load()) return "";
    std::string name;
    onMain([&] {
        auto r = winsys::GetKeyName(port, 0);
        if (!r) {
            setError(r.error());
            return;
        }
        name = *r;
    });
    return name;
}

// Only queues the key; the next merge stamps the press. The same key queued twice before that
// merge reads as one press.
void UserInterface::EnqueueVirtualKeyPress(Key key) {
    std::lock_guard l(virtualInput.mu);
    virtualInput.queuedKeys.push_back(key);
}

void UserInterface::EnqueueVirtualClick(MouseButton b, double x, double y) {
    std::lock_guard l(virtualInput.mu);
    virtualInput.queuedClicks.push_back({x, y, b});
    // Three ticks cover the press and the two snapshots after it. A longer override keeps its
    // count, and the merge still moves it to the click position.
    if (virtualInput.cursorTicks < 3) {
        virtualInput.cursorX = x;
        virtualInput.cursorY = y;
        virtualInput.cursorTicks = 3;
    }
}

// Replaces any running override without comparing lengths; a count of zero or less ends it.
void UserInterface::SetVirtualCursor(double x, double y, int ticks) {
    std::lock_guard l(virtualInput.mu);
    virtualInput.cursorX = x;
    virtualInput.cursorY = y;
    virtualInput.cursorTicks = ticks;
}

// Amounts add up until the next merge: 1 and then 2 arrive as 3 in a single tick.
void UserInterface::EnqueueVirtualWheel(double dx, double dy) {
    std::lock_guard l(virtualInput.mu);
    virtualInput.queuedWheelX += dx;
    virtualInput.queuedWheelY += dy;
}

void UserInterface::EnqueueVirtualRunes(std::string_view text) {
    auto cps = decodeUTF8(text);
    std::lock_guard l(virtualInput.mu);
    virtualInput.queuedRunes.insert(virtualInput.queuedRunes.end(), cps.begin(), cps.end());
}

// The key stays down across ticks until VirtualKeyUp, unlike a queued press, which lasts one tick.
void UserInterface::VirtualKeyDown(Key key) {
    std::lock_guard l(virtualInput.mu);
    virtualInput.pendingKeyDowns.push_back(key);
}

void UserInterface::VirtualKeyUp(Key key) {
    std::lock_guard l(virtualInput.mu);
    virtualInput.pendingKeyUps.push_back(key);
}

void UserInterface::VirtualMouseDown(MouseButton b, double x, double y) {
    std::lock_guard l(virtualInput.mu);
    virtualInput.pendingButtonDowns.push_back({x, y, b});
    if (virtualInput.cursorTicks < 2) {
        virtualInput.cursorX = x;
        virtualInput.cursorY = y;
        virtualInput.cursorTicks = 2;
    }
}

void UserInterface::VirtualMouseUp(MouseButton b) {
    std::lock_guard l(virtualInput.mu);
    virtualInput.pendingButtonUps.push_back(b);
}

// Applies everything queued since the last call to the snapshot s, under the virtual input's lock.
// The order matters: expired presses go first, then new presses, then sticky holds, then releases,
// so a down and an up queued within one tick still produce both edges.
void UserInterface::mergeVirtualInput(InputState& s) {
    auto& v = virtualInput;
    std::lock_guard l(v.mu);
    if (v.queuedKeys.empty() && v.queuedClicks.empty() && v.heldKeys.empty() && v.heldButtons.empty() &&
        v.pendingKeyDowns.empty() && v.pendingKeyUps.empty() && v.pendingButtonDowns.empty() &&
        v.pendingButtonUps.empty() && v.stickyKeys.empty() && v.stickyButtons.empty() && v.queuedWheelX == 0 &&
        v.queuedWheelY == 0 && v.queuedRunes.empty() && v.cursorTicks <= 0)
        return;
    std::int64_t T = tick.load();

    for (auto it = v.heldKeys.begin(); it != v.heldKeys.end();) {
        // The stored value is the tick of the press. A press made at tick 2 survives a merge at
        // tick 2 and expires at tick 3.
        if (it->second >= T) {
            ++it;
            continue;
        }
        InputTime t = NextInputTime();
        // The snapshot was just refilled from live input, so the virtual press is already gone
        // from it. A release is stamped only if the key is still down there, meaning it is
        // physically held. This must run before the loops below write new presses into s.
        if (keyInRange(it->first) && s.KeyReleasedTimes[it->first] < s.KeyPressedTimes[it->first])
            s.KeyReleasedTimes[it->first] = t;
        it = v.heldKeys.erase(it);
    }
    for (auto it = v.heldButtons.begin(); it != v.heldButtons.end();) {
        if (it->second >= T) {
            ++it;
            continue;
        }
        InputTime t = NextInputTime();
        if (buttonInRange(it->first) &&
            s.MouseButtonReleasedTimes[it->first] < s.MouseButtonPressedTimes[it->first])
            s.MouseButtonReleasedTimes[it->first] = t;
        it = v.heldButtons.erase(it);
    }
    for (Key k : v.queuedKeys) {
        InputTime t = NextInputTime();
        if (keyInRange(k)) s.KeyPressedTimes[k] = t;
        v.heldKeys[k] = T;
    }
    v.queuedKeys.clear();
    for (const auto& c : v.queuedClicks) {
        InputTime t = NextInputTime();
        if (buttonInRange(c.button)) s.MouseButtonPressedTimes[c.button] = t;
        v.heldButtons[c.button] = T;
        v.cursorX = c.x;
        v.cursorY = c.y;
        // Holds the cursor for this tick and the next, even if SetVirtualCursor set a shorter
        // count after the click was queued. With several clicks in one tick, the last position
        // wins.
        if (v.cursorTicks < 2) v.cursorTicks = 2;
    }
    v.queuedClicks.clear();
    for (Key k : v.pendingKeyDowns) {
        InputTime t = NextInputTime();
        if (keyInRange(k)) s.KeyPressedTimes[k] = t;
        v.stickyKeys[k] = t;
    }
    v.pendingKeyDowns.clear();
    for (const auto& c : v.pendingButtonDowns) {
        InputTime t = NextInputTime();
        if (buttonInRange(c.button)) s.MouseButtonPressedTimes[c.button] = t;
        v.stickyButtons[c.button] = t;
        v.cursorX = c.x;
        v.cursorY = c.y;
        if (v.cursorTicks < 2) v.cursorTicks = 2;
    }
    v.pendingButtonDowns.clear();
    // The fresh snapshot lacks the virtual press, so its original time is written back on each
    // merge. Keeping that time makes the press an edge only once and lets its duration grow. It
    // must precede the release loops, which compare against it.
    for (auto& [k, t] : v.stickyKeys)
        if (keyInRange(k)) s.KeyPressedTimes[k] = t;
    for (auto& [b, t] : v.stickyButtons)
        if (buttonInRange(b)) s.MouseButtonPressedTimes[b] = t;
    for (Key k : v.pendingKeyUps) {
        auto it = v.stickyKeys.find(k);
        // An up without a matching virtual down is dropped, so it cannot release a physically held
        // key.
        if (it == v.stickyKeys.end()) continue;
        v.stickyKeys.erase(it);
        InputTime t = NextInputTime();
        if (keyInRange(k) && s.KeyReleasedTimes[k] < s.KeyPressedTimes[k]) s.KeyReleasedTimes[k] = t;
    }
    v.pendingKeyUps.clear();
    for (MouseButton b : v.pendingButtonUps) {
        auto it = v.stickyButtons.find(b);
        if (it == v.stickyButtons.end()) continue;
        v.stickyButtons.erase(it);
        InputTime t = NextInputTime();
        if (buttonInRange(b) && s.MouseButtonReleasedTimes[b] < s.MouseButtonPressedTimes[b])
            s.MouseButtonReleasedTimes[b] = t;
    }
    v.pendingButtonUps.clear();
    s.WheelX += v.queuedWheelX;
    s.WheelY += v.queuedWheelY;
    v.queuedWheelX = v.queuedWheelY = 0;
    if (!v.queuedRunes.empty()) {
        s.Runes.insert(s.Runes.end(), v.queuedRunes.begin(), v.queuedRunes.end());
        v.queuedRunes.clear();
    }
    if (v.cursorTicks > 0) {
        // Only the snapshot is overridden; the live cursor shows again once the count reaches
        // zero.
        s.CursorX = v.cursorX;
        s.CursorY = v.cursorY;
        v.cursorTicks--;
    }
}

}  // namespace drovik::ui
