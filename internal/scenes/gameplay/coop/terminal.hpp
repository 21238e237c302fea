#pragma once

// A DUET encounter's terminal result in the scene: the host builds it when
// the operation ends and sends it until both seats stored it, the guest
// takes the first valid one and acknowledges it, each seat stores it once
// in its own profile through the save manager's durable operation, and an
// agreed postgame vote carries it into both session profiles. The results
// card reads coopTerminalOf and coopResultStatus.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "internal/coop/durable.hpp"
#include "internal/coop/exchange.hpp"
#include "internal/multiplayer/payloads.hpp"
#include "internal/save/coop_ledger.hpp"
#include "internal/scenes/gameplay/coop/room.hpp"
#include "internal/scenes/gameplay/coop/session_profiles.hpp"

namespace hw::gameplay {

class Scene;
class sceneView;

struct coopTerminalState {
    coop::terminalExchange x;  // held result, acknowledgement mask, local store, resend counter
    std::string wire;           // the host's encoded result
    std::string error;          // the last failure of building or storing
    std::optional<save::CoopResultApplication> application;
    // The suite's XP the save manager reports once the result is stored, when it offers it.
    std::optional<int64_t> currentSuiteXP;
    coop::coopDurableStore store;
};

// Both seats' session profiles as the lobby staged them (setCoopSessionProfiles,
// session_profiles.hpp); they outlive the encounters of a session.
const std::array<multiplayer::ProfileSnapshot, 2>* coopSessionProfilesOf(coopRoom room);

// The host's result of the ended encounter, from the scene's figures.
Result<coop::terminalResult> buildCoopTerminalResult(coopRoom room);
multiplayer::CoopTerminalStats coopTerminalStatsForSeat(coopRoom room, int64_t seat);
// The encounter's own figures, which the guest's end screen shows as the host's does.
multiplayer::CoopTerminalMatch coopTerminalMatchOf(coopRoom room);
Result<void> validateCoopTerminalForEncounter(coopRoom room, const coop::terminalResult& r);

// Message 16 on the guest, message 17 on the host; false when ignored or refused.
bool handleCoopTerminal(coopRoom room, std::string_view payload);
bool handleCoopTerminalAck(coopRoom room, uint8_t fromPlayer, std::string_view payload);
// Stores the held result in the local profile once (retried after a
// back-off while the store fails); true once stored. The guest then acknowledges.
bool persistLocalCoopTerminal(coopRoom room);
std::optional<save::CoopMatchResult> localCoopSaveResult(coopRoom room, const coop::terminalResult& r);
void sendCoopTerminalAck(coopRoom room);
// The held result on the guest's end screen.
void installCoopTerminalPresentation(coopRoom room, const coop::terminalResult& r);
// The terminal step of the network pump: false when the host could not
// build or encode its result (the rest of the pump waits for it).
bool pumpCoopTerminal(coopRoom room);
// Both seats' session profiles advanced by the held result; both or neither.
Result<void> applyCoopResultClaimsToSessionProfiles(coopRoom room);

// The results card's reads: the terminal state (null before the end) and its persistence line.
const coopTerminalState* coopTerminalOf(sceneView s);
std::string_view coopResultStatus(sceneView s);

// The injectable clock of the durable store's back-off, and its writes in
// the update that asks (tests).
void setCoopTerminalClock(Scene& s, std::function<std::chrono::steady_clock::time_point()> now);
void setCoopTerminalWritesInline(Scene& s, bool on);

}  // namespace hw::gameplay
