#pragma once

// ARIA state replication: the host numbers each state it builds, sends it
// only to a DUET peer, and the guest installs one only when it is newer and
// every value in it checks out.

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>

#include "internal/multiplayer/message.hpp"
#include "internal/multiplayer/payloads.hpp"

namespace hw::multiplayer::match {

inline constexpr size_t ARIAMaxEffects = 64;

// Never 0: from the maximum it wraps to 1.
uint32_t nextARIARevision(uint32_t last);

// Message 12 goes to a DUET peer only: versus admits none, and a refused
// outbound message would close the host's own guest's link.
inline bool ariaStateSentTo(LobbyMatchKind kind) { return kind.value == LobbyMatchKind::Duet; }

// Whether one of a seat's own actions goes to the peer: versus keeps the
// next-wave call (5) to itself; its seats' ARIA actions travel like any other
// and find no slots to act on.
bool actionSentToPeer(LobbyMatchKind kind, uint8_t actionType);

struct ARIACheckContext {
    // The ability type of a star-upgrade definition; none for an unknown one.
    std::function<std::optional<int64_t>(std::string_view def)> abilityTypeOf;
    // Whether the seat has a definition for an ability type (its suite's
    // loadout in co-op, else its owned upgrades).
    std::function<bool(uint8_t seat, int64_t type)> seatHasDefinition;
    std::array<bool, 2> seatPresent{true, true};
    size_t routeCount = 0;
};

// force: a full sync's state, installed whatever its revision.
bool acceptARIAState(const ARIAStatePayload& s, bool force, uint32_t installedRevision, const ARIACheckContext& ctx);

}  // namespace hw::multiplayer::match
