/*
 * Holds the saved state as plain value structs that a visitor can walk. A walk starts at
 * PlayerData or Settings through Fields, and the visitor meets nested records as members whose own
 * Fields it can call in turn. S is deduced, so the same list serves a const record being read and
 * a mutable one being filled. The defaulted == works on the struct's members, not on Fields, so a
 * new member needs both a declaration and a line in Fields to be compared and saved. The records
 * here neither check their values nor tie one member to another.
 */
#pragma once

// The two persistent records of the game, the player profile and the machine
// settings, with every record nested in them. Absent and empty are different
// things in the files (null against {} or []), so maps, lists and optional
// records are held in std::optional; copying a record is a deep copy.
//
// Each record lists its members once, in file order, through Fields(v, s):
// v(key, member, omit) where omit marks a member left out when empty. The
// encoder, the decoder and the comparisons all walk that one list.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "internal/save/endless_record.hpp"
#include "internal/save/record_kit.hpp"

namespace hw::save {

// ---- settings ----

struct MonitorFullscreenTarget {
    // Fields marks none of the five members Omit, so a target in the list stays complete even
    // where a size is 0. Settings uses the same monitor keys one level up but leaves them out when
    // empty.
    std::string MonitorName;
    int64_t MonitorWidth = 0;
    int64_t MonitorHeight = 0;
    int64_t FullscreenWidth = 0;
    int64_t FullscreenHeight = 0;

    // The visitor is taken as V&, so it has to be a named object; a temporary lambda does not
    // bind. It is called with two arguments here and with three where Omit is given, so its third
    // parameter needs a default. The members differ in type, so its call operator has to be a
    // template or an overload set.
    template <class V, class S>
    static void Fields(V& v, S& s) {
        v("monitor_name", s.MonitorName);
        v("monitor_width", s.MonitorWidth);
        v("monitor_height", s.MonitorHeight);
        v("fullscreen_width", s.FullscreenWidth);
        v("fullscreen_height", s.FullscreenHeight);
    }
    // As in the other records, members are compared in declaration order. An absent optional
    // differs from a present but empty one, vectors compare element by element in order, and
    // unordered maps compare by content whatever their iteration order. If a member's type had no
    // ==, this one would become deleted and comparisons would stop compiling.
    bool operator==(const MonitorFullscreenTarget&) const = default;
};

// Numbers start at 0, switches at false and strings empty, so a new Settings is a blank to be
// filled and not a set of working defaults: RenderScale starts at 0, not 1. Code that wants other
// starting values has to put them in itself.
struct Settings {
    bool AudioEnabled = false;
    int64_t MusicVolume = 0;
    int64_t SFXVolume = 0;
    bool ShowFPS = false;
    bool ShowDamageNums = false;
    bool ScreenShake = false;
    int64_t PresentationPreset = 0;
    int64_t LaneStyle = 0;
    bool HapticsEnabled = false;
    bool Fullscreen = false;
    double WindowScale = 0;
    int64_t WindowWidth = 0;
    int64_t WindowHeight = 0;
    int64_t FullscreenWidth = 0;
    int64_t FullscreenHeight = 0;
    // An element may be read only after two tests, has_value() and then the size. Because of Omit
    // an empty list leaves no key, although == tells it from an absent one, so an empty list that
    // is saved and loaded can come back absent and compare unequal.
    List<MonitorFullscreenTarget> MonitorFullscreenTargets;
    std::string MonitorName;
    int64_t MonitorWidth = 0;
    int64_t MonitorHeight = 0;
    int64_t ShapeQuality = 0;
    bool BloomEnabled = false;
    int64_t BloomQuality = 0;
    bool FXAAEnabled = false;
    int64_t AAMode = 0;
    bool RCASEnabled = false;
    bool EmissiveBloomEnabled = false;
    int64_t EmissiveBloomBrightness = 0;
    int64_t EmissiveBloomDarkness = 0;
    bool HDREnabled = false;
    int64_t HDRBrightness = 0;
    int64_t HDRDarkness = 0;
    int64_t ColorblindMode = 0;
    int64_t UIScale = 0;
    bool HighContrastText = false;
    bool HUDBarsGrouped = false;
    bool ChromaticAberrationEnabled = false;
    bool ScanlinesEnabled = false;
    bool DualThresholdBloomEnabled = false;
    bool ReflectionsEnabled = false;
    bool RayLightingEnabled = false;
    bool PhotosensitiveMode = false;
    bool VSyncEnabled = false;
    bool PerfLoggingEnabled = false;
    std::string RemoteLogTarget;
    std::string AudioDeviceID;
    std::string AudioDeviceName;
    bool AutoSendWaves = false;
    bool PhonePlacementPreview = false;
    int64_t GamepadCursorSpeed = 0;
    int64_t MouseCursorStyle = 0;
    int64_t MaxReplays = 0;
    double RenderScale = 0;
    int64_t MetalFXQuality = 0;
    // Three states: absent, false and true. A bare if (LowLatency) asks whether a choice was
    // stored, and is true for a stored false, so test has_value() and then read the value.
    std::optional<bool> LowLatency;
    int64_t WaveformRenderer = 0;
    bool AdaptiveQualityEnabled = false;
    int64_t GraphicsPreset = 0;

    template <class V, class S>
    static void Fields(V& v, S& s) {
        // From here to window_scale nothing is marked Omit, so false and 0 are written out and
        // stay visible as stored values.
        v("audio_enabled", s.AudioEnabled);
        v("music_volume", s.MusicVolume);
        v("sfx_volume", s.SFXVolume);
        v("show_fps", s.ShowFPS);
        v("show_damage_nums", s.ShowDamageNums);
        v("screen_shake", s.ScreenShake);
        v("presentation_preset", s.PresentationPreset);
        v("lane_style", s.LaneStyle);
        v("haptics_enabled", s.HapticsEnabled);
        v("fullscreen", s.Fullscreen);
        v("window_scale", s.WindowScale);
        // A size of 0 leaves no key, so in the file it looks the same as a size never stored,
        // while 1280 would be written. The four sizes are marked one by one, so a file may hold a
        // width without its height.
        v("window_width", s.WindowWidth, Omit);
        v("window_height", s.WindowHeight, Omit);
        v("fullscreen_width", s.FullscreenWidth, Omit);
        v("fullscreen_height", s.FullscreenHeight, Omit);
        v("monitor_fullscreen_targets", s.MonitorFullscreenTargets, Omit);
        v("monitor_name", s.MonitorName, Omit);
        v("monitor_width", s.MonitorWidth, Omit);
        v("monitor_height", s.MonitorHeight, Omit);
        v("shape_quality", s.ShapeQuality);
        v("bloom_enabled", s.BloomEnabled);
        v("bloom_quality", s.BloomQuality);
        v("fxaa_enabled", s.FXAAEnabled);
        v("aa_mode", s.AAMode);
        v("rcas_enabled", s.RCASEnabled);
        v("emissive_bloom_enabled", s.EmissiveBloomEnabled);
        v("emissive_bloom_brightness", s.EmissiveBloomBrightness);
        v("emissive_bloom_darkness", s.EmissiveBloomDarkness);
        v("hdr_enabled", s.HDREnabled);
        v("hdr_brightness", s.HDRBrightness);
        v("hdr_darkness", s.HDRDarkness);
        v("colorblind_mode", s.ColorblindMode);
        v("ui_scale", s.UIScale);
        v("high_contrast_text", s.HighContrastText);
        v("hud_bars_grouped", s.HUDBarsGrouped);
        v("chromatic_aberration_enabled", s.ChromaticAberrationEnabled);
        v("scanlines_enabled", s.ScanlinesEnabled);
        v("dual_threshold_bloom_enabled", s.DualThresholdBloomEnabled);
        v("reflections_enabled", s.ReflectionsEnabled);
        v("ray_lighting_enabled", s.RayLightingEnabled);
        v("photosensitive_mode", s.PhotosensitiveMode);
        v("vsync_enabled", s.VSyncEnabled);
        v("perf_logging_enabled", s.PerfLoggingEnabled);
        v("remote_log_target", s.RemoteLogTarget);
        v("audio_device_id", s.AudioDeviceID);
        v("audio_device_name", s.AudioDeviceName);
        v("auto_send_waves", s.AutoSendWaves);
        v("phone_placement_preview", s.PhonePlacementPreview);
        v("gamepad_cursor_speed", s.GamepadCursorSpeed);
        v("mouse_cursor_style", s.MouseCursorStyle);
        v("max_replays", s.MaxReplays);
        v("render_scale", s.RenderScale);
        v("metalfx_quality", s.MetalFXQuality);
        // The only switch in this list marked Omit. With no choice stored there is no key, which
        // is how the absent state survives a save.
        v("low_latency", s.LowLatency, Omit);
        v("waveform_renderer", s.WaveformRenderer);
        v("adaptive_quality_enabled", s.AdaptiveQualityEnabled);
        v("graphics_preset", s.GraphicsPreset);
    }
    bool operator==(const Settings&) const = default;
};

// ---- input bindings ----

struct BindingEntry {
    // All three members are marked Omit, so a blank entry comes out as an empty object.
    // BindingData holds optionals, so a name in it can also have a null entry. No name, null entry
    // and blank entry are three different cases, and code that reads the map has to test the entry
    // before touching its members.
    List<std::string> Keys;
    std::string Button;
    std::string Modifier;

