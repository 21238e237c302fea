/*
 * Keeps one off-screen image with power-of-two sides and hands out a view of its top-left corner.
 * Resize goes through Reserve first, which may swap in a larger root, then clears a strip past the
 * view and cuts the view anew. A swap destroys the old root, so a pointer from Root() must not be
 * kept across Reserve or Resize.
 */
#include "internal/render/rendertarget/buffer.hpp"

#include <algorithm>

#include "internal/core/panic.hpp"

namespace hw::rendertarget {
namespace {

// 1 gives 16, 20 gives 32, and 32 stays 32.
int powerOfTwoFrom16(int v) {
    int c = 16;
    while (c < v) c *= 2;
    return c;
}

}  // namespace

void Buffer::Reserve(int w, int h) {
    if (w <= 0 || h <= 0) return;
    int c = powerOfTwoFrom16(w), d = powerOfTwoFrom16(h);
    if (root) {
        auto [rw, rh] = root->Size();
        // Neither side shrinks: a 32 by 16 root asked for 40 by 8 becomes 64 by 16.
        c = std::max(c, rw);
        d = std::max(d, rh);
        if (c == rw && d == rh && Float16 == allocatedFloat16) return;
    }
    drovik::NewImageOptions o;
    o.Unmanaged = true;
    o.Float16 = Float16;
    auto next = drovik::NewImageWithOptions(drovik::Rectangle::Rect(0, 0, c, d), &o);
    next->Clear();
    if (root) {
        // The old picture survives a growth or a format change.
        drovik::DrawImageOptions copy;
        copy.Blend = drovik::BlendCopy;
        next->DrawImage(root.get(), &copy);
        // Both views refer to the old root, so they are reset before it goes.
        view.Reset();
        borderView.Reset();
        root->Deallocate();
    }
    root = std::move(next);
    // Marked once its first clear and the copy are in.
    if (RedrawnEveryFrame) root->SetRedrawnEveryFrame(true);
    allocatedFloat16 = Float16;
    allocations++;
    // Lets Image() work after a growth without another Resize; skipped while no size was set.
    if (width > 0 && height > 0) root->SubImageInto(&view, drovik::Rectangle::Rect(0, 0, width, height));
}

drovik::Image* Buffer::Resize(int w, int h) {
    if (w <= 0 || h <= 0) hw::panicf("rendertarget: image dimensions must be positive");
    Reserve(w, h);
    if (w != width || h != height) {
        auto [rw, rh] = root->Size();
        // The texels just past the view are sampled by filters; keep them
        // clear. No frame redraws them, so these clears are never dropped.
        if (RedrawnEveryFrame) root->SetRedrawnEveryFrame(false);
        if (w < rw) {
            // The extra texel takes in the corner: 100 by 50 in 128 by 64 clears x = 100 for y 0
            // to 50.
            root->SubImageInto(&borderView, drovik::Rectangle::Rect(w, 0, w + 1, std::min(rh, h + 1)))->Clear();
        }
        if (h < rh) {
            root->SubImageInto(&borderView, drovik::Rectangle::Rect(0, h, std::min(rw, w + 1), h + 1))->Clear();
        }
        if (RedrawnEveryFrame) root->SetRedrawnEveryFrame(true);
    }
    width = w;
    height = h;
    return root->SubImageInto(&view, drovik::Rectangle::Rect(0, 0, w, h));
}

drovik::Image* Buffer::Image() {
    if (!root || width == 0 || height == 0) return nullptr;
    return &view.image;
}

std::pair<int, int> Buffer::Capacity() const {
    if (!root) return {0, 0};
    return root->Size();
}

void Buffer::Close() {
    view.Reset();
    borderView.Reset();
    if (root) {
        root->Deallocate();
        root.reset();
    }
    // Zero sizes make the next Resize clear its strips again; the allocation count is kept.
    width = height = 0;
}

}  // namespace hw::rendertarget
