#pragma once

// A looping stream with an intro and a cross-faded seam, for the music player.

#include <memory>
#include <vector>

#include "fork/tamsel/tamsel.hpp"

namespace drovik::audio {

// An endless stream over a finite 16-bit stereo one: it jumps from the loop
// end back to the loop start and cross-fades the seam with the audio that
// follows the loop end in the source, when there is any.
class InfiniteLoop final : public tamsel::ReadSeeker {
public:
    tamsel::ReadResult Read(std::span<std::byte> b) override;
    hw::Result<int64_t> Seek(int64_t offset, int whence) override;

    bool noBlendForTesting = false;

private:
    friend std::shared_ptr<InfiniteLoop> newInfiniteLoopWithIntro(std::shared_ptr<tamsel::ReadSeeker> src,
                                                                  int64_t introLength, int64_t loopLength);
    hw::Result<void> ensurePos();
    int64_t length() const { return lstart + llength; }

    std::shared_ptr<tamsel::ReadSeeker> src;
    int64_t lstart = 0, llength = 0, pos = -1;
    int bitDepthInBytes = 2, bytesPerSample = 4;
    std::byte extra{};
    bool hasExtra = false;
    std::vector<std::byte> afterLoopStorage;
    size_t afterLoopLen = 0;
    bool afterLoopCaptured = false;
    bool blending = false;
};

std::shared_ptr<InfiniteLoop> NewInfiniteLoop(std::shared_ptr<tamsel::ReadSeeker> src, int64_t length);
std::shared_ptr<InfiniteLoop> newInfiniteLoopWithIntro(std::shared_ptr<tamsel::ReadSeeker> src, int64_t introLength,
                                                       int64_t loopLength);

}  // namespace drovik::audio
