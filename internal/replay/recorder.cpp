/*
 * Records actions and per-tick music into preallocated vectors, writes them as length-prefixed
 * sections inside a gzip stream, and reads such files back. Recording appends until a limit is
 * hit; that sets a lasting flag which makes Finalize fail instead of writing a partial file.
 * Finalize encodes the sections, puts their hashes and counts in the summary, and passes them to
 * writeReplayContainer, which borrows a buffer and a deflate stream from two process-wide pools.
 * ParseReplay goes the other way through ReadReplaySections and gunzipLimited, then compares the
 * counts and hashes again. Writer and reader must agree on the section order: header, actions,
 * summary, then any extra section.
 */
#include "internal/replay/recorder.hpp"
#include "internal/replay/versus.hpp"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <mutex>

#include <zlib.h>

#include "internal/core/format.hpp"
#include "internal/data/levels.hpp"
#include "internal/data/towers.hpp"

namespace hw::replay {

// --- pools -----------------------------------------------------------------

namespace {

// A mutex-guarded stack of idle buffers. The pool does not limit how many it keeps, and Put
// neither clears nor measures a buffer; returnReplayBuffer does both beforehand.
class bufferPool final : public replayBufferPoolPutter {
public:
    // Ownership passes to the caller. A reused buffer keeps the capacity it grew to earlier, which
    // is what pooling saves.
    std::unique_ptr<std::vector<uint8_t>> Get() {
        std::lock_guard lock(mu);
        if (free.empty()) return std::make_unique<std::vector<uint8_t>>();
        auto b = std::move(free.back());
        free.pop_back();
        return b;
    }
    void Put(std::unique_ptr<std::vector<uint8_t>> buf) override {
        std::lock_guard lock(mu);
        free.push_back(std::move(buf));
    }

private:
    std::mutex mu;
    std::vector<std::unique_ptr<std::vector<uint8_t>>> free;
};

bufferPool& theBufferPool() {
    static bufferPool* p = new bufferPool;  // lives for the process, also past exit handlers
    return *p;
}

// A deflate stream writing gzip at the default level. Between uses it points
// at no output, which discards.
class gzipWriter {
public:
    gzipWriter() {
        // Zeroed allocator fields tell zlib to use its own default allocation functions.
        std::memset(&zs, 0, sizeof zs);
        // 15 is the largest window, and adding 16 selects a gzip header and trailer instead of
        // zlib's. A constructor has no result to return, so failure is kept in ok and reported by
        // Reset.
        ok = deflateInit2(&zs, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) == Z_OK;
    }
    ~gzipWriter() {
        if (ok) deflateEnd(&zs);
    }
    // A copy would share zlib's internal state, and both destructors would then free it.
    gzipWriter(const gzipWriter&) = delete;
    gzipWriter& operator=(const gzipWriter&) = delete;

    // Starts a new stream while keeping the memory zlib has already allocated. It must come before
    // the first Write of each file; dst is borrowed and has to stay alive until Close or Discard.
    Result<void> Reset(std::vector<uint8_t>* dst) {
        if (!ok) return Fail(Error("zlib: deflate unavailable"));
        if (deflateReset(&zs) != Z_OK) return Fail(Error("zlib: deflate reset failed"));
        out = dst;
        return Ok();
    }
    void Discard() { out = nullptr; }

