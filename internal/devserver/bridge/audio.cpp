// Audio telemetry for agents: the sampled analysis history, the audio
// snapshot and music control.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <nlohmann/json.hpp>

#include "internal/core/format.hpp"
#include "internal/devserver/bridge/audio.hpp"
#include "internal/devserver/bridge/bridge.hpp"

namespace hw::devbridge {

using json = nlohmann::ordered_json;

namespace {

// Number of samples kept. At the 15 per second that the summary assumes, 1024 samples cover about
// 68 seconds.
constexpr size_t ringSize = 1024;

// The game's built-in tracks, as its music table lists them; every one is
// the game's own generator's.
constexpr const char* trackArtist = "Halcyonwarde musicgen";
// One table row; the artist defaults to the shared name, so rows give only number and title.
struct track {
    int64_t number;
    const char* title;
    const char* artist = trackArtist;
};
constexpr track tracks[] = {
    {1, "Neon Ramparts"},   {2, "Neon Bastion"},      {3, "Neon Voice"},      {4, "Neon Hero"},
    {5, "Neon Struggle"},   {6, "Lockstep"},          {7, "Sandglass Empire"}, {8, "Velvet Feint"},
    {9, "Encore Protocol"}, {10, "Circuit Siege"},    {11, "Uncertainty"},    {12, "Won't Fade Out"},
    {13, "Neon Dream"},     {14, "Dreamlight"},       {15, "Certainty"},      {16, "Pixel Ashes"},
    {17, "Neon Lines Hold the Night"},
};

std::string trimSpace(std::string_view s) {
    // The kept part is the half-open range from b to e, which shrinks from both ends; blank input
    // ends with b equal to e and gives an empty string. The casts matter because isspace is
    // undefined for negative char values.
    size_t b = 0, e = s.size();
    while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
    return std::string(s.substr(b, e - b));
}

// Null for a number outside the table, such as 0. The pointer leads into a static table and stays
// valid.
const track* trackByNumber(int64_t n) {
    for (const auto& t : tracks)
        if (t.number == n) return &t;
    return nullptr;
}

}  // namespace

// Lowercases letters, keeps digits and folds each run of other characters into one underscore,
// with none at either end. "Neon--Hero!" becomes "neon_hero": the second dash adds nothing, and
// the underscore from the exclamation mark is trimmed off at the end.
std::string normalizeMCPTrackName(std::string_view s) {
    std::string in = trimSpace(s), out;
    bool lastUnderscore = false;
    for (char ch : in) {
        char c = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) {
            out += c;
            lastUnderscore = false;
        } else if (!out.empty() && !lastUnderscore) {
            out += '_';
            lastUnderscore = true;
        }
    }
    while (!out.empty() && out.back() == '_') out.pop_back();
    size_t b = out.find_first_not_of('_');
    return b == std::string::npos ? std::string{} : out.substr(b);
}

// Tries a number first, then a title: "4" and "neon hero" both give 4. A number that is not in the
// table, such as "99", falls through to the titles and finds nothing.
std::optional<int64_t> resolveMCPMusicTrack(std::string_view text) {
    std::string t = trimSpace(text);
    int64_t n = 0;
    auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), n);
    // The parse must consume the entire text, so "12abc" is not taken for track 12.
    if (!t.empty() && ec == std::errc() && end == t.data() + t.size() && trackByNumber(n) != nullptr) return n;
    // Blank text normalises to an empty name, which matches no title.
    std::string want = normalizeMCPTrackName(t);
    for (const auto& tr : tracks)
        if (normalizeMCPTrackName(tr.title) == want) return tr.number;
    return std::nullopt;
}

