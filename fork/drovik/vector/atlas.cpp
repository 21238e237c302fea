/*
 * Packs one stencil region per path into rows on page images, and hands out views of those
 * regions. A flush calls setPaths first, which computes clipped bounds, sorts and places the
 * regions, and readies the pages; stencilBufferImageAt and the rendering positions then refer to
 * that layout until the next call replaces it. prepareRegion runs the same sizing for a uniform
 * batch ahead of time, but leaves no layout behind. Pages live on between layouts and are cleared
 * on reuse, until trimMemory drops them.
 */
#include "fork/drovik/vector/atlas.hpp"

#include <algorithm>
#include <cmath>

#include "internal/core/panic.hpp"

namespace drovik::vector {

// Rounds up to a multiple of 16: 17 gives 32, while 16 and 0 stay as they are.
int roundUp16(int n) { return (n + 15) & ~15; }

// Page sides grow in steps of about 1.5 so that a page is reused by many
// slightly different layouts.
int roundUpAtlasSize(int n) {
    if (n < 16) return 16;
    // For n = 100 the logarithm to base 1.5 is about 11.4, so k is 12 and the side is 130.
    double k = std::ceil(std::log(static_cast<double>(n)) / std::log(1.5));
    return static_cast<int>(std::ceil(std::pow(1.5, k)));
}

// The side limit of a page, raised for a destination larger than 4093 in either direction.
int atlas::maxSize(Rectangle dstBounds) { return std::max({4093, dstBounds.Dx(), dstBounds.Dy()}); }

void atlas::ensureImageCount(size_t n) {
    if (images.size() < n) images.resize(n);
}

void atlas::setPaths(Rectangle dstBounds, std::vector<Path>& paths, size_t pathCount, bool antialias,
                     const std::vector<Rectangle>& bounds) {
    pathRenderingBounds.clear();
    regions.clear();
    pageSizes.clear();
    // A smaller batch leaves the tail of this array in place, so old entries must read as none.
    std::fill(pathIndexToRegionIndex.begin(), pathIndexToRegionIndex.end(), -1);
    if (pathCount == 0) return;

    for (size_t i = 0; i < pathCount; i++) {
        Rectangle r = paths[i].Bounds().Intersect(bounds[i]).Intersect(dstBounds);
        // Only the far corner moves when the size is rounded up. Min stays the clipped corner,
        // which fill.cpp uses as the path's origin. An empty intersection of size 0 stays empty.
        pathRenderingBounds.push_back(
            {r.Min, {r.Min.X + roundUp16(r.Dx()), r.Min.Y + roundUp16(r.Dy())}});
        regions.push_back({static_cast<int64_t>(i), 0, Rectangle{}});
    }
    // Tallest first, so that rows waste little height; then narrowest first. The path index breaks
    // ties, which makes the layout the same for equal input.
    std::sort(regions.begin(), regions.end(), [this](const atlasRegion& a, const atlasRegion& b) {
        const Rectangle& ra = pathRenderingBounds[a.pathIndex];
        const Rectangle& rb = pathRenderingBounds[b.pathIndex];
        if (ra.Dy() != rb.Dy()) return ra.Dy() > rb.Dy();
        if (ra.Dx() != rb.Dx()) return ra.Dx() < rb.Dx();
        return a.pathIndex < b.pathIndex;
    });
    if (pathIndexToRegionIndex.size() < pathCount) pathIndexToRegionIndex.resize(pathCount, -1);
    for (size_t j = 0; j < regions.size(); j++) pathIndexToRegionIndex[regions[j].pathIndex] = static_cast<int64_t>(j);

    int ms = maxSize(dstBounds);
    size_t k = 0;
    int x = 0, y = 0, rowHeight = 0;
    pageSizes.push_back({0, 0});
    for (size_t j = 0; j < regions.size(); j++) {
        const Rectangle& pr = pathRenderingBounds[regions[j].pathIndex];
        // Anti-aliasing needs two halves side by side. A path of 100 by 40 becomes 112 by 48, then
        // 224 wide, and 18 such regions fit in a row of 4093.
        int w = antialias ? pr.Dx() * 2 : pr.Dx();
        int h = pr.Dy();
        if (j == 0) {
            rowHeight = h;
        } else if (x + w > ms) {
            y += rowHeight;
            x = 0;
            if (y + h > ms) {
                pageSizes.push_back({0, 0});
                k++;
                y = 0;
                rowHeight = h;
            } else {
                // Heights descend, so the first region of a page sets the step of each row on it.
                rowHeight = std::max(rowHeight, h);
            }
        }
        regions[j].imageIndex = static_cast<int64_t>(k);
        regions[j].imageBounds = {{x, y}, {x + w, y + h}};
        x += w;
        pageSizes[k].first = std::max(pageSizes[k].first, x);
        pageSizes[k].second = std::max(pageSizes[k].second, y + h);
    }

    ensureImageCount(k + 1);
    for (size_t p = 0; p <= k; p++) {
        auto [u, v] = pageSizes[p];
        int ow = 0, oh = 0;
        if (images[p]) {
            auto [iw, ih] = images[p]->Size();
            if (iw < u || ih < v) {
                // The replacement is at least as large as the old page on both sides, up to ms, so
                // alternating wide and tall layouts don't keep replacing it.
                images[p]->Deallocate();
                images[p].reset();
                ow = iw;
                oh = ih;
            }
        }
        if (images[p]) {
            // Stencil draws add to what is there, so counts of an earlier flush must be wiped.
            images[p]->Fill(Color{});
        } else {
            images[p] = NewImage(std::min(std::max(roundUpAtlasSize(u), ow), ms),
                                 std::min(std::max(roundUpAtlasSize(v), oh), ms));
        }
    }
}

Image* atlas::stencilBufferImageAt(size_t i, bool antialias, int half, std::array<ImageView, 2>* views) {
    if (i >= pathIndexToRegionIndex.size() || pathIndexToRegionIndex[i] < 0) return nullptr;
    const atlasRegion& reg = regions[pathIndexToRegionIndex[i]];
    if (reg.imageBounds.Empty()) return nullptr;
    Rectangle r = reg.imageBounds;
    if (antialias) {
        // The doubled width is a multiple of 32, so both halves are equally wide.
        int midX = r.Min.X + r.Dx() / 2;
        if (half == 0)
            r.Max.X = midX;
        else if (half == 1)
            r.Min.X = midX;
        else
            hw::panicf("not reached");
    }
    Image* page = images[reg.imageIndex].get();
    // The result lives in the caller's view for this half, and the next call with the same half
    // overwrites it. Views of different halves can be held together.
    if (views) return page->SubImageInto(&(*views)[half], r);
    return page->SubImage(r);
}

void atlas::prepareRegion(Rectangle dstBounds, Rectangle region, int64_t count, bool antialias) {
    Rectangle r = region.Intersect(dstBounds);
    if (pathRenderingBounds.capacity() < static_cast<size_t>(count)) pathRenderingBounds.reserve(count);
    if (regions.capacity() < static_cast<size_t>(count)) regions.reserve(count);
    pathRenderingBounds.clear();
    regions.clear();
    // The index keeps the room of the largest preparation since the last
    // trim: two preparations for different destinations share the atlas,
    // and the flush of the larger must not grow it.
    pathIndexToRegionIndex.clear();
    pathIndexToRegionIndex.reserve(std::max<int64_t>(count, 9));
    if (count == 0 || r.Empty()) return;

    int ms = maxSize(dstBounds);
    int64_t w = roundUp16(r.Dx());
    if (antialias) w *= 2;
    int64_t h = roundUp16(r.Dy());
    // For 50 anti-aliased paths of 100 by 40 and ms = 4093: w is 224, h is 48, perRow is 18, rows
    // is 3, and one page of 4093 by 195 is enough.
    int64_t perRow = std::max<int64_t>(1, ms / w);
    int64_t rows = (count + perRow - 1) / perRow;
    int64_t rowsPerPage = std::max<int64_t>(1, ms / h);
    int64_t pages = (rows + rowsPerPage - 1) / rowsPerPage;

    if (pageSizes.capacity() < static_cast<size_t>(pages)) pageSizes.reserve(pages);
    pageSizes.clear();
    ensureImageCount(static_cast<size_t>(pages));
    for (int64_t p = 0; p < pages; p++) {
        int width = std::min(roundUpAtlasSize(static_cast<int>(std::min<int64_t>(w * count, ms))), ms);
        int64_t rowsOnPage = std::min(rowsPerPage, rows - rowsPerPage * p);
        int64_t hh = p < pages - 1 ? ms : std::min<int64_t>(rowsOnPage * h, ms);
        int height = std::min(roundUpAtlasSize(static_cast<int>(hh)), ms);
        auto& img = images[p];
        if (img) {
            if (img->isDisposed()) hw::panicf("drovik: the image is already disposed");
            auto [iw, ih] = img->Size();
            if (iw >= width && ih >= height) {
                img->Fill(Color{});
                continue;
            }
            width = std::max(width, iw);
            height = std::max(height, ih);
            img->Deallocate();
        }
        img = NewImage(width, height);
        img->Fill(Color{});
    }
    if (!pageTouchImage) {
        NewImageOptions o;
        o.Unmanaged = true;
        pageTouchImage = NewImageWithOptions(Rectangle::Rect(0, 0, 1, 1), &o);
    }
    // Draws each page once, so that its first use as a source happens here and not in a flush.
    for (int64_t p = 0; p < pages; p++) pageTouchImage->DrawImage(images[p].get(), nullptr);
}

void atlas::trimMemory() {
    for (auto& img : images) {
        if (img) img->Deallocate();
    }
    // Swapping with an empty vector gives the storage back, which clear() would not do.
    std::vector<std::unique_ptr<Image>>().swap(images);
    std::vector<Rectangle>().swap(pathRenderingBounds);
    std::vector<atlasRegion>().swap(regions);
    std::vector<int64_t>().swap(pathIndexToRegionIndex);
    std::vector<std::pair<int, int>>().swap(pageSizes);
    if (pageTouchImage) {
        pageTouchImage->Deallocate();
        pageTouchImage.reset();
    }
}

}  // namespace drovik::vector
