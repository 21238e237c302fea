/*
 * Pins the exact JSON text of the settings and profile writers, then checks the reader against
 * that text. Two helpers run a fresh encoder for each call and hand back an owned string, which
 * the tests compare whole, search for fragments, or feed to the decoder and to Python. One densely
 * filled profile serves the round trip, the allocation count and the Python comparison, so a new
 * kind of member added there is covered by all three. The fragments include line feeds,
 * indentation and neighbouring keys, so a change in member order or omission shows up as well as a
 * change in value.
 */
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>

#include <unistd.h>

#include <gtest/gtest.h>

#include "internal/core/testing/alloc_counter.hpp"
#include "internal/save/decode.hpp"
#include "internal/save/encoder.hpp"
#include "internal/save/manager.hpp"

namespace hw::save {
namespace {

// Starts directly after the opening parenthesis and ends at the brace, because a raw string would
// carry a stray line feed into the comparison. Changing a default, renaming a key or moving a
// member needs the same edit here. The keys low_latency and monitor_fullscreen_targets do not
// occur: the default settings leave both unwritten.
const char* const firstRunSettings = R"({
  "audio_enabled": true,
  "music_volume": 80,
  "sfx_volume": 70,
  "show_fps": false,
  "show_damage_nums": true,
  "screen_shake": true,
  "presentation_preset": 0,
  "lane_style": 0,
  "haptics_enabled": true,
  "fullscreen": false,
  "window_scale": 1,
  "window_width": 1920,
  "window_height": 1080,
  "shape_quality": 2,
  "bloom_enabled": true,
  "bloom_quality": 1,
  "fxaa_enabled": true,
  "aa_mode": 0,
  "rcas_enabled": false,
  "emissive_bloom_enabled": true,
  "emissive_bloom_brightness": 100,
  "emissive_bloom_darkness": 100,
  "hdr_enabled": false,
  "hdr_brightness": 100,
  "hdr_darkness": 100,
  "colorblind_mode": 0,
  "ui_scale": 100,
  "high_contrast_text": false,
  "hud_bars_grouped": false,
  "chromatic_aberration_enabled": false,
  "scanlines_enabled": false,
  "dual_threshold_bloom_enabled": false,
  "reflections_enabled": false,
  "ray_lighting_enabled": false,
  "photosensitive_mode": false,
  "vsync_enabled": false,
  "perf_logging_enabled": false,
  "remote_log_target": "",
  "audio_device_id": "",
  "audio_device_name": "",
  "auto_send_waves": false,
  "phone_placement_preview": false,
  "gamepad_cursor_speed": 2,
  "mouse_cursor_style": 1,
  "max_replays": 100,
  "render_scale": 0,
  "metalfx_quality": 0,
  "waveform_renderer": 0,
  "adaptive_quality_enabled": false,
  "graphics_preset": 0
})";

// The encoder is local and its result is only a view into its buffer, so the text is copied into a
// string before the encoder goes away. A failed run is recorded by EXPECT and yields an empty
// string, so the caller carries on without reading a result that holds an error.
std::string encodeSettingsText(const Settings& s) {
    auto e = newSettingsEncoder();
    auto r = e.encodeSettings(&s);
    EXPECT_TRUE(r.has_value());
    return r ? std::string(*r) : std::string();
}

// Profile counterpart of the helper above, with the same copy out of the local encoder. The
// message reads the error only when there is one, since calling error() on a successful result is
// not valid.
std::string encodeProfileText(const PlayerData& p) {
    auto e = newProfileEncoder();
    auto r = e.encode(&p);
    EXPECT_TRUE(r.has_value()) << (r ? "" : r.error().Message());
    return r ? std::string(*r) : std::string();
}

TEST(SettingsEncoding, FirstRunFileIsExact) {
    std::string got = encodeSettingsText(defaultSettings());
    EXPECT_EQ(got, firstRunSettings);
    // The 50 members take one line each and the two braces add two, which gives 52 lines joined by
    // 51 line feeds.
    EXPECT_EQ(std::count(got.begin(), got.end(), '\n'), 51);  // 52 lines, no final line feed
}

