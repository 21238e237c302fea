#pragma once

// A small still scene drawn through the public image API: opaque and
// translucent sprites, a filled rectangle, a filled triangle and a line of
// text. It also paints the picture it expects on the CPU, so a test can
// compare what reached the window pixel by pixel.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <tuple>
#include <vector>

#include "fork/drovik/image.hpp"
#include "fork/drovik/image_host.hpp"
#include "fork/drovik/run.hpp"
#include "fork/drovik/text/v2/face.hpp"
#include "fork/drovik/text/v2/text.hpp"
#include "fork/drovik/testdata/testdata.hpp"
#include "internal/core/panic.hpp"

namespace drovik::windowdemo {

inline constexpr int layoutWidth = 160, layoutHeight = 120;
inline constexpr int windowWidth = 320, windowHeight = 240;  // twice the layout: the nearest filter

using RGBA = std::array<float, 4>;  // premultiplied, 0..255

inline Color color16(int r, int g, int b, int a) {
    return Color{static_cast<std::uint16_t>(r * 257), static_cast<std::uint16_t>(g * 257),
                 static_cast<std::uint16_t>(b * 257), static_cast<std::uint16_t>(a * 257)};
}

// The triangle's corners in layout pixels; its inside is checked at probes,
// its edges are the rasteriser's business.
inline constexpr float triangle[3][2] = {{96, 52}, {154, 52}, {125, 114}};
inline constexpr int triangleBox[4] = {95, 51, 156, 116};  // x0, y0, x1, y1 (exclusive)
inline constexpr RGBA triangleColor{0, 255, 255, 255};

// The picture the scene should give, painted on the CPU from the glyph
// pixels the text layer rendered.
class Picture {
public:
    struct glyph {
        std::vector<std::uint8_t> pix;  // premultiplied RGBA
        int w = 0, h = 0, x = 0, y = 0;
    };

    static RGBA spriteAt(int x, int y) {
        if (y < 4) return {0, 0, 255, 255};  // a blue band on top tells the rows apart
        return x < 8 ? RGBA{255, 0, 0, 255} : RGBA{0, 255, 0, 255};
    }

    // The expected layout picture, or nothing where the triangle's edges lie.
    std::optional<RGBA> expected(int x, int y) const {
        if (x >= triangleBox[0] && x < triangleBox[2] && y >= triangleBox[1] && y < triangleBox[3])
            return std::nullopt;
        RGBA c{32, 32, 96, 255};
        if (x >= 8 && x < 24 && y >= 8 && y < 24) c = spriteAt(x - 8, y - 8);
        if (x >= 120 && x < 152 && y >= 8 && y < 40) {
            RGBA s = spriteAt((x - 120) / 2, (y - 8) / 2);
            for (auto& v : s) v *= 0.5f;
            c = over(s, c);
        }
        if (x >= 40 && x < 72 && y >= 8 && y < 40) c = {255, 255, 0, 255};
        for (const auto& g : glyphs) {
            int gx = x - g.x, gy = y - g.y;
            if (gx < 0 || gy < 0 || gx >= g.w || gy >= g.h) continue;
            const auto* p = &g.pix[static_cast<size_t>((gy * g.w + gx) * 4)];
            c = over({float(p[0]), float(p[1]), float(p[2]), float(p[3])}, c);
        }
        return c;
    }

    // Points well inside the triangle.
    static std::vector<std::pair<int, int>> triangleProbes() { return {{125, 72}, {110, 58}, {140, 58}, {125, 100}}; }

    // Glyph pixels of full coverage: the text must show there.
    int fullyCoveredTextPixels() const {
        int n = 0;
        for (const auto& g : glyphs) {
            for (size_t i = 3; i < g.pix.size(); i += 4) n += g.pix[i] == 255;
        }
        return n;
    }

    // The glyphs as bytes: per glyph w, h, x, y (native 32-bit) and its pixels.
    std::vector<std::uint8_t> encode() const {
        std::vector<std::uint8_t> out;
        for (const auto& g : glyphs) {
            std::int32_t head[4] = {g.w, g.h, g.x, g.y};
            auto* h = reinterpret_cast<const std::uint8_t*>(head);
            out.insert(out.end(), h, h + sizeof head);
            out.insert(out.end(), g.pix.begin(), g.pix.end());
        }
        return out;
    }
    bool decode(std::span<const std::uint8_t> in) {
        glyphs.clear();
        while (!in.empty()) {
            std::int32_t head[4];
            if (in.size() < sizeof head) return false;
            std::memcpy(head, in.data(), sizeof head);
            in = in.subspan(sizeof head);
            size_t n = static_cast<size_t>(head[0]) * static_cast<size_t>(head[1]) * 4;
            if (head[0] <= 0 || head[1] <= 0 || in.size() < n) return false;
            glyph g;
            g.w = head[0], g.h = head[1], g.x = head[2], g.y = head[3];
            g.pix.assign(in.begin(), in.begin() + static_cast<std::ptrdiff_t>(n));
            in = in.subspan(n);
            glyphs.push_back(std::move(g));
        }
        return true;
    }

