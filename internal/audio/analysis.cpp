// The bridge between the music analysis and the game: the 60 Hz analysis
// task, the published beat and key, latency tracking and the pre-analysis
// of the built-in tracks.

#include <bit>
#include <cmath>

#include "fork/drovik/audio/mp3/mp3.hpp"
#include "internal/audio/manager.hpp"
#include "internal/core/format.hpp"
#include "internal/core/log.hpp"

namespace hw::audio {

namespace {
// Phase, tempo and scroll fraction pass through atomic integers as bit patterns. Storing plain 0
// therefore reads back as 0.0.
double fromBits(uint64_t b) { return std::bit_cast<double>(b); }
uint64_t toBits(double d) { return std::bit_cast<uint64_t>(d); }
}  // namespace

// Starts the task once; a later call finds the clock and returns. The lambda takes no stop token,
// so the loop ends when Wait returns false or something throws, and the manager must outlive it.
void Manager::StartAnalysisLoop() {
    if (analysisClock) return;
    analysisClock = platformwait::NewPeriodic(std::chrono::nanoseconds(16666666));
    analysisTask = std::jthread([this] {
        // A failure here ends the live analysis only (the music goes on).
        try {
            // While audio is disabled the ticks are still consumed, but nothing is analysed or
            // published.
            while (analysisClock->Wait())
                if (enabledAtomic.load()) analysisUpdate();
        } catch (const std::exception& e) {
            log::Printf("[AUDIO] analysis stopped: %s", e.what());
        }
    });
}

// One analysis step. The analyzer runs first, since the pulse grid and both detectors read the
// values it has just computed; the detector results are then stored in atomics for the getters.
void Manager::analysisUpdate() {
    if (!analyzer || !gridPulse) return;
    analyzer->Update();
    if (waveform != nullptr)
        gridPulse->UpdateSpectrumBands(analyzer->SpectrumBands);
    else
        gridPulse->UpdateSpectrum(analyzer->Magnitudes, analyzer->GetSpectrumPeakMax());
    gridPulse->UpdateWithFlux(analyzer->BassFlux, analyzer->TrebleFlux, analyzer->BassEnergy);
    const double b = analyzer->BassEnergy, m = analyzer->MidEnergy, t = analyzer->TrebleEnergy;
    // Treble counts threefold in the total, which lowers the warm and mid shares of bright sound.
    // With b = 0.4, m = 0.3 and t = 0.1, the amplitude is 0.31, the total 1.0, warmth 0.4 and mid
    // 0.3.
    const double amp = 0.5 * b + 0.3 * m + 0.2 * t, total = b + m + 3 * t;
    double warmth = 0.33, mid = 0.34;
    // Near silence the ratios would be noise or a division by zero, so the roughly equal thirds
    // set above stay.
    if (total > 0.01) warmth = b / total, mid = m / total;
    gridPulse->UpdateWaveformAmplitude(amp, warmth, mid);

    if (beatDetector) {
        bool expected = true;
        // The exchange takes a pending request exactly once, and the reset happens here so that it
        // falls between two detector updates.
        if (beatResetPending.compare_exchange_strong(expected, false)) beatDetector->Reset();
        // Detector time is the number of analysis updates at 60 per second, not wall time: update
        // 90 is 1.5 seconds.
        beatDetector->Update(analyzer->OnsetStrength, double(analyzer->GetUpdateCount()) / 60.0);
        beatDetected.store(beatDetector->BeatDetected);
        beatPhaseBits.store(toBits(beatDetector->BeatPhase));
        beatBPMBits.store(toBits(beatDetector->EstimatedBPM));
        beatCount.store(beatDetector->BeatCount);
    }
    if (keyDetector) {
        bool expected = true;
        if (keyResetPending.compare_exchange_strong(expected, false)) keyDetector->Reset();
        if (waveform != nullptr)
            keyDetector->UpdateChroma(analyzer->FrameChroma);
        else
            keyDetector->Update(analyzer->Magnitudes);
        if (!(keyDetector->CurrentKey == lastPublishedKey)) {
            lastPublishedKey = keyDetector->CurrentKey;
            // Root and mode share one integer so that a reader cannot see the root of one key with
            // the mode of another. Root 9 in minor is stored as 19, which GetCurrentKey splits
            // back into 9 and true.
            currentKey.store(uint32_t(lastPublishedKey.Root * 2 + (lastPublishedKey.Minor ? 1 : 0)));
        }
    }
}

// Clears the published beat at once but leaves the detectors themselves to the next
// analysisUpdate, which picks up the two flags. The published key stays until the detector reports
// a different one.
void Manager::requestDetectorReset() {
    beatResetPending.store(true);
    keyResetPending.store(true);
    beatDetected.store(false);
    beatPhaseBits.store(0);
    beatBPMBits.store(0);
    beatCount.store(0);
}

void Manager::resetLatencyTrackingAt(Duration d) {
    if (analyzer) {
        // 192000 bytes are one second of 48 kHz stereo 16-bit sound, so a position of 2 s becomes
        // 384000 bytes.
        int64_t b = d.count() * 192000 / 1000000000;
        // The mark is set back by the starting position, so that bytes written minus mark equals
        // the position in the track. With 1000000 bytes written and a start at 2 s it is 616000.
        bytesWrittenAtTrackStart = analyzer->TotalBytesWritten() - b;
        if (waveform != nullptr) waveform->SetBytesAtTrackStart(waveform->TotalBytes() - b);
    }
    if (gridPulse) {
        // Zero also means not measured yet: updateDynamicLatency takes its next reading whole
        // instead of blending it with the value of the previous track.
        gridPulse->LatencyFrames.store(0);
        if (waveform != nullptr) waveform->SetLatencyFrames(0);
    }
    latencyEpoch.fetch_add(1);
    seedPeaksForTrack(currentMusic);
}

// Measures how far the written audio runs ahead of what the player reports as its position, and
// keeps that lead as a smoothed number of 60 Hz frames. Without a playing player the last value
// stands.
void Manager::updateDynamicLatency() {
    if (!analyzer || !gridPulse) return;
    // The player is looked up again when the track has changed or the cached player is missing or
    // no longer playing. A looping player is preferred to a game player of the same track.
    if (cachedPlayerTrack != currentMusic || cachedPlayer == nullptr || !cachedPlayer->IsPlaying()) {
        cachedPlayer = nullptr;
        cachedPlayerTrack = currentMusic;
        if (Player* l = loopingPlayer(currentMusic); l != nullptr && l->IsPlaying())
            cachedPlayer = l;
        else if (Player* g = gamePlayer(currentMusic); g != nullptr && g->IsPlaying())
            cachedPlayer = g;
    }
    if (cachedPlayer == nullptr) return;
    int64_t bytes = waveform != nullptr ? waveform->TotalBytes() - waveform->BytesAtTrackStart()
                                        : analyzer->TotalBytesWritten() - bytesWrittenAtTrackStart;
    double pos = std::chrono::duration<double>(cachedPlayer->Position()).count();
    // The lead is held within 0 to 1 second, so a seek or a stale mark cannot push the latency
    // outside 0 to 60 frames.
    double lead = std::fmin(1.0, std::fmax(0.0, double(bytes) / 192000.0 - pos));
    double frames = 60 * lead;
    double old = gridPulse->LatencyFrames.load();
    // Later readings count for a tenth, which damps jitter: an old value of 10 and a new lead of
    // 0.1 s, or 6 frames, give 9.6.
    double now = old == 0 ? frames : 0.9 * old + 0.1 * frames;
    gridPulse->LatencyFrames.store(now);
    if (waveform != nullptr) waveform->SetLatencyFrames(now);
}

// Samples a track at sixteen places and stores its peaks and affinity. A track that fails to
// decode or is shorter than one window keeps its entry unset, which the getters check for.
void Manager::preAnalyzeTrack(MusicTrack t, std::span<const std::byte> mp3) {
    auto s = drovik::audio::mp3::DecodeWithoutResampling(std::make_shared<tamsel::mux::BytesReader>(mp3));
    if (!s) {
        log::Printf("[AUDIO] preAnalyzeTrack: decode failed for track %v: %v", int64_t(t), s.error().Message());
        return;
    }
    const int64_t length = (*s)->Length();
    if (length < 2048) return;
    // A separate analyzer keeps this scan from disturbing the live one.
    audioreact::Analyzer a;
    std::array<std::byte, 2048> buf{};
    double smooth = 0, peak = 0;
    // The windows are spread evenly: i = 0 starts at byte 0 and i = 15 starts 2048 bytes before
    // the end, so the last one still fits.
    for (int64_t i = 0; i <= 15; ++i) {
        if (!(*s)->Seek((length - 2048) * i / 15, tamsel::mux::SeekStart)) continue;
        size_t got = 0;
        bool failed = false;
        // A read may return less than asked, so the window is filled in steps. An error or end
        // that comes with the last needed bytes does not spoil it; an earlier one drops the
        // window.
        while (got < buf.size()) {
            auto r = (*s)->Read(std::span(buf).subspan(got));
            got += r.N;
            if (r.Err) {
                failed = got < buf.size();
                break;
            }
        }
        if (failed) continue;
        a.WriteAudio(buf);
        a.Update();
        // The same band weights as the live amplitude, smoothed with a quarter of the new value. A
        // steady 0.4 gives 0.1, then 0.175, so the stored peak stays below a short burst.
        smooth = 0.25 * (0.3 * a.MidEnergy + 0.5 * a.BassEnergy + 0.2 * a.TrebleEnergy) + 0.75 * smooth;
        peak = std::fmax(peak, smooth);
    }
    auto [bp, tp, sp] = a.Peaks();
    TrackPeaks r;
    r.BassPeak = bp, r.TreblePeak = tp, r.SpectrumPeak = sp, r.WaveformPeak = peak;
    auto aff = affinityFromPeaks(bp, tp);
    r.AffinityType = aff.Type, r.AffinityValue = aff.Value, r.AffinityLabel = std::move(aff.Label);
    trackPeaks[size_t(t)] = std::move(r);
}

// Turns the louder of the two peaks into a bonus capped at 10 percent, and their difference into
// its kind. Peaks of 0.8 and 0.5 give 0.05 + 0.04 = 0.09, and the difference of 0.3 exceeds 0.15,
// so the kind is 0. Differences within 0.15 either way give kind 2.
trackAffinity affinityFromPeaks(double bp, double tp) {
    trackAffinity a;
    a.Value = std::fmin(0.1, 0.05 + 0.05 * std::fmax(bp, tp));
    // The label truncates while Value keeps its fraction: 0.095 reads as 9%.
    const int64_t pct = int64_t(std::trunc(a.Value * 100));
    if (bp - tp > 0.15)
        a.Type = 0, a.Label = Sprintf("Damage +%d%%", pct);
    else if (bp - tp < -0.15)
        a.Type = 1, a.Label = Sprintf("Fire Rate +%d%%", pct);
    else
        a.Type = 2, a.Label = Sprintf("Range +%d%%", pct);
    return a;
}

void Manager::seedPeaksForTrack(MusicTrack t) {
    if (t < 0 || t > trackCount || !trackPeaks[size_t(t)]) return;
    const auto& p = *trackPeaks[size_t(t)];
    if (analyzer) analyzer->SeedPeaks(p.BassPeak, p.TreblePeak, p.SpectrumPeak);
    // A waveform peak of zero means the scan found no sound, and is not passed on.
    if (p.WaveformPeak > 0 && gridPulse) gridPulse->SeedWaveform(p.WaveformPeak, 0.85 * p.WaveformPeak);
}

double Manager::GetBeatPhase() const { return fromBits(beatPhaseBits.load()); }
double Manager::GetEstimatedBPM() const { return fromBits(beatBPMBits.load()); }

double Manager::GetWarmth() const {
    if (!analyzer) return 0.5;
    double b = analyzer->GetBassEnergy(), t = analyzer->GetTrebleEnergy();
    // Too little sound to judge gives the neutral 0.5. Bass 0.3 with treble 0.1 gives 0.75.
    return b + t < 0.01 ? 0.5 : b / (b + t);
}

Key Manager::GetCurrentKey() const {
    uint32_t k = currentKey.load();
    return Key{int64_t(k >> 1), (k & 1) != 0};
}

std::pair<int64_t, double> Manager::GetTrackAffinity() const {
    // Kind 0 is also a real kind, so a caller tells a missing affinity by the value 0; with peaks
    // of zero or more, a stored one is at least 0.05.
    if (currentMusic < 0 || currentMusic > trackCount || !trackPeaks[size_t(currentMusic)]) return {0, 0};
    const auto& p = *trackPeaks[size_t(currentMusic)];
    return {p.AffinityType, p.AffinityValue};
}

std::string Manager::GetTrackAffinityLabel() const {
    if (currentMusic < 0 || currentMusic > trackCount || !trackPeaks[size_t(currentMusic)]) return "";
    return trackPeaks[size_t(currentMusic)]->AffinityLabel;
}

TrackPeaks Manager::GetTrackPeaks(MusicTrack t) const {
    if (t < 0 || t > trackCount || !trackPeaks[size_t(t)]) return {};
    return *trackPeaks[size_t(t)];
}

double Manager::GetPulseEnergy() { return gridPulse ? gridPulse->GetEnergy() : 0; }
audioreact::RGB8 Manager::GetPulseColor(audioreact::RGB8 c) { return gridPulse ? gridPulse->ApplyToColor(c) : c; }
audioreact::RGB8 Manager::GetWaveColor(audioreact::RGB8 c, double x, double y) {
    return gridPulse ? gridPulse->ApplyWaveToColor(c, x, y) : c;
}

void Manager::SetScreenDimensions(double w, double h) {
    if (!gridPulse) return;
    gridPulse->ScreenWidth = w;
    gridPulse->ScreenHeight = h;
}

double Manager::GetWaveformAmplitude(double x) const { return gridPulse ? gridPulse->GetWaveformDataAt(x).first : 0; }
std::pair<double, double> Manager::GetWaveformData(double x) const {
    return gridPulse ? gridPulse->GetWaveformDataAt(x) : std::pair<double, double>{0, 0.5};
}
double Manager::GetWarmthAt(double x) const { return gridPulse ? gridPulse->GetWaveformDataAt(x).second : 0.5; }

void Manager::GetWaveformSnapshot(std::span<double> amps, std::span<double> warmths, std::span<double> mids) {
    if (!gridPulse) return;
    if (waveform != nullptr) {
        // The fraction is kept with the snapshot so that GetScrollFraction matches the samples
        // just handed out, not a later state of the waveform.
        lastSnapshotScrollFrac.store(toBits(waveform->Snapshot(amps, warmths, mids)));
        return;
    }
    gridPulse->GetWaveformSnapshot(amps, warmths, mids);
}

void Manager::ConsumeWaveformSample() {
    if (gridPulse && waveform == nullptr) gridPulse->ConsumeWaveformSample();
}

void Manager::SetWaveformTargetHz(int rate) {
    // Rates of 30 and below are ignored, and an unchanged rate is not passed on again.
    if (rate <= 30 || waveform == nullptr || rate == waveformTargetHz) return;
    waveformTargetHz = rate;
    waveform->SetTargetHz(rate);
}

double Manager::GetLatencyFrames() const {
    if (!gridPulse) return 0;
    return waveform != nullptr ? waveform->LatencyFrames() : gridPulse->LatencyFrames.load();
}

double Manager::GetScrollFraction() const {
    if (!gridPulse) return 0;
    if (waveform == nullptr) return gridPulse->GetScrollFraction();
    double last = fromBits(lastSnapshotScrollFrac.load());
    // Zero stands for no snapshot yet, and then the waveform is asked directly.
    return last != 0 ? last : waveform->ScrollFraction();
}

double Manager::GetWaveformTimeSeconds() const {
    return analyzer ? double(analyzer->TotalBytesWritten()) / 192000.0 : 0;
}

double Manager::GetSpectrumBandAt(double x, int band) { return gridPulse ? gridPulse->GetSpectrumBandAt(x, band) : 0; }

std::array<float, 32> Manager::GetSpectrum32() { return gridPulse ? gridPulse->GetSpectrum32() : std::array<float, 32>{}; }

}  // namespace hw::audio
