/*
 * Tees what is read from the source into the analyser and a ring of recent PCM, then gives that
 * ring back newest frame first. The reversed copies all end in ReversedPCMInto, which counts 48000
 * frames of 4 bytes a second. One mutex guards the ring and its position, so reading and reversing
 * may happen on different threads.
 */
#include "internal/audio/audioreact/stream.hpp"

#include <algorithm>
#include <cstring>

#include "fork/drovik/audio/mp3/mp3.hpp"
#include "internal/audio/audioreact/analyzer.hpp"

namespace hw::audioreact {

tamsel::ReadResult AnalysisStream::Read(std::span<std::byte> b) {
    tamsel::ReadResult r = Source->Read(b);
    // Suppression stops only the copies; the caller still gets the bytes.
    if (r.N > 0 && !suppressCapture.load()) {
        auto got = std::span<const std::byte>(b.data(), r.N);
        if (analyzer != nullptr) analyzer->WriteAudio(got);
        writePCMHistory(got);
    }
    return r;
}

// 0 stands for a length that is not known.
int64_t AnalysisStream::Length() const {
    if (auto* l = dynamic_cast<const lengther*>(Source.get())) return l->Length();
    if (auto* m = dynamic_cast<const drovik::audio::mp3::Stream*>(Source.get())) return m->Length();
    return 0;
}

void AnalysisStream::PrepareHistory() {
    std::lock_guard l(pcmMu);
    if (recordPCMHistory && pcmHistory.empty()) pcmHistory.assign(pcmHistoryBytes, std::byte{0});
}

// The old bytes can stay, because with these two fields cleared none of them count as available.
void AnalysisStream::ResetHistory() {
    std::lock_guard l(pcmMu);
    pcmWritePos = 0;
    pcmFilled = false;
}

void AnalysisStream::writePCMHistory(std::span<const std::byte> b) {
    if (b.empty()) return;
    std::lock_guard l(pcmMu);
    if (pcmHistory.empty()) {
        if (!recordPCMHistory) return;
        pcmHistory.assign(pcmHistoryBytes, std::byte{0});
    }
    size_t off = 0;
    while (off < b.size()) {
        // Each copy stops at the end of the ring; input longer than the ring overwrites its own
        // start.
        size_t n = std::min(b.size() - off, pcmHistory.size() - pcmWritePos);
        std::memcpy(pcmHistory.data() + pcmWritePos, b.data() + off, n);
        off += n;
        pcmWritePos += n;
        if (pcmWritePos == pcmHistory.size()) {
            pcmWritePos = 0;
            pcmFilled = true;
        }
    }
}

std::vector<std::byte> AnalysisStream::GetReversedPCM(double seconds) {
    std::vector<std::byte> out;
    AppendReversedPCM(out, seconds);
    return out;
}

void AnalysisStream::AppendReversedPCM(std::vector<std::byte>& out, double seconds) {
    if (int64_t(48000 * seconds * 4) <= 0) return;
    size_t at = out.size();
    // Grows by the largest possible result, then shrinks to what was written, keeping the earlier
    // content.
    out.resize(at + pcmHistoryBytes);
    out.resize(at + ReversedPCMInto(std::span(out).subspan(at), seconds));
}

size_t AnalysisStream::ReversedPCMInto(std::span<std::byte> out, double seconds) {
    int64_t want = int64_t(48000 * seconds * 4);
    if (want <= 0) return 0;
    std::lock_guard l(pcmMu);
    if (pcmHistory.empty()) return 0;
    int64_t ring = int64_t(pcmHistory.size());
    int64_t available = pcmFilled ? ring : int64_t(pcmWritePos);
    if (available <= 3) return 0;
    int64_t n = std::min({available, want, int64_t(out.size())}) / 4 * 4;
    int64_t p = int64_t(pcmWritePos) - 4;
    for (int64_t o = 0; o < n; o += 4) {
        if (p < 0) p += ring;
        // Frames A B C come out as C B A, but the bytes within a frame keep their order. The
        // remainder handles a frame that straddles the end of the ring.
        for (int64_t j = 0; j < 4; ++j) out[size_t(o + j)] = pcmHistory[size_t((p + j) % ring)];
        p -= 4;
    }
    return size_t(n);
}

}  // namespace hw::audioreact