    Result<void> Write(std::span<const uint8_t> b) { return run(b, Z_NO_FLUSH); }
    Result<void> Close() { return run({}, Z_FINISH); }

private:
    // Feeds b to deflate and appends whatever comes out to the output vector, growing it as
    // needed. Write passes no flush, so compressed bytes may stay inside zlib until Close drains
    // them and adds the trailer.
    Result<void> run(std::span<const uint8_t> b, int flush) {
        if (out == nullptr) return Ok();
        // zlib declares its input pointer non-const, but deflate only reads through it.
        zs.next_in = const_cast<Bytef*>(b.data());
        zs.avail_in = uInt(b.size());
        for (;;) {
            // Grows by half plus 4096, so an empty vector gets 4096 bytes and a full one of 8192
            // goes to 16384. The constant guarantees progress from a capacity of zero.
            if (out->size() == out->capacity()) out->reserve(out->capacity() + out->capacity() / 2 + 4096);
            size_t have = out->size();
            // Opens the whole spare capacity to deflate, then cuts off what it left unused. With
            // 100 bytes held and a capacity of 4096, deflate gets 3996; if it writes 50, avail_out
            // is 3946 and the size becomes 150.
            out->resize(out->capacity());
            zs.next_out = out->data() + have;
            zs.avail_out = uInt(out->size() - have);
            int rc = deflate(&zs, flush);
            out->resize(out->size() - zs.avail_out);
            if (rc == Z_STREAM_ERROR) return Fail(Error(zs.msg != nullptr ? zs.msg : "zlib: deflate failed"));
            // Finishing is complete only at the stream end. A plain write is complete when the
            // input is used up and output room remains, since a full output may mean more is
            // pending. Z_BUF_ERROR merely reports no progress, as with an empty section, and is
            // not treated as a failure.
            if (flush == Z_FINISH ? rc == Z_STREAM_END : zs.avail_in == 0 && zs.avail_out != 0) return Ok();
        }
    }

    z_stream zs;
    bool ok = false;
    std::vector<uint8_t>* out = nullptr;
};

class gzipWriterPool {
public:
    std::unique_ptr<gzipWriter> Get() {
        std::lock_guard lock(mu);
        if (free.empty()) return std::make_unique<gzipWriter>();
        auto w = std::move(free.back());
        free.pop_back();
        return w;
    }
    void Put(std::unique_ptr<gzipWriter> w) {
        // The writer must forget its output vector before it becomes available to others, because
        // that vector belongs to someone else.
        w->Discard();
        std::lock_guard lock(mu);
        free.push_back(std::move(w));
    }

private:
    std::mutex mu;
    std::vector<std::unique_ptr<gzipWriter>> free;
};

gzipWriterPool& theWriterPool() {
    static gzipWriterPool* p = new gzipWriterPool;
    return *p;
}

// Lowest byte first whatever the machine's own order: 0x01020304 is stored as 04 03 02 01.
void putLE32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = uint8_t(v >> (8 * i));
}

// A view, not a copy: the text must outlive the span.
std::span<const uint8_t> bytesOf(std::string_view s) {
    return {reinterpret_cast<const uint8_t*>(s.data()), s.size()};
}

}  // namespace

void returnReplayBuffer(replayBufferPoolPutter& pool, std::unique_ptr<std::vector<uint8_t>> buf) {
    // Capacity decides, not size, so one huge replay does not pin its memory in the pool. A buffer
    // of exactly the limit is still kept; a larger one is freed when buf goes out of scope.
    if (buf == nullptr || buf->capacity() > maxPooledBufferBytes) return;
    buf->clear();
    pool.Put(std::move(buf));
}

replayBufferPoolPutter& replayBufferPool() { return theBufferPool(); }
std::unique_ptr<std::vector<uint8_t>> getReplayBuffer() { return theBufferPool().Get(); }
void putReplayBuffer(std::unique_ptr<std::vector<uint8_t>> buf) { returnReplayBuffer(theBufferPool(), std::move(buf)); }

// --- recorder ----------------------------------------------------------------

std::unique_ptr<Recorder> NewRecorderWithCapacity(int64_t actionCapacity, int64_t towerIDCapacity,
                                                  const replay::Header& header) {
    auto r = std::unique_ptr<Recorder>(new Recorder);
    // Clamped before the casts below, where a negative count would turn into an enormous size_t.
    actionCapacity = std::max<int64_t>(0, actionCapacity);
    towerIDCapacity = std::max<int64_t>(0, towerIDCapacity);
    r->header = header;
    // The caller's version and timestamp are overwritten; EnableMusic may change the version again
    // later.
    r->header.FormatVersion = formatVersionSinglePlayer;
    r->header.Timestamp =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
    r->actions.reserve(size_t(actionCapacity));
    r->towerIDArena.reserve(size_t(towerIDCapacity));
    // The limits are kept apart from the vectors' capacities because reserve may allocate more
    // than was asked for.
    r->actionLimit = actionCapacity;
    r->towerIDLimit = towerIDCapacity;
    return r;
}

