#pragma once

// The mixer of one output context: it owns the players, keeps a read-ahead
// buffer of source bytes for each, and on the driver's request adds the
// playing ones into one interleaved block of 32-bit floats. Sources are read
// only by the feed thread and by the thread that starts playback.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <thread>
#include <vector>

#include "fork/tamsel/internal/mux/io.hpp"
#include "internal/core/error.hpp"

namespace tamsel::mux {

enum class Format : int { Float32 = 0, Uint8 = 1, Int16 = 2 };
inline constexpr Format FormatFloat32 = Format::Float32;
inline constexpr Format FormatUint8 = Format::Uint8;
inline constexpr Format FormatInt16 = Format::Int16;

// Bytes per sample; any other format stops the program.
int ByteLength(Format f);

class playerImpl;

class Mux {
public:
    Mux(int sampleRate, int channelCount, Format format);
    ~Mux();
    Mux(const Mux&) = delete;
    Mux& operator=(const Mux&) = delete;

    // Overwrites dst with the mix of every playing player. Driver thread.
    void ReadFloat32s(std::span<float> dst);

    int SampleRate() const { return sampleRate; }
    int ChannelCount() const { return channelCount; }
    Format SampleFormat() const { return format; }
    uint64_t FeedLooksForTesting() const { return looks.load(std::memory_order_relaxed); }

private:
    friend class playerImpl;
    friend class Player;

    void loop(std::stop_token stop);
    bool wait(std::stop_token stop);
    void addPlayer(const std::shared_ptr<playerImpl>& p);
    void removePlayer(playerImpl* p);
    int defaultBufferSize() const;

    const int sampleRate;
    const int channelCount;
    const Format format;

    std::vector<std::shared_ptr<playerImpl>> players;
    std::mutex m;
    // Waited on with the stop checked under m, not through the stop token:
    // the stop callback such a wait registers can lose its hand-back from
    // the stopping thread on the Windows build, and the mixer's end then
    // waits for the feed for good.
    std::condition_variable cond;
    std::atomic<uint64_t> looks{0};  // times the feed looked for a player that wants data
    std::vector<std::shared_ptr<playerImpl>> readPlayersBuf;
    std::vector<std::shared_ptr<playerImpl>> fillPlayersBuf;
    std::jthread feed;
};

// The caller's handle. Destroying it without Close closes the player.
class Player {
public:
    Player() = default;
    Player(Player&&) noexcept = default;
    Player& operator=(Player&& o) noexcept;
    ~Player();

    void Play();
    void Pause();
    hw::Result<int64_t> Seek(int64_t offset, int whence);
    void Reset();
    bool IsPlaying() const;
    double Volume() const;
    void SetVolume(double v);
    int64_t BufferedSize() const;
    void SetBufferSize(int bytes);
    void SetReusable(bool reusable);
    // The published source error, or none.
    std::optional<hw::Error> Err() const;
    std::optional<hw::Error> Close();

    explicit operator bool() const { return p != nullptr; }

private:
    friend Player NewPlayer(Mux& m, std::shared_ptr<Reader> src);
    explicit Player(std::shared_ptr<playerImpl> p) : p(std::move(p)) {}
    std::shared_ptr<playerImpl> p;
};

// A paused, unregistered player over src (kept alive by the player).
Player NewPlayer(Mux& m, std::shared_ptr<Reader> src);

// The process-wide cache of read-ahead buffers; exposed for tests.
namespace pool {
// Byte storage without zero-filling; len bytes are in use out of cap.
struct Buffer {
    std::unique_ptr<std::byte[]> data;
    size_t len = 0, cap = 0;
    bool HasStorage() const { return data != nullptr; }
};
// Takes an entry (new when none is cached) with at least n bytes, length n.
void Get(Buffer& out, size_t n);
// Gives the entry back; entries above 1 MiB are dropped.
void Put(Buffer&& b);
size_t SizeForTesting();
void ClearForTesting();
}  // namespace pool

}  // namespace tamsel::mux
