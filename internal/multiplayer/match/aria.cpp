/*
 * Numbers the ARIA states, decides which actions travel to the peer and judges a received state as
 * a whole. acceptARIAState changes nothing and answers yes or no, so a single bad value refuses
 * the entire state. What it cannot tell from the state itself, such as definitions, seats and
 * routes, it asks of the ARIACheckContext.
 */
#include "internal/multiplayer/match/aria.hpp"

#include <cmath>
#include <limits>

#include "internal/multiplayer/match/canonical.hpp"

namespace hw::multiplayer::match {

namespace {

bool timer(double v, double max = 3600) { return std::isfinite(v) && v >= 0 && v <= max; }

// A definition unknown to the context has no type and so matches none.
bool defOfType(const ARIACheckContext& ctx, std::string_view def, int64_t type) {
    const auto t = ctx.abilityTypeOf(def);
    return t && *t == type;
}

}  // namespace

uint32_t nextARIARevision(uint32_t last) { return last == std::numeric_limits<uint32_t>::max() ? 1 : last + 1; }

bool actionSentToPeer(LobbyMatchKind kind, uint8_t actionType) {
    if (kind.value != LobbyMatchKind::Versus) return true;
    return actionType != 5;
}

bool acceptARIAState(const ARIAStatePayload& s, bool force, uint32_t installedRevision, const ARIACheckContext& ctx) {
    // An equal revision counts as already installed. Force skips only this test; the value checks
    // below still apply.
    if (!force && installedRevision >= s.Revision) return false;
    if (s.Revision == 0 || s.Firewalls.size() > ARIAMaxEffects || s.BoostZones.size() > ARIAMaxEffects ||
        s.DaCapoGates.size() > ARIAMaxEffects) {
        return false;
    }
    if (!timer(s.EMPFlashTimer) || !timer(s.EMPStunDur)) return false;
    for (uint8_t seat = 0; seat < 2; ++seat) {
        if (!ctx.seatPresent[seat] || s.TargetingSlots[seat] < -1 || s.TargetingSlots[seat] > 3) return false;
        for (const auto& a : s.Abilities[seat]) {
            if (a.Type < 0 || a.Type > 6 || !timer(a.Cooldown) || a.Charges < 0 || a.Charges > 64) return false;
            // Type 0 needs no definition; types 1 to 6 must be ones the seat has.
            if (a.Type != 0 && !ctx.seatHasDefinition(seat, a.Type)) return false;
        }
    }
    for (const auto& f : s.Firewalls) {
        if (!defOfType(ctx, f.DefID, 2) || !boundedCanonicalNetworkPoint(f.StartX, f.StartY) ||
            !boundedCanonicalNetworkPoint(f.EndX, f.EndY) || !timer(f.Timer) || !timer(f.FlickerTimer)) {
            return false;
        }
    }
    for (const auto& b : s.BoostZones) {
        if (!defOfType(ctx, b.DefID, 3) || !boundedCanonicalNetworkPoint(b.PosX, b.PosY) || !timer(b.Timer) ||
            !timer(b.BuffDamageOverride, 1000)) {
            return false;
        }
    }
    for (const auto& g : s.DaCapoGates) {
        // PathID is tested for a negative value before the cast, which would turn -1 into a huge
        // index. With a routeCount of 0 every gate is refused.
        if (!defOfType(ctx, g.DefID, 1) || !boundedCanonicalNetworkPoint(g.PosX, g.PosY) || !timer(g.Timer) ||
            !timer(g.CheckTick) || g.PathID < 0 || static_cast<uint64_t>(g.PathID) >= ctx.routeCount) {
            return false;
        }
    }
    return true;
}

}  // namespace hw::multiplayer::match