// Omission depends on the member, not on the value alone: a zero window height disappears, while
// members such as lane_style are written as 0 in the first-run text.
TEST(SettingsEncoding, OmissionAndTargets) {
    Settings s = defaultSettings();
    // A negative width must still be written, which shows that the omission test is for zero and
    // not for values at or below zero.
    s.WindowWidth = -5;
    s.WindowHeight = 0;
    s.LowLatency = false;
    // Quotes and angle brackets in the name check that escaping also applies to strings inside a
    // nested list.
    s.MonitorFullscreenTargets = std::vector<MonitorFullscreenTarget>{{"Dell \"U\" <27>", 2560, 1440, 1920, 1080}};
    std::string got = encodeSettingsText(s);
    // The fragment runs from window_width through the target list to shape_quality, so it fixes
    // the position of the list and also proves that nothing is written between them for the zero
    // height.
    EXPECT_NE(got.find("  \"window_width\": -5,\n  \"monitor_fullscreen_targets\": [\n    {\n"
                       "      \"monitor_name\": \"Dell \\\"U\\\" \\u003c27\\u003e\",\n"
                       "      \"monitor_width\": 2560,\n      \"monitor_height\": 1440,\n"
                       "      \"fullscreen_width\": 1920,\n      \"fullscreen_height\": 1080\n    }\n  ],\n"
                       "  \"shape_quality\""),
              std::string::npos)
        << got;
    EXPECT_EQ(got.find("window_height"), std::string::npos);
    // An assigned false is written, although the member is missing from the first-run text.
    // Omission here follows from being unset, not from being false.
    EXPECT_NE(got.find("\"low_latency\": false,"), std::string::npos);
}

TEST(Encoder, Numbers) {
    struct Case {
        double v;
        const char* want;
    };
    // The cases straddle both switches between plain and exponent form: 0.000001 stays plain and
    // 0.0000001 becomes 1e-7, while 1e20 is written out in full and 1e21 becomes 1e+21. Negative
    // exponents have no leading zero, positive ones carry a plus sign, whole numbers have no
    // decimal point, and negative zero keeps its sign. The last two cases are the largest finite
    // double and the smallest positive one.
    const Case cases[] = {
        {1.0, "1"},        {0.1, "0.1"},           {0.000001, "0.000001"},   {0.0000001, "1e-7"},
        {1e20, "100000000000000000000"}, {1e21, "1e+21"}, {-0.0, "-0"}, {1.5e-10, "1.5e-10"},
        {2.5e-7, "2.5e-7"}, {1500, "1500"}, {0.5, "0.5"}, {1.25, "1.25"}, {754, "754"},
        {0.1 + 0.2, "0.30000000000000004"}, {1.2 * 1.05, "1.26"}, {1.0 / 9.0, "0.1111111111111111"},
        {-123.456, "-123.456"}, {1e-10, "1e-10"}, {123456789012345680000.0, "123456789012345680000"},
        {1.7976931348623157e308, "1.7976931348623157e+308"}, {5e-324, "5e-324"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.want);
        std::string out;
        ASSERT_TRUE(formatProfileFloat(out, c.v));
        EXPECT_EQ(out, c.want);
    }
    std::string out;
    // A NaN has no JSON form, so the function reports false instead of producing text.
    EXPECT_FALSE(formatProfileFloat(out, std::nan("")));
}

TEST(Encoder, StringEscapes) {
    struct Case {
        // A std::string rather than a char pointer, because the last case is a single zero byte,
        // which a pointer would present as an empty text.
        std::string in;
        const char* want;
    };
    // Bytes below 0x20 take a short escape where one exists and a four-digit one otherwise, while
    // 0x7f passes unchanged. Invalid UTF-8 yields one escaped replacement character for each bad
    // byte: the three-byte surrogate gives three and the two-byte truncated sequence gives two. A
    // replacement character that was already valid in the input stays as its three raw bytes, so
    // the two origins remain distinguishable. The line separators U+2028 and U+2029 are valid but
    // are escaped all the same.
    const Case cases[] = {
        {"<b>&", R"("\u003cb\u003e\u0026")"},
        {"\t", R"("\t")"},
        {"\x01", R"("\u0001")"},
        {"\x1f", R"("\u001f")"},
        {"\x7f", "\"\x7f\""},
        {"\xff", R"("\ufffd")"},
        {"a\xe2\x80\xa8" "b\xe2\x80\xa9", R"("a\u2028b\u2029")"},
        {"\xc3\xa9", "\"\xc3\xa9\""},
        {"\xef\xbf\xbd", "\"\xef\xbf\xbd\""},
        {"\xc0\xaf", R"("\ufffd\ufffd")"},           // over-long
        {"\xed\xa0\x80", R"("\ufffd\ufffd\ufffd")"},  // encoded surrogate
        {"\xe2\x82", R"("\ufffd\ufffd")"},            // truncated
        {"q\"b\\", R"("q\"b\\")"},
        {"\b\f\n\r", R"("\b\f\n\r")"},
        {std::string("\0", 1), R"("\u0000")"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.want);
        // The function appends, so each case needs its own empty string; a shared one would still
        // hold the text of earlier cases.
        std::string out;
        appendProfileString(out, c.in);
        EXPECT_EQ(out, c.want);
    }
}

