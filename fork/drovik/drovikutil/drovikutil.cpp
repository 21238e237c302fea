/*
 * Decodes the embedded glyph PNG into one engine image on the first Init and hands it out through
 * GlyphSheet. Creating the image needs an initialised engine, so that has to come before Init.
 */
#include "fork/drovik/drovikutil/drovikutil.hpp"

#include <mutex>
#include <unordered_map>

#include "fork/drovik/image_host.hpp"
#include "fork/drovik/assets/assets.hpp"
#include "internal/core/panic.hpp"

namespace drovik::drovikutil {

namespace {

struct debugPrint {
    // Glyph sub-images by code point, for printing.
    std::unordered_map<char32_t, Image*> glyphs;
    std::unique_ptr<Image> sheet;
};

std::once_flag initOnce;
debugPrint* state = nullptr;

}  // namespace

void Init() {
    std::call_once(initOnce, [] {
        auto* s = new debugPrint;  // kept for the whole run
        auto data = drovik::assets::Get("drovikutil/glyphs.png");
        auto decoded = DecodePNG(std::span<const std::uint8_t>(data.data(), data.size()));
        if (!decoded) hw::panicf("drovikutil: decoding the glyph sheet failed: %s", decoded.error().Message().c_str());
        s->sheet = NewImageFromImageWithOptions(*decoded, nullptr);
        // Set last, so GlyphSheet does not return a sheet before decoding and image creation have
        // both succeeded.
        state = s;
    });
}

Image* GlyphSheet() { return state ? state->sheet.get() : nullptr; }

}  // namespace drovik::drovikutil
