#pragma once

// A music source's bytes on their way to the player: passed through
// unchanged, copied into the analyser and into a ten-second history that
// rewind audio plays backwards.

#include <atomic>
#include <cstddef>
#include <memory>
#include <mutex>
#include <vector>

#include "fork/tamsel/tamsel.hpp"

namespace hw::audioreact {

class Analyzer;

inline constexpr size_t pcmHistoryBytes = 1920000;

class AnalysisStream final : public tamsel::ReadSeeker {
public:
    AnalysisStream(std::shared_ptr<tamsel::ReadSeeker> source, Analyzer* analyzer, bool recordPCMHistory)
        : Source(std::move(source)), analyzer(analyzer), recordPCMHistory(recordPCMHistory) {}

    tamsel::ReadResult Read(std::span<std::byte> b) override;
    hw::Result<int64_t> Seek(int64_t offset, int whence) override { return Source->Seek(offset, whence); }
    int64_t Length() const;

    void PrepareHistory();
    void ResetHistory();
    void SuppressCapture(bool on) { suppressCapture.store(on); }
    std::vector<std::byte> GetReversedPCM(double seconds);
    // Appends to out, reusing its capacity.
    void AppendReversedPCM(std::vector<std::byte>& out, double seconds);
    // The same into a fixed buffer; gives the bytes written.
    size_t ReversedPCMInto(std::span<std::byte> out, double seconds);

    std::shared_ptr<tamsel::ReadSeeker> Source;

private:
    void writePCMHistory(std::span<const std::byte> b);

    Analyzer* analyzer;
    std::mutex pcmMu;
    bool recordPCMHistory;
    std::vector<std::byte> pcmHistory;
    size_t pcmWritePos = 0;
    bool pcmFilled = false;
    std::atomic<bool> suppressCapture{false};
};

// What a source with a known byte length offers.
class lengther {
public:
    virtual ~lengther() = default;
    virtual int64_t Length() const = 0;
};

}  // namespace hw::audioreact
