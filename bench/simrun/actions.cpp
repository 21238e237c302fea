/*
 * Turns the text of an actions file into a list of timed actions and stops at the first bad line
 * with an error naming the file and line. Each line loses its comment, is split into fields, and
 * is read as a tick, an optional seat and a verb. The verb sets the expected number of fields, and
 * only after that count holds are the operands parsed. The number helpers return nothing on bad
 * input and leave the wording of the message to the parser. Ticks may repeat but not go back, so
 * the list is in file order and time order at once.
 */
#include "bench/simrun/actions.hpp"

#include <charconv>
#include <cmath>
#include <system_error>

#include "internal/core/format.hpp"

namespace hw::simrun {

// Both limits are included, and the whole text has to be used up, so "12x" is refused. For the
// unsigned types a minus sign is refused as well, since from_chars takes one only for signed
// types.
template <class T>
std::optional<T> parseInteger(std::string_view s, T lo, T hi) {
    T v{};
    const char* end = s.data() + s.size();
    auto [p, ec] = std::from_chars(s.data(), end, v);
    if (s.empty() || ec != std::errc{} || p != end || v < lo || v > hi) return std::nullopt;
    return v;
}

// The template's body is in this source file, so other files can link only against the types
// instantiated here. A further type needs its own line.
template std::optional<int64_t> parseInteger(std::string_view, int64_t, int64_t);
template std::optional<uint64_t> parseInteger(std::string_view, uint64_t, uint64_t);
template std::optional<uint32_t> parseInteger(std::string_view, uint32_t, uint32_t);

namespace {

// The fixed format has no exponent, so "1e3" stops at the e and is refused. from_chars does accept
// "inf" and "nan", which is why the result is also tested for being finite. Negative coordinates
// pass.
std::optional<double> parseCoordinate(std::string_view s) {
    double v = 0;
    const char* end = s.data() + s.size();
    auto [p, ec] = std::from_chars(s.data(), end, v, std::chars_format::fixed);
    if (s.empty() || ec != std::errc{} || p != end || !std::isfinite(v)) return std::nullopt;
    return v;
}

// Spaces and tabs separate fields, and a run of them counts as one gap. The fields are views into
// the line and hold only while the text behind it does.
std::vector<std::string_view> splitFields(std::string_view line) {
    std::vector<std::string_view> out;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
        size_t j = i;
        while (j < line.size() && line[j] != ' ' && line[j] != '\t') ++j;
        // Blanks at the end of the line leave i and j equal, so no empty field is added.
        if (j > i) out.push_back(line.substr(i, j - i));
        i = j;
    }
    return out;
}

}  // namespace

