// The Direct3D 12 driver: one direct queue, a draw list and a copy list
// re-recorded every flush, two frames in flight fenced per swap-chain
// buffer, and pooled upload buffers for each batch's vertices and indices.

#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "fork/drovik/internal/graphicsdriver/directx/graphics12_win32.hpp"
#include "fork/drovik/internal/winsys/platform_win32.hpp"
#include "internal/core/format.hpp"
#include "internal/core/panic.hpp"

namespace drovik::directx {

// Direct3D 12 wants a buffer described as one row of unknown format in row-major layout, so only
// the width carries the size. The caller owns the returned resource.
hw::Result<ID3D12Resource*> createBuffer(ID3D12Device* device, std::uint64_t size, D3D12_HEAP_TYPE heap) {
    D3D12_HEAP_PROPERTIES props{heap, D3D12_CPU_PAGE_PROPERTY_UNKNOWN, D3D12_MEMORY_POOL_UNKNOWN, 1, 1};
    D3D12_RESOURCE_DESC d{};
    d.Dimension = D3D12_RESOURCE_DIMENSION_BUFFER;
    d.Width = size;
    d.Height = 1;
    d.DepthOrArraySize = 1;
    d.MipLevels = 1;
    d.Format = DXGI_FORMAT_UNKNOWN;
    d.SampleDesc = {1, 0};
    d.Layout = D3D12_TEXTURE_LAYOUT_ROW_MAJOR;
    // The heap dictates the state: an UPLOAD buffer has to start and stay in GENERIC_READ and a
    // READBACK buffer in COPY_DEST, so neither may be moved to another state by a barrier.
    auto state = heap == D3D12_HEAP_TYPE_READBACK ? D3D12_RESOURCE_STATE_COPY_DEST : D3D12_RESOURCE_STATE_GENERIC_READ;
    return _CreateCommittedResource(device, props, D3D12_HEAP_FLAG_NONE, d, state, nullptr);
}

// ---- creation ----

graphics12::~graphics12() {
    // Nothing may be released while the GPU still reads it.
    if (commandQueue != nullptr && fenceWaitEvent != nullptr && fences[frameIndex] != nullptr) {
        (void)waitForCommandQueue();
    }
    // The registries are emptied by hand because C++ destroys members only after this body, when
    // the device reference is already gone.
    for (int i = 0; i < frameCount12; ++i) releaseResources(i);
    images.clear();
    screenImage = nullptr;
    shaders.clear();
    for (int i = 0; i < frameCount12; ++i) resetVerticesAndIndices(i, true);
    pipelines.release();
    releaseMembers();
    if (infra) infra->release();
    release(device);
    release(debug);
}

// The debug layer has to be enabled before the device is created, or it would not apply to it. A
// failure up to initializeMembers is undone through fail.
hw::Result<void> graphics12::initializeDesktop(bool warp, bool useDebug, std::uint32_t featureLevel) {
    if (auto r = loadD3D12(); !r) return r;
    if (useDebug) {
        auto d = _D3D12GetDebugInterface();
        if (!d) return hw::Fail(d.error());
        debug = *d;
        debug->EnableDebugLayer();
    }
    auto fail = [&](hw::Error e) -> hw::Result<void> {
        if (infra) infra->release();
        infra.reset();
        release(device);
        release(debug);
        return hw::Fail(std::move(e));
    };
    auto factory = _CreateDXGIFactory();
    if (!factory) return fail(factory.error());
    auto in = graphicsInfra::make(*factory);
    if (!in) return fail(in.error());
    infra = std::move(*in);

    std::vector<IDXGIAdapter1*> adapters;
    auto listed = infra->appendAdapters(adapters, warp);
    const auto level = static_cast<D3D_FEATURE_LEVEL>(featureLevel);
    IDXGIAdapter1* chosen = nullptr;
    if (listed) {
        if (warp) {
            if (!adapters.empty()) chosen = adapters.front();
        } else {
            for (IDXGIAdapter1* a : adapters) {
                DXGI_ADAPTER_DESC1 desc{};
                if (a->GetDesc1(&desc) != 0 || (desc.Flags & DXGI_ADAPTER_FLAG_SOFTWARE) != 0) continue;
                // This trial call, with false, only decides whether the adapter reaches the
                // feature level, and its result is dropped. The first adapter that passes wins;
                // the later call with true yields the device that is kept.
                if (_D3D12CreateDevice(a, level, false)) {
                    chosen = a;
                    break;
                }
            }
        }
    }
    // The preset error is what the caller gets if no adapter was chosen, for instance when the
    // list holds nothing but software adapters and warp is off. A failure to list the adapters is
    // reported ahead of it.
    hw::Result<ID3D12Device*> dev = hw::Fail(hw::Error("directx: DirectX 12 is not supported"));
    if (chosen != nullptr) dev = _D3D12CreateDevice(chosen, level, true);
    // This must follow the device creation, because chosen points at one of these adapters. It
    // also comes before the error returns, so the adapters are released on those paths too.
    for (IDXGIAdapter1*& a : adapters) release(a);
    if (!listed) return fail(listed.error());
    if (!dev) return fail(dev.error());
    device = *dev;

    if (auto r = initializeMembers(); !r) return fail(r.error());
    // A one-pixel image shows at start-up whether the device can create textures. It uses up image
    // ID 1, so the first image a caller gets has ID 2. Here err is a result, so !err means
    // failure.
    auto [probe, err] = NewImage(1, 1);
    if (!err) return hw::Fail(err.error());
    probe->Dispose();
    return hw::Ok();
}

hw::Result<void> graphics12::initializeMembers() {
    auto fail = [&](hw::Error e) -> hw::Result<void> {
        releaseMembers();
        return hw::Fail(std::move(e));
    };
    // Flags of 0 make an auto-reset event that starts unsignalled: a finished wait resets it, so
    // it serves the next wait without a ResetEvent call.
    fenceWaitEvent = ::CreateEventExW(nullptr, nullptr, 0, SYNCHRONIZE | EVENT_MODIFY_STATE);
    if (fenceWaitEvent == nullptr) {
        return fail(hw::Errorf("directx: CreateEvent failed: %w", winsys::win32::lastError(::GetLastError())));
    }
    D3D12_COMMAND_QUEUE_DESC qd{};
    auto q = _CreateCommandQueue(device, qd);
    if (!q) return fail(q.error());
    commandQueue = *q;
    for (int i = 0; i < frameCount12; ++i) {
        auto d = _CreateCommandAllocator(device, D3D12_COMMAND_LIST_TYPE_DIRECT);
        if (!d) return fail(d.error());
        drawCommandAllocators[i] = *d;
        auto c = _CreateCommandAllocator(device, D3D12_COMMAND_LIST_TYPE_DIRECT);
        if (!c) return fail(c.error());
        copyCommandAllocators[i] = *c;
    }
    for (int i = 0; i < frameCount12; ++i) {
        auto f = _CreateFence(device, 0, D3D12_FENCE_FLAG_NONE);
        if (!f) return fail(f.error());
        fences[i] = *f;
    }
    for (auto [list, allocator] : {std::pair{&drawCommandList, drawCommandAllocators[0]},
                                   std::pair{&copyCommandList, copyCommandAllocators[0]}}) {
        auto l = _CreateCommandList(device, 0, D3D12_COMMAND_LIST_TYPE_DIRECT, allocator, nullptr);
        if (!l) return fail(l.error());
        *list = *l;
    }
    // Direct3D 12 creates a list in the recording state, but Begin resets both lists, which is
    // allowed only for a closed list.
    for (ID3D12GraphicsCommandList* list : {drawCommandList, copyCommandList}) {
        if (auto r = _Close(list); !r) return fail(r.error());
    }
    D3D12_DESCRIPTOR_HEAP_DESC hd{D3D12_DESCRIPTOR_HEAP_TYPE_RTV, frameCount12, D3D12_DESCRIPTOR_HEAP_FLAG_NONE, 0};
    auto h = _CreateDescriptorHeap(device, hd);
    if (!h) return fail(h.error());
    rtvDescriptorHeap = *h;
    rtvDescriptorSize = device->GetDescriptorHandleIncrementSize(D3D12_DESCRIPTOR_HEAP_TYPE_RTV);
    if (auto r = pipelines.initialize(device); !r) return fail(r.error());
    const char* local = std::getenv("LocalAppData");
    // With LocalAppData unset or empty, InitPSOCache is not called and start-up still succeeds.
    if (local != nullptr && *local != '\0') {
        pipelines.cache.InitPSOCache((std::filesystem::path(local) / "d3d12_pso_cache.bin").string());
    }
    return hw::Ok();
}

// This runs from a failed initializeMembers and again from the destructor, so it must cope with a
// second call; that is why the event handle is nulled after closing.
void graphics12::releaseMembers() {
    release(rtvDescriptorHeap);
    release(copyCommandList);
    release(drawCommandList);
    for (auto& f : fences) release(f);
    for (auto& a : copyCommandAllocators) release(a);
    for (auto& a : drawCommandAllocators) release(a);
    for (auto& r : renderTargets) release(r);
    release(commandQueue);
    if (fenceWaitEvent != nullptr) {
        ::CloseHandle(fenceWaitEvent);
        fenceWaitEvent = nullptr;
    }
}

// ---- frames ----

hw::Result<void> graphics12::Begin() {
    // After an End without presentation the index is unchanged and the GPU may still run commands
    // held in these allocators, so they must not be reset. Only the lists are reopened, and they
    // record behind the earlier commands. After a present, moveToNextFrame has already waited for
    // this frame's fence.
    if (frameIndex != prevBeginFrameIndex) {
        if (auto r = _Reset(drawCommandAllocators[frameIndex]); !r) return r;
        if (auto r = _Reset(copyCommandAllocators[frameIndex]); !r) return r;
    }
    prevBeginFrameIndex = frameIndex;
    if (auto r = _Reset(drawCommandList, drawCommandAllocators[frameIndex], nullptr); !r) return r;
    return _Reset(copyCommandList, copyCommandAllocators[frameIndex], nullptr);
}

// Submits the list, blocks until the GPU is through, then resets allocator and list in that order,
// so the list comes back open and empty. Resetting the allocator is allowed only because the wait
// covers everything on the queue, including earlier lists recorded from the same allocator.
hw::Result<void> graphics12::executeAndWait(ID3D12GraphicsCommandList* list, ID3D12CommandAllocator* allocator) {
    if (auto r = _Close(list); !r) return r;
    ID3D12CommandList* lists[] = {list};
    commandQueue->ExecuteCommandLists(1, lists);
    if (auto r = waitForCommandQueue(); !r) return r;
    if (auto r = _Reset(allocator); !r) return r;
    return _Reset(list, allocator, nullptr);
}

// With nothing recorded since the last flush this returns without touching the GPU. Staging
// buffers are dropped only after the wait, since the copies read from them.
hw::Result<void> graphics12::flushCommandList(ID3D12GraphicsCommandList* list) {
    const bool copy = list == copyCommandList;
    bool& need = copy ? needFlushCopyCommandList : needFlushDrawCommandList;
    if (!need) return hw::Ok();
    need = false;
    auto* allocator = copy ? copyCommandAllocators[frameIndex] : drawCommandAllocators[frameIndex];
    if (auto r = executeAndWait(list, allocator); !r) return r;
    if (copy) {
        for (auto& [id, img] : images) img->releaseUploadingStagingBuffers();
    }
    return hw::Ok();
}

// Signals the current frame's fence behind everything already submitted and sleeps until it is
// reached. As there is one queue, this also covers the other frame's work. The value must rise
// first: with 4 stored, the call waits for 5, whereas waiting for 4 again could return at once.
hw::Result<void> graphics12::waitForCommandQueue() {
    const std::uint64_t v = ++fenceValues[frameIndex];
    if (auto r = _Signal(commandQueue, fences[frameIndex], v); !r) return r;
    if (auto r = _SetEventOnCompletion(fences[frameIndex], v, fenceWaitEvent); !r) return r;
    ::WaitForSingleObjectEx(fenceWaitEvent, INFINITE, FALSE);
    return hw::Ok();
}

hw::Result<void> graphics12::readFrameIndex() {
    auto i = infra->currentBackBufferIndex();
    if (!i) return hw::Fail(i.error());
    frameIndex = static_cast<int>(*i) % frameCount12;
    return hw::Ok();
}

// Marks the end of the presented frame, then waits only for the frame it enters, so the CPU can
// run ahead. From zeros, presenting frame 0 signals 1 on its fence; frame 1 has completed 0 and
// expects 0, so nothing waits. Presenting frame 1 leads back to frame 0, which waits unless its
// fence has reached 1.
hw::Result<void> graphics12::moveToNextFrame() {
    const std::uint64_t v = ++fenceValues[frameIndex];
    if (auto r = _Signal(commandQueue, fences[frameIndex], v); !r) return r;
    if (auto r = readFrameIndex(); !r) return r;
    if (fences[frameIndex]->GetCompletedValue() < fenceValues[frameIndex]) {
        if (auto r = _SetEventOnCompletion(fences[frameIndex], fenceValues[frameIndex], fenceWaitEvent); !r) return r;
        ::WaitForSingleObjectEx(fenceWaitEvent, INFINITE, FALSE);
    }
    return hw::Ok();
}

// Destroys what was disposed while this frame was current, so the caller must have waited for that
// frame's work first.
void graphics12::releaseResources(int index) {
    disposedImages[index].clear();   // their destructors release the textures
    disposedShaders[index].clear();  // and the blobs and pipeline states
}

// Rewinds both pools so that their slots are handed out again. The buffers stay for reuse unless
// releaseBuffers is set.
void graphics12::resetVerticesAndIndices(int index, bool releaseBuffers) {
    if (releaseBuffers) {
        for (auto& s : vertices[index].all()) s.release();
        for (auto& s : indices[index].all()) s.release();
    }
    vertices[index].reset();
    indices[index].reset();
}

// Uploads are submitted before draws, so the draws see the pixels written for them. Without
// presentation the frame index stays, and more Begin and End pairs may follow in the same frame.
hw::Result<void> graphics12::End(bool present) {
    // The flush leaves the copy list open whether or not it had work, so it is closed separately
    // to let the next Begin reset it.
    if (auto r = flushCommandList(copyCommandList); !r) return r;
    if (auto r = _Close(copyCommandList); !r) return r;
    // The back buffer has to be in the present state when it is presented, so this barrier must
    // come last on the draw list.
    if (present && screenImage != nullptr) {
        if (auto b = screenImage->transiteState(statePresent)) drawCommandList->ResourceBarrier(1, &*b);
    }
    if (auto r = _Close(drawCommandList); !r) return r;
    ID3D12CommandList* lists[] = {drawCommandList};
    commandQueue->ExecuteCommandLists(1, lists);
    needFlushDrawCommandList = false;

    // Ends without presentation do not rewind the pools, so a frame with much off-screen drawing
    // would keep adding upload buffers. At the limit the queue is drained and the buffers are
    // released. The check has to follow the submission, as the recorded draws refer to these
    // buffers.
    if (vertices[frameIndex].size() >= vertexSlotLimit12) {
        if (auto r = waitForCommandQueue(); !r) return r;
        releaseResources(frameIndex);
        resetVerticesAndIndices(frameIndex, true);
    }
    // A frame's constant-buffer slots are free again only once its buffer
    // turn comes back after the fence wait: after an End without
    // presentation the GPU may still read them, so the next draws of the
    // frame go on with the next slots.
    if (present) pipelines.resetConstantBuffers(frameIndex);
    if (present) {
        if (auto r = infra->present(vsyncEnabled); !r) return r;
        // A size noted by updateSwapChain is applied after the present; zero means that none is
        // pending. The screen image takes the new size only once the chain has it. This stays
        // ahead of moveToNextFrame, which reads the buffer index again, since a resize can change
        // it.
        if (newScreenWidth != 0 && newScreenHeight != 0) {
            if (auto r = resizeSwapChainDesktop(newScreenWidth, newScreenHeight); !r) return r;
            if (screenImage != nullptr) {
                screenImage->width = newScreenWidth;
                screenImage->height = newScreenHeight;
            }
            newScreenWidth = newScreenHeight = 0;
        }
        if (auto r = moveToNextFrame(); !r) return r;
        // By now frameIndex names the frame just entered and waited for, so what is freed here
        // dates from its previous turn, not from the frame just presented.
        releaseResources(frameIndex);
        resetVerticesAndIndices(frameIndex, false);
    }
    pipelines.cache.SavePSOCacheIfNeeded();
    return hw::Ok();
}

// ---- vertices ----

hw::Result<resourceWithSize*> graphics12::uploadSlot(slotList<resourceWithSize>& pool, std::uint64_t bytes,
                                                     bool& created) {
    // A call takes a new slot because earlier draws may still read the ones before it. bufferSize
    // rounds up, so 480 bytes give a buffer of 512 and 4800 give 8192. A buffer that is too small
    // is replaced, which is possible at once because slots are rewound only after a fence wait.
    resourceWithSize& slot = pool.next();
    const std::uint32_t size = bufferSize(bytes);
    if (slot.value != nullptr && slot.sizeInBytes < size) slot.release();
    created = false;
    if (slot.value == nullptr) {
        auto b = createBuffer(device, size, D3D12_HEAP_TYPE_UPLOAD);
        if (!b) return hw::Fail(b.error());
        slot.value = *b;
        slot.sizeInBytes = size;
        created = true;
    }
    return &slot;
}

hw::Result<void> graphics12::SetVertices(std::span<const float> vs, std::span<const float> shortVs,
                                         std::span<const std::uint32_t> is) {
    bool vertexCreated = false, indexCreated = false;
    const vertexRuns runs = layOutVertexRuns(vs, shortVs);
    auto v = uploadSlot(vertices[frameIndex], std::uint64_t{4} * runs.floats, vertexCreated);
    if (!v) return hw::Fail(v.error());
    auto i = uploadSlot(indices[frameIndex], std::uint64_t{4} * is.size(), indexCreated);
    // Undoes only what this call made: a buffer that was in the pool before stays there for reuse.
    auto fail = [&](hw::Error e) -> hw::Result<void> {
        if (vertexCreated) (*v)->release();
        if (indexCreated && i) (*i)->release();
        return hw::Fail(std::move(e));
    };
    if (!i) return fail(i.error());
    // The empty read range tells Direct3D that the CPU will not read the mapped memory. Unmap gets
    // null instead, meaning that the whole buffer may have been written.
    const D3D12_RANGE none{0, 0};
    {
        auto m = _Map((*v)->value, 0, &none);
        if (!m) return fail(m.error());
        writeVertexRuns(static_cast<float*>(*m), runs, vs, shortVs);
        (*v)->value->Unmap(0, nullptr);
    }
    {
        auto m = _Map((*i)->value, 0, &none);
        if (!m) return fail(m.error());
        // An empty span may have a null data pointer, which memcpy must not be given even for zero
        // bytes.
        if (!is.empty()) std::memcpy(*m, is.data(), is.size_bytes());
        (*i)->value->Unmap(0, nullptr);
    }
    // Stored only on success, because the draws up to the next SetVertices find their short run
    // through it.
    shortBase = runs.shortBase;
    return hw::Ok();
}

// ---- draws ----

hw::Result<void> graphics12::DrawTriangles(gd::ImageID dst, const std::array<gd::ImageID, 4>& srcs,
                                           gd::ShaderID shader, std::span<const gd::DstRegion> dstRegions,
                                           std::int64_t indexOffset, gd::Blend blend,
                                           std::span<const std::uint32_t> uniforms, gd::VertexRun run) {
    if (shader == 0) return hw::Fail(hw::Error("directx: shader ID is invalid"));
    // Pixels written so far must reach their textures before this draw samples them.
    if (auto r = flushCommandList(copyCommandList); !r) return r;
    if (pipelines.constantBuffersInUse(frameIndex) + 1 > static_cast<std::size_t>(maxConstantBuffers12)) {
        // Every earlier draw, also those of an End without presentation,
        // must be done before their slots are written again.
        needFlushDrawCommandList = false;
        // The list comes back without its earlier settings, so this must stay ahead of the
        // barriers, render target, viewport and buffer views recorded below.
        if (auto r = executeAndWait(drawCommandList, drawCommandAllocators[frameIndex]); !r) return r;
        pipelines.releaseConstantBuffers(frameIndex);
    }
    auto dit = images.find(dst);
    if (dit == images.end()) return hw::Fail(hw::Errorf("directx: destination image %d is not registered", dst));
    image12* d = dit->second.get();
    auto sit = shaders.find(shader);
    if (sit == shaders.end()) return hw::Fail(hw::Errorf("directx: shader %d is not registered", shader));
    shader12* s = sit->second.get();
    if (vertices[frameIndex].size() == 0) return hw::Fail(hw::Error("directx: no vertices were set for this frame"));

    std::array<D3D12_RESOURCE_BARRIER, 5> barriers{};
    UINT count = 0;
    if (auto b = d->transiteState(stateRenderTarget)) barriers[count++] = *b;
    std::array<image12*, 4> sources{};
    for (std::size_t k = 0; k < srcs.size(); ++k) {
        auto it = images.find(srcs[k]);
        // An unregistered ID leaves the source null instead of failing the draw. Unused sources
        // can thus be passed as 0, an ID that genNextImageID does not hand out.
        if (it == images.end()) continue;
        sources[k] = it->second.get();
        if (auto b = sources[k]->transiteState(statePixelShaderResource)) barriers[count++] = *b;
    }
    if (count != 0) drawCommandList->ResourceBarrier(count, barriers.data());
    if (auto r = d->setAsRenderTarget(drawCommandList, device); !r) return r;

    tmpUniforms.clear();
    appendAdjustedUniforms(tmpUniforms, s->uniformTypes, s->uniformOffsets, uniforms);
    auto [w, h] = d->internalSize();
    needFlushDrawCommandList = true;
    D3D12_VIEWPORT vp{0, 0, static_cast<float>(w), static_cast<float>(h), 0, 1};
    drawCommandList->RSSetViewports(1, &vp);
    drawCommandList->IASetPrimitiveTopology(D3D_PRIMITIVE_TOPOLOGY_TRIANGLELIST);
    const resourceWithSize& vb = vertices[frameIndex].back();
    // A short draw's indices count from the start of the short run.
    const std::uint64_t skip =
        run == gd::VertexRun::Short ? std::uint64_t{shortBase} * std::uint64_t{vertexStride12} : 0;
    // If the short run started at or past the end of the buffer, the subtraction below would give
    // zero or wrap around.
    if (skip >= vb.sizeInBytes) return hw::Fail(hw::Error("directx: no short vertices were set for this frame"));
    D3D12_VERTEX_BUFFER_VIEW vbv{vb.value->GetGPUVirtualAddress() + skip, static_cast<UINT>(vb.sizeInBytes - skip),
                                 vertexStride12};
    drawCommandList->IASetVertexBuffers(0, 1, &vbv);
    const resourceWithSize& ib = indices[frameIndex].back();
    D3D12_INDEX_BUFFER_VIEW ibv{ib.value->GetGPUVirtualAddress(), ib.sizeInBytes, DXGI_FORMAT_R32_UINT};
    drawCommandList->IASetIndexBuffer(&ibv);
    return pipelines.drawTriangles(device, drawCommandList, frameIndex, d->screen, s, dstRegions, sources, tmpUniforms,
                                   blend, indexOffset);
}

// ---- registries ----

namespace {

template <class T, class ID>
void registerObject(std::unordered_map<ID, std::unique_ptr<T>>& m, std::unique_ptr<T> o, const char* duplicate) {
    // With a duplicate ID emplace would insert nothing and the new object would be lost, so this
    // panics. The message needs one %d for the ID.
    if (m.count(o->id)) hw::panicf(duplicate, o->id);
    m.emplace(o->id, std::move(o));
}

// Moves the object to the disposed list, where it waits for its frame's fence.
template <class T, class ID>
void retireObject(std::unordered_map<ID, std::unique_ptr<T>>& m, T* o, std::vector<std::unique_ptr<T>>& disposed) {
    auto it = m.find(o->id);
    if (it == m.end()) return;
    // Ownership moves before the erase; the other way round the object would be destroyed while
    // submitted commands may still use it.
    disposed.push_back(std::move(it->second));
    m.erase(it);
}

}  // namespace

void graphics12::addImage(std::unique_ptr<image12> img) {
    registerObject(images, std::move(img), "directx: image ID %d was already registered");
}

void graphics12::removeImage(image12* img) {
    // screenImage does not own the image, and End reads it, so it must not outlast the
    // registration.
    if (img == screenImage) screenImage = nullptr;
    retireObject(images, img, disposedImages[frameIndex]);
}

void graphics12::addShader(std::unique_ptr<shader12> s) {
    registerObject(shaders, std::move(s), "directx: shader ID %d was already registered");
}

void graphics12::removeShader(shader12* s) { retireObject(shaders, s, disposedShaders[frameIndex]); }

// ---- the screen ----

std::pair<gd::Image*, hw::Result<void>> graphics12::NewScreenFramebufferImage(int width, int height) {
    // A replacement keeps the old size until the next present has resized
    // the swap chain to the size asked for.
    int imageWidth = width, imageHeight = height;
    if (screenImage != nullptr) {
        imageWidth = screenImage->width;
        imageHeight = screenImage->height;
        screenImage->Dispose();
        screenImage = nullptr;
    }
    // The first call creates the swap chain at once, later ones only note the size. On failure the
    // old screen image is already gone.
    if (auto r = updateSwapChain(width, height); !r) return {nullptr, r};
    auto img =
        std::make_unique<image12>(this, genNextImageID(), imageWidth, imageHeight, true, nullptr, statePresent);
    screenImage = img.get();
    addImage(std::move(img));
    return {screenImage, hw::Ok()};
}

hw::Result<void> graphics12::updateSwapChain(int width, int height) {
    if (window == nullptr) return hw::Fail(hw::Error("directx: the window handle is not initialized yet"));
    if (infra->swapChain() == nullptr) return initSwapChainDesktop(width, height);
    newScreenWidth = width;
    newScreenHeight = height;
    return hw::Ok();
}

hw::Result<void> graphics12::initSwapChainDesktop(int width, int height) {
    if (auto r = infra->initSwapChain(width, height, commandQueue, window); !r) return r;
    if (auto r = createRenderTargetViewsDesktop(); !r) return r;
    return readFrameIndex();
}

hw::Result<void> graphics12::createRenderTargetViewsDesktop() {
    auto start = _GetCPUDescriptorHandleForHeapStart(rtvDescriptorHeap);
    if (!start) return hw::Fail(start.error());
    for (int i = 0; i < frameCount12; ++i) {
        ID3D12Resource* r = nullptr;
        if (auto e = check(infra->swapChain()->GetBuffer(static_cast<UINT>(i), __uuidof(ID3D12Resource),
                                                         reinterpret_cast<void**>(&r)),
                           "directx: IDXGISwapChain::GetBuffer failed: %w");
            !e) {
            // GetBuffer adds a reference, so on a failure at buffer i the ones before it are
            // released again.
            for (int k = 0; k < i; ++k) release(renderTargets[k]);
            return e;
        }
        renderTargets[i] = r;
        device->CreateRenderTargetView(r, nullptr, offset(*start, static_cast<std::uint64_t>(i), rtvDescriptorSize));
    }
    return hw::Ok();
}

hw::Result<void> graphics12::resizeSwapChainDesktop(int width, int height) {
    // A swap chain cannot be resized while its buffers are referenced, so the queue is drained and
    // the references are dropped first. The new views then overwrite the old ones in the same
    // heap.
    if (auto r = waitForCommandQueue(); !r) return r;
    releaseResources(frameIndex);
    for (auto& r : renderTargets) release(r);
    if (auto r = infra->resizeSwapChain(width, height); !r) return r;
    return createRenderTargetViewsDesktop();
}

hw::Result<std::unique_ptr<gd::Graphics>> newGraphics12(bool warp, bool debug, std::uint32_t featureLevel) {
    auto g = std::make_unique<graphics12>();
    // On failure g is destroyed on return, so the destructor must cope with a driver that is only
    // partly built.
    if (auto r = g->initializeDesktop(warp, debug, featureLevel); !r) return hw::Fail(r.error());
    return std::unique_ptr<gd::Graphics>(std::move(g));
}

}  // namespace drovik::directx
