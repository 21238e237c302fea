/*
 * Carries the ARIA state (ability slots, firewalls, boost zones, Da Capo gates, the EMP timers)
 * from the host to the guest. The host stamps each snapshot with the next revision and turns
 * positions into the canonical frame; the guest decodes it, checks it as a whole, swaps it in and
 * keeps its revision for the next check. The full sync uses the same build and apply functions,
 * with the force flag set. Between snapshots the guest just runs the timers down.
 */
#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "internal/core/format.hpp"
#include "internal/core/log.hpp"
#include "internal/data/star_upgrades.hpp"
#include "internal/multiplayer/conn.hpp"
#include "internal/multiplayer/match/aria.hpp"
#include "internal/scenes/gameplay/aria/room.hpp"
#include "internal/scenes/gameplay/net/net.hpp"
#include "internal/scenes/gameplay/net/room_detail.hpp"
#include "internal/scenes/gameplay/net/session.hpp"
#include "internal/scenes/gameplay/parts/aria_state.hpp"
#include "internal/scenes/gameplay/parts/mode_states.hpp"
#include "internal/scenes/gameplay/world/world.hpp"

namespace hw::gameplay {

namespace mp = hw::multiplayer;
namespace mm = hw::multiplayer::match;
using namespace netdetail;

namespace {

// Held on both ends: the host drops a larger encoding, and the guest ignores a larger message
// before decoding it.
constexpr size_t ariaStateMaxBytes = 65536;

// Definitions travel as IDs and are looked up again here; an empty ID gives null without a lookup.
const data::StarUpgradeDef* defNamed(std::string_view id) { return id.empty() ? nullptr : data::GetStarUpgrade(id); }

mm::Point worldOf(const mm::CanonicalFrame& f, double x, double y) { return f.FromCanonical({x, y}); }

}  // namespace

// Not a plain read: each call moves the session's revision on, whether or not the result is sent.
// The full sync takes its revision from the same counter, so live snapshots that follow it carry
// on from there.
mp::ARIAStatePayload nextAuthoritativeARIAState(netRoom s) {
    netSession& ns = session(s);
    const sceneModeStates& md = s.modes();
    const mm::CanonicalFrame f = frameOf(md.mp, s.world());
    ns.ariaRevision = mm::nextARIARevision(ns.ariaRevision);
    mp::ARIAStatePayload p;
    p.Revision = ns.ariaRevision;
    // Without active seats this pair goes out as it is, and the ability records keep their
    // defaults.
    p.TargetingSlots = {-1, -1};
    // The acting seat's slots are the scene's working ones, the other's its record's.
    if (seatsActive(md)) {
        for (size_t seat = 0; seat < 2; ++seat) {
            const bool acting = md.mp.activePlayerID == int64_t(seat);
            const playerSeat& rec = md.mp.players[seat];
            // With activePlayerID 1, seat 0 is read from players[0] and seat 1 from s.aria().
            p.TargetingSlots[seat] = acting ? s.aria().targetingSlot : rec.AriaTargetingSlot;
            for (size_t i = 0; i < 4; ++i) {
                const ARIAAbility& a = acting ? s.aria().abilities[i] : rec.AriaAbilities[i];
                p.Abilities[seat][i] = {int64_t(a.Type), a.Cooldown, a.Charges};
            }
        }
    }
    for (const ARIAFirewall& fw : s.aria().firewalls) {
        // The record names its definition by ID, so an effect without one can't be sent. It is
        // skipped before the cap is tested and takes up no place.
        if (fw.Def == nullptr) continue;
        // Effects past the cap are left out in list order; the snapshot itself still goes.
        if (p.Firewalls.size() >= mm::ARIAMaxEffects) break;
        const mm::Point a = f.ToCanonical({fw.Start.X, fw.Start.Y}), b = f.ToCanonical({fw.End.X, fw.End.Y});
        p.Firewalls.push_back({a.x, a.y, b.x, b.y, fw.Timer, fw.Def->ID, fw.Permanent, fw.FlickerTimer, fw.Flickering});
    }
    for (const ARIABoostZone& z : s.world().ariaBoostZones) {
        if (z.Def == nullptr) continue;
        if (p.BoostZones.size() >= mm::ARIAMaxEffects) break;
        const mm::Point c = f.ToCanonical({z.Pos.X, z.Pos.Y});
        p.BoostZones.push_back({c.x, c.y, z.Timer, z.Def->ID, z.BuffDamageOverride, z.ChainLightning});
    }
    for (const ARIADaCapoGate& g : s.aria().daCapoGates) {
        if (g.Def == nullptr) continue;
        if (p.DaCapoGates.size() >= mm::ARIAMaxEffects) break;
        const mm::Point c = f.ToCanonical({g.Pos.X, g.Pos.Y});
        p.DaCapoGates.push_back({c.x, c.y, g.PathID, g.Timer, g.Def->ID, g.CheckTick});
    }
    p.EMPFlashTimer = s.aria().empFlashTimer;
    p.EMPStunDur = s.aria().empStunDuration;
    return p;
}

void sendARIAState(netRoom s) {
    multiplayerState& m = s.modes().mp;
    if (m.conn == nullptr || !m.isHost || !m.conn->Connected()) return;
    // Versus admits no ARIA state: sending one would close the host's own guest's link.
    if (!mm::ariaStateSentTo({uint8_t(m.matchKind == 1 ? 1 : 0)})) return;
    // Built after the early returns, so that a call that may not send uses up no revision.
    const mp::ARIAStatePayload p = nextAuthoritativeARIAState(s);
    auto bytes = mp::EncodePayload(p);
    if (!bytes || bytes->size() > ariaStateMaxBytes) {
        log::Printf("[MP Host] ARIA state encode rejected: size=%d err=%v", bytes ? bytes->size() : 0,
                    bytes ? Error("<nil>") : bytes.error());
        return;
    }
    send(s, mp::MsgType::ARIAState, 0, *bytes);
}

// Takes over a host snapshot, all or nothing: the check comes before the first write, so a false
// return leaves the guest's state and revision as they were. The live message passes force as
// false, the full sync as true.
bool applyAuthoritativeARIAState(netRoom s, bool force, const mp::ARIAStatePayload& p) {
    netSession& ns = session(s);
    sceneModeStates& md = s.modes();
    World& w = s.world();
    mm::ARIACheckContext ctx;
    // The check gets the scene's knowledge through these callbacks; nullopt tells it that no
    // definition has this ID.
    ctx.abilityTypeOf = [](std::string_view id) -> std::optional<int64_t> {
        const data::StarUpgradeDef* d = defNamed(id);
        if (d == nullptr) return std::nullopt;
        return int64_t(d->AbilityType);
    };
    // Captures s by reference, so ctx must not outlive this call.
    ctx.seatHasDefinition = [&s](uint8_t seat, int64_t type) { return seatAbilityDefinition(s, seat, type) != nullptr; };
    ctx.seatPresent = {seatsActive(md), seatsActive(md)};
    ctx.routeCount = w.paths.size();
    if (!mm::acceptARIAState(p, force, ns.ariaRevision, ctx)) return false;

    const mm::CanonicalFrame f = frameOf(md.mp, s.world());
    const ariaRoom companion = s.companion();
    std::vector<ARIAFirewall> firewalls;
    firewalls.reserve(p.Firewalls.size());
    for (const mp::ARIAFirewallSync& r : p.Firewalls) {
        ARIAFirewall fw;
        const mm::Point a = worldOf(f, r.StartX, r.StartY), b = worldOf(f, r.EndX, r.EndY);
        fw.Start = {a.x, a.y}, fw.End = {b.x, b.y};
        fw.Timer = r.Timer, fw.Def = defNamed(r.DefID), fw.Permanent = r.Permanent;
        fw.FlickerTimer = r.FlickerTimer, fw.Flickering = r.Flickering;
        firewalls.push_back(fw);
    }
    // The lists are replaced, not merged: an effect missing from the snapshot is gone on the
    // guest.
    companion.replaceFirewalls(firewalls);
    // Boost zones live in the world and not with the companion, so they are refilled directly.
    w.ariaBoostZones.clear();
    for (const mp::ARIABoostZoneSync& r : p.BoostZones) {
        ARIABoostZone z;
        const mm::Point c = worldOf(f, r.PosX, r.PosY);
        z.Pos = {c.x, c.y}, z.Timer = r.Timer, z.Def = defNamed(r.DefID);
        z.BuffDamageOverride = r.BuffDamageOverride, z.ChainLightning = r.ChainLightning;
        w.ariaBoostZones.push_back(z);
    }
    std::vector<ARIADaCapoGate> gates;
    gates.reserve(p.DaCapoGates.size());
    for (const mp::ARIADaCapoGateSync& r : p.DaCapoGates) {
        ARIADaCapoGate g;
        const mm::Point c = worldOf(f, r.PosX, r.PosY);
        g.Pos = {c.x, c.y}, g.PathID = r.PathID, g.Timer = r.Timer, g.Def = defNamed(r.DefID), g.CheckTick = r.CheckTick;
        gates.push_back(g);
    }
    companion.replaceDaCapoGates(gates);
    companion.setEmpEffect(p.EMPFlashTimer, p.EMPStunDur);
    // Each seat's slots into its record; the acting seat's also into the working slots.
    if (seatsActive(md)) {
        for (size_t seat = 0; seat < 2; ++seat) {
            playerSeat& rec = md.mp.players[seat];
            for (size_t i = 0; i < 4; ++i) {
                const mp::ARIAAbilitySync& r = p.Abilities[seat][i];
                ARIAAbility& a = rec.AriaAbilities[i];
                a.Type = data::ARIAAbilityType(r.Type);
                // Type 0 marks an empty slot and gets no definition; another type is resolved for
                // this seat.
                a.Def = r.Type != 0 ? seatAbilityDefinition(s, uint8_t(seat), r.Type) : nullptr;
                a.Cooldown = r.Cooldown;
                a.Charges = r.Charges;
            }
            rec.AriaTargetingSlot = p.TargetingSlots[seat];
        }
        const int64_t acting = md.mp.activePlayerID;
        // Outside 0 and 1 there is no record to copy from; the seats' records are still up to
        // date.
        if (acting >= 0 && acting <= 1)
            companion.takeSeatSlots(md.mp.players[size_t(acting)].AriaAbilities,
                                    md.mp.players[size_t(acting)].AriaTargetingSlot);
    }
    ns.ariaRevision = p.Revision;
    return true;
}

// A host, a guest without a link, one still recovering and an oversized message all end here
// without a log line. During recovery the full sync brings its own ARIA snapshot.
void handleARIAState(netRoom s, std::string_view bytes) {
    const multiplayerState& m = s.modes().mp;
    if (m.conn == nullptr || m.isHost || multiplayerRecoveryPending(s) || bytes.size() > ariaStateMaxBytes) return;
    auto p = mp::DecodePayload<mp::ARIAStatePayload>(bytes);
    if (!p) {
        log::Printf("[MP Client] rejected ARIA state: %v", p.error());
        return;
    }
    if (!applyAuthoritativeARIAState(s, false, *p)) log::Printf("[MP Client] rejected ARIA state: %v", Error("<nil>"));
}

// Runs on the guest between snapshots and only ages what is there; the next snapshot overwrites
// the result.
void updateClientARIAVisuals(netRoom s, double dt) {
    sceneModeStates& md = s.modes();
    const ariaRoom companion = s.companion();
    if (seatsActive(md)) {
        // Both seats count down, not just the acting one. The floor is 0: a cooldown of 0.3 with a
        // dt of 0.5 becomes 0, not -0.2.
        for (playerSeat& p : md.mp.players)
            for (ARIAAbility& a : p.AriaAbilities) a.Cooldown = std::max(0.0, a.Cooldown - dt);
        const int64_t acting = md.mp.activePlayerID;
        // The working abilities are copied from the record just aged instead of being aged
        // themselves, which keeps the two equal and avoids counting dt twice. The targeting slot
        // is not part of this copy.
        if (acting >= 0 && acting <= 1) companion.takeSeatAbilities(md.mp.players[size_t(acting)].AriaAbilities);
    } else {
        companion.countDownCooldowns(dt);
    }
    companion.ageFirewalls(dt);
    // Ageing and removal share one pass: a zone with 0.5 left and a dt of 0.5 reaches 0 and goes
    // in this update.
    std::erase_if(s.world().ariaBoostZones, [&](ARIABoostZone& z) { return (z.Timer -= dt) <= 0; });
    companion.ageDaCapoGates(dt);
    // The host sends no hint: the guest's own announcements run out here.
    companion.ageHint(dt);
    // The host sends its ARIA state only on an ARIA action (versus never), so
    // the Fermata's flash and stun record run out here as on the host's ticks.
    companion.ageFermata(dt);
}

}  // namespace hw::gameplay
