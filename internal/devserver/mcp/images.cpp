/*
 * Turns raw RGBA frames and audio history into the image results of three tools. Each tool fetches
 * its data through the bridge, puts its arguments into range, and then crops and shrinks a frame
 * or draws the history. Pixels are rows of four bytes without padding, and alpha is set to 255
 * before they reach encodePNG. Nothing is kept between calls, and a failure at any step ends the
 * tool with an error result.
 */
#include "internal/devserver/mcp/images.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>

#include "internal/core/format.hpp"
#include "internal/devserver/mcp/tools.hpp"

namespace hw::devmcp {

namespace {

constexpr RGBA8 background{8, 10, 16, 255}, baseLine{40, 44, 56, 255}, white{255, 255, 255, 255};
constexpr RGBA8 stripColours[3] = {{255, 120, 40, 255}, {80, 230, 100, 255}, {80, 180, 255, 255}};

struct heatStop {
    double pos;
    double r, g, b;
};
// specHeat searches these in order, so positions must rise from 0 to 1.
constexpr heatStop heatStops[5] = {
    {0, 0, 0, 0}, {0.25, 20, 40, 160}, {0.5, 0, 200, 220}, {0.75, 250, 220, 60}, {1, 255, 255, 255}};

// A NaN fails both comparisons and passes through; specHeat paints it white.
double clamp01(double v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }

ToolResult imageResult(EncodedImage img, std::string text) {
    ToolResult r;
    r.Items.push_back({Content::Image, std::string(img.PNG.begin(), img.PNG.end())});
    r.Items.push_back({Content::Text, std::move(text)});
    return r;
}

}  // namespace

// The region is given as fractions of the frame, and a width or height of 0 means up to the far
// edge. A region reaching past the edge is cut to fit, but one starting outside the frame is
// refused.
Result<Frame> cropRGBA(std::span<const std::uint8_t> pix, int64_t w, int64_t h, double x, double y, double rw,
                       double rh) {
    // Negated comparisons so that a NaN fraction is refused too.
    if (!(x >= 0 && x < 1 && y >= 0 && y < 1 && rw >= 0 && rh >= 0))
        return Fail(Errorf("devmcp: region must use 0-1 fractions (got x=%.3f y=%.3f w=%.3f h=%.3f)", x, y, rw, rh));
    if (rw == 0) rw = 1 - x;
    if (rh == 0) rh = 1 - y;
    int64_t left = static_cast<int64_t>(x * static_cast<double>(w));
    int64_t top = static_cast<int64_t>(y * static_cast<double>(h));
    // A huge fraction is clipped at the frame's edge before it can overflow.
    auto span = [](double f, int64_t full, int64_t room) {
        double v = f * static_cast<double>(full);
        return v >= static_cast<double>(room) ? room : static_cast<int64_t>(v);
    };
    // The room left of the edge is the limit: at 1920 wide with x 0.5 and width 0.75, left is 960
    // and the wanted 1440 is cut to 960.
    int64_t cw = span(rw, w, w - left), ch = span(rh, h, h - top);
    if (cw < 8 || ch < 8) return Fail(Errorf("devmcp: crop region too small (%dx%d px)", cw, ch));
    // Tested before the copy, whose row offsets rely on the buffer holding the full w by h frame.
    if (static_cast<int64_t>(pix.size()) < w * h * 4)
        return Fail(Errorf("devmcp: bad frame buffer (%dx%d, %d bytes)", w, h, static_cast<int64_t>(pix.size())));
    Frame out;
    out.W = cw, out.H = ch;
    out.Pix.resize(static_cast<size_t>(cw * ch * 4));
    for (int64_t row = 0; row < ch; ++row)
        std::copy_n(pix.data() + ((top + row) * w + left) * 4, cw * 4, out.Pix.data() + row * cw * 4);
    return out;
}

Result<EncodedImage> encodeFramePNG(std::span<const std::uint8_t> pix, int64_t w, int64_t h, int64_t cap) {
    if (w <= 0 || h <= 0 || static_cast<int64_t>(pix.size()) < w * h * 4)
        return Fail(Errorf("devmcp: bad frame buffer (%dx%d, %d bytes)", w, h, static_cast<int64_t>(pix.size())));
    if (cap < 1) cap = 1;
    // Rounds up, so the long edge cannot exceed cap: 2560x1440 with a cap of 1600 gives (2560 +
    // 1599) / 1600 = 2 and an image of 1280x720.
    int64_t factor = std::max<int64_t>(1, (std::max(w, h) + cap - 1) / cap);
    // Columns and rows that do not fill a whole block are dropped: at factor 2, a width of 1921
    // gives 960. A very thin frame can round down to zero, which encodePNG refuses.
    int64_t ow = w / factor, oh = h / factor;
    std::vector<std::uint8_t> out(static_cast<size_t>(ow * oh * 4));
    if (factor == 1) {
        std::copy_n(pix.data(), ow * oh * 4, out.data());
        for (size_t i = 3; i < out.size(); i += 4) out[i] = 255;
    } else {
        const int64_t n = factor * factor;
        for (int64_t j = 0; j < oh; ++j) {
            for (int64_t i = 0; i < ow; ++i) {
                uint64_t sum[3] = {0, 0, 0};
                for (int64_t by = 0; by < factor; ++by) {
                    // Start of row "by" within the source block that belongs to output pixel (i,
                    // j).
                    const std::uint8_t* p = pix.data() + ((j * factor + by) * w + i * factor) * 4;
                    for (int64_t bx = 0; bx < factor; ++bx, p += 4) sum[0] += p[0], sum[1] += p[1], sum[2] += p[2];
                }
                std::uint8_t* q = out.data() + (j * ow + i) * 4;
                // Plain average of the block, rounded down; source alpha plays no part.
                for (int c = 0; c < 3; ++c) q[c] = static_cast<std::uint8_t>(sum[c] / static_cast<uint64_t>(n));
                q[3] = 255;
            }
        }
    }
    auto png = encodePNG(out, ow, oh);
    if (!png) return Fail(Wrap(png.error(), "devmcp: png encode"));
    return EncodedImage{std::move(*png), ow, oh};
}

RGBA8 specHeat(double v) {
    if (v < 0) v = 0;
    if (v > 1) v = 1;
    for (int k = 1; k < 5; ++k) {
        // The first stop at or above v closes the segment, and the colour is mixed linearly within
        // it. For 0.375 that is halfway from 0.25 to 0.5, giving 10, 120, 190.
        if (heatStops[k].pos >= v) {
            const auto &a = heatStops[k - 1], &b = heatStops[k];
            double f = (v - a.pos) / (b.pos - a.pos);
            return {static_cast<std::uint8_t>(a.r + (b.r - a.r) * f), static_cast<std::uint8_t>(a.g + (b.g - a.g) * f),
                    static_cast<std::uint8_t>(a.b + (b.b - a.b) * f), 255};
        }
    }
    return white;  // not a number
}

// The right and bottom edges are exclusive. Coordinates may lie outside the image, as they are
// clipped first, and an empty or reversed rectangle draws nothing.
void fillRect(Frame& img, int64_t x0, int64_t y0, int64_t x1, int64_t y1, RGBA8 c) {
    x0 = std::max<int64_t>(x0, 0), y0 = std::max<int64_t>(y0, 0);
    x1 = std::min(x1, img.W), y1 = std::min(y1, img.H);
    for (int64_t y = y0; y < y1; ++y)
        for (int64_t x = x0; x < x1; ++x) std::copy(c.begin(), c.end(), img.Pix.begin() + (y * img.W + x) * 4);
}

// Each history column is one pixel wide. spectrum holds 32 bands per column and strips four
// values: three levels and a beat mark. The 200 rows hold the bands at the top, then the three
// level bars, the beat marks and the legend.
Result<EncodedImage> renderSpectrogramPNG(std::span<const float> spectrum, std::span<const float> strips,
                                          int64_t cols) {
    if (cols <= 0 || static_cast<int64_t>(spectrum.size()) < cols * 32 ||
        static_cast<int64_t>(strips.size()) < cols * 4)
        return Fail(Errorf("devmcp: audio history too short to render (%d cols)", cols));
    Frame img;
    img.W = cols, img.H = 200;
    img.Pix.resize(static_cast<size_t>(cols * 200 * 4));
    fillRect(img, 0, 0, cols, 200, background);
    for (int64_t c = 0; c < cols; ++c) {
        for (int64_t b = 0; b < 32; ++b) {
            // The square root lifts quiet bands: 0.25 is drawn with the colour for 0.5.
            double v = std::sqrt(clamp01(spectrum[c * 32 + b]));
            // Band 0 takes rows 124 to 127 and band 31 rows 0 to 3, so higher bands are nearer the
            // top.
            fillRect(img, c, 124 - 4 * b, c + 1, 128 - 4 * b, specHeat(v));
        }
        for (int64_t s = 0; s < 3; ++s) {
            int64_t base = 145 + 16 * s;
            fillRect(img, c, base, c + 1, base + 1, baseLine);
            auto n = static_cast<int64_t>(16 * clamp01(strips[c * 4 + s]));
            // Bars grow upwards from their base line at rows 145, 161 and 177. A level of 0.5
            // gives n = 8 and fills rows 138 to 145; at 0 the rectangle is empty and the base line
            // stays visible. A full bar is 16 rows, the spacing of the lines, so neighbours do not
            // overlap.
            fillRect(img, c, base - n + 1, c + 1, base + 1, stripColours[s]);
        }
        if (strips[c * 4 + 3] > 0.5) fillRect(img, c, 180, c + 1, 186, white);
    }
    const RGBA8 swatches[4] = {stripColours[0], stripColours[1], stripColours[2], white};
    const int64_t swatchX[4] = {4, 22, 40, 58};
    for (int k = 0; k < 4; ++k) fillRect(img, swatchX[k], 188, swatchX[k] + 12, 196, swatches[k]);
    auto png = encodePNG(img.Pix, img.W, img.H);
    if (!png) return Fail(Wrap(png.error(), "devmcp: spectrogram encode"));
    return EncodedImage{std::move(*png), cols, 200};
}

ToolResult screenshotTool(const Context& ctx, const Args& a, Bridge& b) {
    auto frame = b.ScreenshotRGBA(ctx);
    if (!frame) return ToolResult::ErrorResult(frame.error());
    Frame f = std::move(*frame);
    double rw = a.Num("region_w"), rh = a.Num("region_h");
    // A region needs a positive width or height; region_x or region_y alone leaves the frame
    // whole. Cropping comes before the shrink, so a small region keeps more of its detail.
    if (rw > 0 || rh > 0) {
        auto c = cropRGBA(f.Pix, f.W, f.H, a.Num("region_x"), a.Num("region_y"), rw, rh);
        if (!c) return ToolResult::ErrorResult(c.error());
        f = std::move(*c);
    }
    int64_t cap = a.Int("max_dim");
    // Zero or less selects the default, and smaller positive values are raised to 320.
    if (cap <= 0) cap = 1600;
    if (cap < 320) cap = 320;
    auto img = encodeFramePNG(f.Pix, f.W, f.H, cap);
    if (!img) return ToolResult::ErrorResult(img.error());
    int64_t w = img->W, h = img->H;
    return imageResult(std::move(*img), Sprintf("frame captured (%dx%d)", w, h));
}

ToolResult captureBurstTool(const Context& ctx, const Args& a, Bridge& b) {
    int64_t count = a.Int("frames");
    if (count <= 0) count = 6;
    if (count > 12) count = 12;
    int64_t every = a.Int("every_ticks");
    if (every <= 0) every = 30;
    if (every > 600) every = 600;
    int64_t cap = a.Int("max_dim");
    if (cap <= 0) cap = 800;
    if (cap < 320) cap = 320;
    ToolResult r;
    for (int64_t i = 0; i < count; ++i) {
        std::string label = Sprintf("frame %d/%d (t+%d ticks)", i + 1, count, every * i);
        // The first frame is taken at once. If the bridge does not step the ticks, real time
        // stands in at 60 ticks a second, so 30 ticks are a sleep of 500 ms, and the label says
        // so.
        if (i > 0 && !b.StepTicks(ctx, every)) {
            std::this_thread::sleep_for(std::chrono::nanoseconds(every * 1000000000 / 60));
            label += " [wall-clock spacing]";
        }
        auto frame = b.ScreenshotRGBA(ctx);
        // One failed capture discards the frames already taken.
        if (!frame) return ToolResult::ErrorResult(Errorf("frame %d: %w", i + 1, frame.error()));
        auto img = encodeFramePNG(frame->Pix, frame->W, frame->H, cap);
        if (!img) return ToolResult::ErrorResult(img.error());
        r.Items.push_back({Content::Text, std::move(label)});
        r.Items.push_back({Content::Image, std::string(img->PNG.begin(), img->PNG.end())});
    }
    return r;
}

ToolResult spectrogramTool(const Context& ctx, const Args& a, Bridge& b) {
    int64_t window = a.Int("window_sec");
    if (window <= 0) window = 30;
    window = std::min<int64_t>(window, INT64_MAX / 15);  // the bridge caps the columns; keep the product sound
    // The history is asked for at 15 columns a second, so the default 30 seconds are 450 columns.
    auto h = b.AudioHistory(ctx, window * 15);
    if (!h) return ToolResult::ErrorResult(h.error());
    // An empty history is answered with text rather than an error, since there is simply nothing
    // to draw yet.
    if (h->Columns == 0) return ToolResult::TextResult("no audio history accumulated yet — " + h->Summary);
    auto img = renderSpectrogramPNG(h->Spectrum, h->Strips, h->Columns);
    if (!img) return ToolResult::ErrorResult(img.error());
    int64_t w = img->W, ht = img->H;
    return imageResult(std::move(*img),
                       Sprintf("spectrogram %dx%d — %s; legend swatches: bass, mid, treble, beat", w, ht, h->Summary));
}

}  // namespace hw::devmcp
