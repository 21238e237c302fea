/*
 * Decodes the icon files, shrinks them to 64 by 64 and keeps the resulting images for the life of
 * the process. The lookups hand out raw pointers that stay owned here, and they answer null until
 * InitAbilityIcons has run or when a file did not decode. The tent resampler also serves the
 * portraits, which call it on their decode thread; it works on its arguments alone and touches no
 * shared state.
 */
#include <algorithm>
#include <array>
#include <cmath>
#include <mutex>

#include "internal/core/assets.hpp"
#include "internal/core/log.hpp"
#include "internal/render/aria/aria.hpp"

namespace hw::aria {
namespace {

std::once_flag iconsOnce;
// Types index the array directly, so slots 0 and 4, which have no icon, stay null.
std::array<std::unique_ptr<drovik::Image>, 7> icons;  // by ability type
std::unique_ptr<drovik::Image> reprise;

std::unique_ptr<drovik::Image> decodeAndScale(std::string_view file, const char* label) {
    auto bytes = hw::assets::Get(file);
    auto img = drovik::DecodePNG(std::span<const std::uint8_t>(bytes.data(), bytes.size()));
    if (!img) {
        hw::log::Printf("Warning: could not decode %s icon: %v", label, img.error());
        return nullptr;
    }
    auto small = scaleBilinear(*img, img->Bounds(), 64, 64);
    return drovik::NewImageFromImageWithOptions(small, nullptr);
}

void initAbilityIconsImpl() {
    struct entry {
        ARIAAbilityType type;
        const char* file;
        const char* label;
    };
    const entry entries[] = {
        {3, "aria/icon_fortissimo.png", "fortissimo"}, {1, "aria/icon_da_capo.png", "da_capo"},
        {6, "aria/icon_sforzando.png", "sforzando"},   {5, "aria/icon_fermata.png", "fermata"},
        {2, "aria/icon_dissonance.png", "dissonance"},
    };
    for (const entry& e : entries) icons[e.type] = decodeAndScale(e.file, e.label);
    reprise = decodeAndScale("aria/icon_reprise.png", "reprise");
}

}  // namespace

// Later calls do nothing, so an icon that failed to decode is not tried again.
void InitAbilityIcons() { std::call_once(iconsOnce, initAbilityIconsImpl); }

drovik::Image* AbilityIcon(ARIAAbilityType t) {
    if (t < 0 || t >= static_cast<int>(icons.size())) return nullptr;
    return icons[t].get();
}

drovik::Image* RepriseIcon() { return reprise.get(); }

drovik::RGBAImage scaleBilinear(const drovik::RGBAImage& src, drovik::Rectangle from, int w, int h) {
    drovik::RGBAImage out;
    out.Rect = drovik::Rectangle::Rect(0, 0, w, h);
    out.Stride = 4 * w;
    out.Pix.assign(static_cast<size_t>(out.Stride) * h, 0);
    int sw = from.Dx(), sh = from.Dy();
    // An empty source gives a fully transparent picture of the requested size.
    if (sw <= 0 || sh <= 0) return out;
    // A tent of support 1 in destination units: it widens by the shrink ratio.
    double rx = static_cast<double>(sw) / w, ry = static_cast<double>(sh) / h;
    // When enlarging, the ratio drops below 1 and the half-width is held at one source pixel, so
    // that neighbours still blend.
    double kx = std::max(rx, 1.0), ky = std::max(ry, 1.0);
    auto texel = [&](int x, int y, int c) {
        // Coordinates are absolute within src.Rect while Pix starts at its Min corner, hence the
        // subtraction.
        size_t at = static_cast<size_t>(y - src.Rect.Min.Y) * src.Stride + static_cast<size_t>(x - src.Rect.Min.X) * 4;
        return static_cast<double>(src.Pix[at + c]);
    };
    for (int y = 0; y < h; y++) {
        double cy = from.Min.Y + (y + 0.5) * ry;
        // The window is clipped to from, not to the whole image, so a quarter of a sprite sheet
        // takes no pixels from its neighbours. Shrinking 128 rows to 64, row 0 has cy = 1 and ky =
        // 2: rows 0 to 3 are visited with weights 0.75, 0.75, 0.25 and a negative one that is
        // skipped.
        int y0 = std::max(from.Min.Y, static_cast<int>(std::floor(cy - ky))),
            y1 = std::min(from.Max.Y - 1, static_cast<int>(std::ceil(cy + ky)));
        for (int x = 0; x < w; x++) {
            double cx = from.Min.X + (x + 0.5) * rx;
            int x0 = std::max(from.Min.X, static_cast<int>(std::floor(cx - kx))),
                x1 = std::min(from.Max.X - 1, static_cast<int>(std::ceil(cx + kx)));
            double acc[4] = {0, 0, 0, 0}, wsum = 0;
            for (int sy = y0; sy <= y1; sy++) {
                double wy = 1 - std::abs(sy + 0.5 - cy) / ky;
                if (wy <= 0) continue;
                for (int sx = x0; sx <= x1; sx++) {
                    double wx = 1 - std::abs(sx + 0.5 - cx) / kx;
                    if (wx <= 0) continue;
                    double wgt = wx * wy;
                    for (int c = 0; c < 4; c++) acc[c] += texel(sx, sy, c) * wgt;
                    wsum += wgt;
                }
            }
            if (wsum <= 0) continue;
            // Dividing by the weights really used keeps clipped edges from darkening: the row
            // above sums to 1.75 rather than 2.
            for (int c = 0; c < 4; c++) {
                out.Pix[static_cast<size_t>(y) * out.Stride + x * 4 + c] =
                    static_cast<std::uint8_t>(std::clamp(std::lround(acc[c] / wsum), 0L, 255L));
            }
        }
    }
    return out;
}

}  // namespace hw::aria
