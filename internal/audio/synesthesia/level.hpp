#pragma once

// A music-generated level: a battlefield template picked by the song's
// tempo, sections and energy spread, and one wave per equal stretch of the
// song shaped by the section it starts in.

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "internal/audio/synesthesia/analyze.hpp"
#include "internal/data/levels.hpp"
#include "internal/data/random_source.hpp"
#include "internal/data/waves.hpp"
#include "internal/rogue/encounter/templates.hpp"

namespace hw::synesthesia {

// The roguelike battlefield templates; the level generation reads their
// route counts and calls their generators.
using rogue::encounter::LevelTemplate;

std::optional<data::LevelDef> GenerateLevel(const SongProfile& p, std::span<const LevelTemplate> templates,
                                            data::RandomSource& rng);
const LevelTemplate& selectTemplate(std::span<const LevelTemplate> templates, const SongProfile& p,
                                    data::RandomSource& rng);
std::vector<data::WaveDef> GenerateWaves(const SongProfile& p, data::RandomSource& rng);
data::WaveDef sectionToWave(const SongSection& s, int64_t number, const SongProfile& p, data::RandomSource& rng);

// A song file all the way to its level and waves, as the hub and the
// headless runner use it.
struct SongLevel {
    SongProfile Profile;
    data::LevelDef Level;
    std::vector<data::WaveDef> Waves;
};
// A song file's bytes, refused above maxSongFileBytes before reading.
inline constexpr int64_t maxSongFileBytes = 256 << 20;
Result<std::vector<std::byte>> ReadSongFile(const std::string& path);

Result<SongLevel> BuildSongLevel(const Context& ctx, std::span<const std::byte> file, std::string_view path,
                                 std::span<const LevelTemplate> templates, data::RandomSource& rng);

}  // namespace hw::synesthesia
