#pragma once

// The host's director snapshot of the co-op runtime and the guest's
// installation of it: the objective on the wire, building, change
// detection, the send cadence and the ordered install. The scene sends and
// receives the bytes; these rules say what the snapshot holds and whether
// it is taken.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "internal/coop/runtime.hpp"
#include "internal/data/coop.hpp"
#include "internal/multiplayer/coopwire.hpp"

namespace hw::coop {

using directorSnapshot = multiplayer::CoopDirectorSnapshotPayload;

struct objectiveWire {
    std::string ID;
    uint32_t Progress = 0;
    uint32_t Target = 0;
    bool operator==(const objectiveWire&) const = default;
};
// The first open objective other than a defend one; empty when none.
objectiveWire objectiveWireState(const coopRuntime& rt, const data::CoopMissionDef* m);

// Nothing without an operation, without phases or with the phase outside them.
std::optional<directorSnapshot> buildDirectorSnapshot(const coopRuntime& rt, const data::CoopMissionDef* m,
                                                      uint64_t encounterSerial, bool pauseResumeWave);
// Whether anything but the clocks and the phase's name changed.
bool directorChanged(const directorSnapshot& next, const directorSnapshot& prev);
inline constexpr uint64_t DirectorHeartbeatTicks = 6;
// Whether the host sends this snapshot now: the first of the encounter, a
// change, or a heartbeat six runtime ticks after the last one sent.
bool directorSendDue(bool sentBefore, uint64_t lastSentTick, const directorSnapshot& last, const directorSnapshot& next);

// The guest's record of what it installed in this encounter.
struct directorReceipt {
    bool Received = false;
    uint64_t LastTick = 0;
    uint64_t LastControlTick = 0;
};
// Why a snapshot was not installed.
enum class directorRefusal : uint8_t { None, NoOperation, OtherOperation, OtherEncounter, Stale };
// Installs the snapshot into the runtime (and says whether a wave was running
// at the pause) unless it belongs to another operation or encounter or, off
// a full sync, is older than the last one installed.
directorRefusal installDirectorSnapshot(coopRuntime& rt, const data::CoopMissionDef* m, uint64_t encounterSerial,
                                        directorReceipt& receipt, bool fromFullSync, const directorSnapshot& s,
                                        bool& pauseResumeWave);

// Refusals counted per reason over one encounter, each reason logged the
// first time only: a peer that keeps sending a bad record is not logged ten
// times a second.
template <size_t N>
class refusalTally {
public:
    void note(size_t reason) {
        if (reason < N) ++counts[reason];
    }
    int64_t count(size_t reason) const { return reason < N ? counts[reason] : 0; }
    void reset() { counts = {}; }

private:
    std::array<int64_t, N> counts{};
};

}  // namespace hw::coop
