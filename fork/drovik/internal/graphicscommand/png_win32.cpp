// PNG encoding without a library (stored deflate blocks); decoding through
// the Windows Imaging Component.
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#include <initguid.h>
#include <wincodec.h>

#include <array>
#include <cstring>
#include <limits>
#include <string>

#include "fork/drovik/internal/graphicscommand/image.hpp"
#include "fork/drovik/internal/graphicscommand/png.hpp"
#include "internal/core/format.hpp"

namespace drovik::graphicscommand {

namespace {

// Takes one table lookup per byte and returns the register without CRC-32's final inversion, which
// chunk applies itself.
std::uint32_t crc32(const std::uint8_t* p, size_t n, std::uint32_t c = 0xffffffffu) {
    static const auto table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t i = 0; i < 256; ++i) {
            std::uint32_t v = i;
            // The polynomial is in bit-reversed form because this CRC consumes the low bit first;
            // eight steps give the effect of one whole byte.
            for (int k = 0; k < 8; ++k) v = v & 1 ? 0xedb88320u ^ (v >> 1) : v >> 1;
            t[i] = v;
        }
        return t;
    }();
    for (size_t i = 0; i < n; ++i) c = table[(c ^ p[i]) & 0xff] ^ (c >> 8);
    return c;
}

// Appends v high byte first, the order PNG uses; push_back keeps the low byte of each shifted
// value. 258 becomes 00 00 01 02.
void be32(std::vector<std::uint8_t>& o, std::uint32_t v) {
    o.push_back(v >> 24), o.push_back(v >> 16), o.push_back(v >> 8), o.push_back(v);
}

// The length field counts the data alone, while the CRC covers type and data. That is why start is
// taken after the length has been written.
void chunk(std::vector<std::uint8_t>& out, const char* type, const std::vector<std::uint8_t>& data) {
    be32(out, static_cast<std::uint32_t>(data.size()));
    size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    be32(out, crc32(out.data() + start, out.size() - start) ^ 0xffffffffu);
}

}  // namespace