// Reads the numbers before writing them, so that a single non-finite one turns the whole answer
// into an error object instead of a partial snapshot.
std::string mcpAudioStateJSON(AudioTelemetry& a) {
    int64_t cur = a.GetCurrentMusic();
    const track* t = trackByNumber(cur);
    // Without an analyser its values are reported as 0, so the keys are present either way.
    bool an = a.HasAnalyser();
    struct num {
        const char* key;
        double v;
    };
    json j;
    j["enabled"] = a.IsEnabled();
    j["current_track"] = cur;
    // A track number missing from the table still appears as current_track, but without id, title
    // or artist.
    if (t != nullptr) {
        j["track_id"] = normalizeMCPTrackName(t->title);
        j["track_title"] = t->title;
        if (*t->artist != '\0') j["artist"] = t->artist;
    }
    // The numbers are split into three groups because flags sit between them in the output, and
    // the ordered JSON type keeps insertion order.
    const num nums1[] = {{"position_sec", a.GetMusicPosition()}, {"duration_sec", a.GetTrackDuration(cur)}};
    const num nums2[] = {{"music_volume", a.GetMusicVolume()},
                         {"sfx_volume", a.GetSFXVolume()},
                         {"bass_energy", an ? a.GetBassEnergy() : 0},
                         {"mid_energy", an ? a.GetMidEnergy() : 0},
                         {"treble_energy", an ? a.GetTrebleEnergy() : 0}};
    const num nums3[] = {{"estimated_bpm", a.GetEstimatedBPM()},
                         {"beat_phase", a.GetBeatPhase()},
                         {"waveform_time_sec", an ? a.GetWaveformTimeSeconds() : 0}};
    // A value that is not finite has no JSON form: answer the encoder's refusal.
    for (std::span<const num> group : {std::span<const num>(nums1), std::span<const num>(nums2), std::span<const num>(nums3)})
        for (const auto& n : group)
            if (!std::isfinite(n.v)) return json{{"error", Sprintf("json: unsupported value: %v", n.v)}}.dump();
    for (const auto& n : nums1) j[n.key] = n.v;
    j["paused"] = a.IsMusicPaused();
    j["playing"] = a.IsMusicPlaying();
    for (const auto& n : nums2) j[n.key] = n.v;
    j["beat_detected"] = a.BeatDetected();
    for (const auto& n : nums3) j[n.key] = n.v;
    return j.dump();
}

// Null both when there is no audio manager and when it does not offer telemetry, so callers have
// to check.
AudioTelemetry* MCPBridge::audio() const { return dynamic_cast<AudioTelemetry*>(g.Audio); }

void MCPBridge::sampleAudio() {
    ++audioTick;
    // Keeps one sample for every four pumps, which matches the 15 Hz of the history summary at 60
    // pumps a second.
    if (audioTick % 4 != 0) return;
    AudioTelemetry* a = audio();
    if (a == nullptr) return;
    mcpAudioSample s;
    a->GetSpectrum32(s.bands.data());
    if (a->HasAnalyser()) {
        s.bass = static_cast<float>(a->GetBassEnergy());
        s.mid = static_cast<float>(a->GetMidEnergy());
        s.treble = static_cast<float>(a->GetTrebleEnergy());
    }
    s.beat = a->BeatDetected();
    // While the ring grows, samples are appended; the push that fills it brings the head to 1024 %
    // 1024 = 0, the oldest entry. From then on the head entry is overwritten and the head moves
    // on, so it keeps pointing at the oldest sample.
    if (audioRing.size() < ringSize) {
        audioRing.push_back(s);
        audioRingHead = static_cast<int64_t>(audioRing.size() % ringSize);
    } else {
        audioRing[static_cast<size_t>(audioRingHead)] = s;
        audioRingHead = (audioRingHead + 1) % static_cast<int64_t>(ringSize);
    }
}

