#pragma once

// The sealed full sync: the host's whole picture of a match, which declares
// its own encoded length and carries the SHA-256 of its canonical encoding
// (made with a placeholder digest). A receiver accepts it only when
// re-encoding what it read gives back the received bytes exactly.

#include <cstdint>
#include <string>
#include <string_view>

#include "internal/core/error.hpp"
#include "internal/multiplayer/payloads.hpp"

namespace hw::multiplayer::match {

inline constexpr std::string_view fullSyncHashPlaceholder =
    "0000000000000000000000000000000000000000000000000000000000000000";
inline constexpr size_t FullSyncPayloadLimit = 4194304;

// Sets the record's "snapshot_bytes" and "snapshot_hash" and answers the
// sealed bytes.
Result<std::string> sealFullSyncPayload(FullSyncPayload& p);

// Every check of the seal; the answered record's hash is in lower case.
Result<FullSyncPayload> decodeSealedFullSync(std::string_view bytes);

// The acknowledgement (11) of an installed full sync, and the ready (13)
// that carries it back.
FullSyncAckPayload fullSyncAckOf(const FullSyncPayload& p);

// What the host sent and waits for, or what the guest installed.
struct FullSyncIdentity {
    uint64_t transferID = 0;
    uint64_t epoch = 0;
    uint32_t frame = 0;
    uint32_t bytes = 0;
    std::string hash;
};

// An acknowledgement or ready for exactly that transfer, on the link's
// current session epoch, for the seat.
bool fullSyncAckMatches(const FullSyncAckPayload& a, const FullSyncIdentity& want, uint64_t linkEpoch,
                        PlayerID seat);

// The host's next transfer number: never 0, wrapping from the maximum to 1.
uint64_t nextFullSyncTransferID(uint64_t last);

}  // namespace hw::multiplayer::match
