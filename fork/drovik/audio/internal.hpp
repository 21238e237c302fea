/*
 * Declares the state that the context's update thread and the callers' threads share for each
 * player. A playerFactory holds the output connection, a timeStream sits between the source and
 * the output player, and a playerImpl ties them together with its volume, position and
 * registration. Fields that are read without the player's lock are atomics.
 */
#pragma once

// The pieces shared by the context and the players.

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>

#include "fork/drovik/audio/audio.hpp"

namespace drovik::audio {

class playerFactory {
public:
    playerFactory(int sampleRate, std::string deviceID, contextOpener open)
        : sampleRate(sampleRate), deviceID(std::move(deviceID)), open(std::move(open)) {}

    // Opens the connection when there is none; gives its ready signal then,
    // nullptr when it was open already.
    hw::Result<std::shared_ptr<tamsel::ReadySignal>> initContextIfNeeded();

    // Null until initContextIfNeeded succeeds and again after Context::close. Read and written
    // under m.
    std::unique_ptr<context> ctx;
    const int sampleRate;
    const std::string deviceID;
    contextOpener open;
    std::mutex m;
};

class stopwatch {
public:
    void start();
    void stop();
    void reset();
    Duration current();

private:
    Duration duration{0};
    std::chrono::steady_clock::time_point lastStarted{};
    bool running = false;
    std::mutex m;
};

// The reader the output player reads: it counts the stream position.
class timeStream final : public ReadSeeker {
public:
    static hw::Result<std::shared_ptr<timeStream>> create(std::shared_ptr<Reader> r, bool seekable, int sampleRate,
                                                          int bytesPerSampleOneChannel);
    ReadResult Read(std::span<std::byte> p) override;
    hw::Result<int64_t> Seek(int64_t offset, int whence) override;
    // Needs no lock, as pos is atomic; a reader on another thread gets the latest stored value.
    int64_t position() const { return pos.load(); }
    int64_t timeDurationToPos(Duration d) const;
    Duration positionInTimeDuration() const;

private:
    std::shared_ptr<Reader> r;
    Seeker* seeker = nullptr;
    bool seekable = false;
    int sampleRate = 0;
    std::atomic<int64_t> pos{0};
    int bytesPerSample = 8;
    std::mutex m;
};

// Lives in a shared_ptr, as Context::newPlayer makes it, so the playing set and a Player handle
// can share it.
class playerImpl : public std::enable_shared_from_this<playerImpl> {
public:
    void Play();
    void Pause();
    bool IsPlaying() const;
    // Gives zero until errorSource is set, whatever adjustedPosition holds, and takes no lock.
    Duration Position() const { return errorSource.load() ? Duration(adjustedPosition.load()) : Duration(0); }
    hw::Result<void> SetPosition(Duration d);
    double Volume();
    void SetVolume(double v);
    void SetBufferSize(Duration d);
    void SetReusable(bool r);
    hw::Result<void> Close();

    std::optional<hw::Error> Err() const;
    bool retainContextRegistration() const { return retainRegistration.load(); }
    void updatePosition();
    void onContextSuspended();
    void onContextResumed();
    const void* sourceIdent() const { return srcIdent; }

    // Not owned. Both this and factory are set by Context::newPlayer and point into the context.
    Context* context = nullptr;
    std::shared_ptr<player> out;
    std::atomic<std::shared_ptr<player>> errorSource;
    // What is played: the caller's reader, or the 16-bit to float converter around it.
    std::shared_ptr<Reader> src;
    // Keeps the object behind srcIdent alive, so that address stays unique while the player
    // exists.
    std::shared_ptr<Reader> identHolder;
    bool seekable = false;
    const void* srcIdent = nullptr;
    std::shared_ptr<timeStream> stream;
    playerFactory* factory = nullptr;
    int initBufferSize = 0;
    // Bytes per frame: 2 channels of 4-byte floats.
    int bytesPerSample = 8;
    bool reusable = false;
    bool reusableRegistered = false;
    // Read by the update pass through retainContextRegistration; while true, a player that has
    // stopped stays in the playing set.
    std::atomic<bool> retainRegistration{false};
    // A Duration's tick count, stored as an integer so that it can be atomic.
    std::atomic<int64_t> adjustedPosition{0};
    int64_t lastSamples = -1;
    stopwatch sw;
    bool closed = false;
    std::mutex m;

private:
    hw::Result<void> ensurePlayer();
};

}  // namespace drovik::audio
