#pragma once

// A player's song all the way into the gameplay scene: read, analysed, its
// level and waves built, and handed over as a music-generated level whose
// music the encounter reads tick by tick from the song's analysis.

#include <span>
#include <string>
#include <vector>

#include "internal/audio/synesthesia/level.hpp"
#include "internal/scenes/gameplay/launch_song.hpp"

namespace hw::songlevel {

// The analysis windows as the encounter's music, one per tick.
std::vector<gameplay::musicSample> MusicTimeline(std::span<const synesthesia::energySample> envelope);

// The launch of a built song level; the profile's PCM and file bytes move
// into shared buffers the scene and the music player keep.
gameplay::songLaunch LaunchOf(synesthesia::SongLevel built);

// Reads the file at path and builds its level with the given templates and
// generator, as the headless runner plays it.
Result<gameplay::songLaunch> BuildLaunch(const synesthesia::Context& ctx, const std::string& path,
                                         std::span<const synesthesia::LevelTemplate> templates,
                                         data::RandomSource& rng);

}  // namespace hw::songlevel
