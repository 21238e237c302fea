#pragma once

// A reusable off-screen render target: one backing image that only grows,
// in powers of two, and a view of its top-left corner at the size of the
// frame, so a size change never reallocates.

#include <cstdint>
#include <memory>
#include <utility>

#include "fork/drovik/image.hpp"

namespace hw::rendertarget {

// Usable from its zero value; never copied once a view was made (engine
// views point at themselves).
class Buffer {
public:
    Buffer() = default;
    Buffer(const Buffer&) = delete;
    Buffer& operator=(const Buffer&) = delete;

    // The texel format the owner asks for; takes effect at the next Reserve.
    bool Float16 = false;
    // The owner draws the view anew from a clear in every frame that reads
    // it, so a frame drawn for no picture may drop its draws; set before the
    // first Reserve.
    bool RedrawnEveryFrame = false;

    void Reserve(int w, int h);
    // Draw scratch of the view, kept across resizes, so the first frames
    // after a size change do not grow it.
    void ReserveDrawTriangles(std::int64_t vertices, std::int64_t indices) { view.ReserveDrawTriangles(vertices, indices); }
    std::int64_t ReservedDrawVertices() const { return view.image.ReservedDrawVertices(); }
    drovik::Image* Resize(int width, int height);
    drovik::Image* Image();
    drovik::Image* Root() { return root.get(); }
    std::pair<int, int> Capacity() const;
    std::uint64_t Allocations() const { return allocations; }
    void Close();

private:
    std::unique_ptr<drovik::Image> root;
    drovik::ImageView view;
    drovik::ImageView borderView;
    int width = 0, height = 0;
    bool allocatedFloat16 = false;
    std::uint64_t allocations = 0;
};

}  // namespace hw::rendertarget