    template <class V, class S>
    static void Fields(V& v, S& s) {
        v("keys", s.Keys, Omit);
        v("button", s.Button, Omit);
        v("modifier", s.Modifier, Omit);
    }
    bool operator==(const BindingEntry&) const = default;
};

using BindingData = Map<std::string, std::optional<BindingEntry>>;

// ---- co-op, versus, training ----

struct CoopOperationProgress {
    bool InOrderClear = false;
    bool AssistedClear = false;
    // Keys and values are 8 bits wide, 0 to 255, and uint8_t behaves as a character type: streamed
    // as it stands, 65 prints as the letter A. Widen to int before writing it as text, and check
    // the range before narrowing a number that was read.
    Map<uint8_t, uint8_t> DifficultyMedals;

    template <class V, class S>
    static void Fields(V& v, S& s) {
        v("in_order_clear", s.InOrderClear, Omit);
        v("assisted_clear", s.AssistedClear, Omit);
        v("difficulty_medals", s.DifficultyMedals, Omit);
    }
    bool operator==(const CoopOperationProgress&) const = default;
};

// No member is marked Omit, so version 0, an empty week and mask 0 are all written, and a claim in
// the list is never an empty object.
struct CoopAnomalyClaim {
    int64_t ScheduleVersion = 0;
    std::string WeekID;
    // Holds 0 to 255. A larger number needs a check before it is stored here, since a plain
    // conversion keeps just the low eight bits: 256 becomes 0 and 260 becomes 4.
    uint8_t TierMask = 0;

    template <class V, class S>
    static void Fields(V& v, S& s) {
        v("schedule_version", s.ScheduleVersion);
        v("week_id", s.WeekID);
        v("tier_mask", s.TierMask);
    }
    bool operator==(const CoopAnomalyClaim&) const = default;
};

// PlayerData holds this by value, so it has no absent state: it is there from the start with
// operation 0 and four absent containers. next_story_operation has no Omit, so an encoded campaign
// carries that key even at 0.
struct CoopCampaignProgress {
    int64_t NextStoryOperation = 0;
    // The value is optional as well, so finding an operation's key is not enough; the entry may be
    // null. operator[] on the inner map would insert such a null entry for an unknown number,
    // which changes the result of ==, so use find for a plain lookup.
    Map<int64_t, std::optional<CoopOperationProgress>> Operations;
    // A flag stored as false and a missing flag look alike to a caller that falls back to false,
    // but they are different contents to ==, and the stored false still takes up an entry.
    Map<std::string, bool> StoryFlags;
    List<CoopAnomalyClaim> AnomalyClaims;
    Map<std::string, bool> CosmeticUnlocks;

    template <class V, class S>
    static void Fields(V& v, S& s) {
        v("next_story_operation", s.NextStoryOperation);
        v("operations", s.Operations, Omit);
        v("story_flags", s.StoryFlags, Omit);
        v("anomaly_claims", s.AnomalyClaims, Omit);
        v("cosmetic_unlocks", s.CosmeticUnlocks, Omit);
    }
    bool operator==(const CoopCampaignProgress&) const = default;
};

// All five members are marked Omit, so a command without progress shrinks to an empty object.
// PlayerData keeps these in a map of optionals, where a null entry is a further state beside the
// blank one.
struct CoopCommandProgress {
    int64_t CurrentCycleXP = 0;
    int64_t RecommissionCount = 0;
    Map<std::string, bool> UnlockedVariations;
    std::string ActiveVariation;
    Map<std::string, int64_t> RelayAllocation;

    template <class V, class S>
    static void Fields(V& v, S& s) {
        v("current_cycle_xp", s.CurrentCycleXP, Omit);
        v("recommission_count", s.RecommissionCount, Omit);
        v("unlocked_variations", s.UnlockedVariations, Omit);
        v("active_variation", s.ActiveVariation, Omit);
        v("relay_allocation", s.RelayAllocation, Omit);
    }
    bool operator==(const CoopCommandProgress&) const = default;
};

// The applied co-op and versus results share one shape.
struct AppliedMatchResult {
    // Neither string is marked Omit, so the pair is written whole. == needs both to match: the
    // same session with another nonce is a different result.
    std::string SessionID;
    std::string ResultNonce;

    template <class V, class S>
    static void Fields(V& v, S& s) {
        v("session_id", s.SessionID);
        v("result_nonce", s.ResultNonce);
    }
    bool operator==(const AppliedMatchResult&) const = default;
};
using AppliedCoopResult = AppliedMatchResult;
using AppliedVersusResult = AppliedMatchResult;

struct VersusCareerProgress {
    int64_t XP = 0;
    int64_t Matches = 0;
    int64_t Wins = 0;
    int64_t Draws = 0;
    // The braces give an absent map, the same as the maps declared without them, not an empty one.
    // The optional has to be engaged before an entry goes in, for instance with emplace(), but
    // only when it is absent: emplace() on a filled map throws its entries away.
    Map<std::string, int64_t> TowerMastery{};
    Map<std::string, bool> CosmeticUnlocks{};

    template <class V, class S>
    static void Fields(V& v, S& s) {
        v("xp", s.XP, Omit);
        v("matches", s.Matches, Omit);
        v("wins", s.Wins, Omit);
        v("draws", s.Draws, Omit);
        v("tower_mastery", s.TowerMastery, Omit);
        v("cosmetic_unlocks", s.CosmeticUnlocks, Omit);
    }
    bool operator==(const VersusCareerProgress&) const = default;
};

// The type lets the four switches be set independently, so any of 16 combinations can be stored
// and setting one leaves the others alone. Code that moves a lesson on has to change each switch
// it means to change. False ones are left out of the file.
struct TrainingLessonProgress {
    bool Introduced = false;
    bool Practiced = false;
    bool Deferred = false;
    bool Completed = false;

