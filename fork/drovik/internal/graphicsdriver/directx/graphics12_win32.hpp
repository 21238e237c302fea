/*
 * Ties the lifetime of GPU objects to the frames that use them. The driver owns images and shaders
 * in maps by ID; a removed one moves to the current frame's disposed list and is destroyed once
 * that frame's fence has been waited for. Vertex, index and constant buffers come from per-frame
 * slot lists under the same rule. A frame runs from Begin through SetVertices and DrawTriangles to
 * End, and frameIndex selects the allocators, fence, pools and disposed lists in use. Images and
 * shaders reach the driver through a plain back pointer, so they must not outlive it.
 */
#pragma once

// The Direct3D 12 driver's objects, shared by its three source files: the
// driver (frames, fences, uploads), its images and its pipeline states.

#include <array>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

#include "fork/drovik/internal/graphicsdriver/directx/api12_win32.hpp"
#include "fork/drovik/internal/graphicsdriver/directx/graphics12.hpp"
#include "fork/drovik/internal/graphicsdriver/directx/pso_cache.hpp"

namespace drovik::directx {

class graphics12;

// There is no destructor, so whoever holds one has to call release() before dropping it. The size
// is the buffer's rounded-up capacity, not the length of the data in it.
struct resourceWithSize {
    ID3D12Resource* value = nullptr;
    std::uint32_t sizeInBytes = 0;
    // Clearing the size along with the pointer lets uploadSlot treat the slot as empty and fill it
    // again.
    void release() {
        directx::release(value);
        sizeInBytes = 0;
    }
};

// A committed buffer: UPLOAD starts readable by the GPU, READBACK as a copy target.
hw::Result<ID3D12Resource*> createBuffer(ID3D12Device* device, std::uint64_t size, D3D12_HEAP_TYPE heap);

class image12 final : public gd::Image {
public:
    image12(graphics12* g, gd::ImageID id, int width, int height, bool screen, ID3D12Resource* texture,
            std::uint32_t state)
        : graphics(g), id(id), width(width), height(height), screen(screen), states(state), texture(texture) {}
    // Frees the GPU objects at once, without a wait. The driver therefore destroys a removed image
    // only through its disposed lists, after the fence.
    ~image12() override {
        disposeImpl();
        releaseUploadingStagingBuffers();
    }

    gd::ImageID ID() const override { return id; }
    void Dispose() override;
    hw::Result<void> ReadPixels(std::span<const gd::PixelsArgs> args) override;
    hw::Result<void> WritePixels(std::span<const gd::PixelsArgs> args) override;

    ID3D12Resource* resource() const;
    std::pair<int, int> internalSize() const;
    // An empty result means that there is no barrier to record. A returned one has to go on the
    // command list before the image is used in the new state.
    std::optional<D3D12_RESOURCE_BARRIER> transiteState(std::uint32_t next);
    hw::Result<void> ensureRenderTargetView(ID3D12Device* device);
    hw::Result<void> setAsRenderTarget(ID3D12GraphicsCommandList* list, ID3D12Device* device);
    void disposeImpl();
    void releaseUploadingStagingBuffers();

    graphics12* graphics;
    gd::ImageID id;
    // For the screen image these can lag behind the size last asked for, until End has resized the
    // swap chain.
    int width, height;
    bool screen;
    trackedState states;
    ID3D12Resource* texture = nullptr;
    ID3D12DescriptorHeap* rtvDescriptorHeap = nullptr;
    // The copy list reads from these buffers, so they must live until its flush has waited for the
    // GPU.
    std::vector<ID3D12Resource*> uploadingStagingBuffers;

private:
    // A staging buffer laid out as the footprint of the transfer's union;
    // no buffer when the union is empty.
    struct transfer {
        ID3D12Resource* buffer = nullptr;
        Rectangle u;
        D3D12_PLACED_SUBRESOURCE_FOOTPRINT layout{};
        std::uint64_t total = 0;
    };
    hw::Result<transfer> prepareTransfer(std::span<const gd::PixelsArgs> args, D3D12_HEAP_TYPE heap);
    int stateEntry() const;
    D3D12_PLACED_SUBRESOURCE_FOOTPRINT footprint(const Rectangle& u, std::uint64_t& total);
};

class shader12 final : public gd::Shader {
public:
    shader12(graphics12* g, gd::ShaderID id, std::vector<shaderir::Type> types, std::vector<int> offsets,
             compiledShader blobs)
        : graphics(g), id(id), uniformTypes(std::move(types)), uniformOffsets(std::move(offsets)),
          vertexShader(blobs.vertex), pixelShader(blobs.pixel) {}
    ~shader12() override { disposeImpl(); }

