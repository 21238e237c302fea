#include "fork/tamsel/internal/mux/mux.hpp"

#include <algorithm>
#include <bit>
#include <chrono>
#include <cstring>
#include <thread>

#include "internal/core/format.hpp"
#include "internal/core/panic.hpp"

namespace tamsel::mux {

int ByteLength(Format f) {
    switch (f) {
    case Format::Float32: return 4;
    case Format::Uint8: return 1;
    case Format::Int16: return 2;
    }
    hw::panicf("mux: unexpected format: %d", static_cast<int>(f));
}

namespace pool {
namespace {
constexpr size_t maxPooled = 1 << 20;
constexpr size_t maxEntries = 64;

struct Cache {
    std::mutex m;
    std::vector<Buffer> entries;
    Cache() { entries.reserve(maxEntries); }
};

Cache& cache() {
    static Cache* c = new Cache();  // lives for the process, like the threads using it
    return *c;
}
}  // namespace

void Get(Buffer& out, size_t n) {
    Buffer b;
    {
        auto& c = cache();
        std::lock_guard lk(c.m);
        // An entry that fits, when there is one, so that mixed sizes in the
        // cache do not force new storage.
        auto it = std::find_if(c.entries.rbegin(), c.entries.rend(), [&](const Buffer& e) { return e.cap >= n; });
        if (it != c.entries.rend()) {
            b = std::move(*it);
            *it = std::move(c.entries.back());
            c.entries.pop_back();
        } else if (!c.entries.empty()) {
            b = std::move(c.entries.back());
            c.entries.pop_back();
        }
    }
    if (b.cap < n) {
        b.data.reset(new std::byte[n]);
        b.cap = n;
    }
    b.len = n;
    out = std::move(b);
}

void Put(Buffer&& b) {
    if (!b.HasStorage()) return;
    b.len = 0;
    if (b.cap > maxPooled) {
        b = Buffer{};
        return;
    }
    auto& c = cache();
    std::lock_guard lk(c.m);
    if (c.entries.size() < maxEntries) c.entries.push_back(std::move(b));
}

size_t SizeForTesting() {
    auto& c = cache();
    std::lock_guard lk(c.m);
    return c.entries.size();
}

void ClearForTesting() {
    auto& c = cache();
    std::lock_guard lk(c.m);
    c.entries.clear();
}
}  // namespace pool

enum class playerState : int { paused = 0, playing = 1, closed = 2 };

class playerImpl : public std::enable_shared_from_this<playerImpl> {
public:
    playerImpl(Mux* m, std::shared_ptr<Reader> s)
        : mux(m), src(std::move(s)), seeker(dynamic_cast<Seeker*>(src.get())),
          bufferSize(m->defaultBufferSize()) {}

    // Every release of the lock publishes the lock-free status copies.
    void lock() { m.lock(); }
    void unlock() {
        publishedPlaying.store(state == playerState::playing, std::memory_order_release);
        publishedBufferedSize.store(static_cast<int64_t>(buf.len), std::memory_order_release);
        publishedState.store(static_cast<int>(state), std::memory_order_release);
        publishedWantsData.store(canReadSourceToBuffer(), std::memory_order_release);
        m.unlock();
    }

    void playImpl();
    int readSourceToBuffer();
    bool canReadSourceToBuffer();
    size_t readBufferAndAdd(std::span<float> dst);
    std::optional<hw::Error> closeImpl();
    void setErrorImpl(hw::Error e);
    void returnBufferToPool();
    void ensureStorage();
    void append(const std::byte* p, size_t n);
    void dropBuffered() {
        buf.len = 0;
        head = 0;
        ++generation;
    }
    // The read-ahead is a ring over buf: buf.len bytes from head, wrapping at
    // ring(). Its size is a whole number of samples of any format, so that no
    // sample straddles the wrap.
    size_t ring() const { return buf.cap & ~size_t{3}; }
    void copyOut(std::byte* to) const;
    void consume(size_t n);
    ReadResult readOnce(pool::Buffer& tmp, bool& stale);