TEST(Encoder, MapKeyOrders) {
    PlayerData p;
    // Numeric order would be 9, 10, 100. Compared as text, "10" is a prefix of "100" and both
    // start with a lower character than "9", so the file has 10, 100, 9.
    p.HighScores = std::unordered_map<int64_t, int64_t>{{9, 1}, {10, 2}, {100, 3}};
    // The minus sign sorts before the digits, so the negative keys come before 0, and "-1", "-10",
    // "-2" follow text order among themselves.
    p.RogueArchetypeStory = std::unordered_map<int64_t, int64_t>{{-1, 0}, {-10, 0}, {-2, 0}, {0, 0}};
    // Raw byte order puts "B" (0x42) before "a" (0x61), and "a" before the longer "ab". The order
    // must not depend on locale or on the hash order of the unordered map.
    p.SeenTransmissions = std::unordered_map<std::string, bool>{{"b", true}, {"B", true}, {"a", true}, {"ab", true}};
    CoopOperationProgress op;
    // Keys of a byte type are sorted by their decimal text too, giving 1, 10, 2, and are written
    // as numbers rather than as characters.
    op.DifficultyMedals = std::unordered_map<uint8_t, uint8_t>{{1, 7}, {2, 3}, {10, 1}};
    // An entry without a value keeps its key and is written as null. Dropping it would lose the
    // fact that the key was present.
    p.CoopCampaign.Operations = std::unordered_map<int64_t, std::optional<CoopOperationProgress>>{{5, op}, {12, std::nullopt}};
    std::string got = encodeProfileText(p);
    EXPECT_NE(got.find("\"high_scores\": {\n    \"10\": 2,\n    \"100\": 3,\n    \"9\": 1\n  },"), std::string::npos);
    EXPECT_NE(got.find("\"rogue_archetype_story\": {\n    \"-1\": 0,\n    \"-10\": 0,\n    \"-2\": 0,\n    \"0\": 0\n  },"),
              std::string::npos);
    EXPECT_NE(got.find("\"seen_transmissions\": {\n    \"B\": true,\n    \"a\": true,\n    \"ab\": true,\n    \"b\": true\n  },"),
              std::string::npos);
    EXPECT_NE(got.find("    \"operations\": {\n      \"12\": null,\n      \"5\": {\n        \"difficulty_medals\": {\n"
                       "          \"1\": 7,\n          \"10\": 1,\n          \"2\": 3\n        }\n      }\n    }\n"),
              std::string::npos)
        << got;
}

TEST(ProfileEncoding, NewProfileShape) {
    PlayerData p = defaultPlayerData();
    // These calls make the containers present but empty, which is a different state from unset:
    // rogue_archetype_stats is then written as {}, whereas the unset rogue_run_history is written
    // as null.
    p.LifetimeStats.emplace();
    p.LifetimeStats->TowerUsageCounts.emplace();
    p.LifetimeStats->TowerDamageDealt.emplace();
    p.LifetimeStats->EnemyKillCounts.emplace();
    p.LifetimeStats->ModeStat.emplace();
    p.SeenCorruptions.emplace();
    p.RogueArchetypeStats.emplace();
    std::string got = encodeProfileText(p);
    // With a start position of 0, rfind can only match at the very beginning, so this checks a
    // prefix and does not scan the whole text. The prefix also shows the two default towers in key
    // order.
    EXPECT_EQ(got.rfind("{\n  \"version\": 2,\n  \"crystals\": 0,\n  \"unlocked_towers\": {\n    \"missile\": true,\n"
                        "    \"pulse\": true\n  },\n  \"unlocked_skills\": {},\n",
                        0),
              0u)
        << got;
    for (const char* want : {"\"rogue_upgrades\": null,", "\"rogue_run_history\": null,",
                             "\"coop_campaign\": {\n    \"next_story_operation\": 1\n  },",
                             "\"versus_career\": {},", "\"aria_slots\": [\n    0,\n    0,\n    0,\n    0\n  ],",
                             "\"tutorial_completed\": false,", "\"rogue_archetype_stats\": {},",
                             "\"lifetime_stats\": {\n    \"enemies_killed\": 0,\n    \"damage_dealt\": 0,"}) {
        EXPECT_NE(got.find(want), std::string::npos) << want;
    }
    // The bare names are searched in the whole text, so none of them may turn up at any depth, not
    // even as part of a longer key or a value.
    for (const char* absent : {"targeting_modes", "difficulty_completed", "selected_hero", "coop_commands",
                               "rogue_anomaly_log", "input_bindings", "training_lessons", "active_rogue_run"}) {
        EXPECT_EQ(got.find(absent), std::string::npos) << absent;
    }
    // The text ends with the closing brace, with no line feed after it.
    EXPECT_EQ(got.back(), '}');
}

