/*
 * Builds the director panel's view for one tick and turns presses on it into director commands.
 * versusDirectorHUDData gathers the layout, the snapshot and the two button states, and sets ok
 * last, so an early return leaves a hidden panel. updateVersusDirectorHUDControls starts from that
 * view and passes keys, then the mouse or pad, then touches through one request callback.
 */
#include "internal/scenes/gameplay/versus/director_hud.hpp"

#include "internal/scenes/gameplay/commands/director.hpp"
#include "internal/scenes/gameplay/handles/scene_view.hpp"
#include "internal/scenes/gameplay/commands/submit.hpp"
#include "internal/scenes/gameplay/net/net.hpp"
#include "internal/scenes/gameplay/parts/dev_hooks.hpp"
#include "internal/scenes/gameplay/parts/host_services.hpp"
#include "internal/scenes/gameplay/world/world.hpp"
#include "internal/scenes/gameplay/versus/director.hpp"
#include "internal/scenes/gameplay/versus/pointer.hpp"
#include "internal/versus/present/touch.hpp"
#include "internal/versusrules/rules.hpp"

namespace hw::gameplay {

namespace present = versus::present;

versusDirectorHUDView versusDirectorHUDData(versusRoom room) {
    versusDirectorHUDView d;
    const World& w = room.world();
    versusProductionSession* ses = room.part().production.get();
    if (w.gameMode != ModeVersus || w.versusArenaChild || !room.status().paired() || !ses->director) return d;
    if (versusProductionDirectLocalPresentation(room) || room.dev().mcpCleanCapture) return d;
    InputView* in = room.host().input;
    // Without an input view the default metrics are used, and the layout itself decides whether a
    // panel fits them.
    const layoutMetrics screen = in != nullptr ? in->Layout() : layoutMetrics{};
    const auto layout = present::newVersusDirectorHUDLayout(versusPresentationMetricsOf(screen));
    if (!layout.Ok) return d;
    auto [snapshot, valid] = ses->director->director().buildSnapshot();
    if (!valid) return d;
    const uint8_t seat = ses->localArena;
    Scene* local = versusArenaForSeat(room, seat);
    // Seats and arenas share the numbers 0 and 1, so the opponent is 1 - seat. A seat of 2 or more
    // gives no opponent, and the panel stays hidden.
    Scene* other = seat < 2 ? versusArenaForSeat(room, uint8_t(1 - seat)) : nullptr;
    if (local == nullptr || other == nullptr) return d;
    d.layout = layout.Value;
    d.seat = seat;
    d.now = present::versusDirectorNow(ses->matchTicks, snapshot);
    // The facts mix two arenas: the wave number is the opponent's, since a rush lands there, and
    // the enemy count is the local one, since a Fermata stuns at home.
    const present::versusDirectorHUDFacts facts{seat,
                                                d.now,
                                                sceneView(*other).waveDirector().waveMgr.WaveNumber,
                                                int64_t(sceneView(*local).world().enemies.size()),
                                                multiplayerRecoveryPending(room.stage().net()),
                                                room.part().state.result != 0};
    const auto rules = versus::DefaultProductionVersusDirectorRules();
    d.rush = present::versusDirectorCommandHUDStateFor(facts, "rush", snapshot, rules);
    d.fermata = present::versusDirectorCommandHUDStateFor(facts, "fermata", snapshot, rules);
    // Moved only after both button states have been worked out from it.
    d.snapshot = std::move(snapshot);
    d.ok = true;
    return d;
}

void updateVersusDirectorHUDControls(versusRoom room) {
    InputView* in = room.host().input;
    if (in == nullptr) return;
    const versusDirectorHUDView d = versusDirectorHUDData(room);
    if (!d.ok) return;
    // The panel names its commands; they go in as the director's command kinds.
    const present::versusCommandRequest request = [&room](std::string_view c) {
        const std::optional<commandKind> k = directorCommandKind(c);
        return k && bool(submitCommand(room.stage().commands(), encounterCommand{*k}, playerClick));
    };
    present::versusDirectorKeyRequests(in->ActionPressed("versus_rush"), in->ActionPressed("versus_fermata"), d.rush,
                                       d.fermata, request);
    const bool pad = in->VirtualCursorActive() && in->GamepadActionPressed("confirm");
    // With a finger down the mouse branch is skipped, so a touch is handled solely by the touch
    // path below.
    if (in->TouchCount() == 0 && (in->MouseJustPressed() || pad)) {
        // The pad's cursor when the pad pressed, else the mouse's own cursor:
        // unmapped, as the panel is drawn.
        const auto [x, y] = pad ? in->PointerPosition() : in->MousePosition();
        if (present::activateVersusDirectorHUDAt(d.rush, d.fermata, x, y, d.layout, request))
            room.part().inputBlock = true;
    }
    // production can be dereferenced here because an ok view was built from that same session.
    versusViewPointers& p = *room.part().production->pointers;
    if (present::activateVersusDirectorHUDTouches(d.rush, d.fermata, p.touchIn.Started, d.layout, request, p.touch))
        p.touchConsumed = true;
}

}  // namespace hw::gameplay