    template <class V, class S>
    static void Fields(V& v, S& s) {
        v("introduced", s.Introduced, Omit);
        v("practiced", s.Practiced, Omit);
        v("deferred", s.Deferred, Omit);
        v("completed", s.Completed, Omit);
    }
    bool operator==(const TrainingLessonProgress&) const = default;
};

// ---- roguelike history ----

struct RogueRunRecord {
    int64_t Archetype = 0;
    int64_t Score = 0;
    int64_t Act = 0;
    bool Victory = false;
    int64_t Shards = 0;
    int64_t Timestamp = 0;
    List<std::string> RelicsFound;
    List<std::string> CardsFound;
    int64_t MutationsUsed = 0;
    int64_t NodesCleared = 0;
    int64_t Seed = 0;
    List<std::string> Towers;
    // Three things can be missing: the map, the key in it and the list under that key. The list is
    // an optional of its own, so a key that is found may still lead to null, which has to be
    // tested before the names are walked.
    Map<std::string, List<std::string>> Skills;
    Map<std::string, std::string> TowerModes;
    int64_t EnemiesKilled = 0;
    int64_t ElitesDefeated = 0;
    int64_t BossesDefeated = 0;
    int64_t LivesRemaining = 0;
    int64_t MaxLives = 0;
    // Doubles are compared exactly, here and in the other records. A NaN is unequal even to
    // itself, so a record that took one in would differ from its own copy.
    double DurationSec = 0;
    int64_t AscensionLevel = 0;
    int64_t HeatPeak = 0;

    template <class V, class S>
    static void Fields(V& v, S& s) {
        // The first six keys are written whatever they hold, so a defeat with score 0 still shows
        // both; the rest of this record is dropped where empty. Several keys differ from their
        // members, such as ts for Timestamp and nodes for NodesCleared. A member can be renamed
        // freely, while a renamed key no longer matches files already written.
        v("archetype", s.Archetype);
        v("score", s.Score);
        v("act", s.Act);
        v("victory", s.Victory);
        v("shards", s.Shards);
        v("ts", s.Timestamp);
        v("relics", s.RelicsFound, Omit);
        v("cards", s.CardsFound, Omit);
        v("mutations", s.MutationsUsed, Omit);
        v("nodes", s.NodesCleared, Omit);
        // Seed 0 leaves no key, so in the file such a run looks like one with no seed stored.
        // RogueSaveData and RogueSavedSeed write their seeds without Omit.
        v("seed", s.Seed, Omit);
        v("towers", s.Towers, Omit);
        v("skills", s.Skills, Omit);
        v("tower_modes", s.TowerModes, Omit);
        v("enemies_killed", s.EnemiesKilled, Omit);
        v("elites_defeated", s.ElitesDefeated, Omit);
        v("bosses_defeated", s.BossesDefeated, Omit);
        v("lives_remaining", s.LivesRemaining, Omit);
        v("max_lives", s.MaxLives, Omit);
        v("duration_sec", s.DurationSec, Omit);
        v("ascension_level", s.AscensionLevel, Omit);
        v("heat_peak", s.HeatPeak, Omit);
    }
    bool operator==(const RogueRunRecord&) const = default;
};

// The four numbers are written even at 0, so a record of zeros stays distinct from the null entry
// that the map of optionals in PlayerData can hold.
struct RogueArchetypeStat {
    int64_t Runs = 0;
    int64_t Wins = 0;
    int64_t BestScore = 0;
    int64_t BestAct = 0;

    template <class V, class S>
    static void Fields(V& v, S& s) {
        v("runs", s.Runs);
        v("wins", s.Wins);
        v("best_score", s.BestScore);
        v("best_act", s.BestAct);
    }
    bool operator==(const RogueArchetypeStat&) const = default;
};

struct SavedAnomalyEncounter {
    std::string AnomalyID;
    // AnomalyID takes one name and this list takes several. Nothing in the record keeps the two in
    // step, so code that sets one has to decide about the other. Their keys are id and
    // anomaly_ids.
    List<std::string> AnomalyIDs;
    double Intensity = 0;
    int64_t Act = 0;
    int64_t NodeID = 0;
    int64_t NodeType = 0;
    std::string PathRole;
    int64_t Archetype = 0;
    bool Victory = false;
    int64_t LivesLost = 0;
    int64_t EnemiesKilled = 0;
    int64_t CurrencyEarned = 0;
    int64_t ScoreEarned = 0;
    int64_t BuildPressure = 0;
    int64_t HeatBefore = 0;
    int64_t HeatAfter = 0;
    // Stored as a number of its own and not worked out from HeatBefore and HeatAfter, so whoever
    // fills the record sets all three.
    int64_t HeatDelta = 0;
    int64_t HeatPeak = 0;
    std::string ContractID;
    bool ContractAccepted = false;
    int64_t ContractRewardCredits = 0;
    std::string EliteDirectiveID;
    int64_t EliteDirectiveReward = 0;
    std::string EventID;
    // Choice 0 is left out of the file just like a choice never stored, so this number alone does
    // not tell whether something was chosen.
    int64_t EventChoice = 0;
    std::string EventChoiceLabel;
    int64_t Timestamp = 0;

    template <class V, class S>
    static void Fields(V& v, S& s) {
        v("id", s.AnomalyID, Omit);
        v("anomaly_ids", s.AnomalyIDs, Omit);
        v("intensity", s.Intensity, Omit);
        // act, node_type, archetype and victory are written whatever they hold; the other 23 keys
        // depend on their content. An entry in the log is therefore never an empty object.
        v("act", s.Act);
        v("node_id", s.NodeID, Omit);
        v("node_type", s.NodeType);
        v("path_role", s.PathRole, Omit);
        v("archetype", s.Archetype);
        v("victory", s.Victory);
        v("lives_lost", s.LivesLost, Omit);
        v("enemies_killed", s.EnemiesKilled, Omit);
        v("currency_earned", s.CurrencyEarned, Omit);
        v("score_earned", s.ScoreEarned, Omit);
        v("build_pressure", s.BuildPressure, Omit);
        v("heat_before", s.HeatBefore, Omit);
        v("heat_after", s.HeatAfter, Omit);
        v("heat_delta", s.HeatDelta, Omit);
        v("heat_peak", s.HeatPeak, Omit);
        v("contract_id", s.ContractID, Omit);
        v("contract_accepted", s.ContractAccepted, Omit);
        v("contract_reward_credits", s.ContractRewardCredits, Omit);
        v("elite_directive_id", s.EliteDirectiveID, Omit);
        v("elite_directive_reward", s.EliteDirectiveReward, Omit);
        v("event_id", s.EventID, Omit);
        v("event_choice", s.EventChoice, Omit);
        v("event_choice_label", s.EventChoiceLabel, Omit);
        v("ts", s.Timestamp, Omit);
    }
    bool operator==(const SavedAnomalyEncounter&) const = default;
};

// ---- saved roguelike run ----

struct SavedEliteDirective {
    std::string ID;
    // Marked Omit here but not in SavedAnomaly, which has the same two members. The two records
    // look alike in C++ yet differ in the file at intensity 0, so merging them would change what
    // is written.
    double Intensity = 0;

