/*
 * Turns mapping text into tables of names, buttons and axes keyed by identifier, then applies a
 * looked-up mapping to live readings. Update parses the whole text before it writes to the tables,
 * and the queries go through find to reach a mapping and scale the raw value. The tables are
 * shared by the whole process: Update and ResetForTesting lock them exclusively, the queries share
 * the lock. Text must be loaded before a query can match; an unknown identifier gives 0, false or
 * an empty name.
 */
#include "fork/drovik/internal/gamepaddb/gamepaddb.hpp"
#include "fork/drovik/internal/gamepaddb/platform.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <map>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <vector>

#include "fork/drovik/assets/assets.hpp"
#include "internal/core/format.hpp"
#include "internal/core/panic.hpp"

namespace drovik::gamepaddb {
namespace {

// Compared on the 0..1 scale of buttonValue with a strict greater-than: a trigger byte of 29
// (about 0.114) is no press, 31 (about 0.122) is one.
constexpr double buttonPressedThreshold = 30.0 / 255.0;

using ButtonTable = std::map<int, mapping>;
using AxisTable = std::map<int, mapping>;

// An absent table means the line had no element of that kind. HasStandardLayoutMapping relies on
// this, so a table is created only when its first element arrives.
struct parsedLine {
    std::string id, name;
    std::optional<ButtonTable> buttons;
    std::optional<AxisTable> axes;
};

// Update writes the same key to all three maps under m. The std::less<> comparator lets a
// string_view be looked up without building a string.
struct Tables {
    std::shared_mutex m;
    std::map<std::string, std::string, std::less<>> names;
    std::map<std::string, std::optional<ButtonTable>, std::less<>> buttons;
    std::map<std::string, std::optional<AxisTable>, std::less<>> axes;
};

// Built on the first call, so code running during static initialisation also finds it constructed.
Tables& tables() {
    static Tables t;
    return t;
}

std::string_view trim(std::string_view s) {
    auto sp = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; };
    while (!s.empty() && sp(s.front())) s.remove_prefix(1);
    while (!s.empty() && sp(s.back())) s.remove_suffix(1);
    return s;
}

// Keeps empty pieces: "a:b0," split at commas gives "a:b0" and "", and empty input gives one empty
// piece. The views point into the caller's buffer, which must outlive them.
std::vector<std::string_view> split(std::string_view s, char sep) {
    std::vector<std::string_view> out;
    size_t start = 0;
    for (;;) {
        size_t p = s.find(sep, start);
        if (p == std::string_view::npos) {
            out.push_back(s.substr(start));
            return out;
        }
        out.push_back(s.substr(start, p - start));
        start = p + 1;
    }
}

// The whole text must be a number: "3x", "+3" and a value too large for int all fail, with the
// same message. "-1" is accepted.
hw::Result<int> atoi(std::string_view s) {
    int v = 0;
    auto r = std::from_chars(s.data(), s.data() + s.size(), v);
    if (s.empty() || r.ec != std::errc() || r.ptr != s.data() + s.size())
        return hw::Fail(hw::Errorf("strconv.Atoi: parsing %q: invalid syntax", s));
    return v;
}

// Gives -1 for an unknown key, which parseLine takes as a reason to ignore the element.
int standardButton(std::string_view k) {
    static const std::pair<std::string_view, int> keys[] = {
        {"a", 0},           {"b", 1},          {"x", 2},          {"y", 3},          {"leftshoulder", 4},
        {"rightshoulder", 5}, {"lefttrigger", 6}, {"righttrigger", 7}, {"back", 8},    {"start", 9},
        {"leftstick", 10},  {"rightstick", 11}, {"dpup", 12},      {"dpdown", 13},    {"dpleft", 14},
        {"dpright", 15},    {"guide", 16},
    };
    for (auto& [n, v] : keys)
        if (n == k) return v;
    return -1;
}

int standardAxis(std::string_view k) {
    if (k == "leftx") return 0;
    if (k == "lefty") return 1;
    if (k == "rightx") return 2;
    if (k == "righty") return 3;
    return -1;
}

// Answers nullopt for a line that is skipped.
hw::Result<std::optional<parsedLine>> parseLine(std::string_view line, Platform platform) {
    line = trim(line);
    if (line.empty() || line.front() == '#') return std::optional<parsedLine>();
    auto tokens = split(line, ',');
    if (tokens.size() < 2) return hw::Fail(hw::Error("gamepaddb: syntax error"));
    parsedLine pl;
    pl.id = std::string(tokens[0]);
    pl.name = std::string(tokens[1]);
    for (size_t i = 2; i < tokens.size(); i++) {
        auto token = tokens[i];
        if (token.empty()) continue;
        auto parts = split(token, ':');
        // Pieces after a second colon are ignored.
        if (parts.size() < 2) return hw::Fail(hw::Error("gamepaddb: syntax error"));
        auto key = parts[0], value = parts[1];
        if (key == "platform") {
            std::optional<Platform> p;
            // An empty platform value sets no restriction, so the line is kept.
            if (value.empty()) continue;
            if (value == "Windows") p = Platform::Windows;
            else if (value == "Mac OS X") p = Platform::MacOSX;
            else if (value == "Linux") p = Platform::Linux;
            else if (value == "Android") p = Platform::Android;
            else if (value == "iOS") p = Platform::IOS;
            else return hw::Fail(hw::Errorf("gamepaddb: unexpected platform: %s", value));
            // Drops the whole line, including elements already read; those after this one are
            // never parsed, so they cannot raise an error.
            if (*p != platform) return std::optional<parsedLine>();
            continue;
        }
        // The value is parsed before its key is looked up, so a malformed value is an error even
        // under an unknown key.
        auto m = parseMappingElement(value);
        if (!m) return hw::Fail(m.error());
        if (int b = standardButton(key); b >= 0) {
            if (!pl.buttons) pl.buttons.emplace();
            (*pl.buttons)[b] = *m;
        } else if (int a = standardAxis(key); a >= 0) {
            if (!pl.axes) pl.axes.emplace();
            (*pl.axes)[a] = *m;
        }
    }
    return std::optional<parsedLine>(std::move(pl));
}

// Serves axes as well, since both table types are the same map. The pointer leads into the shared
// tables, so the caller must hold the lock until it has finished with it.
const mapping* find(const std::map<std::string, std::optional<ButtonTable>, std::less<>>& t, std::string_view id,
                    int k) {
    auto it = t.find(id);
    if (it == t.end() || !it->second) return nullptr;
    auto j = it->second->find(k);
    return j == it->second->end() ? nullptr : &j->second;
}

double clamp1(double v) { return std::clamp(v, -1.0, 1.0); }

double buttonValue(const mapping& m, GamepadState& g) {
    switch (m.Type) {
        case mappingType::Button: return g.Button(m.Index) ? 1 : 0;
        case mappingType::Axis: {
            // Without this check an axis reading 0 before it is ready would come out as a
            // half-pressed 0.5.
            if (!g.IsAxisReady(m.Index)) return 0;
            double v = clamp1(g.Axis(m.Index) * m.AxisScale + m.AxisOffset);
            // Moves -1..1 to 0..1: a trigger at rest at -1 gives 0, a raw 0 under a plain "a4"
            // gives 0.5.
            return (v + 1) * 0.5;
        }
        // One shared bit is enough, so up-right (3) also presses a mapping for up (1).
        case mappingType::Hat: return (g.Hat(m.Index) & m.HatState) != 0 ? 1 : 0;
    }
    return 0;
}

}  // namespace