    std::vector<glyph> glyphs;

private:
    static RGBA over(const RGBA& s, const RGBA& d) {
        RGBA r;
        for (size_t i = 0; i < 4; ++i) r[i] = s[i] + d[i] * (1 - s[3] / 255);
        return r;
    }
};

// Like the game, the scene asks for more off-screen room than its layout:
// it draws into a view of a larger root image.
inline constexpr int capacityWidth = 200, capacityHeight = 150;

class Scene : public Game, public OffscreenCapacityProvider {
public:
    Scene() {
        sprite = NewImage(16, 16);
        std::vector<std::uint8_t> px(16 * 16 * 4);
        for (int y = 0; y < 16; ++y) {
            for (int x = 0; x < 16; ++x) {
                RGBA c = Picture::spriteAt(x, y);
                for (size_t i = 0; i < 4; ++i) px[static_cast<size_t>(y * 16 + x) * 4 + i] = static_cast<std::uint8_t>(c[i]);
            }
        }
        sprite->WritePixels(px);
        white = NewImage(4, 4);
        white->Fill(color16(255, 255, 255, 255));

        auto font = drovik::testdata::Get("fonts/Orbitron-Regular.ttf");
        auto src = text::NewFlowTextFaceSource(std::span<const std::uint8_t>(font.data(), font.size()));
        if (!src) hw::panicf("windowdemo: %s", src.error().Message());
        source = *src;
        text::FlowTextFace face;
        face.Source = source;
        face.Size = 28;
        std::vector<text::Glyph> gs;
        text::AppendGlyphs(gs, "HW", face, nullptr);
        for (const auto& g : gs) {
            if (g.Image) glyphs.push_back({g.Image, textX + static_cast<int>(g.X), textY + static_cast<int>(g.Y)});
        }
    }

    std::pair<int, int> Layout(int, int) override { return {layoutWidth, layoutHeight}; }
    std::pair<int, int> OffscreenCapacity() override { return {capacityWidth, capacityHeight}; }

    // The first update reads the glyph pixels back (updates run inside a frame).
    hw::Result<void> Update() override {
        if (picture.glyphs.empty()) {
            for (const auto& g : glyphs) {
                Picture::glyph p;
                std::tie(p.w, p.h) = g.image->Size();
                p.x = g.x, p.y = g.y;
                p.pix.resize(static_cast<size_t>(p.w * p.h * 4));
                g.image->ReadPixels(p.pix);
                picture.glyphs.push_back(std::move(p));
            }
        }
        return hw::Ok();
    }

    void Draw(Image* screen) override {
        screen->Fill(color16(32, 32, 96, 255));
        DrawImageOptions o;
        o.GeoM.Translate(8, 8);
        screen->DrawImage(sprite.get(), &o);

        DrawImageOptions half;
        half.GeoM.Scale(2, 2);
        half.GeoM.Translate(120, 8);
        half.ColorScale.ScaleAlpha(0.5f);
        screen->DrawImage(sprite.get(), &half);

        screen->SubImage(Rectangle::Rect(40, 8, 72, 40))->Fill(color16(255, 255, 0, 255));

        std::array<Vertex, 3> vs{};
        for (size_t i = 0; i < 3; ++i) vs[i] = Vertex{triangle[i][0], triangle[i][1], 2, 2, 0, 1, 1, 1};
        std::array<std::uint32_t, 3> is{0, 1, 2};
        screen->DrawTriangles32(vs, is, white.get(), nullptr);

        for (const auto& g : glyphs) {
            DrawImageOptions go;
            go.GeoM.Translate(g.x, g.y);
            screen->DrawImage(g.image.get(), &go);
        }
        draws++;
    }

    Picture picture;
    int draws = 0;

private:
    static constexpr int textX = 8, textY = 60;
    struct placed {
        std::shared_ptr<Image> image;
        int x, y;
    };
    std::unique_ptr<Image> sprite, white;
    std::shared_ptr<text::FlowTextFaceSource> source;
    std::vector<placed> glyphs;
};

// Compares a window picture (rows top first, RGBA or RGB with alpha absent)
// against the scene; returns the first mismatches as text, empty when equal.
inline std::string compareWindow(const Picture& s, const std::function<RGBA(int, int)>& at, bool withAlpha,
                                 float tolerance) {
    std::string out;
    int bad = 0;
    auto check = [&](int wx, int wy, const RGBA& want) {
        RGBA got = at(wx, wy);
        for (int i = 0; i < (withAlpha ? 4 : 3); ++i) {
            if (std::fabs(got[static_cast<size_t>(i)] - std::round(want[static_cast<size_t>(i)])) > tolerance) {
                if (bad++ < 8) {
                    char buf[160];
                    std::snprintf(buf, sizeof buf, "(%d,%d): got %.0f %.0f %.0f %.0f want %.1f %.1f %.1f %.1f\n", wx,
                                  wy, got[0], got[1], got[2], got[3], want[0], want[1], want[2], want[3]);
                    out += buf;
                }
                return;
            }
        }
    };
    for (int wy = 0; wy < windowHeight; ++wy) {
        for (int wx = 0; wx < windowWidth; ++wx) {
            if (auto want = s.expected(wx / 2, wy / 2)) check(wx, wy, *want);
        }
    }
    for (auto [x, y] : Picture::triangleProbes()) {
        for (int d = 0; d < 4; ++d) check(x * 2 + d % 2, y * 2 + d / 2, triangleColor);
    }
    if (bad > 0) out += std::to_string(bad) + " pixels differ\n";
    return out;
}

}  // namespace drovik::windowdemo
