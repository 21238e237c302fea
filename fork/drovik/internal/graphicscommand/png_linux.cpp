// PNG encoding and decoding through libpng.
#include <png.h>

#include <cstring>

#include "fork/drovik/internal/graphicscommand/image.hpp"
#include "fork/drovik/internal/graphicscommand/png.hpp"

namespace drovik::graphicscommand {

namespace {

// libpng hands over the encoded bytes piece by piece. Each piece is appended to the vector
// encodePNG registered as the io pointer, so bytes already in it stay in front.
void writeData(png_structp p, png_bytep data, png_size_t n) {
    auto* out = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(p));
    out->insert(out->end(), data, data + n);
}
// Given explicitly because a null flush function makes libpng fall back to its default, which
// treats the io pointer as a FILE.
void flushData(png_structp) {}

}  // namespace

hw::Result<void> encodePNG(std::vector<std::uint8_t>& out, const std::uint8_t* pix, int width, int height,
                           int stride) {
    png_image img;
    std::memset(&img, 0, sizeof img);
    (void)img;
    png_structp p = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!p) return hw::Fail(hw::Error("png: cannot create the encoder"));
    png_infop info = png_create_info_struct(p);
    // libpng reports errors by jumping back to this setjmp, so a failing png_ call further down
    // ends in this branch. By then out may already hold part of a file.
    if (!info || setjmp(png_jmpbuf(p))) {
        png_destroy_write_struct(&p, &info);
        return hw::Fail(hw::Error("png: encoding failed"));
    }
    png_set_write_fn(p, &out, writeData, flushData);
    // The pixels are premultiplied; PNG stores straight alpha.
    std::vector<std::uint8_t> row(static_cast<size_t>(width) * 4);
    png_set_IHDR(p, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(p, info);
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* src = pix + static_cast<size_t>(y) * stride;
        for (int x = 0; x < width; ++x) {
            unsigned a = src[x * 4 + 3];
            for (int c = 0; c < 3; ++c) {
                unsigned v = src[x * 4 + c];
                // Adding a / 2 rounds to nearest: v 64 with a 128 gives (16320 + 64) / 128 = 128.
                // Alpha 0 would divide by zero and writes 0 instead; min caps a channel larger
                // than its alpha.
                row[x * 4 + c] = static_cast<std::uint8_t>(a == 0 ? 0 : std::min(255u, (v * 255 + a / 2) / a));
            }
            row[x * 4 + 3] = static_cast<std::uint8_t>(a);
        }
        png_write_row(p, row.data());
    }
    png_write_end(p, nullptr);
    png_destroy_write_struct(&p, &info);
    return hw::Ok();
}

hw::Result<DecodedImage> DecodePNG(std::span<const std::uint8_t> data) {
    if (auto tooLarge = checkClaimedSize(data)) return hw::Fail(*tooLarge);
    png_image img;
    std::memset(&img, 0, sizeof img);
    img.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&img, data.data(), data.size()))
        return hw::Fail(hw::Error(std::string("png: ") + img.message));
    // Tested again with the size libpng read, because checkClaimedSize lets a header it does not
    // recognise pass. From here on an early return has to free img.
    if (auto tooLarge = checkImageSize(img.width, img.height)) {
        png_image_free(&img);
        return hw::Fail(*tooLarge);
    }
    // Set after the header read, which fills in the file's own format. PNG_IMAGE_SIZE below is
    // computed from this value.
    img.format = PNG_FORMAT_RGBA;
    DecodedImage out;
    out.Width = static_cast<int>(img.width);
    out.Height = static_cast<int>(img.height);
    out.Pixels.resize(PNG_IMAGE_SIZE(img));
    if (!png_image_finish_read(&img, nullptr, out.Pixels.data(), 0, nullptr)) {
        std::string msg = img.message;
        png_image_free(&img);
        return hw::Fail(hw::Error("png: " + msg));
    }
    // Premultiply: images hold premultiplied alpha.
    for (size_t i = 0; i + 3 < out.Pixels.size(); i += 4) {
        unsigned a = out.Pixels[i + 3];
        // Adding 127 rounds to nearest: 200 with alpha 128 gives (25600 + 127) / 255 = 100. Alpha
        // 255 leaves a channel unchanged.
        for (int c = 0; c < 3; ++c) out.Pixels[i + c] = static_cast<std::uint8_t>((out.Pixels[i + c] * a + 127) / 255);
    }
    return out;
}

}  // namespace drovik::graphicscommand
