#pragma once

// The scene's worker pool for the tower and projectile phases. Queues are
// fixed rings sized once (at most 4 slots), so a tick allocates nothing.

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "internal/geom/vec2.hpp"

namespace hw::gameplay {

class Scene;
struct Enemy;
struct Projectile;

inline constexpr int64_t maxWorkers = 4;

struct workItem {
    int64_t workerID = 0;
    int64_t startIdx = 0;
    int64_t endIdx = 0;
    double dt = 0;
};

// A bounded queue of work items that can be closed.
class workQueue {
public:
    bool Send(const workItem& it);
    // False once the queue is closed and empty.
    bool Receive(workItem& out);
    void Close();
    void Reset();
    // Items waiting, for the stall report.
    int Len();

private:
    std::mutex mu;
    std::condition_variable cv;
    std::array<workItem, maxWorkers> ring{};
    int head = 0, len = 0;
    bool closed = false;
};

// Completion signals, counted.
class doneQueue {
public:
    void Signal();
    // Waits for one signal at most `limit`; false on expiry.
    bool WaitOne(std::chrono::milliseconds limit);
    void Reset();
    // Signals not yet taken, for the stall report.
    int64_t Pending();

private:
    std::mutex mu;
    std::condition_variable cv;
    int64_t pending = 0;
};

// One slot's result of the projectile flight pass: where the projectile is
// now and which enemy it touches against the field as it was at the start.
struct ProjectileHitResult {
    Projectile* P = nullptr;
    bool Hit = false;
    bool OffScreen = false;
    geom::Vec2 HitPos;
    Enemy* HitEnemy = nullptr;
};

// The scene's one-line description, for the stall report.
class workerStallSnapshot {
public:
    virtual ~workerStallSnapshot() = default;
    virtual void AppendDebugSnapshot(std::string& out) = 0;
};

struct World;
// The stall report: what the scene was doing and what waits in each queue.
void logWorkerPhaseTimeout(World& s, std::string_view phase, int64_t completed, int64_t total);

struct workerState {
    int64_t count = 0;        // 0: not yet decided; set from the processor count, at most 4
    int64_t forcedCount = 0;  // above 0: a fixed worker count (tools and tests)
    std::vector<std::vector<int>> queryResults;
    std::vector<ProjectileHitResult> projectileHitResults;
    workQueue towerWorkChan, enemyWorkChan, projectileWorkChan;
    doneQueue towerDoneChan, enemyDoneChan, projectileDoneChan;
    bool running = false;
    std::vector<std::thread> threads;
    std::chrono::milliseconds stallLimit{2000};
    workerStallSnapshot* stallSnapshot = nullptr;
    int64_t towerPasses = 0, projectilePasses = 0;  // parallel passes run, for the tools

    workerState() = default;
    workerState(const workerState&) = delete;
    workerState& operator=(const workerState&) = delete;
    ~workerState();
    void stop();
};

}  // namespace hw::gameplay