    template <class V, class S>
    static void Fields(V& v, S& s) {
        v("id", s.ID);
        v("intensity", s.Intensity, Omit);
    }
    bool operator==(const SavedEliteDirective&) const = default;
};

struct SavedAnomaly {
    std::string ID;
    double Intensity = 0;

    template <class V, class S>
    static void Fields(V& v, S& s) {
        v("id", s.ID);
        v("intensity", s.Intensity);
    }
    bool operator==(const SavedAnomaly&) const = default;
};

// Only the reward is left out at 0. The same shape serves the contracts listed on a node and the
// single active one in RogueSaveData. Those are separate copies, so a change to one does not reach
// the other.
struct SavedContract {
    std::string ID;
    double Intensity = 0;
    int64_t RewardCredits = 0;

    template <class V, class S>
    static void Fields(V& v, S& s) {
        v("id", s.ID);
        v("intensity", s.Intensity);
        v("reward_credits", s.RewardCredits, Omit);
    }
    bool operator==(const SavedContract&) const = default;
};

struct SavedNode {
    int64_t ID = 0;
    int64_t Type = 0;
    int64_t Row = 0;
    int64_t Col = 0;
    int64_t Act = 0;
    double Progress = 0;
    std::string PathRole;
    // At most one directive, so an optional record and not a list. reset() takes it out and,
    // through Omit, its key as well.
    std::optional<SavedEliteDirective> EliteDirective;
    // Links are plain numbers, not pointers, so the nodes can be copied or moved without
    // relinking. Children and Parents are stored separately, and a change to one is not mirrored
    // in the other. Order counts for ==: the links 3, 5 and 5, 3 are different lists.
    List<int64_t> Children;
    List<int64_t> Parents;
    bool Visited = false;
    List<SavedAnomaly> Anomalies;
    List<SavedContract> Contracts;

    template <class V, class S>
    static void Fields(V& v, S& s) {
        v("id", s.ID);
        v("type", s.Type);
        v("row", s.Row);
        v("col", s.Col);
        v("act", s.Act);
        v("progress", s.Progress);
        v("path_role", s.PathRole, Omit);
        v("elite_directive", s.EliteDirective, Omit);
        v("children", s.Children, Omit);
        v("parents", s.Parents, Omit);
        v("visited", s.Visited, Omit);
        v("anomalies", s.Anomalies, Omit);
        v("contracts", s.Contracts, Omit);
    }
    bool operator==(const SavedNode&) const = default;
};

struct SavedAct {
    // Null is possible at two levels: Rows may be absent, and a row in it may be absent or empty.
    // Reading column c of row r takes a test and a size check at both levels, and then
    // (*(*Rows)[r])[c]. Rows has no Omit, so null and an empty list stay apart in the file.
    List<List<int64_t>> Rows;
    int64_t BossNode = 0;

    template <class V, class S>
    static void Fields(V& v, S& s) {
        v("rows", s.Rows);
        v("boss_node", s.BossNode);
    }
    bool operator==(const SavedAct&) const = default;
};

struct SavedMap {
    // Four acts at indices 0 to 3, present from the start with absent rows and boss node 0. The
    // length is part of the type, so an act number needs a range check before it is used as an
    // index; the [] of std::array promises none.
    std::array<SavedAct, 4> Acts{};
    // A node carries its own ID, and nothing here ties that number to its place in the list, so
    // look a node up by ID and not by position.
    List<SavedNode> Nodes;
    int64_t NextID = 0;

    template <class V, class S>
    static void Fields(V& v, S& s) {
        v("acts", s.Acts);
        v("nodes", s.Nodes);
        v("next_id", s.NextID);
    }
    bool operator==(const SavedMap&) const = default;
};

// All six keys are written, so a lost fight that earned nothing is a record of false and zeros. No
// result at all is the absent LastResult in RogueSaveData.
struct SavedEncounterResult {
    bool Victory = false;
    int64_t LivesRemaining = 0;
    int64_t CurrencyEarned = 0;
    int64_t ScoreEarned = 0;
    int64_t EnemiesKilled = 0;
    int64_t HeroXPEarned = 0;

    template <class V, class S>
    static void Fields(V& v, S& s) {
        v("victory", s.Victory);
        v("lives_remaining", s.LivesRemaining);
        v("currency_earned", s.CurrencyEarned);
        v("score_earned", s.ScoreEarned);
        v("enemies_killed", s.EnemiesKilled);
        v("hero_xp_earned", s.HeroXPEarned);
    }
    bool operator==(const SavedEncounterResult&) const = default;
};

// Every member is left out when empty, but Omit applies to members and not to list elements: a
// blank choice is an empty object that keeps its place, so the choices after it do not shift.
struct SavedDraftChoice {
    std::string TowerID;
    std::string SkillID;
    List<std::string> SynergyIDs;

    template <class V, class S>
    static void Fields(V& v, S& s) {
        v("tower_id", s.TowerID, Omit);
        v("skill_id", s.SkillID, Omit);
        v("synergy_ids", s.SynergyIDs, Omit);
    }
    bool operator==(const SavedDraftChoice&) const = default;
};

// One flat record for whatever reward is offered. type is the only key that is always written, so
// type 0 is stored as a real value; members left empty leave no key.
struct SavedRewardChoice {
    int64_t Type = 0;
    int64_t Amount = 0;
    std::string RelicID;
    std::string CardID;
    std::string TowerID;
    std::string SkillID;
    std::string Label;
    std::string Desc;

    template <class V, class S>
    static void Fields(V& v, S& s) {
        v("type", s.Type);
        v("amount", s.Amount, Omit);
        v("relic_id", s.RelicID, Omit);
        v("card_id", s.CardID, Omit);
        v("tower_id", s.TowerID, Omit);
        v("skill_id", s.SkillID, Omit);
        v("label", s.Label, Omit);
        v("desc", s.Desc, Omit);
    }
    bool operator==(const SavedRewardChoice&) const = default;
};

struct SavedShopItem {
    int64_t Type = 0;
    std::string TowerID;
    std::string SkillID;
    std::string RelicID;
    int64_t HealAmount = 0;
    // Written even at 0, so a free item still shows its cost, while Sold has a key only when true.
    int64_t Cost = 0;
    bool Sold = false;
    std::string Label;
    std::string Desc;

    template <class V, class S>
    static void Fields(V& v, S& s) {
        v("type", s.Type);
        v("tower_id", s.TowerID, Omit);
        v("skill_id", s.SkillID, Omit);
        v("relic_id", s.RelicID, Omit);
        v("heal_amount", s.HealAmount, Omit);
        v("cost", s.Cost);
        v("sold", s.Sold, Omit);
        v("label", s.Label, Omit);
        v("desc", s.Desc, Omit);
    }
    bool operator==(const SavedShopItem&) const = default;
};

struct SavedMutationChoice {
    int64_t Type = 0;
    std::string Name;
    std::string Desc;

    template <class V, class S>
    static void Fields(V& v, S& s) {
        v("type", s.Type);
        v("name", s.Name, Omit);
        v("desc", s.Desc, Omit);
    }
    bool operator==(const SavedMutationChoice&) const = default;
};

// Both keys are always written, so mutation 0 is kept as a real value beside its tower.
// RogueSaveData holds these in a list, which keeps their order and lets the same tower appear more
// than once.
struct SavedAppliedMutation {
    std::string TowerID;
    int64_t Mutation = 0;

