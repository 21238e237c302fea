/*
 * Declares an image made of one full-size base and a map of smaller copies, each stored with its
 * own dirty flag. Draws take up to four such images as sources, so a source's levels are asked for
 * while another image is being drawn to. The flag lets a stored copy outlive a change to the base
 * and still be told apart from a current one.
 */
#pragma once

// A buffered base image plus lazily built half-size levels (1 to 6). A
// strongly minified draw samples the level whose density fits.

#include <map>
#include <memory>
#include <vector>

#include "fork/drovik/internal/buffered/buffered.hpp"

namespace drovik::mipmap {

namespace gd = graphicsdriver;

class Mipmap {
public:
    Mipmap(int width, int height, atlas::ImageType type);

    void DrawTriangles(const std::array<Mipmap*, 4>& srcs, std::span<float> vertices,
                       std::span<const std::uint32_t> indices, gd::Blend blend, Rectangle dstRegion,
                       const std::array<Rectangle, 4>& srcRegions, atlas::Shader* shader,
                       std::span<const std::uint32_t> uniforms, bool canSkipMipmap,
                       const graphicscommand::VertexPrep* prep = nullptr, atlas::DrawTicket* ticket = nullptr);
    // The ticket's draw once more, from src's base image (buffered::Image::DrawAgain).
    bool DrawAgain(const atlas::DrawTicket& ticket, const Mipmap& src, bool canSkipMipmap, Rectangle dstRegion,
                   const graphicscommand::VertexSource& vertices, const graphics::IndexSource& indices,
                   const graphicscommand::VertexPrep* prep);
    void WritePixels(std::span<const std::uint8_t> pix, Rectangle region);
    std::pair<bool, hw::Result<void>> ReadPixels(gd::Graphics* g, std::span<std::uint8_t> pix, Rectangle region);
    void GaussianBlur(Mipmap* src, Rectangle srcRegion, float sigma, Rectangle dstRegion);
    hw::Result<std::string> DumpScreenshot(gd::Graphics* g, const std::string& name, bool blackbg);
    void PrepareAsSource();
    void PrepareForRepeatedWrites();
    void Deallocate();

    buffered::Image* level(int n);
    buffered::Image& Base() { return *orig; }
    // False covers two cases: the level is stored and current, or it has no entry at all.
    // StoredLevel tells them apart.
    bool LevelDirty(int n) const {
        auto it = imgs.find(n);
        return it != imgs.end() && it->second.dirty;
    }
    // Looks up with find, so asking never adds an entry. The pointer is borrowed; the map's
    // unique_ptr keeps ownership.
    buffered::Image* StoredLevel(int n) const {
        auto it = imgs.find(n);
        return it == imgs.end() ? nullptr : it->second.img.get();
    }

private:
    void markDirty();
    struct imageWithDirtyFlag {
        std::unique_ptr<buffered::Image> img;
        bool dirty = false;
    };
    int width, height;
    atlas::ImageType imageType;
    std::unique_ptr<buffered::Image> orig;
    std::map<int, imageWithDirtyFlag> imgs;
    std::vector<float> prepared;  // owed vertices made concrete for a level pick
};

int mipmapLevelFromDistance(float dx0, float dy0, float dx1, float dy1, float sx0, float sy0, float sx1, float sy1);
// The result can be 0: the tests expect 100 at level 2 to give 25, and 1 at level 1 to give 0.
int sizeForLevel(int x, int n);
bool canUseMipmap(atlas::ImageType t);

}  // namespace drovik::mipmap
