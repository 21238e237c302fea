#pragma once

// A byte source over a buffer of fixed capacity that the game loop rewrites
// between plays while the engine's player task reads it.

#include <cstddef>
#include <memory>
#include <mutex>
#include <span>
#include <vector>

#include "fork/tamsel/tamsel.hpp"

namespace hw::audio {

class reusablePCMSource final : public tamsel::ReadSeeker {
public:
    // Over storage the caller keeps alive (a voice's part of the block), or
    // over a buffer of its own.
    // keepAlive owns the storage for as long as the engine may read it.
    reusablePCMSource(std::span<std::byte> storage, std::shared_ptr<void> keepAlive)
        : keep(std::move(keepAlive)), pcm(storage), used(int64_t(storage.size())) {}
    explicit reusablePCMSource(size_t capacity) : own(capacity), pcm(own), used(int64_t(capacity)) {}

    tamsel::ReadResult Read(std::span<std::byte> b) override;
    hw::Result<int64_t> Seek(int64_t offset, int whence) override;

    // Locks and gives the whole buffer; endWrite publishes and unlocks.
    std::span<std::byte> beginWrite();
    void endWrite(int64_t n);
    size_t capacity() const { return pcm.size(); }
    int64_t usedForTesting() {
        std::lock_guard l(mu);
        return used;
    }

private:
    std::mutex mu;
    std::shared_ptr<void> keep;
    std::vector<std::byte> own;
    std::span<std::byte> pcm;
    int64_t used = 0, pos = 0;
};

}  // namespace hw::audio