// Builds the file as IHDR, a single IDAT with all rows, and an empty IEND, appended to what out
// already holds. Nothing is compressed, so the result is a little larger than width * height * 4
// bytes.
hw::Result<void> encodePNG(std::vector<std::uint8_t>& out, const std::uint8_t* pix, int width, int height,
                           int stride) {
    static const std::uint8_t sig[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    out.insert(out.end(), sig, sig + 8);
    std::vector<std::uint8_t> ihdr;
    be32(ihdr, static_cast<std::uint32_t>(width));
    be32(ihdr, static_cast<std::uint32_t>(height));
    // 8 bits per channel, colour type 6 (RGB with alpha), then the standard compression and filter
    // methods and no interlacing.
    ihdr.insert(ihdr.end(), {8, 6, 0, 0, 0});
    chunk(out, "IHDR", ihdr);
    std::vector<std::uint8_t> raw;
    for (int y = 0; y < height; ++y) {
        // Each PNG row starts with a filter byte, and 0 means the row is unfiltered. A row of 2
        // pixels thus takes 9 bytes.
        raw.push_back(0);
        const std::uint8_t* src = pix + static_cast<size_t>(y) * stride;
        for (int x = 0; x < width; ++x) {
            unsigned a = src[x * 4 + 3];
            for (int c = 0; c < 3; ++c) {
                unsigned v = src[x * 4 + c];
                // Back to straight alpha, which PNG stores: v 50 with a 100 gives (12750 + 50) /
                // 100 = 128. Alpha 0 has no colour to recover.
                raw.push_back(static_cast<std::uint8_t>(a == 0 ? 0 : std::min(255u, (v * 255 + a / 2) / a)));
            }
            raw.push_back(static_cast<std::uint8_t>(a));
        }
    }
    // The zlib header: deflate with a 32 KiB window, and a second byte that makes 0x7801 a
    // multiple of 31, as zlib requires.
    std::vector<std::uint8_t> z = {0x78, 0x01};
    size_t pos = 0;
    // A stored block has a 16-bit length, so 70000 bytes are split into 65535 and 4465. The test
    // comes last so that even empty data gets one final block, which a deflate stream must have.
    do {
        size_t n = std::min<size_t>(65535, raw.size() - pos);
        bool last = pos + n == raw.size();
        // Bit 0 marks the final block and the two type bits above it are 0 for stored; the rest of
        // the byte is padding up to the length.
        z.push_back(last ? 1 : 0);
        // The length goes low byte first, followed by its complement as a check: 4465 (0x1171)
        // gives 71 11 8e ee.
        z.push_back(n & 0xff), z.push_back(n >> 8);
        z.push_back(~n & 0xff), z.push_back((~n >> 8) & 0xff);
        z.insert(z.end(), raw.begin() + pos, raw.begin() + pos + n);
        pos += n;
    } while (pos < raw.size());
    std::uint32_t s1 = 1, s2 = 0;
    // Adler-32 over the uncompressed bytes, which ends the zlib stream. Reducing at each byte
    // keeps both sums below 65521, so each fits its 16-bit half.
    for (auto b : raw) s1 = (s1 + b) % 65521, s2 = (s2 + s1) % 65521;
    be32(z, (s2 << 16) | s1);
    chunk(out, "IDAT", z);
    chunk(out, "IEND", {});
    return hw::Ok();
}

namespace {

// Releases a COM interface at scope exit.
template <class T>
struct com {
    T* p = nullptr;
    com() = default;
    // A copy would release the same reference twice.
    com(const com&) = delete;
    com& operator=(const com&) = delete;
    ~com() {
        if (p) p->Release();
    }
};

hw::Error comError(const char* what, HRESULT hr) {
    return hw::Error(hw::Sprintf("png: %s failed: HRESULT 0x%08x", what, static_cast<unsigned>(hr)));
}

// Pairs a successful CoInitializeEx with its CoUninitialize; a thread
// already in another apartment keeps it.
struct comApartment {
    bool owned = false;
    comApartment() {
        HRESULT hr = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
        // S_FALSE, returned when the thread already has COM in this mode, also counts as success
        // and needs its own CoUninitialize.
        owned = SUCCEEDED(hr);
    }
    ~comApartment() {
        if (owned) CoUninitialize();
    }
};

}  // namespace

hw::Result<DecodedImage> DecodePNG(std::span<const std::uint8_t> data) {
    // The stream takes a 32-bit length, and the cast below would cut a larger one short.
    if (data.size() > std::numeric_limits<UINT>::max()) return hw::Fail(hw::Error("png: the data is too large"));
    if (auto tooLarge = checkClaimedSize(data)) return hw::Fail(*tooLarge);
    // Declared before the interfaces so that it is destroyed after them: their Release calls need
    // COM still initialised.
    comApartment apartment;
    com<IWICImagingFactory> factory;
    HRESULT hr = CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_IWICImagingFactory,
                                  reinterpret_cast<void**>(&factory.p));
    if (FAILED(hr)) return hw::Fail(comError("creating the imaging factory", hr));
    com<IWICStream> stream;
    if (hr = factory.p->CreateStream(&stream.p); FAILED(hr)) return hw::Fail(comError("creating a stream", hr));
    // The stream only reads the bytes.
    hr = stream.p->InitializeFromMemory(const_cast<BYTE*>(data.data()), static_cast<DWORD>(data.size()));
    if (FAILED(hr)) return hw::Fail(comError("reading the data", hr));
    com<IWICBitmapDecoder> decoder;
    if (hr = factory.p->CreateDecoder(GUID_ContainerFormatPng, nullptr, &decoder.p); FAILED(hr))
        return hw::Fail(comError("creating the decoder", hr));
    if (hr = decoder.p->Initialize(stream.p, WICDecodeMetadataCacheOnDemand); FAILED(hr))
        return hw::Fail(comError("decoding", hr));
    com<IWICBitmapFrameDecode> frame;
    if (hr = decoder.p->GetFrame(0, &frame.p); FAILED(hr)) return hw::Fail(comError("decoding the image", hr));
    UINT w = 0, h = 0;
    if (hr = frame.p->GetSize(&w, &h); FAILED(hr)) return hw::Fail(comError("reading the size", hr));
    // Uses the size the decoder reports, since the header check lets through data it does not
    // recognise.
    if (auto tooLarge = checkImageSize(w, h)) return hw::Fail(*tooLarge);
    // Computed in 64 bits. At the limit of 16384 per side, total is 65536 * 16384 = 1073741824
    // bytes, which fits the UINT that CopyPixels takes.
    const unsigned long long stride = 4ull * w, total = stride * h;
    if (w == 0 || h == 0 || w > 0x7fffffffu || h > 0x7fffffffu || total > std::numeric_limits<UINT>::max())
        return hw::Fail(hw::Error(hw::Sprintf("png: unsupported image size %dx%d", static_cast<long long>(w),
                                              static_cast<long long>(h))));
    com<IWICFormatConverter> converter;
    if (hr = factory.p->CreateFormatConverter(&converter.p); FAILED(hr))
        return hw::Fail(comError("creating the converter", hr));
    // Whatever layout the frame has, the converter delivers R, G, B, A bytes with straight alpha;
    // the loop at the end multiplies the alpha in.
    hr = converter.p->Initialize(frame.p, GUID_WICPixelFormat32bppRGBA, WICBitmapDitherTypeNone, nullptr, 0.0,
                                 WICBitmapPaletteTypeCustom);
    if (FAILED(hr)) return hw::Fail(comError("converting to RGBA", hr));
    DecodedImage out;
    out.Width = static_cast<int>(w);
    out.Height = static_cast<int>(h);
    out.Pixels.resize(static_cast<size_t>(total));
    // A null rectangle asks for the whole image. The stride is exactly 4 * w, so the rows land
    // without padding.
    hr = converter.p->CopyPixels(nullptr, static_cast<UINT>(stride), static_cast<UINT>(total), out.Pixels.data());
    if (FAILED(hr)) return hw::Fail(comError("copying the pixels", hr));
    // Premultiply: images hold premultiplied alpha.
    for (size_t i = 0; i + 3 < out.Pixels.size(); i += 4) {
        unsigned a = out.Pixels[i + 3];
        // Rounds to nearest: 255 with alpha 128 gives (32640 + 127) / 255 = 128.
        for (int c = 0; c < 3; ++c) out.Pixels[i + c] = static_cast<std::uint8_t>((out.Pixels[i + c] * a + 127) / 255);
    }
    return out;
}

}  // namespace drovik::graphicscommand
