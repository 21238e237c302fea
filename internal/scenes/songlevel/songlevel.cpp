/*
 * Turns a song file into a gameplay launch: BuildLaunch reads the file, builds the level from it
 * and passes the result to LaunchOf, which takes the samples from MusicTimeline and moves the rest
 * across. A failed read or build returns its error at once, before any launch exists.
 */
#include "internal/scenes/songlevel/songlevel.hpp"

#include <memory>
#include <utility>

namespace hw::songlevel {

std::vector<gameplay::musicSample> MusicTimeline(std::span<const synesthesia::energySample> envelope) {
    std::vector<gameplay::musicSample> out;
    out.reserve(envelope.size());
    for (const auto& e : envelope) out.push_back({e.bass, e.mid, e.treble, e.beat});
    return out;
}

gameplay::songLaunch LaunchOf(synesthesia::SongLevel built) {
    gameplay::songLaunch l;
    l.timeline = MusicTimeline(built.Profile.Envelope);
    l.level = std::move(built.Level);
    l.waves = std::move(built.Waves);
    // Copies of the launch share these buffers instead of duplicating the bytes, and const keeps
    // holders from changing them.
    l.file = std::make_shared<const std::vector<std::byte>>(std::move(built.Profile.OriginalData));
    l.pcm = std::make_shared<const std::vector<std::byte>>(std::move(built.Profile.PCMData));
    return l;
}

Result<gameplay::songLaunch> BuildLaunch(const synesthesia::Context& ctx, const std::string& path,
                                         std::span<const synesthesia::LevelTemplate> templates,
                                         data::RandomSource& rng) {
    auto file = synesthesia::ReadSongFile(path);
    if (!file) return Fail(file.error());
    auto built = synesthesia::BuildSongLevel(ctx, *file, path, templates, rng);
    if (!built) return Fail(built.error());
    return LaunchOf(std::move(*built));
}

}  // namespace hw::songlevel
