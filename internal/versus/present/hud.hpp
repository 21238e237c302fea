#pragma once

// The director HUD's logic: what each command button says, whether it may be
// pressed, the queue status line and the tier text, and which presses on the
// panel it takes.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "internal/multiplayer/versuswire.hpp"
#include "internal/versus/present/layout.hpp"
#include "internal/versusrules/rules.hpp"

namespace hw::versus::present {

struct versusDirectorCommandHUDState {
    bool Enabled = false;
    std::string Text;
};

struct versusDirectorHUDFacts {
    ArenaID seat = 0;
    uint64_t now = 0;
    int64_t opponentWave = 0;
    int64_t localEnemies = 0;
    bool recovering = false;
    bool complete = false;
};

versusDirectorCommandHUDState versusDirectorCommandHUDStateFor(const versusDirectorHUDFacts& f,
                                                                std::string_view command,
                                                                const multiplayer::VersusDirectorSnapshotPayload& snap,
                                                                const ProductionVersusDirectorRules& rules);
std::string versusDirectorCooldownText(uint64_t readyTick, uint64_t now);
std::string versusDirectorTierText(const multiplayer::VersusSeatDirectorPayload& seat,
                                   const ProductionVersusDirectorRules& rules);
std::string versusDirectorQueueStatus(ArenaID seat, uint64_t now,
                                      const multiplayer::VersusDirectorSnapshotPayload& snap,
                                      const ProductionVersusDirectorRules& rules);
std::string versusDirectorPacketCountdown(const multiplayer::VersusZiziduPacketPayload& p, uint64_t now);
std::string_view versusDirectorResultLabel(std::string_view code);
uint64_t versusDirectorNow(uint64_t matchTicks, const multiplayer::VersusDirectorSnapshotPayload& snap);

// A press at a point: outside the panel it falls through (false); anywhere
// inside it is taken, and an enabled button asks for its command.
using versusCommandRequest = std::function<bool(std::string_view)>;
bool activateVersusDirectorHUDAt(const versusDirectorCommandHUDState& rush, const versusDirectorCommandHUDState& fermata,
                                 double x, double y, const versusDirectorHUDLayout& l,
                                 const versusCommandRequest& request);
// The keys of one tick: rush first, fermata only when no rush went through.
void versusDirectorKeyRequests(bool rushPressed, bool fermataPressed, const versusDirectorCommandHUDState& rush,
                               const versusDirectorCommandHUDState& fermata, const versusCommandRequest& request);
// The cost line under a button; the phone always reads "TAP".
std::string versusDirectorCostLine(uint16_t cost, std::string_view binding, bool phone);

}  // namespace hw::versus::present
