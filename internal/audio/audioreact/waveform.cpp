/*
 * Analyses audio on a thread of its own and publishes levels, a spectrum and a ring of 240
 * waveform columns. Writers copy PCM into a byte ring under the lock; each tick copies a window
 * out under the same lock and does the rest without it. Single levels cross threads as atomics,
 * and one packed stamp ties the newest column to its time. A handle lives from creation to
 * waveform_destroy, which ends the thread before freeing it.
 */
#include "internal/audio/audioreact/waveform.hpp"

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <mutex>
#include <new>
#include <thread>

#include "internal/audio/audioreact/analyzer.hpp"
#include "internal/audio/audioreact/beat.hpp"

namespace hw::audioreact {

namespace {

// Nanoseconds per column, a thirtieth of a second, so the 240 columns span 8 seconds.
constexpr uint64_t columnPeriod = 33333333;
// 48 bits of nanoseconds wrap after about 78 hours, so times cut to them may only be compared by
// masked subtraction.
constexpr uint64_t lowBits48 = (uint64_t(1) << 48) - 1;

uint64_t monotonicNow() {
    return uint64_t(std::chrono::duration_cast<std::chrono::nanoseconds>(
                        std::chrono::steady_clock::now().time_since_epoch())
                        .count());
}

}  // namespace

// The lock covers the byte ring and its write position, not the analysis arrays. The peaks start
// above zero because the levels are divided by them.
struct WaveformAnalyser {
    std::mutex lock;
    std::array<std::byte, 8192> ring{};
    int64_t writePos = 0;
    std::atomic<int64_t> totalBytes{0};
    std::array<double, 512> re{}, im{};
    std::array<std::byte, 2048> frame{};
    std::array<double, 256> magnitudes{}, prevMagnitudes{};
    std::array<double, 32> bandMeans{};
    std::array<double, 12> chroma{};
    std::atomic<float> bass{0}, mid{0}, treble{0}, bassFlux{0}, trebleFlux{0}, onset{0};
    std::atomic<float> spectrumPeak{0.001f};
    double bassPeak = 0.001, midPeak = 0.001, treblePeak = 0.001;
    double bassFluxPeak = 0.001, trebleFluxPeak = 0.001, onsetPeak = 0.001;
    std::array<double, 240> ampCols{}, warmCols{}, midCols{};
    std::atomic<int32_t> head{0};
    double smoothed = 0;
    double waveformPeak = 0.001;
    std::atomic<float> latency{0};
    std::atomic<int64_t> bytesAtTrackStart{0};
    std::thread thread;
    std::atomic<int32_t> running{0};
    std::atomic<int32_t> targetHz{120};
    // No byte count equals -1, so the first tick runs the analysis even before any audio has
    // arrived.
    int64_t lastWriteSeen = -1;
    int32_t tickCount = 0;
    uint64_t lastColumnTime = 0;
    // The column index sits above bit 48 and the column's time in the bits below.
    std::atomic<uint64_t> columnStamp{0};
};

namespace {

// Works at two rates: the spectrum is analysed only when new bytes have come, but the waveform
// part runs on every tick. When audio stops, the levels hold their last values and the smoothed
// amplitude settles on them.
void tick(WaveformAnalyser& h, uint64_t now) {
    bool fresh = false;
    {
        std::lock_guard l(h.lock);
        // New audio is told by the running byte count: a write of a whole
        // number of rings leaves the write position where it was.
        int64_t written = h.totalBytes.load();
        h.tickCount++;
        if (written != h.lastWriteSeen) {
            h.lastWriteSeen = written;
            copyWindowEndingAt(h.ring, h.writePos, h.frame);
            fresh = true;
        }
    }
    if (fresh) {
        const windowSums ws = analyseWindow(h.frame, h.re, h.im, h.magnitudes, h.prevMagnitudes);
        // Bin 0 is replaced after the analysis and before the averaging below, so band 0 is built
        // from this value.
        h.magnitudes[0] = std::fabs(h.re[0]);
        for (int b = 0; b < 32; ++b) {
            double s = 0;
            // Each band averages 8 neighbouring bins; 0.125 is one eighth.
            for (int k = 8 * b; k < 8 * b + 8; ++k) s += h.magnitudes[k];
            h.bandMeans[b] = s * 0.125;
        }
        h.chroma.fill(0);
        const auto& table = keyBinTable();
        for (int k = 0; k < 256; ++k)
            if (table.PitchClass[k] >= 0) h.chroma[table.PitchClass[k]] += h.magnitudes[k] * table.Weight[k];

        float sp = h.spectrumPeak.load();
        if (ws.frameMax > sp)
            sp = float(ws.frameMax);
        else
            sp = sp * 0.9995f;
        h.spectrumPeak.store(sp);
        // The peaks take in the new values first, since the ratios below divide by them.
        trackPeak(h.bassPeak, ws.bass, 0.9995);
        trackPeak(h.midPeak, ws.mid, 0.9995);
        trackPeak(h.treblePeak, ws.treble, 0.9995);
        trackPeak(h.bassFluxPeak, ws.bassFlux, 0.999);
        trackPeak(h.trebleFluxPeak, ws.trebleFlux, 0.999);
        trackPeak(h.onsetPeak, ws.onset, 0.999);
        h.bassFlux.store(float(ws.bassFlux / h.bassFluxPeak));
        h.trebleFlux.store(float(ws.trebleFlux / h.trebleFluxPeak));
        h.onset.store(float(ws.onset / h.onsetPeak));
        h.bass.store(float(followEnergy(h.bass.load(), ws.bass / h.bassPeak)));
        h.mid.store(float(followEnergy(h.mid.load(), ws.mid / h.midPeak)));
        h.treble.store(float(followEnergy(h.treble.load(), ws.treble / h.treblePeak)));
    }

    double b = h.bass.load(), m = h.mid.load(), t = h.treble.load();
    // Treble counts three times in the sum. Levels of 0.6, 0.3 and 0.1 give 1.2, so warmth is 0.5
    // and the mid ratio 0.25. Near silence the fixed shares stand in and avoid dividing by almost
    // nothing.
    double s = b + m + 3 * t;
    double warmth = 0.33, midRatio = 0.34;
    if (s > 0.01) warmth = b / s, midRatio = m / s;
    // The three weights add up to 1, and a quarter of the new mix enters on each tick.
    h.smoothed = 0.25 * (0.5 * b + 0.3 * m + 0.2 * t) + 0.75 * h.smoothed;
    h.waveformPeak = std::fmax(0.001, h.waveformPeak);
    trackPeak(h.waveformPeak, h.smoothed, 0.9995);
    double amp = std::fmin(1.0, h.smoothed / h.waveformPeak);

    int32_t hd = h.head.load();
    // The first tick only starts the clock, and its values go into the column at head 0.
    if (h.lastColumnTime == 0) {
        h.lastColumnTime = now;
    } else if (now - h.lastColumnTime >= columnPeriod) {
        hd = (hd + 239) % 240;
        h.head.store(hd);
        // Normally the column time moves on by exactly one period, so a tick 40 ms after the last
        // column leaves about 6.7 ms counted towards the next. When about three periods or more
        // have passed, the clock restarts at now instead of adding overdue columns on the
        // following ticks.
        if (now - (h.lastColumnTime + columnPeriod) > 66666665)
            h.lastColumnTime = now;
        else
            h.lastColumnTime += columnPeriod;
    }
    // The newest column is rewritten on each tick until the head moves on, so it follows the sound
    // live.
    h.ampCols[hd] = amp, h.warmCols[hd] = warmth, h.midCols[hd] = midRatio;
    // Stored after the column's values, and as one word, so a reader gets an index and a time that
    // belong together.
    h.columnStamp.store(uint64_t(hd) << 48 | (h.lastColumnTime & lowBits48));
}

// Ticks follow a planned time that advances by whole periods, so uneven sleeps do not add up. A
// target below 30 Hz falls back to about 60 Hz.
void run(WaveformAnalyser* h) {
    uint64_t next = monotonicNow();
    while (h->running.load() == 1) {
        tick(*h, monotonicNow());
        int32_t hz = h->targetHz.load();
        uint64_t period = hz >= 30 ? uint64_t(1000000000) / uint64_t(hz) : 16666666;
        next += period;
        uint64_t now = monotonicNow();
        if (now < next) {
            // Whole milliseconds round the wait down: 8.3 ms becomes a request for 8.
            std::this_thread::sleep_for(std::chrono::milliseconds((next - now) / 1000000));
        } else if (now - next > 3 * period) {
            // After a long stall the missed ticks are dropped; otherwise the loop would run
            // without sleeping until it had caught up.
            next = now;
        }
    }
}

WaveformAnalyser* allocate() {
    auto* h = new (std::nothrow) WaveformAnalyser();
    return h;
}

float scrollAt(uint64_t stampTime, uint64_t now) {
    if (stampTime == 0) return 0;
    double f = double((now - stampTime) & lowBits48) * 3e-8;
    return float(std::fmin(0.999, f));
}

}  // namespace

WaveformAnalyser* waveform_create() {
    WaveformAnalyser* h = allocate();
    if (h == nullptr) return nullptr;
    // Must be set before the thread starts, because run returns at once when it does not read 1.
    h->running.store(1);
    try {
        h->thread = std::thread(run, h);
    } catch (...) {
        // Without its thread the module would never tick: report no module.
        delete h;
        return nullptr;
    }
    return h;
}

// Has no thread: the caller drives it through waveformTickAt with times of its own.
// waveform_destroy takes such a handle too, since it joins only a joinable thread.
WaveformAnalyser* waveformCreateManual() { return allocate(); }
void waveformTickAt(WaveformAnalyser* h, uint64_t nowNs) { tick(*h, nowNs); }

// The flag, the join and the delete must keep this order, as the thread uses the handle until it
// ends. The call can wait for a running tick or sleep.
void waveform_destroy(WaveformAnalyser* h) {
    if (h == nullptr) return;
    h->running.store(0);
    if (h->thread.joinable()) h->thread.join();
    delete h;
}

// Copies in pieces that stop at the end of the ring. Of a write longer than 8192 bytes only the
// last 8192 remain.
void waveform_write_audio(WaveformAnalyser* h, const std::byte* bytes, int32_t count) {
    if (h == nullptr || count <= 0) return;
    std::lock_guard l(h->lock);
    int64_t pos = h->writePos;
    int32_t off = 0;
    while (off < count) {
        int32_t n = std::min<int32_t>(count - off, int32_t(8192 - pos));
        std::memcpy(h->ring.data() + pos, bytes + off, size_t(n));
        off += n;
        pos = (pos + n) % 8192;
    }
    h->writePos = pos;
    // Counted under the lock, so a tick that sees the new total also sees the matching write
    // position.
    h->totalBytes.fetch_add(count);
}

// Column 0 of the result is the newest. Index and time come from a single load of the stamp, so
// the returned scroll fraction belongs to the first column copied. Bad arguments give 0 and leave
// the arrays untouched.
float waveformSnapshotAt(WaveformAnalyser* h, float* amp, float* warmth, float* mid, int32_t count, uint64_t now) {
    if (h == nullptr || amp == nullptr || warmth == nullptr || mid == nullptr || count <= 0) return 0;
    uint64_t stamp = h->columnStamp.load();
    int32_t head = int32_t(stamp >> 48);
    float frac = scrollAt(stamp & lowBits48, now & lowBits48);
    for (int32_t i = 0; i < std::min<int32_t>(count, 240); ++i) {
        int32_t c = (head + i) % 240;
        amp[i] = float(h->ampCols[c]), warmth[i] = float(h->warmCols[c]), mid[i] = float(h->midCols[c]);
    }
    return frac;
}

float waveform_get_snapshot(WaveformAnalyser* h, float* amp, float* warmth, float* mid, int32_t count) {
    return waveformSnapshotAt(h, amp, warmth, mid, count, monotonicNow());
}

// Fixed at 0, so BackendName does not reach its vDSP answer.
int32_t waveform_has_vdsp(WaveformAnalyser*) { return 0; }

// Writes at most 32 bands and 12 chroma values; entries beyond those keep what the caller had in
// them.
void wf_get_spectrum_and_chroma(WaveformAnalyser* h, double* bands, int32_t bandCount, double* chroma, int32_t chromaCount) {
    if (h == nullptr) return;
    if (bands != nullptr && bandCount > 0)
        for (int32_t i = 0; i < std::min<int32_t>(bandCount, 32); ++i) bands[i] = h->bandMeans[i];
    if (chroma != nullptr && chromaCount > 0)
        for (int32_t i = 0; i < std::min<int32_t>(chromaCount, 12); ++i) chroma[i] = h->chroma[i];
}

void wf_get_analysis_snapshot(WaveformAnalyser* h, float* scalars, int32_t scalarCount, double* bands, int32_t bandCount,
                              double* chroma, int32_t chromaCount) {
    if (h == nullptr) return;
    if (scalars != nullptr && scalarCount > 0) {
        // This order is the layout of the scalars for callers, so a new value belongs at the end.
        const float v[7] = {h->bass.load(),       h->mid.load(),   h->treble.load(),      h->bassFlux.load(),
                            h->trebleFlux.load(), h->onset.load(), h->spectrumPeak.load()};
        for (int32_t i = 0; i < std::min<int32_t>(scalarCount, 7); ++i) scalars[i] = v[i];
    }
    wf_get_spectrum_and_chroma(h, bands, bandCount, chroma, chromaCount);
}

void wf_get_magnitudes(WaveformAnalyser* h, double* out, int32_t count) {
    if (h == nullptr || out == nullptr) return;
    for (int32_t i = 0; i < std::min<int32_t>(count, 256); ++i) out[i] = h->magnitudes[i];
}

// From here on, the single-value getters, the setters and the seeds use the handle directly, so it
// must be a live one.
float wf_bass_energy(WaveformAnalyser* h) { return h->bass.load(); }
float wf_mid_energy(WaveformAnalyser* h) { return h->mid.load(); }
float wf_treble_energy(WaveformAnalyser* h) { return h->treble.load(); }
float wf_bass_flux(WaveformAnalyser* h) { return h->bassFlux.load(); }
float wf_treble_flux(WaveformAnalyser* h) { return h->trebleFlux.load(); }
float wf_onset_strength(WaveformAnalyser* h) { return h->onset.load(); }
float wf_spectrum_peak(WaveformAnalyser* h) { return h->spectrumPeak.load(); }
float wf_latency(WaveformAnalyser* h) { return h->latency.load(); }
int64_t wf_total_bytes(WaveformAnalyser* h) { return h->totalBytes.load(); }
int64_t wf_bytes_at_track_start(WaveformAnalyser* h) { return h->bytesAtTrackStart.load(); }
int32_t wf_update_count(WaveformAnalyser* h) { return h->tickCount; }
float wf_scroll_frac(WaveformAnalyser* h) {
    uint64_t stamp = h->columnStamp.load();
    return scrollAt(stamp & lowBits48, monotonicNow() & lowBits48);
}
void wf_set_target_hz(WaveformAnalyser* h, int32_t hz) { h->targetHz.store(hz); }
void wf_set_latency(WaveformAnalyser* h, float frames) { h->latency.store(frames); }
void wf_set_bytes_at_track_start(WaveformAnalyser* h, int64_t bytes) { h->bytesAtTrackStart.store(bytes); }

// Seeds can only raise a peak, so what has already been measured is not lost. The flux and onset
// peaks start from half a level: a bass seed of 0.8 sets the bass flux peak to at least 0.4.
void wf_seed_peaks(WaveformAnalyser* h, float bass, float treble, float spectrum) {
    h->bassPeak = std::fmax(h->bassPeak, double(bass));
    h->treblePeak = std::fmax(h->treblePeak, double(treble));
    h->spectrumPeak.store(std::fmax(h->spectrumPeak.load(), spectrum));
    h->bassFluxPeak = std::fmax(h->bassFluxPeak, 0.5 * double(bass));
    h->trebleFluxPeak = std::fmax(h->trebleFluxPeak, 0.5 * double(treble));
    h->onsetPeak = std::fmax(h->onsetPeak, 0.5 * double(spectrum));
}

// Also only raises, unlike GridPulse::SeedWaveform, which overwrites its own two values.
void wf_seed_waveform(WaveformAnalyser* h, double peak, double smoothed) {
    h->waveformPeak = std::fmax(h->waveformPeak, peak);
    h->smoothed = std::fmax(h->smoothed, smoothed);
}

// Gives null when the handle or its thread cannot be made; otherwise the caller owns the new
// object.
CWaveformHistory* CWaveformHistory::New() {
    WaveformAnalyser* h = waveform_create();
    if (h == nullptr) return nullptr;
    return new CWaveformHistory(h);
}

CWaveformHistory::CWaveformHistory(WaveformAnalyser* h) : ptr(h), magBuf(256) {}

// The exclusive lock waits for WriteAudio calls in progress. Clearing the pointer makes later
// writes do nothing and a second call harmless.
void CWaveformHistory::Destroy() {
    std::unique_lock l(mu);
    if (ptr != nullptr) {
        waveform_destroy(ptr);
        ptr = nullptr;
    }
}

// A shared lock is enough to keep the handle alive here, and the handle's own lock puts concurrent
// writers in order.
void CWaveformHistory::WriteAudio(std::span<const std::byte> b) {
    std::shared_lock l(mu);
    if (!b.empty() && ptr != nullptr) waveform_write_audio(ptr, b.data(), int32_t(b.size()));
}

// The length of amps sets the count, and the other two spans may be shorter. The values pass
// through member buffers, so calls on one object must not overlap.
double CWaveformHistory::Snapshot(std::span<double> amps, std::span<double> warmths, std::span<double> mids) {
    if (amps.empty()) return 0;
    int32_t n = int32_t(std::min<size_t>(amps.size(), 240));
    float frac = waveform_get_snapshot(ptr, ampBuf.data(), warmBuf.data(), midBuf.data(), n);
    for (int32_t i = 0; i < n; ++i) {
        amps[i] = ampBuf[i];
        if (size_t(i) < warmths.size()) warmths[i] = warmBuf[i];
        if (size_t(i) < mids.size()) mids[i] = midBuf[i];
    }
    return frac;
}

// An empty span is passed as null and skipped. The result holds bass, mid, treble, bass flux,
// treble flux, onset and spectrum peak, in that order.
std::array<double, 7> CWaveformHistory::GetAnalysisSnapshot(std::span<double> bands, std::span<double> chroma) {
    wf_get_analysis_snapshot(ptr, scalarBuf.data(), 7, bands.empty() ? nullptr : bands.data(), int32_t(bands.size()),
                             chroma.empty() ? nullptr : chroma.data(), int32_t(chroma.size()));
    std::array<double, 7> out{};
    for (int i = 0; i < 7; ++i) out[i] = scalarBuf[i];
    return out;
}

void CWaveformHistory::GetSpectrumAndChroma(std::span<double> bands, std::span<double> chroma) {
    wf_get_spectrum_and_chroma(ptr, bands.empty() ? nullptr : bands.data(), int32_t(bands.size()),
                               chroma.empty() ? nullptr : chroma.data(), int32_t(chroma.size()));
}

void CWaveformHistory::GetMagnitudes(std::span<double> out) {
    if (out.empty()) return;
    wf_get_magnitudes(ptr, out.data(), int32_t(out.size()));
}

void CWaveformHistory::SeedPeaks(double bass, double treble, double spectrum) {
    wf_seed_peaks(ptr, float(bass), float(treble), float(spectrum));
}
void CWaveformHistory::SeedWaveform(double peak, double smoothed) { wf_seed_waveform(ptr, peak, smoothed); }
void CWaveformHistory::SetTargetHz(int32_t hz) { wf_set_target_hz(ptr, hz); }
void CWaveformHistory::SetLatencyFrames(double frames) { wf_set_latency(ptr, float(frames)); }
void CWaveformHistory::SetBytesAtTrackStart(int64_t bytes) { wf_set_bytes_at_track_start(ptr, bytes); }
double CWaveformHistory::BassEnergy() const { return wf_bass_energy(ptr); }
double CWaveformHistory::MidEnergy() const { return wf_mid_energy(ptr); }
double CWaveformHistory::TrebleEnergy() const { return wf_treble_energy(ptr); }
double CWaveformHistory::OnsetStrength() const { return wf_onset_strength(ptr); }
double CWaveformHistory::BassFlux() const { return wf_bass_flux(ptr); }
double CWaveformHistory::TrebleFlux() const { return wf_treble_flux(ptr); }
double CWaveformHistory::SpectrumPeak() const { return wf_spectrum_peak(ptr); }
double CWaveformHistory::LatencyFrames() const { return wf_latency(ptr); }
double CWaveformHistory::ScrollFraction() const { return wf_scroll_frac(ptr); }
int32_t CWaveformHistory::UpdateCount() const { return wf_update_count(ptr); }
int64_t CWaveformHistory::TotalBytes() const { return wf_total_bytes(ptr); }
int64_t CWaveformHistory::BytesAtTrackStart() const { return wf_bytes_at_track_start(ptr); }
bool CWaveformHistory::HasVDSP() const { return ptr != nullptr && waveform_has_vdsp(ptr) != 0; }

// The first answer covers both a missing object and one without a handle, so the handle is tested
// before the backend is asked.
std::string_view BackendName(const CWaveformHistory* w) {
    if (w == nullptr || !w->hasHandle()) return "in-process";
    if (w->HasVDSP()) return "vDSP";
    return "waveform-thread";
}

}  // namespace hw::audioreact