// Both limits are checked before anything is appended, so a refused record leaves the two vectors
// as they were. The first refusal is final: later records are turned away even if they would fit,
// which keeps gaps out of the recording.
bool Recorder::store(const ActionRecord& r, std::span<const uint32_t> ids) {
    if (overflowed) return false;
    // The tower-id limit switches both checks, so with an id capacity of 0 the action limit is
    // ignored too.
    const bool limited = towerIDLimit > 0;
    if (limited && int64_t(actions.size()) >= actionLimit) {
        overflowed = true;
        return false;
    }
    const int64_t n = int64_t(ids.size());
    // Subtracting n from the limit avoids a sum that could overflow. With a limit of 4 and 3 ids
    // stored, two more fail because 3 > 2, while one more passes because 3 > 3 is false.
    if (limited && n > 0 && int64_t(towerIDArena.size()) > towerIDLimit - n) {
        overflowed = true;
        return false;
    }
    entry e;
    // Copied field by field so that the id list is left out; a field not named here never reaches
    // the file.
    e.rec.Type = r.Type, e.rec.Tick = r.Tick, e.rec.TowerDefID = r.TowerDefID;
    e.rec.PosX = r.PosX, e.rec.PosY = r.PosY, e.rec.TowerID = r.TowerID;
    e.rec.SpeedIndex = r.SpeedIndex, e.rec.ARIASlot = r.ARIASlot;
    e.rec.TargetMode = r.TargetMode, e.rec.TargetFilter = r.TargetFilter, e.rec.SpeedValue = r.SpeedValue;
    // Taken before the insert, so it points at this record's first id. An offset stays valid when
    // the arena reallocates, where a pointer would not.
    e.idStart = uint32_t(towerIDArena.size());
    e.idCount = uint32_t(n);
    towerIDArena.insert(towerIDArena.end(), ids.begin(), ids.end());
    actions.push_back(std::move(e));
    return true;
}

bool Recorder::RecordAction(const ActionRecord& r) { return store(r, r.TowerIDs); }

bool Recorder::RecordSentAction(uint32_t tick, const Action& a) {
    // These two types are refused without setting the overflow flag, so recording continues
    // normally after them.
    if (a.Type == ActionLivesSync || a.Type == ActionMusicTrack) return false;
    if (a.Type == ActionUpgrade) {
        // The ids go straight into the shared store, not through a copied list.
        ActionRecord r;
        r.Type = a.Type, r.Tick = tick;
        std::span<const uint32_t> ids = a.TowerIDs;
        // An upgrade that names a single tower is stored as a list of one; an id of 0 counts as no
        // tower. The span points into the caller's action, which is fine because store copies the
        // ids before returning.
        if (ids.empty() && a.TowerID != 0) ids = {&a.TowerID, 1};
        return store(r, ids);
    }
    return store(ActionToRecord(tick, a), {});
}

bool Recorder::RecordSimSpeed(uint32_t tick, double speed) {
    ActionRecord r;
    r.Type = ActionSimSpeed, r.Tick = tick, r.SpeedValue = speed;
    return store(r, {});
}

// Needed before the first RecordMusic, which is refused while music is off. A second call changes
// nothing, so the first capacity stands; a negative one becomes 0 and leaves no room for a run.
void Recorder::EnableMusic(int64_t runCapacity) {
    if (musicOn) return;
    musicOn = true;
    musicLimit = std::max<int64_t>(0, runCapacity);
    music.reserve(size_t(musicLimit));
    header.FormatVersion = formatVersionMusic;
}

// Run-length encoding: ticks with a sample equal to the last run's extend that run, and others
// open a new one. Zero ticks succeed without touching the list.
bool Recorder::addMusicRun(const MusicSample& m, uint64_t ticks) {
    while (ticks > 0) {
        if (!music.empty() && music.back().Sample == m && music.back().Ticks < UINT32_MAX) {
            // A run's counter has 32 bits, so only what still fits is added and the rest goes to a
            // new run. With one tick of room left and 3 to add, 1 is taken here and 2 start the
            // next run.
            const uint64_t take = std::min<uint64_t>(ticks, UINT32_MAX - music.back().Ticks);
            music.back().Ticks += uint32_t(take);
            ticks -= take;
            continue;
        }
        // Only opening a run needs room; a full list can still extend its last run.
        if (int64_t(music.size()) >= musicLimit) {
            musicOverflowed = true;
            return false;
        }
        // Opened with zero ticks; the next pass of the loop fills it.
        music.push_back({0, m});
    }
    return true;
}