Result<std::vector<action>> parseActions(std::string_view text, std::string_view name, towerLookup tower) {
    std::vector<action> out;
    int64_t lineNo = 0;
    uint64_t lastTick = 0;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t nl = text.find('\n', pos);
        std::string_view line = text.substr(pos, nl == std::string_view::npos ? std::string_view::npos : nl - pos);
        // A last line without a newline is still read, and a newline at the very end doesn't start
        // another line.
        pos = nl == std::string_view::npos ? text.size() : nl + 1;
        ++lineNo;
        // Drops the carriage return of a Windows line ending, which the control character check
        // would otherwise refuse.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        // The cut comes before the character check, so a comment may hold any bytes. It applies at
        // the first # anywhere, even in the middle of a field.
        if (size_t hash = line.find('#'); hash != std::string_view::npos) line = line.substr(0, hash);
        auto bad = [&](std::string_view why) {
            return Fail(Error(Sprintf("actions file %s line %d: %s", name, lineNo, why)));
        };
        for (char c : line)
            if (static_cast<unsigned char>(c) < 0x20 && c != '\t') return bad("unexpected control character");
        std::vector<std::string_view> f = splitFields(line);
        // Blank and comment lines add no action but have already been counted, so error messages
        // keep the file's own line numbers.
        if (f.empty()) continue;
        action a;
        a.line = lineNo;
        auto tick = parseInteger<uint64_t>(f[0], 0, UINT64_MAX);
        if (!tick) return bad(Sprintf("tick %q is not a whole number from 0", f[0]));
        // Equal ticks are allowed, so several actions can share a tick and keep their order in the
        // file.
        if (*tick < lastTick) return bad(Sprintf("tick %d comes before the previous action's tick %d", *tick, lastTick));
        a.tick = lastTick = *tick;
        if (f.size() >= 2 && (f[1] == "p1" || f[1] == "p2")) {
            // A co-op seat's action: the rest of the line reads as without the seat.
            a.seat = f[1] == "p1" ? 0 : 1;
            // Removing the seat puts the later fields back at their usual places: "40 p2 sell 3"
            // becomes "40 sell 3", with the tower again at index 2.
            f.erase(f.begin() + 1);
        }
        // Tested after the seat is removed, so "40 p1" also counts as missing its action.
        if (f.size() < 2) return bad("missing action after the tick");
        std::string_view verb = f[1];
        // Counts the tick and the verb too, but not the seat, although the forms of the co-op
        // verbs show it.
        size_t want = 0;
        std::string_view form;
        if (verb == "place") {
            a.kind = actionKind::place, want = 5, form = "TICK place TYPE X Y";
        } else if (verb == "upgrade") {
            a.kind = actionKind::upgrade, want = 3, form = "TICK upgrade TOWER";
        } else if (verb == "sell") {
            a.kind = actionKind::sell, want = 3, form = "TICK sell TOWER";
        } else if (verb == "wave") {
            a.kind = actionKind::wave, want = 2, form = "TICK wave";
        } else if (verb == "aria") {
            a.kind = actionKind::aria, want = 5, form = "TICK aria SLOT X Y";
        } else if (verb == "press") {
            a.kind = actionKind::press, want = 3, form = "TICK press ACTION";
        } else if (verb == "pad") {
            a.kind = actionKind::pad, want = 3, form = "TICK pad ACTION";
        } else if (verb == "reprise") {
            a.kind = actionKind::reprise, want = 2, form = "TICK reprise";
        } else if (verb == "key") {
            a.kind = actionKind::key, want = 3, form = "TICK key KEY";
        } else if (verb == "unison" || verb == "transfer" || verb == "ping" || verb == "vote" || verb == "route") {
            // A negative seat means that no p1 or p2 was given.
            if (a.seat < 0) return bad(Sprintf("%s is a co-op seat's action: put p1 or p2 before it", verb));
            if (verb == "unison") a.kind = actionKind::unison, want = 2, form = "TICK p1|p2 unison";
            if (verb == "transfer") a.kind = actionKind::transfer, want = 2, form = "TICK p1|p2 transfer";
            if (verb == "ping") a.kind = actionKind::ping, want = 5, form = "TICK p1|p2 ping CONTEXT X Y";
            if (verb == "vote") a.kind = actionKind::vote, want = 3, form = "TICK p1|p2 vote retry|next";
            if (verb == "route") {
                a.kind = actionKind::route, form = "TICK p1|p2 route preview CHOICE | confirm | cancel";
                // The length depends on the next word: after the seat is removed, "40 route
                // preview 2" has four fields and "40 route confirm" three. The size test comes
                // first because a bare "route" has no third field to look at.
                want = f.size() >= 3 && f[2] == "preview" ? 4 : 3;
            }
        } else {
            return bad(Sprintf("unknown action %q (place, upgrade, sell, wave, aria, press, pad, key, reprise, unison, "
                               "transfer, ping, vote or route)", verb));
        }
        // The operand branches below index the fields without testing their number again, so they
        // rely on this check and on a correct want for each verb.
        if (f.size() != want) return bad(Sprintf("%s has %d fields, the form is %q", verb, f.size(), form));
        if (a.kind == actionKind::place) {
            a.def = tower(f[2]);
            // The lookup belongs to the caller, and null is its way of saying that the type is
            // unknown.
            if (a.def == nullptr) return bad(Sprintf("unknown tower type %q", f[2]));
            auto x = parseCoordinate(f[3]);
            auto y = parseCoordinate(f[4]);
            if (!x || !y) return bad(Sprintf("position %s %s is not two decimal numbers", f[3], f[4]));
            a.x = *x, a.y = *y;
        } else if (a.kind == actionKind::aria) {
            auto slot = parseInteger<int64_t>(f[2], 0, 3);
            if (!slot) return bad(Sprintf("slot %q is not an ARIA slot from 0 to 3", f[2]));
            auto x = parseCoordinate(f[3]);
            auto y = parseCoordinate(f[4]);
            if (!x || !y) return bad(Sprintf("target %s %s is not two decimal numbers", f[3], f[4]));
            a.slot = *slot, a.x = *x, a.y = *y;
        } else if (a.kind == actionKind::press || a.kind == actionKind::pad) {
            // Stores the matching table entry and not the field, so the action doesn't depend on
            // the text staying in memory. An input still empty after the loop means no match.
            for (std::string_view p : pressActions)
                if (p == f[2]) a.input = p;
            if (a.input.empty())
                return bad(Sprintf("unknown input action %q (confirm, cancel, pause, nav_up, nav_down, nav_left, "
                                   "nav_right or tab_next)", f[2]));
        } else if (a.kind == actionKind::key) {
            for (std::string_view k : pressKeys)
                if (k == f[2]) a.input = k;
            if (a.input.empty()) return bad(Sprintf("unknown key %q (R, N, C, T or Tab)", f[2]));
        } else if (a.kind == actionKind::ping) {
            auto ctx = parseInteger<int64_t>(f[2], 1, 5);
            if (!ctx) return bad(Sprintf("context %q is not a ping context from 1 to 5", f[2]));
            auto x = parseCoordinate(f[3]);
            auto y = parseCoordinate(f[4]);
            if (!x || !y) return bad(Sprintf("point %s %s is not two decimal numbers", f[3], f[4]));
            // The context shares the slot field with the ARIA slot, the vote and the route choice,
            // so slot can be read only together with kind.
            a.slot = *ctx, a.x = *x, a.y = *y;
        } else if (a.kind == actionKind::vote) {
            if (f[2] != "retry" && f[2] != "next") return bad(Sprintf("vote %q is neither retry nor next", f[2]));
            // Votes are stored as 1 for retry and 2 for next.
            a.slot = f[2] == "retry" ? 1 : 2;
        } else if (a.kind == actionKind::route) {
            if (f[2] == "preview") {
                auto choice = parseInteger<int64_t>(f[3], 0, 2);
                if (!choice) return bad(Sprintf("route choice %q is not 0, 1 or 2", f[3]));
                // Only a preview carries a choice; confirm and cancel leave slot as it was.
                a.route = 23, a.slot = *choice;
            } else if (f[2] == "confirm" || f[2] == "cancel") {
                a.route = f[2] == "confirm" ? 24 : 25;
            } else {
                return bad(Sprintf("route %q is not preview, confirm or cancel", f[2]));
            }
        } else if (a.kind == actionKind::unison || a.kind == actionKind::transfer) {
        } else if (a.kind != actionKind::wave && a.kind != actionKind::reprise && a.kind != actionKind::key) {
            // Upgrade and sell are the kinds that get here. A new verb without a tower needs a
            // branch of its own above, or this would take its third field for a tower number. Zero
            // is refused, as tower numbers start at 1.
            auto id = parseInteger<uint32_t>(f[2], 1, UINT32_MAX);
            if (!id) return bad(Sprintf("tower %q is not a tower number from 1", f[2]));
            a.tower = *id;
        }
        out.push_back(a);
    }
    return out;
}

}  // namespace hw::simrun