    template <class V, class S>
    static void Fields(V& v, S& s) {
        v("tower_id", s.TowerID);
        v("mutation", s.Mutation);
    }
    bool operator==(const SavedAppliedMutation&) const = default;
};

// A snapshot held by value: the map, the pending choices and the last result are copied with it,
// so a copy taken before a step keeps its state while the original changes. Nothing here checks
// that the lists and optionals that are present fit SceneState.
struct RogueSaveData {
    // This has to stay an integer on its way through a file. Above 2^53 a double cannot hold every
    // whole number: 9007199254740993 would come back as 9007199254740992, which is a different
    // seed.
    int64_t Seed = 0;
    int64_t Archetype = 0;
    int64_t StartTime = 0;
    int64_t CurrentNodeID = 0;
    int64_t Act = 0;
    List<std::string> Towers;
    // The name is qualified because this struct has a member called Map further down. The bare
    // name would mean the template here and the member after that, which C++ does not allow within
    // one class, so a new map in this struct needs hw::save:: too.
    hw::save::Map<std::string, List<std::string>> Skills;
    hw::save::Map<std::string, std::string> TowerModes;
    List<std::string> Relics;
    List<std::string> Cards;
    int64_t HeroXP = 0;
    int64_t Lives = 0;
    int64_t MaxLives = 0;
    int64_t Currency = 0;
    hw::save::Map<std::string, bool> SeenEvents;
    // These four start at 0, not at 1. A factor that changes nothing is 1, so a run built from a
    // blank record needs them set first: 40 times 0 is 0, while 40 times 1 stays 40. They have no
    // Omit, so a 0 is written and stays visible.
    double EMDamageMult = 0;
    double EMRangeMult = 0;
    double EMFireRateMult = 0;
    double EMCooldownMult = 0;
    int64_t EMExtraReprise = 0;
    int64_t EMBonusCurrency = 0;
    int64_t Score = 0;
    int64_t EnemiesKilled = 0;
    int64_t NodesCompleted = 0;
    int64_t ElitesDefeated = 0;
    int64_t BossesDefeated = 0;
    int64_t RestNodesUsed = 0;
    List<int64_t> VisitedNodes;
    // Absent until a map is stored, so test it before reaching for acts or nodes. std::optional
    // keeps the record inside this object and needs its full definition, which is why the nested
    // records are defined before the ones that hold them.
    std::optional<SavedMap> Map;
    std::string LastTemplateName;
    List<std::string> RecentLayoutTags;
    int64_t AscensionLevel = 0;
    int64_t Heat = 0;
    int64_t HeatPeak = 0;
    double CrescendoBuff = 0;
    double MotifCooldownBonus = 0;
    int64_t StarterRerollsLeft = 0;
    int64_t DraftRerollsLeft = 0;
    int64_t CardRarePity = 0;
    int64_t EventRerollsLeft = 0;
    int64_t EmergencyShieldCharges = 0;
    bool StoryEventShownThisRun = false;
    bool SecondWindUsed = false;
    std::optional<SavedContract> ActiveContract;
    std::optional<SavedEncounterResult> LastResult;
    // Kept as a bare number that nothing here checks. It is left out at 0, so state 0 and no
    // stored state look the same in the file.
    int64_t SceneState = 0;
    int64_t PreviousNodeID = 0;
    int64_t PreCombatNodeID = 0;
    bool PreCombatContractAccepted = false;
    List<SavedDraftChoice> DraftChoices;
    List<SavedRewardChoice> RewardChoices;
    std::string ActiveEventID;
    std::string EventOutcome;
    List<SavedShopItem> ShopItems;
    int64_t ShopRerollCost = 0;
    int64_t ShopRerollNum = 0;
    int64_t ShopFreeRerolls = 0;
    bool UpgradeFallbackReward = false;
    std::string MutationTowerID;
    List<SavedMutationChoice> MutationChoices;
    bool MutationPickTower = false;
    int64_t RestHealAmount = 0;
    int64_t RestOldLives = 0;
    bool RestComplete = false;
    List<SavedAppliedMutation> Mutations;
    bool EncounterInProgress = false;
    // The lives the engaged fight node's commit healed, so a rewind takes back
    // only what was given.
    int64_t PreCombatHealApplied = 0;

    template <class V, class S>
    static void Fields(V& v, S& s) {
        v("seed", s.Seed);
        v("archetype", s.Archetype);
        v("start_time", s.StartTime);
        // This key has no _id, unlike previous_node_id and precombat_node_id below, so it cannot
        // be worked out from the member's name.
        v("current_node", s.CurrentNodeID);
        v("act", s.Act);
        v("towers", s.Towers);
        // Without Omit an absent map is still written, as null, while tower_modes on the next line
        // vanishes when empty.
        v("skills", s.Skills);
        v("tower_modes", s.TowerModes, Omit);
        v("relics", s.Relics);
        v("cards", s.Cards, Omit);
        v("hero_xp", s.HeroXP, Omit);
        v("lives", s.Lives);
        v("max_lives", s.MaxLives);
        v("currency", s.Currency);
        v("seen_events", s.SeenEvents);
        v("em_damage_mult", s.EMDamageMult);
        v("em_range_mult", s.EMRangeMult);
        v("em_fire_rate_mult", s.EMFireRateMult);
        v("em_cooldown_mult", s.EMCooldownMult);
        v("em_extra_reprise", s.EMExtraReprise);
        v("em_bonus_currency", s.EMBonusCurrency);
        v("score", s.Score);
        v("enemies_killed", s.EnemiesKilled);
        v("nodes_completed", s.NodesCompleted);
        v("elites_defeated", s.ElitesDefeated);
        v("bosses_defeated", s.BossesDefeated);
        v("rest_nodes_used", s.RestNodesUsed);
        v("visited_nodes", s.VisitedNodes);
        v("map", s.Map, Omit);
        v("last_template_name", s.LastTemplateName, Omit);
        v("recent_layout_tags", s.RecentLayoutTags, Omit);
        v("ascension_level", s.AscensionLevel, Omit);
        v("heat", s.Heat, Omit);
        v("heat_peak", s.HeatPeak, Omit);
        v("crescendo_buff", s.CrescendoBuff, Omit);
        v("motif_cooldown_bonus", s.MotifCooldownBonus, Omit);
        v("starter_rerolls_left", s.StarterRerollsLeft, Omit);
        v("draft_rerolls_left", s.DraftRerollsLeft, Omit);
        v("card_rare_pity", s.CardRarePity, Omit);
        v("event_rerolls_left", s.EventRerollsLeft, Omit);
        v("emergency_shield_charges", s.EmergencyShieldCharges, Omit);
        v("story_event_shown_this_run", s.StoryEventShownThisRun, Omit);
        v("second_wind_used", s.SecondWindUsed, Omit);
        v("active_contract", s.ActiveContract, Omit);
        v("last_result", s.LastResult, Omit);
        v("scene_state", s.SceneState, Omit);
        v("previous_node_id", s.PreviousNodeID, Omit);
        v("precombat_node_id", s.PreCombatNodeID, Omit);
        v("precombat_contract_accepted", s.PreCombatContractAccepted, Omit);
        v("draft_choices", s.DraftChoices, Omit);
        v("reward_choices", s.RewardChoices, Omit);
        v("active_event_id", s.ActiveEventID, Omit);
        v("event_outcome", s.EventOutcome, Omit);
        v("shop_items", s.ShopItems, Omit);
        v("shop_reroll_cost", s.ShopRerollCost, Omit);
        v("shop_reroll_num", s.ShopRerollNum, Omit);
        v("shop_free_rerolls", s.ShopFreeRerolls, Omit);
        v("upgrade_fallback_reward", s.UpgradeFallbackReward, Omit);
        v("mutation_tower_id", s.MutationTowerID, Omit);
        v("mutation_choices", s.MutationChoices, Omit);
        v("mutation_pick_tower", s.MutationPickTower, Omit);
        v("rest_heal_amount", s.RestHealAmount, Omit);
        v("rest_old_lives", s.RestOldLives, Omit);
        v("rest_complete", s.RestComplete, Omit);
        v("mutations", s.Mutations, Omit);
        v("encounter_in_progress", s.EncounterInProgress, Omit);
        // A fight that healed nothing adds no key, and a new record starts at the same 0, so a
        // rewind then has no lives to take back. With 3 lives healed the 3 is written and can be
        // taken back after a load.
        v("precombat_heal_applied", s.PreCombatHealApplied, Omit);
    }
    bool operator==(const RogueSaveData&) const = default;
};

// ---- endless snapshot (endless_record.hpp), seeds, statistics, rewards, loadouts ----

struct RogueCrossoverAbilitySel {
    // The keys are archetype and ability_idx, which differ from the member names. Both are written
    // at 0, so a selection of 0 and 0 survives a save; no selection is the absent optional in
    // PlayerData.
    int64_t SourceArchetype = 0;
    int64_t AbilityIndex = 0;