TEST(ProfileEncoding, BindingsEntryForms) {
    PlayerData p;
    BindingEntry aria;
    aria.Keys = std::vector<std::string>{"Q"};
    aria.Button = "DUp";
    BindingEntry emptyKeys;
    // A present but empty key list is omitted just like an unset one, so "pause" is written as {}
    // exactly as the default-built "cancel" is. Only the entry without a value, "confirm", becomes
    // null.
    emptyKeys.Keys = std::vector<std::string>{};
    p.InputBindings = std::unordered_map<std::string, std::optional<BindingEntry>>{
        {"aria_1", aria}, {"cancel", BindingEntry{}}, {"confirm", std::nullopt}, {"pause", emptyKeys}};
    std::string got = encodeProfileText(p);
    EXPECT_NE(got.find("  \"input_bindings\": {\n    \"aria_1\": {\n      \"keys\": [\n        \"Q\"\n      ],\n"
                       "      \"button\": \"DUp\"\n    },\n    \"cancel\": {},\n    \"confirm\": null,\n"
                       "    \"pause\": {}\n  },\n  \"rogue_data_shards\": 0,"),
              std::string::npos)
        << got;
}

TEST(ProfileEncoding, NestedRecordForms) {
    PlayerData p;
    EndlessSaveData e;
    e.LevelID = 3;
    e.GateIndex = 1;
    SavedEndlessTower t;
    t.TowerID = "pulse";
    // The value -1 has to reach the file for both targeting members; only the expected fragment
    // below tells it apart from an omitted or zero value.
    t.TargetingOverride = -1;
    t.TargetFilter = -1;
    e.Towers = std::vector<SavedEndlessTower>{t};
    p.ActiveEndlessRun = e;
    // A present record whose members are all zero is still written with those zeros, because its
    // presence carries meaning of its own.
    p.RogueCrossoverAbility = RogueCrossoverAbilitySel{};
    RogueSaveData r;
    r.CurrentNodeID = -1;
    r.EMDamageMult = 1;
    // Negative zero equals zero in a comparison, so this marked member is omitted, even though the
    // number writer alone would give "-0".
    r.CrescendoBuff = -0.0;
    // A draft choice with nothing set shrinks to {} but keeps its place in the list, so the number
    // and positions of the choices survive.
    r.DraftChoices = std::vector<SavedDraftChoice>{SavedDraftChoice{}};
    r.Map.emplace();
    // A row without a list is written as null inside the array rather than being skipped, which
    // would shift the rows after it.
    r.Map->Acts[0].Rows = std::vector<List<int64_t>>{std::nullopt};
    p.ActiveRogueRun = r;
    std::string got = encodeProfileText(p);
    for (const char* want :
         {"\"active_endless_run\": {\n    \"level_id\": 3,\n    \"gate_index\": 1,\n    \"wave\": 0,\n    \"lives\": 0,\n"
          "    \"currency\": 0,\n    \"score\": 0,\n    \"towers\": [\n      {\n        \"tower_id\": \"pulse\",\n"
          "        \"x\": 0,\n        \"y\": 0,\n        \"level\": 0,\n        \"targeting_override\": -1,\n"
          "        \"target_filter\": -1\n      }\n    ]\n  },",
          "\"rogue_crossover_ability\": {\n    \"archetype\": 0,\n    \"ability_idx\": 0\n  }",
          "\"current_node\": -1,", "\"towers\": null,\n    \"skills\": null,\n    \"relics\": null,",
          "\"em_damage_mult\": 1,\n    \"em_range_mult\": 0,", "\"visited_nodes\": null,",
          "\"draft_choices\": [\n      {}\n    ]", "\"acts\": [\n        {\n          \"rows\": [\n            null\n          ],"}) {
        EXPECT_NE(got.find(want), std::string::npos) << want << "\n" << got;
    }
    EXPECT_EQ(got.find("crescendo_buff"), std::string::npos);
}

