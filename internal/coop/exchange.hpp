#pragma once

// The terminal result's exchange between the seats: the host's resend
// cadence until both seats stored it, the guest's taking of the first valid
// result of the encounter, and the acknowledgement that completes the host's
// mask. The scene moves the bytes and stores the result durably.

#include <cstdint>
#include <string_view>

#include "internal/coop/terminal.hpp"

namespace hw::coop {

inline constexpr int64_t TerminalResendUpdates = 60;

struct terminalExchange {
    bool Built = false;        // this seat holds the result
    terminalResult Held;
    uint8_t AckMask = 0;       // bit 0 the host stored it, bit 1 the guest
    bool LocalPersisted = false;
    int64_t ResendFrames = 0;

    // Settled: held, stored here and, on the host, stored by both seats.
    bool settled(bool host) const { return Built && LocalPersisted && (!host || AckMask == 3); }
};

// The host's send step of one update: true when the result goes out now.
bool hostTerminalSendDue(terminalExchange& x, bool connected);

// What the guest makes of a result that passed the encounter check.
enum class terminalReceipt : uint8_t { Taken, SameAgain, Competing, Conflicting };
terminalReceipt guestTakeTerminal(terminalExchange& x, const terminalResult& r);

// The host's view of an acknowledgement from a player: true when it completes bit 1.
bool hostTakeAck(terminalExchange& x, uint8_t fromPlayer, std::string_view payload);

// A successful local store sets the local seat's bit.
void noteStored(terminalExchange& x, int64_t localSeat);

// The results card's persistence line. peer: the scene has a connection;
// confirmArmed: the end screen's exit confirmation is open; storeError: the
// last failure of building or storing.
std::string_view terminalPersistenceStatus(const terminalExchange& x, bool host, bool peer, bool confirmArmed,
                                           std::string_view storeError);

}  // namespace hw::coop
