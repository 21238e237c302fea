#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "fork/drovik/image_host.hpp"
#include "fork/drovik/internal/gltest/gltest.hpp"
#include "fork/drovik/keys.hpp"
#include "internal/core/assets.hpp"
#include "internal/input/gamepad.hpp"
#include "internal/input/test_rig.hpp"
#include "internal/draw/primitives.hpp"
#include "internal/ui/layout_check.hpp"
#include "internal/ui/prompts/prompts.hpp"
#include "internal/ui/text.hpp"

namespace hw::prompts {
namespace {

using input::FamilyNintendo, input::FamilyPlayStation, input::FamilyXbox, input::FamilyNone;

TEST(Prompts, GlyphChoiceBySourceAndFamily) {
    struct Case {
        Action a;
        Source s;
        ControllerFamily f;
        std::string_view icon, fallback;
    } cases[] = {
        {ActionConfirm, SourceKeyboard, FamilyNone, "kb_return", ""},
        {ActionConfirm, SourceGamepad, FamilyPlayStation, "ps_cross", ""},
        {ActionCancel, SourceGamepad, FamilyNintendo, "xb_b", ""},
        {ActionAria3, SourceGamepad, FamilyPlayStation, "", "L2"},
        {ActionAria3, SourceGamepad, FamilyXbox, "", "LT"},
        {ActionAria3, SourceGamepad, FamilyNintendo, "", "LT"},
        {ActionAria3, SourceKeyboard, FamilyNone, "kb_e", "E"},
        {ActionInventory, SourceKeyboard, FamilyNone, "", "I"},
        {ActionInventory, SourceGamepad, FamilyPlayStation, "ps_triangle", "I"},
        {ActionUp, SourceKeyboard, FamilyNone, "kb_arrow_up", ""},
        {ActionNo, SourceGamepad, FamilyPlayStation, "ps_circle", "CIRCLE"},
        {99, SourceKeyboard, FamilyNone, "", ""},
        {ActionYes, 7, FamilyXbox, "", "Y"},  // an unknown source is the keyboard
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.a);
        EXPECT_EQ(iconNameFor(c.a, c.s, c.f), c.icon);
        EXPECT_EQ(textFallback(c.a, c.s, c.f), c.fallback);
    }
}

// The keycap follows the binding and the source: the first key in capitals,
// or the pad's button.
TEST(Prompts, KeycapFollowsTheBindingAndTheSource) {
    input::testrig::Rig rig(false);
    input::Actions& act = *rig.actions;
    EXPECT_EQ(ActionKeycap(act, input::ActionStartWave, SourceKeyboard, FamilyNone), "SPACE");
    EXPECT_EQ(ActionKeycap(act, input::ActionAria2, SourceKeyboard, FamilyNone), "W");
    act.SetBinding(input::ActionStartWave, {drovik::KeyJ, drovik::KeySpace}, input::ButtonY, true);
    EXPECT_EQ(ActionKeycap(act, input::ActionStartWave, SourceKeyboard, FamilyNone), "J");
    EXPECT_EQ(ActionKeycap(act, input::ActionStartWave, SourceGamepad, FamilyXbox), "Y");
    EXPECT_EQ(ActionKeycap(act, input::ActionStartWave, SourceGamepad, FamilyPlayStation),
              input::ButtonFamilyLabel(input::ButtonY, FamilyPlayStation));
    act.SetBinding(input::ActionAria2, {}, input::ButtonY, false);
    EXPECT_EQ(ActionKeycap(act, input::ActionAria2, SourceKeyboard, FamilyNone), "");
}

TEST(Prompts, ConfirmationGlyphs) {
    struct Case {
        ConfirmationChoice c;
        Source s;
        bool focused;
        Action want;
        bool show;
    } cases[] = {
        {ConfirmationYes, SourceKeyboard, false, ActionYes, true},
        {ConfirmationNo, SourceKeyboard, true, ActionNo, true},
        {ConfirmationNo, SourceGamepad, true, ActionConfirm, true},
        {ConfirmationYes, SourceGamepad, false, ActionConfirm, false},
        {ConfirmationNo, SourceGamepad, false, ActionCancel, true},
        {ConfirmationYes, SourceGamepad, true, ActionConfirm, true},
    };
    for (const auto& k : cases) {
        auto [a, show] = confirmationPromptAction(k.c, k.s, k.focused);
        EXPECT_EQ(show, k.show);
        if (show) {
            EXPECT_EQ(a, k.want);
        }
    }
    EXPECT_EQ(ConfirmationAction(7), ActionNo);
}

class PromptsDraw : public ::testing::Test {
public:
    void SetUp() override {
        auto& s = drovik::testgl::start();
        if (!s.failure.empty()) GTEST_SKIP() << s.failure;
        shapes::SetLayoutScaleSource(&scale);
        shapes::InitRuntimePrimitives();
        InitIcons();
    }
    void TearDown() override { shapes::SetLayoutScaleSource(nullptr); }
    double scale = 1;
};

TEST_F(PromptsDraw, IconsLoadAndPromptsReportTheirWidths) {
    for (std::string_view n : {"kb_return", "xb_view", "ps_share", "ps_triangle"}) {
        drovik::Image* i = iconByName(n);
        ASSERT_TRUE(i) << n;
        EXPECT_EQ(i->Size(), (std::pair<int, int>{64, 64}));
    }
    auto img = drovik::NewImage(200, 60);
    EXPECT_EQ(DrawPromptWithAlpha(img.get(), ActionConfirm, SourceTouch, FamilyNone, 0, 0, 24, 1), 0);
    EXPECT_EQ(DrawPrompt(img.get(), ActionConfirm, SourceGamepad, FamilyXbox, 0, 0, 24), 24);
    EXPECT_EQ(DrawPrompt(img.get(), ActionInventory, SourceKeyboard, FamilyNone, 0, 0, 24), 24);  // key cap "I"
    EXPECT_EQ(DrawInline(img.get(), ActionConfirm, "", SourceKeyboard, FamilyNone, 0, 0, 30, {}), 30);

    double t = 0.6 * 30;
    double touch = DrawInline(img.get(), ActionContinue, "CONTINUE", SourceTouch, FamilyNone, 0, 0, 30,
                              RGBA{255, 255, 255, 255});
    EXPECT_DOUBLE_EQ(touch, ui::MeasureText("TAP  ", t).first + ui::MeasureText("CONTINUE", t).first);
    EXPECT_DOUBLE_EQ(InlineWidth(ActionContinue, "CONTINUE", SourceTouch, FamilyNone, 30), touch);
    EXPECT_DOUBLE_EQ(InlineWidth(ActionContinue, "GO", SourceKeyboard, FamilyNone, 30),
                     30 + 9 + ui::MeasureText("GO", t).first);
}

// An inline prompt's key cap grows with the label beside it: at 150 % its ink
// spans at least 1.3 times what it does at 100 %, in a small window and in the
// reference one, the line's width still measured as drawn and the label's ink
// still clear of the cap's.
TEST_F(PromptsDraw, InlineKeyCapsGrowWithTheirLabel) {
    struct Case {
        Action a;
        std::string_view label;
    } cases[] = {{ActionBack, "Back"}, {ActionInventory, "Inventory"}};
    for (double window : {1280.0 / 1920, 1.0}) {
        scale = window;
        for (const Case& c : cases) {
            std::pair<double, double> capAt[2];  // ink width and height in reference units at 100 % and 150 %
            for (int i = 0; i < 2; ++i) {
                const int percent = i == 0 ? 100 : 150;
                SCOPED_TRACE(std::string(c.label) + " at " + std::to_string(percent) + " %, window scale " +
                             std::to_string(window));
                ui::SetUIScalePercent(percent);
                const int w = int(400 * window), h = int(120 * window);
                auto img = drovik::NewImage(w, h);
                double drawn = 0;
                ASSERT_TRUE(drovik::testgl::frame([&] {
                    drawn = DrawInline(img.get(), c.a, c.label, SourceKeyboard, FamilyNone, 20, 45, 27,
                                       RGBA{255, 255, 255, 255});
                }));
                EXPECT_DOUBLE_EQ(drawn, InlineWidth(c.a, c.label, SourceKeyboard, FamilyNone, 27));
                const std::vector<std::uint8_t> px = drovik::testgl::pixels(img.get());
                const auto lit = [&](int x, int y) {
                    const std::uint8_t* p = &px[(size_t(y) * size_t(w) + size_t(x)) * 4];
                    return int(p[0]) + p[1] + p[2] >= 240;
                };
                // The cap is the first run of lit columns; the label begins
                // after a clear gap.
                int left = -1, right = -1, top = h, bottom = -1, label = -1;
                for (int x = 0; x < w && label < 0; ++x) {
                    bool any = false;
                    for (int y = 0; y < h; ++y)
                        if (lit(x, y)) {
                            any = true;
                            if (right < 0) {
                                top = std::min(top, y), bottom = std::max(bottom, y);
                            }
                        }
                    if (any && left < 0) left = x;
                    if (!any && left >= 0 && right < 0) right = x - 1;
                    if (any && right >= 0) label = x;
                }
                ASSERT_GE(left, 0) << "no cap drawn";
                ASSERT_GE(label, 0) << "no label right of the cap";
                EXPECT_GE(label - right, 3) << "the label's ink touches the cap's";
                capAt[i] = {(right - left + 1) / window, (bottom - top + 1) / window};
            }
            SCOPED_TRACE(std::string(c.label) + ", window scale " + std::to_string(window));
            EXPECT_GE(capAt[1].first, 1.3 * capAt[0].first);
            EXPECT_GE(capAt[1].second, 1.3 * capAt[0].second);
        }
    }
    ui::SetUIScalePercent(100);
}

// The ink of an inline prompt drawn white on black: the cap is the first run of
// lit columns, the label what is lit after a clear gap (reference units).
struct inlineInk {
    double capW = 0, capH = 0, labelH = 0;
};
inlineInk inkOf(const std::vector<std::uint8_t>& px, int w, int h, double window) {
    const auto lit = [&](int x, int y) {
        const std::uint8_t* p = &px[(size_t(y) * size_t(w) + size_t(x)) * 4];
        return int(p[0]) + p[1] + p[2] >= 240;
    };
    int left = -1, right = -1, top = h, bottom = -1, labelTop = h, labelBottom = -1;
    for (int x = 0; x < w; ++x) {
        bool any = false;
        for (int y = 0; y < h; ++y) {
            if (!lit(x, y)) continue;
            any = true;
            if (right < 0) top = std::min(top, y), bottom = std::max(bottom, y);
            else labelTop = std::min(labelTop, y), labelBottom = std::max(labelBottom, y);
        }
        if (any && left < 0) left = x;
        if (!any && left >= 0 && right < 0) right = x - 1;
    }
    return {(right - left + 1) / window, (bottom - top + 1) / window, (labelBottom - labelTop + 1) / window};
}

// At 150 % an inline prompt's cap grows as much as its label, no more: in a
// small window, where the label stands at the readable floor at 100 % and so
// grows less than the UI scale, the Escape cap beside "QUIT" keeps its icon
// rather than turning into a cap of text twice as wide.
TEST_F(PromptsDraw, AnInlineCapGrowsNoMoreThanItsLabel) {
    struct Case {
        Action a;
        std::string_view label;
        double size;
    } cases[] = {{ActionCancel, "QUIT", 22}, {ActionBack, "Back", 27}, {ActionInventory, "Inventory", 27}};
    for (double window : {1280.0 / 1920, 1.0}) {
        scale = window;
        for (const Case& c : cases) {
            inlineInk at[2];
            for (int i = 0; i < 2; ++i) {
                const int percent = i == 0 ? 100 : 150;
                SCOPED_TRACE(::testing::Message() << c.label << " at " << percent << " %, window " << window);
                ui::SetUIScalePercent(percent);
                const int w = int(400 * window), h = int(120 * window);
                auto img = drovik::NewImage(w, h);
                ASSERT_TRUE(drovik::testgl::frame([&] {
                    (void)DrawInline(img.get(), c.a, c.label, SourceKeyboard, FamilyNone, 20, 45, c.size,
                                     RGBA{255, 255, 255, 255});
                }));
                at[i] = inkOf(drovik::testgl::pixels(img.get()), w, h, window);
                ASSERT_GT(at[i].capW, 0);
                ASSERT_GT(at[i].labelH, 0);
            }
            ui::SetUIScalePercent(100);
            SCOPED_TRACE(::testing::Message() << c.label << ", window " << window);
            const double label = at[1].labelH / at[0].labelH;
            EXPECT_LE(at[1].capW / at[0].capW, 1.12 * label);
            EXPECT_LE(at[1].capH / at[0].capH, 1.12 * label);
        }
    }
    ui::SetUIScalePercent(100);
}

// A key cap's letters keep some of its dark face between them and its light
// edge on every row they cross, so a small glyph does not blur them into it.
TEST(Prompts, KeyCapLettersKeepClearOfTheEdge) {
    for (std::string_view name : {"kb_escape", "kb_tab", "kb_r", "kb_e"}) {
        SCOPED_TRACE(name);
        const auto bytes = hw::assets::Get("icons/" + std::string(name) + ".png");
        ASSERT_FALSE(bytes.empty());
        const auto img = drovik::DecodePNG({bytes.data(), bytes.size()});
        ASSERT_TRUE(img);
        const auto px = [&](int x, int y) { return &img->Pix[size_t(y) * size_t(img->Stride) + size_t(x) * 4]; };
        int rows = 0;
        for (int y = 0; y < 64; ++y) {
            int first = -1, last = -1;
            for (int x = 0; x < 64; ++x)
                if (px(x, y)[3] == 255 && px(x, y)[0] >= 220) last = x, first = first < 0 ? x : first;
            if (first < 0) continue;
            ++rows;
            int left = 0, right = 0;  // the face's dark pixels outside the letters
            for (int x = 0; x < 64; ++x) {
                if (px(x, y)[3] != 255 || px(x, y)[0] >= 70) continue;
                if (x < first) ++left;
                if (x > last) ++right;
            }
            EXPECT_GE(left, 3) << "row " << y;
            EXPECT_GE(right, 3) << "row " << y;
        }
        EXPECT_GT(rows, 10);
    }
}

// The layout check reads the letters an icon carries as a text on its cap,
// where the icon's own pixels have them, in their colour; an icon of a
// symbol (an arrow, the return key) carries none.
TEST_F(PromptsDraw, AnIconsLettersAreRecordedWhereItsPixelsHaveThem) {
    struct Case {
        Action a;
        Source s;
        ControllerFamily f;
        std::string_view icon, text;
    } cases[] = {
        {ActionCancel, SourceKeyboard, FamilyNone, "kb_escape", "ESC"},
        {ActionAria1, SourceKeyboard, FamilyNone, "kb_q", "Q"},
        {ActionConfirm, SourceGamepad, FamilyXbox, "xb_a", "A"},
        {ActionAria1, SourceGamepad, FamilyXbox, "xb_lb", "LB"},
        {ActionPause, SourceGamepad, FamilyPlayStation, "ps_options", "OPT"},
        {ActionConfirm, SourceKeyboard, FamilyNone, "kb_return", ""},
    };
    constexpr double x = 40, y = 30, size = 96;
    auto img = drovik::NewImage(320, 180);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.icon);
        ui::LayoutCheck check(ui::LayoutCheck::Player);
        ui::SetLayoutCheck(&check);
        check.BeginFrame(320, 180, 1);
        ASSERT_TRUE(drovik::testgl::frame([&] { DrawPrompt(img.get(), c.a, c.s, c.f, x, y, size); }));
        check.EndFrame();
        ui::SetLayoutCheck(nullptr);
        const auto texts = check.Texts();
        if (c.text.empty()) {
            EXPECT_TRUE(texts.empty());
            continue;
        }
        ASSERT_EQ(texts.size(), 1u);
        const ui::LayoutCheck::textRecord& t = texts[0];
        EXPECT_EQ(t.text, c.text);
        EXPECT_TRUE(t.cap);
        // The letters' pixels: those in the recorded colour.
        const auto bytes = hw::assets::Get("icons/" + std::string(c.icon) + ".png");
        const auto png = drovik::DecodePNG({bytes.data(), bytes.size()});
        ASSERT_TRUE(png);
        int x0 = 64, y0 = 64, x1 = -1, y1 = -1;
        for (int py = 0; py < 64; ++py)
            for (int px = 0; px < 64; ++px) {
                const std::uint8_t* p = &png->Pix[size_t(py) * size_t(png->Stride) + size_t(px) * 4];
                if (p[3] < 128 || std::abs(p[0] - t.colour.R) + std::abs(p[1] - t.colour.G) + std::abs(p[2] - t.colour.B) > 40)
                    continue;
                x0 = std::min(x0, px), y0 = std::min(y0, py), x1 = std::max(x1, px + 1), y1 = std::max(y1, py + 1);
            }
        ASSERT_GE(x1, 0) << "no letters in the recorded colour";
        const double k = size / 64;
        EXPECT_NEAR(t.box.X, x + k * x0, 1.5 * k);
        EXPECT_NEAR(t.box.Y, y + k * y0, 1.5 * k);
        EXPECT_NEAR(t.box.X + t.box.W, x + k * x1, 1.5 * k);
        EXPECT_NEAR(t.box.Y + t.box.H, y + k * y1, 1.5 * k);
    }
}

