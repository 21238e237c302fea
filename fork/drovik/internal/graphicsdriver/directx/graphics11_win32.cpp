// The Direct3D 11 driver: one immediate context, one dynamic vertex and index
// buffer for every draw, textures as images and the swap chain's back buffer
// as the screen.

#include <cfloat>
#include <cstdlib>
#include <cstring>

#include "fork/drovik/internal/builtinshader/builtinshader.hpp"
#include "fork/drovik/internal/graphics/shader.hpp"
#include "fork/drovik/internal/graphics/vertex.hpp"
#include "fork/drovik/internal/graphicsdriver/directx/api_win32.hpp"
#include "fork/drovik/internal/shaderir/hlsl/hlsl.hpp"
#include "internal/core/format.hpp"
#include "internal/core/panic.hpp"

namespace drovik::directx {
namespace {

// Draws indexed triangles with Direct3D 11 from one vertex and one index buffer that all draws
// share. SetVertices must come before the DrawTriangles calls that use its data; each of those
// finds its target, sources and shader by ID, binds them and draws on the immediate context.
// End(true) presents and then carries out a resize that NewScreenFramebufferImage has put off.
// Images and shaders are owned by maps in the graphics object and point back to it, and their
// views and shader objects are made at first use. NewGraphics tries the HLSL compiler before it
// makes this driver or the Direct3D 12 one.
constexpr UINT vertexStride = 12 * sizeof(float);

// The elements take 8, 8, 16 and 16 bytes, so they start at 0, 8, 16 and 32 and end at 48, which
// is vertexStride; the two must change together. CreateInputLayout also matches the names and
// indices against the vertex shader's inputs.
const D3D11_INPUT_ELEMENT_DESC inputLayout[] = {
    {"POSITION", 0, DXGI_FORMAT_R32G32_FLOAT, 0, D3D11_APPEND_ALIGNED_ELEMENT, D3D11_INPUT_PER_VERTEX_DATA, 0},
    {"TEXCOORD", 0, DXGI_FORMAT_R32G32_FLOAT, 0, D3D11_APPEND_ALIGNED_ELEMENT, D3D11_INPUT_PER_VERTEX_DATA, 0},
    {"COLOR", 0, DXGI_FORMAT_R32G32B32A32_FLOAT, 0, D3D11_APPEND_ALIGNED_ELEMENT, D3D11_INPUT_PER_VERTEX_DATA, 0},
    {"COLOR", 1, DXGI_FORMAT_R32G32B32A32_FLOAT, 0, D3D11_APPEND_ALIGNED_ELEMENT, D3D11_INPUT_PER_VERTEX_DATA, 0},
};

class graphics11;

// A texture with two views made on demand. The map in graphics11 owns the object, except for a
// disposed screen image, which disposedScreen keeps.
class image11 final : public gd::Image {
public:
    // Takes over the caller's reference to t, which releaseTexture gives back.
    image11(graphics11* g, gd::ImageID id, int w, int h, bool screen, ID3D11Texture2D* t)
        : graphics(g), id(id), width(w), height(h), screen(screen), texture(t) {}
    ~image11() override { releaseTexture(); }

    gd::ImageID ID() const override { return id; }
    void Dispose() override;
    hw::Result<void> ReadPixels(std::span<const gd::PixelsArgs> args) override;
    hw::Result<void> WritePixels(std::span<const gd::PixelsArgs> args) override;

    // Can run more than once on an image, as Dispose and the destructor both call it, so it relies
    // on release leaving null behind. Null is also what makes rtv() and srv() build new views once
    // End has put in a new back buffer. The views must go with the texture, since each holds a
    // reference to it.
    void releaseTexture() {
        release(renderTargetView);
        release(shaderResourceView);
        release(texture);
    }
    // The viewport: the screen's own size, else the texture's.
    std::pair<int, int> viewportSize() const {
        // NewImage sizes its texture with the same two InternalImageSize calls, so the viewport
        // covers the whole texture and not just width by height. The swap chain's buffers are not
        // sized that way.
        if (screen) return {width, height};
        return {graphics::InternalImageSize(width), graphics::InternalImageSize(height)};
    }
    hw::Result<ID3D11RenderTargetView*> rtv();
    hw::Result<ID3D11ShaderResourceView*> srv();

    graphics11* graphics;
    gd::ImageID id;
    // The size asked for, which may differ from the texture's. A screen image that replaces
    // another starts with the old one's size until End has resized the chain.
    int width, height;
    bool screen;
    ID3D11Texture2D* texture = nullptr;
    ID3D11RenderTargetView* renderTargetView = nullptr;
    ID3D11ShaderResourceView* shaderResourceView = nullptr;
};

// Holds the compiled bytecode; the first use() makes the Direct3D objects from it. A shader that
// no draw uses therefore costs no device objects.
class shader11 final : public gd::Shader {
public:
    shader11(graphics11* g, gd::ShaderID id, std::vector<shaderir::Type> types, std::vector<int> offsets,
             compiledShader blobs)
        : graphics(g), id(id), uniformTypes(std::move(types)), uniformOffsets(std::move(offsets)),
          vertexShaderBlob(blobs.vertex), pixelShaderBlob(blobs.pixel) {}

