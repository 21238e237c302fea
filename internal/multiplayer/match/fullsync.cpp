/*
 * Seals a full sync on the sending side, opens it on the receiving side and matches the
 * acknowledgement that comes back. Both sides hash the encoding that holds the final length and
 * the placeholder digest, so sealing must settle the length first and opening must put the
 * placeholder back. The record's length and digest then serve as part of the transfer's identity
 * in the acknowledgement.
 */
#include "internal/multiplayer/match/fullsync.hpp"

#include <limits>

#include "internal/digest/sha256.hpp"
#include "internal/multiplayer/random.hpp"

namespace hw::multiplayer::match {

namespace {

std::span<const uint8_t> bytesOf(std::string_view s) { return {reinterpret_cast<const uint8_t*>(s.data()), s.size()}; }

int hexNibble(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

Result<std::string> sealFullSyncPayload(FullSyncPayload& p) {
    p.SnapshotHash = std::string(fullSyncHashPlaceholder);
    std::string text;
    bool settled = false;
    // The length is part of the text it measures, so it is encoded again until it agrees. A first
    // encoding of 998 bytes with length 0 grows to 1000, then to 1001, and the fourth round
    // confirms 1001.
    for (int round = 0; round < 8 && !settled; ++round) {
        auto e = EncodePayload(p);
        if (!e) return e;
        if (e->size() > FullSyncPayloadLimit) return Fail(Error("full sync exceeds payload limit"));
        text = std::move(*e);
        if (p.SnapshotBytes == text.size()) settled = true;
        else p.SnapshotBytes = static_cast<uint32_t>(text.size());
    }
    if (!settled) return Fail(Error("full sync wire size did not converge"));
    // The digest replaces a placeholder that is also 64 characters long, so the settled length
    // still holds.
    p.SnapshotHash = digest::SHA256Hex(bytesOf(text));
    auto sealed = EncodePayload(p);
    if (!sealed) return sealed;
    if (sealed->size() != p.SnapshotBytes) return Fail(Error("full sync wire size changed while sealing"));
    return sealed;
}

Result<FullSyncPayload> decodeSealedFullSync(std::string_view bytes) {
    if (bytes.empty() || bytes.size() > FullSyncPayloadLimit) {
        return Fail(Error("full sync payload size out of bounds"));
    }
    auto p = DecodePayload<FullSyncPayload>(bytes, "full sync contains trailing JSON");
    if (!p) return p;
    if (p->SnapshotBytes != bytes.size()) return Fail(Error("full sync snapshot size mismatch"));
    // Catches what decoding tolerates, such as reordered fields, by requiring the writer's exact
    // bytes.
    auto again = EncodePayload(*p);
    if (!again || *again != bytes) return Fail(Error("full sync is not canonical"));
    uint8_t claimed[32];
    const std::string& h = p->SnapshotHash;
    bool hex = h.size() == 64;
    // The size test in front keeps the indexing within the string, and claimed is read only when
    // all 32 bytes were parsed.
    for (size_t i = 0; hex && i < 32; ++i) {
        const int hi = hexNibble(h[2 * i]), lo = hexNibble(h[2 * i + 1]);
        hex = hi >= 0 && lo >= 0;
        if (hex) claimed[i] = static_cast<uint8_t>(hi << 4 | lo);
    }
    if (!hex) return Fail(Error("full sync snapshot hash is malformed"));
    p->SnapshotHash = std::string(fullSyncHashPlaceholder);
    auto identity = EncodePayload(*p);
    if (!identity || identity->size() != bytes.size()) return Fail(Error("full sync identity encoding mismatch"));
    uint8_t actual[32];
    digest::SHA256(bytesOf(*identity), actual);
    uint8_t diff = 0;
    // Differences are gathered over all 32 bytes without stopping at the first.
    for (size_t i = 0; i < 32; ++i) diff |= claimed[i] ^ actual[i];
    if (diff != 0) return Fail(Error("full sync snapshot hash mismatch"));
    // An upper-case digest passes the checks above, so it is rewritten in lower case, the form the
    // sender holds and compares acknowledgements with.
    p->SnapshotHash = digest::SHA256Hex(bytesOf(*identity));
    return p;
}

FullSyncAckPayload fullSyncAckOf(const FullSyncPayload& p) {
    return {p.TransferID, p.ResumeEpoch, p.SeatID, p.StateFrame, p.SnapshotBytes, p.SnapshotHash};
}

bool fullSyncAckMatches(const FullSyncAckPayload& a, const FullSyncIdentity& want, uint64_t linkEpoch,
                        PlayerID seat) {
    // The epoch must equal both the awaited one and the link's: an answer to the right transfer is
    // refused once the link has moved to another epoch.
    return a.TransferID == want.transferID && a.ResumeEpoch == want.epoch && a.ResumeEpoch == linkEpoch &&
           a.SeatID == seat && a.StateFrame == want.frame && a.SnapshotBytes == want.bytes &&
           constantTimeEqual(a.SnapshotHash, want.hash);
}

uint64_t nextFullSyncTransferID(uint64_t last) {
    return last == std::numeric_limits<uint64_t>::max() ? 1 : last + 1;
}

}  // namespace hw::multiplayer::match