    template <class V, class S>
    static void Fields(V& v, S& s) {
        v("archetype", s.SourceArchetype);
        v("ability_idx", s.AbilityIndex);
    }
    bool operator==(const RogueCrossoverAbilitySel&) const = default;
};

// == compares all six members, best score and timestamp included, so it does not find an earlier
// entry for the same seed once its results have changed. Compare the identifying members for that.
// The list in PlayerData does not itself refuse duplicates.
struct RogueSavedSeed {
    int64_t Seed = 0;
    int64_t Archetype = 0;
    int64_t Ascension = 0;
    int64_t BestScore = 0;
    int64_t ClearCount = 0;
    int64_t Timestamp = 0;

    template <class V, class S>
    static void Fields(V& v, S& s) {
        v("seed", s.Seed);
        v("archetype", s.Archetype);
        v("ascension", s.Ascension);
        v("best_score", s.BestScore);
        v("clears", s.ClearCount);
        v("ts", s.Timestamp);
    }
    bool operator==(const RogueSavedSeed&) const = default;
};

// Totals are stored, not averages or rates. Code that divides by Played has to handle the 0 it
// starts with.
struct ModeStats {
    int64_t Played = 0;
    int64_t Won = 0;
    double TimePlayed = 0;
    int64_t TotalScore = 0;
    int64_t BestScore = 0;

    template <class V, class S>
    static void Fields(V& v, S& s) {
        v("played", s.Played);
        v("won", s.Won);
        v("time_played", s.TimePlayed);
        v("total_score", s.TotalScore);
        v("best_score", s.BestScore);
    }
    bool operator==(const ModeStats&) const = default;
};

struct LifetimeStats {
    int64_t EnemiesKilled = 0;
    double DamageDealt = 0;
    double TimePlayed = 0;
    int64_t LevelsCompleted = 0;
    int64_t LevelsAttempted = 0;
    int64_t TowersPlaced = 0;
    int64_t CurrencyEarned = 0;
    int64_t CurrencySpent = 0;
    int64_t ReprisesUsed = 0;
    int64_t StarsEarned = 0;
    int64_t BossesDefeated = 0;
    int64_t LivesLost = 0;
    int64_t UpgradeCount = 0;
    int64_t AbilityUses = 0;
    int64_t HighestScore = 0;
    int64_t HighestEndlessScore = 0;
    int64_t HighestWaveReached = 0;
    // This map and the three after it have no Omit, so an absent one is written as null and an
    // empty one as {}. Once the optional is engaged, (*TowerUsageCounts)[id]++ starts a missing
    // key at 0 and leaves it at 1.
    Map<std::string, int64_t> TowerUsageCounts;
    Map<std::string, double> TowerDamageDealt;
    Map<std::string, int64_t> EnemyKillCounts;
    // Unlike the three maps above, a key here may hold null, and operator[] makes just such an
    // entry for an unknown mode. Engage the entry before adding to its numbers. The key in the
    // file is mode_stats.
    Map<std::string, std::optional<ModeStats>> ModeStat;

    template <class V, class S>
    static void Fields(V& v, S& s) {
        v("enemies_killed", s.EnemiesKilled);
        v("damage_dealt", s.DamageDealt);
        v("time_played", s.TimePlayed);
        v("levels_completed", s.LevelsCompleted);
        v("levels_attempted", s.LevelsAttempted);
        v("towers_placed", s.TowersPlaced);
        v("currency_earned", s.CurrencyEarned);
        v("currency_spent", s.CurrencySpent);
        v("reprises_used", s.ReprisesUsed);
        v("stars_earned", s.StarsEarned);
        v("bosses_defeated", s.BossesDefeated);
        v("lives_lost", s.LivesLost);
        v("upgrade_count", s.UpgradeCount);
        v("ability_uses", s.AbilityUses);
        v("highest_score", s.HighestScore);
        v("highest_endless_score", s.HighestEndlessScore);
        v("highest_wave_reached", s.HighestWaveReached);
        v("tower_usage_counts", s.TowerUsageCounts);
        v("tower_damage_dealt", s.TowerDamageDealt);
        v("enemy_kill_counts", s.EnemyKillCounts);
        v("mode_stats", s.ModeStat);
    }
    bool operator==(const LifetimeStats&) const = default;
};

// The two IDs are always written, the switches and amounts only when set. Used, Capacity and
// Shortfall are stored as given and not worked out from one another, so they do not follow later
// changes elsewhere.
struct EvolutionReward {
    std::string SynergyID;
    std::string PathID;
    bool Prepared = false;
    bool Equipped = false;
    int64_t Used = 0;
    int64_t Capacity = 0;
    int64_t Shortfall = 0;

    template <class V, class S>
    static void Fields(V& v, S& s) {
        v("synergy_id", s.SynergyID);
        v("path_id", s.PathID);
        v("prepared", s.Prepared, Omit);
        v("equipped", s.Equipped, Omit);
        v("used", s.Used, Omit);
        v("capacity", s.Capacity, Omit);
        v("shortfall", s.Shortfall, Omit);
    }
    bool operator==(const EvolutionReward&) const = default;
};

// The name is always written and the paths are left out when empty, so a loadout without paths is
// stored as a name alone. The paths keep their order, and == counts it.
struct Loadout {
    std::string Name;
    List<std::string> EquippedPaths;

