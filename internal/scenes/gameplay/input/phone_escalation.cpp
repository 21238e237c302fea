/*
 * Builds the escalation mode's decision sheets from the mode state and turns the chosen id back
 * into a state change or a command. phoneEscalationTakesFrame picks between an open sheet and the
 * HUD chip; a sheet runs through updatePhoneEscalation, which builds the content, lets
 * updatePhoneDecision read the input and hands the resulting id to activatePhoneEscalation. The
 * ids tie both ends together: a non-empty id given to a row or button needs its branch in
 * activatePhoneEscalation. Selection, purge step and page live in escalationState::phone, so the
 * content itself is rebuilt on every update.
 */
#include "internal/scenes/gameplay/input/phone_escalation.hpp"

#include <algorithm>
#include <cctype>
#include <charconv>

#include "internal/core/format.hpp"
#include "internal/scenes/gameplay/commands/submit.hpp"
#include "internal/scenes/gameplay/input/phone_layout.hpp"
#include "internal/scenes/gameplay/input/selection.hpp"
#include "internal/scenes/gameplay/handles/input_room.hpp"
#include "internal/scenes/gameplay/input/state.hpp"
#include "internal/scenes/gameplay/parts/mode_states.hpp"
#include "internal/data/escalation.hpp"
#include "internal/scenes/gameplay/world/world.hpp"
#include "internal/scenes/gameplay/parts/host_services.hpp"
#include "internal/scenes/gameplay/parts/presentation.hpp"

