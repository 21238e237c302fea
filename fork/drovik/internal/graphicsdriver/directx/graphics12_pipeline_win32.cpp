// The shading half of the Direct3D 12 driver: shaders, the pipeline states
// made from them per blend and target, and what one draw binds.

#include <cfloat>
#include <cstring>

#include "fork/drovik/internal/graphicsdriver/directx/graphics12_win32.hpp"
#include "fork/drovik/internal/shaderir/hlsl/hlsl.hpp"
#include "internal/core/format.hpp"

namespace drovik::directx {
namespace {

// The order and formats must match the vertex data: with appended offsets the elements start at
// bytes 0, 8, 16 and 32 and end at 48, which is vertexStride12. The two COLOR entries differ by
// semantic index.
const D3D12_INPUT_ELEMENT_DESC inputLayout[] = {
    {"POSITION", 0, DXGI_FORMAT_R32G32_FLOAT, 0, D3D12_APPEND_ALIGNED_ELEMENT,
     D3D12_INPUT_CLASSIFICATION_PER_VERTEX_DATA, 0},
    {"TEXCOORD", 0, DXGI_FORMAT_R32G32_FLOAT, 0, D3D12_APPEND_ALIGNED_ELEMENT,
     D3D12_INPUT_CLASSIFICATION_PER_VERTEX_DATA, 0},
    {"COLOR", 0, DXGI_FORMAT_R32G32B32A32_FLOAT, 0, D3D12_APPEND_ALIGNED_ELEMENT,
     D3D12_INPUT_CLASSIFICATION_PER_VERTEX_DATA, 0},
    {"COLOR", 1, DXGI_FORMAT_R32G32B32A32_FLOAT, 0, D3D12_APPEND_ALIGNED_ELEMENT,
     D3D12_INPUT_CLASSIFICATION_PER_VERTEX_DATA, 0},
};

// The span borrows the blob's memory, so the blob must outlive it.
std::span<const std::uint8_t> bytesOf(ID3DBlob* b) {
    return {static_cast<const std::uint8_t*>(b->GetBufferPointer()), b->GetBufferSize()};
}

}  // namespace

// Packs the six blend fields a byte each into bits 0 to 47 and the screen flag into bit 48, so
// keys that differ in one small field give different words before hashing.
std::size_t shader12::keyHash::operator()(const key& k) const {
    const auto& b = k.blend;
    std::uint64_t v = std::uint64_t{b.BlendFactorSourceRGB} | std::uint64_t{b.BlendFactorSourceAlpha} << 8 |
                      std::uint64_t{b.BlendFactorDestinationRGB} << 16 |
                      std::uint64_t{b.BlendFactorDestinationAlpha} << 24 | std::uint64_t{b.BlendOperationRGB} << 32 |
                      std::uint64_t{b.BlendOperationAlpha} << 40 | std::uint64_t{k.screen} << 48;
    return std::hash<std::uint64_t>{}(v);
}

// ---- shaders ----

std::pair<gd::Shader*, hw::Result<void>> graphics12::NewShader(const gd::ProgramPtr& program) {
    // Nothing is registered when compiling fails. Pipeline states are not made here but at the
    // first draw that needs them, as they also depend on blend and target.
    auto blobs = compileShader(vertexShaders, *program);
    if (!blobs) return {nullptr, hw::Fail(blobs.error())};
    auto s = std::make_unique<shader12>(this, genNextShaderID(), program->Uniforms,
                                        shaderir::hlsl::UniformVariableOffsetsInDwords(*program), *blobs);
    shader12* raw = s.get();
    addShader(std::move(s));
    return {raw, hw::Ok()};
}

void shader12::Dispose() { graphics->removeShader(this); }

void shader12::disposeImpl() {
    // The shader owns each pipeline state it handed out, so the GPU must have finished the draws
    // that use them.
    for (auto& [k, p] : pipelineStates) release(p);
    pipelineStates.clear();
    release(pixelShader);
    // The vertex blob goes back through vertexShaders, the store compileShader was given, instead
    // of being released directly like the pixel shader.
    releaseVertexBlob(graphics->vertexShaders, vertexShader);
}

// Makes a state at its first use and keeps it for later draws. The returned pointer stays the
// shader's, so callers must not release it. A failure is not remembered: the next draw with the
// same key tries again.
hw::Result<ID3D12PipelineState*> shader12::pipelineState(gd::Blend blend, bool screen) {
    const key k{blend, screen};
    if (auto it = pipelineStates.find(k); it != pipelineStates.end()) return it->second;
    auto p = graphics->pipelines.newPipelineState(graphics->device, vertexShader, pixelShader, screen, blend);
    if (!p) return hw::Fail(p.error());
    pipelineStates.emplace(k, *p);
    return *p;
}

// ---- the set ----

hw::Result<void> pipelineStates::initialize(ID3D12Device* device) {
    // The member function release hides the free one of the same name, hence the qualified calls
    // here and below.
    auto fail = [&](hw::Error e) -> hw::Result<void> {
        directx::release(samplerDescriptorHeap);
        directx::release(shaderDescriptorHeap);
        return hw::Fail(std::move(e));
    };
    // One heap serves the draws of both frame indices, 2 * 32 * 5 = 320 descriptors, because a
    // command list can have just one heap of this type bound at a time.
    auto h = _CreateDescriptorHeap(device, {D3D12_DESCRIPTOR_HEAP_TYPE_CBV_SRV_UAV, shaderDescriptorCount12,
                                            D3D12_DESCRIPTOR_HEAP_FLAG_SHADER_VISIBLE, 0});
    if (!h) return fail(h.error());
    shaderDescriptorHeap = *h;
    shaderDescriptorSize = device->GetDescriptorHandleIncrementSize(D3D12_DESCRIPTOR_HEAP_TYPE_CBV_SRV_UAV);
    auto s = _CreateDescriptorHeap(device,
                                   {D3D12_DESCRIPTOR_HEAP_TYPE_SAMPLER, 1, D3D12_DESCRIPTOR_HEAP_FLAG_SHADER_VISIBLE, 0});
    if (!s) return fail(s.error());
    samplerDescriptorHeap = *s;
    auto start = _GetCPUDescriptorHandleForHeapStart(samplerDescriptorHeap);
    if (!start) return fail(start.error());
    // A single sampler is written once here and shared by the draws; no later step rewrites it.
    D3D12_SAMPLER_DESC sd{};
    fillPointSampler(sd);
    device->CreateSampler(&sd, *start);
    return hw::Ok();
}

void pipelineStates::release() {
    for (int f = 0; f < frameCount12; ++f) {
        // Goes through all() and not used(): after a reset the used part is empty while the
        // entries past it still hold mapped buffers.
        for (auto& c : constantBuffers[f].all()) {
            if (c.buffer != nullptr && c.mapped != nullptr) c.buffer->Unmap(0, nullptr);
            directx::release(c.buffer);
            c.mapped = nullptr;
        }
        constantBuffers[f].reset();
    }
    directx::release(rootSignature);
    directx::release(samplerDescriptorHeap);
    directx::release(shaderDescriptorHeap);
}

// Drops the buffers one frame index has used since its last reset. The GPU must have finished that
// frame's draws, as they read these buffers in place.
void pipelineStates::releaseConstantBuffers(int f) {
    for (auto& c : constantBuffers[f].used()) {
        if (c.buffer != nullptr) c.buffer->Unmap(0, nullptr);
        directx::release(c.buffer);
        c.mapped = nullptr;
    }
    constantBuffers[f].reset();
}

// Made on the first call and then shared by the pipeline states and drawTriangles, which must
// agree on it.
hw::Result<ID3D12RootSignature*> pipelineStates::ensureRootSignature(ID3D12Device* device) {
    if (rootSignature != nullptr) return rootSignature;
    const D3D12_DESCRIPTOR_RANGE cbv{D3D12_DESCRIPTOR_RANGE_TYPE_CBV, 1, 0, 0, 0};
    // The final 1 starts this range one descriptor into its table, past the constant-buffer view,
    // so tables 0 and 1 can be set to the same address.
    const D3D12_DESCRIPTOR_RANGE srv{D3D12_DESCRIPTOR_RANGE_TYPE_SRV, 4, 0, 0, 1};
    const D3D12_DESCRIPTOR_RANGE sampler{D3D12_DESCRIPTOR_RANGE_TYPE_SAMPLER, 1, 0, 0, 0};
    D3D12_ROOT_PARAMETER params[3]{};
    const D3D12_DESCRIPTOR_RANGE* ranges[3] = {&cbv, &srv, &sampler};
    // The constants are visible to every stage; textures and sampler to the pixel shader alone.
    const D3D12_SHADER_VISIBILITY visibility[3] = {D3D12_SHADER_VISIBILITY_ALL, D3D12_SHADER_VISIBILITY_PIXEL,
                                                   D3D12_SHADER_VISIBILITY_PIXEL};
    for (int i = 0; i < 3; ++i) {
        params[i].ParameterType = D3D12_ROOT_PARAMETER_TYPE_DESCRIPTOR_TABLE;
        params[i].DescriptorTable.NumDescriptorRanges = 1;
        params[i].DescriptorTable.pDescriptorRanges = ranges[i];
        params[i].ShaderVisibility = visibility[i];
    }
    D3D12_ROOT_SIGNATURE_DESC d{3, params, 0, nullptr, D3D12_ROOT_SIGNATURE_FLAG_ALLOW_INPUT_ASSEMBLER_INPUT_LAYOUT};
    auto blob = _D3D12SerializeRootSignature(d, D3D_ROOT_SIGNATURE_VERSION_1);
    if (!blob) return hw::Fail(blob.error());
    ID3DBlob* b = *blob;
    auto rs = _CreateRootSignature(device, 0, b->GetBufferPointer(), b->GetBufferSize());
    // The serialized blob is just input to the creation, so it is released before the result is
    // checked and neither outcome leaks it.
    directx::release(b);
    if (!rs) return hw::Fail(rs.error());
    rootSignature = *rs;
    return rootSignature;
}

// Describes the whole pipeline, tries a cached blob first and falls back to the shaders. The
// caller owns the result; shader12::pipelineState keeps it in its map.
hw::Result<ID3D12PipelineState*> pipelineStates::newPipelineState(ID3D12Device* device, ID3DBlob* vs, ID3DBlob* ps,
                                                                  bool screen, gd::Blend blend) {
    auto rs = ensureRootSignature(device);
    if (!rs) return hw::Fail(rs.error());
    D3D12_GRAPHICS_PIPELINE_STATE_DESC d{};
    d.pRootSignature = *rs;
    d.VS = {vs->GetBufferPointer(), vs->GetBufferSize()};
    d.PS = {ps->GetBufferPointer(), ps->GetBufferSize()};
    fillBlend(d.BlendState.RenderTarget[0], blend);
    // In a zeroed description this field would read as D3D12_LOGIC_OP_CLEAR, so the neutral value
    // is set explicitly.
    d.BlendState.RenderTarget[0].LogicOp = D3D12_LOGIC_OP_NOOP;
    // Zero here would mask out every sample and nothing would be drawn.
    d.SampleMask = 0xFFFFFFFFu;
    d.RasterizerState.FillMode = D3D12_FILL_MODE_SOLID;
    d.RasterizerState.CullMode = D3D12_CULL_MODE_NONE;
    d.InputLayout = {inputLayout, static_cast<UINT>(std::size(inputLayout))};
    d.IBStripCutValue = D3D12_INDEX_BUFFER_STRIP_CUT_VALUE_DISABLED;
    d.PrimitiveTopologyType = D3D12_PRIMITIVE_TOPOLOGY_TYPE_TRIANGLE;
    d.NumRenderTargets = 1;
    // Must equal the format of the bound target: images are RGBA as in textureDesc, the screen is
    // BGRA. This is why the screen flag is part of the shader's key.
    d.RTVFormats[0] = screen ? DXGI_FORMAT_B8G8R8A8_UNORM : DXGI_FORMAT_R8G8B8A8_UNORM;
    d.DSVFormat = DXGI_FORMAT_UNKNOWN;
    d.SampleDesc = {1, 0};

    // The key takes in what varies between pipelines: both shaders' bytes, the blend and the
    // target kind. A change to the fixed fields above does not alter it.
    const std::uint64_t k = psoCacheKey(bytesOf(vs), bytesOf(ps), blend, screen);
    const auto cached = cache.GetCachedPSOBlob(k);
    // The description points into cached, which therefore has to live until the creation below is
    // done. An empty blob counts as none.
    if (cached && !cached->empty()) d.CachedPSO = {cached->data(), cached->size()};
    auto p = _CreateGraphicsPipelineState(device, d);
    // A blob of another GPU or driver is refused: made again from the shaders.
    if (!p && d.CachedPSO.pCachedBlob != nullptr) {
        d.CachedPSO = {};
        return _CreateGraphicsPipelineState(device, d);
    }
    if (!p) return hw::Fail(p.error());
    // Stored when the cache had nothing to offer; a pipeline built from a cached blob brings
    // nothing new to save.
    if (d.CachedPSO.pCachedBlob == nullptr) cache.StorePSOBlob(k, [&] { return _GetCachedBlob(*p); });
    return *p;
}

// Takes one constant-buffer slot and its five descriptors, binds them with the pipeline, then
// issues one indexed draw per region. Render target, viewport, topology and the vertex and index
// buffers are not set here and must already be on the list.
hw::Result<void> pipelineStates::drawTriangles(ID3D12Device* device, ID3D12GraphicsCommandList* list, int f,
                                               bool screen, shader12* shader,
                                               std::span<const gd::DstRegion> dstRegions,
                                               const std::array<image12*, 4>& srcs,
                                               std::span<const std::uint32_t> uniforms, gd::Blend blend,
                                               std::int64_t indexOffset) {
    // Read before next() raises the length, so c is the index of the slot taken below and also
    // selects its descriptors. Slots 0 to 31 are allowed; a 33rd draw before the pool is reset
    // fails instead of running into descriptors of another frame index.
    const std::size_t c = constantBuffers[f].size();
    if (c > static_cast<std::size_t>(maxConstantBuffers12 - 1)) {
        return hw::Fail(hw::Error("directx: too many constant buffers"));
    }
    constantBuffer& slot = constantBuffers[f].next();
    const std::uint32_t size = constantBufferBytes12(uniforms.size());
    // A buffer left from earlier use is kept when large enough. Ten words need 256 bytes and 65
    // need 512, so a 256-byte buffer serves the first and is replaced for the second.
    if (slot.buffer != nullptr) {
        D3D12_RESOURCE_DESC desc = slot.buffer->GetDesc();
        if (static_cast<std::uint32_t>(desc.Width) < size) {
            slot.buffer->Unmap(0, nullptr);
            directx::release(slot.buffer);
            slot.mapped = nullptr;
        }
    }
    const int d = drawDescriptorIndex(f, static_cast<int>(c));
    auto cpuStart = _GetCPUDescriptorHandleForHeapStart(shaderDescriptorHeap);
    if (!cpuStart) return hw::Fail(cpuStart.error());
    if (slot.buffer == nullptr) {
        auto b = createBuffer(device, size, D3D12_HEAP_TYPE_UPLOAD);
        if (!b) return hw::Fail(b.error());
        slot.buffer = *b;
        D3D12_CONSTANT_BUFFER_VIEW_DESC cbv{slot.buffer->GetGPUVirtualAddress(), size};
        device->CreateConstantBufferView(&cbv, offset(*cpuStart, static_cast<std::uint64_t>(d), shaderDescriptorSize));
        const D3D12_RANGE none{0, 0};
        // The buffer stays mapped while the slot holds it, so a reused slot is written without
        // another Map. The empty range says the CPU will not read it.
        auto m = _Map(slot.buffer, 0, &none);
        slot.mapped = m ? *m : nullptr;
    }
    if (slot.mapped == nullptr) return hw::Fail(hw::Error("directx: ID3D12Resource::Map failed"));
    // Source views are rewritten for each draw, as a reused slot may have had other images. For
    // frame index 1 and slot 2, d is 170 and the four sources take 171 to 174.
    for (std::size_t i = 0; i < srcs.size(); ++i) {
        if (srcs[i] == nullptr) continue;
        D3D12_SHADER_RESOURCE_VIEW_DESC v{};
        v.Format = DXGI_FORMAT_R8G8B8A8_UNORM;
        v.ViewDimension = D3D12_SRV_DIMENSION_TEXTURE2D;
        v.Shader4ComponentMapping = D3D12_DEFAULT_SHADER_4_COMPONENT_MAPPING;
        v.Texture2D.MostDetailedMip = 0;
        v.Texture2D.MipLevels = 1;
        device->CreateShaderResourceView(srcs[i]->resource(), &v,
                                         offset(*cpuStart, static_cast<std::uint64_t>(d) + 1 + i, shaderDescriptorSize));
    }
    // An empty span may hold a null pointer, which memcpy must not be given even for zero bytes.
    if (!uniforms.empty()) std::memcpy(slot.mapped, uniforms.data(), uniforms.size_bytes());

    auto rs = ensureRootSignature(device);
    if (!rs) return hw::Fail(rs.error());
    // Root signature and heaps come before the tables: setting a new root signature drops earlier
    // table bindings, and table handles refer to the heaps that are bound.
    list->SetGraphicsRootSignature(*rs);
    ID3D12DescriptorHeap* heaps[] = {shaderDescriptorHeap, samplerDescriptorHeap};
    list->SetDescriptorHeaps(2, heaps);
    auto gpuStart = _GetGPUDescriptorHandleForHeapStart(shaderDescriptorHeap);
    if (!gpuStart) return hw::Fail(gpuStart.error());
    auto samplerStart = _GetGPUDescriptorHandleForHeapStart(samplerDescriptorHeap);
    if (!samplerStart) return hw::Fail(samplerStart.error());
    const auto table = offset(*gpuStart, static_cast<std::uint64_t>(d), shaderDescriptorSize);
    list->SetGraphicsRootDescriptorTable(0, table);
    list->SetGraphicsRootDescriptorTable(1, table);
    list->SetGraphicsRootDescriptorTable(2, *samplerStart);
    // Built with the root signature set above, since both come from ensureRootSignature; a
    // pipeline with a different one could not be used with these tables.
    auto p = shader->pipelineState(blend, screen);
    if (!p) return hw::Fail(p.error());
    list->SetPipelineState(*p);

    // The regions' indices lie one after another from indexOffset: with offset 0 and counts 6 and
    // 12, the draws start at index 0 and 6.
    std::int64_t at = indexOffset;
    for (const auto& r : dstRegions) {
        D3D12_RECT rect{r.Region.Min.X, r.Region.Min.Y, r.Region.Max.X, r.Region.Max.Y};
        // The scissor clips each draw to its region. Everything else bound above is shared, so
        // several regions cost one slot.
        list->RSSetScissorRects(1, &rect);
        list->DrawIndexedInstanced(static_cast<UINT>(r.IndexCount), 1, static_cast<UINT>(at), 0, 0);
        at += r.IndexCount;
    }
    return hw::Ok();
}

}  // namespace drovik::directx
