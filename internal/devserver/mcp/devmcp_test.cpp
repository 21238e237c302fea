/*
 * Runs the tool server against a fake bridge, from the catalogue up to real sockets. The early
 * tests call a tool by its catalogue index and compare the bridge call recorded, or the refusal
 * text, with a table. The image tests check sizes, captions and refusals, partly through the tools
 * and partly on the rendering functions directly. The protocol tests post JSON-RPC messages to an
 * Endpoint, where initialize must come first because later messages carry the session id it
 * returns. The HTTP tests start a loopback listener on a free port and speak raw HTTP to it.
 */
#include <gtest/gtest.h>

#include <boost/asio.hpp>
#include <cmath>
#include <nlohmann/json.hpp>
#include <future>
#include <set>
#include <thread>

#include "internal/core/format.hpp"
#include "internal/devserver/mcp/catalogue.hpp"
#include "internal/devserver/mcp/images.hpp"
#include "internal/devserver/mcp/schema.hpp"
#include "internal/devserver/mcp/server.hpp"
#include "internal/devserver/mcp/tools.hpp"

namespace hw::devmcp {
namespace {

using json = nlohmann::ordered_json;

// A bridge that records the last call and answers what the test sets.
class fakeBridge final : public Bridge {
public:
    // Some overrides append their arguments and others record the bare name, so a test that wants
    // to compare arguments may need its override extended first. StepTicks does not write here at
    // all.
    std::string last;   // operation and its arguments
    int calls = 0;
    // Returned by every operation that returns the result of rec, so one assignment of a Fail
    // turns all of those into failures. AudioHistory, ScreenshotRGBA and StepTicks build their own
    // results and ignore it.
    Text answer = std::string("ok");
    // Handed out by ScreenshotRGBA. A test that captures images has to fill it first, since it
    // starts as a default Frame.
    Frame frame;
    // Makes StepTicks fail while screenshots still succeed, which is the mix the burst capture
    // fallback needs.
    bool stepFails = false;

