/*
 * Turns the co-op room's state into plain values for drawing (pings, link lines, the partner's
 * mark and the strip's texts) and turns presses on the strip into commands. The strip's rectangle
 * is worked out from the game area, the text scale, the objective line and the players' routes,
 * then kept in the room's layout cache. The button presses and the covering test both take that
 * one rectangle, so they agree on where the strip is. A press picks a button, the button's index
 * picks the command, and the command is submitted rather than applied to the runtime here.
 */
#include "internal/scenes/gameplay/coop/hud_view.hpp"

#include "internal/scenes/gameplay/coop/text.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "internal/coop/rules.hpp"
#include "internal/multiplayer/match/canonical.hpp"
#include "internal/core/format.hpp"
#include "internal/data/towers.hpp"
#include "internal/scenes/gameplay/host/deps.hpp"
#include "internal/ui/text.hpp"
#include "internal/ui/text_growth.hpp"
#include "internal/scenes/gameplay/commands/submit.hpp"
#include "internal/scenes/gameplay/coop/room.hpp"
#include "internal/scenes/gameplay/net/net.hpp"
#include "internal/scenes/gameplay/aria/part.hpp"
#include "internal/scenes/gameplay/parts/dev_hooks.hpp"
#include "internal/scenes/gameplay/parts/host_services.hpp"
#include "internal/scenes/gameplay/parts/input_state.hpp"
#include "internal/scenes/gameplay/parts/mode_states.hpp"
#include "internal/scenes/gameplay/parts/shell_state.hpp"
#include "internal/scenes/gameplay/towers/tower.hpp"
#include "internal/scenes/gameplay/world/world.hpp"
#include "internal/scenes/gameplay/world/sounds.hpp"