// Two unsupported values sit in one record, and the message must name the NaN. The infinity met
// afterwards must not replace the error already recorded.
TEST(Encoder, UnsupportedFloatFailsAndKeepsFirstError) {
    PlayerData p;
    p.LifetimeStats.emplace();
    p.LifetimeStats->DamageDealt = std::nan("");
    p.LifetimeStats->TimePlayed = std::numeric_limits<double>::infinity();
    auto e = newProfileEncoder();
    auto r = e.encode(&p);
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error().Message(), "json: unsupported value: NaN");

    Settings s = defaultSettings();
    // The sign is part of the message, so a negative infinity is reported as -Inf.
    s.RenderScale = -std::numeric_limits<double>::infinity();
    auto se = newSettingsEncoder();
    auto sr = se.encodeSettings(&s);
    ASSERT_FALSE(sr.has_value());
    EXPECT_EQ(sr.error().Message(), "json: unsupported value: -Inf");

    RogueRunRecord rec;
    // The reason is that a NaN compares unequal to zero, so the omission test does not catch it
    // and it reaches the number writer.
    rec.DurationSec = std::nan("");  // a NaN in a marked member is not omitted
    PlayerData q;
    q.RogueRunHistory = std::vector<RogueRunRecord>{rec};
    EXPECT_FALSE(e.encode(&q).has_value());
}

// A null pointer is a successful run that writes the word null. The reader refuses that same text
// as a whole file, so it cannot be loaded back as a profile.
TEST(Encoder, AbsentRecordIsNull) {
    auto e = newProfileEncoder();
    auto r = e.encode(nullptr);
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(*r, "null");
}

TEST(Encoder, PrepareHeadroom) {
    struct Case {
        size_t output;
        size_t wantRoom;
    };
    // A default-built profile omits selected_hero, so its length is the base to which the test
    // adds one member of chosen size.
    const PlayerData base;
    size_t baseLen = encodeProfileText(base).size();
    // Preparation leaves room for twice the output but never less than the initial 65536 bytes. An
    // output of 40000 raises the room to 80000, 30000 would need only 60000 and changes nothing,
    // and 32768 doubles to exactly 65536, the boundary at which no growth is needed.
    const Case cases[] = {{40000, 80000}, {30000, 65536}, {32768, 65536}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.output);
        PlayerData p;
        // The subtracted text is the 23 bytes that the new member adds around its value: comma,
        // line feed, indent, key, colon, space and two quotes. Each x adds one byte, so the output
        // lands exactly on the requested size. The difference is unsigned, so the requested size
        // must exceed the base length plus 23.
        p.SelectedHero.assign(c.output - baseLen - std::string(",\n  \"selected_hero\": \"\"").size(), 'x');
        auto e = newProfileEncoder();
        ASSERT_EQ(e.buffer.capacity(), 65536u);
        e.prepare(&p);
        // The prepared bytes remain in the buffer afterwards, which lets the test confirm its size
        // arithmetic before it judges the capacity.
        ASSERT_EQ(e.buffer.size(), c.output);
        EXPECT_EQ(e.buffer.capacity(), c.wantRoom);
    }
}

TEST(Encoder, ReserveRootKeysOnlyGrows) {
    auto e = newProfileEncoder();
    // A request below the existing capacity of 256 must not shrink the lists; the larger one
    // further down raises each kind of key list to its own count, 300 for text and 400 for
    // integers.
    e.reserveRootKeys(10, 10);
    EXPECT_EQ(e.stringKeys[1].capacity(), 256u);
    e.reserveRootKeys(300, 400);
    EXPECT_EQ(e.stringKeys[1].capacity(), 300u);
    EXPECT_EQ(e.intKeys[1].capacity(), 400u);
}

