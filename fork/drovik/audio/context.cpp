/*
 * Keeps one current audio context for the process and runs its players. newContext closes the
 * previous context, registers the suspend, resume and before-update callbacks, and starts a thread
 * that runs updatePlayers with a pause of about 10 ms between passes. Players enter the playing
 * set through addPlayingPlayer; they leave when a pass finds them stopped or failed, through
 * removePlayingPlayer, or when the context closes. tick opens the output connection if there is
 * none and hands stored errors to its caller. Where locks nest, the order is currentM, then
 * Context::m, then playerFactory::m.
 */
#include <algorithm>

#include "fork/drovik/audio/audio.hpp"
#include "fork/drovik/audio/internal.hpp"
#include "fork/drovik/audio/internal/convert/convert.hpp"
#include "fork/drovik/internal/hook/hook.hpp"
#include "internal/core/format.hpp"
#include "internal/core/log.hpp"

namespace drovik::audio {

namespace {

using namespace std::chrono_literals;

// The output module's player behind the record's interface.
class outPlayer final : public player {
public:
    explicit outPlayer(tamsel::Player p) : p(std::move(p)) {}
    int64_t BufferedSize() override { return p.BufferedSize(); }
    std::optional<hw::Error> Close() override { return p.Close(); }
    std::optional<hw::Error> Err() override { return p.Err(); }
    bool IsPlaying() override { return p.IsPlaying(); }
    void Pause() override { p.Pause(); }
    void Play() override { p.Play(); }
    hw::Result<int64_t> Seek(int64_t o, int w) override { return p.Seek(o, w); }
    void SetBufferSize(int b) override { p.SetBufferSize(b); }
    void SetReusable(bool r) override { p.SetReusable(r); }
    void SetVolume(double v) override { p.SetVolume(v); }
    double Volume() override { return p.Volume(); }

private:
    tamsel::Player p;
};

// The output module's context with the device id that travels with it.
class contextProxy final : public context {
public:
    contextProxy(tamsel::Context* c, std::string id) : Context(c), deviceID(std::move(id)) {}
    std::optional<hw::Error> Err() override { return Context->Err(); }
    std::unique_ptr<player> NewPlayer(std::shared_ptr<Reader> src) override {
        // The output player is moved into an outPlayer, so callers see only the player interface
        // and own the result.
        return std::make_unique<outPlayer>(Context->NewPlayer(std::move(src)));
    }
    std::optional<hw::Error> Resume() override { return Context->Resume(); }
    std::optional<hw::Error> Suspend() override { return Context->Suspend(); }
    const std::string& DeviceID() const { return deviceID; }

