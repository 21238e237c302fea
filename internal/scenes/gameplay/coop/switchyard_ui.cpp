/*
 * Runs the route controls of co-op operation 4: a button under the HUD and a decision sheet on
 * which the local seat previews, confirms or cancels a gate's route. The sheet's content, the
 * label and the overlay are rebuilt from the co-op runtime on each call; what lasts between frames
 * is the PanelOpen flag and the sheet's phoneDecisionState. Input enters at
 * updateSwitchyardUIInput and becomes an action id, which activateSwitchyardUIAction turns into a
 * route request or a close. A route request is validated and then submitted as a command; the
 * route itself is not written here. The ids built by switchyardDecisionSpec must match the ones
 * compared in activateSwitchyardUIAction.
 */
#include "internal/scenes/gameplay/coop/switchyard_ui.hpp"

#include "internal/scenes/gameplay/coop/text.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "internal/coop/switchyard.hpp"
#include "internal/core/format.hpp"
#include "internal/data/enemies.hpp"
#include "internal/multiplayer/match/canonical.hpp"
#include "internal/scenes/gameplay/aria/transmissions.hpp"
#include "internal/scenes/gameplay/commands/submit.hpp"
#include "internal/scenes/gameplay/coop/room.hpp"
#include "internal/scenes/gameplay/handles/input_room.hpp"
#include "internal/scenes/gameplay/net/net.hpp"
#include "internal/scenes/gameplay/aria/part.hpp"
#include "internal/scenes/gameplay/parts/mode_states.hpp"
#include "internal/scenes/gameplay/parts/presentation.hpp"
#include "internal/scenes/gameplay/replay/state.hpp"
#include "internal/scenes/gameplay/parts/shell_state.hpp"
#include "internal/scenes/gameplay/waves/director.hpp"
#include "internal/scenes/gameplay/world/world.hpp"

