/*
 * Exercises the action table, the binding rules, the per-tick action state, the labels and the
 * listening calls. Binding tests work on the data directly or send it through the profile encoder
 * and decoder, and then compare resolved bindings. Input tests go through a rig: they set keys or
 * buttons, call step to run a tick, and then read the flags. An edge lasts one tick, so the order
 * and number of steps is part of each scenario.
 */
#include <gtest/gtest.h>

#include "fork/drovik/keys.hpp"
#include "internal/input/test_rig.hpp"
#include "internal/save/decode.hpp"
#include "internal/save/encoder.hpp"

namespace hw::input {
namespace {

using namespace drovik;
using testrig::Rig;

// A binding map holding a single entry. BindingData is optional, so emplace has to create the map
// before it can be indexed.
BindingData withEntry(const char* name, BindingEntry e) {
    BindingData d;
    d.emplace();
    (*d)[name] = std::move(e);
    return d;
}

TEST(ActionTable, CategoriesAndRows) {
    auto gameplay = ActionsForCategory(CategoryGameplay);
    auto nav = ActionsForCategory(CategoryNavigation);
    // The two lists together hold 37 rows, the value of ActionCount.
    ASSERT_EQ(gameplay.size(), 27u);
    ASSERT_EQ(nav.size(), 10u);
    // Gameplay rows are not contiguous: 0 to 17 match their action numbers, then navigation takes
    // 18 to 27, so gameplay[18] is action 28.
    EXPECT_EQ(gameplay[17], ActionTargetMode);
    EXPECT_EQ(gameplay[18], ActionOpponentPeek);
    EXPECT_EQ(nav.front(), ActionConfirm);
    EXPECT_EQ(nav.back(), ActionSubtabPrev);

    ActionDef undo = GetActionDef(ActionUndoTower);
    EXPECT_EQ(undo.Name, "undo_tower");
    EXPECT_EQ(undo.DefaultKeys, std::vector<int>{KeyZ});
    EXPECT_EQ(undo.DefaultButton, ButtonB);
    EXPECT_TRUE(undo.DefaultModValid);
    EXPECT_EQ(undo.DefaultModifier, ButtonLB);
    EXPECT_EQ(GetActionDef(ActionVersusRush).DefaultModifier, ButtonRB);
    EXPECT_EQ(GetActionDef(ActionAria2).Display, "ARIA 2 (W)");
    EXPECT_EQ(GetActionDef(-1).Name, "");
    EXPECT_EQ(GetActionDef(ActionCount).Name, "");
}

TEST(Bindings, DefaultEntries) {
    BindingData d = DefaultBindings();
    ASSERT_TRUE(d);
    EXPECT_EQ(d->size(), 37u);
    EXPECT_EQ(d->at("undo_tower"), (BindingEntry{std::vector<std::string>{"Z"}, "B", "LB"}));
    EXPECT_EQ(d->at("confirm"), (BindingEntry{std::vector<std::string>{"Enter", "Space"}, "A", ""}));
    // An action without default keys stores absent keys and not an empty list, and the comparison
    // tells the two apart.
    EXPECT_EQ(d->at("next_tower"), (BindingEntry{std::nullopt, "RB", ""}));
    // The defaults resolve to the table itself.
    ResolvedBindings r = Resolve(d);
    for (int a = 0; a < ActionCount; a++) {
        ActionDef def = GetActionDef(a);
        EXPECT_EQ(r[a], (ResolvedBinding{def.DefaultKeys, def.DefaultButton, def.DefaultBtnValid,
                                         def.DefaultModifier, def.DefaultModValid}))
            << def.Name;
    }
}

TEST(Bindings, ResolveSavedEntries) {
    struct Case {
        const char* name;
        BindingData data;
        ResolvedBinding want;  // of confirm
    };
    ResolvedBinding defaults{{KeyEnter, KeySpace}, ButtonA, true, 0, false};
    BindingData nullEntry;
    nullEntry.emplace();
    (*nullEntry)["confirm"] = std::nullopt;
    // An absent map, a missing entry and a null entry fall back to the defaults, while an entry
    // that is present replaces them whole. Naming only keys therefore leaves confirm without a pad
    // button, and a name that does not parse is dropped with no default in its place.
    const Case cases[] = {
        {"absent map", std::nullopt, defaults},
        {"missing entry", withEntry("cancel", {}), defaults},
        {"null entry reads as missing", nullEntry, defaults},
        {"keys only: no pad button", withEntry("confirm", {std::vector<std::string>{"Enter"}, "", ""}),
         {{KeyEnter}, 0, false, 0, false}},
        {"unknown key name dropped",
         withEntry("confirm", {std::vector<std::string>{"Enter", "Hyper", "Key(5)"}, "", ""}),
         {{KeyEnter}, 0, false, 0, false}},
        {"lower-case button unparsed", withEntry("confirm", {std::nullopt, "a", ""}), {{}, 0, false, 0, false}},
        {"empty entry unbinds", withEntry("confirm", {}), {{}, 0, false, 0, false}},
        {"combination", withEntry("confirm", {std::vector<std::string>{"F5"}, "DRight", "RB"}),
         {{KeyF5}, ButtonDRight, true, ButtonRB, true}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Resolve(c.data)[ActionConfirm], c.want);
    }
}

TEST(Bindings, MergeDefaultsFillsOnlyMissing) {
    EXPECT_EQ(MergeDefaults(std::nullopt), DefaultBindings());
    BindingData d = withEntry("confirm", {});
    (*d)["not_an_action"] = BindingEntry{std::vector<std::string>{"Q"}, "", ""};
    BindingData m = MergeDefaults(d);
    // The 2 entries given gain the 36 actions other than confirm, which makes 38; the unknown name
    // is kept and counted.
    EXPECT_EQ(m->size(), 38u);
    // The empty entry survives the merge, so an action the player has unbound does not get its
    // defaults back.
    EXPECT_EQ(m->at("confirm"), BindingEntry{});
    EXPECT_TRUE(m->contains("not_an_action"));
    EXPECT_EQ(m->at("pause"), DefaultBindings()->at("pause"));
}

TEST(Bindings, RoundTripThroughTheProfileCodec) {
    Rig rig(false);
    Actions& act = *rig.actions;
    // F5 is listed before P so that the last check can show the key order survives the round trip.
    act.SetBinding(ActionPause, {KeyF5, KeyP}, ButtonY, true);
    // B is already the button of this action, so LB stays as its modifier and must appear in the
    // text below.
    act.SetBinding(ActionUndoTower, {KeyBackspace}, ButtonB, true);

    save::PlayerData p;
    p.InputBindings = act.GetBindingData();
    save::profileEncoder enc = save::newProfileEncoder();
    auto bytes = enc.encode(&p);
    ASSERT_TRUE(bytes) << bytes.error().Message();
    std::string text(*bytes);
    EXPECT_NE(text.find("    \"undo_tower\": {\n      \"keys\": [\n        \"Backspace\"\n      ],\n"
                        "      \"button\": \"B\",\n      \"modifier\": \"LB\"\n    }"),
              std::string::npos)
        << text;
    // Absent keys and an empty modifier leave no field in the text.
    EXPECT_NE(text.find("    \"next_tower\": {\n      \"button\": \"RB\"\n    }"), std::string::npos);

    save::PlayerData back;
    ASSERT_TRUE(save::decodePlayerData(text, back));
    EXPECT_EQ(back.InputBindings, act.GetBindingData());
    // Starts from the defaults, without a pad, so the F5 and P binding can only come from the
    // decoded map.
    auto fresh = NewActions(nullptr, *rig.engine);
    fresh->LoadBindings(back.InputBindings);
    for (int a = 0; a < ActionCount; a++) EXPECT_EQ(fresh->GetResolvedBinding(a), act.GetResolvedBinding(a)) << a;
    EXPECT_EQ(fresh->GetResolvedBinding(ActionPause).Keys, (std::vector<int>{KeyF5, KeyP}));
}

TEST(Bindings, LoadedMapIsACopy) {
    Rig rig(false);
    BindingData profile = withEntry("confirm", {std::vector<std::string>{"Enter"}, "", ""});
    rig.actions->LoadBindings(profile);
    EXPECT_EQ(profile->size(), 1u);  // the defaults went into the actions' own map
    (*profile)["confirm"] = BindingEntry{std::vector<std::string>{"Q"}, "", ""};
    // The profile's entry now says Q, yet the answer is still Enter: the resolved keys do not
    // refer back to the profile.
    EXPECT_EQ(rig.actions->GetResolvedBinding(ActionConfirm).Keys, std::vector<int>{KeyEnter});
    // The 1 loaded entry plus 36 defaults.
    EXPECT_EQ(rig.actions->GetBindingData()->size(), 37u);
}

TEST(Actions, KeysPressAndHold) {
    Rig rig(false);
    Actions& act = *rig.actions;
    rig.keyDown(KeySpace);
    rig.step();
    // Space is both start_wave and a confirm key.
    EXPECT_TRUE(act.JustPressed(ActionConfirm));
    EXPECT_TRUE(act.KeyJustPressed(ActionStartWave));
    EXPECT_TRUE(act.Held(ActionConfirm));
    EXPECT_FALSE(act.GamepadJustPressed(ActionConfirm));
    // Space stays down through a second tick, so the press is over while the hold goes on.
    rig.step();
    EXPECT_FALSE(act.JustPressed(ActionConfirm));
    EXPECT_TRUE(act.KeyHeld(ActionConfirm));
    rig.keyUp(KeySpace);
    rig.step();
    EXPECT_FALSE(act.Held(ActionConfirm));
    // Covers both sides of the range check; ActionCount is the first index past the end of the
    // flag arrays. Each getter answers with false, an empty binding or an empty text.
    for (GameAction bad : {-1, -100, ActionCount}) {
        EXPECT_FALSE(act.JustPressed(bad));
        EXPECT_FALSE(act.Held(bad));
        EXPECT_EQ(act.GetResolvedBinding(bad), ResolvedBinding{});
        EXPECT_EQ(act.ActionKeyLabel(bad), "");
        EXPECT_EQ(act.ActionButtonLabel(bad, FamilyXbox), "");
    }
}

TEST(Actions, CombinationHidesPlainBindings) {
    Rig rig;
    Actions& act = *rig.actions;
    rig.padTakesPointer();

    // LB goes down a tick ahead of B. Its own press is then over when the combination fires, and
    // only the held flags of its plain bindings are left to hide.
    rig.button(ButtonLB, true);
    rig.step();
    // A modifier pressed alone fires its own plain bindings.
    EXPECT_TRUE(act.GamepadJustPressed(ActionPrevTower));
    EXPECT_TRUE(act.GamepadJustPressed(ActionTabPrev));

    rig.button(ButtonB, true);
    rig.step();
    EXPECT_TRUE(act.GamepadJustPressed(ActionUndoTower));
    // Cancel is bound to plain B, which the combination has marked as taken, so neither its press
    // nor its hold gets through.
    EXPECT_FALSE(act.JustPressed(ActionCancel));
    EXPECT_TRUE(act.GamepadHeld(ActionUndoTower));
    EXPECT_FALSE(act.Held(ActionCancel));
    // The modifier is marked as well, so LB's plain bindings stop being held although LB is still
    // down.
    EXPECT_FALSE(act.Held(ActionPrevTower));
    EXPECT_FALSE(act.Held(ActionTabPrev));
    rig.button(ButtonB, false);

    struct Case {
        const char* name;
        StandardButton modifier, button;
        GameAction fires, hidden;
    };
    const Case cases[] = {
        {"LB + X", ButtonLB, ButtonX, ActionSelectSame, ActionUpgrade},
        {"RB + X", ButtonRB, ButtonX, ActionVersusRush, ActionUpgrade},
        {"RB + Y", ButtonRB, ButtonY, ActionVersusFermata, ActionSell},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Releasing and stepping first gives each row a fresh edge. X is used by two rows running,
        // and if it stayed down it would not count as just pressed the second time.
        rig.button(ButtonLB, false);
        rig.button(ButtonRB, false);
        rig.button(c.button, false);
        rig.step();
        rig.button(c.modifier, true);
        rig.step();
        rig.button(c.button, true);
        rig.step();
        EXPECT_TRUE(act.GamepadJustPressed(c.fires));
        EXPECT_FALSE(act.GamepadJustPressed(c.hidden));
        EXPECT_FALSE(act.GamepadHeld(c.hidden));
    }
}

TEST(Actions, PadButtonsIgnoredWhileTheMouseOwnsThePointer) {
    Rig rig;
    Actions& act = *rig.actions;
    // The press would hand the pointer to the pad, but the mouse moves in the
    // same tick and keeps it.
    rig.mouseX = 500;
    rig.button(ButtonA, true);
    rig.step();
    // While CursorActive is false the pad counts as inactive, so Update returns with the pad flags
    // cleared.
    EXPECT_FALSE(rig.pad->CursorActive);
    EXPECT_FALSE(act.GamepadJustPressed(ActionConfirm));
    EXPECT_FALSE(act.GamepadHeld(ActionConfirm));
    EXPECT_FALSE(act.GamepadJustPressed(ActionReprise));
}

TEST(Actions, AKeyRebindKeepsTheModifierAndANewButtonDropsIt) {
    Rig rig;
    Actions& act = *rig.actions;
    // Repeating the current button counts as a key rebind, so the LB modifier is kept in both the
    // resolved binding and the stored entry.
    act.SetBinding(ActionUndoTower, {KeyZ}, ButtonB, true);
    EXPECT_EQ(act.GetResolvedBinding(ActionUndoTower), (ResolvedBinding{{KeyZ}, ButtonB, true, ButtonLB, true}));
    EXPECT_EQ(act.GetBindingData()->at("undo_tower"), (BindingEntry{std::vector<std::string>{"Z"}, "B", "LB"}));

    // A plain B still cancels and does not undo.
    rig.padTakesPointer();
    rig.button(ButtonB, true);
    rig.step();
    EXPECT_TRUE(act.GamepadJustPressed(ActionCancel));
    EXPECT_FALSE(act.JustPressed(ActionUndoTower));

    // A new button, even the modifier itself, or no button drops the modifier.
    act.SetBinding(ActionUndoTower, {KeyZ}, ButtonX, true);
    EXPECT_EQ(act.GetResolvedBinding(ActionUndoTower), (ResolvedBinding{{KeyZ}, ButtonX, true, 0, false}));
    // The rebind to X lost the modifier, so the defaults must come back before LB is tried on a
    // binding that still has one.
    act.ResetToDefaults();
    act.SetBinding(ActionUndoTower, {KeyZ}, ButtonLB, true);
    EXPECT_EQ(act.GetResolvedBinding(ActionUndoTower), (ResolvedBinding{{KeyZ}, ButtonLB, true, 0, false}));
    // With buttonValid false the button number 0 is ignored and does not mean A.
    act.SetBinding(ActionReprise, {KeyT}, 0, false);
    EXPECT_EQ(act.GetResolvedBinding(ActionReprise), (ResolvedBinding{{KeyT}, 0, false, 0, false}));
    EXPECT_EQ(act.GetBindingData()->at("reprise"), (BindingEntry{std::vector<std::string>{"T"}, "", ""}));

    // Out of range: nothing changes.
    BindingData before = act.GetBindingData();
    // Both indexes yield an empty action name, and SetBinding returns before it touches the map or
    // the resolved bindings.
    act.SetBinding(-1, {KeyQ}, ButtonA, true);
    act.SetBinding(ActionCount, {KeyQ}, ButtonA, true);
    EXPECT_EQ(act.GetBindingData(), before);

    act.ResetToDefaults();
    EXPECT_EQ(act.GetBindingData(), DefaultBindings());
}

TEST(Actions, Labels) {
    Rig rig(false);
    const Actions& act = *rig.actions;
    EXPECT_EQ(act.ActionKeyLabel(ActionNavUp), "Up/W");
    EXPECT_EQ(act.ActionKeyLabel(ActionConfirm), "Enter/Space");
    EXPECT_EQ(act.ActionKeyLabel(ActionNextTower), "");
    EXPECT_EQ(act.ActionKeyLabel(ActionSpeedUp), "=");
    EXPECT_EQ(act.ActionKeyLabel(ActionSubtabNext), "Period");

    struct Case {
        GameAction action;
        ControllerFamily family;
        const char* want;
    };
    // The same buttons read differently per family: LB with A is L1 + X on PlayStation and L + B
    // on Nintendo. FamilyNone and the unknown 99 get plain names such as Start and RT.
    const Case cases[] = {
        {ActionReprise, FamilyPlayStation, "L1 + X"}, {ActionReprise, FamilyNintendo, "L + B"},
        {ActionUndoTower, FamilyXbox, "LB + B"},      {ActionTargetMode, FamilyPlayStation, "L1 + /\\"},
        {ActionPause, FamilyXbox, "Menu"},             {ActionStartWave, FamilyPlayStation, "Share"},
        {ActionAria1, FamilyNintendo, "D-Up"},         {ActionPause, FamilyNone, "Start"},
        {ActionSpeedUp, 99, "RT"},                     {ActionCycleMode, FamilyPlayStation, "L3"},
    };
    for (const auto& c : cases) EXPECT_EQ(act.ActionButtonLabel(c.action, c.family), c.want) << c.action;

    EXPECT_EQ(ButtonFamilyLabel(ButtonGuide, FamilyXbox), "?");
    EXPECT_EQ(ButtonFamilyLabel(-1, FamilyXbox), "?");
    // Compares addresses, so both families must share one label object and not just equal texts.
    EXPECT_EQ(&Labels(FamilyNone), &Labels(FamilyGeneric));
    EXPECT_EQ(Labels(FamilyNintendo).Start, "+");

    // Some keys show a sign or a short form, others a word such as Comma, and 200 in the last row
    // gives an empty text.
    const std::pair<int, const char*> keys[] = {
        {KeyArrowDown, "Down"}, {KeyBackspace, "Bksp"}, {KeyBracketLeft, "["}, {KeyBracketRight, "]"},
        {KeyDelete, "Del"},     {KeyEscape, "Esc"},     {KeyMinus, "-"},        {KeyDigit1, "Digit1"},
        {KeyF5, "F5"},          {KeyComma, "Comma"},    {200, ""},
    };
    for (auto [k, want] : keys) EXPECT_EQ(KeyDisplayName(k), want) << k;
}

TEST(Actions, DetectFamily) {
    // Matching ignores case, as JOY-CON shows. The last name fits two families and Xbox wins,
    // while a name that fits none is generic.
    const std::pair<const char*, ControllerFamily> cases[] = {
        {"Xbox Wireless Controller", FamilyXbox},
        {"XInput Gamepad", FamilyXbox},
        {"Sony PS4 Controller", FamilyPlayStation},
        {"DualSense Wireless Controller", FamilyPlayStation},
        {"Nintendo JOY-CON (L)", FamilyNintendo},
        {"Pro Controller", FamilyNintendo},
        {"Logitech F310", FamilyGeneric},
        {"xbox-like sony pad", FamilyXbox},
    };
    for (auto [name, want] : cases) EXPECT_EQ(DetectFamily(name), want) << name;
}

TEST(Actions, Listening) {
    Rig rig;
    Actions& act = *rig.actions;
    EXPECT_EQ(act.ListenForKey(), (std::pair<int, bool>{0, false}));
    // The arrow is tapped before A, yet A is expected, so the key's number decides and not the
    // order of the taps.
    rig.tap(KeyArrowUp);
    rig.tap(KeyA);
    rig.step();
    EXPECT_EQ(act.ListenForKey(), (std::pair<int, bool>{KeyA, true}));

    // The guide button is number 16, past the end of the listening loop, so its press is not
    // reported.
    rig.button(ButtonGuide, true);
    rig.step();
    EXPECT_EQ(act.ListenForButton(rig.padID), (std::pair<StandardButton, bool>{0, false}));
    // Y is 3 and X is 2. Both go down in the same tick, and the lower number wins.
    rig.button(ButtonY, true);
    rig.button(ButtonX, true);
    rig.step();
    EXPECT_EQ(act.ListenForButton(rig.padID), (std::pair<StandardButton, bool>{ButtonX, true}));
    rig.step();  // held for a second tick: not offered again
    // The press duration has passed 1 by now, and ListenForButton accepts only 1.
    EXPECT_EQ(act.ListenForButton(rig.padID).second, false);
}

}  // namespace
}  // namespace hw::input
