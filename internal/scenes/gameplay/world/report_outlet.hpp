#pragma once

// The shell's end of the World's reports: each record goes to the outlet
// as the direct call it stands for.

#include "internal/scenes/gameplay/world/events.hpp"
#include "internal/scenes/gameplay/world/world.hpp"

namespace hw::gameplay {

// Hands the waiting reports to an outlet in the order posted.
inline void tellReports(postedEvents& r, combatEvents& to) {
    r.drainReports([&](const worldReport& e) {
        switch (e.kind) {
            case worldReportKind::sound: to.Sound(e.id); break;
            case worldReportKind::notice: to.Notice(e.notice, e.tower); break;
            case worldReportKind::devEvent: to.DevEvent(e.devKind, r.textOf(e)); break;
            case worldReportKind::crescendoDue: to.CrescendoDue(); break;
            case worldReportKind::hiveSplit: to.HiveSplit(); break;
            case worldReportKind::narrativeOverlay: to.NarrativeOverlay(r.textOf(e)); break;
            case worldReportKind::omegaPhaseLine: to.OmegaPhaseLine(e.id); break;
            case worldReportKind::waveStarted: to.WaveStarted(*e.wave); break;
            case worldReportKind::bossEntering: to.BossEntering(); break;
            case worldReportKind::bossArrived: to.BossArrived(); break;
            case worldReportKind::buildRosterStale: to.RefreshBuildRoster(); break;
            case worldReportKind::flyerSurprise: to.StartFlyerSurprise(); break;
        }
    });
}

// Hands a World's reports to the shell's outlet. Called at the top of every
// direct call to the outlet too, so what the World posted first acts first.
inline void tellWorldReports(World& w, combatEvents& to) {
    if (!w.posted.empty(postedFamily::report)) tellReports(w.posted, to);
}

}  // namespace hw::gameplay