// Where a cap's own letters would stand under the window's readable floor,
// DrawPrompt sets them as text at it on a cap as wide as they need; where
// they read, and for a caller sizing its own cap, the icon as it is.
TEST_F(PromptsDraw, ACapsLettersUnderTheFloorAreSetAsTextAtIt) {
    struct Case {
        double window, size;
        bool readable, asText;
    } cases[] = {
        {1280.0 / 1920, 22, true, true},  {1280.0 / 1920, 28.8, true, true}, {1.0, 22, true, false},
        {1280.0 / 1920, 40, true, false}, {1280.0 / 1920, 22, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.window << " " << c.size << (c.readable ? " readable" : " as given"));
        scale = c.window;
        const int w = int(200 * c.window), h = int(100 * c.window);
        auto img = drovik::NewImage(w, h);
        ui::LayoutCheck check(ui::LayoutCheck::Eyes);
        ui::SetLayoutCheck(&check);
        check.BeginFrame(w, h, c.window);
        double drawn = 0;
        ASSERT_TRUE(drovik::testgl::frame([&] {
            drawn = c.readable ? DrawPrompt(img.get(), ActionCancel, SourceKeyboard, FamilyNone, 20, 20, c.size)
                               : DrawPromptWithAlpha(img.get(), ActionCancel, SourceKeyboard, FamilyNone, 20, 20,
                                                     c.size, 1);
        }));
        check.EndFrame();
        ui::SetLayoutCheck(nullptr);
        const auto texts = check.Texts();
        ASSERT_EQ(texts.size(), 1u);
        EXPECT_EQ(texts[0].text, "ESC");
        EXPECT_EQ(texts[0].cap, !c.asText);
        if (c.readable) {
            EXPECT_DOUBLE_EQ(drawn, PromptWidth(ActionCancel, SourceKeyboard, FamilyNone, c.size));
        }
        if (c.asText) {
            EXPECT_GT(drawn, c.size);
            // Inside the cap's height, its letters clear of its ends.
            EXPECT_GE(texts[0].box.X, 20 + 0.1 * c.size);
            EXPECT_LE(texts[0].box.X + texts[0].box.W, 20 + drawn - 0.1 * c.size);
            for (const ui::LayoutFinding& f : check.Report())
                ADD_FAILURE() << ui::LayoutFindingKindName(f.What) << " " << f.Text << " " << f.Other;
        } else {
            EXPECT_DOUBLE_EQ(drawn, c.size);
        }
    }
}