// A profile with every kind of member filled, for round trips and the peer.
PlayerData richProfile() {
    // The lines below dereference several optional maps directly, so the default profile must
    // already hold them; a map that it leaves unset has to be assigned or emplaced first, as is
    // done further down.
    PlayerData p = defaultPlayerData();
    p.Crystals = 4680;
    (*p.CompletedLevels)[1] = true;
    (*p.CompletedLevels)[10] = true;
    (*p.CompletedLevels)[2] = true;
    (*p.StarRatings)[3] = 2;
    (*p.UnlockedSkills)["pulse"] = std::vector<std::string>{"pulse_dmg_1", "pulse_dmg_2"};
    (*p.UnlockedSkills)["missile"] = std::vector<std::string>{};
    (*p.SeenEnemies)["boss_helix7"] = true;
    (*p.DailyTrialWaves)["2026-12-15"] = 41;
    p.TargetingFilters = std::unordered_map<std::string, int8_t>{{"pulse", 3}};
    p.SelectedHero = "hero_overture";
    p.ARIASlots = {1, 2, 0, 6};
    // One entry is complete, with its own nested maps, and the other has no value, so both forms
    // of a map entry pass through every test that uses this profile.
    p.CoopCommands = std::unordered_map<std::string, std::optional<CoopCommandProgress>>{
        {"adagio", CoopCommandProgress{36700, 2, std::unordered_map<std::string, bool>{{"v1", true}}, "v1",
                                       std::unordered_map<std::string, int64_t>{{"hero_output", 20}}}},
        {"overture", std::nullopt}};
    p.AppliedCoopResults = std::vector<AppliedCoopResult>{{"sess-1", "n:1"}};
    p.TrainingLessons = std::unordered_map<std::string, TrainingLessonProgress>{{"basics", {true, true, false, true}}};
    RogueRunRecord run;
    run.Archetype = 2;
    run.Victory = true;
    run.Act = 4;
    run.DurationSec = 754;
    // This seed lies above 2^53, beyond which a double cannot represent every integer. Any path
    // that reads it through a floating-point number would change its last digits.
    run.Seed = 1765789012345678901;
    run.Skills = std::unordered_map<std::string, List<std::string>>{{"hero_staccato", std::vector<std::string>{"s1"}}};
    p.RogueRunHistory = std::vector<RogueRunRecord>{run};
    // The map has to exist before the entries below can be stored through the optional.
    p.RogueArchetypeStats.emplace();
    (*p.RogueArchetypeStats)[2] = RogueArchetypeStat{1, 1, 900, 4};
    (*p.RogueArchetypeStats)[3] = std::nullopt;
    RogueSaveData r;
    r.Seed = 1765789012345678901;
    r.StartTime = 1765789012;
    r.CurrentNodeID = -1;
    r.Towers = std::vector<std::string>{"hero_staccato"};
    // Products and sums such as this one and 0.1 + 0.2 have long binary expansions, so they test
    // that the shortest decimal form reads back as the identical double.
    r.EMDamageMult = 1.2 * 1.05;
    r.EMRangeMult = 1;
    r.EMFireRateMult = 1;
    r.EMCooldownMult = 0.95;
    r.CrescendoBuff = 0.1 + 0.2;
    r.SceneState = 7;
    // The name holds a raw two-byte UTF-8 character, which the encoder writes unescaped and the
    // Python step must also leave unescaped.
    r.ShopItems = std::vector<SavedShopItem>{{1, "pulse", "pulse_dmg_1", "", 0, 120, true, "Pulse \xc3\xa9", ""}};
    r.Map.emplace();
    r.Map->Acts[0].Rows = std::vector<List<int64_t>>{std::vector<int64_t>{0, 1}, std::vector<int64_t>{2}};
    r.Map->Acts[0].BossNode = 2;
    SavedNode n;
    n.ID = 1;
    n.Progress = 1.0 / 9.0;
    n.PathRole = "standard";
    n.EliteDirective = SavedEliteDirective{"bulwark_escort", 1.08};
    n.Children = std::vector<int64_t>{2};
    n.Anomalies = std::vector<SavedAnomaly>{{"credit_siphon", 0.05}};
    r.Map->Nodes = std::vector<SavedNode>{n};
    r.Map->NextID = 3;
    r.LastResult = SavedEncounterResult{true, 12, 40, 900, 31, 5};
    r.Mutations = std::vector<SavedAppliedMutation>{{"pulse", 3}};
    p.ActiveRogueRun = r;
    p.LifetimeStats.emplace();
    p.LifetimeStats->DamageDealt = 12345.5;
    p.LifetimeStats->TowerDamageDealt = std::unordered_map<std::string, double>{{"Pulse", 0.5}};
    // Three states side by side: a filled record, no record at all, and a record that is present
    // with only zeros. The last two must not merge when the file is read back.
    p.LifetimeStats->ModeStat = std::unordered_map<std::string, std::optional<ModeStats>>{
        {"normal", ModeStats{3, 2, 610.25, 5000, 2500}}, {"custom", std::nullopt}, {"endless", ModeStats{}}};
    p.EvolutionRewards = std::vector<EvolutionReward>{{"syn_a", "path_a", false, false, 0, 0, 0}};
    p.Loadouts = std::vector<Loadout>{{"Loadout I", std::nullopt}, {"Loadout II", std::vector<std::string>{"path_a"}}};
    p.RogueSavedSeeds = std::vector<RogueSavedSeed>{{42, 0, 0, 0, 1, 0}};
    p.InputBindings = std::unordered_map<std::string, std::optional<BindingEntry>>{
        {"pause", BindingEntry{std::vector<std::string>{"P"}, "Start", ""}}};
    return p;
}

