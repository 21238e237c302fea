#pragma once

// What the decoder's packages share: the byte-source contract, the end of
// stream, and the error for a stream that ends inside a frame.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "internal/core/error.hpp"

namespace mp3::consts {

// The plain end of the input, testable with Error::Is.
const hw::ErrorCode& ErrEOF();
// A stream that ended inside a frame; the error's text names where.
const hw::ErrorCode& ErrUnexpectedEOF();
// "mp3: unexpected EOF at <at>"
hw::Error UnexpectedEOF(std::string_view at);

inline constexpr int SeekStart = 0, SeekCurrent = 1, SeekEnd = 2;

struct IOResult {
    size_t N = 0;
    std::optional<hw::Error> Err;
    bool IsEOF() const { return Err && Err->Is(ErrEOF()); }
};

// The decoder's input: a byte reader, seekable when it also is a Seeker.
class Reader {
public:
    virtual ~Reader() = default;
    virtual IOResult Read(std::span<uint8_t> p) = 0;
};

class Seeker {
public:
    virtual ~Seeker() = default;
    virtual hw::Result<int64_t> Seek(int64_t offset, int whence) = 0;
};

// Fills a whole buffer; a short count comes with end of stream.
class FullReader {
public:
    virtual ~FullReader() = default;
    virtual IOResult ReadFull(std::span<uint8_t> p) = 0;
    // Whether Unread takes back bytes read, to be read again next: a search
    // for a frame header may then read ahead of where it ends.
    virtual bool CanUnread() const { return false; }
    virtual void Unread(std::span<const uint8_t>) {}
};

inline constexpr int SamplesPerGr = 576;
inline constexpr int BytesPerGranule = SamplesPerGr * 4;  // 16-bit stereo

}  // namespace mp3::consts