    gd::ShaderID ID() const override { return id; }
    void Dispose() override;
    hw::Result<void> use(std::span<const std::uint32_t> uniforms, const std::array<image11*, 4>& srcs);

    graphics11* graphics;
    gd::ShaderID id;
    std::vector<shaderir::Type> uniformTypes;
    std::vector<int> uniformOffsets;
    // Both blobs must last until Dispose because use() reads them late. The vertex blob serves
    // twice, for the vertex shader and for the input layout.
    ID3DBlob* vertexShaderBlob;
    ID3DBlob* pixelShaderBlob;
    // Scratch space for use(), kept between calls so that its memory is reused.
    std::vector<std::uint32_t> tmpUniforms;
    ID3D11InputLayout* inputLayoutObject = nullptr;
    ID3D11VertexShader* vertexShader = nullptr;
    ID3D11PixelShader* pixelShader = nullptr;
    ID3D11Buffer* constantBuffer = nullptr;
};

// Draws with equal keys share one state object.
struct blendStateKey {
    gd::Blend blend;
    std::uint8_t writeMask = 0;
    friend bool operator==(const blendStateKey&, const blendStateKey&) = default;
};
struct blendStateKeyHash {
    // Places the six blend fields and the mask 8 bits apart, from bit 0 to bit 48. Two keys with
    // the same hash are still told apart by operator==.
    std::size_t operator()(const blendStateKey& k) const {
        const auto& b = k.blend;
        std::uint64_t v = std::uint64_t{b.BlendFactorSourceRGB} | std::uint64_t{b.BlendFactorSourceAlpha} << 8 |
                          std::uint64_t{b.BlendFactorDestinationRGB} << 16 |
                          std::uint64_t{b.BlendFactorDestinationAlpha} << 24 |
                          std::uint64_t{b.BlendOperationRGB} << 32 | std::uint64_t{b.BlendOperationAlpha} << 40 |
                          std::uint64_t{k.writeMask} << 48;
        return std::hash<std::uint64_t>{}(v);
    }
};

class graphics11 final : public gd::Graphics, public gd::WindowSetter, public gd::GPUTimer {
public:
    // The device goes after the objects made from it. Members that init has not reached are null,
    // so this also runs for a driver whose init stopped halfway and relies on release accepting
    // null.
    ~graphics11() override {
        // Images and shaders first: they release their own objects.
        images.clear();
        shaders.clear();
        for (auto& [k, s] : blendStates) release(s);
        release(vertexBuffer);
        release(indexBuffer);
        release(rasterizerState);
        release(samplerState);
        release(deviceContext);
        release(device);
    }

    hw::Result<void> init(bool warp, bool debug);

    // The handle is read when the swap chain is made, so it must be set before the first
    // NewScreenFramebufferImage; a later change does not reach an existing chain.
    void SetWindow(void* w) override { window = static_cast<HWND>(w); }
    double GPUFrameTime() override { return 0; }

    // Nothing to prepare: DrawTriangles binds its own target, viewport, shader and blend state,
    // and what init and ensureBuffer have bound stays in place between frames.
    hw::Result<void> Begin() override { return hw::Ok(); }
    int ColorSpace() override { return 1; }
    hw::Result<void> DrawTriangles(gd::ImageID dst, const std::array<gd::ImageID, 4>& srcs, gd::ShaderID shader,
                                   std::span<const gd::DstRegion> dstRegions, std::int64_t indexOffset, gd::Blend blend,
                                   std::span<const std::uint32_t> uniforms, gd::VertexRun run) override;
    hw::Result<void> End(bool present) override;
    hw::Result<void> Initialize() override { return hw::Ok(); }
    int MaxImageSize() override { return maxImageSize11(featureLevel); }
    bool NeedsClearingScreen() override { return true; }
    std::pair<gd::Image*, hw::Result<void>> NewImage(int width, int height) override;
    std::pair<gd::Image*, hw::Result<void>> NewScreenFramebufferImage(int width, int height) override;
    std::pair<gd::Shader*, hw::Result<void>> NewShader(const gd::ProgramPtr& program) override;
    void SetTransparent(bool) override {}
    hw::Result<void> SetVertices(std::span<const float> vertices, std::span<const float> shortVertices,
                                 std::span<const std::uint32_t> indices) override;
    // Takes effect at the next End(true), which hands the value to present.
    void SetVsyncEnabled(bool enabled) override { vsyncEnabled = enabled; }

    // ID 0 stands for no image, as in an unused source slot; an unknown ID gives null as well.
    image11* image(gd::ImageID id) {
        if (id == 0) return nullptr;
        auto it = images.find(id);
        return it == images.end() ? nullptr : it->second.get();
    }
    hw::Result<ID3D11BlendState*> blendState(gd::Blend b);
    hw::Result<void> fillBuffer(ID3D11Buffer* b, const void* data, std::size_t bytes);
    hw::Result<void> ensureBuffer(ID3D11Buffer*& buffer, std::uint32_t& size, std::uint64_t bytes, UINT bind);
    void registerImage(std::unique_ptr<image11> img);