    template <class V, class S>
    static void Fields(V& v, S& s) {
        v("name", s.Name);
        v("equipped_paths", s.EquippedPaths, Omit);
    }
    bool operator==(const Loadout&) const = default;
};

// ---- the profile ----

struct PlayerData {
    // Written first and without Omit, so an encoded profile states a version even when it is 0,
    // the value a new record holds until code sets another.
    int64_t Version = 0;
    int64_t Crystals = 0;
    Map<std::string, bool> UnlockedTowers;
    Map<std::string, List<std::string>> UnlockedSkills;
    Map<std::string, std::string> ActiveModes;
    Map<std::string, int64_t> TargetingModes;
    // Values are signed 8-bit, -128 to 127, unlike the int64_t of TargetingModes. A number read
    // from elsewhere needs a range check before narrowing: 200 would turn into -56. int8_t also
    // streams as a character, not as a number.
    Map<std::string, int8_t> TargetingFilters;
    // An unordered map promises no iteration order. Writing the same profile as the same bytes
    // takes sorted keys, and the kind of sort matters: 2 comes before 10 as a number but after it
    // as text.
    Map<int64_t, bool> CompletedLevels;
    Map<int64_t, int64_t> HighScores;
    Map<int64_t, int64_t> EndlessHighWaves;
    Map<int64_t, int64_t> EndlessGateBestWaves;
    Map<int64_t, int64_t> EndlessGateBestScores;
    int64_t EndlessGateHighestUnlocked = 0;
    Map<int64_t, bool> EndlessGateFirstClearRewarded;
    Map<int64_t, int64_t> EndlessHighScores;
    Map<std::string, int64_t> DailyTrialWaves;
    Map<std::string, int64_t> DailyTrialScores;
    Map<int64_t, int64_t> StarRatings;
    Map<std::string, bool> SeenEnemies;
    Map<std::string, bool> EnemyIntroShown;
    Map<int64_t, bool> HeardMusic;
    Map<std::string, bool> SeenTransmissions;
    Map<std::string, bool> SeenSynergies;
    Map<std::string, int64_t> SynergyXP;
    Map<std::string, bool> SynergyPlusSeen;
    Map<std::string, bool> SeenCorruptions;
    Map<int64_t, int64_t> RogueArchetypeStory;
    Map<std::string, bool> StarUpgrades;
    // Four numbers, all 0 at the start, with no absent or shorter form, unlike the lists and maps
    // around them. Fields has no Omit for them, so four zeros are written out.
    std::array<int64_t, 4> ARIASlots{};
    Map<std::string, bool> Achievements;
    Map<std::string, int64_t> AchievementProgress;
    Map<int64_t, bool> MasteryCompleted;
    Map<std::string, bool> MasteryPerks;
    Map<std::string, bool> GauntletCompleted;
    Map<int64_t, bool> DifficultyCompleted;
    Map<int64_t, int64_t> DifficultyHighScores;
    Map<int64_t, int64_t> DifficultyStars;
    Map<std::string, int64_t> CustomHighScores;
    Map<std::string, int64_t> CustomStarRatings;
    Map<std::string, int64_t> CustomBestWaves;
    int64_t CustomXP = 0;
    Map<int64_t, int64_t> MazeHighScores;
    Map<int64_t, bool> MazeCompletedMaps;
    Map<int64_t, int64_t> MazeStarRatings;
    Map<int64_t, int64_t> MazeEndlessHighWaves;
    Map<int64_t, int64_t> MazeEndlessHighScores;
    Map<int64_t, int64_t> EscalationHighScores;
    Map<int64_t, int64_t> EscalationHighWaves;
    Map<std::string, int64_t> HeroXP;
    std::string SelectedHero;
    Map<std::string, List<std::string>> HeroSkills;
    CoopCampaignProgress CoopCampaign;
    Map<std::string, std::optional<CoopCommandProgress>> CoopCommands;
    bool CoopRelayUnlocked = false;
    int64_t CoopRelayXP = 0;
    List<AppliedCoopResult> AppliedCoopResults;
    VersusCareerProgress VersusCareer;
    // AppliedVersusResult and AppliedCoopResult name the same type, so the compiler does not
    // notice a result put into the wrong one of the two lists. Only the list it sits in tells
    // co-op from versus.
    List<AppliedVersusResult> AppliedVersusResults;
    bool TutorialCompleted = false;
    bool HeroShowcaseCompleted = false;
    Map<std::string, bool> UpgradeTutorialsSeen;
    Map<std::string, bool> UpgradeTutorialsDone;
    Map<std::string, bool> CompletedChallenges;
    Map<std::string, bool> TowerShowcasesSeen;
    int64_t HeroShowcasePhase = 0;
    // The values are plain records, not optionals as in CoopCommands, so an entry that is found
    // can be used at once. operator[] on an unknown lesson still adds a blank entry.
    Map<std::string, TrainingLessonProgress> TrainingLessons;
    int64_t BonusStars = 0;
    int64_t BonusMasteryStars = 0;
    BindingData InputBindings;
    int64_t RogueDataShards = 0;
    Map<std::string, int64_t> RogueUpgrades;
    int64_t RogueTotalRuns = 0;
    int64_t RogueWins = 0;
    int64_t RogueBestScore = 0;
    int64_t RogueBestAct = 0;
    List<RogueRunRecord> RogueRunHistory;
    Map<int64_t, std::optional<RogueArchetypeStat>> RogueArchetypeStats;
    List<SavedAnomalyEncounter> RogueAnomalyLog;
    // Being present is the sign of a stored run. It lies inside the profile, so copying the
    // profile copies the whole run, while deepClone can copy the run alone. Nothing here stops it
    // and ActiveEndlessRun from being present together. reset() drops the run and, through Omit,
    // its key.
    std::optional<RogueSaveData> ActiveRogueRun;
    // The type comes from endless_record.hpp, which has to be included because std::optional needs
    // the full definition. It also needs an == of its own, or the profile's == would be deleted.
    std::optional<EndlessSaveData> ActiveEndlessRun;
    int64_t RogueAscensionLevel = 0;
    int64_t RogueSelectedAscension = 0;
    List<int64_t> RogueAscensionMilestones;
    Map<int64_t, int64_t> RogueArchetypeMastery;
    Map<std::string, bool> RogueRelicsDiscovered;
    Map<std::string, bool> RogueCardsDiscovered;
    std::string RogueInheritedRelicID;
    std::optional<RogueCrossoverAbilitySel> RogueCrossoverAbility;
    List<RogueSavedSeed> RogueSavedSeeds;
    int64_t RogueOuroborosAsc = 0;
    // The four staged replay members belong together but are stored one by one. Seed 0 and
    // archetype 0 leave no key, just like unset ones, so RogueStagedReplayActive and not a nonzero
    // seed has to tell whether a replay is staged. Clearing one leaves the other three as they
    // were.
    int64_t RogueStagedReplaySeed = 0;
    int64_t RogueStagedReplayArchetype = 0;
    int64_t RogueStagedReplayClears = 0;
    bool RogueStagedReplayActive = false;
    int64_t AchievementLastSeenCount = 0;
    // The type is qualified because the member takes the same name, as with Map in RogueSaveData.
    // It is absent until statistics are stored, so engage it before counting into it.
    std::optional<hw::save::LifetimeStats> LifetimeStats;
    bool FirstEvolutionTutorialSeen = false;
    Map<std::string, bool> EvolutionRewardsProcessed;
    List<EvolutionReward> EvolutionRewards;
    List<Loadout> Loadouts;
    // Index 0 is also what stands here when Loadouts is absent or empty, so check the list and its
    // size before using it. Removing or reordering loadouts does not adjust this number.
    int64_t ActiveLoadoutIndex = 0;
    int64_t ARIACapacityBase = 0;