hw::Result<mapping> parseMappingElement(std::string_view v) {
    if (v.empty()) return hw::Fail(hw::Error("gamepaddb: syntax error"));
    mapping m;
    switch (v.front()) {
        case 'b': {
            auto i = atoi(v.substr(1));
            if (!i) return hw::Fail(i.error());
            m.Type = mappingType::Button;
            m.Index = *i;
            return m;
        }
        case 'h': {
            auto parts = split(v.substr(1), '.');
            if (parts.size() < 2) return hw::Fail(hw::Errorf("gamepaddb: unexpected hat: %s", v));
            auto i = atoi(parts[0]);
            if (!i) return hw::Fail(i.error());
            auto s = atoi(parts[1]);
            if (!s) return hw::Fail(s.error());
            m.Type = mappingType::Hat;
            m.Index = *i;
            m.HatState = *s;
            return m;
        }
        case 'a':
        case '+':
        case '-': {
            // The raw range to be stretched over -1..1. For '-' the end is -1, so that pushing
            // towards the negative side raises the result.
            double lo = -1, hi = 1;
            std::string_view rest = v;
            if (rest.front() == '+') {
                lo = 0, hi = 1;
                rest.remove_prefix(1);
            } else if (rest.front() == '-') {
                lo = 0, hi = -1;
                rest.remove_prefix(1);
            }
            if (rest.empty() || rest.front() != 'a') return hw::Fail(hw::Errorf("gamepaddb: unepxected mapping: %s", v));
            rest.remove_prefix(1);
            bool invert = false;
            if (!rest.empty() && rest.back() == '~') {
                invert = true;
                rest.remove_suffix(1);
            }
            auto i = atoi(rest);
            if (!i) return hw::Fail(i.error());
            m.Type = mappingType::Axis;
            m.Index = *i;
            // Solves scale * lo + offset = -1 and scale * hi + offset = 1. "+a2" gives scale 2,
            // offset -1; "-a2" gives scale -2, offset -1, so raw -1 becomes 1. hi and lo differ in
            // each case, so there is no division by zero.
            m.AxisOffset = -(hi + lo) / (hi - lo);
            m.AxisScale = 2 / (hi - lo);
            // Negating both negates the result: "+a1~" has scale -2 and offset 1, taking raw 0 to
            // 1 and raw 1 to -1.
            if (invert) {
                m.AxisOffset = -m.AxisOffset;
                m.AxisScale = -m.AxisScale;
            }
            return m;
        }
        default: return hw::Fail(hw::Errorf("gamepaddb: unepxected mapping: %s", v));
    }
}

