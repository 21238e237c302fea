#pragma once

// The engine's audio layer: one Context per process with its sample rate,
// the connection to the output module (opened lazily), the set of playing
// players with their position estimates, and the run loop's audio hooks.

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "fork/tamsel/tamsel.hpp"
#include "internal/core/error.hpp"

namespace drovik::audio {

using tamsel::ReadResult;
using tamsel::Reader;
using tamsel::ReadSeeker;
using tamsel::Seeker;
using Duration = std::chrono::nanoseconds;

class Context;
class playerImpl;
class playerFactory;

// What a player record needs of an output player.
class player {
public:
    virtual ~player() = default;
    virtual int64_t BufferedSize() = 0;
    virtual std::optional<hw::Error> Close() = 0;
    virtual std::optional<hw::Error> Err() = 0;
    virtual bool IsPlaying() = 0;
    virtual void Pause() = 0;
    virtual void Play() = 0;
    virtual hw::Result<int64_t> Seek(int64_t offset, int whence) = 0;
    virtual void SetBufferSize(int bytes) = 0;
    virtual void SetReusable(bool reusable) = 0;
    virtual void SetVolume(double v) = 0;
    virtual double Volume() = 0;
};

// What the factory needs of an output connection.
class context {
public:
    virtual ~context() = default;
    virtual std::optional<hw::Error> Err() = 0;
    virtual std::unique_ptr<player> NewPlayer(std::shared_ptr<Reader> src) = 0;
    virtual std::optional<hw::Error> Resume() = 0;
    virtual std::optional<hw::Error> Suspend() = 0;
};

// Opens the output connection; the default opens the output module's one
// context. Gives the connection and its ready signal.
struct openedContext {
    std::unique_ptr<context> Ctx;
    std::shared_ptr<tamsel::ReadySignal> Ready;
};
using contextOpener = std::function<hw::Result<openedContext>(int sampleRate)>;

// The run loop's registrations, as the context uses them.
class hooker {
public:
    virtual ~hooker() = default;
    virtual void AppendHookOnBeforeUpdate(std::function<hw::Result<void>()> f) = 0;
    virtual void OnResumeAudio(std::function<hw::Result<void>()> f) = 0;
    virtual void OnSuspendAudio(std::function<hw::Result<void>()> f) = 0;
};

class Player {
public:
    Player() = default;
    explicit Player(std::shared_ptr<playerImpl> p) : p(std::move(p)) {}
    Player(Player&&) noexcept = default;
    Player& operator=(Player&& o) noexcept;
    // Releasing the handle closes the player unless it is playing.
    ~Player();

    void Play();
    void Pause();
    bool IsPlaying() const;
    Duration Position() const;
    Duration Current() const { return Position(); }
    hw::Result<void> SetPosition(Duration d);
    hw::Result<void> Seek(Duration d) { return SetPosition(d); }
    hw::Result<void> Rewind() { return SetPosition(Duration(0)); }
    double Volume();
    void SetVolume(double v);
    void SetBufferSize(Duration d);
    void SetReusable(bool reusable);
    hw::Result<void> Close();

    explicit operator bool() const { return p != nullptr; }

private:
    std::shared_ptr<playerImpl> p;
};

class Context : public std::enable_shared_from_this<Context> {
public:
    ~Context();
    bool IsReady() const { return ready.load(); }
    int SampleRate() const { return sampleRate; }

    // Readers of 16-bit stereo frames, or of float32 stereo frames (F32).
    Player NewPlayer(std::shared_ptr<Reader> src);
    Player NewPlayerF32(std::shared_ptr<Reader> src);
    Player NewPlayerFromBytes(std::vector<std::byte> pcm);
    Player NewPlayerF32FromBytes(std::vector<std::byte> pcm);

    // The tick function the run loop calls before every update.
    hw::Result<void> tick();
    hw::Result<void> suspend();
    hw::Result<void> resume();

private:
    friend class playerImpl;
    friend class Player;
    friend std::shared_ptr<Context> newContext(int, std::string, contextOpener, hooker&);
    Context() = default;

    Player newPlayer(std::shared_ptr<Reader> src, std::shared_ptr<Reader> ident, bool convert);
    std::optional<hw::Error> updatePlayers();
    void clearUpdatePlayerBuffers();
    std::optional<hw::Error> errorLocked();
    void setError(hw::Error e);
    void addPlayingPlayer(const std::shared_ptr<playerImpl>& p);
    void removePlayingPlayer(playerImpl* p);
    void close();
    hw::Result<void> eachPlaying(void (playerImpl::*f)());
    void startReadyWaiter(std::shared_ptr<tamsel::ReadySignal> sig);

    std::unique_ptr<playerFactory> factory;
    int sampleRate = 0;
    std::optional<hw::Error> err;
    std::atomic<bool> ready{false};
    std::vector<std::shared_ptr<playerImpl>> playingPlayers;
    bool playingSetGone = false;
    std::vector<std::shared_ptr<playerImpl>> updateBuf, removeBuf;
    std::vector<const void*> addCheckSrcs;
    std::atomic<bool> closing{false};
    std::mutex m;
    // The suspend token: held between suspend and resume.
    std::mutex semM;
    std::condition_variable semCV;
    bool token = false;
    std::jthread updateTask;
    std::jthread readyWaiter;
};

// The context of the process (it replaces and closes an earlier one),
// opening the output module's context on first need.
std::shared_ptr<Context> NewContextWithDevice(int sampleRate, std::string deviceID);

// The same with the output and the hooks handed in; for tests.
std::shared_ptr<Context> newContext(int sampleRate, std::string deviceID, contextOpener open, hooker& hooks);

// The run loop's hook service as a hooker.
hooker& defaultHooker();

}  // namespace drovik::audio