namespace hw::gameplay {

namespace {

constexpr std::string_view inspectPrefix = "inspect:";

// The same wrap the sheet uses when no presentation layer is installed.
struct oneLineChipMeasure final : wrappedTextMeasure {
    double WrappedTextHeight(std::string_view text, double, double size) const override {
        return text.empty() ? 0 : 1.2 * size;
    }
};

// The non-empty test is also what makes active.back() and the last index valid in the purge paths,
// so both check this first.
bool purgeOffered(const escalationState& e) { return e.showPurge && !e.active.empty(); }

phoneDecisionRow modifierRow(std::string id, const data::EscalationModifier& m) {
    return {std::move(id), m.Name, hw::Sprintf("%s\nScore weight: %+d", m.Description, m.Weight), m.Color, false};
}

std::string upper(std::string_view s) {
    std::string out(s);
    // toupper is undefined for negative values other than EOF, which a plain char may hold for
    // bytes above 127; hence the cast.
    for (char& c : out) c = char(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

}  // namespace

phoneDecisionContent phoneEscalationContent(inputRoomView s) {
    const escalationState& e = s.modes().escalation;
    const phoneEscalationState& p = e.phone;
    phoneDecisionContent sheet;
    // Tested before the choice because both happen while picking. If purge is still set but no
    // longer offered, the choice sheet shows instead.
    if (e.picking && p.purge && purgeOffered(e)) {
        const data::EscalationModifier& last = *e.active.back();
        sheet.title = "PURGE MODIFIER?";
        sheet.rows.push_back({"", last.Name,
                             "Remove your most recent modifier instead of adding a new one.\n" + last.Description,
                             last.Color, false});
        sheet.actions = {{"cancel", "CANCEL", true}, {"purge", "PURGE MODIFIER", true}};
        return sheet;
    }
    if (e.picking) {
        sheet.title = "CHOOSE MODIFIER";
        for (size_t k = 0; k < e.choices.size(); ++k) {
            const data::EscalationModifier* m = e.choices[k];
            if (m == nullptr) continue;
            // The id carries the slot in choices, not the row's position: with slot 1 null the
            // rows are inspect:0 and inspect:2. The slot is one character, and
            // activatePhoneEscalation accepts 0 to 2 only.
            phoneDecisionRow r = modifierRow(std::string(inspectPrefix) + char('0' + k), *m);
            r.selected = p.inspected && p.selected == int64_t(k);
            sheet.rows.push_back(std::move(r));
        }
        const data::EscalationModifier* chosen =
            p.inspected && p.selected >= 0 && p.selected < int64_t(e.choices.size()) ? e.choices[size_t(p.selected)]
                                                                                     : nullptr;
        sheet.actions.push_back(
            {"choose", chosen != nullptr ? "CHOOSE " + upper(chosen->Name) : "CHOOSE MODIFIER", p.inspected});
        if (purgeOffered(e)) sheet.actions.push_back({"review_purge", "REVIEW PURGE", true});
        return sheet;
    }
    sheet.title = "ACTIVE MODIFIERS / PAUSED";
    for (const data::EscalationModifier* m : e.active) sheet.rows.push_back(modifierRow("", *m));
    if (e.active.empty())
        sheet.rows.push_back({"", "NO MODIFIERS YET",
                             "Choose modifiers between waves to change the challenge and score weight.", {}, false});
    sheet.actions.push_back({"back", "BACK", true});
    return sheet;
}

// Applies one id from the sheets. An id without a branch, such as the empty one of an
// informational row, changes nothing, so the caller can pass on the sheet's result untested.
void activatePhoneEscalation(inputRoom s, std::string_view id) {
    escalationState& e = s.modes().escalation;
    phoneEscalationState& p = e.phone;
    if (id.starts_with(inspectPrefix)) {
        const std::string_view n = id.substr(inspectPrefix.size());
        int64_t k = -1;
        // The whole rest must be a number: "inspect:" does not parse and "inspect:1x" stops short
        // of the end, so both are ignored. The range is checked before k indexes choices.
        const auto [end, ec] = std::from_chars(n.data(), n.data() + n.size(), k);
        if (ec != std::errc{} || end != n.data() + n.size() || k < 0 || k > 2) return;
        if (e.choices[size_t(k)] == nullptr) return;
        p.selected = k;
        p.inspected = true;
    } else if (id == "choose") {
        if (!p.inspected) return;
        (void)submitCommand(s.commands(), indexCommand(commandKind::escalationPick, p.selected), playerClick);
        // Reset only after selected has gone into the command, whatever the submit returned, so
        // the next sheet starts from the default state.
        p = {};
    } else if (id == "review_purge") {
        p.purge = true;
        p.page = {};
    } else if (id == "cancel") {
        p.purge = false;
        p.page = {};
    } else if (id == "purge") {
        // The id alone proves neither that the purge step is open nor that there is a modifier to
        // remove.
        if (!p.purge || !purgeOffered(e)) return;
        // The modifier the purge sheet shows through active.back(): with four active the command
        // carries index 3.
        const int64_t last = int64_t(e.active.size()) - 1;
        (void)submitCommand(s.commands(), indexCommand(commandKind::escalationPurge, last), playerClick);
        p = {};
    } else if (id == "back") {
        e.phoneInspect = false;
        p.page = {};
    }
}

bool phoneEscalationSheetOpen(inputRoomView s, const layoutMetrics& m) {
    const escalationState& e = s.modes().escalation;
    const GameState st = s.State();
    return m.phone() && s.world().gameMode == ModeEscalation && (e.picking || e.phoneInspect) &&
           st != StateVictory && st != StateDefeat;
}

void updatePhoneEscalation(inputRoom s, InputView* in, const layoutMetrics& m) {
    if (in == nullptr) return;
    escalationState& e = s.modes().escalation;
    // Cancel closes the read-only list or steps back from the purge sheet to the choice. On the
    // choice sheet it matches neither case, and the frame goes on to the sheet.
    if (in->ActionPressed("cancel")) {
        if (!e.picking) return activatePhoneEscalation(s, "back");
        if (e.phone.purge && purgeOffered(e)) return activatePhoneEscalation(s, "cancel");
    }
    const phoneDecisionContent sheet = phoneEscalationContent(s);
    const std::string id = updatePhoneDecision(s, in, m, sheet.title, sheet.rows, sheet.actions, e.phone.page);
    activatePhoneEscalation(s, id);
}

// On a panel with little space right of the rail the width can come out zero or negative, so test
// it before use, as phoneEscalationHUDTapped does.
phoneControlRect phoneEscalationHUDRect(const wrappedTextMeasure& text, const layoutMetrics& m) {
    const double u = phoneLayoutUnit(m);
    const phoneControlRect panel = phoneDecisionPanelRect(m);
    const double x = currentPhoneTowerRailLayout(m).rail.Right() + 8 * u;
    const double y = panel.Y + phoneHUDHeight(m) + 6 * u;
    const double w = std::min(160 * u, panel.Right() - x - 8 * u);
    // A fixed sample keeps the height independent of the numbers shown.
    const double sample = text.WrappedTextHeight("MODIFIERS 20\nWEIGHT 100", 160 * u - 12 * u, 14 * u);
    // With a layout unit of 1, the one-line fallback gives 1.2 * 14 + 12 = 28.8, so 44 or a larger
    // touch target decides; a measure that wraps the sample can make the chip taller.
    const double h = std::max({44 * u, m.minTouchTarget, sample + 12 * u});
    return {x, y, w, h};
}

bool phoneEscalationHUDTapped(inputRoom s, InputView* in, const layoutMetrics& m) {
    if (in == nullptr) return false;
    oneLineChipMeasure fallback;
    const wrappedTextMeasure* text = &fallback;
    if (presentationControls* c = s.host().controls)
        if (const wrappedTextMeasure* t = c->SheetText()) text = t;
    const phoneControlRect r = phoneEscalationHUDRect(*text, m);
    if (!(r.W > 0 && r.H > 0)) return false;
    std::vector<int64_t>& fresh = s.run().sel.touchIDBuf;
    in->JustPressedTouchIDs(fresh);
    for (int64_t id : fresh) {
        double x = 0, y = 0;
        if (in->TouchPosition(id, x, y) && r.ContainsHalfOpen(x, y)) return true;
    }
    if (!in->MouseJustPressed()) return false;
    auto [x, y] = in->PointerPosition();
    return r.ContainsHalfOpen(x, y);
}

bool phoneEscalationTakesFrame(inputRoom s, InputView* in, const layoutMetrics& m) {
    // The >= relies on the order of GameState: StateVictory and every state after it count as
    // ended.
    if (!m.phone() || s.world().gameMode != ModeEscalation || s.State() >= StateVictory) return false;
    if (s.presentation().pauseMenuOpen || s.world().enemySide.intro.active) return false;
    sceneModeStates& modes = s.modes();
    escalationState& e = modes.escalation;
    if (e.picking || e.phoneInspect) {
        updatePhoneEscalation(s, in, m);
        // Only an open sheet sets sheetHeldFrame. The tap that opens the list merely consumes the
        // touches and returns, so the same tap never reaches the sheet it opened.
        s.run().phone.sheetHeldFrame = s.run().phone.touchesConsumed = true;
        return true;
    }
    if (!phoneEscalationHUDTapped(s, in, m)) return false;
    e.phoneInspect = true;
    e.phone.page = {};
    s.run().phone.touchesConsumed = true;
    return true;
}

}  // namespace hw::gameplay
