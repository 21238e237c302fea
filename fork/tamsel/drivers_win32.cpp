// The Windows outputs, in the order tried: WASAPI, then WinMM.

#include "fork/tamsel/tamsel.hpp"

namespace tamsel {

hw::Result<std::unique_ptr<driver>> newWASAPIContext(int sampleRate, int channelCount, mux::Mux& m, int bufferSizeInBytes);
hw::Result<std::unique_ptr<driver>> newWinMMContext(int sampleRate, int channelCount, mux::Mux& m, int bufferSizeInBytes);

namespace {
const driverCandidate candidates[] = {
    {"WASAPI", &newWASAPIContext},
    {"WinMM", &newWinMMContext},
};
}  // namespace

std::span<const driverCandidate> platformDrivers() { return candidates; }

}  // namespace tamsel
