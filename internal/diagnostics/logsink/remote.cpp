#include "internal/diagnostics/logsink/remote.hpp"

#include <algorithm>
#include <cstring>

namespace hw::logsink {

remoteLogWriter::remoteLogWriter(std::string network, std::string address, bool startSending)
    : network(std::move(network)), address(std::move(address)) {
    blocks.resize(remoteBlockCount);
    for (std::int64_t i = 0; i < remoteBlockCount; ++i) blocks[i].next = i + 1 < remoteBlockCount ? i + 1 : -1;
    freeHead = 0;
    freeCount = remoteBlockCount;
    conn = newNetTransport(this->network, this->address);
    if (startSending) sender = std::jthread([this] { loop(); });
}

remoteLogWriter::~remoteLogWriter() { Close(); }

size_t remoteLogWriter::Write(std::string_view line) {
    if (line.empty()) return 0;
    const auto len = static_cast<std::int64_t>(line.size());
    const std::int64_t need = (len - 1) / remoteBlockSize + 1;
    {
        std::lock_guard lock(mu);
        if (closed || queued >= remoteQueueSize || freeCount < need) return line.size();
        remoteLogMessage m{freeHead, -1, need};
        std::int64_t idx = freeHead;
        std::int64_t off = 0;
        for (std::int64_t k = 0; k < need; ++k) {
            remoteLogBlock& b = blocks[idx];
            std::int64_t n = std::min(remoteBlockSize, len - off);
            std::memcpy(b.bytes.data(), line.data() + off, static_cast<size_t>(n));
            b.n = n;
            off += n;
            m.last = idx;
            idx = b.next;
        }
        blocks[m.last].next = -1;
        freeHead = idx;
        freeCount -= need;
        queue[(head + queued) % remoteQueueSize] = m;
        ++queued;
    }
    {
        std::lock_guard lock(sigMu);
        token = true;
    }
    sigCv.notify_one();
    return line.size();
}

bool remoteLogWriter::take(remoteLogMessage& m) {
    std::lock_guard lock(mu);
    if (closed || queued == 0) return false;
    m = queue[head];
    head = (head + 1) % remoteQueueSize;
    --queued;
    return true;
}

void remoteLogWriter::release(const remoteLogMessage& m) {
    std::lock_guard lock(mu);
    blocks[m.last].next = freeHead;
    freeHead = m.first;
    freeCount += m.blocks;
}

bool remoteLogWriter::waitWork() {
    std::unique_lock lock(sigMu);
    sigCv.wait(lock, [&] { return token || stopping; });
    if (stopping) return false;
    token = false;
    return true;
}

bool remoteLogWriter::ensureConn() {
    std::lock_guard lock(dialMu);
    {
        std::lock_guard s(sigMu);
        if (stopping) return false;  // use of closed network connection
    }
    if (conn->Connected()) return true;
    return conn->Dial(remoteDialTimeout).has_value();  // dropped; the next message tries again
}

bool remoteLogWriter::writeChunk(const remoteLogBlock& b) {
    std::lock_guard lock(dialMu);
    std::int64_t done = 0;
    while (done < b.n) {
        auto r = conn->WriteSome(std::span<const char>(b.bytes.data() + done, static_cast<size_t>(b.n - done)),
                                 remoteWriteTimeout);
        if (!r || *r == 0 || (network == "udp" && static_cast<std::int64_t>(*r) < b.n)) {
            conn->CloseConn();
            return false;
        }
        done += static_cast<std::int64_t>(*r);
    }
    return true;
}

void remoteLogWriter::loop() {
    for (;;) {
        remoteLogMessage m;
        if (take(m)) {
            if (ensureConn()) {
                for (std::int64_t idx = m.first; idx != -1; idx = blocks[idx].next) {
                    if (!writeChunk(blocks[idx])) break;  // the rest of this line is dropped
                }
            }
            release(m);
            continue;
        }
        if (!waitWork()) break;
    }
    std::lock_guard lock(dialMu);
    conn->CloseConn();
}

void remoteLogWriter::Close() {
    std::call_once(closeOnce, [this] {
        {
            std::lock_guard lock(mu);
            closed = true;
        }
        {
            std::lock_guard lock(sigMu);
            stopping = true;
        }
        sigCv.notify_all();
        conn->Interrupt();  // ends a connect or write in progress
        if (sender.joinable()) sender.join();
        {
            std::lock_guard lock(dialMu);
            conn->CloseConn();
        }
        std::lock_guard lock(mu);
        std::vector<remoteLogBlock>().swap(blocks);
        queued = 0;
        freeCount = 0;
        freeHead = -1;
    });
}

std::int64_t remoteLogWriter::Queued() {
    std::lock_guard lock(mu);
    return queued;
}

std::int64_t remoteLogWriter::FreeBlocks() {
    std::lock_guard lock(mu);
    return freeCount;
}

}  // namespace hw::logsink
