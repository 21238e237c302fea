/*
 * Condenses the scene's co-op state into plain values, adding the Switchyard's routing only on
 * that operation and the result card only after victory or defeat.
 */
#include "internal/scenes/gameplay/coop/report.hpp"

#include "internal/scenes/gameplay/parts/coop_result_view.hpp"
#include "internal/scenes/gameplay/parts/coop_state.hpp"
#include "internal/scenes/gameplay/handles/scene_view.hpp"
#include "internal/scenes/gameplay/world/world.hpp"

namespace hw::gameplay {

// Gives nothing outside the co-op mode or without a mission, whose pointer is used unchecked from
// there on.
std::optional<coopStateReport> coopStateReportOf(sceneView s) {
    const sceneCoop& c = s.coop();
    const data::CoopMissionDef* m = c.mission();
    if (s.world().gameMode != ModeCoop || m == nullptr) return std::nullopt;
    const coop::coopRuntime& rt = c.runtime();
    coopStateReport r;
    r.operation = rt.Operation;
    r.phase = rt.Phase;
    // An index outside the mission's phases leaves the name at its default, while the raw index is
    // still reported.
    if (rt.Phase >= 0 && rt.Phase < int64_t(m->Phases.size())) r.phaseName = m->Phases[size_t(rt.Phase)].Name;
    r.resonance = rt.Resonance;
    for (size_t i = 0; i < 2; ++i) r.handoffSetups[i] = rt.HandoffSetups[i], r.handoffFinishes[i] = rt.HandoffFinishes[i];
    for (const activeCoopLink& l : c.links())
        if (l.Def != nullptr && l.A != nullptr && l.B != nullptr)
            r.links.push_back(coopLinkReport{std::string(l.Def->ID), l.A->ID, l.B->ID, l.A->OwnerID, l.B->OwnerID});
    // The same operation number as switchyardOperation in net.cpp; the two have to agree.
    r.switchyard = m->ID == 4;
    if (r.switchyard) {
        const auto& w = rt.Switchyard.Wire;
        r.panelOpen = rt.Switchyard.PanelOpen;
        for (size_t i = 0; i < 2; ++i) r.choices[i] = w.Choices[i], r.charges[i] = w.Charges[i], r.gateRevisions[i] = w.GateRevisions[i];
    }
    const GameState st = s.State();
    r.ended = st == StateVictory || st == StateDefeat;
    if (r.ended) {
        const coopResultViewModel v = coopResultView(coopResultInputsOf(s));
        r.cardTitle = v.title, r.cardStatus = v.status, r.cardMedals = v.medals;
    }
    return r;
}

}  // namespace hw::gameplay
