/*
 * Turns host pictures into engine images. imageToBytes flattens a picture into packed rows of four
 * bytes per pixel, and WritePixels hands those to the new image in one call. A source that is
 * already an engine image skips the bytes and is drawn onto the new image instead. Decoded PNG
 * data becomes an RGBAImage, which can then take the same path as other host pictures.
 */
#include "fork/drovik/image_host.hpp"

#include <array>
#include <cstring>

#include "fork/drovik/internal/graphicscommand/png.hpp"

namespace drovik {

Color RGBAImage::At(int x, int y) const {
    if (!Rect.Contains({x, y})) return {};
    // Pix starts at Rect.Min, not at the origin. With Min (10, 5) and Stride 40, the point (12, 6)
    // is at 1 * 40 + 2 * 4 = 48.
    const auto* p = &Pix[static_cast<size_t>(y - Rect.Min.Y) * Stride + static_cast<size_t>(x - Rect.Min.X) * 4];
    // Multiplying by 257 repeats the byte in both halves, so 0xAB becomes 0xABAB and 255 becomes
    // 65535. The shift in rgba8 gets the same byte back.
    return Color{static_cast<std::uint16_t>(p[0] * 257), static_cast<std::uint16_t>(p[1] * 257),
                 static_cast<std::uint16_t>(p[2] * 257), static_cast<std::uint16_t>(p[3] * 257)};
}

Color PalettedImage::At(int x, int y) const {
    if (!Rect.Contains({x, y})) return {};
    auto i = Pix[static_cast<size_t>(y - Rect.Min.Y) * Stride + static_cast<size_t>(x - Rect.Min.X)];
    return i < Palette.size() ? Palette[i] : Color{};
}

namespace {

std::array<std::uint8_t, 4> rgba8(const Color& c) {
    return {static_cast<std::uint8_t>(c.R >> 8), static_cast<std::uint8_t>(c.G >> 8),
            static_cast<std::uint8_t>(c.B >> 8), static_cast<std::uint8_t>(c.A >> 8)};
}

void palettedBytes(const PalettedImage& pal, int w, int h, std::span<const std::array<std::uint8_t, 4>> table,
                   std::vector<std::uint8_t>& out) {
    // Indices beyond the palette read as transparent black.
    size_t o = 0, src = 0;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x, o += 4) {
            auto idx = pal.Pix[src + static_cast<size_t>(x)];
            // A skipped pixel keeps what out already holds, so the caller must fill out with zeros
            // first.
            if (idx < table.size()) std::memcpy(&out[o], table[idx].data(), 4);
        }
        // The source moves on by Stride while o stays packed, so padding at the end of a row is
        // not copied.
        src += static_cast<size_t>(pal.Stride);
    }
}

}  // namespace

std::span<const std::uint8_t> imageToBytes(const HostImage& s, std::vector<std::uint8_t>& out) {
    auto b = s.Bounds();
    int w = b.Dx(), h = b.Dy();
    // When Pix has exactly n bytes the result is a view of the source, which must then outlive it.
    // A 3 by 2 picture held in 32 bytes, not 24, is read through At instead.
    const size_t n = static_cast<size_t>(w) * h * 4;
    // Packed premultiplied RGBA is already in the engine's layout.
    if (auto* rgba = dynamic_cast<const RGBAImage*>(&s); rgba && rgba->Pix.size() == n) return rgba->Pix;
    out.assign(n, 0);
    if (auto* pal = dynamic_cast<const PalettedImage*>(&s)) {
        const size_t entries = pal->Palette.size();
        if (entries <= 8) {
            // Palettes of up to eight colours are converted in a table on the stack, without a
            // heap allocation.
            std::array<std::array<std::uint8_t, 4>, 8> table{};
            for (size_t i = 0; i < entries; ++i) table[i] = rgba8(pal->Palette[i]);
            palettedBytes(*pal, w, h, std::span(table).first(entries), out);
        } else {
            std::vector<std::array<std::uint8_t, 4>> table(entries);
            for (size_t i = 0; i < entries; ++i) table[i] = rgba8(pal->Palette[i]);
            palettedBytes(*pal, w, h, table, out);
        }
        return out;
    }
    size_t o = 0;
    // At takes the picture's own coordinates, so the loops start at b.Min while o counts from
    // zero.
    for (int y = b.Min.Y; y < b.Max.Y; ++y)
        for (int x = b.Min.X; x < b.Max.X; ++x, o += 4) std::memcpy(&out[o], rgba8(s.At(x, y)).data(), 4);
    return out;
}

namespace {

// Without keep, (10, 5)-(30, 15) becomes (0, 0)-(20, 10).
Rectangle targetBounds(Rectangle b, bool keep) { return keep ? b : Rectangle::Rect(0, 0, b.Dx(), b.Dy()); }

}  // namespace

std::unique_ptr<Image> NewImageFromImageWithOptions(const HostImage& src, const NewImageFromImageOptions* options) {
    NewImageFromImageOptions o = options ? *options : NewImageFromImageOptions{};
    NewImageOptions io{o.Unmanaged, false};
    auto img = NewImageWithOptions(targetBounds(src.Bounds(), o.KeepSourceBounds), &io);
    // The bytes may live in scratch, so it has to last until WritePixels returns.
    std::vector<std::uint8_t> scratch;
    img->WritePixels(imageToBytes(src, scratch));
    return img;
}

std::unique_ptr<Image> NewImageFromImage(const HostImage& src) { return NewImageFromImageWithOptions(src, nullptr); }

std::unique_ptr<Image> NewImageFromImageWithOptions(Image* src, const NewImageFromImageOptions* options) {
    NewImageFromImageOptions o = options ? *options : NewImageFromImageOptions{};
    NewImageOptions io{o.Unmanaged, false};
    auto b = src->Bounds();
    auto img = NewImageWithOptions(targetBounds(b, o.KeepSourceBounds), &io);
    DrawImageOptions d;
    // An image that keeps the bounds has its first pixel at b.Min, so the draw is moved there.
    if (o.KeepSourceBounds) d.GeoM.Translate(b.Min.X, b.Min.Y);
    img->DrawImage(src, &d);
    return img;
}

hw::Result<RGBAImage> DecodePNG(std::span<const std::uint8_t> data) {
    auto d = graphicscommand::DecodePNG(data);
    if (!d) return hw::Fail(d.error());
    RGBAImage r;
    r.Pix = std::move(d->Pixels);
    r.Stride = d->Width * 4;
    r.Rect = Rectangle::Rect(0, 0, d->Width, d->Height);
    return r;
}

}  // namespace drovik