    std::unique_ptr<graphicsInfra> infra;
    std::uint32_t featureLevel = 0;
    ID3D11Device* device = nullptr;
    ID3D11DeviceContext* deviceContext = nullptr;
    std::unordered_map<gd::ImageID, std::unique_ptr<image11>> images;
    // Does not own the image, which lives in images or, once disposed, in disposedScreen. It stays
    // set after a disposal so that the next screen image can take over the old size.
    image11* screenImage = nullptr;
    std::unique_ptr<image11> disposedScreen;
    // Raised before use: the first image gets 1, 0 stays free for no image, and the ID of a
    // disposed image is not given out again.
    gd::ImageID nextImageID = 0;
    std::unordered_map<gd::ShaderID, std::unique_ptr<shader11>> shaders;
    gd::ShaderID nextShaderID = 0;
    vertexShaderCache vertexShaders;
    ID3D11Buffer* vertexBuffer = nullptr;
    // The allocated size, not the bytes in use; ensureBuffer compares new needs with it.
    std::uint32_t vertexBufferSizeInBytes = 0;
    std::size_t shortBase = 0;  // the short run's first vertex in the buffer
    ID3D11Buffer* indexBuffer = nullptr;
    std::uint32_t indexBufferSizeInBytes = 0;
    ID3D11RasterizerState* rasterizerState = nullptr;
    ID3D11SamplerState* samplerState = nullptr;
    // Grows by one state for each new blend and holds the references until the destructor.
    std::unordered_map<blendStateKey, ID3D11BlendState*, blendStateKeyHash> blendStates;
    bool vsyncEnabled = true;
    HWND window = nullptr;
    // The size the next End(true) gives the swap chain. While either is 0, no resize is waiting.
    int newScreenWidth = 0, newScreenHeight = 0;
};

// ---- creation ----

hw::Result<void> graphics11::init(bool warp, bool debug) {
    // In order of preference, since D3D11 takes the first level the device supports. The result
    // decides MaxImageSize.
    const D3D_FEATURE_LEVEL levels[] = {D3D_FEATURE_LEVEL_11_0, D3D_FEATURE_LEVEL_10_1, D3D_FEATURE_LEVEL_10_0};
    auto d = _D3D11CreateDevice(nullptr, warp ? D3D_DRIVER_TYPE_WARP : D3D_DRIVER_TYPE_HARDWARE,
                                debug ? D3D11_CREATE_DEVICE_DEBUG : 0, levels);
    if (!d) return hw::Fail(d.error());
    device = d->device;
    deviceContext = d->context;
    featureLevel = static_cast<std::uint32_t>(d->featureLevel);

    // A swap chain must come from the same factory as the device's adapter, so the factory is
    // reached through the device and not created separately.
    IDXGIDevice* dxgiDevice = nullptr;
    IDXGIAdapter* adapter = nullptr;
    IDXGIFactory* factory = nullptr;
    auto r = check(device->QueryInterface(__uuidof(IDXGIDevice), reinterpret_cast<void**>(&dxgiDevice)),
                   "directx: ID3D11Device::QueryInterface failed: %w");
    // Each step runs only if the one before worked. So r keeps the first error, and pointers that
    // were not reached stay null for the releases below.
    if (r) r = check(dxgiDevice->GetAdapter(&adapter), "directx: IDXGIDevice::GetAdapter failed: %w");
    if (r)
        r = check(adapter->GetParent(__uuidof(IDXGIFactory), reinterpret_cast<void**>(&factory)),
                  "directx: IDXGIAdapter::GetParent failed: %w");
    release(adapter);
    release(dxgiDevice);
    if (!r) return r;
    auto in = graphicsInfra::make(factory);
    if (!in) return hw::Fail(in.error());
    infra = std::move(*in);

    auto fail = [&](hw::Result<void> e) {
        infra->release();
        return e;
    };
    // The topology, the rasterizer state and the sampler are bound once in init. No draw sets them
    // again, so code that changes one must put it back.
    deviceContext->IASetPrimitiveTopology(D3D11_PRIMITIVE_TOPOLOGY_TRIANGLELIST);

    D3D11_RASTERIZER_DESC rd{};
    rd.FillMode = D3D11_FILL_SOLID;
    // A quad's two triangles may wind in opposite directions, as indices 0 1 2 and 1 2 3 do over
    // corners listed row by row. Culling either side would then drop half of the quad.
    rd.CullMode = D3D11_CULL_NONE;
    rd.DepthClipEnable = FALSE;
    // With the scissor test on, nothing shows until a rectangle is set, so DrawTriangles sets one
    // for each region.
    rd.ScissorEnable = TRUE;
    if (auto e = check(device->CreateRasterizerState(&rd, &rasterizerState),
                       "directx: ID3D11Device::CreateRasterizerState failed: %w");
        !e) {
        return fail(e);
    }
    deviceContext->RSSetState(rasterizerState);

    D3D11_SAMPLER_DESC sd{};
    fillPointSampler(sd);
    if (auto e = check(device->CreateSamplerState(&sd, &samplerState),
                       "directx: ID3D11Device::CreateSamplerState failed: %w");
        !e) {
        return fail(e);
    }
    deviceContext->PSSetSamplers(0, 1, &samplerState);
    return hw::Ok();
}

// ---- vertices ----

hw::Result<void> graphics11::ensureBuffer(ID3D11Buffer*& buffer, std::uint32_t& size, std::uint64_t bytes,
                                          UINT bind) {
    // Buffers only grow: a call that needs less keeps the larger buffer and its binding.
    std::uint32_t want = bufferSize(bytes);
    if (size >= want) return hw::Ok();
    release(buffer);
    D3D11_BUFFER_DESC d{};
    d.ByteWidth = want;
    // Map with WRITE_DISCARD, as in fillBuffer, needs dynamic usage together with CPU write
    // access.
    d.Usage = D3D11_USAGE_DYNAMIC;
    d.BindFlags = bind;
    d.CPUAccessFlags = D3D11_CPU_ACCESS_WRITE;
    auto b = _CreateBuffer(device, d);
    if (!b) return hw::Fail(b.error());
    buffer = *b;
    size = want;
    // The context goes on using the buffer bound before, so a new one must be bound here. This is
    // the only place that binds them, and the one stride of 48 bytes holds for both vertex runs.
    if (bind == D3D11_BIND_VERTEX_BUFFER) {
        UINT stride = vertexStride, offset = 0;
        deviceContext->IASetVertexBuffers(0, 1, &buffer, &stride, &offset);
    } else {
        deviceContext->IASetIndexBuffer(buffer, DXGI_FORMAT_R32_UINT, 0);
    }
    return hw::Ok();
}

// Replaces the whole content. WRITE_DISCARD hands out fresh memory while draws already issued go
// on reading the old, and whatever is not written afterwards is undefined. The caller must see to
// it that bytes fits the buffer.
hw::Result<void> graphics11::fillBuffer(ID3D11Buffer* b, const void* data, std::size_t bytes) {
    D3D11_MAPPED_SUBRESOURCE m{};
    if (auto r = check(deviceContext->Map(b, 0, D3D11_MAP_WRITE_DISCARD, 0, &m),
                       "directx: ID3D11DeviceContext::Map failed: %w");
        !r) {
        return r;
    }
    // An empty span may have a null data(), and memcpy must not get a null pointer even for 0
    // bytes.
    if (bytes != 0) std::memcpy(m.pData, data, bytes);
    deviceContext->Unmap(b, 0);
    return hw::Ok();
}

hw::Result<void> graphics11::SetVertices(std::span<const float> vertices, std::span<const float> shortVertices,
                                         std::span<const std::uint32_t> indices) {
    const vertexRuns runs = layOutVertexRuns(vertices, shortVertices);
    // The product is 64 bits wide because size_t has only 32 in a 32-bit build, where a large
    // count times 4 could wrap and ask for too small a buffer.
    if (auto r = ensureBuffer(vertexBuffer, vertexBufferSizeInBytes, std::uint64_t{4} * runs.floats,
                              D3D11_BIND_VERTEX_BUFFER);
        !r) {
        return r;
    }
    if (auto r = ensureBuffer(indexBuffer, indexBufferSizeInBytes, std::uint64_t{4} * indices.size(),
                              D3D11_BIND_INDEX_BUFFER);
        !r) {
        return r;
    }
    shortBase = runs.shortBase;
    // When the layout is just the full vertices, one block copy does. Otherwise both runs are
    // written under a single Map, because a second WRITE_DISCARD would throw away the run written
    // first.
    if (runs.floats == vertices.size()) {
        if (auto r = fillBuffer(vertexBuffer, vertices.data(), vertices.size_bytes()); !r) return r;
    } else {
        D3D11_MAPPED_SUBRESOURCE m{};
        if (auto r = check(deviceContext->Map(vertexBuffer, 0, D3D11_MAP_WRITE_DISCARD, 0, &m),
                           "directx: ID3D11DeviceContext::Map failed: %w");
            !r) {
            return r;
        }
        writeVertexRuns(static_cast<float*>(m.pData), runs, vertices, shortVertices);
        deviceContext->Unmap(vertexBuffer, 0);
    }
    return fillBuffer(indexBuffer, indices.data(), indices.size_bytes());
}

// ---- images ----

void graphics11::registerImage(std::unique_ptr<image11> img) {
    // With a taken ID, emplace would keep the old entry and the new image would die here, while
    // the caller still returned a pointer to it.
    if (images.count(img->id)) hw::panicf("directx: image ID %d was already registered", img->id);
    images.emplace(img->id, std::move(img));
}

// The returned pointer is borrowed; the image lives in images until its Dispose. The texture gets
// no initial data, so its pixels are undefined until something is written or drawn.
std::pair<gd::Image*, hw::Result<void>> graphics11::NewImage(int width, int height) {
    D3D11_TEXTURE2D_DESC d{};
    d.Width = static_cast<UINT>(graphics::InternalImageSize(width));
    d.Height = static_cast<UINT>(graphics::InternalImageSize(height));
    d.MipLevels = 1;
    d.ArraySize = 1;
    d.Format = DXGI_FORMAT_R8G8B8A8_UNORM;
    d.SampleDesc.Count = 1;
    d.Usage = D3D11_USAGE_DEFAULT;
    // Both flags, because an image can be the target of one draw and a source of the next.
    d.BindFlags = D3D11_BIND_SHADER_RESOURCE | D3D11_BIND_RENDER_TARGET;
    ID3D11Texture2D* t = nullptr;
    if (auto r = check(device->CreateTexture2D(&d, nullptr, &t), "directx: ID3D11Device::CreateTexture2D failed: %w");
        !r) {
        return {nullptr, r};
    }
    auto img = std::make_unique<image11>(this, ++nextImageID, width, height, false, t);
    // Taken before the move below empties img.
    image11* raw = img.get();
    registerImage(std::move(img));
    return {raw, hw::Ok()};
}

// If a 64 x 48 screen image exists and 80 x 60 is asked for, the new image has a new ID but still
// says 64 x 48. The next End(true) resizes the chain and then sets the image to 80 x 60.
std::pair<gd::Image*, hw::Result<void>> graphics11::NewScreenFramebufferImage(int width, int height) {
    // A replacement keeps the old size until the next present has resized
    // the swap chain to the size asked for.
    int imageWidth = width, imageHeight = height;
    if (screenImage != nullptr) {
        imageWidth = screenImage->width;
        imageHeight = screenImage->height;
        screenImage->releaseTexture();
        // The old object is still in images or, after its Dispose, in disposedScreen, so one of
        // these two lines destroys it. Its size must be read before that.
        images.erase(screenImage->id);
        disposedScreen.reset();
        screenImage = nullptr;
    }
    if (infra->swapChain() != nullptr) {
        // The chain keeps its old buffers for now, so the GetBuffer below returns one of the old
        // size.
        newScreenWidth = width;
        newScreenHeight = height;
    } else if (auto r = infra->initSwapChain(width, height, device, window); !r) {
        return {nullptr, r};
    }
    ID3D11Texture2D* t = nullptr;
    // GetBuffer adds a reference, and the new image takes it over.
    if (auto r = check(infra->swapChain()->GetBuffer(0, __uuidof(ID3D11Texture2D), reinterpret_cast<void**>(&t)),
                       "directx: IDXGISwapChain::GetBuffer failed: %w");
        !r) {
        return {nullptr, r};
    }
    auto img = std::make_unique<image11>(this, ++nextImageID, imageWidth, imageHeight, true, t);
    screenImage = img.get();
    registerImage(std::move(img));
    return {screenImage, hw::Ok()};
}

// The view is lent to the caller; the image keeps the reference until releaseTexture. A null
// description makes a view of the whole texture in its own format.
hw::Result<ID3D11RenderTargetView*> image11::rtv() {
    if (renderTargetView == nullptr) {
        if (auto r = check(graphics->device->CreateRenderTargetView(texture, nullptr, &renderTargetView),
                           "directx: ID3D11Device::CreateRenderTargetView failed: %w");
            !r) {
            return hw::Fail(r.error());
        }
    }
    return renderTargetView;
}

hw::Result<ID3D11ShaderResourceView*> image11::srv() {
    if (shaderResourceView == nullptr) {
        if (auto r = check(graphics->device->CreateShaderResourceView(texture, nullptr, &shaderResourceView),
                           "directx: ID3D11Device::CreateShaderResourceView failed: %w");
            !r) {
            return hw::Fail(r.error());
        }
    }
    return shaderResourceView;
}

// Calling it again on a disposed screen image finds no entry and returns. For other images the
// object is gone after the first call, so the caller must drop its pointer.
void image11::Dispose() {
    releaseTexture();
    auto it = graphics->images.find(id);
    if (it == graphics->images.end()) return;
    // The driver still reads the screen image's size after its disposal:
    // it stays alive, without its texture, until the next screen image.
    if (this == graphics->screenImage) graphics->disposedScreen = std::move(it->second);
    graphics->images.erase(it);  // destroys a non-screen image
}

hw::Result<void> image11::ReadPixels(std::span<const gd::PixelsArgs> args) {
    Rectangle u = regionsUnion(args);
    // Nothing to read: the callers' buffers stay as they are.
    if (u.Empty()) return hw::Ok();
    // The image's texture cannot be mapped by the CPU, so the pixels go through a staging copy.
    // One copy of the union serves all regions: a 3 x 2 region and a 1 x 1 region inside it need a
    // single 3 x 2 texture. Regions far apart also copy what lies between them.
    D3D11_TEXTURE2D_DESC d{};
    d.Width = static_cast<UINT>(u.Dx());
    d.Height = static_cast<UINT>(u.Dy());
    d.MipLevels = 0;
    d.ArraySize = 1;
    d.Format = DXGI_FORMAT_R8G8B8A8_UNORM;
    d.SampleDesc.Count = 1;
    d.Usage = D3D11_USAGE_STAGING;
    d.CPUAccessFlags = D3D11_CPU_ACCESS_READ;
    ID3D11Texture2D* staging = nullptr;
    if (auto r = check(graphics->device->CreateTexture2D(&d, nullptr, &staging),
                       "directx: ID3D11Device::CreateTexture2D failed: %w");
        !r) {
        return r;
    }
    // The box excludes its right, bottom and back edges. A 2D texture needs front 0 and back 1,
    // since a box with equal front and back is empty and copies nothing.
    D3D11_BOX box{static_cast<UINT>(u.Min.X), static_cast<UINT>(u.Min.Y), 0, static_cast<UINT>(u.Max.X),
                  static_cast<UINT>(u.Max.Y), 1};
    auto* ctx = graphics->deviceContext;
    ctx->CopySubresourceRegion(staging, 0, 0, 0, 0, texture, 0, &box);
    D3D11_MAPPED_SUBRESOURCE m{};
    // This waits until the GPU has finished the copy and the earlier draws into the image.
    auto r = check(ctx->Map(staging, 0, D3D11_MAP_READ, 0, &m), "directx: ID3D11DeviceContext::Map failed: %w");
    if (r) {
        // Mapped rows may be padded, so the row pitch goes along and is not assumed to be the
        // width times 4.
        copyMappedPixels(args, u, static_cast<const std::uint8_t*>(m.pData), m.RowPitch);
        ctx->Unmap(staging, 0);
    }
    // Reached after a failed Map too, so the staging texture does not leak; r then carries the
    // error.
    release(staging);
    return r;
}

hw::Result<void> image11::WritePixels(std::span<const gd::PixelsArgs> args) {
    for (const auto& a : args) {
        if (a.Pixels.empty()) hw::panicf("directx: len(pixels) must not be 0");
        D3D11_BOX box{static_cast<UINT>(a.Region.Min.X), static_cast<UINT>(a.Region.Min.Y), 0,
                      static_cast<UINT>(a.Region.Max.X), static_cast<UINT>(a.Region.Max.Y), 1};
        // Rows are read as tightly packed, 4 bytes a pixel: a region from x = 14 to 17 has a pitch
        // of 12. Pixels must hold Dx * Dy * 4 bytes. The data is copied before the call returns,
        // so the caller may reuse its memory.
        graphics->deviceContext->UpdateSubresource(texture, 0, &box, a.Pixels.data(),
                                                   static_cast<UINT>(a.Region.Dx() * 4), 0);
    }
    return hw::Ok();
}

// ---- shaders ----

std::pair<gd::Shader*, hw::Result<void>> graphics11::NewShader(const gd::ProgramPtr& program) {
    // Only bytecode is made here; an error in creating the device's shader objects appears at the
    // first draw.
    auto blobs = compileShader(vertexShaders, *program);
    if (!blobs) return {nullptr, hw::Fail(blobs.error())};
    gd::ShaderID id = ++nextShaderID;
    auto s = std::make_unique<shader11>(this, id, program->Uniforms, shaderir::hlsl::UniformVariableOffsetsInDwords(*program),
                                        *blobs);
    if (shaders.count(id)) hw::panicf("directx: shader ID %d was already registered", id);
    shader11* raw = s.get();
    shaders.emplace(id, std::move(s));
    return {raw, hw::Ok()};
}

void shader11::Dispose() {
    release(pixelShaderBlob);
    // The vertex blob comes out of the vertexShaders cache, so it goes back through that cache and
    // not through a plain release.
    releaseVertexBlob(graphics->vertexShaders, vertexShaderBlob);
    release(inputLayoutObject);
    release(vertexShader);
    release(pixelShader);
    release(constantBuffer);
    graphics->shaders.erase(id);  // destroys this
}

// Creates what is still missing and binds it. Objects made before a failure are kept, and the next
// call goes on from there.
hw::Result<void> shader11::use(std::span<const std::uint32_t> uniforms, const std::array<image11*, 4>& srcs) {
    auto* dev = graphics->device;
    auto* ctx = graphics->deviceContext;
    if (vertexShader == nullptr) {
        if (auto r = check(dev->CreateVertexShader(vertexShaderBlob->GetBufferPointer(),
                                                   vertexShaderBlob->GetBufferSize(), nullptr, &vertexShader),
                           "directx: ID3D11Device::CreateVertexShader failed: %w");
            !r) {
            return r;
        }
    }
    ctx->VSSetShader(vertexShader, nullptr, 0);
    if (pixelShader == nullptr) {
        if (auto r = check(dev->CreatePixelShader(pixelShaderBlob->GetBufferPointer(), pixelShaderBlob->GetBufferSize(),
                                                  nullptr, &pixelShader),
                           "directx: ID3D11Device::CreatePixelShader failed: %w");
            !r) {
            return r;
        }
    }
    ctx->PSSetShader(pixelShader, nullptr, 0);
    if (inputLayoutObject == nullptr) {
        if (auto r = check(dev->CreateInputLayout(inputLayout, static_cast<UINT>(std::size(inputLayout)),
                                                  vertexShaderBlob->GetBufferPointer(),
                                                  vertexShaderBlob->GetBufferSize(), &inputLayoutObject),
                           "directx: ID3D11Device::CreateInputLayout failed: %w");
            !r) {
            return r;
        }
    }
    ctx->IASetInputLayout(inputLayoutObject);
    if (constantBuffer == nullptr) {
        D3D11_BUFFER_DESC d{};
        // Direct3D 11 wants constant buffers in multiples of 16 bytes, and the size comes in
        // 4-byte units. For example 46 units are 184 bytes, and (184 + 15) / 16 * 16 gives 192.
        d.ByteWidth = static_cast<UINT>((constantBufferSize(uniformTypes, uniformOffsets) * 4 + 15) / 16 * 16);
        d.Usage = D3D11_USAGE_DYNAMIC;
        d.BindFlags = D3D11_BIND_CONSTANT_BUFFER;
        d.CPUAccessFlags = D3D11_CPU_ACCESS_WRITE;
        auto b = _CreateBuffer(dev, d);
        if (!b) return hw::Fail(b.error());
        constantBuffer = *b;
    }
    ctx->VSSetConstantBuffers(0, 1, &constantBuffer);
    ctx->PSSetConstantBuffers(0, 1, &constantBuffer);
    tmpUniforms.clear();
    appendAdjustedUniforms(tmpUniforms, uniformTypes, uniformOffsets, uniforms);
    // The adjusted uniforms must not be longer than the buffer sized above from the same types and
    // offsets.
    if (auto r = graphics->fillBuffer(constantBuffer, tmpUniforms.data(), tmpUniforms.size() * 4); !r) return r;

    // Slots without a source stay null but are bound all the same, so no view from another draw
    // remains in them.
    std::array<ID3D11ShaderResourceView*, 4> views{};
    for (std::size_t i = 0; i < srcs.size(); ++i) {
        if (srcs[i] == nullptr) continue;
        auto v = srcs[i]->srv();
        if (!v) return hw::Fail(v.error());
        views[i] = *v;
    }
    ctx->PSSetShaderResources(0, static_cast<UINT>(views.size()), views.data());
    return hw::Ok();
}

// ---- draws ----

hw::Result<ID3D11BlendState*> graphics11::blendState(gd::Blend b) {
    blendStateKey key{b, 15};
    if (auto it = blendStates.find(key); it != blendStates.end()) return it->second;
    D3D11_BLEND_DESC d{};
    fillBlend(d.RenderTarget[0], b);
    ID3D11BlendState* s = nullptr;
    if (auto r = check(device->CreateBlendState(&d, &s), "directx: ID3D11Device::CreateBlendState failed: %w"); !r) {
        return hw::Fail(r.error());
    }
    // The map holds the reference and callers only borrow the state, so they must not release it.
    blendStates.emplace(key, s);
    return s;
}

hw::Result<void> graphics11::DrawTriangles(gd::ImageID dst, const std::array<gd::ImageID, 4>& srcs,
                                           gd::ShaderID shader, std::span<const gd::DstRegion> dstRegions,
                                           std::int64_t indexOffset, gd::Blend blend,
                                           std::span<const std::uint32_t> uniforms, gd::VertexRun run) {
    // An image may be the target of one draw and a source of the next. Direct3D 11 does not let a
    // texture be bound as both and puts null in place of the view, so the old target and sources
    // are unbound before new ones are set.
    ID3D11RenderTargetView* noTarget = nullptr;
    deviceContext->OMSetRenderTargets(1, &noTarget, nullptr);
    std::array<ID3D11ShaderResourceView*, 4> noViews{};
    deviceContext->PSSetShaderResources(0, 4, noViews.data());

    // dst must be the ID of a registered image. A source may be 0, which gives null and an empty
    // slot.
    image11* d = image(dst);
    std::array<image11*, 4> sources{};
    for (std::size_t i = 0; i < srcs.size(); ++i) sources[i] = image(srcs[i]);

    auto [vw, vh] = d->viewportSize();
    if (vw <= 0 || vh <= 0) hw::panicf("graphics: x must be positive");
    D3D11_VIEWPORT vp{0, 0, static_cast<float>(vw), static_cast<float>(vh), 0, 1};
    deviceContext->RSSetViewports(1, &vp);
    auto rtv = d->rtv();
    if (!rtv) return hw::Fail(rtv.error());
    ID3D11RenderTargetView* target = *rtv;
    deviceContext->OMSetRenderTargets(1, &target, nullptr);

    // An unknown shader ID makes at() throw.
    if (auto r = shaders.at(shader)->use(uniforms, sources); !r) return r;
    auto bs = blendState(blend);
    if (!bs) return hw::Fail(bs.error());
    deviceContext->OMSetBlendState(*bs, nullptr, 0xFFFFFFFFu);

    // Indices of the short run count from that run's own start, and DrawIndexed adds base to each.
    // It is measured in whole 48-byte vertices, not in floats or bytes.
    const INT base = run == gd::VertexRun::Short ? static_cast<INT>(shortBase) : 0;
    // The regions use consecutive pieces of the index buffer: with indexOffset 6 and two regions
    // of 6 indices each, the draws start at 6 and 12. The offset must therefore advance by every
    // region's count.
    std::int64_t offset = indexOffset;
    for (const auto& region : dstRegions) {
        D3D11_RECT rect{region.Region.Min.X, region.Region.Min.Y, region.Region.Max.X, region.Region.Max.Y};
        deviceContext->RSSetScissorRects(1, &rect);
        deviceContext->DrawIndexed(static_cast<UINT>(region.IndexCount), static_cast<UINT>(offset), base);
        offset += region.IndexCount;
    }
    return hw::Ok();
}

hw::Result<void> graphics11::End(bool present) {
    // The draws have already gone to the immediate context, so there is nothing to hand over
    // without a present.
    if (!present) return hw::Ok();
    // The finished frame was drawn at the old size and is shown before the buffers change.
    if (auto r = infra->present(vsyncEnabled); !r) return r;
    if (newScreenWidth != 0 && newScreenHeight != 0) {
        // Every reference to the back buffers goes before the resize.
        if (screenImage != nullptr) screenImage->releaseTexture();
        // The context itself holds the last render target, and ResizeBuffers fails while any
        // reference to a back buffer is left.
        deviceContext->OMSetRenderTargets(0, nullptr, nullptr);
        if (auto r = infra->resizeSwapChain(newScreenWidth, newScreenHeight); !r) return r;
        if (screenImage != nullptr) {
            ID3D11Texture2D* t = nullptr;
            if (auto r =
                    check(infra->swapChain()->GetBuffer(0, __uuidof(ID3D11Texture2D), reinterpret_cast<void**>(&t)),
                          "directx: IDXGISwapChain::GetBuffer failed: %w");
                !r) {
                return r;
            }
            // The image object stays the same, so pointers and IDs held by callers remain good.
            // Its views were released above and are made anew from this texture at the next draw.
            screenImage->texture = t;
            screenImage->width = newScreenWidth;
            screenImage->height = newScreenHeight;
        }
        // Cleared only when all steps have worked, so after an error the next End(true) tries the
        // resize again.
        newScreenWidth = newScreenHeight = 0;
    }
    return hw::Ok();
}

}  // namespace

// Reads the size from the swap chain itself, not from the screen image. Another kind of driver, or
// one without a chain yet, gives the same error.
hw::Result<std::pair<int, int>> swapChainSize11(gd::Graphics& g) {
    auto* d = dynamic_cast<graphics11*>(&g);
    IDXGISwapChain* sc = d != nullptr ? d->infra->swapChain() : nullptr;
    if (sc == nullptr) return hw::Fail(hw::Error("directx: swap chain must be initialized at GetDesc, but is not"));
    DXGI_SWAP_CHAIN_DESC desc{};
    if (auto r = check(sc->GetDesc(&desc), "directx: IDXGISwapChain::GetDesc failed: %w"); !r)
        return hw::Fail(r.error());
    return std::pair(static_cast<int>(desc.BufferDesc.Width), static_cast<int>(desc.BufferDesc.Height));
}

hw::Result<std::unique_ptr<gd::Graphics>> newGraphics11(bool warp, bool debug) {
    // If init fails, g is destroyed here, which releases what had been created.
    auto g = std::make_unique<graphics11>();
    if (auto r = g->init(warp, debug); !r) return hw::Fail(r.error());
    return std::unique_ptr<gd::Graphics>(std::move(g));
}

const hw::Result<void>& compilerProbe() {
    // A function-local static runs the compile once, even with several threads, and keeps the
    // outcome, a failure included, for the life of the process.
    static const hw::Result<void> result = []() -> hw::Result<void> {
        auto p = graphics::CompileShader(
            builtinshader::ShaderSource(builtinshader::FilterNearest, builtinshader::AddressUnsafe, false));
        if (!p) return hw::Fail(p.error());
        // A cache of its own: the probe needs no driver or device, and both blobs are released
        // before it ends.
        vertexShaderCache cache;
        auto c = compileShader(cache, **p);
        if (!c) return hw::Fail(c.error());
        release(c->pixel);
        releaseVertexBlob(cache, c->vertex);
        return hw::Ok();
    }();
    return result;
}

hw::Result<std::unique_ptr<gd::Graphics>> NewGraphics() {
    // Checked before the probe, which needs the compiler, so that a missing one is reported with
    // its own message.
    if (d3dCompileProc() == nullptr) return hw::Fail(hw::Error(compilerMissing));
    // A compiler that loads but cannot compile the engine's programs (Wine's
    // d3dcompiler_47 calls no user-defined functions) leaves Direct3D unable
    // to draw anything: the driver is not made, so the automatic choice goes
    // on to OpenGL instead of failing at the first frame.
    if (const auto& probe = compilerProbe(); !probe) {
        return hw::Fail(hw::Errorf("directx: the HLSL compiler cannot compile the engine's shaders: %w", probe.error()));
    }
    options o = readOptions([](const char* name) {
        const char* v = std::getenv(name);
        // getenv returns null for an unset name, and a std::string must not be built from null.
        return std::string(v != nullptr ? v : "");
    });
    switch (o.version) {
        case 11: return newGraphics11(o.warp, o.debug);
        case 12: return newGraphics12(o.warp, o.debug, o.featureLevel);
        default: hw::panicf("directx: unexpected DirectX version: %d", o.version);
    }
}

}  // namespace drovik::directx
