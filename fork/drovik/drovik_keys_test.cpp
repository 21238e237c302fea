/*
 * Checks the key tables from both ends: names are turned into key codes, codes back into names,
 * and the port's key and mouse numbers into the engine's. The name tests go through
 * ui::keyNameToKeyCode, while the text tests compare the public KeyString, MarshalText and
 * UnmarshalText with the ui versions. The tests share no state, so they can run in any order.
 */
#include <gtest/gtest.h>

#include "fork/drovik/keys.hpp"
#include "fork/drovik/internal/ui/input.hpp"

namespace drovik {
namespace {

TEST(Keys, NamesAndAliases) {
    struct Case {
        const char* name;
        Key want;
    };
    // Pairs that differ only in letter case, such as "numpad7" and "numPad7", must give the same
    // key. A bare digit and its "digit" form are also one key.
    const Case cases[] = {
        {"a", KeyA},           {"A", KeyA},           {"digit7", KeyDigit7},     {"7", KeyDigit7},
        {"0", KeyDigit0},      {"f12", KeyF12},       {"numpad7", KeyNumpad7},   {"numPad7", KeyNumpad7},
        {"kp0", KeyNumpad0},   {"kp9", KeyNumpad9},   {"kpadd", KeyNumpadAdd},   {"KpAdD", KeyNumpadAdd},
        {"kpdecimal", KeyNumpadDecimal},              {"kpdivide", KeyNumpadDivide},
        {"kpenter", KeyNumpadEnter},                  {"kpequal", KeyNumpadEqual},
        {"kpmultiply", KeyNumpadMultiply},            {"kpsubtract", KeyNumpadSubtract},
        {"up", KeyArrowUp},    {"down", KeyArrowDown}, {"left", KeyArrowLeft},   {"right", KeyArrowRight},
        {"apostrophe", KeyQuote}, {"graveaccent", KeyBackquote}, {"leftbracket", KeyBracketLeft},
        {"rightbracket", KeyBracketRight}, {"menu", KeyContextMenu}, {"shift", KeyShift}, {"meta", KeyMeta},
        {"intlbackslash", KeyIntlBackslash}, {"space", KeySpace},
        // The Kelvin sign lower-cases to "k".
        {"\u212A", KeyK}, {"\u212Ap0", KeyNumpad0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto k = ui::keyNameToKeyCode(c.name);
        ASSERT_TRUE(k.has_value());
        EXPECT_EQ(*k, c.want);
    }
    // Common short forms are not aliases, and numbered names stop at the table's end: "kp9" is a
    // key but "kp10" is not.
    for (const char* bad : {"ctrl", "esc", "return", "del", "", "f25", "kp10"}) {
        EXPECT_FALSE(ui::keyNameToKeyCode(bad).has_value()) << bad;
    }
    // Every key's name reads back, and 158 names are accepted in all.
    int accepted = 0;
    for (int k = 0; k < 122; k++) {
        EXPECT_EQ(ui::keyNameToKeyCode(KeyString(static_cast<Key>(k))), k);
    }
    // The total is made up of 122 key names, 20 digit forms ("0" to "9" and "kp0" to "kp9") and 16
    // other aliases, which gives 158. A new alias must be added here and to the total.
    std::vector<std::string> all;
    for (int k = 0; k < 122; k++) all.push_back(KeyString(static_cast<Key>(k)));
    for (char c = '0'; c <= '9'; c++) all.push_back(std::string(1, c)), all.push_back(std::string("kp") + c);
    for (const char* a : {"kpadd", "kpdecimal", "kpdivide", "kpenter", "kpequal", "kpmultiply", "kpsubtract", "up",
                          "down", "left", "right", "apostrophe", "graveaccent", "leftbracket", "rightbracket", "menu"})
        all.push_back(a);
    for (auto& n : all) accepted += ui::keyNameToKeyCode(n).has_value();
    EXPECT_EQ(accepted, 158);
}

TEST(Keys, Texts) {
    EXPECT_EQ(KeyString(static_cast<Key>(118)), "Alt");
    // 122 is one past the last key and gives an empty text instead of an error.
    EXPECT_EQ(KeyString(static_cast<Key>(122)), "");
    EXPECT_EQ(ui::KeyString(117), "KeyTab");
    // The ui names end at 117. From 118 on the number itself is printed, although the public
    // KeyString still has a name for 118.
    EXPECT_EQ(ui::KeyString(118), "Key(118)");
    Key k = KeyA;
    auto r = UnmarshalText("F25", k);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().Message(), "drovik: unexpected key name: F25");
    // A failed parse must leave the caller's key as it was.
    EXPECT_EQ(k, KeyA);
    ASSERT_TRUE(UnmarshalText("numpadenter", k));
    EXPECT_EQ(k, KeyNumpadEnter);
    EXPECT_EQ(MarshalText(KeyNumpadEnter), "NumpadEnter");
    EXPECT_EQ(ui::keyOfPortKey(161), KeyIntlBackslash);
    EXPECT_EQ(ui::portKeyOf(KeyArrowDown), 264);
    // The port's buttons 1 and 2 change places on the way in, and a button without a counterpart
    // gives -1.
    EXPECT_EQ(ui::mouseButtonOfPort(2), 1);
    EXPECT_EQ(ui::mouseButtonOfPort(1), 2);
    EXPECT_EQ(ui::mouseButtonOfPort(5), -1);
}

}  // namespace
}  // namespace drovik