namespace hw::gameplay {

namespace {

// Falls back to seat 0 when no valid seat is acting, so the result can be used as a seat index or
// bit without another check.
int64_t activeSeat(coopRoom& room) {
    const int64_t s = room.modes().mp.activePlayerID;
    return coop::validSeat(s) ? s : 0;
}

// The acting seat's money is in the world while it acts, so its own seat record is read only when
// the other seat is acting. Without seat states both seats show the world's currency.
int64_t currencyOf(coopRoom& room, size_t seat) {
    const sceneModeStates& m = room.modes();
    if (!seatsActive(m) || m.mp.activePlayerID == int64_t(seat)) return room.world().currency;
    return m.mp.players[seat].Currency;
}

// The working slots belong to the acting seat; the other's wait in its seat.
const std::array<ARIAAbility, 4>& abilitiesOf(coopRoom& room, size_t seat) {
    const sceneModeStates& m = room.modes();
    return !seatsActive(m) || m.mp.activePlayerID == int64_t(seat) ? room.ariaView().aria.abilities : m.mp.players[seat].AriaAbilities;
}

// A hero without a definition or a display name shows its raw identifier. ACTIVE means the world
// holds a hero tower for the seat; a hero chosen but not placed shows RESERVE.
std::string heroStatus(coopRoom& room, size_t seat) {
    const sceneModeStates& m = room.modes();
    if (!seatsActive(m) || m.mp.players[seat].SelectedHero.empty()) return "HERO OFFLINE";
    const std::string& hero = m.mp.players[seat].SelectedHero;
    const data::TowerDef* def = data::GetTower(hero);
    std::string name = def != nullptr && !def->Name.empty() ? def->Name : hero;
    return coopUpper(std::move(name)) + (room.world().coopHeroTowers[seat] != nullptr ? " ACTIVE" : " RESERVE");
}

// Counts only slots that have both a type and a definition. With three such slots and one of them
// cooling down, the text is "ARIA 2/3 READY".
std::string ariaStatus(const std::array<ARIAAbility, 4>& slots, int64_t repriseUses) {
    int64_t configured = 0, ready = 0;
    for (const ARIAAbility& a : slots) {
        if (a.Type == data::ARIAAbilityType::None || a.Def == nullptr) continue;
        ++configured;
        bool r = !(a.Cooldown > 0);
        // A Dissonance goes by its charges, whatever its cooldown says, unless it has a mutation
        // whose definition sets a cooldown; then the plain cooldown test above stands. A Reprise
        // needs its cooldown over and a use left.
        if (a.Type == data::ARIAAbilityType::Dissonance && (a.Def->MutationID.empty() || !(a.Def->Cooldown > 0)))
            r = a.Charges > 0;
        else if (a.Type == data::ARIAAbilityType::Reprise)
            r = !(a.Cooldown > 0) && repriseUses > 0;
        if (r) ++ready;
    }
    if (configured == 0) return "ARIA OFFLINE";
    return Sprintf("ARIA %d/%d READY", ready, configured);
}

const char* handoffLabel(coop::CoopSetupKind k) {
    switch (uint8_t(k)) {
        case 1: return "DAMAGE";
        case 2: return "CONTROL";
        case 3: return "EXPOSE";
        case 4: return "ROUTE";
        case 5: return "SHIELD BREAK";
        default: return "HANDOFF";
    }
}

// The expiry tick is inclusive and is held against ControlTick, not Tick: a proposal that expires
// at 600 is still pending at 600 and gone at 601.
bool proposalPending(const coop::coopRuntime& rt) {
    return rt.Proposal.Kind != coop::coopProposalKind::None && rt.Proposal.ExpiresTick >= rt.ControlTick;
}

}  // namespace

std::array<coopPingMark, 2> coopPingMarks(coopRoom room) {
    std::array<coopPingMark, 2> out{};
    const coop::coopRuntime& rt = room.runtime();
    if (room.world().gameMode != ModeCoop) return out;
    for (size_t s = 0; s < 2; ++s) {
        const coop::coopPing& p = rt.Pings[s];
        // Serial 0 marks a seat without a ping. Here the expiry is exclusive, so a mark that is
        // returned has at least one tick left.
        if (p.Serial == 0 || rt.Tick >= p.ExpiresTick) continue;
        // The age is clamped before subtracting, so a ping stamped later than this tick has age 0
        // instead of wrapping round. Created at 500 and expiring at 680, a ping seen at 560 has
        // age 60 and 120 ticks left.
        out[s] = {true, uint8_t(s), p.Position.X, p.Position.Y, rt.Tick - std::min(rt.Tick, p.CreatedTick),
                  p.ExpiresTick - rt.Tick, coop::pingLabel(int64_t(p.Context))};
    }
    return out;
}

coopLinkLines coopLinkLinesOf(coopRoom room) {
    coopLinkLines out;
    if (room.world().gameMode != ModeCoop) return out;
    // Ties the array's size to the link limit, so that raising one without the other fails to
    // compile.
    static_assert(std::tuple_size_v<decltype(out.lines)> == MaxCoopLinks);
    for (const activeCoopLink& l : room.state().links()) {
        // A link that lacks an end is skipped without using a slot, so the filled lines are the
        // first `count` ones with no gaps.
        if (l.A == nullptr || l.B == nullptr || out.count == out.lines.size()) continue;
        out.lines[out.count++] = {l.A->Pos.X, l.A->Pos.Y, l.B->Pos.X, l.B->Pos.Y};
    }
    out.unison = room.runtime().unisonActive();
    return out;
}

// The partner's selection and cursor are independent: either can show without the other. With no
// active partner presence the mark stays at its defaults, not shown.
coopPresenceMark coopPresenceMarkOf(coopRoom room, const layoutMetrics& m) {
    coopPresenceMark out;
    const std::optional<coopPartnerPresence> p = activeRemoteCoopPresence(room);
    if (!p) return out;
    const sceneModeStates& modes = room.modes();
    out.shown = true, out.seat = p->seat, out.opacity = p->opacity;
    if (seatsActive(modes)) {
        const auto& c = modes.mp.players[p->seat].Color;
        out.color = {c[0], c[1], c[2]};
    } else {
        // Without seat states there are no chosen colours, so seat 0 takes cyan and seat 1
        // magenta.
        out.color = p->seat == 0 ? std::array<uint8_t, 3>{0, 255, 255} : std::array<uint8_t, 3>{255, 0, 255};
    }
    if (const uint32_t id = p->sample.SelectedTowerID; id != 0) {
        for (const Tower* t : room.world().towers) {
            if (t == nullptr || t->ID != id) continue;
            // Only a tower the partner owns is marked; a selected tower of another owner leaves
            // the mark without a selection.
            if (t->Def != nullptr && t->OwnerID == int64_t(p->seat))
                out.selection = true, out.selX = t->Pos.X, out.selY = t->Pos.Y, out.selRange = t->Range,
                out.selSize = t->Def->Size;
            break;  // the first tower with that identifier
        }
    }
    if (p->sample.CursorActive) {
        // The cursor arrives in canonical coordinates, so it is mapped through this side's own
        // world origin and scale before it is compared with the game area. Outside that area
        // neither the cursor nor the tower it would place is shown.
        multiplayer::match::CanonicalFrame f;
        f.worldOriginX = modes.mp.worldOriginX, f.worldOriginY = modes.mp.worldOriginY;
        f.worldScaleX = modes.mp.worldScaleX, f.worldScaleY = modes.mp.worldScaleY;
        f.phoneWorldScale = room.world().worldScale;
        const auto w = f.FromCanonical({p->sample.CursorX, p->sample.CursorY});
        if (w.x >= m.gameAreaX && w.x <= m.gameAreaX + m.gameAreaW && w.y >= m.gameAreaY && w.y <= m.gameAreaY + m.gameAreaH) {
            out.cursor = true, out.cursorX = w.x, out.cursorY = w.y;
            if (!p->sample.TowerDefID.empty()) out.intent = data::GetTower(p->sample.TowerDefID);
        }
    }
    // The mean of the two axis ratios: a game area of 1600 by 990 gives 1, one of 800 by 990 gives
    // 0.75.
    out.worldScale = (m.gameAreaW / 1600 + m.gameAreaH / 990) / 2;
    return out;
}

std::string coopObjectiveLine(std::string_view phase, std::string_view objective) {
    return objective.empty() ? std::string(phase) : std::string(phase) + " // " + std::string(objective);
}

// The room for the objective within the strip: a strip 720 wide leaves 376.8.
double coopObjectiveWidth(double stripW) { return 0.54 * stripW - 12; }

bool coopObjectiveWraps(std::string_view line, double stripW) {
    // Only where the text scale grows it (the UI scale, a small window's floor):
    // there the line would rather take a second line than shrink and cut.
    return ui::ReadableBaseGrowth(11) > 0 &&
           ui::MeasureText(line, ui::ReadableBaseSize(11)).first > coopObjectiveWidth(stripW);
}

// The row fields are running offsets from each row's place at 100 %, so they must be filled from
// top to bottom: growth in one row pushes down the rows after it. `buttonH` and `objectiveLines`
// are heights of their own, not offsets. With no growth and one objective line all of them are 0.
coopHUDRows coopHUDRowsNow(bool twoObjectiveLines) {
    const auto rowGrowth = ui::ReadableBaseGrowth;
    coopHUDRows g;
    g.seats = rowGrowth(12);
    g.heroes = g.seats + rowGrowth(11);
    // The hero line has room above the meter's bar (at 75, the line at 50):
    // the bar moves down only by what the grown line takes past that room.
    constexpr double heroRoom = 75 - 50 - 3 - 1.2 * 9;
    // The spare room comes to 11.2, so a growth of 9 leaves the meter where the hero row put it,
    // and one of 15 moves it 3.8 further.
    g.meter = g.heroes + std::max(0.0, rowGrowth(9) - heroRoom);
    g.objectiveLines = twoObjectiveLines ? ui::TextHeight(ui::ReadableBaseSize(11)) : 0;
    g.prompt = g.meter + rowGrowth(11) + g.objectiveLines;
    g.buttons = g.prompt + rowGrowth(10);
    g.buttonH = rowGrowth(11);
    return g;
}

coopHUDRect coopHUDLayout(double gameX, double gameY, double gameW, std::string_view objectiveLine) {
    // The strip widens with the UI scale, as its lines do, within the game
    // area; in a small window as far as its floor grows its lines of 11.
    const double grow = std::max(ui::UIScalePercent() / 100.0, ui::EffectiveTextSize(11) / 11);
    // The width has to be settled first, because it decides whether the objective wraps, and the
    // wrap in turn decides the height. In a narrow area the strip keeps 10 free on either side.
    const double w = std::min(720.0 * grow, gameW - 20);
    const coopHUDRows g = coopHUDRowsNow(coopObjectiveWraps(objectiveLine, w));
    // Centred in the game area: a strip of 720 in an area 1600 wide starts 440 from its left edge.
    return {gameX + (gameW - w) / 2, gameY + 8, w, 148 + g.buttons + g.buttonH};
}

std::array<coopHUDRect, 3> coopHUDActionRects(const coopHUDRect& hud) {
    // Along the strip's foot, 32 above its bottom edge at 100 %, however deep its rows made it.
    const double bw = (hud.w - 36) / 3, bh = 24 + ui::ReadableBaseGrowth(11);
    std::array<coopHUDRect, 3> out;
    for (size_t i = 0; i < 3; ++i) out[i] = {hud.x + 12 + double(i) * (bw + 6), hud.y + hud.h - 8 - bh, bw, bh};
    return out;
}

// The order of the tests is the priority, and the first match wins: a pause hides a proposal, a
// proposal hides a running unison, and so on down to the standing hint. A new message goes where
// its urgency puts it.
std::string coopPromptText(coopRoom room) {
    const coop::coopRuntime& rt = room.runtime();
    const int64_t seat = activeSeat(room);
    const uint8_t bit = coop::seatBit(coop::seatID(seat));
    if (room.shell().state == StatePaused && room.world().gameMode == ModeCoop && rt.Active) {
        // The seat's own bit is tested first, so that a nonzero mask on the next line can only
        // mean the partner has confirmed.
        if (rt.PauseReadyMask & bit) return "RESUME READY // WAITING FOR PARTNER";
        if (rt.PauseReadyMask != 0) return "PARTNER READY // CONFIRM RESUME";
        return "PAUSED // BOTH SEATS CONFIRM RESUME";
    }
    if (proposalPending(rt)) {
        const coop::coopProposal& p = rt.Proposal;
        const bool accepted = (p.AcceptedMask & bit) != 0;
        switch (p.Kind) {
            case coop::coopProposalKind::Unison:
                return accepted ? std::string("UNISON REQUESTED // WAITING FOR PARTNER")
                                : Sprintf("UNISON #%d // ACCEPT WITH UNISON CONTROL", p.ID);
            case coop::coopProposalKind::Transfer: {
                const int64_t sent = p.Parameter;
                int64_t received = std::max<int64_t>(0, p.Parameter);
                const coop::coopCommandRuntimeState& s = room.state().suite(p.Creator);
                // Only a rate above 10000 changes the amount: $100 at 12500 shows $125, with
                // fractions cut off, while a lower rate still shows $100. The suite is the
                // sender's, not the reader's.
                if (s.Valid && s.TransferEfficiencyBPS > 10000) received = received * s.TransferEfficiencyBPS / 10000;
                return accepted ? Sprintf("SEND $%d (+$%d) PROPOSED // WAITING FOR PARTNER", sent, received)
                                : Sprintf("P%d SENDS $%d // YOU RECEIVE $%d // ACCEPT TRANSFER", int64_t(p.Creator) + 1,
                                          sent, received);
            }
            case coop::coopProposalKind::Postgame: {
                const std::string choice = p.Parameter == 2 ? "NEXT OPERATION" : "RETRY";
                return accepted ? choice + " PROPOSED // WAITING FOR PARTNER"
                                : Sprintf("%s #%d // ACCEPT IN RESULTS", choice, p.ID);
            }
            case coop::coopProposalKind::Speed: {
                // The parameter is an index into the speed table, so it is checked before the cast
                // and the lookup below.
                if (p.Parameter < 0 || p.Parameter >= int64_t(gameSpeeds.size())) return "SPEED CHANGE // INVALID TARGET";
                const std::string speed = Sprintf("%.1fX", gameSpeeds[size_t(p.Parameter)]);
                return accepted ? speed + " SPEED PROPOSED // WAITING FOR PARTNER"
                                : Sprintf("%s SPEED #%d // ACCEPT EXACT SPEED", speed, p.ID);
            }
            default: break;
        }
    }
    // Rounds up at 60 ticks a second, so the countdown does not show 0 while ticks remain: 1 tick
    // left gives 1s and 61 give 2s.
    if (rt.unisonActive()) return Sprintf("UNISON ACTIVE // %ds", int64_t((rt.UnisonUntilTick - rt.Tick + 59) / 60));
    if (const coop::coopHandoffEvent& h = rt.LastHandoff;
        h.Kind != coop::CoopSetupKind::None && rt.Tick >= h.Tick && rt.Tick - h.Tick <= 180)
        return Sprintf("HANDOFF // P%d SETUP -> P%d FINISH // %s", int64_t(h.SetupSeat) + 1, int64_t(h.FinishSeat) + 1,
                       handoffLabel(h.Kind));
    if (rt.UnisonEnabled && rt.meterFull()) return "RESONANCE FULL // REQUEST UNISON";
    // Unsigned: a transfer stamped after this tick (a snapshot's) counts as long past.
    if (const coop::coopTransferEvent& t = rt.LastTransfer; t.Sent > 0 && rt.Tick - t.Tick <= 180)
        return Sprintf("TRANSFER COMPLETE // P%d -$%d // P%d +$%d", int64_t(t.FromSeat) + 1, t.Sent,
                       int64_t(t.ToSeat) + 1, t.Received);
    return "PING // SEND $100 // BOTH SEATS READY EACH WAVE";
}

namespace {

// The strip shows in play and pause of a loaded operation, never in a clean capture.
bool coopHUDDrawn(coopRoom room) {
    const GameState st = room.shell().state;
    if (room.world().gameMode != ModeCoop || room.mission() == nullptr || room.dev().mcpCleanCapture) return false;
    return st == StatePlaying || st == StateWaveComplete || st == StatePaused;
}

// Null without a mission or when the phase number is outside its list, so callers need a fallback.
// The pointer leads into the mission's own data.
const data::CoopPhaseDef* currentPhase(coopRoom room) {
    const data::CoopMissionDef* m = room.mission();
    const int64_t p = room.runtime().Phase;
    return m != nullptr && p >= 0 && p < int64_t(m->Phases.size()) ? &m->Phases[size_t(p)] : nullptr;
}

}  // namespace

namespace {

// A route within this of the strip counts as under it: half the width the
// route's own footprint is drawn at.
constexpr double routeClearance = 24;

// How much of the routes lies under the strip: each leg's length clipped to
// the strip and its clearance, a leg that only touches it counting a little,
// so that none counts as clear that any point of it reaches.
double routeUnder(const std::vector<std::vector<geom::Vec2>>& paths, const coopHUDRect& r) {
    // The strip is widened by the clearance on all sides, and each leg is then cut to that box as
    // a stretch t0 to t1 of its length. A level leg from x 0 to 1600 crossing a box from 416 to
    // 1184 keeps 0.26 to 0.74 and adds 768.
    const double x0 = r.x - routeClearance, y0 = r.y - routeClearance, x1 = r.x + r.w + routeClearance,
                 y1 = r.y + r.h + routeClearance;
    double n = 0;
    for (const auto& route : paths)
        for (size_t i = 0; i + 1 < route.size(); ++i) {
            const geom::Vec2 a = route[i], b = route[i + 1];
            const double dx = b.X - a.X, dy = b.Y - a.Y;
            double t0 = 0, t1 = 1;
            bool in = true;
            // Handles one edge of the box: `p` is how fast the leg moves towards that edge and `q`
            // how far inside it the leg starts. A negative `p` means the leg is entering, which
            // raises t0; a positive one means it is leaving, which lowers t1.
            const auto clip = [&](double p, double q) {
                // A leg parallel to the edge never crosses it, so it only has to lie on the inner
                // side; this also keeps the division below from a zero divisor.
                if (p == 0) {
                    in = in && q >= 0;
                    return;
                }
                const double t = q / p;
                if (p < 0)
                    t0 = std::max(t0, t);
                else
                    t1 = std::min(t1, t);
            };
            clip(-dx, a.X - x0), clip(dx, x1 - a.X), clip(-dy, a.Y - y0), clip(dy, y1 - a.Y);
            // The small addend keeps a leg that touches at a single point, or has no length, from
            // adding 0, which callers read as clear.
            if (in && t0 <= t1) n += (t1 - t0) * std::hypot(dx, dy) + 1e-3;
        }
    return n;
}

// Folds the route count and each point into one number, so the cache can notice changed routes
// without keeping a copy. Multiplying at each step makes the order of the points matter.
double routesKeyOf(const std::vector<std::vector<geom::Vec2>>& paths) {
    double k = double(paths.size());
    for (const auto& route : paths)
        for (const geom::Vec2 p : route) k = k * 1.000003 + p.X * 0.7 + p.Y * 1.3;
    return k;
}

}  // namespace

// At 100 % the strip sits where it is laid out. Grown above it, it keeps off
// the players' routes: it slides along the top of the game area to the place
// nearest its own that leaves them clear, or that covers the least of them.
coopHUDRect coopHUDKeptOffRoutes(coopHUDRect r, double gameX, double gameW,
                                 const std::vector<std::vector<geom::Vec2>>& paths) {
    // A strip no larger than its base size returns before any route is looked at, so it keeps its
    // place even above a route.
    if (r.w <= std::min(720.0, gameW - 20) && r.h <= 148) return r;
    double least = routeUnder(paths, r);
    // An exact comparison works here because the sum is either untouched or at least 1e-3.
    if (least == 0) return r;
    const double lo = gameX + 10, hi = gameX + gameW - 10 - r.w, home = r.x;
    coopHUDRect best = r;
    // Searches outward from home in steps of 8, left before right. Only a strictly smaller cover
    // replaces the best, so among equal places the nearest wins, and the left one of a pair.
    for (double d = 8;; d += 8) {
        bool inside = false;
        for (const double x : {home - d, home + d}) {
            if (x < lo || x > hi) continue;
            inside = true;
            coopHUDRect at = r;
            at.x = x;
            if (const double n = routeUnder(paths, at); n < least) least = n, best = at;
            if (least == 0) return best;
        }
        // Both sides have left the allowed range, and larger steps cannot come back into it. A
        // strip that fills the area ends here on the first round.
        if (!inside) break;
    }
    return best;
}

// Recomputes the rectangle only when something it depends on has changed, since the route search
// is too much to repeat for each hit test.
coopHUDRect coopHUDLayoutOf(coopRoom room, const layoutMetrics& m) {
    const data::CoopPhaseDef* phase = currentPhase(room);
    const std::string_view name = phase != nullptr ? std::string_view(phase->Name) : coopNoPhaseName;
    const std::string_view objective = phase != nullptr ? std::string_view(phase->ObjectiveText) : "";
    coopHUDLayoutCache& c = room.hudLayoutCache();
    const int scale = ui::UIScalePercent();
    const double readable = ui::ReadableTextSize();
    const auto& paths = room.world().paths;
    const double routes = routesKeyOf(paths);
    // The comparison has to cover all that feeds the layout. An input added to the layout but not
    // here would leave an old rectangle in use for both drawing and presses.
    if (c.valid && c.gameX == m.gameAreaX && c.gameY == m.gameAreaY && c.gameW == m.gameAreaW && c.uiScale == scale &&
        c.readableSize == readable && c.routesKey == routes && c.phase == name && c.objective == objective)
        return c.rect;
    c.rect = coopHUDKeptOffRoutes(coopHUDLayout(m.gameAreaX, m.gameAreaY, m.gameAreaW, coopObjectiveLine(name, objective)),
                                  m.gameAreaX, m.gameAreaW, paths);
    c.gameX = m.gameAreaX, c.gameY = m.gameAreaY, c.gameW = m.gameAreaW, c.uiScale = scale, c.readableSize = readable;
    c.routesKey = routes;
    // Copied into the cache's own strings, since the views point into the mission's phase data.
    c.phase.assign(name), c.objective.assign(objective);
    c.valid = true;
    return c.rect;
}

// Gives no view while the strip is hidden. Past that test the mission is known to be present, so
// it is used without a check, but the phase can still be null.
std::optional<coopHUDViewModel> coopHUDView(coopRoom room) {
    if (!coopHUDDrawn(room)) return std::nullopt;
    const data::CoopMissionDef* m = room.mission();
    const coop::coopRuntime& rt = room.runtime();
    coopHUDViewModel v;
    v.header = Sprintf("OP %02d  //  %s", m->Ordinal, m->Name);
    const data::CoopPhaseDef* phase = currentPhase(room);
    if (phase != nullptr) v.phase = phase->Name, v.objective = phase->ObjectiveText;
    const sceneModeStates& modes = room.modes();
    const bool seats = seatsActive(modes);
    for (size_t s = 0; s < 2; ++s) {
        coopHUDSeatView& seat = v.seats[s];
        seat.ready = (rt.WaveReadyMask & coop::seatBit(coop::seatID(s))) != 0;
        seat.setups = rt.HandoffSetups[s], seat.finishes = rt.HandoffFinishes[s];
        if (phase != nullptr && !phase->Roles[s].empty()) seat.role = coopUpper(std::string(phase->Roles[s]));
        if (!seats) continue;  // a seat without its state keeps the defaults
        seat.currency = currencyOf(room, s);
        seat.hero = heroStatus(room, s);
        seat.aria = ariaStatus(abilitiesOf(room, s), modes.mp.players[s].RepriseUsesRemaining);
    }
    v.resonance = rt.Resonance, v.resonanceMax = rt.ResonanceMax;
    v.prompt = coopPromptText(room);
    // A partner's lost connection is reported ahead of trouble with the own link, so only one
    // status shows.
    if (const netLinkStatus l = linkStatusOf(modes.mp); l.clientDisconnected)
        v.status = "PARTNER RECONNECTING // SIMULATION HELD";
    else if (l.disconnected || l.reconnecting)
        v.status = "HOST LINK LOST // RECONNECTING";
    const bool pending = proposalPending(rt);
    v.transferPending = pending && rt.Proposal.Kind == coop::coopProposalKind::Transfer;
    v.unisonPending = pending && rt.Proposal.Kind == coop::coopProposalKind::Unison;
    // A pending proposal of another kind blocks both buttons, while one of the button's own kind
    // keeps it live so that it can be answered. With nothing pending, a unison also needs a full
    // meter and the last one to have run out.
    v.transferEnabled = !pending || v.transferPending;
    v.unisonEnabled = v.unisonPending || (rt.UnisonEnabled && rt.meterFull() && rt.Tick >= rt.UnisonUntilTick);
    return v;
}

// The first match decides, so an enemy standing on a tower gives 2, not 3. The reach is the
// target's size plus a margin, which lets a near miss count. The open next wave comes before the
// seat zones, so while it can be called, empty ground gives 5 wherever it lies.
int64_t coopPingContextAt(coopRoom room, double x, double y) {
    const World& w = room.world();
    auto near = [&](geom::Vec2 p, double r) { return std::hypot(p.X - x, p.Y - y) <= r; };
    for (const Enemy* e : w.enemies)
        if (e != nullptr && !e->Dead && e->Def != nullptr && near(e->Pos, e->Def->Size + 36)) return 2;
    for (const Tower* t : w.towers)
        if (t != nullptr && t->Def != nullptr && near(t->Pos, t->Def->Size + 32)) return 3;
    if (room.canSpawnNextWave()) return 5;
    const data::CoopMissionDef* m = room.mission();
    if (w.gameMode != ModeCoop || m == nullptr) return 4;
    return coop::insideSeatZone(*m, activeSeat(room), x, y) ? 4 : 1;
}

// Returns false both when a command is turned down here, before it is sent, and when the submit
// refuses it. The position matters only for a ping.
bool activateCoopCommand(coopRoom room, int64_t command, double x, double y) {
    const coop::coopRuntime& rt = room.runtime();
    if (room.world().gameMode != ModeCoop || !rt.Active) return false;
    const bool pending = proposalPending(rt);
    const coop::coopProposalKind kind = pending ? rt.Proposal.Kind : coop::coopProposalKind::None;
    encounterCommand c;
    c.seat = uint8_t(activeSeat(room));
    switch (command) {
        case 0:
            c.kind = commandKind::coopPing, c.index = coopPingContextAt(room, x, y), c.x = x, c.y = y;
            break;
        case 1:
            if (kind != coop::coopProposalKind::None && kind != coop::coopProposalKind::Transfer) return false;
            c.kind = commandKind::coopTransfer, c.index = 100;
            // Carries the pending transfer's identifier, or 0 when none is pending; the unison
            // below does the same.
            c.proposal = kind == coop::coopProposalKind::Transfer ? rt.Proposal.ID : 0;
            break;
        case 2:
            // A pending unison may be answered without a full meter, but no unison is sent while
            // one is running.
            if (!rt.meterFull() && kind != coop::coopProposalKind::Unison) return false;
            if (rt.unisonActive()) return false;
            c.kind = commandKind::coopUnison;
            c.proposal = kind == coop::coopProposalKind::Unison ? rt.Proposal.ID : 0;
            break;
        default: return false;
    }
    const bool decides = hostOrAlone(room.modes().mp);
    const commandOutcome out = submitCommand(room.commands(), c);
    // The cancel sound is for a refused transfer only, and only where this side hosts or plays
    // alone.
    if (!out && decides && command == 1 && room.host().audio != nullptr) room.host().audio->PlaySound(soundUICancel);
    return bool(out);
}

bool handleCoopHUDInput(coopRoom room, const layoutMetrics& m, double x, double y) {
    if (room.world().gameMode != ModeCoop || room.mission() == nullptr || !room.runtime().Active) return false;
    const coopHUDRect hud = coopHUDLayoutOf(room, m);
    const auto rects = coopHUDActionRects(hud);
    for (size_t i = 0; i < rects.size(); ++i) {
        // The rectangle's index doubles as the command number, so the order of the buttons and the
        // cases in activateCoopCommand must match.
        if (!rects[i].contains(x, y)) continue;
        double px = x, py = y;
        // The press itself lies on the strip, so a ping is aimed at the selected tower instead, or
        // at the middle of the game area when none is selected.
        if (i == 0) {
            if (const Tower* t = room.inputView().sel.placed.get(); t != nullptr)
                px = t->Pos.X, py = t->Pos.Y;
            else
                px = m.gameAreaX + m.gameAreaW / 2, py = m.gameAreaY + m.gameAreaH / 2;
        }
        (void)activateCoopCommand(room, int64_t(i), px, py);
        // The press is used up even if the command was refused, so it does not fall through to the
        // field under the button.
        return true;
    }
    return false;
}

// Covers the whole strip, not just its buttons. The drawn test comes first, so a hidden strip
// covers nothing and its layout is not worked out.
bool coopHUDCovers(coopRoom room, const layoutMetrics& m, double x, double y) {
    return coopHUDDrawn(room) && coopHUDLayoutOf(room, m).contains(x, y);
}

}  // namespace hw::gameplay
