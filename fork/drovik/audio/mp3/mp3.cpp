/*
 * Adapts the MP3 decoder to the engine's stream interfaces. Compressed bytes flow from the
 * engine's source through an input adapter into the decoder, and PCM flows back out through
 * Stream. End of stream has a separate marker on each side, so it is translated in both
 * directions, while other errors pass through unchanged.
 */
#include "fork/drovik/audio/mp3/mp3.hpp"

#include "fork/mp3/mp3.hpp"

namespace drovik::audio::mp3 {
namespace {

// The decoder's input over the engine's byte source.
class input : public ::mp3::Reader {
public:
    explicit input(std::shared_ptr<tamsel::Reader> r) : r(std::move(r)) {}
    ::mp3::IOResult Read(std::span<uint8_t> p) override {
        auto res = r->Read(std::as_writable_bytes(p));
        // The byte count is kept along with the marker, since a final read may carry data.
        if (res.IsEOF()) return {res.N, hw::Error(::mp3::ErrEOF())};
        return {res.N, res.Err};
    }

protected:
    std::shared_ptr<tamsel::Reader> r;
};

class seekableInput final : public input, public ::mp3::Seeker {
public:
    // The seeker pointer is another view of the object that the base class holds by shared
    // pointer, so it stays valid as long as this adapter does.
    seekableInput(std::shared_ptr<tamsel::Reader> r, tamsel::Seeker* s) : input(std::move(r)), s(s) {}
    hw::Result<int64_t> Seek(int64_t offset, int whence) override { return s->Seek(offset, whence); }

private:
    tamsel::Seeker* s;
};

tamsel::ReadResult toStream(const ::mp3::IOResult& r) {
    if (r.IsEOF()) return tamsel::mux::ReadEOF(r.N);
    return {r.N, r.Err};
}

}  // namespace

// Defined here because the header only forward-declares Decoder, and unique_ptr needs the complete
// type to delete it.
Stream::~Stream() = default;

hw::Result<std::shared_ptr<Stream>> DecodeWithoutResampling(std::shared_ptr<tamsel::Reader> src) {
    return decode(std::move(src), false);
}

hw::Result<std::shared_ptr<Stream>> DecodeSong(std::shared_ptr<tamsel::Reader> src) { return decode(std::move(src), true); }

hw::Result<std::shared_ptr<Stream>> decode(std::shared_ptr<tamsel::Reader> src, bool resync) {
    std::shared_ptr<::mp3::Reader> in;
    // Seekability is found at run time; it decides which adapter the decoder gets, and so whether
    // the decoder sees a Seeker.
    if (auto* s = dynamic_cast<tamsel::Seeker*>(src.get())) {
        in = std::make_shared<seekableInput>(src, s);
    } else {
        in = std::make_shared<input>(src);
    }
    auto d = ::mp3::NewDecoder(std::move(in), {.Resync = resync});
    if (!d) {
        if (d.error().Is(::mp3::ErrEOF())) return hw::Fail(hw::Error(tamsel::mux::ErrEOF()));
        return hw::Fail(d.error());
    }
    auto s = std::shared_ptr<Stream>(new Stream());
    // Both values are read before the decoder is moved into the stream.
    s->length = (*d)->Length();
    s->sampleRate = (*d)->SampleRate();
    s->readSeeker = std::move(*d);
    return s;
}

tamsel::ReadResult Stream::Read(std::span<std::byte> b) {
    return toStream(readSeeker->Read(std::span(reinterpret_cast<uint8_t*>(b.data()), b.size())));
}

hw::Result<int64_t> Stream::Seek(int64_t offset, int whence) {
    auto r = readSeeker->Seek(offset, whence);
    if (!r && r.error().Is(::mp3::ErrEOF())) return hw::Fail(hw::Error(tamsel::mux::ErrEOF()));
    return r;
}

}  // namespace drovik::audio::mp3