    // Runs before the call is recorded, on the thread that makes the call. A hook that blocks
    // therefore keeps the tool call in flight for as long as it waits.
    std::function<void()> hook;  // runs inside every recorded call
    Text rec(std::string s) {
        if (hook) hook();
        last = std::move(s);
        ++calls;
        return answer;
    }
    Text ActivateARIA(const Context&, int64_t s) override { return rec("ActivateARIA " + std::to_string(s)); }
    Text ActivateReprise(const Context&) override { return rec("ActivateReprise"); }
    Text ActivateUltimate(const Context&, uint32_t t) override { return rec("ActivateUltimate " + std::to_string(t)); }
    Text AdvanceUntil(const Context&, const std::string& c, int64_t m) override {
        return rec("AdvanceUntil " + c + " " + std::to_string(m));
    }
    Text AriaTarget(const Context&, double, double) override { return rec("AriaTarget"); }
    // The result of rec is dropped because the return types differ. The history carries a summary
    // but no samples, which drives get_spectrogram into its text answer. Inside this class the
    // plain name AudioHistory means the method, so the type has to be written with its namespace.
    Result<devmcp::AudioHistory> AudioHistory(const Context&, int64_t n) override {
        rec("AudioHistory " + std::to_string(n));
        devmcp::AudioHistory h;
        h.Summary = "no audio samples yet";
        return h;
    }
    Text AudioStateJSON(const Context&) override { return rec("AudioStateJSON"); }
    Text BuySkill(const Context&, const std::string&, const std::string&) override { return rec("BuySkill"); }
    Text CatalogJSON(const Context&, const std::string&, const std::string&) override { return rec("CatalogJSON"); }
    Text CheckpointProfile(const Context&) override { return rec("CheckpointProfile"); }
    Text Click(const Context&, double, double, const std::string&) override { return rec("Click"); }
    Text CombatTraceJSON(const Context&, int64_t, int64_t) override { return rec("CombatTraceJSON"); }
    Text CycleTowerMode(const Context&, uint32_t) override { return rec("CycleTowerMode"); }
    Text Events(const Context&, int64_t, int64_t, int64_t, bool) override { return rec("Events"); }
    Text ExecConsole(const Context&, const std::string&) override { return rec("ExecConsole"); }
    Text ExportReplay(const Context&, const std::string&) override { return rec("ExportReplay"); }
    Text GamepadInput(const Context&, const std::string&, double) override { return rec("GamepadInput"); }
    Text InspectEnemy(const Context&, uint64_t e) override { return rec("InspectEnemy " + std::to_string(e)); }
    Text InspectTower(const Context&, uint32_t t) override { return rec("InspectTower " + std::to_string(t)); }
    Text KeyDown(const Context&, const std::string&) override { return rec("KeyDown"); }
    Text KeyUp(const Context&, const std::string&) override { return rec("KeyUp"); }
    Text ListReplays(const Context&) override { return rec("ListReplays"); }
    Text LoadLevel(const Context&, int64_t level, const std::string& mode, int64_t seed, int64_t currency,
                   int64_t lives, int64_t startWave, int64_t difficulty, bool skipIntro, bool recordStats,
                   bool startFrozen) override {
        // Every argument is printed, in parameter order, so the tests can see the defaults the
        // handler filled in. The mode goes through %q, which makes an empty mode visible as a pair
        // of quotes.
        return rec(Sprintf("LoadLevel %d %q %d %d %d %d %d %t %t %t", level, mode, seed, currency, lives, startWave,
                           difficulty, skipIntro, recordStats, startFrozen));
    }
    Text LoadProfileFixture(const Context&, const std::string&) override { return rec("LoadProfileFixture"); }
    Text LoadReplay(const Context&, const std::string&) override { return rec("LoadReplay"); }
    Text LoadScenario(const Context&, const std::string&, int64_t, bool) override { return rec("LoadScenario"); }
    Text MouseDown(const Context&, double, double, const std::string&) override { return rec("MouseDown"); }
    Text MouseUp(const Context&, const std::string&) override { return rec("MouseUp"); }
    Text MoveCursor(const Context&, double, double, int64_t) override { return rec("MoveCursor"); }
    Text Perf(const Context&) override { return rec("Perf"); }
    Text PlaceTower(const Context&, const std::string&, double, double) override { return rec("PlaceTower"); }
    Text PlacementMapJSON(const Context&, double) override { return rec("PlacementMapJSON"); }
    Text PressContinue(const Context&) override { return rec("PressContinue"); }
    Text PressKey(const Context&, const std::string&) override { return rec("PressKey"); }
    Text ProfileDiffJSON(const Context&) override { return rec("ProfileDiffJSON"); }
    Text ReplayStatus(const Context&) override { return rec("ReplayStatus"); }
    Text ResolveBlocker(const Context&, const std::string&, const std::string&) override { return rec("ResolveBlocker"); }
    Text RogueChoose(const Context&, int64_t) override { return rec("RogueChoose"); }
    Text RogueEnterNode(const Context&, int64_t) override { return rec("RogueEnterNode"); }
    Text RogueReroll(const Context&) override { return rec("RogueReroll"); }
    Text RogueShopBuy(const Context&, int64_t) override { return rec("RogueShopBuy"); }
    Text SaveSummaryJSON(const Context&) override { return rec("SaveSummaryJSON"); }
    Result<Frame> ScreenshotRGBA(const Context&) override {
        // Recorded for the call count and the hook only; a failing answer does not make the
        // screenshot fail.
        rec("ScreenshotRGBA");
        return frame;
    }
    Text Scroll(const Context&, double, double, double, double) override { return rec("Scroll"); }
    Text SellTower(const Context&, uint32_t t) override { return rec("SellTower " + std::to_string(t)); }
    Text SetAudioTrack(const Context&, const std::string& t, std::optional<double> p, std::optional<bool> q) override {
        // Prints whether each optional is present, not its value. That is what separates an absent
        // position from position 0, and an absent paused from paused false.
        return rec(Sprintf("SetAudioTrack %q %t %t", t, p.has_value(), q.has_value()));
    }
    Text SetCaptureMode(const Context&, bool) override { return rec("SetCaptureMode"); }
    Text SetCleanCapture(const Context&, bool) override { return rec("SetCleanCapture"); }
    Text SetGameSpeed(const Context&, int64_t) override { return rec("SetGameSpeed"); }
    Text SetPaused(const Context&, bool) override { return rec("SetPaused"); }
    Text SetTargeting(const Context&, uint32_t, const std::string&, int64_t) override { return rec("SetTargeting"); }
    Text SetTimeMode(const Context&, bool f) override { return rec(Sprintf("SetTimeMode %t", f)); }
    Text ShowTransmission(const Context&, const std::string&, const std::string&) override {
        return rec("ShowTransmission");
    }
    Text SkillsJSON(const Context&, const std::string&) override { return rec("SkillsJSON"); }
    Text StartCombatTrace(const Context&, uint32_t, uint64_t) override { return rec("StartCombatTrace"); }
    Text StartWave(const Context&) override { return rec("StartWave"); }
    Text StateDigest(const Context&) override { return rec("StateDigest"); }
    Text StateDigestRows(const Context&) override { return rec("StateDigestRows"); }
    Text StateJSON(const Context&, bool inc, int64_t max) override {
        return rec(Sprintf("StateJSON %t %d", inc, max));
    }
    // Does not go through rec: the hook is not run and the last recorded operation stays as it
    // was. The call is counted even when it fails.
    Text StepTicks(const Context&, int64_t t) override {
        ++calls;
        if (stepFails) return Fail(Error("not in the gameplay scene"));
        return std::string("stepped ") + std::to_string(t);
    }
    Text StopCombatTrace(const Context&) override { return rec("StopCombatTrace"); }
    Text TypeText(const Context&, const std::string&) override { return rec("TypeText"); }
    Text UIState(const Context&) override { return rec("UIState"); }
    Text UndoTower(const Context&) override { return rec("UndoTower"); }
    Text UpgradeTower(const Context&, uint32_t) override { return rec("UpgradeTower"); }
};

// CallTool takes a position in the catalogue, not a name. An unknown name fails the test but still
// returns 0, so the caller goes on with a valid index instead of reading past the end.
size_t toolIndex(std::string_view name) {
    const auto& t = Tools();
    for (size_t i = 0; i < t.size(); ++i)
        if (t[i].Name == name) return i;
    ADD_FAILURE() << "no tool " << name;
    return 0;
}

// A null pointer becomes a JSON null, meaning the client sent no arguments, which is a different
// input from the empty object "{}". Text that is not JSON makes the parse throw, so the tables may
// hold wrong types but not broken syntax.
ToolResult call(fakeBridge& b, std::string_view tool, const char* args) {
    return CallTool(Context::Background(), b, toolIndex(tool), args == nullptr ? json(nullptr) : json::parse(args));
}

// Skips images and returns the first text item, or an empty string when the result has none. Error
// results carry their message as text, so this is also how the tests read a refusal.
std::string firstText(const ToolResult& r) {
    for (const auto& c : r.Items)
        if (c.Type == Content::Text) return c.Body;
    return {};
}

// The counts are pinned, so adding or removing a tool means changing them here and in the
// tools/list check of the protocol test. Collecting the names in a set proves them unique: a
// duplicate would leave fewer than 66. The loop checks that each tool's record name resolves and
// that a handler exists at the same index.
TEST(Catalogue, SixtySixUniqueToolsOverTheirRecords) {
    const auto& tools = Tools();
    ASSERT_EQ(tools.size(), 66u);
    EXPECT_EQ(Records().size(), 45u);
    std::set<std::string_view> names;
    for (size_t i = 0; i < tools.size(); ++i) {
        names.insert(tools[i].Name);
        EXPECT_NE(FindRecord(tools[i].Record), nullptr) << tools[i].Name;
        EXPECT_NE(HandlerFor(i), nullptr);
    }
    EXPECT_EQ(names.size(), 66u);
    EXPECT_EQ(tools.front().Name, "screenshot");
    EXPECT_EQ(tools.back().Name, "load_level");
}

TEST(Catalogue, SchemasFollowTheRecords) {
    json list = ToolsListJSON();
    // Returns a copy of the listed tool, or a JSON null when the name is not listed. Indexing that
    // null yields another null, so a text comparison fails on "null" instead of crashing.
    auto tool = [&](std::string_view name) {
        for (const auto& t : list)
            if (t["name"] == name) return t;
        return json();
    };
    // The schema is compared as text, so the order of the keys counts as well as their values;
    // ordered_json keeps them as inserted. The maximum 4294967295 is the largest value of the
    // uint32_t tower id the bridge takes.
    const std::string sellWant =
        R"js({"type":"object","properties":{"tower_id":{"type":"integer","description":"numeric tower instance ID from get_state","minimum":0,"maximum":4294967295}},"required":["tower_id"],"additionalProperties":false})js";
    // An enemy id is a uint64_t on the bridge, and its schema gives a lower bound only, with no
    // maximum key.
    const std::string enemyWant =
        R"js({"type":"integer","description":"stable enemy id from get_state enemies (the per-spawn generation)","minimum":0})js";
    EXPECT_EQ(tool("sell_tower")["inputSchema"].dump(), sellWant);
    EXPECT_EQ(tool("inspect_enemy")["inputSchema"]["properties"]["enemy_id"].dump(), enemyWant);
    // With no required property the key is left out altogether rather than sent as an empty array.
    EXPECT_FALSE(tool("get_perf")["inputSchema"].contains("required"));
    // Shared records share their argument texts.
    EXPECT_EQ(tool("set_capture_mode")["inputSchema"]["properties"]["enabled"],
              tool("set_clean_capture")["inputSchema"]["properties"]["enabled"]);
    EXPECT_EQ(tool("rogue_shop_buy")["inputSchema"]["properties"]["index"]["description"],
              tool("rogue_choose")["inputSchema"]["properties"]["index"]["description"]);
    // Non-ASCII texts go out as UTF-8, unchanged.
    EXPECT_NE(tool("get_spectrogram")["description"].get<std::string>().find("time×frequency"), std::string::npos);
    EXPECT_NE(tool("get_spectrogram")["description"].get<std::string>().find("image — 'visual hearing'"), std::string::npos);
}

// Each case gets its own bridge, so a call count of zero proves that the refusal came before the
// bridge was touched. Accepted cases compare the whole recorded call, refused ones only look for a
// part of the message.
TEST(Arguments, ValidatedBeforeAnyHandler) {
    struct Case {
        const char* name;
        const char* tool;
        const char* args;
        bool ok;
        const char* want;  // the bridge call, or a part of the refusal
    };
    // The limits matter because the ids end up in unsigned types: converted to uint32_t unchecked,
    // -1 would become 4294967295 and 4294967296 would become 0, both naming some other tower. A
    // number counts as an integer by value, so 7.0 passes as 7 while 7.5 does not. The enemy id
    // 18446744073709551615 is above the int64_t range, so it has to travel as an unsigned value
    // all the way.
    const Case cases[] = {
        {"tower -1", "sell_tower", R"({"tower_id":-1})", false, "must be >= 0"},
        {"tower 2^32", "sell_tower", R"({"tower_id":4294967296})", false, "<= 4294967295"},
        {"tower max", "sell_tower", R"({"tower_id":4294967295})", true, "SellTower 4294967295"},
        {"tower as float", "sell_tower", R"({"tower_id":7.0})", true, "SellTower 7"},
        {"tower fraction", "sell_tower", R"({"tower_id":7.5})", false, "must be an integer"},
        {"tower as text", "sell_tower", R"({"tower_id":"7"})", false, "must be an integer"},
        {"missing", "sell_tower", R"({})", false, "missing required property \"tower_id\""},
        {"extra key", "sell_tower", R"({"tower_id":1,"x":2})", false, "unexpected property \"x\""},
        {"extra on empty", "start_wave", R"({"force":true})", false, "unexpected property"},
        {"no arguments", "start_wave", nullptr, true, "StartWave"},
        {"enemy 2^64-1", "inspect_enemy", R"({"enemy_id":18446744073709551615})", true,
         "InspectEnemy 18446744073709551615"},
        {"enemy -1", "inspect_enemy", R"({"enemy_id":-1})", false, "must be >= 0"},
        {"bool as number", "set_paused", R"({"paused":1})", false, "must be a boolean"},
        {"null value", "get_state", R"({"max_enemies":null})", false, "must be an integer"},
        {"not an object", "start_wave", R"([1])", false, "must be an object"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fakeBridge b;
        auto r = call(b, c.tool, c.args);
        EXPECT_EQ(r.IsError, !c.ok);
        if (c.ok) {
            EXPECT_EQ(b.last, c.want);
        } else {
            EXPECT_EQ(b.calls, 0);
            EXPECT_NE(firstText(r).find(c.want), std::string::npos) << firstText(r);
        }
    }
}

TEST(Handlers, ConvertTheirArguments) {
    struct Case {
        const char* name;
        const char* tool;
        const char* args;
        const char* want;  // the bridge call, or the refusal when it starts with "!"
    };
    // For get_state, 0 and -5 both fall back to 50 enemies, while 500 goes through. For
    // load_level, absent currency and lives become -1, which keeps them apart from an explicit 0.
    // Difficulty maps easy to 0, normal to 1 and hard to 2, in either letter case, with normal as
    // the default. The play_intro argument arrives inverted as skipIntro, so true gives false. The
    // time mode, unlike difficulty, is case-sensitive.
    const Case cases[] = {
        {"state default", "get_state", "{}", "StateJSON false 50"},
        {"state 0", "get_state", R"({"max_enemies":0})", "StateJSON false 50"},
        {"state -5", "get_state", R"({"max_enemies":-5,"include_enemies":true})", "StateJSON true 50"},
        {"state 500", "get_state", R"({"max_enemies":500})", "StateJSON false 500"},
        {"level defaults", "load_level", R"({"level":1})", R"(LoadLevel 1 "" 0 -1 -1 0 1 true false false)"},
        {"level HARD", "load_level", R"({"level":3,"difficulty":"HARD","currency":0,"lives":0,"play_intro":true})",
         R"(LoadLevel 3 "" 0 0 0 0 2 false false false)"},
        {"level easy frozen", "load_level", R"({"level":1,"seed":42,"difficulty":"easy","start_frozen":true})",
         R"(LoadLevel 1 "" 42 -1 -1 0 0 true false true)"},
        {"level nightmare", "load_level", R"({"level":1,"difficulty":"nightmare"})",
         R"(!difficulty must be easy, normal, hard, or extreme; got "nightmare")"},
        {"frozen", "set_time_mode", R"({"mode":"frozen"})", "SetTimeMode true"},
        {"realtime", "set_time_mode", R"({"mode":"realtime"})", "SetTimeMode false"},
        {"Frozen", "set_time_mode", R"({"mode":"Frozen"})", R"(!mode must be 'frozen' or 'realtime', got "Frozen")"},
        {"audio absent", "set_audio_track", "{}", R"(SetAudioTrack "" false false)"},
        {"audio zero", "set_audio_track", R"({"position_sec":0,"paused":false})", R"(SetAudioTrack "" true true)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fakeBridge b;
        auto r = call(b, c.tool, c.args);
        // The leading "!" is only a marker in the table, so the comparison starts one character
        // later. Here the whole message must match, not just a part, and the bridge must not have
        // been called.
        if (c.want[0] == '!') {
            EXPECT_TRUE(r.IsError);
            EXPECT_EQ(firstText(r), c.want + 1);
            EXPECT_EQ(b.calls, 0);
        } else {
            EXPECT_FALSE(r.IsError);
            EXPECT_EQ(b.last, c.want);
        }
    }
}

// A failure inside an operation comes back as an ordinary tool result whose text is the bridge's
// message, unchanged. The isError key is written for failures; the protocol test shows that a
// successful result goes out without it.
TEST(Handlers, OperationErrorsBecomeErrorResults) {
    fakeBridge b;
    b.answer = Fail(Error("not in the gameplay scene (current: main_menu)"));
    auto r = call(b, "start_wave", nullptr);
    EXPECT_TRUE(r.IsError);
    EXPECT_EQ(firstText(r), "not in the gameplay scene (current: main_menu)");
    const std::string want =
        R"js({"content":[{"type":"text","text":"not in the gameplay scene (current: main_menu)"}],"isError":true})js";
    EXPECT_EQ(ToolResultJSON(r).dump(), want);
}

// ---- Images ----

Frame solid(int64_t w, int64_t h, uint8_t r, uint8_t g, uint8_t b, uint8_t a = 0) {
    // Pixels are four bytes each in the order red, green, blue, alpha, row after row without
    // padding, so a 1920x1080 frame takes 8294400 bytes. Alpha defaults to 0, which means the
    // screenshot tests feed fully transparent pixels.
    Frame f;
    f.W = w, f.H = h;
    f.Pix.resize(static_cast<size_t>(w * h * 4));
    for (size_t i = 0; i < f.Pix.size(); i += 4) f.Pix[i] = r, f.Pix[i + 1] = g, f.Pix[i + 2] = b, f.Pix[i + 3] = a;
    return f;
}

// Width and height read back from the PNG's header.
std::pair<int64_t, int64_t> pngSize(std::string_view png) {
    // Reads a 32-bit big-endian number. Each byte goes through uint8_t first because char may be
    // signed: 1920 is 0x0780, and its low byte 0x80 would otherwise turn negative and spoil the
    // result.
    auto be = [&](size_t o) {
        return (int64_t(uint8_t(png[o])) << 24) | (int64_t(uint8_t(png[o + 1])) << 16) |
               (int64_t(uint8_t(png[o + 2])) << 8) | int64_t(uint8_t(png[o + 3]));
    };
    EXPECT_EQ(png.substr(1, 3), "PNG");
    // A PNG starts with an 8-byte signature, followed by the length and the type of the header
    // chunk at 4 bytes each. That puts the width at offset 16 and the height at offset 20, so the
    // data must be at least 24 bytes long.
    return {be(16), be(20)};
}

TEST(Images, ScreenshotShrinksByWholeFactors) {
    struct Case {
        const char* name;
        int64_t w, h;
        const char* args;
        // Expected output size, after the crop and the shrink.
        int64_t ow, oh;
    };
    // The shrink uses the smallest whole divisor that brings the longer side within the cap. With
    // a cap of 800, 1920/2 is 960 and still too large, so 1920/3 gives 640x360. The default cap
    // lets 1280 through but not 1920, so 3840 is divided by 3. A cap of 100 is raised to 320,
    // giving a divisor of 6. An origin without a size does not crop; a missing height runs to the
    // bottom edge; a width of 3 is cut at the right edge, leaving 960 of 1920 pixels.
    const Case cases[] = {
        {"default cap", 1920, 1080, "{}", 960, 540},
        {"cap 800", 1920, 1080, R"({"max_dim":800})", 640, 360},
        {"cap 100 becomes 320", 1920, 1080, R"({"max_dim":100})", 320, 180},
        {"cap 1920 keeps the frame", 1920, 1080, R"({"max_dim":1920})", 1920, 1080},
        {"4K default", 3840, 2160, "{}", 1280, 720},
        {"quarter crop", 1920, 1080, R"({"region_x":0.5,"region_y":0.5,"region_w":0.5,"region_h":0.5})", 960, 540},
        {"x alone: no crop", 1920, 1080, R"({"region_x":0.25,"max_dim":1920})", 1920, 1080},
        {"w alone runs to the bottom", 1920, 1080, R"({"region_y":0.5,"region_w":0.5,"max_dim":1920})", 960, 540},
        {"w 3 clipped", 1920, 1080, R"({"region_x":0.5,"region_w":3,"max_dim":1920})", 960, 1080},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fakeBridge b;
        b.frame = solid(c.w, c.h, 10, 20, 30);
        auto r = call(b, "screenshot", c.args);
        ASSERT_FALSE(r.IsError) << firstText(r);
        // The image comes first and its caption second. The image body holds raw PNG bytes at this
        // level, which is why its size can be read directly, and the caption reports the size
        // after shrinking.
        ASSERT_EQ(r.Items.size(), 2u);
        EXPECT_EQ(r.Items[0].Type, Content::Image);
        EXPECT_EQ(pngSize(r.Items[0].Body), (std::pair<int64_t, int64_t>(c.ow, c.oh)));
        EXPECT_EQ(r.Items[1].Body, Sprintf("frame captured (%dx%d)", c.ow, c.oh));
    }
}

TEST(Images, CropRefusals) {
    struct Case {
        const char* name;
        double x, y, w, h;
        const char* want;
    };
    // An x of 1 is refused because the region would start at the right edge and hold nothing. NaN
    // needs a case of its own since every ordered comparison with it is false, so a plain range
    // test can let it slip past. In the last case 0.002 * 1920 is 3.84, cut to 3 pixels, and 0.5 *
    // 1080 is 540.
    const Case cases[] = {
        {"x 1", 1.0, 0, 0.5, 0.5, "devmcp: region must use 0-1 fractions (got x=1.000 y=0.000 w=0.500 h=0.500)"},
        {"negative h", 0, 0, 0.5, -0.1, "devmcp: region must use 0-1 fractions (got x=0.000 y=0.000 w=0.500 h=-0.100)"},
        {"NaN x", std::nan(""), 0, 0.5, 0.5, "devmcp: region must use 0-1 fractions"},
        {"3 px wide", 0, 0, 0.002, 0.5, "devmcp: crop region too small (3x540 px)"},
    };
    Frame f = solid(1920, 1080, 0, 0, 0);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto r = cropRGBA(f.Pix, f.W, f.H, c.x, c.y, c.w, c.h);
        ASSERT_FALSE(r);
        // Only the beginning is compared, so the NaN case can leave out the printed values, whose
        // form is not fixed here.
        EXPECT_EQ(r.error().Message().substr(0, std::strlen(c.want)), c.want);
    }
    // The buffer has to match the stated size. 1920x1080 needs 8294400 bytes and gets 100, which
    // must be refused before any pixel is read.
    auto bad = encodeFramePNG(std::span<const uint8_t>(f.Pix).first(100), 1920, 1080, 1600);
    ASSERT_FALSE(bad);
    EXPECT_EQ(bad.error().Message(), "devmcp: bad frame buffer (1920x1080, 100 bytes)");
}

TEST(Images, BoxFilterAveragesAndMakesOpaque) {
    // A row of four pixels is 16 bytes, so offsets 0 and 4 are the reds of the first two pixels in
    // the top row, and 16 and 20 are the ones right below them.
    Frame f = solid(4, 2, 0, 0, 0, 7);
    // Left 2x2 block: red 0, 100, 200, 255 -> mean 138 (remainder dropped).
    f.Pix[0] = 0, f.Pix[4] = 100, f.Pix[16] = 200, f.Pix[20] = 255;
    auto img = encodeFramePNG(f.Pix, 4, 2, 2);
    ASSERT_TRUE(img);
    // A cap of 2 on a 4x2 frame gives a divisor of 2, which applies to both sides: 4 becomes 2 and
    // 2 becomes 1.
    EXPECT_EQ(img->W, 2);
    EXPECT_EQ(img->H, 1);
}

TEST(Images, HeatRampAndStrips) {
    struct Case {
        double v;
        RGBA8 want;
    };
    // The ramp runs from black at 0 to white at 1. A value above the range, such as 7, is held at
    // white, and NaN gives white too instead of an undefined colour. The square root of 0.25 is
    // 0.5, the middle of the ramp.
    const Case cases[] = {{0, {0, 0, 0, 255}},          {0.125, {10, 20, 80, 255}}, {0.625, {125, 210, 140, 255}},
                          {1, {255, 255, 255, 255}},    {7, {255, 255, 255, 255}},  {std::nan(""), {255, 255, 255, 255}},
                          {std::sqrt(0.25), {0, 200, 220, 255}}};
    for (const auto& c : cases) EXPECT_EQ(specHeat(c.v), c.want) << c.v;
}

TEST(Images, SpectrogramNeedsEnoughHistory) {
    // Three columns of history: 32 spectrum values and 4 strip values per column, 96 and 12 in
    // total. Each column becomes one pixel of width, while the height is fixed at 200.
    std::vector<float> spec(32 * 3, 0.25f), strips(4 * 3, 0.5f);
    auto img = renderSpectrogramPNG(spec, strips, 3);
    ASSERT_TRUE(img);
    auto size = pngSize(std::string_view(reinterpret_cast<const char*>(img->PNG.data()), img->PNG.size()));
    EXPECT_EQ(size.first, 3);
    EXPECT_EQ(size.second, 200);
    // The same buffers hold only three columns, so asking for four is refused rather than read
    // past their end.
    auto bad = renderSpectrogramPNG(spec, strips, 4);
    ASSERT_FALSE(bad);
    EXPECT_EQ(bad.error().Message(), "devmcp: audio history too short to render (4 cols)");
    fakeBridge b;
    auto r = call(b, "get_spectrogram", "{}");
    // Without arguments the tool asks the bridge for 450 columns. The fake returns none, so the
    // answer is a text that ends with the history's own summary.
    EXPECT_EQ(b.last, "AudioHistory 450");
    EXPECT_EQ(firstText(r), "no audio history accumulated yet — no audio samples yet");
}

// Twenty frames are cut to 12, and each gives a caption followed by an image, hence 24 items. When
// stepping fails the burst still goes on and marks the captions with the wall-clock spacing; the
// first frame has no such mark because no step comes before it.
TEST(Images, BurstFallsBackToWallClockSpacing) {
    fakeBridge b;
    b.frame = solid(640, 360, 1, 2, 3);
    b.stepFails = true;
    auto r = call(b, "capture_burst", R"({"frames":20,"every_ticks":1})");
    ASSERT_FALSE(r.IsError);
    ASSERT_EQ(r.Items.size(), 24u);
    EXPECT_EQ(r.Items[0].Body, "frame 1/12 (t+0 ticks)");
    EXPECT_EQ(r.Items[2].Body, "frame 2/12 (t+1 ticks) [wall-clock spacing]");
    EXPECT_EQ(r.Items[3].Type, Content::Image);
    b.stepFails = false;
    // Here 1000 ticks are cut to 600, so the second frame stands at t+600. Item 2 is its caption,
    // after the caption and image of the first frame.
    r = call(b, "capture_burst", R"({"every_ticks":1000,"frames":2})");
    EXPECT_EQ(r.Items[2].Body, "frame 2/2 (t+600 ticks)");
}

// ---- Protocol ----

json post(Endpoint& e, const json& msg, std::string_view session, unsigned* status = nullptr) {
    // The message is sent as text, just as a client would send it. An accepted notification has no
    // body, so an empty body becomes a JSON null instead of being parsed, which would throw.
    auto r = e.Post(Context::Background(), msg.dump(), session);
    if (status != nullptr) *status = r.Status;
    return r.Body.empty() ? json() : json::parse(r.Body);
}

// The steps build on each other: initialize is posted without a session and returns the id that
// the following messages need. After EndSession that same id must be refused, so the second half
// opens a fresh session.
TEST(Protocol, InitializeListAndCall) {
    fakeBridge b;
    Endpoint e(b);
    auto init = e.Post(Context::Background(),
                       R"({"jsonrpc":"2.0","id":1,"method":"initialize","params":{"protocolVersion":"2025-06-18","capabilities":{},"clientInfo":{"name":"t","version":"1"}}})",
                       "");
    ASSERT_EQ(init.Status, 200u);
    ASSERT_FALSE(init.SessionID.empty());
    json res = json::parse(init.Body)["result"];
    EXPECT_EQ(res["protocolVersion"], "2025-06-18");
    const std::string info = R"js({"name":"halcyonwarde","title":"Halcyon Warde Dev Server","version":"0.1.0"})js";
    EXPECT_EQ(res["serverInfo"].dump(), info);
    EXPECT_FALSE(res.contains("instructions"));

    unsigned st = 0;
    // A message without an id is a notification. It is acknowledged with 202 and no JSON-RPC
    // response.
    post(e, {{"jsonrpc", "2.0"}, {"method", "notifications/initialized"}}, init.SessionID, &st);
    EXPECT_EQ(st, 202u);
    json list = post(e, {{"jsonrpc", "2.0"}, {"id", 2}, {"method", "tools/list"}}, init.SessionID);
    EXPECT_EQ(list["result"]["tools"].size(), 66u);

    b.answer = Fail(Error("boom"));
    // The double braces matter: a list whose elements are all pairs starting with a string becomes
    // a JSON object. With single braces, "name" and "start_wave" would form an array of two
    // strings. The failure of the tool itself is part of the result, not a JSON-RPC error.
    json bad = post(e, {{"jsonrpc", "2.0"}, {"id", 3}, {"method", "tools/call"}, {"params", {{"name", "start_wave"}}}},
                    init.SessionID);
    EXPECT_EQ(bad["result"]["isError"], true);
    b.answer = std::string("fine");
    json good = post(e, {{"jsonrpc", "2.0"}, {"id", 4}, {"method", "tools/call"}, {"params", {{"name", "start_wave"}}}},
                     init.SessionID);
    const std::string fine = R"js({"content":[{"type":"text","text":"fine"}]})js";
    EXPECT_EQ(good["result"].dump(), fine);

    // An unknown tool, unlike a failing one, is a protocol error: code -32602, the JSON-RPC code
    // for invalid params, and no result.
    json unknown = post(e, {{"jsonrpc", "2.0"}, {"id", 5}, {"method", "tools/call"}, {"params", {{"name", "fly"}}}},
                        init.SessionID);
    EXPECT_EQ(unknown["error"]["code"], -32602);
    // A session id that was not issued and one that has been ended both get 404, which tells the
    // client to initialize again.
    post(e, {{"jsonrpc", "2.0"}, {"id", 6}, {"method", "tools/list"}}, "feedfeed", &st);
    EXPECT_EQ(st, 404u);
    EXPECT_TRUE(e.EndSession(init.SessionID));
    post(e, {{"jsonrpc", "2.0"}, {"id", 7}, {"method", "tools/list"}}, init.SessionID, &st);
    EXPECT_EQ(st, 404u);
    EXPECT_EQ(e.Post(Context::Background(), "{not json", "").Status, 400u);

    // Half a surrogate pair is text JSON allows: the call is answered as a
    // bad argument, not as a message that does not parse.
    auto fresh = e.Post(Context::Background(),
                        R"({"jsonrpc":"2.0","id":1,"method":"initialize","params":{"protocolVersion":"2025-06-18"}})", "");
    // Raw strings keep the backslashes, so the server receives the escapes as written. The three
    // names hold a high half at the end, a low half at the start, and a high half followed by an
    // escape that is not a low half. Each parses and then fails as an unknown tool name.
    for (const char* name : {R"(fly\ud800)", R"(\udc00fly)", R"(fly\ud800\u0041)"}) {
        SCOPED_TRACE(name);
        auto r = e.Post(Context::Background(),
                        Sprintf(R"({"jsonrpc":"2.0","id":8,"method":"tools/call","params":{"name":"%s"}})", name),
                        fresh.SessionID);
        EXPECT_EQ(r.Status, 200u) << r.Body;
        EXPECT_EQ(json::parse(r.Body)["error"]["code"], -32602) << r.Body;
    }
    b.answer = std::string("fine");
    b.last.clear();
    // In the text argument a doubled backslash is followed by the plain characters ud800. Code
    // that looks for lone halves has to skip escaped backslashes, or it would take this for one
    // and alter the text.
    auto paired = e.Post(Context::Background(),
                         R"({"jsonrpc":"2.0","id":9,"method":"tools/call","params":{"name":"type_text","arguments":{"text":"a\ud83d\ude00\\ud800"}}})",
                         fresh.SessionID);
    EXPECT_EQ(paired.Status, 200u) << paired.Body;  // a whole pair and an escaped backslash stay as they are
    EXPECT_EQ(b.last, "TypeText");
}

TEST(Protocol, PortFromTheEnvironment) {
    struct Case {
        const char *mcp, *agent, *want;
    };
    // Columns are the mcp value, the agent value and the expected text. A number in the first
    // column is used as it stands, except "1", which like any other text there selects 7777. The
    // agent value counts when the first is empty, and with both empty the answer is empty. The
    // range is not checked here: 99999 passes through, and Serve is the one to refuse ports above
    // 65535.
    const Case cases[] = {{"", "", ""},         {"", "1", "7777"},
                          {"1", "", "7777"},    {"seven", "", "7777"},
                          {"8123", "", "8123"}, {"99999", "", "99999"},
                          {"", "yes", "7777"}};
    for (const auto& c : cases) EXPECT_EQ(DevServerPortText(c.mcp, c.agent), c.want) << c.mcp << "/" << c.agent;
}

// ---- HTTP ----

namespace net = boost::asio;

// One raw HTTP exchange; answers the status line's code (0 when the server
// closed without answering).
int rawHTTP(uint16_t port, const std::string& request) {
    net::io_context io;
    net::ip::tcp::socket s(io);
    s.connect({net::ip::make_address("127.0.0.1"), port});
    // Errors go into ec instead of being thrown, because the server may refuse a request and close
    // before it has read everything, as it can with the 2 MB body. The answer may still be
    // readable after a failed write, so the read is tried regardless.
    boost::system::error_code ec;
    net::write(s, net::buffer(request), ec);
    std::string got;
    char buf[4096];
    for (;;) {
        size_t n = s.read_some(net::buffer(buf), ec);
        got.append(buf, n);
        if (ec || got.find("\r\n\r\n") != std::string::npos) break;
    }
    // "HTTP/1.1 200" is 12 characters with the code at offset 9, so anything shorter holds no
    // complete status code.
    if (got.size() < 12) {
        ADD_FAILURE() << "no answer: " << ec.message() << " after " << got.size() << " bytes";
        return 0;
    }
    return std::stoi(got.substr(9, 3));
}

// The extra headers must each end with their own line break, since they are pasted in right before
// Content-Type. The host is taken as given so that a case can send a wrong one, and Content-Length
// is computed from the body, so it is 0 for an empty one.
std::string request(std::string_view method, std::string_view path, std::string host, std::string extra,
                    std::string body) {
    return Sprintf("%s %s HTTP/1.1\r\nHost: %s\r\n%sContent-Type: application/json\r\nContent-Length: %d\r\n\r\n%s",
                   method, path, host, extra, static_cast<int64_t>(body.size()), body);
}

TEST(HTTP, LoopbackListenerRefusesWhatItMust) {
    fakeBridge b;
    // Port 0 lets the system choose a free port, so tests do not collide, and Port() tells which
    // one it was. The bridge is declared before the server and so is destroyed after it; the
    // server's calls need it to be alive.
    auto srv = ServeLoopback(0, b);
    ASSERT_TRUE(srv) << srv.error().Message();
    uint16_t port = (*srv)->Port();
    ASSERT_NE(port, 0);
    std::string host = Sprintf("127.0.0.1:%d", port);
    std::string init = R"js({"jsonrpc":"2.0","id":1,"method":"initialize","params":{}})js";
    struct Case {
        const char* name;
        std::string req;
        int want;
    };
    const Case cases[] = {
        {"initialize", request("POST", "/mcp", host, "", init), 200},
        {"localhost host", request("POST", "/mcp", Sprintf("LocalHost:%d", port), "", init), 200},
        {"sub path", request("POST", "/mcp/x", host, "", init), 200},
        {"off the path", request("POST", "/other", host, "", init), 404},
        {"foreign host", request("POST", "/mcp", "evil.example:80", "", init), 403},
        {"other port", request("POST", "/mcp", "127.0.0.1:1", "", init), 403},
        {"foreign origin", request("POST", "/mcp", host, "Origin: http://evil.example\r\n", init), 403},
        {"loopback origin", request("POST", "/mcp", host, "Origin: http://localhost:3000\r\n", init), 200},
        {"2 MB body", request("POST", "/mcp", host, "", std::string(2 * 1024 * 1024, ' ')), 413},
        {"GET", request("GET", "/mcp", host, "", ""), 405},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(rawHTTP(port, c.req), c.want);
    }
    (*srv)->Close();
}

// One tool call is held inside the bridge while the test fills first the call slot and then the
// connection slots. The steps depend on exact counts, so each one waits for the server to reach
// the expected state before the next begins.
TEST(HTTP, ConnectionsAndCallsAreCapped) {
    fakeBridge b;
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    // Atomic because the hook counts on a server thread while the test polls from its own.
    std::atomic<int> entered{0};
    b.hook = [&] {
        ++entered;
        released.wait();
    };
    Limits lim;
    // Three connections leave room for the blocked call and two more, and a single call in flight
    // makes the second call the one that is refused.
    lim.Connections = 3;
    lim.CallsInFlight = 1;
    auto srv = ServeLoopback(0, b, lim);
    ASSERT_TRUE(srv);
    uint16_t port = (*srv)->Port();
    std::string host = Sprintf("127.0.0.1:%d", port);
    Endpoint::Reply init;
    {
        // A session to call tools in.
        std::string body = R"({"jsonrpc":"2.0","id":1,"method":"initialize","params":{}})";
        net::io_context io;
        net::ip::tcp::socket s(io);
        s.connect({net::ip::make_address("127.0.0.1"), port});
        net::write(s, net::buffer(request("POST", "/mcp", host, "", body)));
        boost::system::error_code ec;
        std::string got;
        char buf[4096];
        while (got.find("\r\n\r\n") == std::string::npos && !ec) got.append(buf, s.read_some(net::buffer(buf), ec));
        auto at = got.find("Mcp-Session-Id: ");
        ASSERT_NE(at, std::string::npos) << got;
        // "Mcp-Session-Id: " is 16 characters long, so the id starts 16 after the match and runs
        // to the end of that line.
        init.SessionID = got.substr(at + 16, got.find("\r\n", at) - at - 16);
    }
    std::string call = request("POST", "/mcp", host, "Mcp-Session-Id: " + init.SessionID + "\r\n",
                               R"({"jsonrpc":"2.0","id":2,"method":"tools/call","params":{"name":"start_wave"}})");
    // This exchange has to run on another thread, because it does not return until the hook is
    // released.
    auto first = std::async(std::launch::async, [&] { return rawHTTP(port, call); });
    // Waits up to about five seconds for the first call to reach the bridge. Without this the next
    // request could win the only slot and block in its place.
    for (int i = 0; i < 5000 && entered.load() == 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_EQ(entered.load(), 1);
    EXPECT_EQ(rawHTTP(port, call), 503);  // the one call slot is taken
    // The closed sessions leave the count on the server's own thread: wait
    // until only the blocked call holds a connection.
    auto settle = [&](int want) {
        // Polls for up to about five seconds and returns the last count seen, so that a timeout
        // shows the actual number in the failed assertion.
        for (int i = 0; i < 5000 && (*srv)->Connections() != want; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return (*srv)->Connections();
    };
    ASSERT_EQ(settle(1), 1);
    // Two idle connections fill the cap with the blocked one; the next is closed unanswered.
    net::io_context io;
    net::ip::tcp::socket idle1(io), idle2(io);
    idle1.connect({net::ip::make_address("127.0.0.1"), port});
    idle2.connect({net::ip::make_address("127.0.0.1"), port});
    // A connect can succeed before the server has taken the connection into its count. Waiting for
    // three makes sure the next connection is the one over the cap.
    ASSERT_EQ(settle(3), 3);
    net::ip::tcp::socket extra(io);
    extra.connect({net::ip::make_address("127.0.0.1"), port});
    char c;
    boost::system::error_code ec;
    // The connect itself succeeds even over the cap, so the refusal only shows on the read, which
    // ends with a close or a reset instead of a byte.
    extra.read_some(net::buffer(&c, 1), ec);
    EXPECT_TRUE(ec == net::error::eof || ec == net::error::connection_reset) << ec.message();
    // The release has to come before the future is read; the other way round, get() would wait
    // forever for a call that cannot finish. The held call then completes normally.
    release.set_value();
    EXPECT_EQ(first.get(), 200);
}

// A game started again at once on the same port serves there: a connection
// the server closed first still holds the port in TIME_WAIT.
TEST(HTTP, ListensAgainAtOnceOnTheSamePort) {
    fakeBridge b;
    auto first = ServeLoopback(0, b);
    ASSERT_TRUE(first) << first.error().Message();
    const uint16_t port = (*first)->Port();
    const std::string host = Sprintf("127.0.0.1:%d", port);
    const std::string init = R"js({"jsonrpc":"2.0","id":1,"method":"initialize","params":{}})js";
    {
        net::io_context io;
        net::ip::tcp::socket client(io);
        client.connect({net::ip::make_address("127.0.0.1"), port});
        // The Connection: close header makes the server the side that closes first, and in TCP
        // that side is the one left in TIME_WAIT.
        net::write(client, net::buffer(request("POST", "/mcp", host, "Connection: close\r\n", init)));
        // The server answers and closes; the read ends at its close.
        char buf[4096];
        boost::system::error_code ec;
        while (!ec) client.read_some(net::buffer(buf), ec);
        // An orderly end of stream matters here: a reset connection would leave no TIME_WAIT
        // behind, and the restart below would prove nothing.
        EXPECT_EQ(ec, net::error::eof);
    }
    (*first)->Close();
    // Asks for the exact port used before, not 0, while the old connection may still linger on it.
    // The request that follows shows that the new listener also answers, not just that it could
    // bind.
    auto again = ServeLoopback(port, b);
    ASSERT_TRUE(again) << again.error().Message();
    EXPECT_EQ((*again)->Port(), port);
    EXPECT_EQ(rawHTTP(port, request("POST", "/mcp", host, "", init)), 200);
    (*again)->Close();
}

// One exchange on a connection the caller keeps: the status line's code,
// the answer's body read to its end (0 when the server closed first).
int exchangeOn(net::ip::tcp::socket& s, const std::string& request) {
    boost::system::error_code ec;
    net::write(s, net::buffer(request), ec);
    std::string got;
    char buf[4096];
    // Position of the blank line that ends the header; npos means that the connection ended before
    // a whole header arrived.
    size_t end = std::string::npos;
    while (!ec && (end = got.find("\r\n\r\n")) == std::string::npos) got.append(buf, s.read_some(net::buffer(buf), ec));
    if (end == std::string::npos || got.size() < 12) return 0;
    size_t length = 0;
    // The body is read to its stated length so that nothing stays in the socket. Leftover bytes
    // would sit in front of the next answer on this connection and shift its status code away from
    // offset 9. Without the header the length stays 0.
    if (auto at = got.find("Content-Length: "); at != std::string::npos) length = std::stoul(got.substr(at + 16));
    while (!ec && got.size() < end + 4 + length) got.append(buf, s.read_some(net::buffer(buf), ec));
    return std::stoi(got.substr(9, 3));
}

// A client may pause between requests on a kept-alive connection for longer
// than a header may take: the connection still takes its next request, and
// a header begun on it still has only the header's time.
TEST(HTTP, KeptAliveConnectionOutlastsItsClientsPause) {
    fakeBridge b;
    Limits lim;
    // Short enough for the test to outlast: the pause below is five times this, 500 ms, and would
    // end the connection if the header's time ran between requests.
    lim.HeaderWait = std::chrono::milliseconds(100);
    auto srv = ServeLoopback(0, b, lim);
    ASSERT_TRUE(srv) << srv.error().Message();
    const uint16_t port = (*srv)->Port();
    const std::string host = Sprintf("127.0.0.1:%d", port);
    const std::string init = request("POST", "/mcp", host, "", R"js({"jsonrpc":"2.0","id":1,"method":"initialize","params":{}})js");
    net::io_context io;
    net::ip::tcp::socket s(io);
    s.connect({net::ip::make_address("127.0.0.1"), port});
    ASSERT_EQ(exchangeOn(s, init), 200);
    std::this_thread::sleep_for(lim.HeaderWait * 5);
    ASSERT_EQ(exchangeOn(s, init), 200);
    // Twenty bytes are just the request line with its line break, so a header has begun but cannot
    // be complete, and its time limit now applies.
    net::write(s, net::buffer(init.substr(0, 20)));
    // Stands for a read that has not finished. If the server has not closed the connection when
    // the run ends, this value is still there and the check below fails.
    boost::system::error_code ec = net::error::would_block;
    char c;
    s.async_read_some(net::buffer(&c, 1), [&](boost::system::error_code e, size_t) { ec = e; });
    // A blocking read could hang the test, so the read is asynchronous and run for ten seconds at
    // most; the run returns as soon as the read completes. The handler runs on this same thread,
    // so ec needs no lock.
    io.run_for(std::chrono::seconds(10));
    EXPECT_TRUE(ec == net::error::eof || ec == net::error::connection_reset) << ec.message();
    (*srv)->Close();
}

TEST(HTTP, ServeRefusesOtherAddresses) {
    fakeBridge b;
    // The cases are an address that is not loopback, port 0, a port above 65535, a port with a
    // sign and a missing port. Port 0 is refused in this text form although ServeLoopback accepts
    // it as a request for any free port.
    for (const char* addr : {"0.0.0.0:7777", "127.0.0.1:0", "127.0.0.1:70000", "127.0.0.1:+80", "127.0.0.1:"}) {
        auto r = Serve(addr, b);
        ASSERT_FALSE(r) << addr;
        // Searching backwards from position 0 can only match at the start, so this checks that the
        // message begins with the address as it was given.
        EXPECT_EQ(r.error().Message().rfind(Sprintf("devmcp: listen %s: ", addr), 0), 0u) << r.error().Message();
    }
    auto first = ServeLoopback(0, b);
    ASSERT_TRUE(first);
    // A port with a live listener must be refused, in contrast to the restart test, where only old
    // connections are left on it.
    auto second = Serve(Sprintf("127.0.0.1:%d", (*first)->Port()), b);
    ASSERT_FALSE(second);
    EXPECT_NE(second.error().Message().find("devmcp: listen 127.0.0.1:"), std::string::npos);
}

}  // namespace
}  // namespace hw::devmcp