bool Recorder::RecordMusic(uint32_t tick, const MusicSample& m) {
    // Ticks count from 1 and must increase. musicTickCount starts at 0, so tick 0 is refused, as
    // is a repeated or earlier tick.
    if (!musicOn || musicOverflowed || tick <= musicTickCount) return false;
    // Fills the gap with default samples first, then adds this tick. After tick 2, a call for tick
    // 4 adds 4 - 2 - 1 = 1 silent tick; the check above keeps the subtraction from wrapping.
    if (!addMusicRun({}, tick - musicTickCount - 1) || !addMusicRun(m, 1)) return false;
    musicTickCount = tick;
    return true;
}

Result<std::vector<uint8_t>> Recorder::Finalize(const Summary& given) const {
    Summary summary = given;
    // A recording that ran out of room yields an error and no file, so a shortened one cannot pass
    // for complete.
    if (overflowed) return Fail(Error("replay action capacity exceeded"));
    if (musicOverflowed) return Fail(Error("replay music capacity exceeded"));
    std::vector<ActionRecord> records;
    records.reserve(actions.size());
    for (const entry& e : actions) {
        records.push_back(e.rec);
        auto first = towerIDArena.begin() + e.idStart;
        // Gives each copied record its own id list back from the shared arena, since encodeActions
        // takes whole records.
        records.back().TowerIDs.assign(first, first + e.idCount);
    }
    auto section = encodeActions(records);
    if (!section) return Fail(Errorf("encode actions: %w", section.error()));
    summary.ActionCount = int64_t(records.size());
    // Hashes the encoded section before compression, the same bytes ParseReplay hashes after
    // unpacking.
    summary.Checksum = SHA256Hex(*section);
    std::vector<uint8_t> musicSection;
    // Whatever the caller put in the music fields is dropped, so a recording without music reports
    // none.
    summary.MusicTicks = 0;
    summary.MusicChecksum.clear();
    if (musicOn) {
        auto m = encodeMusic(music);
        if (!m) return Fail(Errorf("encode music: %w", m.error()));
        musicSection = std::move(*m);
        // Equals the sum of all run lengths, because each accepted RecordMusic adds the gap plus
        // one tick. ParseReplay compares the two.
        summary.MusicTicks = int64_t(musicTickCount);
        summary.MusicChecksum = SHA256Hex(musicSection);
    }

    auto headerJSON = EncodeHeaderJSON(header);
    if (!headerJSON) return Fail(Errorf("encode header: %w", headerJSON.error()));
    // The reader applies the same limit, so a larger header would produce a file it refuses.
    if (headerJSON->size() > maxHeaderBytes) {
        return Fail(Errorf("encoded header exceeds %d-byte section limit", maxHeaderBytes));
    }
    auto summaryJSON = EncodeSummaryJSON(summary);
    if (!summaryJSON) return Fail(Errorf("encode summary: %w", summaryJSON.error()));
    if (summaryJSON->size() > maxSummaryBytes) {
        return Fail(Errorf("encoded summary exceeds %d-byte section limit", maxSummaryBytes));
    }

    // The sections are views into the local strings and vectors above, which therefore have to
    // live until the container is written.
    std::vector<ContainerSection> sections = {
        {bytesOf(*headerJSON), "gzip write header length: %w", "gzip write header: %w"},
        {*section, "gzip write action length: %w", "gzip write actions: %w"},
        {bytesOf(*summaryJSON), "gzip write summary length: %w", "gzip write summary: %w"},
    };
    if (musicOn) sections.push_back({musicSection, "gzip write music length: %w", "gzip write music: %w"});
    return writeReplayContainer(sections);
}

