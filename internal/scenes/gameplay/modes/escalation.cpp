/*
 * Draws up to three untaken escalation cards, lays them out, turns keys and clicks into commands,
 * and folds the taken cards into the world's modifiers. The picker changes no cards itself: it
 * submits a pick or purge command and leaves the effect to whoever carries it out. Hit testing
 * uses the same layout function that gives the card positions, so a change to the layout moves the
 * clickable areas too. The modifiers are rebuilt from the active list, so they are only current if
 * recalculated after that list changes.
 */
#include "internal/scenes/gameplay/modes/escalation.hpp"

#include <algorithm>
#include <array>

#include "internal/scenes/gameplay/commands/submit.hpp"
#include "internal/scenes/gameplay/parts/host_services.hpp"
#include "internal/scenes/gameplay/world/world.hpp"
#include "internal/ui/text.hpp"
#include "internal/ui/text_growth.hpp"

namespace hw::gameplay {

bool generateEscalationChoices(shellStepRoom s) {
    escalationState& escalation = s.modes().escalation;
    escalation.phone = {};  // a new draw opens the phone picker afresh
    // The candidates are the cards not yet taken, in table order; the scratch
    // list keeps its storage from one draw to the next.
    auto& cand = s.modes().escalationCandidates;
    // Candidates and choices are pointers into the modifier table, while taken cards are matched
    // by ID.
    cand.clear();
    for (const data::EscalationModifier& m : data::EscalationModifiers()) {
        bool taken = std::any_of(escalation.active.begin(), escalation.active.end(),
                                 [&](const data::EscalationModifier* a) { return a->ID == m.ID; });
        if (!taken) cand.push_back(&m);
    }
    // Emptied before the early return, so a failed draw leaves no old cards on offer. With fewer
    // than three candidates the last slots stay null.
    escalation.choices = {};
    if (cand.empty()) return false;
    // Shuffles the whole list with the simulation's generator, one draw per step: five candidates
    // cost four draws, a single one none. Changing that count shifts what later users of the
    // generator receive.
    for (int64_t i = int64_t(cand.size()) - 1; i > 0; --i) {
        int64_t j = s.world().simRNG.Intn(i + 1);
        std::swap(cand[size_t(i)], cand[size_t(j)]);
    }
    for (size_t k = 0; k < 3 && k < cand.size(); ++k) escalation.choices[k] = cand[k];
    return true;
}

// The cards share one size, set by the widest text plus 28 of padding and held between 220 and
// 320. A widest text of 250 gives 278; without a text measurer the width is 220.
escalationCardLayoutResult escalationCardLayout(shellStepRoomView s) {
    const escalationState& escalation = s.modes().escalation;
    TextMeasurer* textMeasure = s.host().textMeasure;
    escalationCardLayoutResult l;
    double w = 0;
    for (const data::EscalationModifier* c : escalation.choices) {
        if (c == nullptr) continue;
        double name = 0, desc = 0;
        if (textMeasure != nullptr) {
            name = textMeasure->MeasureText(c->Name, 13, true);
            desc = textMeasure->MeasureText(c->Description, 12, false);
        }
        w = std::max(w, 28 + std::max(name, desc));
    }
    l.cardW = std::clamp(w, 220.0, 320.0);
    l.cardH = 121;
    if (textMeasure != nullptr && (ui::TextGrowth(12) > 0 || ui::VaveTextGrowth(13) > 0)) {
        l.nameGrow = ui::VaveTextGrowth(13);
        l.smallGrow = ui::TextGrowth(10);
        // Counts only the height beyond two lines of 14.4. A description that wraps to 43.2 adds
        // 14.4, and the tallest one sets the growth for all the cards.
        for (const data::EscalationModifier* c : escalation.choices)
            if (c != nullptr)
                l.descGrow = std::max(l.descGrow, ui::MeasureUITextWrapped(c->Description, l.cardW - 28, 12) - 2 * 1.2 * 12);
        l.cardH += l.nameGrow + l.descGrow + 2 * l.smallGrow;
    }
    l.gap = 15;
    // The purge takes a fourth slot, under the same condition the picker tests. At width 220 on a
    // 1280 screen, three cards span 690 and start at 295; four span 925 and start at 177.5.
    double n = escalation.showPurge && !escalation.active.empty() ? 4 : 3;
    // The layout's reference width, widened to the window, and its game area.
    const layoutMetrics screen = s.host().input != nullptr ? s.host().input->Layout() : layoutMetrics{};
    l.screenW = screen.screenW;
    l.startX = (screen.screenW - (n * l.cardW + (n - 1) * l.gap)) / 2;
    l.startY = screen.gameAreaY + 60;
    return l;
}

// Submits at most one command per call, with keys taking precedence over the mouse. A key for an
// empty slot is skipped.
void updateEscalationPicker(shellStepRoom s) {
    const escalationState& escalation = s.modes().escalation;
    if (!escalation.picking || s.host().input == nullptr) return;
    InputView& in = *s.host().input;
    static constexpr std::array<std::string_view, 3> keys{"1", "2", "3"};
    for (size_t k = 0; k < keys.size(); ++k) {
        if (!in.KeyJustPressed(keys[k])) continue;
        if (escalation.choices[k] == nullptr) continue;
        (void)submitCommand(s.commands(), indexCommand(commandKind::escalationPick, int64_t(k)), playerClick);
        return;
    }
    bool purgeShown = escalation.showPurge && !escalation.active.empty();
    // Aims at the last active card. With none active the index is -1, but purgeShown is then false
    // and the command is never sent.
    const encounterCommand purge = indexCommand(commandKind::escalationPurge, int64_t(escalation.active.size()) - 1);
    if (purgeShown && in.KeyJustPressed("4")) {
        (void)submitCommand(s.commands(), purge, playerClick);
        return;
    }
    if (!in.MouseJustPressed()) return;
    auto [mx, my] = in.PointerPosition();
    escalationCardLayoutResult l = escalationCardLayout(s.readOnly());
    auto inside = [&](int k) {
        double x = l.startX + double(k) * (l.cardW + l.gap);
        return mx >= x && mx <= x + l.cardW && my >= l.startY && my <= l.startY + l.cardH;
    };
    for (int k = 0; k < 3; ++k) {
        if (inside(k) && escalation.choices[size_t(k)] != nullptr) {
            (void)submitCommand(s.commands(), indexCommand(commandKind::escalationPick, k), playerClick);
            return;
        }
    }
    if (purgeShown && inside(3)) (void)submitCommand(s.commands(), purge, playerClick);
}

// Starts from neutral factors every time, so a purged card leaves no trace. A factor of 0 on a
// card means it has no effect there; cards with 1.2 and 1.5 combine to 1.8.
void recalcEscalationMods(shellStepRoom s) {
    sceneModeStates& modes = s.modes();
    Modifier m;
    m.ID.clear(), m.Name.clear(), m.Description.clear();
    m.EnemyHealthMult = m.EnemySpeedMult = m.EnemyDamageMult = 1;
    m.TowerDamageMult = m.TowerRangeMult = m.TowerCostMult = m.TowerFireRateMult = 1;
    m.CurrencyMult = m.StartingLivesMult = 1;
    double weight = 0;
    for (const data::EscalationModifier* c : modes.escalation.active) {
        if (c->EnemyHealthMult != 0) m.EnemyHealthMult *= c->EnemyHealthMult;
        if (c->EnemySpeedMult != 0) m.EnemySpeedMult *= c->EnemySpeedMult;
        if (c->TowerDamageMult != 0) m.TowerDamageMult *= c->TowerDamageMult;
        if (c->TowerRangeMult != 0) m.TowerRangeMult *= c->TowerRangeMult;
        if (c->TowerFireRate != 0) m.TowerFireRateMult *= c->TowerFireRate;
        if (c->TowerCostMult != 0) m.TowerCostMult *= c->TowerCostMult;
        if (c->CurrencyMult != 0) m.CurrencyMult *= c->CurrencyMult;
        weight += double(c->Weight);
    }
    // Replaces the world's modifiers outright, so anything else stored there is lost. The
    // multiplier is the sum of the weights, not a product: weights 1 and 2 give 3.
    s.world().rules.mods = m;
    modes.escalation.multiplier = weight;
    modes.escalation.score = s.world().score;
}

}  // namespace hw::gameplay
