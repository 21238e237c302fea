#pragma once

// The stencil atlas shared by every fill flush: page images on which each
// path of the batch gets a region the size of its bounds. Laid out anew at
// every flush, reusing the pages of earlier flushes. Used under the fill lock.

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "fork/drovik/image.hpp"
#include "fork/drovik/vector/path.hpp"

namespace drovik::vector {

struct atlasRegion {
    int64_t pathIndex = 0;
    int64_t imageIndex = 0;
    Rectangle imageBounds;
};

int roundUp16(int n);
int roundUpAtlasSize(int n);

class atlas {
public:
    void setPaths(Rectangle dstBounds, std::vector<Path>& paths, size_t pathCount, bool antialias,
                  const std::vector<Rectangle>& bounds);
    Image* stencilBufferImageAt(size_t i, bool antialias, int half, std::array<ImageView, 2>* views);
    Point pathRenderingPositionAt(size_t i) const { return pathRenderingBounds[i].Min; }
    void prepareRegion(Rectangle dstBounds, Rectangle region, int64_t count, bool antialias);
    void trimMemory();

    // Inspection for tests.
    const std::vector<atlasRegion>& regionsForTest() const { return regions; }
    const std::vector<Rectangle>& pathRenderingBoundsForTest() const { return pathRenderingBounds; }
    size_t imageCountForTest() const { return images.size(); }
    Image* imageForTest(size_t i) const { return images[i].get(); }
    Image* pageTouchImageForTest() const { return pageTouchImage.get(); }
    size_t regionIndexRoomForTest() const { return pathIndexToRegionIndex.capacity(); }

private:
    static int maxSize(Rectangle dstBounds);
    void ensureImageCount(size_t n);

    std::vector<Rectangle> pathRenderingBounds;
    std::vector<atlasRegion> regions;
    // Path index to position in regions; -1 for none. Dense, since path
    // indices run from 0.
    std::vector<int64_t> pathIndexToRegionIndex;
    std::vector<std::pair<int, int>> pageSizes;
    std::vector<std::unique_ptr<Image>> images;
    std::unique_ptr<Image> pageTouchImage;
};

}  // namespace drovik::vector
