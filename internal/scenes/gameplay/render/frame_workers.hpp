#pragma once

// Helpers the renderer spreads a frame's per-enemy work over. A pass cuts
// [0, n) into blocks that the calling thread and the helpers claim in turn;
// a block writes only what belongs to its own indices, so which thread runs
// it never changes what the frame draws. Between passes the helpers sleep;
// the caller starts on its blocks at once and a helper takes what is left
// once awake. Nothing here allocates once started.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

namespace hw::gameplay::render {

class frameWorkers {
public:
    static constexpr int most = 4;
    // The body of a pass over [start, end).
    using body = void (*)(void* job, int64_t start, int64_t end);

    frameWorkers() = default;
    frameWorkers(const frameWorkers&) = delete;
    frameWorkers& operator=(const frameWorkers&) = delete;
    ~frameWorkers() { resize(1); }

    // Threads in all, the caller's own included: 1 to `most`. Starts or
    // stops helpers only when the count changes.
    void resize(int threads);
    int count() const { return int(helpers.size()) + 1; }

    // Runs run(job, a, b) over [0, n) on every thread and returns once every
    // block is done. first(firstJob), when given, runs on the calling thread
    // before it takes blocks, while the helpers start on them: work of its
    // own that shares nothing with the pass. A pass started from inside
    // first runs on the calling thread alone.
    void run(int64_t n, body run, void* job, void (*first)(void*) = nullptr, void* firstJob = nullptr);

    // The same pass left running while the caller goes on: start hands the
    // blocks out and returns; finish takes what is left and returns once
    // every block is done. Until then a pass started on the caller runs on
    // it alone. Without helpers, or inside a pass, start runs it all at once.
    void start(int64_t n, body run, void* job);
    void finish();

private:
    void helper();
    void work(uint64_t passOf);
    bool claim(uint64_t passOf, int64_t& block);

    std::vector<std::thread> helpers;
    bool open = false;  // the caller is inside a pass; only the caller reads or writes it
    bool started = false;  // a started pass waits for finish; the caller's alone
    uint64_t startedPass = 0;
    // The open pass: written by the caller only while no block is out, and
    // read by a thread only once it holds a block of the pass.
    body current = nullptr;
    void* job = nullptr;
    int64_t n = 0, blockSize = 1;
    // The pass (top 16 bits), its blocks (24) and the next block to claim
    // (24): a claim checks all three at once, so a thread still claiming
    // after its pass ended can never take a block of the next.
    alignas(64) std::atomic<uint64_t> word{0};
    alignas(64) std::atomic<int64_t> done{0};
    std::atomic<bool> stopping{false}, callerWaiting{false};
    std::atomic<int> sleepers{0};
    std::mutex m;
    std::condition_variable wake, finished;
};

}  // namespace hw::gameplay::render
