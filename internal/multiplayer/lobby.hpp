#pragma once

// The checks two instances pass before a match starts: the versus
// readiness contract, the DUET lobby selection and difficulty, and the
// game start as a whole.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "internal/core/error.hpp"
#include "internal/multiplayer/payloads.hpp"

namespace hw::multiplayer {

// This build's contract: wire version 8, the production rules' version and
// digest, and the live versus content manifest, both digests in lower-case
// hexadecimal.
VersusLobbyContract LocalVersusLobbyContract();
// The peer's contract against this build's; the first difference wins.
Result<void> ValidateVersusLobbyContract(const std::optional<VersusLobbyContract>& peer,
                                         const VersusLobbyContract& local);
// Activity "campaign" names a fully authored co-op operation.
Result<void> ValidateDuetLobbySelection(int64_t operation, std::string_view activity);
// 0 reads as 2 (Normal); 1 to 4 stay; above 4 is an error.
Result<uint8_t> ResolveDuetDifficulty(uint8_t difficulty);

// What a game start is checked against on this side.
struct GameStartRules {
    std::string contentHash;
    // This build's versus contract; without one every versus start is refused.
    std::optional<VersusLobbyContract> versus;
};

// The strict record, its identity, kind and lobby selection, and its
// profiles: a DUET pair comes back sanitised.
Result<GameStartPayload> decodeGameStartPayload(std::string_view bytes, const GameStartRules& rules);

}  // namespace hw::multiplayer