// A cap whose letters are set as text at 100 % keeps them as text when the UI
// scale grows the cap, and they grow with it: at 150 % the letters stand at
// least 1.3 times as tall, never the icon's own smaller letters.
TEST_F(PromptsDraw, ACapSetAsTextGrowsItsLettersWithTheUIScale) {
    for (const double window : {1280.0 / 1920, 1.0}) {
        scale = window;
        double tall[2] = {0, 0};
        bool cap[2] = {true, true};
        for (int i = 0; i < 2; ++i) {
            const int percent = i == 0 ? 100 : 150;
            SCOPED_TRACE(::testing::Message() << window << " at " << percent << " %");
            ui::SetUIScalePercent(percent);
            const int w = int(300 * window), h = int(150 * window);
            auto img = drovik::NewImage(w, h);
            ui::LayoutCheck check(ui::LayoutCheck::Eyes);
            ui::SetLayoutCheck(&check);
            check.BeginFrame(w, h, window);
            ASSERT_TRUE(drovik::testgl::frame([&] {
                (void)DrawPrompt(img.get(), ActionCancel, SourceKeyboard, FamilyNone, 20, 20, 22 * percent / 100.0);
            }));
            check.EndFrame();
            ui::SetLayoutCheck(nullptr);
            const auto texts = check.Texts();
            ASSERT_EQ(texts.size(), 1u);
            tall[i] = texts[0].box.H, cap[i] = texts[0].cap;
        }
        ui::SetUIScalePercent(100);
        if (!cap[0]) {
            EXPECT_FALSE(cap[1]) << "the letters became the icon's at 150 %";
            EXPECT_GE(tall[1], 1.3 * tall[0]);
        }
    }
}

TEST(Prompts, SourceFollowsThePadThatOwnsThePointer) {
    EXPECT_EQ(SourceFromGamepad(nullptr), SourceKeyboard);
    EXPECT_EQ(SourceFamily(nullptr), (std::pair<Source, ControllerFamily>{SourceKeyboard, FamilyNone}));
    input::Gamepad pad(1920, 1080, input::ProcessEngine());
    pad.Connected = true;
    pad.Family = FamilyPlayStation;
    pad.CursorActive = false;
    EXPECT_EQ(SourceFromGamepad(&pad), SourceKeyboard);
    pad.CursorActive = true;
    EXPECT_EQ(SourceFamily(&pad), (std::pair<Source, ControllerFamily>{SourceGamepad, FamilyPlayStation}));
}

}  // namespace
}  // namespace hw::prompts