    gd::ShaderID ID() const override { return id; }
    void Dispose() override;
    void disposeImpl();
    hw::Result<ID3D12PipelineState*> pipelineState(gd::Blend blend, bool screen);

    graphics12* graphics;
    gd::ShaderID id;
    std::vector<shaderir::Type> uniformTypes;
    std::vector<int> uniformOffsets;
    ID3DBlob* vertexShader;
    ID3DBlob* pixelShader;

    // A pipeline state fixes its blending and its target format, so a shader needs one per
    // combination it is drawn with. Fields added here must also go into keyHash, or differing keys
    // would only collide.
    struct key {
        gd::Blend blend;
        bool screen = false;
        friend bool operator==(const key&, const key&) = default;
    };
    struct keyHash {
        std::size_t operator()(const key& k) const;
    };
    std::unordered_map<key, ID3D12PipelineState*, keyHash> pipelineStates;
};

// Root signature, shader-visible heaps, the sampler and the per-draw
// constant buffers.
class pipelineStates {
public:
    // The driver's destructor calls release() while the device still exists, and this runs it a
    // second time, so release() must leave nothing behind to free twice.
    ~pipelineStates() { release(); }
    hw::Result<void> initialize(ID3D12Device* device);
    hw::Result<void> drawTriangles(ID3D12Device* device, ID3D12GraphicsCommandList* list, int frameIndex, bool screen,
                                   shader12* shader, std::span<const gd::DstRegion> dstRegions,
                                   const std::array<image12*, 4>& srcs, std::span<const std::uint32_t> uniforms,
                                   gd::Blend blend, std::int64_t indexOffset);
    hw::Result<ID3D12RootSignature*> ensureRootSignature(ID3D12Device* device);
    hw::Result<ID3D12PipelineState*> newPipelineState(ID3D12Device* device, ID3DBlob* vertexShader,
                                                      ID3DBlob* pixelShader, bool screen, gd::Blend blend);
    void releaseConstantBuffers(int frameIndex);
    // Only rewinds the count and does not wait. The caller must make sure that the slots are not
    // written again before the GPU is done with the frame.
    void resetConstantBuffers(int frameIndex) { constantBuffers[frameIndex].reset(); }
    // DrawTriangles compares this with the limit before it takes another slot.
    std::size_t constantBuffersInUse(int frameIndex) const { return constantBuffers[frameIndex].size(); }
    void release();

    psoCache cache;

private:
    struct constantBuffer {
        ID3D12Resource* buffer = nullptr;
        void* mapped = nullptr;
    };

    ID3D12RootSignature* rootSignature = nullptr;
    ID3D12DescriptorHeap* shaderDescriptorHeap = nullptr;
    std::uint32_t shaderDescriptorSize = 0;
    ID3D12DescriptorHeap* samplerDescriptorHeap = nullptr;
    // The buffer and the address it stays mapped at, per slot.
    std::array<slotList<constantBuffer>, frameCount12> constantBuffers;
};

class graphics12 final : public gd::Graphics, public gd::WindowSetter, public gd::GPUTimer {
public:
    ~graphics12() override;

    hw::Result<void> initializeDesktop(bool warp, bool debug, std::uint32_t featureLevel);

    // This has to be called before NewScreenFramebufferImage, which fails while the window is
    // null.
    void SetWindow(void* w) override { window = static_cast<HWND>(w); }
    double GPUFrameTime() override { return 0; }

    hw::Result<void> Begin() override;
    int ColorSpace() override { return 1; }
    hw::Result<void> DrawTriangles(gd::ImageID dst, const std::array<gd::ImageID, 4>& srcs, gd::ShaderID shader,
                                   std::span<const gd::DstRegion> dstRegions, std::int64_t indexOffset, gd::Blend blend,
                                   std::span<const std::uint32_t> uniforms, gd::VertexRun run) override;
    hw::Result<void> End(bool present) override;
    // There is nothing left to do here, as newGraphics12 hands out a driver only after
    // initializeDesktop has succeeded.
    hw::Result<void> Initialize() override { return hw::Ok(); }
    int MaxImageSize() override { return maxImageSize12; }
    bool NeedsClearingScreen() override { return true; }
    std::pair<gd::Image*, hw::Result<void>> NewImage(int width, int height) override;
    std::pair<gd::Image*, hw::Result<void>> NewScreenFramebufferImage(int width, int height) override;
    std::pair<gd::Shader*, hw::Result<void>> NewShader(const gd::ProgramPtr& program) override;
    void SetTransparent(bool) override {}
    hw::Result<void> SetVertices(std::span<const float> vertices, std::span<const float> shortVertices,
                                 std::span<const std::uint32_t> indices) override;
    void SetVsyncEnabled(bool enabled) override { vsyncEnabled = enabled; }