namespace hw::gameplay {

namespace {

namespace mm = hw::multiplayer::match;

// The loaded mission and the runtime must both name operation 4, so one of them set without the
// other does not count.
bool switchyardOperation(const World& w, const sceneCoop& c) {
    const data::CoopMissionDef* m = c.mission();
    return w.gameMode == ModeCoop && m != nullptr && m->ID == 4 && c.runtime().Operation == 4;
}
bool switchyardOperation(coopRoom& room) { return switchyardOperation(room.world(), room.state()); }

// Two overloads, so that the template below can ask a room or a drawing view with the same call.
bool compactBark(const coopRoom& room) { return usesCompactAriaBark(room.companion()); }
bool compactBark(const ariaRoomView& v) { return usesCompactAriaBark(v); }

// The controls show while nothing above them holds the screen; read the same
// on the room and on the drawing's view.
template <class Room>
bool switchyardAvailableOn(const Room& room, const sceneCoop& c) {
    if (!switchyardOperation(room.world(), c)) return false;
    if (room.presentation().pauseMenuOpen) return false;
    if (room.world().enemySide.intro.active || room.waves().bossEntrance || room.presentation().bossDeathAnimation)
        return false;
    const ariaState& aria = room.ariaView().aria;
    // An Aria overlay hides the controls only in live play, while its fade timer is still 0 and it
    // is not the compact kind. A replay ignores it.
    if (!room.replay().playing() && aria.overlayActive && aria.overlayFadeTimer == 0 && !compactBark(room))
        return false;
    // StatePaused passes although an open pause menu was refused above: a pause without the menu
    // keeps the controls usable.
    const GameState st = room.shell().state;
    return st == StatePlaying || st == StateWaveComplete || st == StatePaused;
}

// Falls back to seat 0 for an invalid player ID, so the result can stand as a seat. requestRoute
// validates the raw ID instead, so the fallback plays no part in that check.
int64_t localSeat(coopRoom& room) {
    const int64_t s = room.modes().localPlayerID;
    return coop::validSeat(s) ? s : 0;
}

// ID 0 means that no preview is pending; the preview's other fields count only when this is true.
bool previewExists(const coop::coopRuntime& rt) { return rt.Switchyard.Wire.Preview.ID != 0; }

// Returns a pointer into the mission's own path list, or null without a mission or for an index
// outside the list. Nothing is copied, so the pointer must not outlive that list.
const data::EnemyPath* authoredRoute(coopRoom& room, int64_t index) {
    const data::CoopMissionDef* m = room.mission();
    if (m == nullptr || index < 0 || index >= int64_t(m->Level.Paths.size())) return nullptr;
    return &m->Level.Paths[size_t(index)];
}

// The local seat's route request: checked here first, so that a guest
// sends nothing the rules refuse; a refusal leaves the panel as it was.
bool requestRoute(coopRoom& room, uint8_t type, int64_t choice) {
    const coop::routeAction a =
        coop::localRouteAction(room.runtime(), type, choice, room.modes().mp.encounterSerial);
    // The rules judge the request against the shell's state, the current encounter and a pending
    // connection recovery.
    const coop::routeContext ctx{room.shell().state, room.modes().mp.encounterSerial,
                                 multiplayerRecoveryPending(room.net())};
    if (!switchyardOperation(room) || !room.runtime().Active ||
        !coop::validateRouteAction(room.runtime(), room.modes().localPlayerID, a, ctx))
        return false;
    encounterCommand c;
    c.kind = commandKind::coopRoute, c.seat = uint8_t(localSeat(room)), c.index = type;
    // Copied from the validated action rather than from the arguments, so that what is submitted
    // is what was checked.
    c.route = {a.Gate, a.Choice, a.Revision, a.Encounter};
    return !submitCommand(room.commands(), c).refusal;
}

}  // namespace

bool switchyardUIAvailable(coopRoom room) {
    const coopRoom& r = room;
    return switchyardAvailableOn(r, room.state());
}

// Tests availability as well as the flag: PanelOpen stays set behind the pause menu, where the
// panel must not hold the pointer.
bool switchyardPanelHoldsPointer(ariaRoomView v) {
    const sceneCoop& c = v.view().coop();
    return c.runtime().Switchyard.PanelOpen && switchyardAvailableOn(v, c);
}

// Centres the button in the safe area, at most as wide as that area and at least one touch target
// high. It hangs 8 scaled pixels below the strip but moves up when the bottom is too near: with a
// strip ending at 226, scale 1 and a safe area from 20 to 240, the wanted 234 becomes 240 - 44 =
// 196. The safe top wins over both.
coopHUDRect switchyardHUDButton(const layoutMetrics& m, const coopHUDRect& strip) {
    const double s = m.layoutScale > 0 ? m.layoutScale : 1;
    const double safeX = m.left(), safeY = m.top();
    const double safeW = m.rightEdge() - safeX, safeH = m.screenH - (m.tablet() ? m.insetBottom : 0) - safeY;
    const double w = std::min(230 * s, safeW), h = std::max(44 * s, m.minTouchTarget);
    // Under the strip as deep as its grown rows made it (148 at 100 %).
    const double y = std::max(safeY, std::min(strip.y + strip.h + 8 * s, safeY + safeH - h));
    return {safeX + (safeW - w) / 2, y, w, h};
}

// Divides the route's length by the basic enemy's speed. Paths holds three routes for each gate,
// so gate 1 with choice 2 reads path 5. A bad gate or choice, or a missing path, gives 0.
double switchyardTravelSeconds(coopRoom room, int64_t gate, int64_t choice) {
    if (!switchyardOperation(room) || gate < 0 || gate > 1 || choice < 0 || choice > 2) return 0;
    const data::EnemyPath* route = authoredRoute(room, 3 * gate + choice);
    if (route == nullptr) return 0;
    double length = 0;
    // Starting at 2 leaves out the stretch from point 0 to point 1, since the sheet promises the
    // time from the junction. Points (0,0), (100,0), (100,50), (400,50) give 50 + 300 = 350, or 5
    // seconds at speed 70.
    for (size_t i = 2; i < route->Points.size(); ++i)
        length += std::hypot(route->Points[i].X - route->Points[i - 1].X, route->Points[i].Y - route->Points[i - 1].Y);
    const data::EnemyDef* basic = data::GetEnemy("basic");
    double v = basic != nullptr ? basic->Speed : 0;
    // A multiplier of 0 or less leaves the speed unchanged.
    if (const double daily = room.world().rules.mods.EnemySpeedMult; daily > 0) v *= daily;
    // The floor of 1 avoids a division by zero when the basic enemy is not found.
    return length / std::max(1.0, v);
}

std::string switchyardWaveSummary(const data::WaveDef& wave) {
    std::string groups;
    for (const data::WaveSpawn& g : wave.Spawns) {
        if (!groups.empty()) groups += ", ";
        // An enemy ID without a definition is shown as the raw ID.
        const data::EnemyDef* def = data::GetEnemy(g.EnemyID);
        AppendSprintf(groups, "%d %s", g.Count, def != nullptr ? std::string_view(def->Name) : std::string_view(g.EnemyID));
    }
    return Sprintf("Wave %d: %s", wave.Number, groups);
}

// Builds the sheet afresh from the runtime, with rows in a fixed order: roles, the three routes,
// up to two forecasts, convoy orders. Without a mission the forecasts drop out and the phase name
// is empty.
phoneDecisionContent switchyardDecisionSpec(coopRoom room) {
    phoneDecisionContent out;
    const coop::coopRuntime& rt = room.runtime();
    const auto& wire = rt.Switchyard.Wire;
    const data::CoopMissionDef* m = room.mission();
    const int64_t A = coop::switchyardArchitect(rt), G = coop::switchyardGunner(rt);
    const int64_t local = localSeat(room);
    const bool recovery = multiplayerRecoveryPending(room.net());
    // During recovery even the Architect loses the right, which takes the ids from the route rows
    // and disables confirm and cancel.
    const bool right = local == A && !recovery;
    // Clamped so that it can index Choices and pick one of the two gates' routes.
    const size_t gate = std::min<size_t>(wire.ActiveGate, 1);
    const int64_t current = wire.Choices[gate];
    const bool preview = previewExists(rt);
    const std::string_view phaseName =
        m != nullptr && rt.Phase >= 0 && rt.Phase < int64_t(m->Phases.size()) ? std::string_view(m->Phases[size_t(rt.Phase)].Name)
                                                                               : std::string_view();
    out.title = Sprintf("SWITCHYARD / %s", phaseName);
    // Also names the Gunner's box, since the first two entries go by seat: a Gunner in seat 1 gets
    // "South box".
    auto routeName = [](int64_t i) { return i >= 0 && i <= 2 ? switchyardRouteNames[size_t(i)] : std::string_view(); };
    phoneDecisionRow roles;
    roles.title = "Roles and routing";
    roles.body = recovery ? std::string("Connection recovery in progress. Route changes resume when both arenas are synchronized.")
                          : Sprintf("P%d Architect: %d routing charges. P%d Gunner: +25%% damage in the %s. Current route: %s.",
                                    A + 1, int64_t(wire.Charges[size_t(A)]), G + 1, routeName(G), routeName(current)) +
                                " Both players can keep building. Gate changes affect enemies that have not passed the junction.";
    out.rows.push_back(std::move(roles));
    for (int64_t i = 0; i < 3; ++i) {
        phoneDecisionRow row;
        row.title = std::string(routeName(i));
        row.selected = i == current;
        row.body = Sprintf("About %.0f seconds from the junction to the core at basic enemy speed. ",
                           switchyardTravelSeconds(room, int64_t(gate), i));
        row.body += i == 2 ? std::string("Short neutral fallback; both players can cover the shared center. ")
                           : Sprintf("Passes P%d's prepared box. ", i + 1);
        if (row.selected) {
            row.title += " / ACTIVE";
        } else if (right && wire.Charges[size_t(A)] >= 1) {
            // The id is what makes a row selectable as an action; the active route gets none.
            row.id = Sprintf("route_%d", i);
            row.body += "Select to preview. Confirm spends one routing charge.";
        } else {
            // Shown to the Gunner, during recovery, and to an Architect who has no charge left.
            row.body += Sprintf("P%d controls this gate.", A + 1);
        }
        if (preview && wire.Preview.Choice == i) {
            row.title += " / PREVIEW";
            row.body += Sprintf(" P%d is previewing this route; no charge has been spent.", int64_t(wire.Preview.Creator) + 1);
        }
        out.rows.push_back(std::move(row));
    }
    if (m != nullptr) {
        // The Architect sees one wave ahead, the other seat two. WaveNumber serves as the index of
        // the next wave: at 0 the rows show entries 0 and 1.
        const int64_t rows = local == A ? 1 : 2;
        const int64_t next = room.waves().waveMgr.WaveNumber;
        for (int64_t j = 0; j < rows; ++j) {
            const int64_t at = next + j;
            // Near the end of the operation the forecast shrinks instead of reading past the last
            // wave.
            if (at < 0 || at >= int64_t(m->Waves.size())) continue;
            phoneDecisionRow row;
            row.title = local == A ? "Next wave" : "Gunner advance forecast";
            row.body = switchyardWaveSummary(m->Waves[size_t(at)]);
            out.rows.push_back(std::move(row));
        }
    }
    phoneDecisionRow convoy;
    convoy.title = "Convoy orders";
    convoy.body = wire.ProtectedMask != 0 ? "PAYLOAD PROTECTED. " : "";
    convoy.body +=
        "Wardens on the payload's branch reduce incoming hits by 80%. Route them onto a different branch, or destroy "
        "them, to expose the payload. Destroy both payloads; a payload reaching the core loses the operation.";
    // Bit 0 is the outbound payload and bit 1 the return one: a mask of 2 reads "Outbound:
    // pending. Return: destroyed."
    convoy.body += Sprintf(" Outbound: %s. Return: %s. Charges refill at each role change.",
                           (wire.ConvoyMask & 1) ? "destroyed" : "pending", (wire.ConvoyMask & 2) ? "destroyed" : "pending");
    out.rows.push_back(std::move(convoy));
    // The expiry tick itself still counts: a preview that expires at tick 600 is live at 600 and
    // dead at 601.
    const bool live = right && preview && wire.Preview.ExpiresTick >= rt.ControlTick;
    out.actions.push_back({"confirm", preview ? "Confirm " + std::string(routeName(wire.Preview.Choice)) : "Confirm route", live});
    out.actions.push_back({"cancel", "Cancel preview", live});
    out.actions.push_back({"close", "Battlefield", true});
    return out;
}

// Ids that match nothing are ignored. Closing only clears the local flag and sends no command.
void activateSwitchyardUIAction(coopRoom room, std::string_view id) {
    // Comparing the whole id first guarantees that its last character is a digit from 0 to 2.
    if (id == "route_0" || id == "route_1" || id == "route_2")
        requestRoute(room, coop::RoutePreview, int64_t(id.back() - '0'));
    else if (id == "confirm")
        requestRoute(room, coop::RouteConfirm, 0);
    else if (id == "cancel")
        requestRoute(room, coop::RouteCancel, 0);
    else if (id == "close")
        room.runtime().Switchyard.PanelOpen = false;
}

bool switchyardPanelOpen(coopRoom room) { return room.runtime().Switchyard.PanelOpen; }

// While the controls are hidden the flag is left set, so the panel returns when they do.
bool closeSwitchyardPanel(coopRoom room) {
    bool& open = room.runtime().Switchyard.PanelOpen;
    if (!open || !switchyardUIAvailable(room)) return false;
    open = false;
    return true;
}

phoneDecisionState& switchyardDecisionState(coopRoom room) { return room.switchyardDecision(); }

// An open panel takes every frame in which the controls are available. A closed one takes a frame
// that presses the button or its key, or in which a touch that began on the button is still
// active.
bool updateSwitchyardUIInput(coopRoom room, InputView* in, const layoutMetrics& m) {
    if (in == nullptr || !switchyardUIAvailable(room)) return false;
    bool& open = room.runtime().Switchyard.PanelOpen;
    phoneDecisionState& st = room.switchyardDecision();
    if (open) {
        // Handled before the sheet, so the frame that closes the panel cannot also trigger one of
        // its actions.
        if (in->ActionPressed("cancel") || in->ActionPressed("coop_routes")) {
            (void)closeSwitchyardPanel(room);
        } else {
            const phoneDecisionContent c = switchyardDecisionSpec(room);
            const std::string id = updatePhoneDecision(room.player(), in, m, c.title, c.rows, c.actions, st);
            if (!id.empty()) activateSwitchyardUIAction(room, id);
        }
        return true;
    }
    const coopHUDRect b = switchyardHUDButton(m, coopHUDLayoutOf(room, m));
    // The right and bottom edges are outside, and an empty button contains no point.
    auto inside = [&](double x, double y) { return b.w > 0 && b.h > 0 && x >= b.x && x < b.x + b.w && y >= b.y && y < b.y + b.h; };
    // A mouse click counts at the mouse's own cursor, the pad's confirm at
    // its virtual cursor while that is active.
    bool press = in->ActionPressed("coop_routes");
    if (const auto [mx, my] = in->MousePosition(); in->MouseJustPressed() && inside(mx, my)) press = true;
    if (const auto [px, py] = in->PointerPosition();
        in->VirtualCursorActive() && in->GamepadActionPressed("confirm") && inside(px, py))
        press = true;
    // A touch on the button opens the panel once it ends as a tap inside.
    const std::span<const int64_t> fresh = room.player().takeFreshTouches(*in);
    const auto tap = st.touch.updateTouch(*in, fresh, {b.x, b.y, b.w, b.h}, 0, m.revision);
    if (tap.tap && inside(tap.x, tap.y)) press = true;
    if (press) {
        open = true;
        // Drops the old scroll position and the touch that opened the panel, so that the sheet
        // starts without either.
        st = {};
        return true;
    }
    // Judged by where the touch began, not by where the finger is now.
    return st.touch.active && inside(st.touch.startX, st.touch.startY);
}

std::string switchyardButtonLabel(coopRoom room) {
    const coop::coopRuntime& rt = room.runtime();
    if (!previewExists(rt)) return "ROUTES / FORECAST";
    const uint8_t c = rt.Switchyard.Wire.Preview.Choice;
    return "PREVIEW: " + coopUpper(c <= 2 ? switchyardRouteNames[c] : std::string_view());
}

// Clears both routes before the operation check, so a false return leaves no stale line; boxes and
// architect are then left as they were.
bool switchyardOverlayOf(coopRoom room, switchyardOverlay& o) {
    o.chosen.clear(), o.preview.clear();
    if (!switchyardOperation(room)) return false;
    const coop::coopRuntime& rt = room.runtime();
    const auto& wire = rt.Switchyard.Wire;
    const World& w = room.world();
    // Draws from the world's paths, whereas the travel time is measured on the mission's authored
    // ones; both use 3 * gate + choice.
    auto route = [&](int64_t index, std::vector<geom::Vec2>& out) {
        if (index >= 0 && index < int64_t(w.paths.size())) out.assign(w.paths[size_t(index)].begin(), w.paths[size_t(index)].end());
    };
    const size_t gate = std::min<size_t>(wire.ActiveGate, 1);
    if (wire.Choices[gate] <= 2) route(3 * int64_t(gate) + wire.Choices[gate], o.chosen);
    // Uses the preview's own gate, not the active one.
    if (previewExists(rt) && wire.Preview.Gate <= 1 && wire.Preview.Choice <= 2)
        route(3 * int64_t(wire.Preview.Gate) + wire.Preview.Choice, o.preview);
    const mm::CanonicalFrame f = canonicalFrameOf(room.modes().mp, room.world());
    auto world = [&](double x, double y) {
        const mm::Point p = f.FromCanonical({x, y});
        return geom::Vec2{p.x, p.y};
    };
    // Two opposite corners in canonical coordinates, converted to this instance's world by the
    // frame.
    o.boxes[0] = {world(700, 180), world(1420, 480)};
    o.boxes[1] = {world(700, 640), world(1420, 890)};
    o.architect = coop::switchyardArchitect(rt);
    return true;
}

}  // namespace hw::gameplay
