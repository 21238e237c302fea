/*
 * Frees and pre-grows the memory of the command queues. Trim requests are numbered by a rising
 * generation; a queue remembers the last one it carried out and puts off trimming while it holds
 * anything. ReserveBuffers checks the sizes, passes an empty call through the render thread, then
 * has the manager trim and grow the current queue and the pooled ones.
 */
#include <algorithm>

#include "fork/drovik/internal/graphicscommand/commandqueue.hpp"
#include "internal/core/panic.hpp"

namespace drovik::graphicscommand {

std::unique_ptr<command> makeTrimMemoryCommand();

bool BufferCapacity::Validate() const {
    // The upper limit also keeps the products with Vertices in reserve, such as 12 * Vertices, far
    // from overflowing 64 bits.
    if (Vertices < 0 || static_cast<std::uint64_t>(Vertices) > 4294967295ULL) return false;
    return Indices >= 0 && Commands >= 0 && UniformDwords >= 0;
}

namespace {
// clear would keep the capacity; swapping with an empty temporary frees the storage as the
// temporary dies.
template <class V>
void release(V& v) {
    V().swap(v);
}
}  // namespace

void commandQueue::trimMemory(std::uint64_t g) {
    if (trimGeneration >= g) return;
    // Returns without advancing trimGeneration, so a later call with the same g can still trim
    // this queue.
    if (holdsAnything()) return;
    cachedGraphicsCapabilities.reset();
    release(commands);
    lastDraw.cmd = nullptr;
    release(vertices);
    release(shortVertices);
    release(indices);
    release(dstRegions);
    release(drawTrianglesCommandPool);
    release(mpsBlurCommandPool);
    uint32sBuffer.buf.reset();
    // Zeroed along with the block; a stale cap would make reserve skip the allocation.
    uint32sBuffer.len = uint32sBuffer.cap = 0;
    release(uint32sBuffer.retired);
    release(finalizers);
    trimGeneration = g;
}

// Grows capacities and never shrinks them.
void commandQueue::reserve(const BufferCapacity& c) {
    auto grow = [](auto& v, std::int64_t n) {
        if (static_cast<std::int64_t>(v.capacity()) < n) v.reserve(static_cast<size_t>(n));
    };
    grow(vertices, 12 * c.Vertices);
    grow(shortVertices, graphics::ShortVertexFloatCount * c.Vertices);
    grow(indices, c.Indices);
    grow(dstRegions, c.Commands);
    grow(commands, c.Commands);
    if (static_cast<std::int64_t>(uint32sBuffer.cap) < c.UniformDwords) {
        // Grow the block, keeping what recorded draws already point into.
        auto n = static_cast<size_t>(c.UniformDwords);
        std::unique_ptr<std::uint32_t[]> nb(new std::uint32_t[n]);
        if (uint32sBuffer.buf) uint32sBuffer.retired.push_back(std::move(uint32sBuffer.buf));
        uint32sBuffer.buf = std::move(nb);
        uint32sBuffer.cap = n;
        // The new block starts empty; nothing is copied, as earlier draws go on reading the
        // retired one.
        uint32sBuffer.len = 0;
    }
    // Runs are offsets into the queue's arrays, so recorded commands read
    // the same data after the arrays grew.
    std::int64_t recorded = 0;
    for (auto& cmd : commands)
        if (cmd->kind == command::Draw) ++recorded;
    grow(drawTrianglesCommandPool, c.Commands);
    // Draws already recorded count toward the target: with 100 wanted, 30 recorded and 50 pooled,
    // 20 are made.
    auto add = std::max<std::int64_t>(0, c.Commands - recorded - static_cast<std::int64_t>(drawTrianglesCommandPool.size()));
    for (std::int64_t i = 0; i < add; ++i) drawTrianglesCommandPool.push_back(std::make_unique<drawTrianglesCommand>());
}

std::uint64_t commandQueuePool::requestMemoryTrim() {
    // fetch_add returns the old value, so adding 1 gives this request's own number.
    auto g = latestTrimGeneration.fetch_add(1) + 1;
    std::lock_guard lock(m);
    for (auto* q : queues) q->trimMemory(g);
    return g;
}

void RequestMemoryTrim() {
    auto& mgr = theCommandQueueManager();
    auto g = mgr.queuePool.requestMemoryTrim();
    if (mgr.current && !mgr.current->holdsAnything()) mgr.current->trimMemory(g);
    mgr.ensureCurrent();
    mgr.current->Enqueue(makeTrimMemoryCommand());
    // The command just enqueued means this queue still has something to run. Marking it one
    // generation behind lets a later trimMemory(g) get past the generation test.
    mgr.current->trimGeneration = g - 1;
}

void commandQueueManager::reserve(const BufferCapacity& c) {
    ensureCurrent();
    auto g = queuePool.latestTrimGeneration.load();
    // Trimming comes before growing, and the generation is then set to g, so that a request
    // already made cannot release the memory reserved here.
    current->trimMemory(g);
    current->reserve(c);
    current->trimGeneration = g;
    {
        std::lock_guard lock(queuePool.m);
        if (queuePool.queues.capacity() < 3) queuePool.queues.reserve(3);
        while (queuePool.queues.size() < 2) queuePool.queues.push_back(new commandQueue());
        for (auto* q : queuePool.queues) {
            q->trimMemory(g);
            q->reserve(c);
            // The task holds a raw pointer, so the queue must outlive it.
            q->flushTask = [q] { q->executeFlush(); };
        }
    }
    current->flushTask = [q = current] { q->executeFlush(); };
}

void ReserveBuffers(std::int64_t vertices, std::int64_t indices, std::int64_t commands, std::int64_t uniformDwords) {
    BufferCapacity c{vertices, indices, commands, uniformDwords};
    if (!c.Validate()) hw::panicf("drovik: invalid graphics command buffer capacity");
    static const std::function<void()> empty = [] {};
    // Comes before the queues are touched, so whatever the render thread runs ahead of this call
    // has finished by then.
    runOnRenderThread(empty, true);
    theCommandQueueManager().reserve(c);
}

}  // namespace drovik::graphicscommand