Result<std::vector<uint8_t>> writeReplayContainer(std::span<const ContainerSection> sections) {
    // The uncompressed size: 4 bytes of magic, then 4 bytes of length plus the content for each
    // section. Sections of 100, 200 and 50 bytes give 366. It is only a starting capacity; the
    // writer grows the buffer if the output needs more.
    size_t total = 4;
    for (const auto& sec : sections) total += 4 + sec.bytes.size();
    auto buf = getReplayBuffer();
    buf->clear();
    buf->reserve(total);
    auto w = theWriterPool().Get();
    // Hands both objects back on every return path, errors included. The writer goes first, so it
    // has dropped its pointer before another thread can get the buffer. It holds references, so it
    // must be declared after buf and w.
    struct giveBack {
        std::unique_ptr<std::vector<uint8_t>>& buf;
        std::unique_ptr<gzipWriter>& w;
        ~giveBack() {
            theWriterPool().Put(std::move(w));
            putReplayBuffer(std::move(buf));
        }
    } back{buf, w};
    if (auto r = w->Reset(buf.get()); !r) return Fail(Errorf("gzip write magic: %w", r.error()));
    if (auto r = w->Write(bytesOf("HWRP")); !r) return Fail(Errorf("gzip write magic: %w", r.error()));
    for (const auto& sec : sections) {
        uint8_t len[4];
        putLE32(len, uint32_t(sec.bytes.size()));
        if (auto r = w->Write(len); !r) return Fail(Errorf(sec.lengthError, r.error()));
        if (auto r = w->Write(sec.bytes); !r) return Fail(Errorf(sec.error, r.error()));
    }
    if (auto r = w->Close(); !r) return Fail(Errorf("gzip close: %w", r.error()));
    // Copied out before the guard runs, so the caller owns its bytes and the pooled buffer keeps
    // its capacity.
    return std::vector<uint8_t>(buf->begin(), buf->end());
}

// --- reader ------------------------------------------------------------------

Result<std::vector<uint8_t>> gunzipLimited(std::span<const uint8_t> data, size_t limit) {
    // A gzip member starts with a fixed 10-byte header; checking the length first also makes the
    // two byte reads below valid.
    if (data.size() < 10) return Fail(Errorf("gzip open: %s", data.empty() ? "EOF" : "unexpected EOF"));
    if (data[0] != 0x1f || data[1] != 0x8b) return Fail(Error("gzip open: gzip: invalid header"));
    z_stream zs;
    std::memset(&zs, 0, sizeof zs);
    if (inflateInit2(&zs, 15 + 16) != Z_OK) return Fail(Error("gzip open: zlib: inflate unavailable"));
    struct closer {
        z_stream& zs;
        ~closer() { inflateEnd(&zs); }
    } close{zs};
    zs.next_in = const_cast<Bytef*>(data.data());
    // zlib counts input in 32 bits, so larger data is handed over in portions and inLeft tracks
    // what it has not been told about yet.
    zs.avail_in = uInt(std::min<size_t>(data.size(), 0xffffffffu));
    size_t inLeft = data.size() - zs.avail_in;

    // One byte past the limit is enough to tell that the content is too large.
    const size_t cap = limit + 1;
    std::vector<uint8_t> out;
    for (;;) {
        // Starts at 64 KiB and doubles, but asks for no more than cap: a limit of 100000 gives
        // 65536, then 100001. A full buffer at cap ends the loop, and the size check after it
        // reports the excess.
        if (out.size() == out.capacity()) {
            if (out.size() >= cap) break;
            out.reserve(std::min(cap, std::max<size_t>(65536, out.capacity() * 2)));
        }
        size_t have = out.size();
        out.resize(out.capacity());
        zs.next_out = out.data() + have;
        zs.avail_out = uInt(out.size() - have);
        int rc = inflate(&zs, Z_NO_FLUSH);
        out.resize(out.size() - zs.avail_out);
        // The input is contiguous, so next_in already stands at the next portion and only the
        // count needs refilling. Doing this before the checks below means an empty avail_in there
        // really is the end of the data.
        if (zs.avail_in == 0 && inLeft > 0) {
            uInt n = uInt(std::min<size_t>(inLeft, 0xffffffffu));
            zs.avail_in = n;
            inLeft -= n;
        }
        if (rc == Z_STREAM_END) {
            size_t rest = zs.avail_in + inLeft;
            if (rest == 0) break;
            // A further gzip member follows: its content belongs to the same stream.
            const uint8_t* next = zs.next_in;
            // Bytes after a member must begin another one; padding or other trailing data is an
            // error.
            if (rest < 2 || next[0] != 0x1f || next[1] != 0x8b) return Fail(Error("gzip read: gzip: invalid header"));
            // Resets the decoder but not the input position or out, so the limit covers all
            // members together.
            if (inflateReset(&zs) != Z_OK) return Fail(Error("gzip read: zlib: inflate reset failed"));
            continue;
        }
        // No progress with no input left means the stream was cut off before its trailer.
        if (rc == Z_BUF_ERROR && zs.avail_in == 0) return Fail(Error("gzip read: unexpected EOF"));
        if (rc != Z_OK && rc != Z_BUF_ERROR) {
            return Fail(Errorf("gzip read: %s", zs.msg != nullptr ? zs.msg : "zlib: inflate failed"));
        }
    }
    if (out.size() > limit) return Fail(Errorf("replay too large: decompresses beyond %d bytes", limit));
    return out;
}

