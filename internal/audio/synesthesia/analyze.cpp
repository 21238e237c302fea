/*
 * Turns the bytes of a song into a SongProfile in a fixed order of steps. The decoded PCM is read
 * in windows a sixtieth of a second apart, and one analyzer and one beat detector follow them in
 * time order. Their readings are scaled into an envelope, which segmentSections cuts into sections
 * that are then marked and given their beats. The key comes last, from the PCM and the raw onsets,
 * so the PCM may be moved into the profile only after that.
 */
#include "internal/audio/synesthesia/analyze.hpp"

#include <cmath>

#include "internal/audio/audioreact/analyzer.hpp"
#include "internal/audio/synesthesia/decode.hpp"
#include "internal/core/format.hpp"
#include "internal/pmath/pmath.hpp"

namespace hw::synesthesia {

Result<SongProfile> AnalyzeContext(const Context& ctx, std::span<const std::byte> data, std::string_view path) {
    if (auto e = ctx.Err()) return Fail(*e);
    if (data.empty()) return Fail(Error("empty audio data"));
    auto decoded = DecodeAudioContext(ctx, data, path);
    if (!decoded) return Fail(Errorf("decode audio: %w", decoded.error()));
    std::vector<std::byte>& pcm = decoded->Data;
    if (pcm.size() < 20480)
        return Fail(Errorf("audio too short (need at least %d bytes, got %d)", int64_t(20480), int64_t(pcm.size())));

    SongProfile p;
    audioreact::Analyzer analyzer;
    audioreact::BeatDetector beats;
    std::vector<rawSample> raw;
    raw.reserve(pcm.size() / 3200 + 1);
    double t = 0;
    // A step of 3,200 bytes is 800 stereo frames of 4 bytes, which is 1/60 s at 48 kHz and matches
    // the step of t. Each window reads only the first 512 of those frames.
    for (size_t off = 0; off + 2048 <= pcm.size(); off += 3200) {
        if (auto e = ctx.Err()) return Fail(*e);
        analyzer.WriteAudio(std::span<const std::byte>(pcm).subspan(off, 2048));
        analyzer.Update();
        beats.Update(analyzer.OnsetStrength, t);
        rawSample s{t, 0, 0, 0, analyzer.OnsetStrength, beats.BeatDetected};
        for (int k = 1; k <= 60; ++k) {
            double m = analyzer.Magnitudes[size_t(k)];
            if (k <= 4)
                s.bass += m;
            else if (k <= 19)
                s.mid += m;
            else
                s.treble += m;
        }
        raw.push_back(s);
        if (beats.BeatDetected) ++p.TotalBeats;
        t += 1.0 / 60;
    }
    if (raw.size() < 10) return Fail(Errorf("not enough audio data (%d samples)", int64_t(raw.size())));

    double maxB = 0, maxM = 0, maxT = 0;
    for (const auto& s : raw) maxB = std::fmax(maxB, s.bass), maxM = std::fmax(maxM, s.mid), maxT = std::fmax(maxT, s.treble);
    // A band that stays near silence is divided by 1 instead, so its noise is not blown up to full
    // scale and a zero maximum is never a divisor.
    if (maxB < 0.001) maxB = 1;
    if (maxM < 0.001) maxM = 1;
    if (maxT < 0.001) maxT = 1;
    if (auto e = ctx.Err()) return Fail(*e);
    std::vector<energySample> env;
    env.reserve(raw.size());
    for (const auto& s : raw) {
        energySample e{s.time, s.bass / maxB, s.mid / maxM, s.treble / maxT, 0, s.beat};
        e.energy = 0.5 * e.bass + 0.3 * e.mid + 0.2 * e.treble;
        env.push_back(e);
    }
    if (auto e = ctx.Err()) return Fail(*e);

    double sumE = 0, sumB = 0, sumT = 0;
    for (const auto& e : env) sumE += e.energy, sumB += e.bass, sumT += e.treble;
    const double n = double(env.size());
    p.OverallEnergy = sumE / n;
    double dev = 0;
    for (const auto& e : env) dev += (e.energy - p.OverallEnergy) * (e.energy - p.OverallEnergy);
    p.EnergyVariance = pmath::Sqrt(dev / n);
    double mb = sumB / n, mt = sumT / n;
    // Bass against treble, with the mids left out: means of 0.6 and 0.2 give 0.75, and two silent
    // bands give the even 0.5.
    p.BassDominance = mb + mt > 0 ? mb / (mb + mt) : 0.5;
    p.Duration = double(pcm.size() / 4) / 48000.0;

    p.Sections = segmentSections(env, p.Duration);
    for (size_t j = 1; j < p.Sections.size(); ++j) {
        if (p.Sections[j].AvgEnergy - p.Sections[j - 1].AvgEnergy > 0.15) {
            p.Sections[j].IsDrop = true;
            // With averages of 0.30, 0.40 and 0.60 the third section is a drop, and the second is
            // its build-up because it had already risen over the first.
            if (j >= 2 && p.Sections[j - 1].AvgEnergy > p.Sections[j - 2].AvgEnergy) p.Sections[j - 1].IsBuildup = true;
        }
    }
    size_t cur = 0;
    for (const auto& e : env) {
        // Moving on one section per window is enough, since the sections are in time order and
        // each spans several windows. A beat exactly on a boundary counts for the earlier section.
        if (e.time > p.Sections[cur].EndTime && cur + 1 < p.Sections.size()) ++cur;
        if (e.beat) ++p.Sections[cur].BeatCount;
    }

    auto chroma = newKeyChromagramContext(ctx, pcm);
    if (!chroma) return Fail(chroma.error());
    keyEstimate a = detectKeyFromChromagram(*chroma);
    auto grid = collectBeatTimesContext(ctx, raw, beats.EstimatedBPM);
    if (!grid) return Fail(grid.error());
    auto b = detectKeyFromBassNotesContext(ctx, pcm, *grid);
    if (!b) return Fail(b.error());
    keyEstimate k = chooseSongKey(a, *b, grid->size(), *chroma);
    p.Key = audioreact::Key{k.root, k.minor};
    p.KeyConfidence = k.confidence;

    p.BPM = beats.EstimatedBPM;
    p.SampleRate = 48000;
    p.PCMData = std::move(pcm);
    p.OriginalData.assign(data.begin(), data.end());
    p.Envelope = std::move(env);
    return p;
}

std::vector<SongSection> segmentSections(std::span<const energySample> e, double D) {
    const int64_t n = int64_t(e.size());
    std::vector<double> prefix(size_t(n) + 1, 0);
    for (int64_t i = 0; i < n; ++i) prefix[size_t(i) + 1] = prefix[size_t(i)] + e[size_t(i)].energy;
    std::vector<double> s(static_cast<size_t>(n));
    for (int64_t i = 0; i < n; ++i) {
        int64_t lo = std::max<int64_t>(0, i - 60), hi = std::min<int64_t>(n - 1, i + 60);
        s[size_t(i)] = (prefix[size_t(hi) + 1] - prefix[size_t(lo)]) / double(hi - lo + 1);
    }
    std::vector<int64_t> bounds = {0};
    int trend = 0;
    int64_t since = 0;
    for (int64_t i = 60; i < n - 60; ++i) {
        double change = s[size_t(i)] - s[size_t(i - 30)];
        int nt = change > 0.02 ? 1 : change < -0.02 ? -1 : 0;
        // A boundary is a change of direction more than 100 windows after the last one. Flat
        // stretches keep the old trend, so a rise, a pause and another rise stay one section.
        if (nt != 0 && nt != trend && since > 100) {
            bounds.push_back(i);
            since = 0;
        }
        if (nt != 0) trend = nt;
        ++since;
    }
    bounds.push_back(n - 1);
    if (bounds.size() < 3) {
        // Without any turn the song is cut evenly: 1,000 windows in three parts give the bounds 0,
        // 333, 666 and 1,000.
        int64_t parts = D < 120 ? 3 : 4;
        bounds.clear();
        for (int64_t k = 0; k <= parts; ++k) bounds.push_back(n * k / parts);
    }
    while (bounds.size() > 11) {
        // Dropping the bound that starts the shortest section merges it into the one before, until
        // at most ten sections remain. The first and last bounds are never dropped.
        size_t best = 1;
        int64_t shortest = INT64_MAX;
        for (size_t j = 1; j + 1 < bounds.size(); ++j) {
            int64_t len = bounds[j + 1] - bounds[j];
            if (len < shortest) shortest = len, best = j;
        }
        bounds.erase(bounds.begin() + ptrdiff_t(best));
    }
    std::vector<SongSection> out;
    for (size_t j = 0; j + 1 < bounds.size(); ++j) {
        int64_t a = bounds[j], b = bounds[j + 1];
        if (a >= b) continue;
        SongSection sec;
        sec.StartTime = e[size_t(a)].time;
        // The last section runs to the full duration; its bound may be n, which is past the end of
        // e.
        sec.EndTime = j + 2 == bounds.size() ? D : e[size_t(b)].time;
        for (int64_t i = a; i < b; ++i) {
            const auto& x = e[size_t(i)];
            sec.AvgEnergy += x.energy, sec.AvgTreble += x.treble, sec.AvgMid += x.mid, sec.AvgBass += x.bass;
        }
        double len = double(b - a);
        sec.AvgEnergy /= len, sec.AvgTreble /= len, sec.AvgMid /= len, sec.AvgBass /= len;
        out.push_back(sec);
    }
    return out;
}

}  // namespace hw::synesthesia