    Mux* mux;
    std::shared_ptr<Reader> src;
    Seeker* seeker;
    double prevVolume = 1.0, volume = 1.0;
    std::optional<hw::Error> err;
    std::unique_ptr<hw::Error> errStorage;
    std::atomic<const hw::Error*> publishedError{nullptr};
    playerState state = playerState::paused;
    pool::Buffer buf;
    size_t head = 0;
    bool eof = false;
    int bufferSize;
    bool registered = false;
    std::atomic<bool> publishedPlaying{false};
    std::atomic<int64_t> publishedBufferedSize{0};
    std::atomic<int> publishedState{0};
    // The feed's wake-up check reads this instead of taking the lock, so the
    // check never holds a player the driver's block is waiting for.
    std::atomic<bool> publishedWantsData{false};
    bool reusable = false;
    pool::Buffer readScratch;
    // Bumped whenever buffered audio is dropped, so that bytes read while the
    // lock was released for a source read are not appended after a seek.
    uint64_t generation = 0;
    // A non-reusable source is read with the lock released; this keeps the
    // feed thread and a starting thread from reading it at the same time.
    bool reading = false;
    bool spareGiven = false;
    std::mutex m;
};

namespace {
// Own storage for a ring of at least n bytes.
size_t ringBytes(int n) { return (static_cast<size_t>(n) + 3) & ~size_t{3}; }

void sizeOwn(pool::Buffer& b, size_t n) {
    if (b.cap < n) {
        b.data.reset(new std::byte[n]);
        b.cap = n;
    }
    b.len = n;
}
}  // namespace

void playerImpl::ensureStorage() {
    if (buf.HasStorage()) return;
    head = 0;
    if (reusable) {
        buf.data.reset(new std::byte[ringBytes(bufferSize)]);
        buf.cap = ringBytes(bufferSize);
    } else {
        // A non-reusable buffer can hold up to almost twice the target.
        pool::Get(buf, static_cast<size_t>(bufferSize) * 2);
        if (!spareGiven) {
            // Such a player needs read buffers besides its read-ahead at
            // times (the feed thread's and a starting thread's); spares put
            // in once keep the pool from running dry in play.
            spareGiven = true;
            for (int i = 0; i < 2; i++) {
                pool::Buffer spare;
                spare.data.reset(new std::byte[buf.cap]);
                spare.cap = buf.cap;
                pool::Put(std::move(spare));
            }
        }
    }
    buf.len = 0;
}

void playerImpl::copyOut(std::byte* to) const {
    const size_t first = std::min(buf.len, ring() - head);
    if (first) std::memcpy(to, buf.data.get() + head, first);
    if (buf.len > first) std::memcpy(to + first, buf.data.get(), buf.len - first);
}

void playerImpl::consume(size_t n) {
    buf.len -= n;
    head += n;
    if (head >= ring()) head -= ring();
    if (buf.len == 0) head = 0;
}

void playerImpl::append(const std::byte* p, size_t n) {
    if (n == 0) return;
    if (buf.len + n > ring()) {
        const size_t cap = (std::max(buf.cap * 2, buf.len + n) + 3) & ~size_t{3};
        std::unique_ptr<std::byte[]> d(new std::byte[cap]);
        if (buf.len) copyOut(d.get());
        buf.data = std::move(d);
        buf.cap = cap;
        head = 0;
    }
    const size_t r = ring();
    size_t tail = head + buf.len;
    if (tail >= r) tail -= r;
    const size_t first = std::min(n, r - tail);
    std::memcpy(buf.data.get() + tail, p, first);
    if (n > first) std::memcpy(buf.data.get(), p + first, n - first);
    buf.len += n;
}

void playerImpl::returnBufferToPool() {
    if (!buf.HasStorage()) return;
    head = 0;
    if (reusable) {
        buf.len = 0;
        return;
    }
    pool::Put(std::move(buf));
    buf = pool::Buffer{};
}

// One source read with the lock held: a reusable player reads into its own
// scratch with the lock held, any other player into tmp with it released.
ReadResult playerImpl::readOnce(pool::Buffer& tmp, bool& stale) {
    stale = false;
    if (reusable) {
        size_t want = static_cast<size_t>(bufferSize) - std::min<size_t>(buf.len, bufferSize);
        auto r = src->Read(std::span(readScratch.data.get(), std::min(want, readScratch.cap)));
        tmp.len = 0;
        return r;
    }
    while (reading) {  // the other reader finishes shortly
        unlock();
        std::this_thread::yield();
        lock();
    }
    // Read buffers and read-ahead buffers are taken at one size, so that
    // pooled entries fit either use.
    if (tmp.cap < static_cast<size_t>(bufferSize)) {
        pool::Put(std::move(tmp));
        pool::Get(tmp, static_cast<size_t>(bufferSize) * 2);
    }
    tmp.len = static_cast<size_t>(bufferSize);
    uint64_t gen = generation;
    reading = true;
    unlock();
    auto r = src->Read(std::span(tmp.data.get(), tmp.len));
    lock();
    reading = false;
    stale = gen != generation || state == playerState::closed;
    return r;
}

void playerImpl::playImpl() {
    if (err || state != playerState::paused) return;
    state = playerState::playing;
    if (!eof) {
        pool::Buffer tmp;
        ensureStorage();
        while (buf.len < static_cast<size_t>(bufferSize)) {
            bool stale = false;
            auto r = readOnce(tmp, stale);
            if (stale) break;  // a seek, reset or close ran while we read
            if (r.Failed()) {
                pool::Put(std::move(tmp));
                setErrorImpl(*r.Err);
                return;
            }
            const std::byte* from = reusable ? readScratch.data.get() : tmp.data.get();
            ensureStorage();
            append(from, r.N);
            if (r.IsEOF()) {
                eof = true;
                break;
            }
        }
        pool::Put(std::move(tmp));
    }
    if (eof && buf.len == 0) {
        returnBufferToPool();
        state = playerState::paused;
    }
    if (!registered && state != playerState::closed) {
        registered = true;
        auto self = shared_from_this();
        unlock();
        {
            std::lock_guard lk(mux->m);
            mux->addPlayer(self);
        }
        lock();
    }
}

bool playerImpl::canReadSourceToBuffer() {
    // A read in flight is the only one the player takes; publishing it as
    // wanting data would send the feed to lock the player for nothing, and a
    // block the driver reads meanwhile would skip it.
    if (eof || reading) return false;
    if (reusable && state != playerState::playing) return false;
    return buf.len < static_cast<size_t>(bufferSize);
}

int playerImpl::readSourceToBuffer() {
    std::unique_lock lk(*this);
    if (err || state == playerState::closed) return 0;
    if (reusable && state != playerState::playing) return 0;
    // Another thread's read in flight stands for this one: reads take turns.
    if (buf.len >= static_cast<size_t>(bufferSize) || reading) return 0;
    pool::Buffer tmp;
    bool stale = false;
    auto r = readOnce(tmp, stale);
    if (stale) {
        pool::Put(std::move(tmp));
        return 0;
    }
    if (r.Failed()) {
        pool::Put(std::move(tmp));
        setErrorImpl(*r.Err);
        return 0;
    }
    ensureStorage();
    append(reusable ? readScratch.data.get() : tmp.data.get(), r.N);
    pool::Put(std::move(tmp));
    if (r.IsEOF()) {
        eof = true;
        if (buf.len == 0) state = playerState::paused;
    }
    return static_cast<int>(r.N);
}

namespace {
// Adds count samples from src into dst from sample first on, each scaled by
// its frame's gain: one gain for the block, or a ramp from pv to v over its
// frames.
template <class Decode>
void addScaled(std::span<float> dst, const std::byte* src, size_t first, size_t count, size_t ch, size_t frames,
               float pv, float v, bool ramp, Decode decode) {
    float* out = dst.data() + first;
    if (!ramp || frames == 0) {
        // Whole runs through a local array, which the compiler knows aliases
        // neither side, so that both loops vectorize.
        constexpr size_t run = 64;
        size_t k = 0;
        for (; k + run <= count; k += run) {
            float x[run];
            for (size_t j = 0; j < run; j++) x[j] = decode(src, k + j);
            for (size_t j = 0; j < run; j++) out[k + j] += x[j] * v;
        }
        for (; k < count; k++) out[k] += decode(src, k) * v;
        return;
    }
    auto gainAt = [&](size_t frame) {
        float r = static_cast<float>(frame) / static_cast<float>(frames);
        if (r > 1) r = 1;
        return r * v + (1 - r) * pv;
    };
    size_t frame = first / ch, c = first % ch, k = 0;
    // Mono and stereo take whole runs of frames: their gains first, through
    // a local array, so that the divisions vectorize (a frame's division
    // otherwise costs more than its samples), then the run's samples.
    auto runs = [&]<size_t CH>() {
        constexpr size_t run = 32;  // frames
        const float fs = static_cast<float>(frames);
        // A wrap can leave the block's part starting inside a frame.
        if (c != 0) {
            const float g = gainAt(frame++);
            for (; c < CH && k < count; c++, k++) out[k] += decode(src, k) * g;
            c = 0;
        }
        for (; k + run * CH <= count; k += run * CH, frame += run) {
            float g[run], x[run * CH];
            // Frame numbers fit an int, whose conversion vectorizes where a
            // size_t's does not; small integers convert exactly either way.
            // A run holds whole frames of the block, each below `frames`, so
            // its ratios stay under 1 without the limit.
            const int f0 = static_cast<int>(frame);
            for (int j = 0; j < static_cast<int>(run); j++) {
                const float r = static_cast<float>(f0 + j) / fs;
                g[j] = r * v + (1 - r) * pv;
            }
            for (size_t j = 0; j < run * CH; j++) x[j] = decode(src, k + j);
            for (size_t j = 0; j < run; j++)
                for (size_t i = 0; i < CH; i++) out[k + j * CH + i] += x[j * CH + i] * g[j];
        }
    };
    const bool intFrames = frames < (size_t{1} << 30);
    if (ch == 1 && intFrames) runs.template operator()<1>();
    if (ch == 2 && intFrames) runs.template operator()<2>();
    float g = gainAt(frame);
    for (; k < count; k++) {
        out[k] += decode(src, k) * g;
        if (++c == ch) {
            c = 0;
            g = gainAt(++frame);
        }
    }
}

template <class Decode>
void addRing(std::span<float> dst, const std::byte* ring, size_t ringSize, size_t head, size_t n, size_t bps,
             size_t ch, size_t frames, float pv, float v, bool ramp, Decode decode) {
    const size_t split = std::min(n, (ringSize - head) / bps);
    addScaled(dst, ring + head, 0, split, ch, frames, pv, v, ramp, decode);
    if (n > split) addScaled(dst, ring, split, n - split, ch, frames, pv, v, ramp, decode);
}

// Sample decoders, as types so that the mixing loops inline them.
struct decodeFloat32 {
    float operator()(const std::byte* b, size_t k) const {
        float x;
        std::memcpy(&x, b + 4 * k, 4);
        return x;
    }
};

struct decodeUint8 {
    float operator()(const std::byte* b, size_t k) const {
        return (static_cast<float>(static_cast<uint8_t>(b[k])) - 128.0f) / 128.0f;
    }
};

struct decodeInt16 {
    float operator()(const std::byte* b, size_t k) const {
        // The samples are little-endian.
        int16_t s;
        if constexpr (std::endian::native == std::endian::little) {
            std::memcpy(&s, b + 2 * k, 2);
        } else {
            s = static_cast<int16_t>(static_cast<uint16_t>(b[2 * k]) |
                                     static_cast<uint16_t>(static_cast<uint16_t>(b[2 * k + 1]) << 8));
        }
        return static_cast<float>(s) / 32768.0f;
    }
};
}  // namespace

// The samples the player added to the block.
size_t playerImpl::readBufferAndAdd(std::span<float> dst) {
    // A player another thread holds is waited for rather than dropped from
    // the block. Non-reusable sources are read with it released; only a
    // seek holds it across the source's own work.
    std::unique_lock lk(*this);
    if (state != playerState::playing) return 0;
    const size_t ch = static_cast<size_t>(mux->channelCount);
    const size_t bps = static_cast<size_t>(ByteLength(mux->format));
    const size_t n = std::min(dst.size(), buf.len / bps);
    const size_t frames = n / ch;
    const float v = static_cast<float>(volume);
    const float pv = static_cast<float>(prevVolume);
    const bool ramp = v != pv;
    const std::byte* b = buf.data.get();
    switch (mux->format) {
    case Format::Float32: addRing(dst, b, ring(), head, n, bps, ch, frames, pv, v, ramp, decodeFloat32{}); break;
    case Format::Uint8: addRing(dst, b, ring(), head, n, bps, ch, frames, pv, v, ramp, decodeUint8{}); break;
    case Format::Int16: addRing(dst, b, ring(), head, n, bps, ch, frames, pv, v, ramp, decodeInt16{}); break;
    }
    prevVolume = volume;
    consume(n * bps);
    if (eof && buf.len == 0) {
        returnBufferToPool();
        state = playerState::paused;
    }
    return n;
}

void playerImpl::setErrorImpl(hw::Error e) {
    err = e;
    if (publishedError.load() == nullptr) {
        errStorage = std::make_unique<hw::Error>(std::move(e));
        publishedError.store(errStorage.get(), std::memory_order_release);
    }
    closeImpl();
}

std::optional<hw::Error> playerImpl::closeImpl() {
    if (state == playerState::closed) return err;
    state = playerState::closed;
    ++generation;
    if (registered) {
        registered = false;
        unlock();
        {
            std::lock_guard lk(mux->m);
            mux->removePlayer(this);
        }
        lock();
    }
    reusable = false;
    readScratch = pool::Buffer{};
    returnBufferToPool();
    return err;
}

Mux::Mux(int sampleRate, int channelCount, Format format)
    : sampleRate(sampleRate), channelCount(channelCount), format(format) {
    ByteLength(format);
    players.reserve(16);
    readPlayersBuf.reserve(32);
    fillPlayersBuf.reserve(32);
    feed = std::jthread([this](std::stop_token st) { loop(st); });
}

Mux::~Mux() {
    feed.request_stop();
    // Taking the lock orders the stop after a feed check in progress.
    { std::lock_guard lk(m); }
    cond.notify_all();
}

int Mux::defaultBufferSize() const {
    const int frame = channelCount * ByteLength(format);
    const long long half = static_cast<long long>(sampleRate) * frame / 2;
    return static_cast<int>(half / frame * frame);
}

void Mux::addPlayer(const std::shared_ptr<playerImpl>& p) {
    if (p->publishedState.load(std::memory_order_acquire) == static_cast<int>(playerState::closed)) return;
    if (std::find(players.begin(), players.end(), p) != players.end()) return;
    players.push_back(p);
    if (players.size() > readPlayersBuf.capacity()) {
        readPlayersBuf = {};
        readPlayersBuf.reserve(players.size() * 2);
    }
    if (players.size() > fillPlayersBuf.capacity()) {
        fillPlayersBuf = {};
        fillPlayersBuf.reserve(players.size() * 2);
    }
    cond.notify_all();
}

void Mux::removePlayer(playerImpl* p) {
    auto it = std::find_if(players.begin(), players.end(), [&](const auto& q) { return q.get() == p; });
    if (it != players.end()) {
        *it = std::move(players.back());
        players.pop_back();
    }
    cond.notify_all();
}

bool Mux::wait(std::stop_token stop) {
    std::unique_lock lk(m);
    // Each player's wish is its canReadSourceToBuffer as of its last unlock:
    // read without its lock, the driver's snapshot never waits behind this
    // check. Every block the driver reads, every registration and the stop
    // signal under this lock, so none is lost between the check and the sleep.
    cond.wait(lk, [&] {
        looks.fetch_add(1, std::memory_order_relaxed);
        if (stop.stop_requested()) return true;
        for (auto& p : players)
            if (p->publishedWantsData.load(std::memory_order_acquire)) return true;
        return false;
    });
    return !stop.stop_requested();
}

void Mux::loop(std::stop_token stop) {
    while (!stop.stop_requested()) {
        if (!wait(stop)) return;
        {
            std::lock_guard lk(m);
            fillPlayersBuf.assign(players.begin(), players.end());
        }
        int total = 0;
        // Every player is offered a read, also one that has ended: its source
        // may have more by now.
        for (auto& p : fillPlayersBuf) total += p->readSourceToBuffer();
        fillPlayersBuf.clear();
        if (total == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

void Mux::ReadFloat32s(std::span<float> dst) {
    {
        std::lock_guard lk(m);
        readPlayersBuf.assign(players.begin(), players.end());
    }
    std::fill(dst.begin(), dst.end(), 0.0f);
    for (auto& p : readPlayersBuf) (void)p->readBufferAndAdd(dst);
    // Every block wakes the feed to refill what it took. Taking the lock
    // orders this wake-up after a feed check in progress.
    { std::lock_guard lk(m); }
    cond.notify_all();
}

Player NewPlayer(Mux& m, std::shared_ptr<Reader> src) {
    return Player(std::make_shared<playerImpl>(&m, std::move(src)));
}

Player& Player::operator=(Player&& o) noexcept {
    if (this != &o) {
        if (p) Close();
        p = std::move(o.p);
    }
    return *this;
}

Player::~Player() {
    if (p) Close();
}

void Player::Play() {
    std::unique_lock lk(*p);
    p->playImpl();
}

void Player::Pause() {
    std::unique_lock lk(*p);
    if (p->state == playerState::playing) p->state = playerState::paused;
}

hw::Result<int64_t> Player::Seek(int64_t offset, int whence) {
    std::unique_lock lk(*p);
    // A read in flight finishes first: a seek landing between its source call
    // and its append would lose the bytes it read from either position.
    while (p->reading) {
        p->unlock();
        std::this_thread::yield();
        p->lock();
    }
    const bool wasPlaying = p->state == playerState::playing;
    if (p->state != playerState::closed) {
        p->state = playerState::paused;
        p->dropBuffered();
        p->eof = false;
    }
    hw::Result<int64_t> res = p->seeker != nullptr
                                  ? p->seeker->Seek(offset, whence)
                                  : hw::Result<int64_t>(hw::Fail(hw::Error("mux: the source must be seekable")));
    if (wasPlaying) p->playImpl();
    return res;
}

void Player::Reset() {
    std::unique_lock lk(*p);
    if (p->state == playerState::closed) return;
    p->state = playerState::paused;
    p->dropBuffered();
    p->eof = false;
}

bool Player::IsPlaying() const { return p->publishedPlaying.load(std::memory_order_acquire); }

double Player::Volume() const {
    std::unique_lock lk(*p);
    return p->volume;
}

void Player::SetVolume(double v) {
    std::unique_lock lk(*p);
    p->volume = v;
    if (p->state != playerState::playing) p->prevVolume = v;
}

int64_t Player::BufferedSize() const { return p->publishedBufferedSize.load(std::memory_order_acquire); }

void Player::SetBufferSize(int bytes) {
    std::unique_lock lk(*p);
    p->bufferSize = bytes == 0 ? p->mux->defaultBufferSize() : bytes;
    if (p->reusable) {
        sizeOwn(p->readScratch, static_cast<size_t>(p->bufferSize));
        if (p->ring() < static_cast<size_t>(p->bufferSize)) {
            p->buf = pool::Buffer{};
            p->buf.data.reset(new std::byte[ringBytes(p->bufferSize)]);
            p->buf.cap = ringBytes(p->bufferSize);
            p->dropBuffered();
        }
    }
}

void Player::SetReusable(bool reusable) {
    std::unique_lock lk(*p);
    if (reusable) {
        p->reusable = true;
        sizeOwn(p->readScratch, static_cast<size_t>(p->bufferSize));
        if (p->ring() < static_cast<size_t>(p->bufferSize)) {
            pool::Put(std::move(p->buf));
            p->buf = pool::Buffer{};
            p->buf.data.reset(new std::byte[ringBytes(p->bufferSize)]);
            p->buf.cap = ringBytes(p->bufferSize);
        }
        p->dropBuffered();
    } else {
        p->reusable = false;
        p->readScratch = pool::Buffer{};
    }
}

std::optional<hw::Error> Player::Err() const {
    const hw::Error* e = p->publishedError.load(std::memory_order_acquire);
    if (e == nullptr) return std::nullopt;
    return *e;
}

std::optional<hw::Error> Player::Close() {
    auto keep = p;
    std::unique_lock lk(*keep);
    return keep->closeImpl();
}

}  // namespace tamsel::mux