TEST(ProfileCodec, RoundTripIsEqualAndStable) {
    PlayerData p = richProfile();
    std::string first = encodeProfileText(p);
    PlayerData back;
    auto d = decodePlayerData(first, back);
    ASSERT_TRUE(d.has_value()) << d.error().Message();
    // The comparison is between texts, not records: the profile contains lists that are present
    // but empty, and where those are omitted the read record differs from the original although
    // its text is the same.
    EXPECT_EQ(encodeProfileText(back), first);
    // Present but empty omitted members read back absent; from then on the
    // record is a fixed point of write and read.
    PlayerData again;
    ASSERT_TRUE(decodePlayerData(encodeProfileText(back), again).has_value());
    EXPECT_EQ(again, back);
    // Text equality cannot reveal a loss in something the writer leaves out, so these larger
    // members are also compared as records with the original.
    EXPECT_EQ(back.ActiveRogueRun, p.ActiveRogueRun);
    EXPECT_EQ(back.RogueRunHistory, p.RogueRunHistory);
    EXPECT_EQ(back.CoopCommands, p.CoopCommands);
    EXPECT_EQ(back.ActiveRogueRun->Seed, 1765789012345678901);

    Settings s = defaultSettings();
    s.LowLatency = true;
    s.WindowScale = 1.25;
    s.MonitorFullscreenTargets = std::vector<MonitorFullscreenTarget>{{"A", 1, 2, 3, 4}};
    Settings sb;
    ASSERT_TRUE(decodeSettings(encodeSettingsText(s), sb).has_value());
    // These settings contain no empty list that could vanish on the way, so here the records
    // themselves must be equal after one round trip.
    EXPECT_EQ(sb, s);
}

TEST(ProfileCodec, SavesAllocateNothingAfterPreparation) {
    PlayerData p = richProfile();
    auto e = newProfileEncoder();
    // This run grows the buffer and the key lists to what this very profile needs. The following
    // run writes the same data and can then work entirely in the storage kept by the encoder.
    e.prepare(&p);
    // Counting starts only here, after the profile is built and the encoder prepared, so their
    // allocations are not included. The result is a view and adds no copy of its own.
    testing::AllocationCounter count;
    auto r = e.encode(&p);
    EXPECT_TRUE(r.has_value());
    EXPECT_EQ(count.Count(), 0u);
}

TEST(ProfileDecoding, StrictValueRules) {
    struct Case {
        const char* name;
        std::string json;
        bool ok;
    };
    // Several inputs lie just outside a range: 9223372036854775808 is 2^63, one above the largest
    // signed 64-bit integer, and 256 is one above the largest byte. Integers are judged by their
    // spelling, so 1.0 is refused although it is whole. For nesting, the outer object plus 63
    // arrays makes 64 levels, which is accepted. The string case puts an escaped quote after its
    // brackets, so a depth count that mistakes it for the end of the string goes wrong.
    const Case cases[] = {
        {"unknown keys ignored", R"({"version": 1, "no_such_member": [1, {"x": 2}]})", true},
        {"trailing data", R"({"version": 2} {})", false},
        {"malformed", R"({)", false},
        {"string for integer", R"({"crystals": "5"})", false},
        {"float for integer", R"({"crystals": 1.0})", false},
        {"integer overflow", R"({"crystals": 9223372036854775808})", false},
        {"archetype key not a number", R"({"rogue_archetype_stats": {"x": null}})", false},
        {"medal key above a byte", R"({"coop_campaign": {"operations": {"5": {"difficulty_medals": {"256": 1}}}}})", false},
        {"tier mask above a byte", R"({"coop_campaign": {"anomaly_claims": [{"tier_mask": 300}]}})", false},
        {"negative byte", R"({"coop_campaign": {"anomaly_claims": [{"tier_mask": -1}]}})", false},
        {"filter beyond int8", R"({"targeting_filters": {"pulse": 200}})", false},
        {"null operation entry", R"({"coop_campaign": {"operations": {"5": null}}})", true},
        {"top-level array", R"([])", false},
        {"null file", "null", false},
        {"a number for the whole file", "3", false},
        {"nested as deep as allowed", "{\"x\": " + std::string(63, '[') + std::string(63, ']') + "}", true},
        {"nested too deep", "{\"x\": " + std::string(200, '[') + std::string(200, ']') + "}", false},
        {"brackets inside strings count for nothing", "{\"x\": \"" + std::string(200, '[') + "\\\"\"}", true},
        {"integer where object", R"({"coop_campaign": 3})", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new record for each case keeps values read by one case from leaking into the next.
        PlayerData p;
        auto r = decodePlayerData(c.json, p);
        EXPECT_EQ(r.has_value(), c.ok) << (r ? "" : r.error().Message());
    }
}

TEST(ProfileDecoding, NullAndAbsent) {
    PlayerData p;
    // A null number reads as 0 and a null map as unset, while {} gives a map that is present and
    // empty. The writer can distinguish these two map states, so the reader must keep them apart.
    ASSERT_TRUE(decodePlayerData(R"({"crystals": null, "high_scores": null, "star_ratings": {}, "aria_slots": [1, 2, 3, 4, 5],
        "rogue_archetype_stats": {"2": null}, "active_rogue_run": {"seed": 1765789012345678901, "skills": null}})",
                                 p)
                    .has_value());
    EXPECT_EQ(p.Crystals, 0);
    EXPECT_FALSE(p.HighScores.has_value());
    ASSERT_TRUE(p.StarRatings.has_value());
    EXPECT_TRUE(p.StarRatings->empty());
    // The file lists five values for an array of four. The surplus one is dropped without an error
    // and the first four keep their positions.
    EXPECT_EQ(p.ARIASlots, (std::array<int64_t, 4>{1, 2, 3, 4}));
    ASSERT_TRUE(p.RogueArchetypeStats.has_value());
    // The null entry keeps its key: at() would throw if key 2 had been dropped, and the value
    // under it has to be empty.
    EXPECT_FALSE(p.RogueArchetypeStats->at(2).has_value());
    EXPECT_EQ(p.ActiveRogueRun->Seed, 1765789012345678901);
}

