// Direct3D 12 images: textures that track their resource state, and the
// screen, whose state is kept per swap-chain buffer. Pixel transfers go
// through staging buffers on the copy list.

#include <algorithm>
#include <cstring>

#include "fork/drovik/internal/graphics/vertex.hpp"
#include "fork/drovik/internal/graphicsdriver/directx/graphics12_win32.hpp"
#include "internal/core/format.hpp"

namespace drovik::directx {
namespace {

// Describes both the textures of NewImage and the staging layouts of footprint, so a changed
// format alters the two together; copyPixelsToStaging counts on 4 bytes a pixel.
D3D12_RESOURCE_DESC textureDesc(int width, int height) {
    D3D12_RESOURCE_DESC d{};
    d.Dimension = D3D12_RESOURCE_DIMENSION_TEXTURE2D;
    d.Width = static_cast<UINT64>(width);
    d.Height = static_cast<UINT>(height);
    d.DepthOrArraySize = 1;
    // 0 asks for the full mip chain; the transfers below touch level 0 alone.
    d.MipLevels = 0;
    d.Format = DXGI_FORMAT_R8G8B8A8_UNORM;
    d.SampleDesc = {1, 0};
    d.Layout = D3D12_TEXTURE_LAYOUT_UNKNOWN;
    d.Flags = D3D12_RESOURCE_FLAG_ALLOW_RENDER_TARGET;
    return d;
}

D3D12_TEXTURE_COPY_LOCATION subresourceZero(ID3D12Resource* texture) {
    D3D12_TEXTURE_COPY_LOCATION l{};
    l.pResource = texture;
    l.Type = D3D12_TEXTURE_COPY_TYPE_SUBRESOURCE_INDEX;
    l.SubresourceIndex = 0;
    return l;
}

// A buffer has no row layout of its own, so the footprint tells the copy where each row starts.
D3D12_TEXTURE_COPY_LOCATION placed(ID3D12Resource* buffer, const D3D12_PLACED_SUBRESOURCE_FOOTPRINT& footprint) {
    D3D12_TEXTURE_COPY_LOCATION l{};
    l.pResource = buffer;
    l.Type = D3D12_TEXTURE_COPY_TYPE_PLACED_FOOTPRINT;
    l.PlacedFootprint = footprint;
    return l;
}

}  // namespace

// The texture takes its size from InternalImageSize, while the image keeps the requested width and
// height. Ownership goes to addImage; the returned pointer is borrowed.
std::pair<gd::Image*, hw::Result<void>> graphics12::NewImage(int width, int height) {
    const int tw = graphics::InternalImageSize(width);
    const int th = graphics::InternalImageSize(height);
    D3D12_HEAP_PROPERTIES props{D3D12_HEAP_TYPE_DEFAULT, D3D12_CPU_PAGE_PROPERTY_UNKNOWN, D3D12_MEMORY_POOL_UNKNOWN, 1,
                                1};
    auto t = _CreateCommittedResource(device, props, D3D12_HEAP_FLAG_NONE, textureDesc(tw, th),
                                      D3D12_RESOURCE_STATE_PIXEL_SHADER_RESOURCE, nullptr);
    if (!t) return {nullptr, hw::Fail(t.error())};
    // The tracked state must start as the one the texture was created in, or the first barrier
    // would name a wrong state to leave.
    auto img = std::make_unique<image12>(this, genNextImageID(), width, height, false, *t, statePixelShaderResource);
    image12* raw = img.get();
    addImage(std::move(img));
    return {raw, hw::Ok()};
}

// Picks the same index as resource(), so the states in a barrier belong to the buffer it names. A
// texture uses entry 0 alone.
int image12::stateEntry() const { return screen ? graphics->frameIndex : 0; }

ID3D12Resource* image12::resource() const { return screen ? graphics->renderTargets[graphics->frameIndex] : texture; }

// Applies the same InternalImageSize as NewImage, so the result matches the texture's real extent.
std::pair<int, int> image12::internalSize() const {
    if (screen) return {width, height};
    return {graphics::InternalImageSize(width), graphics::InternalImageSize(height)};
}

// The tracker moves to next before any barrier is recorded. The caller must therefore record the
// one returned, or later barriers would start from a state the GPU never reached.
std::optional<D3D12_RESOURCE_BARRIER> image12::transiteState(std::uint32_t next) {
    auto t = states.transite(stateEntry(), next);
    if (!t) return std::nullopt;
    D3D12_RESOURCE_BARRIER b{};
    b.Type = D3D12_RESOURCE_BARRIER_TYPE_TRANSITION;
    b.Flags = D3D12_RESOURCE_BARRIER_FLAG_NONE;
    b.Transition.pResource = resource();
    b.Transition.Subresource = D3D12_RESOURCE_BARRIER_ALL_SUBRESOURCES;
    b.Transition.StateBefore = static_cast<D3D12_RESOURCE_STATES>(t->before);
    b.Transition.StateAfter = static_cast<D3D12_RESOURCE_STATES>(t->after);
    return b;
}

// Makes the view on first use as a target, in a heap of one descriptor. The screen needs none
// here: its views lie in the driver's own rtvDescriptorHeap.
hw::Result<void> image12::ensureRenderTargetView(ID3D12Device* device) {
    if (screen || rtvDescriptorHeap != nullptr) return hw::Ok();
    D3D12_DESCRIPTOR_HEAP_DESC hd{D3D12_DESCRIPTOR_HEAP_TYPE_RTV, 1, D3D12_DESCRIPTOR_HEAP_FLAG_NONE, 0};
    auto h = _CreateDescriptorHeap(device, hd);
    if (!h) return hw::Fail(h.error());
    auto start = _GetCPUDescriptorHandleForHeapStart(*h);
    if (!start) {
        ID3D12DescriptorHeap* heap = *h;
        release(heap);
        return hw::Fail(start.error());
    }
    // Stored once the handle is known, so a failed try leaves the member null and the next call
    // starts over.
    rtvDescriptorHeap = *h;
    device->CreateRenderTargetView(texture, nullptr, *start);
    return hw::Ok();
}

// Records the binding alone; the image must be in the render target state, through transiteState,
// by the time something is drawn to it.
hw::Result<void> image12::setAsRenderTarget(ID3D12GraphicsCommandList* list, ID3D12Device* device) {
    if (auto r = ensureRenderTargetView(device); !r) return r;
    hw::Result<D3D12_CPU_DESCRIPTOR_HANDLE> handle =
        _GetCPUDescriptorHandleForHeapStart(screen ? graphics->rtvDescriptorHeap : rtvDescriptorHeap);
    if (!handle) return hw::Fail(handle.error());
    D3D12_CPU_DESCRIPTOR_HANDLE h = *handle;
    // The driver's heap holds one view per swap-chain buffer: frame index 1 lies one
    // rtvDescriptorSize past the start.
    if (screen) h = offset(h, static_cast<std::uint64_t>(graphics->frameIndex), graphics->rtvDescriptorSize);
    list->OMSetRenderTargets(1, &h, FALSE, nullptr);
    return hw::Ok();
}

void image12::Dispose() { graphics->removeImage(this); }

// The GPU objects are given up here, while Dispose just hands the image to removeImage. The GPU
// must be done with them by then.
void image12::disposeImpl() {
    release(rtvDescriptorHeap);
    release(texture);
}

// WritePixels leaves its buffers in this list because the copies that read them are merely
// recorded. Call this once the copy list has finished on the GPU.
void image12::releaseUploadingStagingBuffers() {
    for (auto*& b : uploadingStagingBuffers) release(b);
    uploadingStagingBuffers.clear();
}

// Asks the device how a texture of the union's size would lie in a buffer; no such texture is
// made. Row starts are 256-byte aligned but the last row is not padded: a 12 x 11 union has
// 48-byte rows and a total of 256 * 10 + 48 = 2,608 bytes.
D3D12_PLACED_SUBRESOURCE_FOOTPRINT image12::footprint(const Rectangle& u, std::uint64_t& total) {
    D3D12_RESOURCE_DESC d = textureDesc(u.Dx(), u.Dy());
    D3D12_PLACED_SUBRESOURCE_FOOTPRINT layout{};
    UINT rows = 0;
    UINT64 rowSize = 0;
    total = 0;
    graphics->device->GetCopyableFootprints(&d, 0, 1, 0, &layout, &rows, &rowSize, &total);
    // Wine's vkd3d counts no subresources in a description that asks for the
    // full chain; level 0 lays out the same in a chain of one.
    if (total == 0 || total == UINT64_MAX) {
        d.MipLevels = 1;
        graphics->device->GetCopyableFootprints(&d, 0, 1, 0, &layout, &rows, &rowSize, &total);
    }
    return layout;
}

hw::Result<image12::transfer> image12::prepareTransfer(std::span<const gd::PixelsArgs> args, D3D12_HEAP_TYPE heap) {
    // Earlier draws that may use the texture complete first.
    if (auto r = graphics->flushCommandList(graphics->drawCommandList); !r) return hw::Fail(r.error());
    transfer t;
    t.u = regionsUnion(args);
    // An empty union returns with no buffer, which both callers take as nothing to do. Otherwise
    // the buffer becomes the caller's to release.
    if (t.u.Empty()) return t;
    t.layout = footprint(t.u, t.total);
    auto b = createBuffer(graphics->device, t.total, heap);
    if (!b) return hw::Fail(b.error());
    t.buffer = *b;
    return t;
}

// Fills a staging buffer on the CPU and records the copies; the pixels reach the texture when the
// copy list runs. Where regions overlap the later argument wins, since all rows are in the staging
// buffer before a copy reads it.
hw::Result<void> image12::WritePixels(std::span<const gd::PixelsArgs> args) {
    if (screen) return hw::Fail(hw::Error("directx: WritePixels cannot be called on the screen"));
    auto t = prepareTransfer(args, D3D12_HEAP_TYPE_UPLOAD);
    if (!t) return hw::Fail(t.error());
    if (t->buffer == nullptr) return hw::Ok();
    ID3D12Resource* buffer = t->buffer;
    // Listed before the steps below can fail, so an early return does not lose the buffer.
    uploadingStagingBuffers.push_back(buffer);
    auto* list = graphics->copyCommandList;
    if (auto b = transiteState(stateCopyDest)) list->ResourceBarrier(1, &*b);
    const D3D12_RANGE none{0, 0};
    auto m = _Map(buffer, 0, &none);
    if (!m) return hw::Fail(m.error());
    graphics->needFlushCopyCommandList = true;
    copyPixelsToStaging(args, t->u, t->layout.Footprint.RowPitch, static_cast<std::size_t>(t->total),
                        static_cast<std::uint8_t*>(*m));
    const D3D12_TEXTURE_COPY_LOCATION dst = subresourceZero(texture), src = placed(buffer, t->layout);
    // One copy per region, not one for the union: the union may cover texels no argument supplies,
    // and those must keep their content. With (0,0)-(4,4) and (10,10)-(12,11) the union is 12 x
    // 11, yet 16 and 2 texels are copied.
    for (const auto& a : args) {
        if (a.Region.Empty()) continue;
        copyBox c = boxInUnion(a.Region, t->u);
        D3D12_BOX box{c.left, c.top, c.front, c.right, c.bottom, c.back};
        list->CopyTextureRegion(&dst, static_cast<UINT>(a.Region.Min.X), static_cast<UINT>(a.Region.Min.Y), 0, &src,
                                &box);
    }
    buffer->Unmap(0, nullptr);
    return hw::Ok();
}

hw::Result<void> image12::ReadPixels(std::span<const gd::PixelsArgs> args) {
    if (screen) return hw::Fail(hw::Error("directx: Pixels cannot be called on the screen"));
    auto t = prepareTransfer(args, D3D12_HEAP_TYPE_READBACK);
    if (!t) return hw::Fail(t.error());
    if (t->buffer == nullptr) return hw::Ok();
    ID3D12Resource* buffer = t->buffer;
    auto* list = graphics->copyCommandList;
    if (auto b = transiteState(stateCopySource)) list->ResourceBarrier(1, &*b);
    const D3D12_RANGE none{0, 0};
    auto m = _Map(buffer, 0, &none);
    if (!m) {
        release(buffer);
        return hw::Fail(m.error());
    }
    // Unlike a write, a read can take the whole union in one copy, as fetching texels nobody asked
    // for changes nothing in the texture.
    const Rectangle& u = t->u;
    const D3D12_TEXTURE_COPY_LOCATION dst = placed(buffer, t->layout), src = subresourceZero(texture);
    D3D12_BOX box{static_cast<UINT>(u.Min.X), static_cast<UINT>(u.Min.Y), 0, static_cast<UINT>(u.Max.X),
                  static_cast<UINT>(u.Max.Y), 1};
    list->CopyTextureRegion(&dst, 0, 0, 0, &src, &box);
    graphics->needFlushCopyCommandList = true;
    // The copy is merely recorded so far; the list has to run before the buffer holds any pixels.
    auto r = graphics->flushCommandList(list);
    if (r) copyMappedPixels(args, u, static_cast<const std::uint8_t*>(*m), t->layout.Footprint.RowPitch);
    buffer->Unmap(0, nullptr);
    release(buffer);
    return r;
}

}  // namespace drovik::directx
