/*
 * Turns a fixed table of default controls into the forms the rest of the program uses: definitions
 * for display, name-based data that can be saved, and key and button codes for polling. The row
 * number in the table is the action's value, so lookups by action are plain indexing. Saved data
 * flows through MergeDefaults, which fills in absent actions, and then Resolve, which translates
 * names into codes and falls back to the same table. Keys and buttons may be shared between
 * actions, as KeyS is by "sell" and "nav_down", and nothing here rejects such overlaps.
 */
#include <unordered_map>

#include "fork/drovik/internal/ui/input.hpp"
#include "fork/drovik/keys.hpp"
#include "internal/input/actions.hpp"

namespace hw::input {
namespace {

using namespace drovik;

// Negative because 0 is taken: button 0 is "A", and key codes are counted from 0 as well.
constexpr int none = -1;

// One row per action, placed at the index equal to its GameAction value; moving a row without the
// enumeration gives an action another one's controls. The name is the key under which a binding is
// stored, so renaming it orphans entries saved under the old one.
struct actionRow {
    std::string_view name, display;
    ActionCategory category;
    int keys[2];  // none for an unused slot
    StandardButton button;
    StandardButton modifier;  // none without one
};

// Every action has a default button; the combinations hold "LB", except the
// two versus ones, which hold "RB".
constexpr actionRow actionTable[ActionCount] = {
    {"pause", "Pause", CategoryGameplay, {KeyP, none}, ButtonStart, none},
    {"start_wave", "Start Wave", CategoryGameplay, {KeySpace, none}, ButtonBack, none},
    {"speed_up", "Speed Up", CategoryGameplay, {KeyEqual, none}, ButtonRT, none},
    {"speed_down", "Speed Down", CategoryGameplay, {KeyMinus, none}, ButtonLT, none},
    {"upgrade", "Upgrade", CategoryGameplay, {KeyU, none}, ButtonX, none},
    {"sell", "Sell", CategoryGameplay, {KeyS, none}, ButtonY, none},
    {"ultimate", "Ultimate", CategoryGameplay, {KeyX, none}, ButtonR3, none},
    {"undo_tower", "Undo Tower", CategoryGameplay, {KeyZ, none}, ButtonB, ButtonLB},
    {"cycle_mode", "Cycle Mode", CategoryGameplay, {KeyM, none}, ButtonL3, none},
    {"next_tower", "Next Tower", CategoryGameplay, {none, none}, ButtonRB, none},
    {"prev_tower", "Prev Tower", CategoryGameplay, {none, none}, ButtonLB, none},
    {"select_same", "Select Same Type", CategoryGameplay, {none, none}, ButtonX, ButtonLB},
    {"aria_1", "ARIA 1 (Q)", CategoryGameplay, {KeyQ, none}, ButtonDUp, none},
    {"aria_2", "ARIA 2 (W)", CategoryGameplay, {KeyW, none}, ButtonDRight, none},
    {"aria_3", "ARIA 3 (E)", CategoryGameplay, {KeyE, none}, ButtonDDown, none},
    {"aria_4", "ARIA 4 (R)", CategoryGameplay, {KeyR, none}, ButtonDLeft, none},
    {"reprise", "Reprise", CategoryGameplay, {KeyT, none}, ButtonA, ButtonLB},
    {"target_mode", "Target Mode", CategoryGameplay, {KeyY, none}, ButtonY, ButtonLB},
    {"confirm", "Confirm", CategoryNavigation, {KeyEnter, KeySpace}, ButtonA, none},
    {"cancel", "Cancel / Back", CategoryNavigation, {KeyEscape, none}, ButtonB, none},
    {"nav_up", "Nav Up", CategoryNavigation, {KeyArrowUp, KeyW}, ButtonDUp, none},
    {"nav_down", "Nav Down", CategoryNavigation, {KeyArrowDown, KeyS}, ButtonDDown, none},
    {"nav_left", "Nav Left", CategoryNavigation, {KeyArrowLeft, KeyA}, ButtonDLeft, none},
    {"nav_right", "Nav Right", CategoryNavigation, {KeyArrowRight, KeyD}, ButtonDRight, none},
    {"tab_next", "Tab Next (Group)", CategoryNavigation, {KeyTab, none}, ButtonRB, none},
    {"tab_prev", "Tab Prev (Group)", CategoryNavigation, {none, none}, ButtonLB, none},
    {"subtab_next", "Sub-Tab Next", CategoryNavigation, {KeyPeriod, none}, ButtonRT, none},
    {"subtab_prev", "Sub-Tab Prev", CategoryNavigation, {KeyComma, none}, ButtonLT, none},
    {"opponent_peek", "Peek at Opponent", CategoryGameplay, {KeyV, none}, ButtonR3, ButtonLB},
    {"toggle_split_view", "Toggle Split View", CategoryGameplay, {KeyB, none}, ButtonStart, ButtonLB},
    {"coop_ping", "DUET Ping", CategoryGameplay, {KeyG, none}, ButtonL3, ButtonLB},
    {"coop_transfer", "DUET Transfer / Accept", CategoryGameplay, {KeyF, none}, ButtonDLeft, ButtonLB},
    {"coop_unison", "DUET Unison / Accept", CategoryGameplay, {KeyC, none}, ButtonDRight, ButtonLB},
    {"versus_rush", "VS Rush", CategoryGameplay, {KeyG, none}, ButtonX, ButtonRB},
    {"versus_fermata", "VS Fermata", CategoryGameplay, {KeyF, none}, ButtonY, ButtonRB},
    {"toggle_opponent_pip", "Show / Hide Opponent PiP", CategoryGameplay, {KeyH, none}, ButtonBack, ButtonLB},
    {"coop_routes", "DUET Routes / Forecast", CategoryGameplay, {KeyO, none}, ButtonDDown, ButtonLB},
};

// Indexed by StandardButton and searched by ParseButtonName, so position carries the meaning: "LB"
// is 4 and "DRight" is 15. Bindings hold these spellings, and a changed one no longer parses from
// existing data.
constexpr std::string_view buttonNames[16] = {"A",    "B",     "X",  "Y",  "LB",  "RB",    "LT",    "RT",
                                              "Back", "Start", "L3", "R3", "DUp", "DDown", "DLeft", "DRight"};

// Drops unused slots, so "confirm" yields two codes, "pause" one and "next_tower" an empty list.
std::vector<int> defaultKeys(const actionRow& r) {
    std::vector<int> keys;
    for (int k : r.keys)
        if (k != none) keys.push_back(k);
    return keys;
}

ResolvedBinding defaultBinding(const actionRow& r) {
    ResolvedBinding b;
    b.Keys = defaultKeys(r);
    b.Button = r.button;
    b.ButtonValid = true;
    b.ModifierValid = r.modifier != none;
    // Without a modifier the field is 0, which is also the number of "A"; callers have to test
    // ModifierValid before reading it.
    b.Modifier = b.ModifierValid ? r.modifier : 0;
    return b;
}

// The name-based twin of defaultBinding: feeding its result through Resolve looks the same names
// up again.
BindingEntry defaultEntry(const actionRow& r) {
    BindingEntry e;
    std::vector<std::string> names;
    for (int k : defaultKeys(r)) names.emplace_back(ui::KeyPublicName(k));
    // An action without default keys leaves Keys unset instead of storing an empty list; Resolve
    // yields no keys in both cases.
    if (!names.empty()) e.Keys = std::move(names);
    e.Button = ButtonBindingName(r.button);
    if (r.modifier != none) e.Modifier = ButtonBindingName(r.modifier);
    return e;
}

// Engine key name to key code, built once on the first resolution and never
// changed afterwards.
const std::unordered_map<std::string_view, int>& keyNameMap() {
    // The map keys are views, so the text behind KeyPublicName must last as long as the map, which
    // lives until the program ends.
    static const std::unordered_map<std::string_view, int> m = [] {
        std::unordered_map<std::string_view, int> out;
        out.reserve(128);
        for (int k = 0; k < ui::KeyCount; k++) {
            std::string_view n = ui::KeyPublicName(k);
            // Codes with an empty name or one starting with "Key(" get no entry, so a binding
            // cannot refer to them by name.
            if (n.empty() || n.starts_with("Key(")) continue;
            // emplace keeps the first entry, so if two codes shared a name the lower code would
            // win.
            out.emplace(n, k);
        }
        return out;
    }();
    return m;
}

}  // namespace

ActionDef GetActionDef(GameAction a) {
    // An action outside 0 to ActionCount - 1 gets an empty definition instead of reading past the
    // table.
    if (a < 0 || a >= ActionCount) return {};
    const actionRow& r = actionTable[a];
    ResolvedBinding d = defaultBinding(r);
    return ActionDef{std::string(r.name), std::string(r.display), r.category,      std::move(d.Keys),
                     d.Button,            d.ButtonValid,          d.Modifier,      d.ModifierValid};
}

// Scans in table order, so the result follows the action values.
std::vector<GameAction> ActionsForCategory(ActionCategory c) {
    std::vector<GameAction> out;
    for (GameAction a = 0; a < ActionCount; a++)
        if (actionTable[a].category == c) out.push_back(a);
    return out;
}

// Anything outside 0 to 15, including none, gives an empty name, which Resolve takes as no button.
std::string_view ButtonBindingName(StandardButton b) { return b >= 0 && b < 16 ? buttonNames[b] : ""; }

// The match is exact and case-sensitive: "LB" gives 4, while "lb" and an empty string give no
// value.
std::optional<StandardButton> ParseButtonName(std::string_view name) {
    for (StandardButton b = 0; b < 16; b++)
        if (buttonNames[b] == name) return b;
    return std::nullopt;
}

BindingData DefaultBindings() {
    BindingData d;
    // Creates the empty map inside the optional; the calls below need it to exist.
    d.emplace();
    d->reserve(ActionCount);
    for (const actionRow& r : actionTable) d->emplace(std::string(r.name), defaultEntry(r));
    return d;
}

BindingData MergeDefaults(BindingData data) {
    // No data at all is the same as an empty set of bindings: each action gets its default.
    if (!data) return DefaultBindings();
    for (const actionRow& r : actionTable) {
        std::string name(r.name);
        // Tests for the name alone, so an existing entry stays as it is, even a null one, which
        // Resolve later replaces with the default. Entries under names the table lacks are kept
        // too.
        if (!data->contains(name)) data->emplace(std::move(name), defaultEntry(r));
    }
    return data;
}

// Produces one binding per action, indexed by action. For example, a saved "undo_tower" with
// Button "X" and neither Keys nor Modifier resolves to button 2 alone; the default KeyZ and "LB"
// are not mixed in.
ResolvedBindings Resolve(const BindingData& data) {
    ResolvedBindings out;
    for (int a = 0; a < ActionCount; a++) {
        const actionRow& r = actionTable[a];
        // Points into data, which outlives the loop; null means that the table row applies.
        const BindingEntry* e = nullptr;
        if (data) {
            auto it = data->find(std::string(r.name));
            // A null entry in the file reads like a missing one: the defaults.
            if (it != data->end() && it->second) e = &*it->second;
        }
        if (!e) {
            out[a] = defaultBinding(r);
            continue;
        }
        // A saved entry replaces the default completely; names the engine
        // does not know are dropped.
        ResolvedBinding b;
        if (e->Keys) {
            const auto& names = keyNameMap();
            for (const std::string& n : *e->Keys) {
                // Keys keep their saved order, and a name listed twice is added twice.
                if (auto it = names.find(n); it != names.end()) b.Keys.push_back(it->second);
            }
        }
        if (!e->Button.empty()) {
            // An unknown button name leaves the button unset while the entry's keys still count;
            // the modifier below is handled the same way.
            if (auto p = ParseButtonName(e->Button)) {
                b.Button = *p;
                b.ButtonValid = true;
            }
        }
        if (!e->Modifier.empty()) {
            if (auto p = ParseButtonName(e->Modifier)) {
                b.Modifier = *p;
                b.ModifierValid = true;
            }
        }
        out[a] = std::move(b);
    }
    return out;
}

}  // namespace hw::input
