#include "fork/drovik/image_host.hpp"

#include <cstring>

#include "fork/drovik/internal/graphicscommand/png.hpp"

namespace drovik {

Color RGBAImage::At(int x, int y) const {
    if (!Rect.Contains({x, y})) return {};
    const auto* p = &Pix[static_cast<size_t>(y - Rect.Min.Y) * Stride + static_cast<size_t>(x - Rect.Min.X) * 4];
    return Color{static_cast<std::uint16_t>(p[0] * 257), static_cast<std::uint16_t>(p[1] * 257),
                 static_cast<std::uint16_t>(p[2] * 257), static_cast<std::uint16_t>(p[3] * 257)};
}

Color PalettedImage::At(int x, int y) const {
    if (!Rect.Contains({x, y})) return {};
    auto i = Pix[static_cast<size_t>(y - Rect.Min.Y) * Stride + static_cast<size_t>(x - Rect.Min.X)];
    return i < Palette.size() ? Palette[i] : Color{};
}

std::vector<std::uint8_t> imageToBytes(const HostImage& s) {
    auto b = s.Bounds();
    int w = b.Dx(), h = b.Dy();
    std::vector<std::uint8_t> out(static_cast<size_t>(w) * h * 4);
    if (auto* rgba = dynamic_cast<const RGBAImage*>(&s); rgba && rgba->Pix.size() == out.size()) {
        std::memcpy(out.data(), rgba->Pix.data(), out.size());
        return out;
    }
    if (auto* pal = dynamic_cast<const PalettedImage*>(&s)) {
        // Indices beyond the palette read as transparent black.
        std::vector<std::array<std::uint8_t, 4>> table(pal->Palette.size());
        for (size_t i = 0; i < table.size(); ++i) {
            const auto& c = pal->Palette[i];
            table[i] = {static_cast<std::uint8_t>(c.R >> 8), static_cast<std::uint8_t>(c.G >> 8),
                        static_cast<std::uint8_t>(c.B >> 8), static_cast<std::uint8_t>(c.A >> 8)};
        }
        size_t o = 0, src = 0;
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x, o += 4) {
                auto idx = pal->Pix[src + static_cast<size_t>(x)];
                if (idx < table.size()) std::memcpy(&out[o], table[idx].data(), 4);
            }
            src += static_cast<size_t>(pal->Stride);
        }
        return out;
    }
    size_t o = 0;
    for (int y = b.Min.Y; y < b.Max.Y; ++y)
        for (int x = b.Min.X; x < b.Max.X; ++x, o += 4) {
            auto c = s.At(x, y);
            out[o] = static_cast<std::uint8_t>(c.R >> 8), out[o + 1] = static_cast<std::uint8_t>(c.G >> 8);
            out[o + 2] = static_cast<std::uint8_t>(c.B >> 8), out[o + 3] = static_cast<std::uint8_t>(c.A >> 8);
        }
    return out;
}

namespace {

Rectangle targetBounds(Rectangle b, bool keep) { return keep ? b : Rectangle::Rect(0, 0, b.Dx(), b.Dy()); }

}  // namespace

std::unique_ptr<Image> NewImageFromImageWithOptions(const HostImage& src, const NewImageFromImageOptions* options) {
    NewImageFromImageOptions o = options ? *options : NewImageFromImageOptions{};
    NewImageOptions io{o.Unmanaged, false};
    auto img = NewImageWithOptions(targetBounds(src.Bounds(), o.KeepSourceBounds), &io);
    img->WritePixels(imageToBytes(src));
    return img;
}

std::unique_ptr<Image> NewImageFromImage(const HostImage& src) { return NewImageFromImageWithOptions(src, nullptr); }

std::unique_ptr<Image> NewImageFromImageWithOptions(Image* src, const NewImageFromImageOptions* options) {
    NewImageFromImageOptions o = options ? *options : NewImageFromImageOptions{};
    NewImageOptions io{o.Unmanaged, false};
    auto b = src->Bounds();
    auto img = NewImageWithOptions(targetBounds(b, o.KeepSourceBounds), &io);
    DrawImageOptions d;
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
