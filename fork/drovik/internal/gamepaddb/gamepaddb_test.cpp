/*
 * Checks the parser, the all-or-nothing loading and the conversion of raw readings, using a fake
 * device whose readings the tests set by hand. The tables outlive each test, so a test that loads
 * text first calls ResetForTesting. Platforms are passed explicitly, which makes the results
 * independent of the system the tests run on.
 */
#include "fork/drovik/internal/gamepaddb/gamepaddb.hpp"

#include <gtest/gtest.h>

#include <map>

#include "fork/drovik/assets/assets.hpp"

namespace drovik::gamepaddb {
namespace {

// An axis is ready once it has a map entry. Reading through operator[] inserts a zero entry, so
// calling Axis on an unset axis would also make it ready; IsAxisReady uses count, which inserts
// nothing.
struct Pad : GamepadState {
    std::map<int, double> axes;
    std::map<int, bool> buttons;
    std::map<int, int> hats;
    double Axis(int a) override { return axes[a]; }
    bool Button(int b) override { return buttons[b]; }
    int Hat(int h) override { return hats[h]; }
    bool IsAxisReady(int a) override { return axes.count(a) > 0; }
};

// Exact comparison of doubles works here because the scales and offsets are small whole numbers.
// "a2" yields an offset of -0.0, which compares equal to 0.
TEST(Gamepaddb, ElementValues) {
    struct Case {
        const char* v;
        mappingType type;
        int index;
        double scale, offset;
        int hat;
    };
    const Case cases[] = {
        {"b3", mappingType::Button, 3, 0, 0, 0},   {"h0.4", mappingType::Hat, 0, 0, 0, 4},
        {"a2", mappingType::Axis, 2, 1, 0, 0},     {"+a2", mappingType::Axis, 2, 2, -1, 0},
        {"-a2", mappingType::Axis, 2, -2, -1, 0},  {"a1~", mappingType::Axis, 1, -1, 0, 0},
        {"+a1~", mappingType::Axis, 1, -2, 1, 0},  {"-a1~", mappingType::Axis, 1, 2, 1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.v);
        auto m = parseMappingElement(c.v);
        ASSERT_TRUE(m) << m.error().Message();
        EXPECT_EQ(m->Type, c.type);
        EXPECT_EQ(m->Index, c.index);
        EXPECT_EQ(m->AxisScale, c.scale);
        EXPECT_EQ(m->AxisOffset, c.offset);
        EXPECT_EQ(m->HatState, c.hat);
    }
}

TEST(Gamepaddb, MalformedLinesAreErrors) {
    struct Case {
        const char* text;
        const char* want;
    };
    const Case cases[] = {
        {"onlyid", "gamepaddb: syntax error"},
        {"id,name,a", "gamepaddb: syntax error"},
        {"id,name,dpup:h0", "gamepaddb: unexpected hat: h0"},
        {"id,name,a:z3", "gamepaddb: unepxected mapping: z3"},
        {"id,name,platform:Amiga", "gamepaddb: unexpected platform: Amiga"},
        {"id,name,a:", "gamepaddb: syntax error"},
        {"id,name,a:bx", "strconv.Atoi: parsing \"x\": invalid syntax"},
        // Elements before a platform element are parsed even on a skipped line.
        {"id,name,a:q1,platform:Linux", "gamepaddb: unepxected mapping: q1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        ResetForTesting();
        auto r = Update(std::string_view(c.text), Platform::Windows);
        ASSERT_FALSE(r);
        EXPECT_EQ(r.error().Message(), c.want);
    }
}

// The first line is valid by itself and must still leave neither a mapping nor a name behind when
// the second fails.
TEST(Gamepaddb, OneBadLineAppliesNothing) {
    ResetForTesting();
    auto r = Update(std::string_view("good,Good Pad,a:b0,platform:Windows,\nbad,Bad,a:x\n"), Platform::Windows);
    ASSERT_FALSE(r);
    EXPECT_FALSE(HasStandardLayoutMapping("good"));
    EXPECT_EQ(Name("good"), "");
}

// Covers the lines that are skipped without error: comment, blank, other platform and empty
// identifier. The "\r\n" ending must not disturb parsing either.
TEST(Gamepaddb, PlatformsCommentsAndReplacement) {
    ResetForTesting();
    ASSERT_TRUE(Update(std::string_view("# comment\n\n"
                                        "w,Win Pad,a:b0,b:b1,platform:Windows,\r\n"
                                        "l,Linux Pad,a:b0,platform:Linux,\n"
                                        "n,Named Only,platform:Windows\n"
                                        ",No Id,a:b0\n"
                                        "w,Win Pad 2,x:b2\n"),
                       Platform::Windows));
    EXPECT_EQ(Name("w"), "Win Pad 2");
    EXPECT_FALSE(HasStandardButton("w", 0));  // the later line replaced the whole table
    EXPECT_TRUE(HasStandardButton("w", 2));
    EXPECT_FALSE(HasStandardLayoutMapping("l"));
    // A line without elements still registers its name, but no layout.
    EXPECT_EQ(Name("n"), "Named Only");
    EXPECT_FALSE(HasStandardLayoutMapping("n"));
}

TEST(Gamepaddb, StandardValues) {
    ResetForTesting();
    // No platform element, so the line applies whatever platform is passed.
    ASSERT_TRUE(Update(std::string_view("p,Pad,lefttrigger:a4,lefty:a1~,rightx:+a2,righty:-a2,dpup:h0.1,"
                                        "leftx:b3,a:a5\n"),
                       Platform::Windows));
    Pad pad;
    // An XInput trigger byte t reads t/127.5-1 raw.
    for (int t : {0, 29, 31, 255}) {
        // 29 and 31 sit on either side of the press threshold of 30/255, avoiding a comparison
        // that rounding could tip.
        pad.axes[4] = t / 127.5 - 1;
        EXPECT_NEAR(StandardButtonValue("p", 6, pad), t / 255.0, 1e-12) << t;
        EXPECT_EQ(IsStandardButtonPressed("p", 6, pad), t > 30) << t;
    }
    pad.axes[1] = 0.5;
    EXPECT_DOUBLE_EQ(StandardAxisValue("p", 1, pad), -0.5);
    pad.axes[2] = 0;
    // "+a2" uses only the upper half of the axis: 0 * 2 - 1 = -1, and 1 * 2 - 1 = 1.
    EXPECT_DOUBLE_EQ(StandardAxisValue("p", 2, pad), -1);
    pad.axes[2] = 1;
    EXPECT_DOUBLE_EQ(StandardAxisValue("p", 2, pad), 1);
    pad.axes[2] = -1;
    // "-a2" reads the lower half of the same axis: -1 * -2 - 1 = 1, while raw 0 gives -1.
    EXPECT_DOUBLE_EQ(StandardAxisValue("p", 3, pad), 1);
    pad.axes[2] = 0;
    EXPECT_DOUBLE_EQ(StandardAxisValue("p", 3, pad), -1);
    // 5 * 2 - 1 = 9 before clamping.
    pad.axes[2] = 5;
    EXPECT_DOUBLE_EQ(StandardAxisValue("p", 2, pad), 1);  // clamped
    // Up alone, up-right and up-left each contain bit 1, which "h0.1" asks for.
    for (int h : {1, 3, 9}) {
        pad.hats[0] = h;
        EXPECT_TRUE(IsStandardButtonPressed("p", 12, pad)) << h;
    }
    pad.hats[0] = 4;
    EXPECT_FALSE(IsStandardButtonPressed("p", 12, pad));
    // Button 3 has not been set yet and reads as released, the low end of the axis.
    EXPECT_DOUBLE_EQ(StandardAxisValue("p", 0, pad), -1);
    pad.buttons[3] = true;
    EXPECT_DOUBLE_EQ(StandardAxisValue("p", 0, pad), 1);
    EXPECT_EQ(StandardButtonValue("p", 0, pad), 0);  // axis 5 not ready
    EXPECT_EQ(StandardAxisValue("absent", 0, pad), 0);
}

TEST(Gamepaddb, EmbeddedTextsLoad) {
    const char* files[] = {"gamepaddb/gamecontrollerdb_windows.db", "gamepaddb/gamecontrollerdb_xinput.db",
                           "gamepaddb/gamecontrollerdb_linux.db"};
    // Paired by index with files: the first two hold Windows lines, the third Linux lines.
    const Platform platforms[] = {Platform::Windows, Platform::Windows, Platform::Linux};
    ResetForTesting();
    for (int i = 0; i < 3; i++) {
        auto text = drovik::assets::Get(files[i]);
        ASSERT_FALSE(text.empty()) << files[i];
        auto r = Update(text, platforms[i]);
        ASSERT_TRUE(r) << files[i] << ": " << r.error().Message();
    }
    // The tables accumulate over the three loads, so entries from different files can be checked
    // together here.
    EXPECT_EQ(Name("78696e70757401000000000000000000"), "XInput Gamepad (WINSYS)");
    EXPECT_FALSE(HasStandardButton("78696e70757401000000000000000000", 16));
    EXPECT_TRUE(HasStandardAxis("78696e70757408000000000000000000", 3));
    EXPECT_EQ(Name("03000000300f00000a01000000000000"), "3 In 1 Conversion Box");
    EXPECT_EQ(Name("030000004c050000e60c000000000000"), "PS5 Controller");
}

}  // namespace
}  // namespace drovik::gamepaddb
