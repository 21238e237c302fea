/*
 * Implements playback control for one sound: play, pause, seek, volume, buffer size and a smoothly
 * advancing position. The output player is built on first need, reading from a timeStream that
 * counts the bytes taken from the source. The reported position is that count less what the output
 * still buffers, with a stopwatch filling the time between changes. Player is a thin handle that
 * forwards to a shared playerImpl, whose mutex m guards its state, while IsPlaying and Err go
 * through an atomic pointer instead.
 */
#include "fork/drovik/audio/audio.hpp"
#include "fork/drovik/audio/internal.hpp"
#include "internal/core/format.hpp"
#include "internal/core/panic.hpp"

namespace drovik::audio {

using tamsel::mux::SeekCurrent;
using tamsel::mux::SeekStart;

void stopwatch::start() {
    std::lock_guard lk(m);
    // A repeated start must not move lastStarted, or the time since the first start would be lost.
    if (running) return;
    lastStarted = std::chrono::steady_clock::now();
    running = true;
}

void stopwatch::stop() {
    std::lock_guard lk(m);
    if (!running) return;
    // Each run is added to the total, so the time survives any number of stops until reset clears
    // it.
    duration += std::chrono::steady_clock::now() - lastStarted;
    running = false;
}

void stopwatch::reset() {
    std::lock_guard lk(m);
    duration = Duration(0);
    lastStarted = {};
    running = false;
}

Duration stopwatch::current() {
    std::lock_guard lk(m);
    if (!running) return duration;
    return duration + (std::chrono::steady_clock::now() - lastStarted);
}

hw::Result<std::shared_ptr<timeStream>> timeStream::create(std::shared_ptr<Reader> r, bool seekable, int sampleRate,
                                                           int bytesPerSampleOneChannel) {
    auto s = std::make_shared<timeStream>();
    s->r = std::move(r);
    s->seekable = seekable;
    s->sampleRate = sampleRate;
    s->bytesPerSample = bytesPerSampleOneChannel * 2;
    if (seekable) {
        s->seeker = dynamic_cast<Seeker*>(s->r.get());
        if (s->seeker != nullptr) {
            // The source may already have been read from, so counting starts at its current
            // position. A source that answers "unsupported" is accepted here and fails only when a
            // seek is tried; other errors end creation.
            auto p = s->seeker->Seek(0, SeekCurrent);
            if (p) {
                s->pos = *p;
            } else if (!p.error().Is(tamsel::mux::ErrUnsupported())) {
                return hw::Fail(p.error());
            }
        }
    }
    return s;
}

ReadResult timeStream::Read(std::span<std::byte> p) {
    std::lock_guard lk(m);
    auto res = r->Read(p);
    // The lock orders reads against seeks on the source; pos is atomic because the position
    // getters read it without that lock.
    pos.fetch_add(static_cast<int64_t>(res.N));
    return res;
}

hw::Result<int64_t> timeStream::Seek(int64_t offset, int whence) {
    std::lock_guard lk(m);
    if (!seekable || seeker == nullptr) hw::panicf("audio: the source must be seekable to seek");
    auto res = seeker->Seek(offset, whence);
    if (!res) return res;
    pos = *res;
    return *res;
}

int64_t timeStream::timeDurationToPos(Duration d) const {
    // The product needs 128 bits: with 8-byte samples at 48000 Hz, nanoseconds would overflow 64
    // bits after about 6.7 hours.
    const int64_t b = static_cast<int64_t>(static_cast<__int128>(d.count()) * bytesPerSample * sampleRate / 1000000000);
    // Rounds down to a whole sample, then adds the offset within a sample at which the stream now
    // stands. With 8-byte samples at 44100 Hz, 3 ms gives 1058, rounded to 1056; if pos is 20, the
    // result is 1060.
    return b - b % bytesPerSample + pos.load() % bytesPerSample;
}

Duration timeStream::positionInTimeDuration() const {
    return Duration(static_cast<int64_t>(static_cast<__int128>(pos.load()) * 1000000000 /
                                         (static_cast<int64_t>(sampleRate) * bytesPerSample)));
}

// Callers hold m. Each step is skipped once its result exists, so a call that failed halfway can
// be repeated and continues from there.
hw::Result<void> playerImpl::ensurePlayer() {
    std::shared_ptr<tamsel::ReadySignal> sig;
    {
        // The factory lock covers only the context setup and is taken again below for NewPlayer;
        // the signal is copied out so that the waiter starts without it.
        std::lock_guard fl(factory->m);
        auto r = factory->initContextIfNeeded();
        if (!r) return hw::Fail(r.error());
        sig = *r;
    }
    if (sig) context->startReadyWaiter(sig);
    if (!stream) {
        auto s = timeStream::create(src, seekable, factory->sampleRate, 4);
        if (!s) return hw::Fail(s.error());
        stream = *s;
    }
    if (!out) {
        std::unique_ptr<player> made;
        {
            std::lock_guard fl(factory->m);
            if (!factory->ctx) return hw::Fail(hw::Error("audio: the output is closed"));
            made = factory->ctx->NewPlayer(stream);
        }
        out = std::shared_ptr<player>(std::move(made));
        // A size requested before the output existed is applied once and then cleared.
        if (initBufferSize != 0) {
            out->SetBufferSize(initBufferSize);
            initBufferSize = 0;
        }
        out->SetReusable(reusable);
        // Published last, so lock-free readers of errorSource see only a configured output.
        errorSource.store(out);
    }
    return hw::Ok();
}

void playerImpl::Play() {
    std::unique_lock lk(m);
    if (closed) {
        context->setError(hw::Error("audio: Play for a closed player"));
        return;
    }
    if (auto r = ensurePlayer(); !r) {
        context->setError(r.error());
        return;
    }
    if (out->IsPlaying()) return;
    out->Play();
    // A reusable player stays registered across pauses and must not be added twice; any other is
    // removed by Pause and added again here.
    if (!(reusable && reusableRegistered)) {
        context->addPlayingPlayer(shared_from_this());
        if (reusable) reusableRegistered = true;
    }
    sw.start();
}

void playerImpl::Pause() {
    std::unique_lock lk(m);
    if (closed) {
        context->setError(hw::Error("audio: Pause for a closed player"));
        return;
    }
    if (out && out->IsPlaying()) {
        out->Pause();
        if (!reusable) context->removePlayingPlayer(this);
        sw.stop();
    }
}

bool playerImpl::IsPlaying() const {
    // The loaded shared pointer keeps the output alive during the call even if Close runs
    // meanwhile. A null pointer, before creation or after Close, reads as not playing.
    auto o = errorSource.load();
    return o && o->IsPlaying();
}

std::optional<hw::Error> playerImpl::Err() const {
    auto o = errorSource.load();
    if (!o) return std::nullopt;
    return o->Err();
}

hw::Result<void> playerImpl::SetPosition(Duration d) {
    std::unique_lock lk(m);
    if (closed) return hw::Fail(hw::Error("audio: player is already closed"));
    // Rewinding a sound that has no output yet needs no device, so nothing is created.
    if (d.count() == 0 && !out) {
        adjustedPosition = 0;
        return hw::Ok();
    }
    if (auto r = ensurePlayer(); !r) return r;
    if (!seekable) hw::panicf("audio: the source must be seekable to set the position");
    const int64_t target = stream->timeDurationToPos(d);
    if (auto s = out->Seek(target, SeekStart); !s) return hw::Fail(s.error());
    // No real frame count is negative, so the next updatePosition sees a change and restarts the
    // stopwatch.
    lastSamples = -1;
    // Taken back from the stream rather than from d, so that it reflects the rounding to whole
    // samples.
    adjustedPosition = stream->positionInTimeDuration().count();
    sw.reset();
    if (out->IsPlaying()) sw.start();
    return hw::Ok();
}

double playerImpl::Volume() {
    std::unique_lock lk(m);
    if (auto r = ensurePlayer(); !r) {
        context->setError(r.error());
        return 0;
    }
    return out->Volume();
}

void playerImpl::SetVolume(double v) {
    std::unique_lock lk(m);
    if (auto r = ensurePlayer(); !r) {
        context->setError(r.error());
        return;
    }
    out->SetVolume(v);
}

void playerImpl::SetBufferSize(Duration d) {
    std::unique_lock lk(m);
    if (closed) {
        context->setError(hw::Error("audio: SetBufferSize for a closed player"));
        return;
    }
    const int64_t raw = static_cast<int64_t>(static_cast<__int128>(d.count()) * bytesPerSample * factory->sampleRate / 1000000000);
    // Dividing and multiplying back drops a partial sample, so the buffer holds whole ones.
    const int bytes = static_cast<int>(raw / bytesPerSample * bytesPerSample);
    if (out) {
        out->SetBufferSize(bytes);
    } else {
        initBufferSize = bytes;
    }
}

void playerImpl::SetReusable(bool r) {
    std::unique_lock lk(m);
    reusable = r;
    retainRegistration = r && !closed;
    if (out) out->SetReusable(r);
}

hw::Result<void> playerImpl::Close() {
    std::unique_lock lk(m);
    if (closed) return hw::Fail(hw::Error("audio: player is already closed"));
    closed = true;
    // Cleared before the output is shut down, so IsPlaying and Err stop consulting it at once.
    errorSource.store(nullptr);
    retainRegistration = false;
    const bool wasRegistered = reusableRegistered;
    reusableRegistered = false;
    if (out) {
        out->Pause();
        (void)out->Close();
        out.reset();
        sw.stop();
    }
    // The registration flag was copied under the lock, so the removal below runs with m released.
    lk.unlock();
    if (wasRegistered && !context->closing.load()) context->removePlayingPlayer(this);
    return hw::Ok();
}

void playerImpl::updatePosition() {
    std::unique_lock lk(m);
    if (!out || !context->ready.load()) {
        adjustedPosition = 0;
        return;
    }
    // Bytes handed to the output but still buffered have not been heard yet, so they are
    // subtracted.
    const int64_t frames = (stream->position() - out->BufferedSize()) / bytesPerSample;
    int64_t extra = 0;
    // The output takes data in blocks, so the frame count stands still between them. A new count
    // restarts the stopwatch; an unchanged one adds the elapsed time. At 48000 Hz, 24000 frames
    // and 10 ms on the stopwatch give 510 ms.
    if (lastSamples < 0 || lastSamples != frames) {
        lastSamples = frames;
        sw.reset();
        if (out->IsPlaying()) sw.start();
    } else {
        extra = sw.current().count();
    }
    adjustedPosition = static_cast<int64_t>(static_cast<__int128>(frames) * 1000000000 / factory->sampleRate) + extra;
}

void playerImpl::onContextSuspended() {
    std::unique_lock lk(m);
    if (out) sw.stop();
}

void playerImpl::onContextResumed() {
    std::unique_lock lk(m);
    // A player that was paused before the suspension keeps its stopwatch stopped.
    if (out && out->IsPlaying()) sw.start();
}

Player& Player::operator=(Player&& o) noexcept {
    if (this != &o) {
        // The old sound follows the destructor's rule: it is closed if idle, otherwise it plays on
        // without this handle. Closing one already closed merely returns an error, which is
        // dropped.
        if (p && !p->IsPlaying()) (void)p->Close();
        p = std::move(o.p);
    }
    return *this;
}

Player::~Player() {
    // A playing record plays on; the playing set drops it when it stops.
    if (p && !p->IsPlaying()) {
        std::unique_lock lk(p->m);
        const bool already = p->closed;
        // Close locks m itself, so the lock has to be released first.
        lk.unlock();
        if (!already) (void)p->Close();
    }
}

void Player::Play() { p->Play(); }
void Player::Pause() { p->Pause(); }
bool Player::IsPlaying() const { return p->IsPlaying(); }
Duration Player::Position() const { return p->Position(); }
hw::Result<void> Player::SetPosition(Duration d) { return p->SetPosition(d); }
double Player::Volume() { return p->Volume(); }
void Player::SetVolume(double v) { p->SetVolume(v); }
void Player::SetBufferSize(Duration d) { p->SetBufferSize(d); }
void Player::SetReusable(bool r) { p->SetReusable(r); }
hw::Result<void> Player::Close() { return p->Close(); }

}  // namespace drovik::audio