    // A plain pointer that the proxy never deletes: destroying the proxy, as Context::close does,
    // leaves the object behind it alone.
    tamsel::Context* Context;

private:
    std::string deviceID;
};

// Forwards to the global hook functions. newContext takes its hooker by reference, so it also
// works with another implementation.
class hookerImpl final : public hooker {
public:
    void AppendHookOnBeforeUpdate(std::function<hw::Result<void>()> f) override {
        hook::AppendHookOnBeforeUpdate(std::move(f));
    }
    void OnResumeAudio(std::function<hw::Result<void>()> f) override { hook::OnResumeAudio(std::move(f)); }
    void OnSuspendAudio(std::function<hw::Result<void>()> f) override { hook::OnSuspendAudio(std::move(f)); }
};

// Guards current. newContext holds it from closing the old context to starting the new thread, so
// a tick on another thread can't see a half-built context.
std::mutex currentM;
std::shared_ptr<Context> current;

}  // namespace

hooker& defaultHooker() {
    // A function-local static: built once, on the first call, even when several threads call at
    // the same time.
    static hookerImpl h;
    return h;
}

// The caller holds m, as tick does. When open fails, ctx stays null, so the next call tries again.
hw::Result<std::shared_ptr<tamsel::ReadySignal>> playerFactory::initContextIfNeeded() {
    if (ctx) return std::shared_ptr<tamsel::ReadySignal>();
    auto o = open(sampleRate);
    if (!o) return hw::Fail(o.error());
    ctx = std::move(o->Ctx);
    return o->Ready;
}

std::shared_ptr<Context> NewContextWithDevice(int sampleRate, std::string deviceID) {
    // The lambda keeps its own copy of deviceID, because the parameter is moved away in the return
    // statement below. Nothing opens here: the lambda runs when initContextIfNeeded first needs a
    // connection.
    contextOpener open = [deviceID](int rate) -> hw::Result<openedContext> {
        // Two channels of 32-bit floats make 8 bytes per frame, the figure newPlayer stores in
        // bytesPerSample.
        auto c = tamsel::NewContext({rate, 2, tamsel::FormatFloat32, Duration(0)});
        if (!c) return hw::Fail(c.error());
        return openedContext{std::make_unique<contextProxy>(c->Ctx, deviceID), c->Ready};
    };
    return newContext(sampleRate, std::move(deviceID), std::move(open), defaultHooker());
}

std::shared_ptr<Context> newContext(int sampleRate, std::string deviceID, contextOpener open, hooker& hooks) {
    std::lock_guard lk(currentM);
    if (current) {
        // The old context gives up its players and its connection before the new one exists, so
        // two contexts never play side by side through this path.
        current->close();
        current.reset();
    }
    auto c = std::shared_ptr<Context>(new Context());
    c->sampleRate = sampleRate;
    c->factory = std::make_unique<playerFactory>(sampleRate, std::move(deviceID), std::move(open));
    c->playingPlayers.reserve(32);
    c->updateBuf.reserve(64);
    c->removeBuf.reserve(64);
    c->addCheckSrcs.reserve(64);
    current = c;
    hooks.OnSuspendAudio([c] { return c->suspend(); });
    hooks.OnResumeAudio([c] { return c->resume(); });
    hooks.AppendHookOnBeforeUpdate([c] { return c->tick(); });
    // The thread gets a weak reference. With a strong one the running thread would itself keep the
    // context alive, and its destructor could never stop the thread.
    std::weak_ptr<Context> weak = c;
    c->updateTask = std::jthread([weak](std::stop_token st) {
        std::mutex waitM;
        std::condition_variable_any waitCV;
        while (!st.stop_requested()) {
            {
                // The strong reference lives only in this inner block. It is gone before the wait
                // below, so the sleeping thread doesn't delay the context's destruction.
                auto self = weak.lock();
                if (!self) return;
                // A throw (out of memory) is the pass's error, for the tick.
                std::optional<hw::Error> e;
                try {
                    e = self->updatePlayers();
                } catch (const std::exception& x) {
                    e = hw::Error(std::string("audio: update pass failed: ") + x.what());
                }
                if (e) {
                    self->setError(*e);
                    // One failed pass ends the thread for good. The stored error stays in err,
                    // where tick finds it through errorLocked.
                    return;
                }
            }
            std::unique_lock wl(waitM);
            // The predicate is always false, so the wait ends only after 10 ms or at once on a
            // stop request. A plain sleep would hold up the join in the destructor.
            waitCV.wait_for(wl, st, 10ms, [] { return false; });
        }
    });
    return c;
}

Context::~Context() {
    updateTask.request_stop();
    // The update thread's own reference can be the last one, and then this destructor runs on that
    // thread. A thread can't join itself, so it is detached; its loop sees the stop request and
    // ends using only its own locals.
    if (updateTask.get_id() == std::this_thread::get_id()) updateTask.detach();
}

void Context::startReadyWaiter(std::shared_ptr<tamsel::ReadySignal> sig) {
    // A null signal means the connection was open already, and a joinable thread means a waiter
    // was started before. At most one waiter is started either way.
    if (!sig || readyWaiter.joinable()) return;
    // The wait gets its own thread so that tick returns without blocking until the device is
    // ready. The lambda holds sig by value, which keeps the signal alive for the wait.
    readyWaiter = std::jthread([this, sig] {
        sig->Wait();
        ready.store(true);
    });
}

hw::Result<void> Context::tick() {
    {
        std::lock_guard lk(currentM);
        // The error is read from the current context, which can be a newer one than the context
        // whose tick this is.
        if (current) {
            std::optional<hw::Error> e;
            {
                std::lock_guard cl(current->m);
                e = current->errorLocked();
            }
            if (e) return hw::Fail(*e);
        }
    }
    std::shared_ptr<tamsel::ReadySignal> sig;
    {
        // The factory lock covers the check and the opening together, so two callers can't both
        // find ctx null and open two connections.
        std::lock_guard fl(factory->m);
        auto r = factory->initContextIfNeeded();
        if (!r) return hw::Fail(r.error());
        sig = *r;
    }
    startReadyWaiter(sig);
    return hw::Ok();
}

// The caller holds m. The context's own error comes first; the output's error is asked for only
// when there is none and a connection exists.
std::optional<hw::Error> Context::errorLocked() {
    if (err) return hw::Errorf("audio: audio error: %w", *err);
    std::lock_guard fl(factory->m);
    if (factory->ctx) {
        if (auto e = factory->ctx->Err()) return hw::Errorf("audio: audio error: %w", *e);
    }
    return std::nullopt;
}

void Context::setError(hw::Error e) {
    std::lock_guard lk(m);
    err = std::move(e);
}

// One pass over the playing players. Its normal return is nullopt, since a player's failure costs
// only that player its place; an exception is what the thread turns into the context's error.
std::optional<hw::Error> Context::updatePlayers() {
    {
        // The set is copied under the lock and the players are asked without it, so player code
        // never runs while m is held.
        std::lock_guard lk(m);
        updateBuf.clear();
        updateBuf.insert(updateBuf.end(), playingPlayers.begin(), playingPlayers.end());
    }
    removeBuf.clear();
    for (auto& p : updateBuf) {
        if (auto e = p->Err()) {
            // A source that fails mid-play (a damaged file, a read error)
            // ends that player only; the others and the run loop go on.
            hw::log::Printf("audio: a player stopped: its source failed: %v", *e);
            removeBuf.push_back(p);
            continue;
        }
        p->updatePosition();
        // A stopped player leaves the set unless it asked to keep its registration, in which case
        // later passes go on visiting it.
        if (!p->IsPlaying() && !p->retainContextRegistration()) removeBuf.push_back(p);
    }
    if (!removeBuf.empty()) {
        std::lock_guard lk(m);
        for (auto& p : removeBuf) {
            // Searched again under the new lock, because the player may have left the set since
            // the copy. Removal puts the last entry in its place and pops the end, so the set
            // keeps no order.
            auto it = std::find(playingPlayers.begin(), playingPlayers.end(), p);
            if (it != playingPlayers.end()) {
                *it = std::move(playingPlayers.back());
                playingPlayers.pop_back();
            }
        }
    }
    clearUpdatePlayerBuffers();
    return std::nullopt;
}

void Context::clearUpdatePlayerBuffers() {
    // No player reference survives a pass.
    std::lock_guard lk(m);
    updateBuf.clear();
    removeBuf.clear();
}

void Context::addPlayingPlayer(const std::shared_ptr<playerImpl>& p) {
    std::lock_guard lk(m);
    // After close has emptied the set, a late Play registers nothing; otherwise its player would
    // sit in a set that close no longer visits.
    if (playingSetGone) return;
    // A player that is already in the set isn't added twice. A second entry would also trip the
    // source check below, as both entries share one source.
    if (std::find(playingPlayers.begin(), playingPlayers.end(), p) == playingPlayers.end()) playingPlayers.push_back(p);
    if (updateBuf.capacity() < playingPlayers.size()) {
        updateBuf = {};
        updateBuf.reserve(playingPlayers.size() * 2);
    }
    if (removeBuf.capacity() < playingPlayers.size()) {
        removeBuf = {};
        removeBuf.reserve(playingPlayers.size() * 2);
    }
    if (addCheckSrcs.capacity() < playingPlayers.size()) addCheckSrcs.reserve(playingPlayers.size() * 2);
    addCheckSrcs.clear();
    for (auto& q : playingPlayers) {
        // Sources are compared by the address of the object the caller passed in, not of the
        // converting reader around it. If players A and B both read S, A's turn stores S, B's turn
        // finds it and the error is set. Both stay registered; the error comes out at a later
        // tick.
        const void* id = q->sourceIdent();
        if (std::find(addCheckSrcs.begin(), addCheckSrcs.end(), id) != addCheckSrcs.end()) {
            err = hw::Error("audio: the same source must not be used by multiple Player objects");
            break;
        }
        addCheckSrcs.push_back(id);
    }
}

// Takes a plain pointer and compares addresses; a player that isn't in the set is ignored.
void Context::removePlayingPlayer(playerImpl* p) {
    std::lock_guard lk(m);
    auto it = std::find_if(playingPlayers.begin(), playingPlayers.end(), [&](auto& q) { return q.get() == p; });
    if (it != playingPlayers.end()) {
        *it = std::move(playingPlayers.back());
        playingPlayers.pop_back();
    }
}

// Copies the playing set and calls f on each player without the lock; a
// player whose source failed is left for the update pass to drop.
hw::Result<void> Context::eachPlaying(void (playerImpl::*f)()) {
    // The copied references keep each player alive while f runs, even if it leaves the set
    // meanwhile.
    std::vector<std::shared_ptr<playerImpl>> list;
    {
        std::lock_guard lk(m);
        list = playingPlayers;
    }
    for (auto& p : list) {
        if (p->Err()) continue;
        ((*p).*f)();
    }
    return hw::Ok();
}

hw::Result<void> Context::suspend() {
    {
        std::lock_guard sl(semM);
        token = true;
    }
    {
        std::lock_guard fl(factory->m);
        if (factory->ctx) {
            // When the output refuses to suspend, the error goes back at once and no player is
            // told.
            if (auto e = factory->ctx->Suspend()) return hw::Fail(*e);
        }
    }
    return eachPlaying(&playerImpl::onContextSuspended);
}

hw::Result<void> Context::resume() {
    {
        std::unique_lock sl(semM);
        semCV.wait(sl, [&] { return token; });
        token = false;
    }
    {
        std::lock_guard fl(factory->m);
        // Without a connection there is nothing to resume, but the players are still told.
        if (factory->ctx) {
            if (auto e = factory->ctx->Resume()) return hw::Fail(*e);
        }
    }
    return eachPlaying(&playerImpl::onContextResumed);
}

void Context::close() {
    closing.store(true);
    // The players close without the context's lock: a Play holds its
    // player's lock while it registers here, so closing them under ours
    // could deadlock against one on another thread.
    std::vector<std::shared_ptr<playerImpl>> players;
    {
        std::lock_guard lk(m);
        // The swap and the flag happen under one lock: a Play registers either before them, and is
        // closed below, or after them, and is turned away.
        players.swap(playingPlayers);
        playingSetGone = true;
    }
    for (auto& p : players) (void)p->Close();
    std::lock_guard fl(factory->m);
    factory->ctx.reset();  // the output module's context itself lives on
}

// Builds the player without registering it or opening the connection. ident is the caller's own
// reader and src the one to play; they differ once a converter is wrapped around the source.
Player Context::newPlayer(std::shared_ptr<Reader> src, std::shared_ptr<Reader> ident, bool convert) {
    auto p = std::make_shared<playerImpl>();
    // Asked of the caller's reader before it is moved and wrapped. The converter always has a
    // Seek, so asking it would call every source seekable.
    p->seekable = dynamic_cast<Seeker*>(src.get()) != nullptr;
    // Holding the reader keeps its address from being reused by another source, which
    // addPlayingPlayer would take for the same one.
    p->identHolder = ident;
    p->srcIdent = ident.get();
    p->src = convert ? std::shared_ptr<Reader>(convert::NewFloat32BytesReaderFromInt16BytesReader(std::move(src)))
                     : std::move(src);
    std::lock_guard fl(factory->m);
    p->context = this;
    p->factory = factory.get();
    p->bytesPerSample = 4 * 2;
    p->lastSamples = -1;
    return Player(std::move(p));
}

Player Context::NewPlayer(std::shared_ptr<Reader> src) {
    // Copied first, because the order in which the two arguments below are evaluated isn't fixed
    // and src is moved in one of them.
    auto ident = src;
    return newPlayer(std::move(src), std::move(ident), true);
}

Player Context::NewPlayerF32(std::shared_ptr<Reader> src) {
    auto ident = src;
    // The bytes must already be 32-bit float stereo, since no converter is put in between.
    return newPlayer(std::move(src), std::move(ident), false);
}

Player Context::NewPlayerFromBytes(std::vector<std::byte> pcm) {
    // The reader owns the bytes, so the caller needn't keep a buffer alive while the player runs.
    return NewPlayer(std::make_shared<tamsel::mux::OwnedBytesReader>(std::move(pcm)));
}

Player Context::NewPlayerF32FromBytes(std::vector<std::byte> pcm) {
    return NewPlayerF32(std::make_shared<tamsel::mux::OwnedBytesReader>(std::move(pcm)));
}

}  // namespace drovik::audio
