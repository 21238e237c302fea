/*
 * Declares two pull-through converters that hold their source by shared_ptr and do their work
 * inside Read and Seek. Neither has a lock, so calls on one object must not overlap.
 */
#pragma once

// Sample conversion streams: 16-bit samples read as 32-bit floats, and 8- or
// 16-bit mono or stereo read as 16-bit stereo.

#include <memory>
#include <vector>

#include "fork/tamsel/tamsel.hpp"

namespace drovik::audio::convert {

using tamsel::ReadResult;
using tamsel::Reader;
using tamsel::ReadSeeker;
using tamsel::Seeker;

class float32BytesReader final : public ReadSeeker {
public:
    explicit float32BytesReader(std::shared_ptr<Reader> r) : r(std::move(r)) {}
    ReadResult Read(std::span<std::byte> b) override;
    hw::Result<int64_t> Seek(int64_t offset, int whence) override;

private:
    std::shared_ptr<Reader> r;
    // Points into the object r owns. Looked up on the first Seek; null afterwards means the source
    // can't seek.
    Seeker* seeker = nullptr;
    bool seekerLooked = false;
    bool eof = false;
    std::vector<std::byte> i16Buf;
    // How many bytes at the front of i16Buf are read but not yet converted.
    size_t i16Len = 0;
};

std::shared_ptr<float32BytesReader> NewFloat32BytesReaderFromInt16BytesReader(std::shared_ptr<Reader> r);

class StereoI16ReadSeeker final : public ReadSeeker {
public:
    StereoI16ReadSeeker(std::shared_ptr<ReadSeeker> source, bool mono, tamsel::Format format)
        : source(std::move(source)), mono(mono), format(format) {}
    ReadResult Read(std::span<std::byte> b) override;
    hw::Result<int64_t> Seek(int64_t offset, int whence) override;

private:
    std::shared_ptr<ReadSeeker> source;
    bool mono;
    tamsel::Format format;
    // Holds the source bytes of one Read; it grows to the largest request and is reused.
    std::vector<std::byte> buf;
};

std::shared_ptr<StereoI16ReadSeeker> NewStereoI16ReadSeeker(std::shared_ptr<ReadSeeker> source, bool mono,
                                                            tamsel::Format format);

}  // namespace drovik::audio::convert