// Real peer: Python's json module parses every file the encoder writes and,
// re-emitting it with the same indentation, gives back the same bytes. The
// test data avoid the two documented differences of that tool: it does not
// escape "<", ">" and "&", and it writes small exponents as e-07.
TEST(ProfileCodec, PythonReadsAndReemitsSameBytes) {
    namespace fs = std::filesystem;
    // The distribution's interpreter starts much faster than a version shim.
    std::string py = fs::exists("/usr/bin/python3") ? "/usr/bin/python3" : "python3";
    // A non-zero status means that the interpreter or its json module cannot be run, and the test
    // is then skipped instead of failed. The redirections keep the probe's output out of the test
    // log.
    if (std::system((py + " -c 'import json' >/dev/null 2>&1").c_str()) != 0) GTEST_SKIP() << "python3 not available";
    // The process id in the name keeps test processes that run at the same time out of each
    // other's files.
    fs::path dir = fs::temp_directory_path() / ("hw_save_peer_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const std::pair<std::string, std::string> files[] = {
        {"profile.json", encodeProfileText(richProfile())},
        {"fresh.json", encodeProfileText(defaultPlayerData())},
        {"settings.json", encodeSettingsText(defaultSettings())},
    };
    std::string args;
    for (const auto& [name, text] : files) {
        // The stream is a temporary that is flushed and closed at the end of this statement, so
        // the file is complete before Python opens it. Binary mode prevents any translation of
        // line feeds.
        std::ofstream(dir / name, std::ios::binary) << text;
        args += " '" + (dir / name).string() + "'";
    }
    // The script stands in shell double quotes and therefore uses only single quotes itself.
    // Python dictionaries keep insertion order, so members come back in file order, and
    // ensure_ascii=False leaves raw UTF-8 as it is. Whole floats such as 754 are read as integers
    // and written without a decimal point again.
    std::string cmd = py + " -c \"import json,sys\n"
                           "for f in sys.argv[1:]:\n"
                           "    d=json.load(open(f,encoding='utf-8'))\n"
                           "    open(f+'.py','w',encoding='utf-8').write(json.dumps(d,indent=2,ensure_ascii=False))\"" +
                      args;
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    for (const auto& [name, text] : files) {
        SCOPED_TRACE(name);
        std::ifstream f(dir / (name + ".py"), std::ios::binary);
        std::stringstream ss;
        ss << f.rdbuf();
        // Equal bytes mean that Python agrees on indentation, separators, empty containers and the
        // shortest form of each float in the data.
        EXPECT_EQ(ss.str(), text);
    }
    EXPECT_EQ(std::system((py + " -m json.tool '" + (dir / "profile.json").string() + "' >/dev/null").c_str()), 0);
    fs::remove_all(dir);
}

}  // namespace
}  // namespace hw::save
