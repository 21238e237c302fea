#pragma once

// Test support: golden pictures read and written with libpng and compared
// with a small tolerance. HW_UPDATE_GOLDEN=1 rewrites them; with
// HW_GOLDEN_ACTUAL=<dir> the frames that differ are kept there.

#include <gtest/gtest.h>
#include <png.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace hw::rendertesting::golden {

inline bool writePNG(const std::string& path, const std::vector<std::uint8_t>& rgba, int w, int h) {
    png_image img{};
    img.version = PNG_IMAGE_VERSION;
    img.width = unsigned(w), img.height = unsigned(h), img.format = PNG_FORMAT_RGBA;
    return png_image_write_to_file(&img, path.c_str(), 0, rgba.data(), 0, nullptr) != 0;
}

inline bool readPNG(const std::string& path, std::vector<std::uint8_t>& rgba, int w, int h) {
    png_image img{};
    img.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&img, path.c_str())) return false;
    img.format = PNG_FORMAT_RGBA;
    if (int(img.width) != w || int(img.height) != h) {
        png_image_free(&img);
        return false;
    }
    rgba.resize(PNG_IMAGE_SIZE(img));
    return png_image_finish_read(&img, nullptr, rgba.data(), 0, nullptr) != 0;
}

// What counts as one difference: a pixel with a colour channel off by more
// than 4, or any channel (alpha too) off by more than 4.
enum class Count { Pixels, Channels };
struct Tolerance {
    Count count = Count::Pixels;
    std::size_t oneIn = 500;  // at most one difference in this many
};

inline void expectGolden(const std::string& dir, const std::string& name, const std::vector<std::uint8_t>& px, int w,
                         int h, Tolerance tol = {}) {
    const std::string path = dir + "/" + name + ".png";
    if (const char* u = std::getenv("HW_UPDATE_GOLDEN"); u && *u) {
        ASSERT_TRUE(writePNG(path, px, w, h));
        return;
    }
    std::vector<std::uint8_t> want;
    ASSERT_TRUE(readPNG(path, want, w, h)) << "missing golden " << path;
    ASSERT_EQ(px.size(), want.size()) << name;
    const std::size_t pixels = std::size_t(w) * std::size_t(h);
    auto off = [&](std::size_t i) { return std::abs(int(px[i]) - int(want[i])) > 4; };
    std::size_t n = 0, units = pixels;
    if (tol.count == Count::Channels) {
        units = px.size();
        for (std::size_t i = 0; i < px.size(); i++) n += off(i);
    } else {
        for (std::size_t i = 0; i < pixels; i++) n += off(i * 4) || off(i * 4 + 1) || off(i * 4 + 2);
    }
    EXPECT_LE(n, units / tol.oneIn) << name << ": " << (tol.count == Count::Pixels ? "pixels" : "channels")
                                    << " off " << n;
    if (n > 0 && std::getenv("HW_GOLDEN_ACTUAL"))
        writePNG(std::string(std::getenv("HW_GOLDEN_ACTUAL")) + "/" + name + ".png", px, w, h);
}

}  // namespace hw::rendertesting::golden
