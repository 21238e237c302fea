/*
 * Gates a match start: decodeGameStartPayload decodes the record, checks what both match kinds
 * share, then follows the duet or the versus rules, with the other functions as its steps. The
 * versus branch compares the peer's contract with the one in GameStartRules, which has the form
 * LocalVersusLobbyContract builds. The functions share no state, and the first failed check
 * decides the error returned.
 */
#include "internal/multiplayer/lobby.hpp"

#include "internal/core/format.hpp"
#include "internal/data/coop.hpp"
#include "internal/multiplayer/buildhash.hpp"
#include "internal/multiplayer/contenthash.hpp"
#include "internal/multiplayer/duet.hpp"
#include "internal/multiplayer/message.hpp"
#include "internal/multiplayer/profile.hpp"
#include "internal/multiplayer/random.hpp"
#include "internal/versusrules/rules.hpp"

namespace hw::multiplayer {

VersusLobbyContract LocalVersusLobbyContract() {
    const auto rules = versus::DefaultProductionVersusRules();
    const auto rulesHash = versus::ProductionVersusRulesHash(rules);
    const auto contentHash = ProductionVersusContentManifestHash();
    // The fields are filled by position: wire version, rules version, rules digest, content
    // digest. The two digests are both strings, so swapping them would still compile.
    return VersusLobbyContract{8, rules.Version, hexDigest(rulesHash), hexDigest(contentHash)};
}

Result<void> ValidateVersusLobbyContract(const std::optional<VersusLobbyContract>& peer,
                                         const VersusLobbyContract& local) {
    // An absent contract must be refused before the comparisons below dereference it.
    if (!peer) return Fail(Error("missing versus readiness contract"));
    // Versions are compared ahead of the digests so that the error can name both numbers; a digest
    // mismatch says only which digest differs.
    if (peer->WireVersion != local.WireVersion) {
        return Fail(Errorf("versus wire version %d is incompatible with %d", peer->WireVersion, local.WireVersion));
    }
    if (peer->RulesVersion != local.RulesVersion) {
        return Fail(Errorf("versus rules version %d is incompatible with %d", peer->RulesVersion, local.RulesVersion));
    }
    if (!constantTimeEqual(peer->RulesHash, local.RulesHash)) return Fail(Error("versus rules fingerprint mismatch"));
    if (!constantTimeEqual(peer->ContentHash, local.ContentHash)) {
        return Fail(Error("versus content fingerprint mismatch"));
    }
    return Ok();
}

Result<void> ValidateDuetLobbySelection(int64_t operation, std::string_view activity) {
    if (activity != "campaign") return Fail(Errorf("duet activity %q is not launchable", activity));
    const auto mission = data::GetCoopMission(operation);
    // A mission that exists but is not fully authored gives the same error as an unknown number.
    if (!mission || !mission->FullyAuthored) return Fail(Errorf("unknown duet operation %d", operation));
    return Ok();
}

Result<uint8_t> ResolveDuetDifficulty(uint8_t difficulty) {
    if (difficulty == 0) return uint8_t(2);
    if (difficulty > 4) return Fail(Errorf("invalid duet difficulty %d", difficulty));
    return difficulty;
}

Result<GameStartPayload> decodeGameStartPayload(std::string_view bytes, const GameStartRules& rules) {
    auto g = DecodePayload<GameStartPayload>(bytes);
    if (!g) return g;
    // These tests hold for both kinds, so they run before the kind is looked at. The host must be
    // player 0.
    if (g->ProtocolVersion != ProtocolVersion || !constantTimeEqual(g->ContentHash, rules.contentHash) ||
        g->HostID != 0) {
        return Fail(Error("game start protocol/content/host mismatch"));
    }
    if (g->MatchKind > LobbyMatchKind::Versus) return Fail(Error("game start match kind is invalid"));
    if (g->MatchKind == LobbyMatchKind::Duet) {
        if (auto r = ValidateDuetLobbySelection(g->LevelID, g->MapMode); !r) return Fail(std::move(r.error()));
        auto d = ResolveDuetDifficulty(g->Difficulty);
        if (!d) return Fail(std::move(d.error()));
        // The resolved value is written back, so a start sent with difficulty 0 reaches the caller
        // as 2.
        g->Difficulty = *d;
        // From here on the checks read the sanitised pair, not the profiles as received, so what
        // is judged is what the caller gets.
        auto pair = SanitizeDuetProfilePair(g->Profiles);
        if (!pair) return Fail(std::move(pair.error()));
        if (auto r = ValidateDuetActOneProfilePair(*pair); !r) return Fail(std::move(r.error()));
        if (g->LevelID == 3 && !DuetProfilesHaveEquippedLink(*pair)) {
            return Fail(Error("Crossfade game start has no equipped cross-owner Link"));
        }
        // The pair is moved into the record last, once no later check needs it.
        g->Profiles = std::move(*pair);
        return g;
    }
    // In versus 0 means no difficulty and stays 0; it is not resolved to 2 as in a duet.
    if (g->Difficulty != 0) return Fail(Error("versus game start must not carry a duet difficulty"));
    if (g->LevelID != 200 || g->MapMode != "versus") {
        return Fail(Error("versus game start must use the authored Mirror Warde arenas"));
    }
    // Must come before the next check, which dereferences the local contract.
    if (!rules.versus) return Fail(Error("versus is not available in this build"));
    if (auto r = ValidateVersusLobbyContract(g->Versus, *rules.versus); !r) return Fail(std::move(r.error()));
    // Only the verdict is used here: one refused profile refuses the start, and accepted ones go
    // back as they were received.
    for (const auto& p : g->Profiles) {
        if (auto r = SanitizeProfileSnapshot(p); !r) return Fail(std::move(r.error()));
    }
    return g;
}

}  // namespace hw::multiplayer
