#pragma once

// The partner's presence samples of a networked DUET encounter: the send
// cadence, taking a received sample (newest of this encounter only), and
// how long a sample shows and how faded. Ticks are control ticks.

#include <cstdint>
#include <optional>
#include <string_view>

#include "internal/coop/director.hpp"
#include "internal/multiplayer/coopwire.hpp"

namespace hw::coop {

using presenceSample = multiplayer::CoopPresencePayload;

inline constexpr uint64_t PresenceInterval = 6;   // ten samples a second
inline constexpr uint64_t PresenceLifetime = 120;  // shown below this age
inline constexpr uint64_t PresenceFullFor = 90;    // at full opacity up to this age

// The sender's side: true when a sample is due at this control tick (the next
// one is then scheduled), and the next sequence number (never 0).
bool presenceDue(uint64_t controlTick, uint64_t& nextSendTick);
uint64_t nextPresenceSequence(uint64_t& sequence);

// The receiver's side.
struct presenceReceipt {
    presenceSample Sample;
    uint64_t RecvTick = 0;
};
enum class presenceRefusal : uint8_t { None, Seat, Malformed, OtherEncounter, Stale, Count };
// The encoded sample from the sender's seat, decoded strictly and taken when
// it is this encounter's and newer than the stored one.
presenceRefusal installPresence(presenceReceipt& r, int64_t localSeat, int64_t senderSeat, uint64_t encounterSerial,
                                std::string_view payload, uint64_t controlTick);
// The stored sample's opacity (1, then fading over its last 30 ticks), or
// nothing when there is none of this encounter or it is too old.
std::optional<double> presenceOpacity(const presenceReceipt& r, uint64_t encounterSerial, uint64_t controlTick);

// A refused sample is logged once per reason in an encounter, and counted.
using presenceTally = refusalTally<size_t(presenceRefusal::Count)>;

}  // namespace hw::coop
