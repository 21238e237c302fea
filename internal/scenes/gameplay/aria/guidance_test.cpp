/*
 * Checks the words that guide the player: ability and reprise tooltips, the aiming hint panel,
 * gamepad labels, and narrative text with input placeholders. The tests feed fixed state into the
 * functions that build the copy and compare the resulting strings. Those that depend on the input
 * device install a padInput in a headless encounter and vary its fields, along with the screen
 * class and the keyboardHints flag reached through SceneDoor. Rows of a table share an output
 * buffer or an encounter, so a row has to set whatever it depends on, and a builder has to replace
 * what the row before it left behind.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <sstream>
#include <string>
#include <vector>

#include "internal/data/aria_onboarding.hpp"
#include "internal/data/narrative.hpp"
#include "internal/data/star_upgrades.hpp"
#include "internal/scenes/gameplay/aria/aria.hpp"
#include "internal/scenes/gameplay/aria/deck.hpp"
#include "internal/scenes/gameplay/aria/highlight.hpp"
#include "internal/scenes/gameplay/aria/tooltips.hpp"
#include "internal/scenes/gameplay/aria/transmissions.hpp"
#include "internal/scenes/gameplay/headless.hpp"
#include "internal/scenes/gameplay/reprise/state.hpp"
#include "internal/scenes/gameplay/scene.hpp"

namespace hw::gameplay {
namespace {

using AT = data::ARIAAbilityType;

// Copies the shown lines into owned strings, so one EXPECT_EQ compares both the number of lines
// and their text and prints both lists on a mismatch.
std::vector<std::string> linesOf(const ariaTooltipCopy& c) { return {c.shown().begin(), c.shown().end()}; }

// Each hand-made definition sets just the fields that one formatting rule reads. The rows that use
// them pass AT::None as the slot's type, and their expected lines hold no "Cast:" or "Use:" part;
// only the Da Capo row expects those, taken from its onboarding record.
TEST(AriaTooltip, AbilityLines) {
    headlessEncounter enc;  // the content tables
    const data::ARIAOnboardingDef* dc = data::GetARIAOnboarding(AT::DaCapo);
    ASSERT_NE(dc, nullptr);
    // Copied by value, because the case table below keeps a pointer to it and the copy lives as
    // long as the test.
    const data::StarUpgradeDef dc1 = *data::GetStarUpgrade("star_dc_1");
    const data::StarUpgradeDef bare{.Name = "Bare", .Description = "", .AbilityType = AT(3), .Cooldown = 45};
    // The duration 6.9 must print as "6s": it is cut to whole seconds, not rounded. The damage of
    // 250 is expected as "5.0% max HP/s", while the strike row below reaches the same 5.0% from a
    // fraction of 0.05, so both scales have to be handled.
    const data::StarUpgradeDef dot{.Name = "Dot", .Description = "d", .AbilityType = AT(2), .Damage = 250,
                                    .Duration = 6.9, .Cooldown = 30, .MutationID = "x"};
    // BonusDmgPct is read according to the mutation. Here 0.25 becomes the execute threshold
    // "Exec: 25% HP"; in the next definition 0.3 becomes "+30% dmg taken".
    const data::StarUpgradeDef strike{.Name = "Strike", .Description = "d", .AbilityType = AT(1), .Damage = 0.05,
                                       .Cooldown = 12, .BonusDmgPct = 0.25, .MutationID = "fortissimo_strike"};
    // Damage is a speed factor for this mutation, so 1.5 prints as "enemy speed x1.5" and not as a
    // share of max HP.
    const data::StarUpgradeDef chaos{.Name = "Chaos", .Description = "d", .AbilityType = AT(2), .Damage = 1.5,
                                      .Cooldown = 20, .BurnDPS = 50, .BonusDmgPct = 0.3, .MutationID = "cacophony"};
    // Damage is set to 250 on purpose although the expected line has no damage part: type 3 has to
    // drop it. The stun of 2.7 is cut to "2s", and the two buff factors keep two decimals, so 1.3
    // prints as "x1.30".
    const data::StarUpgradeDef buffs{.Name = "Buffs", .Description = "d", .AbilityType = AT(3), .Damage = 250,
                                      .Cooldown = 40, .BuffDamage = 1.3, .BuffRate = 1.25, .LivesGain = 2,
                                      .CurrGain = 50, .StunDur = 2.7};
    // The want list is the complete tooltip body in display order, so an extra, missing or
    // reordered line fails the row.
    struct Case {
        const char* name;
        ARIAAbility slot;
        std::vector<std::string> want;
    };
    const std::string cast = "Cast: " + dc->CastLabel, use = "Use: " + dc->UseCase;
    const Case cases[] = {
        {"da capo", {AT::DaCapo, &dc1, 0, 0},
         {dc1.Description, cast, "CD: 45s  |  Dur: 5s", "Slow: 20% / 2.0s", use}},
        {"no row, no effect", {AT::None, &bare, 0, 0}, {"", "CD: 45s"}},
        {"damage over time, whole duration", {AT::None, &dot, 0, 0}, {"d", "CD: 30s  |  Dur: 6s", "Dmg: 5.0% max HP/s"}},
        {"fraction damage and execute", {AT::None, &strike, 0, 0}, {"d", "CD: 12s", "Dmg: 5.0% max HP  |  Exec: 25% HP"}},
        {"chaos before the rest", {AT::None, &chaos, 0, 0},
         {"d", "CD: 20s", "Chaos: enemy speed x1.5  |  Burn: 2.0%/s  |  +30% dmg taken"}},
        {"no damage part for type 3", {AT::None, &buffs, 0, 0},
         {"d", "CD: 40s", "Stun: 2s  |  +2 lives  |  +50 currency  |  Dmg x1.30  |  Rate x1.25"}},
    };
    // One copy object serves all rows. Lines left from a longer tooltip, such as the first row's
    // five, would show up in the shorter rows after it if the builder did not reset the count.
    ariaTooltipCopy c;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        buildARIATooltipCopy(k.slot, c);
        EXPECT_EQ(c.title, k.slot.Def->Name);
        EXPECT_EQ(linesOf(c), k.want);
    }

    // A plain Dissonance counts charges instead of a cooldown.
    const data::StarUpgradeDef dis1 = *data::GetStarUpgrade("star_dis_1");
    // The last number in the slot is the charges left: 2 here gives "Charges: 2/3".
    buildARIATooltipCopy({AT::Dissonance, &dis1, 0, 2}, c);
    ASSERT_GE(c.count, 3u);
    EXPECT_EQ(c.lines[2], "Charges: 2/3  |  Permanent");
    EXPECT_EQ(c.lines[3], "Dmg: 1.0% max HP/s  |  Slow: 40% / 1.5s");
}

// The rewind of 6.5 is cut to "6s", while the running cooldown of 12.34 keeps one decimal as
// "12.3s". The last line depends on state: a running cooldown shows the time left, no uses left
// shows that, and otherwise the ability is ready.
TEST(AriaTooltip, RepriseLines) {
    struct Case {
        const char* name;
        int64_t tier, uses;
        double cooldown;
        std::string mutation, title, last;
    };
    // Tier 0 shows the bare title without a "T" suffix, and a mutation name replaces the whole
    // title, tier included.
    const Case cases[] = {
        {"cooling", 2, 1, 12.34, "", "REPRISE T2", "Cooldown: 12.3s"},
        {"ready", 1, 1, 0, "", "REPRISE T1", "READY (T)"},
        {"spent", 0, 0, 0, "", "REPRISE", "No uses remaining"},
        {"variant", 3, 2, 0, "Da Segno", "Da Segno", "READY (T)"},
    };
    ariaTooltipCopy c;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        RepriseState r;
        r.Tier = k.tier, r.UsesRemaining = k.uses, r.Cooldown = k.cooldown;
        r.RewindDuration = 6.5, r.MaxCooldown = 90, r.NumCorruptions = 2;
        r.MutationName = k.mutation;
        if (!k.mutation.empty()) r.MutationDesc = "Rewinds further";
        buildRepriseTooltipCopy(r, c);
        EXPECT_EQ(c.title, k.title);
        // A fatal assertion, so the indexed reads below run only when all four lines were built.
        ASSERT_EQ(c.count, 4u);
        EXPECT_EQ(c.lines[0], k.mutation.empty() ? "Rewind time to undo mistakes" : "Rewinds further");
        EXPECT_EQ(c.lines[1], "Rewind: 6s  |  CD: 90s");
        EXPECT_EQ(c.lines[2], "Corrupts: 2 tower(s)  |  Uses: " + std::to_string(k.uses) + " remaining");
        EXPECT_EQ(c.lines[3], k.last);
    }
}

// The input view a pad may stand behind: its cursor and its button names.
class padInput final : public InputView, public padButtonNames, public keyActivity {
public:
    bool cursor = false, key = false, click = false;
    int64_t touches = 0;
    // These are views, so the text assigned to them must outlive the pad's use; the tests assign
    // string literals or views held in their case tables.
    std::string_view label, upgradeKeys;
    bool Focused() override { return true; }
    bool ActionPressed(std::string_view) override { return false; }
    bool AnyKeyJustPressed() override { return key; }
    bool MouseJustPressed() override { return click; }
    int64_t TouchCount() override { return touches; }
    bool VirtualCursorActive() override { return cursor; }
    // Only "confirm" has a pad label and only "upgrade" has key names, which lets a test reach the
    // fallback path by asking for another action.
    std::string_view PadButtonLabel(std::string_view a) override { return a == "confirm" ? label : ""; }
    std::string_view ActionKeyLabel(std::string_view a) override { return a == "upgrade" ? upgradeKeys : ""; }
};

// Slot 1 is put into aiming, and the after-use hint is filled in as well, so the rows also show
// that the aiming copy takes precedence over it.
TEST(AriaHintPanel, AimingCopyByDevice) {
    headlessEncounter enc;
    padInput pad;
    // The scene receives only a pointer. The pad is a local that has to stay alive while the scene
    // can still ask it for input.
    enc.scene.SetInput(&pad);
    ariaState& a = SceneDoor::ariaRun(enc.scene).aria;
    a.abilities[1] = {AT::DaCapo, data::GetStarUpgrade("star_dc_1"), 0, 0};
    a.targetingSlot = 1;
    a.hintTitle = "Fermata", a.hintText = "All stopped.";
    const std::string use = " " + data::GetARIAOnboarding(AT::DaCapo)->UseCase;
    struct Case {
        const char* name;
        int64_t screenClass;
        bool cursor;
        std::string_view label;
        std::string want;
    };
    // The last row has both a pad cursor and screen class 2 and still expects "Tap": in this panel
    // the phone wording outranks the pad. The third row has no label, so the name in brackets
    // falls back to CONFIRM.
    const Case cases[] = {
        {"keyboard and mouse", 0, false, "A", "DA CAPO: Click a ground path to place the gate." + use},
        {"pad cursor", 0, true, "A", "DA CAPO: Aim and press [A] on a ground path to place the gate." + use},
        {"pad without a button", 0, true, "", "DA CAPO: Aim and press [CONFIRM] on a ground path to place the gate." + use},
        {"phone has no Click", 2, true, "A", "DA CAPO: Tap a ground path to place the gate." + use},
    };
    std::string buf;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        pad.cursor = c.cursor, pad.label = c.label;
        auto [title, text] = ariaHintPanelCopy(enc.scene, c.screenClass, buf);
        EXPECT_EQ(title, "Da Capo");
        EXPECT_EQ(text, c.want);
    }
    // No targeting, or a slot without its record: the after-use hint.
    a.targetingSlot = -1;
    // With targetingSlot at -1 the panel must not index the ability array at all; it returns the
    // stored hint.
    EXPECT_EQ(ariaHintPanelCopy(enc.scene, 0, buf).second, "All stopped.");
    a.targetingSlot = 1, a.abilities[1].Def = nullptr;
    EXPECT_EQ(ariaHintPanelCopy(enc.scene, 0, buf).first, "Fermata");
}

TEST(AriaHintPanel, GamepadLabelOrFallback) {
    headlessEncounter enc;
    std::string out = "[";
    // Without an input view the label lookup finds nothing, so the fallback is appended after the
    // bracket that the caller already wrote.
    EXPECT_EQ(appendGamepadActionLabel(enc.scene, out, "confirm", "CONFIRM"), "[CONFIRM");  // no input view
    padInput pad;
    pad.label = "LB + A";  // a modifier's label comes with the button's
    enc.scene.SetInput(&pad);
    out = "[";
    EXPECT_EQ(appendGamepadActionLabel(enc.scene, out, "confirm", "CONFIRM"), "[LB + A");
    out.clear();
    // appendPadLabel adds brackets around a real label only. The pad has none for "upgrade", so
    // the fallback is used as given and must bring its own brackets.
    appendPadLabel(enc.scene, out, "upgrade", "[UPGRADE]");
    EXPECT_EQ(out, "[UPGRADE]");
}

TEST(AriaTransmissionText, PlaceholdersByDevice) {
    headlessEncounter enc;
    padInput in;
    enc.scene.SetInput(&in);
    // The last placeholder is unknown and has to pass through unchanged, which every row checks
    // with its final "[OTHER]".
    const std::string_view text = "[PLACE_ACTION] [UPGRADE_INPUT], [SPEED_CONTROL_INPUT] [OTHER]";
    struct Case {
        const char* name;
        int64_t screenClass;
        bool keyboardHints, cursor;
        std::string_view upgradeKeys;
        std::string want;
    };
    // The pad row uses screen class 2 and expects pad wording, so here an active cursor outranks
    // the small screen. The last row is class 1 with keyboardHints set, which turns a touch-sized
    // screen back to keys and mouse.
    const Case cases[] = {
        {"desktop, no bindings", 0, false, false, "", "click Press [U] or click UPGRADE, [=] and [-] [OTHER]"},
        {"desktop, bound keys", 0, false, false, "Q/E", "click Press [Q/E] or click UPGRADE, [=] and [-] [OTHER]"},
        {"pad cursor", 2, false, true, "", "press [A] Press [UPGRADE], [SPEED UP] and [SPEED DOWN] [OTHER]"},
        {"phone touch", 2, false, false, "", "tap Tap UPGRADE, the button in the top bar [OTHER]"},
        {"tablet after keys", 1, true, false, "", "click Press [U] or click UPGRADE, [=] and [-] [OTHER]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SceneDoor::host(enc.scene).screenClass = c.screenClass;
        SceneDoor::presentation(enc.scene).pause.keyboardHints = c.keyboardHints;
        in.cursor = c.cursor, in.label = "A", in.upgradeKeys = c.upgradeKeys;
        EXPECT_EQ(renderNarrativeOverlayText(enc.scene, text), c.want);
    }
}

// Every overlay body with an input placeholder reads as sentences in each
// input form: no placeholder left, no word said twice, capitals where a
// sentence starts.
TEST(AriaTransmissionText, EveryPlaceholderBodyReadsInEachInputForm) {
    headlessEncounter enc;
    padInput in;
    enc.scene.SetInput(&in);
    struct form {
        const char* name;
        int64_t screenClass;
        bool cursor;
    };
    // Class 2 appears twice, and only the cursor separates pad from touch; this holds because
    // keyboardHints is cleared for every pass below.
    const form forms[] = {{"keys and mouse", 0, false}, {"pad", 2, true}, {"touch", 2, false}};
    const std::pair<const char*, const char*> exact[] = {
        {"tutorial_clicktower", "Now click your placed tower to see its stats and options."},
        {"tutorial_upgrade", "Upgrades make a tower stronger. Press [U] or click UPGRADE while it's selected."},
        {"tutorial_select", "Pick the Pulse tower with [1] or by clicking it in the tower panel."},
    };
    for (const char* id : {"tutorial_select", "tutorial_place", "tutorial_clicktower", "tutorial_upgrade",
                           "tutorial_placesecond_postshowcase", "tutorial_drag_intro", "tutorial_drag_instruct",
                           "tutorial_earlywave", "tutorial_speed"}) {
        const data::Transmission* body = data::GetOverlayTransmission(id);
        // Stops the test if an id has no overlay body, since the next line dereferences the
        // pointer.
        ASSERT_NE(body, nullptr) << id;
        const data::Transmission& t = *body;
        for (const form& f : forms) {
            SCOPED_TRACE(std::string(t.ID) + ", " + f.name);
            SceneDoor::host(enc.scene).screenClass = f.screenClass;
            SceneDoor::presentation(enc.scene).pause.keyboardHints = false;
            in.cursor = f.cursor, in.label = "A";
            const std::string out = renderNarrativeOverlayText(enc.scene, t.Text);
            EXPECT_EQ(out.find("_INPUT]"), std::string::npos) << out;
            EXPECT_EQ(out.find("_ACTION]"), std::string::npos) << out;
            ASSERT_FALSE(out.empty());
            EXPECT_TRUE(std::isupper(static_cast<unsigned char>(out[0]))) << out;
            // Looks at the character two places after each full stop. A sentence may also open
            // with a key name such as "[U]", hence the bracket. If the text ended in ". ", the
            // index would reach the string's terminating null and the check would fail.
            for (size_t at = out.find(". "); at != std::string::npos; at = out.find(". ", at + 1))
                EXPECT_TRUE(std::isupper(static_cast<unsigned char>(out[at + 2])) || out[at + 2] == '[') << out;
            std::string prev;
            std::istringstream words(out);
            // Compares each word with the one before it, ignoring case. Punctuation stays
            // attached, so "tower. Tower" is no repeat, while "click Click" is. On the first pass
            // prev is empty and cannot equal a word.
            for (std::string w; words >> w; prev = w) {
                std::string a = w, b = prev;
                for (std::string* x : {&a, &b})
                    for (char& c : *x) c = char(std::tolower(static_cast<unsigned char>(c)));
                EXPECT_NE(a, b) << "\"" << w << "\" twice in: " << out;
            }
            EXPECT_EQ(out.find("tower on your tower"), std::string::npos) << out;
            // The exact sentences are those for keys and mouse, so they are compared only in the
            // form with screen class 0.
            if (f.screenClass == 0)
                for (auto [id, want] : exact)
                    if (t.ID == id) { EXPECT_EQ(out, want); }
        }
    }
}

TEST(AriaTransmissionText, LastInputChoosesKeysOrTouch) {
    headlessEncounter enc;
    padInput in;
    enc.scene.SetInput(&in);
    // A reference into the scene's state, so each row can preset the flag and then read what the
    // update wrote.
    bool& hints = SceneDoor::presentation(enc.scene).pause.keyboardHints;
    struct Case {
        const char* name;
        bool before, key, click;
        int64_t touches;
        bool want;
    };
    // The fourth row reports a key and two fingers in the same update, and touch has to win. The
    // last row reports nothing and expects the flag to keep its value.
    const Case cases[] = {
        {"a key", false, true, false, 0, true},       {"a click", false, false, true, 0, true},
        {"a finger", true, false, false, 1, false},   {"key and finger: touch wins", false, true, false, 2, false},
        {"nothing keeps it", true, false, false, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        hints = c.before;
        in.key = c.key, in.click = c.click, in.touches = c.touches;
        updateTouchHintSource(enc.scene);
        EXPECT_EQ(hints, c.want);
    }
}

}  // namespace
}  // namespace hw::gameplay