namespace {

// The first want bytes of the content (fewer when it is shorter); what
// follows them is not inflated.
Result<std::vector<uint8_t>> gunzipPrefix(std::span<const uint8_t> data, size_t want) {
    if (data.size() < 10 || data[0] != 0x1f || data[1] != 0x8b) return Fail(Error("gzip open: gzip: invalid header"));
    z_stream zs;
    std::memset(&zs, 0, sizeof zs);
    if (inflateInit2(&zs, 15 + 16) != Z_OK) return Fail(Error("gzip open: zlib: inflate unavailable"));
    struct closer {
        z_stream& zs;
        ~closer() { inflateEnd(&zs); }
    } close{zs};
    std::vector<uint8_t> out(want);
    zs.next_in = const_cast<Bytef*>(data.data());
    zs.avail_in = uInt(std::min<size_t>(data.size(), 0xffffffffu));
    zs.next_out = out.data();
    zs.avail_out = uInt(want);
    // Ends as soon as the wanted bytes are there, so the gzip trailer is usually not reached or
    // checked. Truncated input is no error here: the result is just shorter, and readSection
    // reports a header that does not fit.
    while (zs.avail_out > 0) {
        const int rc = inflate(&zs, Z_NO_FLUSH);
        if (rc == Z_STREAM_END || (rc == Z_BUF_ERROR && zs.avail_in == 0)) break;
        if (rc != Z_OK && rc != Z_BUF_ERROR)
            return Fail(Errorf("gzip read: %s", zs.msg != nullptr ? zs.msg : "zlib: inflate failed"));
    }
    out.resize(want - zs.avail_out);
    return out;
}

Result<std::vector<uint8_t>> readSection(byteReader& rd, const char* name, size_t limit) {
    auto n = rd.U32();
    if (!n) return Fail(Errorf("read %s length: %w", name, n.error()));
    // The claimed length is checked against the limit and the bytes present before anything is
    // copied, so a false length cannot cause a large allocation.
    if (*n > limit) return Fail(Errorf("%s section too large: %d bytes (max %d)", name, *n, limit));
    if (*n > rd.Remaining()) {
        return Fail(Errorf("%s section truncated: claims %d bytes, %d remain", name, *n, rd.Remaining()));
    }
    auto b = rd.Bytes(*n);
    if (!b) return Fail(Errorf("read %s: %w", name, b.error()));
    return std::vector<uint8_t>(b->begin(), b->end());
}

std::string_view textOf(const std::vector<uint8_t>& b) {
    return {reinterpret_cast<const char*>(b.data()), b.size()};
}

}  // namespace

