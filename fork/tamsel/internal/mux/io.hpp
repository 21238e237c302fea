#pragma once

// The byte-stream contract every audio source follows: Read gives a count and
// a status (none, end of stream, or an error), the first N bytes valid in
// every case; a seekable source also offers Seek.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "internal/core/error.hpp"

namespace tamsel::mux {

// The end of a stream, testable with Error::Is.
const hw::ErrorCode& ErrEOF();
// The standard "unsupported operation" cause.
const hw::ErrorCode& ErrUnsupported();

inline constexpr int SeekStart = 0;
inline constexpr int SeekCurrent = 1;
inline constexpr int SeekEnd = 2;

struct ReadResult {
    size_t N = 0;
    std::optional<hw::Error> Err;  // none, end of stream or a failure

    bool Ok() const { return !Err.has_value(); }
    bool IsEOF() const { return Err.has_value() && Err->Is(ErrEOF()); }
    // A status that is neither none nor end of stream.
    bool Failed() const { return Err.has_value() && !Err->Is(ErrEOF()); }
};

inline ReadResult ReadOK(size_t n) { return {n, std::nullopt}; }
inline ReadResult ReadEOF(size_t n) { return {n, hw::Error(ErrEOF())}; }
inline ReadResult ReadFail(hw::Error e, size_t n = 0) { return {n, std::move(e)}; }

class Reader {
public:
    virtual ~Reader() = default;
    virtual ReadResult Read(std::span<std::byte> p) = 0;
};

// The seek ability, discovered once with dynamic_cast.
class Seeker {
public:
    virtual ~Seeker() = default;
    virtual hw::Result<int64_t> Seek(int64_t offset, int whence) = 0;
};

class ReadSeeker : public Reader, public Seeker {};

// A seekable reader over bytes held in memory.
class BytesReader final : public ReadSeeker {
public:
    explicit BytesReader(std::span<const std::byte> data) : data(data) {}
    ReadResult Read(std::span<std::byte> p) override;
    hw::Result<int64_t> Seek(int64_t offset, int whence) override;

private:
    std::span<const std::byte> data;
    int64_t pos = 0;
};

// The same over bytes it owns.
class OwnedBytesReader final : public ReadSeeker {
public:
    explicit OwnedBytesReader(std::vector<std::byte> b) : data(std::move(b)), r(data) {}
    ReadResult Read(std::span<std::byte> p) override { return r.Read(p); }
    hw::Result<int64_t> Seek(int64_t offset, int whence) override { return r.Seek(offset, whence); }

private:
    std::vector<std::byte> data;
    BytesReader r;
};

}  // namespace tamsel::mux