    template <class V, class S>
    static void Fields(V& v, S& s) {
        v("version", s.Version);
        v("crystals", s.Crystals);
        v("unlocked_towers", s.UnlockedTowers);
        v("unlocked_skills", s.UnlockedSkills);
        v("active_modes", s.ActiveModes);
        v("targeting_modes", s.TargetingModes, Omit);
        v("targeting_filters", s.TargetingFilters, Omit);
        v("completed_levels", s.CompletedLevels);
        v("high_scores", s.HighScores);
        v("endless_high_waves", s.EndlessHighWaves);
        v("endless_gate_best_waves", s.EndlessGateBestWaves, Omit);
        v("endless_gate_best_scores", s.EndlessGateBestScores, Omit);
        v("endless_gate_highest_unlocked", s.EndlessGateHighestUnlocked, Omit);
        // The key drops the Clear of the member's name, as rogue_inherited_relic further down
        // drops the ID. Keys are the file's own names: copy them from here and do not rebuild them
        // from the members.
        v("endless_gate_first_rewarded", s.EndlessGateFirstClearRewarded, Omit);
        v("endless_high_scores", s.EndlessHighScores);
        v("daily_trial_waves", s.DailyTrialWaves);
        v("daily_trial_scores", s.DailyTrialScores);
        v("star_ratings", s.StarRatings);
        v("seen_enemies", s.SeenEnemies);
        v("enemy_intro_shown", s.EnemyIntroShown, Omit);
        v("heard_music", s.HeardMusic);
        v("seen_transmissions", s.SeenTransmissions);
        v("seen_synergies", s.SeenSynergies);
        v("synergy_xp", s.SynergyXP, Omit);
        v("synergy_plus_seen", s.SynergyPlusSeen, Omit);
        v("seen_corruptions", s.SeenCorruptions);
        v("rogue_archetype_story", s.RogueArchetypeStory, Omit);
        v("star_upgrades", s.StarUpgrades);
        v("aria_slots", s.ARIASlots);
        v("achievements", s.Achievements);
        v("achievement_progress", s.AchievementProgress);
        v("mastery_completed", s.MasteryCompleted);
        v("mastery_perks", s.MasteryPerks);
        v("gauntlet_completed", s.GauntletCompleted);
        // The three difficulty keys vanish when empty, while the mastery and gauntlet keys before
        // them are always written. Adding or removing Omit changes which keys a file has, so it is
        // a change of the file's form and not just of its size.
        v("difficulty_completed", s.DifficultyCompleted, Omit);
        v("difficulty_high_scores", s.DifficultyHighScores, Omit);
        v("difficulty_stars", s.DifficultyStars, Omit);
        v("custom_high_scores", s.CustomHighScores);
        v("custom_star_ratings", s.CustomStarRatings);
        v("custom_best_waves", s.CustomBestWaves);
        v("custom_xp", s.CustomXP);
        v("maze_high_scores", s.MazeHighScores, Omit);
        v("maze_completed_maps", s.MazeCompletedMaps, Omit);
        v("maze_star_ratings", s.MazeStarRatings, Omit);
        v("maze_endless_high_waves", s.MazeEndlessHighWaves, Omit);
        v("maze_endless_high_scores", s.MazeEndlessHighScores, Omit);
        v("escalation_high_scores", s.EscalationHighScores, Omit);
        v("escalation_high_waves", s.EscalationHighWaves, Omit);
        v("hero_xp", s.HeroXP, Omit);
        v("selected_hero", s.SelectedHero, Omit);
        v("hero_skills", s.HeroSkills, Omit);
        v("coop_campaign", s.CoopCampaign, Omit);
        v("coop_commands", s.CoopCommands, Omit);
        v("coop_relay_unlocked", s.CoopRelayUnlocked, Omit);
        v("coop_relay_xp", s.CoopRelayXP, Omit);
        v("applied_coop_results", s.AppliedCoopResults, Omit);
        v("versus_career", s.VersusCareer, Omit);
        v("applied_versus_results", s.AppliedVersusResults, Omit);
        v("tutorial_completed", s.TutorialCompleted);
        v("hero_showcase_completed", s.HeroShowcaseCompleted, Omit);
        v("upgrade_tutorials_seen", s.UpgradeTutorialsSeen, Omit);
        v("upgrade_tutorials_done", s.UpgradeTutorialsDone, Omit);
        v("completed_challenges", s.CompletedChallenges, Omit);
        v("tower_showcases_seen", s.TowerShowcasesSeen, Omit);
        v("hero_showcase_phase", s.HeroShowcasePhase, Omit);
        v("training_lessons", s.TrainingLessons, Omit);
        v("bonus_stars", s.BonusStars, Omit);
        v("bonus_mastery_stars", s.BonusMasteryStars, Omit);
        v("input_bindings", s.InputBindings, Omit);
        v("rogue_data_shards", s.RogueDataShards);
        v("rogue_upgrades", s.RogueUpgrades);
        v("rogue_total_runs", s.RogueTotalRuns);
        v("rogue_wins", s.RogueWins);
        v("rogue_best_score", s.RogueBestScore);
        v("rogue_best_act", s.RogueBestAct);
        v("rogue_run_history", s.RogueRunHistory);
        v("rogue_archetype_stats", s.RogueArchetypeStats);
        v("rogue_anomaly_log", s.RogueAnomalyLog, Omit);
        v("active_rogue_run", s.ActiveRogueRun, Omit);
        v("active_endless_run", s.ActiveEndlessRun, Omit);
        v("rogue_ascension_level", s.RogueAscensionLevel, Omit);
        v("rogue_selected_ascension", s.RogueSelectedAscension, Omit);
        v("rogue_ascension_milestones", s.RogueAscensionMilestones, Omit);
        v("rogue_archetype_mastery", s.RogueArchetypeMastery, Omit);
        v("rogue_relics_discovered", s.RogueRelicsDiscovered, Omit);
        v("rogue_cards_discovered", s.RogueCardsDiscovered, Omit);
        v("rogue_inherited_relic", s.RogueInheritedRelicID, Omit);
        v("rogue_crossover_ability", s.RogueCrossoverAbility, Omit);
        v("rogue_saved_seeds", s.RogueSavedSeeds, Omit);
        v("rogue_ouroboros_asc", s.RogueOuroborosAsc, Omit);
        v("rogue_staged_replay_seed", s.RogueStagedReplaySeed, Omit);
        v("rogue_staged_replay_archetype", s.RogueStagedReplayArchetype, Omit);
        v("rogue_staged_replay_clears", s.RogueStagedReplayClears, Omit);
        v("rogue_staged_replay_active", s.RogueStagedReplayActive, Omit);
        v("achievement_last_seen_count", s.AchievementLastSeenCount, Omit);
        v("lifetime_stats", s.LifetimeStats, Omit);
        v("first_evolution_tutorial_seen", s.FirstEvolutionTutorialSeen, Omit);
        v("evolution_rewards_processed", s.EvolutionRewardsProcessed, Omit);
        v("evolution_rewards", s.EvolutionRewards, Omit);
        v("loadouts", s.Loadouts, Omit);
        v("active_loadout_index", s.ActiveLoadoutIndex, Omit);
        v("aria_capacity_base", s.ARIACapacityBase, Omit);
    }
    // Covers the whole profile, stored runs and histories included, so one changed counter or
    // timestamp makes two profiles unequal, and the cost grows with what they hold.
    bool operator==(const PlayerData&) const = default;
};

// A deep copy of a record, absent for absent. Records hold their maps and
// lists by value, so a copy shares nothing with its source; a null map or
// list stays null and an empty one stays empty, and a copied list's room
// equals its length.
template <class T>
std::optional<T> deepClone(const T* src) {
    // A null source gives an absent result, so the result can go straight into an optional member:
    // cloning a run that is not there yields no run.
    if (src == nullptr) return std::nullopt;
    // Copies the record into a temporary and moves that into the returned optional. The source may
    // be const and has to live only until the call returns.
    return T(*src);
}

}  // namespace hw::save
