#pragma once

// Pixel access that is cheap for the game: single-pixel writes wait on the
// CPU and reach the GPU as one draw; reads fetch the whole image once and
// are answered from that copy until the image is drawn to again.

#include <array>
#include <map>
#include <memory>
#include <span>
#include <vector>

#include "fork/drovik/internal/atlas/atlas.hpp"

namespace drovik::buffered {

namespace gd = graphicsdriver;

class Image {
public:
    Image(int width, int height, atlas::ImageType type);

    void WritePixels(std::span<const std::uint8_t> pix, Rectangle region);
    std::pair<bool, hw::Result<void>> ReadPixels(gd::Graphics* g, std::span<std::uint8_t> pix, Rectangle region);
    void DrawTriangles(const std::array<Image*, 4>& srcs, std::span<float> vertices,
                       std::span<const std::uint32_t> indices, gd::Blend blend, Rectangle dstRegion,
                       const std::array<Rectangle, 4>& srcRegions, atlas::Shader* shader,
                       std::span<const std::uint32_t> uniforms,
                       const graphicscommand::VertexPrep* prep = nullptr, atlas::DrawTicket* ticket = nullptr);
    // The ticket's draw once more (atlas::Image::DrawAgain) while neither
    // image has pixels to sync and this one keeps no copy to drop.
    bool DrawAgain(const atlas::DrawTicket& ticket, const Image& src, Rectangle dstRegion,
                   const graphicscommand::VertexSource& vertices, const graphics::IndexSource& indices,
                   const graphicscommand::VertexPrep* prep);
    void GaussianBlur(Image* src, Rectangle srcRegion, float sigma, Rectangle dstRegion);
    hw::Result<std::string> DumpScreenshot(gd::Graphics* g, const std::string& name, bool blackbg);
    void PrepareAsSource();
    void PrepareForRepeatedWrites();
    void Deallocate();
    void syncPixelsIfNeeded();

    int Width() const { return width; }
    int Height() const { return height; }
    atlas::Image& Atlas() { return *img; }
    size_t PendingDots() const { return dotsBuffer.size(); }
    bool HasCopy() const { return !pixels.empty(); }

private:
    std::unique_ptr<atlas::Image> img;
    int width, height;
    std::map<std::pair<int, int>, std::array<std::uint8_t, 4>> dotsBuffer;
    std::vector<std::uint8_t> pixels;
    bool pixelsUnsynced = false;
};

// Makes the 3x3 opaque white image the dot draws read from.
void Init();
Image* WhiteImage();

}  // namespace drovik::buffered
