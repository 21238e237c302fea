#pragma once

// The replay file: a gzip stream holding "HWRP", then length-prefixed
// sections (header JSON, binary action records, summary JSON, and for
// versus files a checkpoint section), all integers little-endian.

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "internal/core/error.hpp"
#include "internal/digest/sha256.hpp"
#include "internal/replay/action.hpp"

namespace hw::replay {

inline constexpr size_t maxDecompressedBytes = 37748736;  // 36 MiB
inline constexpr size_t maxHeaderBytes = 262144;
inline constexpr size_t maxActionBytes = 4194304;
inline constexpr size_t maxVersusSectionBytes = 16777216;
inline constexpr size_t maxSummaryBytes = 262144;
inline constexpr size_t maxActions = 65536;
inline constexpr double maxAbsPosition = 1048576;
inline constexpr double maxSimSpeed = 100;

inline constexpr int64_t formatVersionSinglePlayer = 3;
inline constexpr int64_t formatVersionVersus = 4;
// Format 3 with a fifth section after the summary: the music each tick read
// (music.hpp). Written only by recordings that carry music.
inline constexpr int64_t formatVersionMusic = 5;
inline constexpr std::string_view replayKindVersusLockstep = "versus-lockstep";

// A JSON object kept as its text: a part of the header another package reads.
struct JSONObjectText {
    std::string Text;
    bool operator==(const JSONObjectText&) const = default;
};

struct Header {
    int64_t FormatVersion = 0;
    std::string ReplayKind;
    std::string GameVersion;
    int64_t Timestamp = 0;
    std::string PlayerName;
    std::string PlayerID;
    std::string Platform;
    int64_t LevelNum = 0;
    int64_t GameMode = 0;
    int64_t Difficulty = 0;
    int64_t Seed = 0;
    int64_t DailySeed = 0;
    std::string ScenarioID;
    std::string HeroID;
    int64_t StartCurrency = 0;
    int64_t StartLives = 0;
    int64_t TotalWaves = 0;
    std::map<std::string, std::vector<std::string>> UnlockedSkills;
    std::map<std::string, std::string> ActiveModes;
    std::map<std::string, std::vector<std::string>> UnlockedModes;
    std::vector<std::string> StarUpgrades;
    std::map<std::string, int64_t> SynergyLevels;
    int64_t EvolutionSnapshotVersion = 0;
    std::vector<std::string> EquippedEvolutionPaths;
    std::vector<int64_t> ARIASlots;
    std::map<std::string, int64_t> TargetingModes;
    std::map<std::string, int64_t> TargetingFilters;
    std::vector<std::string> ManualTargets;
    bool CanonicalFloats = false;
    int64_t NumCPU = 0;
    // A maze encounter's grid as "COLSxROWS", so playback builds the grid the
    // recorded run played on, whatever this screen is.
    std::string MazeGrid;
    // The recording profile's hero experience by hero, above 0 only: a hero's
    // level and growth in playback follow the recorder's, not the watcher's.
    std::map<std::string, int64_t> HeroXP;
    // The mastery perks the recording profile owned, sorted, where the
    // encounter reads them, and whether it had completed the level's
    // reduced-lives mastery, where the level has one. Absent, playback reads
    // the watching profile as before.
    std::optional<std::vector<std::string>> MasteryPerks;
    std::optional<bool> MasteryCompleted;
    // The recording profile's unlocked towers in its own order, and whether
    // it had met flyers, where the encounter builds from the profile's
    // roster: the build roster and the first-flyer grant follow the
    // recorder's. Absent, playback reads the watching profile as before.
    std::optional<std::vector<std::string>> UnlockedTowers;
    std::optional<bool> FlyersSeen;
    // Whether ARIA's transmissions ran in the recorded encounter (the game's
    // always, a headless run's when asked): their flows grant currency, start
    // the missile lesson and set the speed, so playback runs them the same.
    // Absent in older files.
    std::optional<bool> AriaTransmissions;
    // A challenge encounter's challenge: playback plays that one, whatever
    // the scene last held. Absent, playback keeps the scene's as before.
    std::string ChallengeID;
    // A roguelike fight's configuration (rogue/encounter/record.hpp): playback
    // builds that fight, never the live run's. Absent, playback takes the
    // fight in force as before.
    JSONObjectText RogueEncounter;
    // A daily trial's date ("2025-03-07"): playback plays that day's stage
    // and modifiers, not today's. Absent, playback takes today's as before.
    std::string DailyDate;
    // A resumed endless run's saved snapshot (the profile's form): playback
    // resumes the same run. Absent, playback starts the run afresh as before.
    JSONObjectText EndlessResume;

    bool operator==(const Header&) const = default;
};

struct Summary {
    int64_t Score = 0;
    int64_t WavesCompleted = 0;
    int64_t EnemiesKilled = 0;
    double DamageDealt = 0;
    int64_t LivesRemaining = 0;
    bool Victory = false;
    double DurationSec = 0;
    uint32_t TotalTicks = 0;
    std::map<std::string, int64_t> TowerCounts;
    std::map<std::string, double> TowerDamage;
    int64_t CurrencyUsed = 0;
    int64_t FinalCurrency = 0;
    int64_t FinalLives = 0;
    int64_t ActionCount = 0;
    std::string Checksum;
    // Format 5 only: the ticks of the music section and its SHA-256.
    int64_t MusicTicks = 0;
    std::string MusicChecksum;
    // The crystals the run's end screen showed. They follow the profile as
    // it stood (a first clear pays more), which a later watch no longer has.
    // Absent in older files.
    std::optional<int64_t> CrystalsAwarded;
    // The synergy experience the run's end screen showed: each synergy's
    // before the run and what the run gained, for those that gained any. A
    // watch earns none, and its profile holds the run's gains already.
    // Absent in older files.
    std::optional<std::map<std::string, int64_t>> SynergyXPBefore, SynergyXPGained;

    bool operator==(const Summary&) const = default;
};

// JSON forms; the decoders ignore unknown keys but refuse wrong types.
Result<std::string> EncodeHeaderJSON(const Header& h);
Result<Header> DecodeHeaderJSON(std::string_view text);
Result<std::string> EncodeSummaryJSON(const Summary& s);
Result<Summary> DecodeSummaryJSON(std::string_view text);

// The action section codec.
Result<size_t> encodedActionsSize(std::span<const ActionRecord> records);
Result<std::vector<uint8_t>> encodeActions(std::span<const ActionRecord> records);
Result<std::vector<ActionRecord>> decodeActions(std::span<const uint8_t> section);

// A little-endian cursor over bytes; a short read fails with "unexpected EOF".
class byteReader {
public:
    explicit byteReader(std::span<const uint8_t> b) : buf(b) {}
    size_t Remaining() const { return buf.size() - pos; }
    Result<uint8_t> U8();
    Result<uint16_t> U16();
    Result<uint32_t> U32();
    Result<uint64_t> U64();
    Result<double> F64();
    Result<std::span<const uint8_t>> Bytes(size_t n);

private:
    std::span<const uint8_t> buf;
    size_t pos = 0;
};

// One u16-prefixed string.
Result<std::string> readString(byteReader& r);

// SHA-256: the digest and its 64 lower-case hexadecimal digits.
using digest::SHA256;
using digest::SHA256Hex;

// Checksum texts compare character for character: writers emit lower case,
// so an upper-case digest does not match.
bool ChecksumEqual(std::string_view a, std::string_view b);

}  // namespace hw::replay
