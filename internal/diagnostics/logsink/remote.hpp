#pragma once

// The remote copy of the log: lines are queued into a fixed block pool on the
// thread that logs and shipped by the writer's own sending task.

#include <array>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "internal/core/error.hpp"

namespace hw::logsink {

inline constexpr std::int64_t remoteBlockSize = 1200;  // also the largest UDP datagram sent
inline constexpr std::int64_t remoteBlockCount = 1024;
inline constexpr std::int64_t remoteQueueSize = 256;
inline constexpr std::chrono::milliseconds remoteDialTimeout{750};
inline constexpr std::chrono::milliseconds remoteWriteTimeout{250};

// One connection to the target at a time, used only by the sending task;
// Interrupt may be called from any thread and ends a connect or write that
// is in progress.
class remoteTransport {
public:
    virtual ~remoteTransport() = default;
    virtual Result<void> Dial(std::chrono::milliseconds timeout) = 0;
    virtual bool Connected() const = 0;
    // Writes some bytes (UDP: one datagram of all of them) by the deadline.
    virtual Result<size_t> WriteSome(std::span<const char> data, std::chrono::milliseconds deadline) = 0;
    virtual void CloseConn() = 0;
    virtual void Interrupt() = 0;
};

// "udp" or "tcp" to host:port (a host name is resolved when connecting).
std::unique_ptr<remoteTransport> newNetTransport(std::string network, std::string address);

struct remoteLogBlock {
    std::array<char, remoteBlockSize> bytes;
    std::int64_t n = 0;
    std::int64_t next = -1;
};

struct remoteLogMessage {
    std::int64_t first = -1, last = -1, blocks = 0;
};

class remoteLogWriter {
public:
    // startSending false leaves the sending task unstarted, so that lines
    // stay queued (for tests of the queue's limits).
    remoteLogWriter(std::string network, std::string address, bool startSending = true);
    ~remoteLogWriter();
    remoteLogWriter(const remoteLogWriter&) = delete;
    remoteLogWriter& operator=(const remoteLogWriter&) = delete;

    // Queues one line; never blocks, never fails, always reports the full
    // length (dropped lines included).
    size_t Write(std::string_view line);
    // Stops the sending task and discards what was not sent. Runs once.
    void Close();

    const std::string& Network() const { return network; }
    const std::string& Address() const { return address; }
    std::int64_t Queued();
    std::int64_t FreeBlocks();

private:
    void loop();
    bool take(remoteLogMessage& m);
    void release(const remoteLogMessage& m);
    bool ensureConn();
    bool writeChunk(const remoteLogBlock& b);
    bool waitWork();

    std::string network;
    std::string address;

    // Wake-up signal (room for one token) and the stop request.
    std::mutex sigMu;
    std::condition_variable sigCv;
    bool token = false;
    bool stopping = false;

    std::once_flag closeOnce;

    std::mutex mu;  // closed, the blocks, the free list and the queue
    bool closed = false;
    std::vector<remoteLogBlock> blocks;
    std::int64_t freeHead = -1;
    std::int64_t freeCount = 0;
    std::array<remoteLogMessage, remoteQueueSize> queue{};
    std::int64_t head = 0;
    std::int64_t queued = 0;

    std::mutex dialMu;  // the connection
    std::unique_ptr<remoteTransport> conn;

    std::jthread sender;
};

}  // namespace hw::logsink