Result<devmcp::AudioHistory> MCPBridge::AudioHistory(const Context& ctx, int64_t count) {
    // A count outside 1 to 1024 asks for the full history instead of being refused.
    if (count < 1 || count > static_cast<int64_t>(ringSize)) count = ringSize;
    // Shared with the command, which may still run after this call has given up waiting.
    auto out = std::make_shared<devmcp::AudioHistory>();
    auto r = runOnLoop(ctx, [this, count, out] {
        AudioTelemetry* a = audio();
        // Samples can outlast the audio manager; the summary then gives the current track as -1.
        int64_t current = a != nullptr ? a->GetCurrentMusic() : -1;
        if (audioRing.empty()) {
            out->Summary = "no audio samples yet";
            return;
        }
        auto len = static_cast<int64_t>(audioRing.size());
        int64_t n = std::min(count, len);
        // A ring that is not yet full starts at index 0. Once full it starts at the head: with
        // head 5 and 3 samples wanted, i runs from 1021 to 1023 and picks entries 2, 3 and 4, the
        // newest three, oldest first.
        int64_t oldest = len == static_cast<int64_t>(ringSize) ? audioRingHead : 0;
        // Each column takes 32 spectrum values and 4 strip values, the last of which is the beat
        // as 1 or 0.
        out->Spectrum.reserve(static_cast<size_t>(n * 32));
        out->Strips.reserve(static_cast<size_t>(n * 4));
        for (int64_t i = len - n; i < len; ++i) {
            const auto& s = audioRing[static_cast<size_t>((oldest + i) % len)];
            out->Spectrum.insert(out->Spectrum.end(), s.bands.begin(), s.bands.end());
            out->Strips.insert(out->Strips.end(), {s.bass, s.mid, s.treble, s.beat ? 1.0f : 0.0f});
        }
        out->Columns = n;
        out->Summary = Sprintf("%d columns at 15Hz (%.1fs window), current track %d", n, static_cast<double>(n) / 15,
                               current);
    });
    if (!r) return Fail(r.error());
    return std::move(*out);
}

devmcp::Text MCPBridge::AudioStateJSON(const Context& ctx) {
    return onLoop(ctx, [this]() -> devmcp::Text {
        AudioTelemetry* a = audio();
        // A read answers a missing manager with an error object, while the control call below
        // fails outright.
        if (a == nullptr) return json{{"error", "audio manager unavailable"}}.dump();
        return mcpAudioStateJSON(*a);
    });
}

devmcp::Text MCPBridge::SetAudioTrack(const Context& ctx, const std::string& track, std::optional<double> pos,
                                      std::optional<bool> paused) {
    // All checks come before the first change to playback, so a refused request leaves the music
    // as it was. An empty track name keeps the current track, and "none" stops the music.
    return onLoop(ctx, [this, track, pos, paused]() -> devmcp::Text {
        AudioTelemetry* a = audio();
        if (a == nullptr) return Fail(Error("audio manager unavailable"));
        std::string t = trimSpace(track);
        bool none = !t.empty() && normalizeMCPTrackName(t) == "none";
        std::optional<int64_t> want;
        if (!t.empty() && !none) {
            want = resolveMCPMusicTrack(t);
            if (!want) {
                std::string names;
                for (const auto& tr : tracks) names += (names.empty() ? "" : ", ") + normalizeMCPTrackName(tr.title);
                return Fail(Errorf("unknown music track %q — available: %s", track, names));
            }
        }
        if (pos) {
            if (!(std::isfinite(*pos) && *pos >= 0))
                return Fail(Errorf("position_sec must be a finite non-negative number, got %v", *pos));
            if (none) return Fail(Error("cannot seek while selecting track 'none'"));
            // The position is checked against the track that will be playing: the requested one,
            // or else the current one.
            int64_t target = want ? *want : a->GetCurrentMusic();
            double dur = target == 0 ? 0 : a->GetTrackDuration(target);
            // Written as a negation so that a NaN duration is refused too.
            if (!(dur > 0)) return Fail(Error("cannot seek: no music track is selected"));
            if (*pos > dur) return Fail(Errorf("position_sec %.3f exceeds track duration %.3f", *pos, dur));
        }
        // Remembers the paused state so that a seek without a paused argument keeps it. A newly
        // chosen track resets it, since it starts out playing.
        bool p = a->IsMusicPaused();
        if (none) {
            a->StopMusic();
        } else if (want) {
            a->PlaySpecificTrack(*want);
            p = false;
        }
        if (paused) p = *paused;
        if (pos) {
            // The seek happens while paused, and playback resumes only if the final state asks for
            // it.
            a->PauseMusic();
            a->SeekMusicTo(static_cast<int64_t>(*pos * 1e9));
            if (!p) a->ResumeMusic();
        } else if (paused || want) {
            // Reached only when a state was given or a track chosen; a call with neither leaves
            // playback untouched.
            if (p) a->PauseMusic();
            else a->ResumeMusic();
        }
        return mcpAudioStateJSON(*a);
    });
}

}  // namespace hw::devbridge