// Holds the exclusive lock while parsing too, so queries wait for the whole load. The mutex is not
// recursive: a caller must not already hold it.
hw::Result<void> Update(std::string_view text, Platform p) {
    auto& t = tables();
    std::unique_lock lock(t.m);
    std::vector<parsedLine> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        // The last line may lack a newline.
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(start, end - start);
        start = end + 1;
        if (line.size() > 65536) return hw::Fail(hw::Error("bufio.Scanner: token too long"));
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        auto pl = parseLine(line, p);
        if (!pl) return hw::Fail(pl.error());
        if (!*pl || (*pl)->id.empty()) continue;
        lines.push_back(std::move(**pl));
    }
    // Reached only once each line has parsed. Entries are replaced, not merged: a later line for
    // the same identifier discards the earlier buttons and axes, even if it has none itself.
    for (auto& l : lines) {
        t.names[l.id] = l.name;
        t.buttons[l.id] = std::move(l.buttons);
        t.axes[l.id] = std::move(l.axes);
    }
    return hw::Ok();
}

hw::Result<void> Update(std::span<const unsigned char> text, Platform p) {
    return Update(std::string_view(reinterpret_cast<const char*>(text.data()), text.size()), p);
}

// Tests the optional as well as the key, because an identifier loaded with only a name has entries
// without tables.
bool HasStandardLayoutMapping(std::string_view id) {
    auto& t = tables();
    std::shared_lock lock(t.m);
    auto b = t.buttons.find(id);
    auto a = t.axes.find(id);
    return (b != t.buttons.end() && b->second) || (a != t.axes.end() && a->second);
}

std::string Name(std::string_view id) {
    auto& t = tables();
    std::shared_lock lock(t.m);
    auto it = t.names.find(id);
    return it == t.names.end() ? std::string() : it->second;
}

bool HasStandardAxis(std::string_view id, int axis) {
    auto& t = tables();
    std::shared_lock lock(t.m);
    return find(t.axes, id, axis) != nullptr;
}

bool HasStandardButton(std::string_view id, int button) {
    auto& t = tables();
    std::shared_lock lock(t.m);
    return find(t.buttons, id, button) != nullptr;
}

double StandardAxisValue(std::string_view id, int axis, GamepadState& g) {
    auto& t = tables();
    std::shared_lock lock(t.m);
    const mapping* m = find(t.axes, id, axis);
    if (m == nullptr) return 0;
    switch (m->Type) {
        // A digital source drives the axis to its ends: released is -1, not the centre.
        case mappingType::Button: return g.Button(m->Index) ? 1 : -1;
        case mappingType::Axis:
            if (!g.IsAxisReady(m->Index)) return 0;
            return clamp1(g.Axis(m->Index) * m->AxisScale + m->AxisOffset);
        case mappingType::Hat: return (g.Hat(m->Index) & m->HatState) != 0 ? 1 : -1;
    }
    return 0;
}

double StandardButtonValue(std::string_view id, int button, GamepadState& g) {
    auto& t = tables();
    std::shared_lock lock(t.m);
    const mapping* m = find(t.buttons, id, button);
    return m == nullptr ? 0 : buttonValue(*m, g);
}

// Digital sources answer directly; only an axis goes through the threshold.
bool IsStandardButtonPressed(std::string_view id, int button, GamepadState& g) {
    auto& t = tables();
    std::shared_lock lock(t.m);
    const mapping* m = find(t.buttons, id, button);
    if (m == nullptr) return false;
    switch (m->Type) {
        case mappingType::Button: return g.Button(m->Index);
        case mappingType::Axis: return buttonValue(*m, g) > buttonPressedThreshold;
        case mappingType::Hat: return (g.Hat(m->Index) & m->HatState) != 0;
    }
    return false;
}

// Goes through the files in order, so a later file wins for an identifier found in both. Update
// takes the lock itself, once per file.
void LoadEmbedded() {
    for (const char* f : embeddedFiles()) {
        if (auto r = Update(drovik::assets::Get(f)); !r) hw::panicf("%s", r.error().Message());
    }
}

void ResetForTesting() {
    auto& t = tables();
    std::unique_lock lock(t.m);
    t.names.clear();
    t.buttons.clear();
    t.axes.clear();
}

}  // namespace drovik::gamepaddb
