/*
 * Builds the bot's picture of its own arena from three inputs: state frames, echoes of actions and
 * director snapshots. Frames fill the header and the entity lists, while the towers map grows from
 * echoes alone, so the two views of the towers can disagree for a while;
 * liveTowerProjectionConverged compares them. Old frames and snapshots give false, which is not an
 * error; malformed input gives an error.
 */
#include <algorithm>
#include <cmath>

#include "internal/core/format.hpp"
#include "internal/versus/bot/bot.hpp"
#include "internal/versus/dualstate.hpp"
#include "internal/pmath/pmath.hpp"

namespace hw::versus {

namespace {

bool finite(double v) { return std::isfinite(v); }

}  // namespace

// Sizes the decompression buffer once, so that later frames reuse it.
versusBotReplica newVersusBotReplica() {
    versusBotReplica r;
    r.decomp.assign(versusBotDecompBytes, 0);
    return r;
}

Result<void> versusBotReplica::decodeStateFrame(std::span<const uint8_t> frame, multiplayer::FrameHeader& out) {
    if (frame.empty() || frame.size() > versusBotMaxFrameBytes)
        return Fail(Errorf("versus bot: state frame size %d", frame.size()));
    // The length test keeps the four byte reads in range. A frame with this tag holds two arenas,
    // and just arena 1 goes on to decompression; without the tag the bytes are taken as one
    // compressed arena.
    if (frame.size() >= 4 && frame[0] == 'H' && frame[1] == 'W' && frame[2] == 'D' && frame[3] == '2') {
        auto dual = decodeVersusDualState(frame);
        if (!dual) return Fail(Errorf("versus bot: decode dual state frame: %w", dual.error()));
        frame = dual->arena1;
    }
    if (decomp.size() != versusBotDecompBytes) decomp.assign(versusBotDecompBytes, 0);
    auto n = multiplayer::DecompressFrame(decomp, frame);
    if (!n) return Fail(Errorf("versus bot: decompress state frame: %w", n.error()));
    // Only the first *n bytes belong to this frame; the rest of the buffer may still hold an
    // earlier, longer one.
    auto d = multiplayer::DeserializeFrameInto(&out, std::span<const uint8_t>(decomp.data(), *n), &enemies,
                                               &projectiles, &towerVisuals, &clouds, &events);
    if (!d) return Fail(Errorf("versus bot: decode state frame: %w", d.error()));
    return Ok();
}

Result<bool> versusBotReplica::applyStateFrame(std::span<const uint8_t> frame) {
    multiplayer::FrameHeader h;
    if (auto r = decodeStateFrame(frame, h); !r) return Fail(r.error());
    // The first frame is taken whatever its number. Later ones must be newer by stateFrameAfter,
    // which allows for the counter wrapping, so a plain greater-than would not do.
    if (hasState && !stateFrameAfter(h.FrameNumber, header.FrameNumber)) return false;
    header = h;
    hasState = true;
    return true;
}

// The size and actor checks come before decoding, so an empty payload fails even for actor 0,
// whose other echoes are accepted unread.
Result<void> versusBotReplica::applyActionEcho(uint8_t, uint8_t playerID, std::string_view payload) {
    if (payload.empty() || payload.size() > versusBotMaxActionBytes)
        return Fail(Errorf("versus bot: action payload size %d", payload.size()));
    if (playerID > 1) return Fail(Errorf("versus bot: invalid authoritative actor %d", playerID));
    if (playerID == 0) return Ok();
    auto a = multiplayer::DecodePayload<multiplayer::ActionPayload>(payload);
    if (!a) return Fail(Errorf("versus bot: decode action echo: %w", a.error()));
    if (a->Rejected) {
        // The key is the exact position, which synergySlots later looks up. NaN is kept out
        // because it does not equal itself and could not be found again.
        if (a->Type == 0 && finite(a->PosX) && finite(a->PosY)) ++rejectedPlacements[{a->PosX, a->PosY}];
        return Ok();
    }
    // Null for an unknown tower or one of the other seat, which the cases below pass over without
    // an error.
    auto own = [&]() -> versusBotTowerReplica* {
        auto it = towers.find(a->TowerID);
        return it != towers.end() && it->second.owner == 1 ? &it->second : nullptr;
    };
    switch (a->Type) {
        case 0: {
            if (data::GetTower(a->TowerDefID) == nullptr || !finite(a->PosX) || !finite(a->PosY))
                return Fail(Error("versus bot: invalid placement echo"));
            // An echo without an id takes the next one. Ids 7, 0, 3 give towers 7, 8 and 3, and
            // the counter stays at 8, so a lower id cannot lead to a number being given out twice.
            const uint32_t id = a->TowerID != 0 ? a->TowerID : nextTowerID + 1;
            nextTowerID = std::max(nextTowerID, id);
            towers[id] = {id, 1, a->TowerDefID, a->PosX, a->PosY, 0, -1, 0, 0, false};
            rejectedPlacements.erase({a->PosX, a->PosY});
            break;
        }
        case 1:
        case 14: towers.erase(a->TowerID); break;
        case 2:
            if (auto* t = own()) {
                if (a->CommittedLevel < 1 || a->CommittedLevel > 3)
                    return Fail(Errorf("versus bot: invalid committed upgrade level %d", a->CommittedLevel));
                t->level = std::max(t->level, a->CommittedLevel);
            }
            break;
        case 15:
            if (auto* t = own()) {
                t->targetingMode = a->TargetingMode;
                t->targetingFilter = a->TargetingFilter;
            }
            break;
        case 17:
            if (auto* t = own(); t != nullptr && t->defID == "sentinel") {
                const double dx = a->TargetPosX - t->x, dy = a->TargetPosY - t->y;
                // The limit is a distance of 0.001, squared. A target that close gives no usable
                // direction for Atan2.
                if (!finite(dx) || !finite(dy) || dx * dx + dy * dy <= 0.000001)
                    return Fail(Error("versus bot: invalid Sentinel-facing echo"));
                t->sentinelFacing = pmath::Atan2(dy, dx);
                t->sentinelReady = true;
            }
            break;
        default: break;
    }
    return Ok();
}

Result<bool> versusBotReplica::applyDirectorSnapshot(const multiplayer::VersusDirectorSnapshotPayload& s) {
    if (auto v = multiplayer::ValidateVersusDirectorSnapshot(s); !v) return Fail(v.error());
    if (hasDirector && director.Revision >= s.Revision) return false;
    director = s;
    hasDirector = true;
    return true;
}

void versusBotReplica::sortedTowers(std::optional<uint8_t> owner, std::vector<versusBotTowerReplica>& out) const {
    out.clear();
    // The map is ordered by id already.
    for (const auto& [id, t] : towers)
        if (!owner || t.owner == *owner) out.push_back(t);
}

// Equal counts, no repeated id and each live tower found in the map together mean that both sides
// hold the same set. The loop goes on after a mismatch so that a later repeat is still reported.
Result<bool> versusBotReplica::liveTowerProjectionConverged() const {
    bool converged = towers.size() == towerVisuals.size();
    for (size_t i = 0; i < towerVisuals.size(); ++i) {
        const auto& v = towerVisuals[i];
        // Without this check, live towers 5 and 5 would match a map of 5 and 6 by count and by
        // lookup.
        for (size_t j = 0; j < i; ++j)
            if (towerVisuals[j].TowerID == v.TowerID)
                return Fail(Errorf("arena 1 live state repeats tower %d", v.TowerID));
        auto it = towers.find(v.TowerID);
        if (it == towers.end() || it->second.level != v.Level) converged = false;
    }
    return converged;
}

}  // namespace hw::versus