// The header has to be decoded before the other sections are read, because its version decides
// their size limits and which extra section follows the summary.
Result<ReplaySections> ReadReplaySections(std::span<const uint8_t> data) {
    auto content = gunzipLimited(data, maxDecompressedBytes);
    if (!content) return Fail(content.error());
    byteReader rd(*content);
    auto magic = rd.Bytes(4);
    if (!magic) return Fail(Errorf("read magic: %w", magic.error()));
    if (std::memcmp(magic->data(), "HWRP", 4) != 0) {
        const auto& m = *magic;
        // Puts the bytes in file order for the message, so a file starting with "ABCD" is reported
        // as 41424344.
        uint32_t be = uint32_t(m[0]) << 24 | uint32_t(m[1]) << 16 | uint32_t(m[2]) << 8 | m[3];
        return Fail(Errorf("invalid magic: %08x", be));
    }
    ReplaySections s;
    auto header = readSection(rd, "header", maxHeaderBytes);
    if (!header) return Fail(header.error());
    s.HeaderJSON = std::move(*header);
    auto h = DecodeHeaderJSON(textOf(s.HeaderJSON));
    if (!h) return Fail(Errorf("decode header: %w", h.error()));
    s.Header = std::move(*h);
    const int64_t v = s.Header.FormatVersion;
    if (v < 1 || v > formatVersionMusic) return Fail(Errorf("unsupported replay format version %d", v));
    if (s.Header.EvolutionSnapshotVersion < 0 || s.Header.EvolutionSnapshotVersion > 1) {
        return Fail(Errorf("unsupported evolution snapshot version %d", s.Header.EvolutionSnapshotVersion));
    }
    const bool versus = v == formatVersionVersus;
    // The version number alone is not enough; the header must also name the matching replay kind.
    if (versus && s.Header.ReplayKind != replayKindVersusLockstep) {
        return Fail(Errorf("unsupported replay format version %d without %q metadata", v, replayKindVersusLockstep));
    }
    auto actions = readSection(rd, "actions", versus ? maxVersusSectionBytes : maxActionBytes);
    if (!actions) return Fail(actions.error());
    s.Actions = std::move(*actions);
    auto summary = readSection(rd, "summary", maxSummaryBytes);
    if (!summary) return Fail(summary.error());
    s.SummaryJSON = std::move(*summary);
    if (versus) {
        auto cp = readSection(rd, "versus checkpoints", maxVersusSectionBytes);
        if (!cp) return Fail(cp.error());
        s.Checkpoints = std::move(*cp);
    }
    if (v == formatVersionMusic) {
        auto m = readSection(rd, "music", maxMusicBytes);
        if (!m) return Fail(m.error());
        s.Music = std::move(*m);
    }
    // Every decompressed byte has to belong to the magic or to a section that was read.
    if (rd.Remaining() > 0) return Fail(Errorf("trailing replay data: %d bytes", rd.Remaining()));
    return s;
}

Result<Header> ReadReplayHeader(std::span<const uint8_t> data) {
    // 4 bytes of magic, 4 of length and the largest header allowed, so any header within the limit
    // fits completely. The version, the later sections and the checksums are not examined on this
    // path.
    auto content = gunzipPrefix(data, 8 + maxHeaderBytes);
    if (!content) return Fail(content.error());
    byteReader rd(*content);
    auto magic = rd.Bytes(4);
    if (!magic) return Fail(Errorf("read magic: %w", magic.error()));
    if (std::memcmp(magic->data(), "HWRP", 4) != 0) return Fail(Error("invalid magic"));
    auto header = readSection(rd, "header", maxHeaderBytes);
    if (!header) return Fail(header.error());
    auto h = DecodeHeaderJSON(textOf(*header));
    if (!h) return Fail(Errorf("decode header: %w", h.error()));
    return std::move(*h);
}

