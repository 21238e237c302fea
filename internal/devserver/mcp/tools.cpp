// The tool handlers: thin adapters from a validated argument record to one
// bridge operation, with the three handlers that convert arguments first.
#include "internal/devserver/mcp/tools.hpp"

#include <algorithm>
#include <cctype>

#include "internal/core/format.hpp"
#include "internal/core/panic.hpp"

namespace hw::devmcp {

// Appends without looking for an earlier entry of the same key. Since find stops at the first
// match, a second Set of one key does not change what is read: after Set("x", 1) and Set("x", 2),
// Int("x") still gives 1.
void Args::Set(std::string_view key, Value v) { vals.emplace_back(std::string(key), std::move(v)); }

// Scans in insertion order, which suits the few arguments of one call. The pointer refers into
// vals, so a later Set may reallocate the vector and leave it dangling; the readers below use it
// at once and do not keep it.
const Args::Value* Args::find(std::string_view key) const {
    for (const auto& [k, v] : vals)
        if (k == key) return &v;
    return nullptr;
}

// False stands for three cases: the key is absent, it holds another type, or it holds false. A
// handler that must tell an omitted flag from a false one asks Has first, as set_audio_track does.
bool Args::Bool(std::string_view key) const {
    const Value* v = find(key);
    return v != nullptr && std::holds_alternative<bool>(*v) && std::get<bool>(*v);
}

// Reads either integer alternative. An unsigned value above the int64_t range wraps, so
// 18446744073709551615 reads as -1. A double or a string is not converted and reads as 0, the same
// as an absent key.
int64_t Args::Int(std::string_view key) const {
    const Value* v = find(key);
    if (v == nullptr) return 0;
    if (const auto* i = std::get_if<int64_t>(v)) return *i;
    if (const auto* u = std::get_if<uint64_t>(v)) return static_cast<int64_t>(*u);
    return 0;
}

// The mirror of Int: the unsigned alternative is taken as it is and a signed one is cast, so a
// stored -1 reads as 18446744073709551615.
uint64_t Args::UInt(std::string_view key) const {
    const Value* v = find(key);
    if (v == nullptr) return 0;
    if (const auto* u = std::get_if<uint64_t>(v)) return *u;
    if (const auto* i = std::get_if<int64_t>(v)) return static_cast<uint64_t>(*i);
    return 0;
}

// Accepts integers too, so a coordinate stored as the int64_t 3 reads as 3.0 and not as 0.
// Integers beyond 2^53 may lose their low digits in the conversion.
double Args::Num(std::string_view key) const {
    const Value* v = find(key);
    if (v == nullptr) return 0;
    if (const auto* d = std::get_if<double>(v)) return *d;
    if (const auto* i = std::get_if<int64_t>(v)) return static_cast<double>(*i);
    if (const auto* u = std::get_if<uint64_t>(v)) return static_cast<double>(*u);
    return 0;
}

// Returns a copy, so the result outlives the record. A number is not formatted as text: a key
// holding 7 reads as the empty string, like an absent one.
std::string Args::Str(std::string_view key) const {
    const Value* v = find(key);
    if (v == nullptr) return {};
    if (const auto* s = std::get_if<std::string>(v)) return *s;
    return {};
}

// Compares names exactly, case included, and the first match wins. The result is null for an
// unknown name, so callers must test it before use.
const RecordDef* FindRecord(std::string_view name) {
    for (const auto& r : Records())
        if (r.Name == name) return &r;
    return nullptr;
}

namespace {

// A bridge failure becomes an ordinary result with IsError set and the error's message as its
// text. Handlers therefore return in the same way on success and on failure.
ToolResult text(const Text& t) { return t ? ToolResult::TextResult(*t) : ToolResult::ErrorResult(t.error()); }

// Keeps the low 32 bits only, so 4294967297 reads as tower 1. An omitted tower_id gives 0.
uint32_t tower(const Args& a) { return static_cast<uint32_t>(a.UInt("tower_id")); }

// The name takes no part in dispatch, which goes by position. It is there so that HandlerFor can
// compare each row with the catalogue.
struct namedHandler {
    std::string_view name;
    Handler h;
};

// In catalogue order; the table is checked against the catalogue on first use.
const namedHandler handlers[] = {
    {"screenshot", screenshotTool},
    {"get_state",
     [](const Context& c, const Args& a, Bridge& b) {
         // Zero is what an omitted max_enemies reads as, so zero and negative values both select
         // the default of 50; a request for 3 passes 3.
         int64_t max = a.Int("max_enemies");
         return text(b.StateJSON(c, a.Bool("include_enemies"), max <= 0 ? 50 : max));
     }},
    {"get_audio_state", [](const Context& c, const Args&, Bridge& b) { return text(b.AudioStateJSON(c)); }},
    {"set_audio_track",
     [](const Context& c, const Args& a, Bridge& b) {
         // The optionals stay empty unless the key was sent. This keeps "leave it alone" apart
         // from a real position of 0 or a real paused = false, which plain Num and Bool would
         // merge.
         std::optional<double> pos;
         std::optional<bool> paused;
         if (a.Has("position_sec")) pos = a.Num("position_sec");
         if (a.Has("paused")) paused = a.Bool("paused");
         return text(b.SetAudioTrack(c, a.Str("track"), pos, paused));
     }},
    {"set_clean_capture",
     [](const Context& c, const Args& a, Bridge& b) { return text(b.SetCleanCapture(c, a.Bool("enabled"))); }},
    {"set_capture_mode",
     [](const Context& c, const Args& a, Bridge& b) { return text(b.SetCaptureMode(c, a.Bool("enabled"))); }},
    {"show_transmission",
     [](const Context& c, const Args& a, Bridge& b) {
         // An omitted text_override and an empty one both reach the bridge as an empty string.
         return text(b.ShowTransmission(c, a.Str("id"), a.Str("text_override")));
     }},
    {"get_spectrogram", spectrogramTool},
    {"capture_burst", captureBurstTool},
    {"scroll",
     [](const Context& c, const Args& a, Bridge& b) {
         return text(b.Scroll(c, a.Num("x"), a.Num("y"), a.Num("dx"), a.Num("dy")));
     }},
    {"mouse_down",
     [](const Context& c, const Args& a, Bridge& b) {
         return text(b.MouseDown(c, a.Num("x"), a.Num("y"), a.Str("button")));
     }},
    {"mouse_up", [](const Context& c, const Args& a, Bridge& b) { return text(b.MouseUp(c, a.Str("button"))); }},
    {"key_down", [](const Context& c, const Args& a, Bridge& b) { return text(b.KeyDown(c, a.Str("key"))); }},
    {"key_up", [](const Context& c, const Args& a, Bridge& b) { return text(b.KeyUp(c, a.Str("key"))); }},
    {"type_text", [](const Context& c, const Args& a, Bridge& b) { return text(b.TypeText(c, a.Str("text"))); }},
    {"gamepad_input",
     [](const Context& c, const Args& a, Bridge& b) {
         return text(b.GamepadInput(c, a.Str("control"), a.Num("value")));
     }},
    {"load_scenario",
     [](const Context& c, const Args& a, Bridge& b) {
         // An omitted seed arrives as 0, so the bridge cannot tell it from a seed of 0 that was
         // asked for.
         return text(b.LoadScenario(c, a.Str("id"), a.Int("seed"), a.Bool("start_frozen")));
     }},
    {"list_replays", [](const Context& c, const Args&, Bridge& b) { return text(b.ListReplays(c)); }},
    {"load_replay", [](const Context& c, const Args& a, Bridge& b) { return text(b.LoadReplay(c, a.Str("file"))); }},
    {"get_replay_status", [](const Context& c, const Args&, Bridge& b) { return text(b.ReplayStatus(c)); }},
    {"get_state_digest", [](const Context& c, const Args&, Bridge& b) { return text(b.StateDigest(c)); }},
    {"get_state_digest_rows", [](const Context& c, const Args&, Bridge& b) { return text(b.StateDigestRows(c)); }},
    {"rogue_choose", [](const Context& c, const Args& a, Bridge& b) { return text(b.RogueChoose(c, a.Int("index"))); }},
    {"rogue_shop_buy",
     [](const Context& c, const Args& a, Bridge& b) { return text(b.RogueShopBuy(c, a.Int("index"))); }},
    {"rogue_reroll", [](const Context& c, const Args&, Bridge& b) { return text(b.RogueReroll(c)); }},
    {"resolve_blocker",
     [](const Context& c, const Args& a, Bridge& b) {
         return text(b.ResolveBlocker(c, a.Str("id"), a.Str("choice")));
     }},
    {"start_combat_trace",
     [](const Context& c, const Args& a, Bridge& b) { return text(b.StartCombatTrace(c, tower(a), a.UInt("enemy_id"))); }},
    {"stop_combat_trace", [](const Context& c, const Args&, Bridge& b) { return text(b.StopCombatTrace(c)); }},
    {"get_combat_trace",
     [](const Context& c, const Args& a, Bridge& b) {
         return text(b.CombatTraceJSON(c, a.Int("after_seq"), a.Int("max")));
     }},
    {"inspect_tower", [](const Context& c, const Args& a, Bridge& b) { return text(b.InspectTower(c, tower(a))); }},
    {"inspect_enemy",
     [](const Context& c, const Args& a, Bridge& b) { return text(b.InspectEnemy(c, a.UInt("enemy_id"))); }},
    {"checkpoint_profile", [](const Context& c, const Args&, Bridge& b) { return text(b.CheckpointProfile(c)); }},
    {"get_profile_diff", [](const Context& c, const Args&, Bridge& b) { return text(b.ProfileDiffJSON(c)); }},
    {"get_catalog",
     [](const Context& c, const Args& a, Bridge& b) { return text(b.CatalogJSON(c, a.Str("kind"), a.Str("id"))); }},
    {"load_profile_fixture",
     [](const Context& c, const Args& a, Bridge& b) { return text(b.LoadProfileFixture(c, a.Str("fixture"))); }},
    {"get_skills", [](const Context& c, const Args& a, Bridge& b) { return text(b.SkillsJSON(c, a.Str("tower_id"))); }},
    {"buy_skill",
     [](const Context& c, const Args& a, Bridge& b) {
         // Here tower_id is text, as in get_skills and place_tower. The tools that use tower()
         // read a number under the same key, and tower() would give 0 for a string.
         return text(b.BuySkill(c, a.Str("tower_id"), a.Str("skill_id")));
     }},
    {"get_placement_map",
     [](const Context& c, const Args& a, Bridge& b) { return text(b.PlacementMapJSON(c, a.Num("cell_size"))); }},
    {"get_ui", [](const Context& c, const Args&, Bridge& b) { return text(b.UIState(c)); }},
    {"get_events",
     [](const Context& c, const Args& a, Bridge& b) {
         // Unlike max_enemies in get_state, nothing is defaulted here: omitted numbers reach the
         // bridge as 0.
         return text(b.Events(c, a.Int("since_tick"), a.Int("after_seq"), a.Int("max"), a.Bool("include_sfx")));
     }},
    {"get_perf", [](const Context& c, const Args&, Bridge& b) { return text(b.Perf(c)); }},
    {"export_replay",
     [](const Context& c, const Args& a, Bridge& b) { return text(b.ExportReplay(c, a.Str("filename"))); }},
    {"get_save_summary", [](const Context& c, const Args&, Bridge& b) { return text(b.SaveSummaryJSON(c)); }},
    {"exec_console",
     [](const Context& c, const Args& a, Bridge& b) { return text(b.ExecConsole(c, a.Str("command"))); }},
    {"place_tower",
     [](const Context& c, const Args& a, Bridge& b) {
         return text(b.PlaceTower(c, a.Str("tower_id"), a.Num("x"), a.Num("y")));
     }},
    {"upgrade_tower", [](const Context& c, const Args& a, Bridge& b) { return text(b.UpgradeTower(c, tower(a))); }},
    {"activate_ultimate",
     [](const Context& c, const Args& a, Bridge& b) { return text(b.ActivateUltimate(c, tower(a))); }},
    {"undo_tower", [](const Context& c, const Args&, Bridge& b) { return text(b.UndoTower(c)); }},
    {"sell_tower", [](const Context& c, const Args& a, Bridge& b) { return text(b.SellTower(c, tower(a))); }},
    {"start_wave", [](const Context& c, const Args&, Bridge& b) { return text(b.StartWave(c)); }},
    {"set_game_speed",
     [](const Context& c, const Args& a, Bridge& b) { return text(b.SetGameSpeed(c, a.Int("index"))); }},
    {"set_time_mode",
     [](const Context& c, const Args& a, Bridge& b) {
         // The match is exact and case-sensitive. "Frozen" or an omitted mode ends in the error
         // below and the bridge is not called.
         std::string m = a.Str("mode");
         if (m == "frozen") return text(b.SetTimeMode(c, true));
         if (m == "realtime") return text(b.SetTimeMode(c, false));
         return ToolResult::ErrorResult(Errorf("mode must be 'frozen' or 'realtime', got %q", m));
     }},
    {"press_continue", [](const Context& c, const Args&, Bridge& b) { return text(b.PressContinue(c)); }},
    {"step_ticks", [](const Context& c, const Args& a, Bridge& b) { return text(b.StepTicks(c, a.Int("ticks"))); }},
    {"advance_until",
     [](const Context& c, const Args& a, Bridge& b) {
         return text(b.AdvanceUntil(c, a.Str("condition"), a.Int("max_ticks")));
     }},
    {"activate_aria", [](const Context& c, const Args& a, Bridge& b) { return text(b.ActivateARIA(c, a.Int("slot"))); }},
    {"aria_target",
     [](const Context& c, const Args& a, Bridge& b) { return text(b.AriaTarget(c, a.Num("x"), a.Num("y"))); }},
    {"activate_reprise", [](const Context& c, const Args&, Bridge& b) { return text(b.ActivateReprise(c)); }},
    {"cycle_tower_mode",
     [](const Context& c, const Args& a, Bridge& b) { return text(b.CycleTowerMode(c, tower(a))); }},
    {"set_targeting_mode",
     [](const Context& c, const Args& a, Bridge& b) {
         return text(b.SetTargeting(c, tower(a), a.Str("mode"), a.Int("filter")));
     }},
    {"set_paused", [](const Context& c, const Args& a, Bridge& b) { return text(b.SetPaused(c, a.Bool("paused"))); }},
    {"rogue_enter_node",
     [](const Context& c, const Args& a, Bridge& b) { return text(b.RogueEnterNode(c, a.Int("node_id"))); }},
    {"click",
     [](const Context& c, const Args& a, Bridge& b) {
         return text(b.Click(c, a.Num("x"), a.Num("y"), a.Str("button")));
     }},
    {"move_cursor",
     [](const Context& c, const Args& a, Bridge& b) {
         return text(b.MoveCursor(c, a.Num("x"), a.Num("y"), a.Int("ticks")));
     }},
    {"press_key", [](const Context& c, const Args& a, Bridge& b) { return text(b.PressKey(c, a.Str("key"))); }},
    {"load_level",
     [](const Context& c, const Args& a, Bridge& b) {
         // Two copies: d is lowered for matching, while raw keeps the caller's spelling for the
         // error message.
         std::string raw = a.Str("difficulty"), d = raw;
         // The lambda takes unsigned char because std::tolower is undefined for negative values,
         // which plain char can hold for non-ASCII bytes.
         std::transform(d.begin(), d.end(), d.begin(), [](unsigned char ch) { return std::tolower(ch); });
         int64_t diff = 0;
         // Empty text must be tested for, because the default is normal (1) and not the zero
         // value, which means easy. So "" gives 1, "EASY" gives 0 and "Extreme" gives 3.
         if (d.empty() || d == "normal") diff = 1;
         else if (d == "easy") diff = 0;
         else if (d == "hard") diff = 2;
         else if (d == "extreme") diff = 3;
         else return ToolResult::ErrorResult(Errorf("difficulty must be easy, normal, hard, or extreme; got %q", raw));
         // -1 stands for "not given", so that an explicit 0 still gets through as 0. A caller who
         // sends -1 gets the same effect as one who omits the field; lives works the same way.
         int64_t currency = a.Has("currency") ? a.Int("currency") : -1;
         int64_t lives = a.Has("lives") ? a.Int("lives") : -1;
         // play_intro is inverted on its way to the bridge, so omitting it passes true in that
         // position. The run of adjacent integers and flags is matched by position alone, and the
         // compiler would not notice two of them swapped.
         return text(b.LoadLevel(c, a.Int("level"), a.Str("mode"), a.Int("seed"), currency, lives, a.Int("start_wave"),
                                 diff, !a.Bool("play_intro"), a.Bool("record_stats"), a.Bool("start_frozen")));
     }},
};

}  // namespace

// Picks the handler by position, so the index must come from the catalogue and be below its size;
// it is not range-checked here. The first call also verifies the whole table, and a mismatch
// panics before any handler is returned.
Handler HandlerFor(size_t toolIndex) {
    // Initialising a function-local static runs the check once, even when several threads make the
    // first call together: the others wait until it is done.
    static const bool checked = [] {
        const auto& tools = Tools();
        // The sizes are compared first so that the loop's index stays inside both tables.
        if (std::size(handlers) != tools.size()) panicf("devmcp: %d handlers for %d tools", std::size(handlers), tools.size());
        // Comparing name by name catches what the count cannot. If two rows such as key_down and
        // key_up were swapped, the sizes would still agree but each call would run the other tool.
        for (size_t i = 0; i < tools.size(); ++i)
            if (handlers[i].name != tools[i].Name) panicf("devmcp: handler %d is %s, not %s", i, handlers[i].name, tools[i].Name);
        return true;
    }();
    (void)checked;
    return handlers[toolIndex].h;
}

}  // namespace hw::devmcp