    // Executes the list and waits for it; the copy list's flush then drops
    // the staging buffers of every image.
    hw::Result<void> flushCommandList(ID3D12GraphicsCommandList* list);
    hw::Result<void> waitForCommandQueue();
    void addImage(std::unique_ptr<image12> img);
    void removeImage(image12* img);
    void addShader(std::unique_ptr<shader12> s);
    void removeShader(shader12* s);
    // Counting up before use makes 1 the first ID, which leaves 0 free to mean no image.
    gd::ImageID genNextImageID() { return ++nextImageID; }
    gd::ShaderID genNextShaderID() { return ++nextShaderID; }

    ID3D12Debug* debug = nullptr;
    ID3D12Device* device = nullptr;
    ID3D12CommandQueue* commandQueue = nullptr;
    ID3D12DescriptorHeap* rtvDescriptorHeap = nullptr;
    std::uint32_t rtvDescriptorSize = 0;
    // These hold references to the swap chain's buffers and must be released before it is resized.
    std::array<ID3D12Resource*, frameCount12> renderTargets{};
    std::array<ID3D12Fence*, frameCount12> fences{};
    // The last value signalled on each frame's fence. It may only grow, since a wait for a value
    // already reached returns at once.
    std::array<std::uint64_t, frameCount12> fenceValues{};
    HANDLE fenceWaitEvent = nullptr;
    // Allocators exist per frame because one cannot be reset while the GPU still runs commands
    // recorded in it.
    std::array<ID3D12CommandAllocator*, frameCount12> drawCommandAllocators{};
    std::array<ID3D12CommandAllocator*, frameCount12> copyCommandAllocators{};
    ID3D12GraphicsCommandList* drawCommandList = nullptr;
    // Set when a draw is recorded and cleared when the list is submitted; flushCommandList does
    // nothing while it is false.
    bool needFlushDrawCommandList = false;
    ID3D12GraphicsCommandList* copyCommandList = nullptr;
    bool needFlushCopyCommandList = false;
    // SetVertices takes one slot from each pool, and a draw uses the last slot of both, so the two
    // must be rewound together.
    std::array<slotList<resourceWithSize>, frameCount12> vertices, indices;
    std::size_t shortBase = 0;  // the short run's first vertex in the last vertex buffer
    std::unique_ptr<graphicsInfra> infra;
    HWND window = nullptr;
    int frameIndex = 0;
    // Lets Begin tell a new frame from a further pass in the same one, where the allocators must
    // not be reset.
    int prevBeginFrameIndex = 0;
    std::unordered_map<gd::ImageID, std::unique_ptr<image12>> images;
    // Points into images without owning; removeImage clears it.
    image12* screenImage = nullptr;
    gd::ImageID nextImageID = 0;
    std::array<std::vector<std::unique_ptr<image12>>, frameCount12> disposedImages;
    std::unordered_map<gd::ShaderID, std::unique_ptr<shader12>> shaders;
    gd::ShaderID nextShaderID = 0;
    std::array<std::vector<std::unique_ptr<shader12>>, frameCount12> disposedShaders;
    vertexShaderCache vertexShaders;
    // Scratch space, cleared and refilled by each draw, which saves an allocation per draw.
    std::vector<std::uint32_t> tmpUniforms;
    bool vsyncEnabled = true;
    // The size waiting for the next present; 0 means that no resize is pending.
    int newScreenWidth = 0, newScreenHeight = 0;
    pipelineStates pipelines;

private:
    hw::Result<void> initializeMembers();
    void releaseMembers();
    hw::Result<void> updateSwapChain(int width, int height);
    hw::Result<void> initSwapChainDesktop(int width, int height);
    hw::Result<void> createRenderTargetViewsDesktop();
    hw::Result<void> resizeSwapChainDesktop(int width, int height);
    hw::Result<void> moveToNextFrame();
    hw::Result<void> readFrameIndex();
    hw::Result<void> executeAndWait(ID3D12GraphicsCommandList* list, ID3D12CommandAllocator* allocator);
    void releaseResources(int index);
    void resetVerticesAndIndices(int index, bool release);
    hw::Result<resourceWithSize*> uploadSlot(slotList<resourceWithSize>& pool, std::uint64_t bytes, bool& created);
};

}  // namespace drovik::directx