// What the header names must exist in this build: a file naming a level, a
// mode or a hero it does not have is refused, never listed or played.
Result<void> CheckHeaderNames(const Header& h) {
    constexpr int64_t lastGameMode = 16;
    if (h.GameMode < 0 || h.GameMode > lastGameMode)
        return Fail(Errorf("replay names game mode %d, which does not exist", h.GameMode));
    // Campaign and endless runs play the campaign's stages, numbered 1 to 75
    // (those without a layout of their own yet play stage 1's); other modes
    // number their own levels.
    constexpr int64_t campaignStages = 75;
    // Loading more than 75 levels raises the upper bound; loading fewer does not lower it.
    const int64_t lastStage = std::max(campaignStages, data::TotalLevels());
    // Only modes 0 and 1 have their level number checked, and level 0 passes.
    if ((h.GameMode == 0 || h.GameMode == 1) && (h.LevelNum < 0 || h.LevelNum > lastStage))
        return Fail(Errorf("replay names stage %d, which does not exist", h.LevelNum));
    // An empty hero or date means the header names none, and is accepted.
    if (!h.HeroID.empty() && !data::IsHeroTower(h.HeroID))
        return Fail(Errorf("replay names hero %q, which does not exist", h.HeroID));
    if (!h.DailyDate.empty() && !ParseDailyDate(h.DailyDate))
        return Fail(Errorf("replay names daily date %q, which is no calendar date", h.DailyDate));
    return Ok();
}

std::optional<std::tm> ParseDailyDate(std::string_view text) {
    if (text.size() != 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
    // Reads n decimal digits, or gives -1 when a character is not a digit, signs and spaces
    // included. The range checks below reject -1 for year, month and day alike.
    auto number = [&](size_t at, size_t n) -> int {
        int v = 0;
        for (size_t i = at; i < at + n; ++i) {
            if (text[i] < '0' || text[i] > '9') return -1;
            v = v * 10 + (text[i] - '0');
        }
        return v;
    };
    const int year = number(0, 4), month = number(5, 2), day = number(8, 2);
    if (year < 1900 || month < 1 || month > 12 || day < 1) return std::nullopt;
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // February gains a day in leap years: 2024-02-29 passes with 28 + 1, while 2023-02-29 and
    // 1900-02-29 are refused.
    if (day > days[month - 1] + (month == 2 && leap ? 1 : 0)) return std::nullopt;
    std::tm t{};
    // std::tm counts years from 1900 and months from 0, so 2024-03-05 becomes 124, 2 and 5. The
    // weekday and day of the year stay 0.
    t.tm_year = year - 1900, t.tm_mon = month - 1, t.tm_mday = day;
    return t;
}

Result<ParsedReplay> ParseReplay(std::span<const uint8_t> data) {
    auto s = ReadReplaySections(data);
    if (!s) return Fail(s.error());
    if (s->Header.FormatVersion == formatVersionVersus) {
        // A versus transcript has no single-player actions: its header and
        // summary, once the whole transcript checks out.
        auto v = decodeVersusReplaySections(s->HeaderJSON, s->Actions, s->SummaryJSON, s->Checkpoints);
        if (!v) return Fail(v.error());
        return ParsedReplay{std::move(s->Header), {}, std::move(v->Summary.Base), {}};
    }
    auto actions = decodeActions(s->Actions);
    if (!actions) return Fail(Errorf("decode actions: %w", actions.error()));
    auto summary = DecodeSummaryJSON(textOf(s->SummaryJSON));
    if (!summary) return Fail(Errorf("decode summary: %w", summary.error()));
    // The count in the summary must match what was decoded, before the hash is compared.
    if (summary->ActionCount != int64_t(actions->size())) {
        return Fail(Errorf("action count mismatch: summary=%d decoded=%d", summary->ActionCount, actions->size()));
    }
    if (!ChecksumEqual(SHA256Hex(s->Actions), summary->Checksum)) return Fail(Error("checksum mismatch"));
    std::vector<MusicRun> music;
    if (s->Header.FormatVersion == formatVersionMusic) {
        auto m = decodeMusic(s->Music);
        if (!m) return Fail(Errorf("decode music: %w", m.error()));
        const uint64_t ticks = musicTicks(*m);
        // Negative counts are refused before the cast, which would turn them into large unsigned
        // values.
        if (summary->MusicTicks < 0 || uint64_t(summary->MusicTicks) != ticks)
            return Fail(Errorf("music tick mismatch: summary=%d decoded=%d", summary->MusicTicks, ticks));
        if (!ChecksumEqual(SHA256Hex(s->Music), summary->MusicChecksum)) return Fail(Error("music checksum mismatch"));
        music = std::move(*m);
    }
    return ParsedReplay{std::move(s->Header), std::move(*actions), std::move(*summary), std::move(music)};
}

}  // namespace hw::replay
