/*
 * Draws small scenes into an off-screen image and compares what a layout check reports about them
 * with an exact string. The draw calls reach whichever check SetLayoutCheck installed last, so a
 * scene has to run between that check's BeginFrame and EndFrame while it is installed. Many tests
 * are tables that pair a scene which must be reported with a near twin which must stay silent, so
 * the two hold a threshold from both sides. The order of draws within a scene is part of the test,
 * because a later draw can cover a text or hide what was under it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>

#include "fork/drovik/text/v2/text.hpp"
#include "internal/draw/catalogue.hpp"
#include "internal/draw/primitives.hpp"
#include "internal/ui/layout_check.hpp"
#include "internal/ui/surface.hpp"
#include "internal/ui/text.hpp"
#include "internal/ui/text_growth.hpp"
#include "internal/ui/toast.hpp"
#include "internal/ui/uitest_rig.hpp"
#include "internal/ui/vave.hpp"
#include "internal/ui/widgets.hpp"

namespace hw::ui {
namespace {

// Holds three checks built in different modes, so one scene can be judged by each of them. The
// plain one is the default: it is installed for the whole test and put back after each frame that
// another check records.
class LayoutCheckTest : public testing::UITest {
public:
    void SetUp() override {
        UITest::SetUp();
        // A skipped base set-up leaves the screen null and installs nothing. TearDown still runs
        // then, and only clears a pointer that was not set.
        if (IsSkipped()) return;
        screen = drovik::NewImage(W, H);
        SetLayoutCheck(&check);
    }
    void TearDown() override {
        // The checks are members and are destroyed with the fixture after TearDown, so the
        // installed pointer has to be cleared here or it would outlive what it points at.
        SetLayoutCheck(nullptr);
        UITest::TearDown();
    }
    std::string frame(const std::function<void()>& draw, double at = 1) { return frameOf(check, draw, at); }
    // Runs one frame against c and flattens its report to "kind text / other;" for each finding,
    // in report order. LOCKED drawn past the right edge gives "overflow LOCKED / screen;", and a
    // frame without findings gives an empty string. Tests compare the whole string, so an extra
    // finding fails them as much as a missing one.
    std::string frameOf(LayoutCheck& c, const std::function<void()>& draw, double at) {
        SetLayoutCheck(&c);
        // The frame's size and scale are set before any draw. The image itself is not cleared
        // between frames; what is reported comes from the draws recorded since this call.
        c.BeginFrame(W, H, at);
        draw();
        c.EndFrame();
        // Puts the default check back before the report is read, so that draws made outside a
        // frame do not land in c.
        SetLayoutCheck(&check);
        std::string out;
        for (const LayoutFinding& f : c.Report())
            out.append(LayoutFindingKindName(f.What)).append(" ").append(f.Text).append(" / ").append(f.Other).append(";");
        return out;
    }
    static constexpr int W = 640, H = 360;
    LayoutCheck check;
    LayoutCheck player{LayoutCheck::Player};
    LayoutCheck eyes{LayoutCheck::Eyes};
    std::unique_ptr<drovik::Image> screen;
    const RGBA white{255, 255, 255, 255};
};

TEST_F(LayoutCheckTest, FindsOverflowOverlapAndCutLines) {
    drovik::Image* s = screen.get();
    const double h = MeasureText("LABEL", 18).second;
    // One row of the table: a name for the failure trace, the scene, and the exact report it must
    // give. The lambdas capture the test's locals by reference, which holds because they run
    // inside the same test body.
    struct Case {
        const char* name;
        std::function<void()> draw;
        const char* want;
    };
    const Case cases[] = {
        {"text inside its panel", [&] {
             DrawSurface(s, 10, 10, 200, 60, {});
             DrawUIText(s, "LABEL", 20, 20, white);
         }, ""},
        {"text past its button", [&] {
             DrawSurface(s, 10, 10, 60, 30, {});
             DrawUIText(s, "ABANDON RUN", 14, 14, white);
         }, "overflow ABANDON RUN / panel;"},
        {"text past the screen", [&] { DrawUIText(s, "LOCKED", W - 20, 100, white); }, "overflow LOCKED / screen;"},
        {"lines one under the other", [&] {
             DrawUIText(s, "NOW PLAYING", 20, 100, white);
             DrawUIText(s, "Track name", 20, int(100 + h), white);
         }, ""},
        // The statistics' rows at 150 %: set into each other by a sixth of
        // a line, the descenders stand on the next row's capitals.
        {"a line with descenders set a sixth into the next", [&] {
             DrawUIText(s, "Total Time Played", 20, 100, white);
             // Starts the second row at 83 % of the first one's height, so 17 % of the line is
             // shared. That is enough for the descenders of "Played" to meet the capitals below;
             // the next case, at 90 %, is not.
             DrawUIText(s, "Total Kills", 20, int(100 + std::round(0.83 * h)), white);
         }, "overlap Total Kills / Total Time Played;"},
        {"a line with descenders set a tenth into the next", [&] {
             DrawUIText(s, "Total Time Played", 20, 100, white);
             DrawUIText(s, "Total Kills", 20, int(100 + std::round(0.9 * h)), white);
         }, ""},
        {"capitals set a sixth into the next line", [&] {
             DrawUIText(s, "TOWERS", 20, 100, white);
             // The same 83 % step as the reported case above, but "TOWERS" has no descenders, so
             // the shared strip holds no letters. What counts is the letters, not the line boxes.
             DrawUIText(s, "The Conductor", 20, int(100 + std::round(0.83 * h)), white);
         }, ""},
        {"a line on another", [&] {
             DrawUIText(s, "NOW PLAYING", 20, 100, white);
             DrawUIText(s, "Track name", 40, int(100 + h / 2), white);
         }, "overlap Track name / NOW PLAYING;"},
        {"a shadow under its text", [&] {
             // The same string one pixel right and down, drawn first, is taken as a shadow and not
             // as two texts set into each other.
             DrawUIText(s, "TITLE", 21, 101, {0, 0, 0, 200});
             DrawUIText(s, "TITLE", 20, 100, white);
         }, ""},
        {"a heading on a line", [&] {
             DrawVaveText(s, "RUN TELEMETRY", white, 20, 100, 20, 1);
             DrawUIText(s, "Seed 42", 30, 104, white);
         }, "overlap Seed 42 / RUN TELEMETRY;"},
        {"text under an opaque panel drawn later", [&] {
             DrawUIText(s, "OPTIONS TEXT", 20, 100, white);
             // At alpha 250 the panel hides the older text, so the new text has nothing to
             // overlap. The next case uses alpha 120, through which the old text still shows, and
             // is reported.
             DrawSurface(s, 0, 90, 300, 60, {.Fill = {10, 10, 10, 250}});
             DrawUIText(s, "KEY BINDINGS", 20, 104, white);
         }, ""},
        {"text through a see-through panel", [&] {
             DrawUIText(s, "OPTIONS TEXT", 20, 100, white);
             DrawSurface(s, 0, 90, 300, 60, {.Fill = {10, 10, 10, 120}});
             DrawUIText(s, "KEY BINDINGS", 20, 104, white);
         }, "overlap KEY BINDINGS / OPTIONS TEXT;"},
        {"a clip cutting a line", [&] {
             // The clip ends at y 110. Row 1 starts at 100 and is cut after 10 pixels, Row 0 at 40
             // is whole, and Row 9 at 200 is wholly outside and gives no finding.
             drovik::Image* clip = s->SubImage(drovik::Rectangle::Rect(0, 0, 200, 110));
             DrawUIText(clip, "Row 1", 20, 100, white);
             DrawUIText(clip, "Row 0", 20, 40, white);
             DrawUIText(clip, "Row 9", 20, 200, white);  // out of view: not drawn
         }, "clipped Row 1 / clip;"},
        {"the part of a line its clip cuts away meets no footer", [&] {
             // The list ends at y 110 and the footer starts at 112. Row 1's full line box would
             // reach into the footer, so the scene stays free of an overlap only if the box is
             // reduced to its visible part first.
             drovik::Image* list = s->SubImage(drovik::Rectangle::Rect(0, 0, 300, 110));
             DrawUIText(list, "Row 1", 20, 100, white);
             DrawUIText(s, "[ESC] Back", 20, 112, white);
         }, "clipped Row 1 / clip;"},
        {"a row scrolled out of its clip lies under no footer", [&] {
             drovik::Image* list = s->SubImage(drovik::Rectangle::Rect(0, 0, 300, 200));
             DrawSurface(list, 10, 190, 280, 100, {});  // the list's last card, mostly cut away
             DrawUIText(list, "DMG: 8", 20, 250, white);
             DrawUIText(s, "[ESC] Back", 20, 250, white);  // the footer, drawn over the cut-away card
         }, ""},
        {"a faded text", [&] { DrawUIText(s, "GONE", W - 10, 100, {255, 255, 255, 10}); }, ""},
        {"a value over its bar", [&] {
             // The bar is 8 high, from 110 to 118, and the text is centred on its middle at 114,
             // so it stands out above and below. A progress bar does not have to hold its text;
             // the last case puts a panel in the same place and is reported.
             DrawProgressBar(s, white, 20, 110, 200, 8, 0.8);
             DrawUIText(s, "80%", 100, int(114 - h / 2), white);
         }, ""},
        {"a badge's label past the screen's edge", [&] {
             // The panel runs from 580 to 676 on a screen 640 wide, so the label can be inside its
             // panel and still leave the screen. The finding names the screen.
             DrawSurface(s, W - 60, 10, 96, 40, {});
             DrawUIText(s, "REPLAY", W - 46, 16, white);
         }, "overflow REPLAY / screen;"},
        {"a heading crowding the heading under it", [&] {
             DrawVaveText(s, "RUN CONTEXT", white, 20, 100, 12, 1);
             // Two pixels under the full height of the heading above still counts as an overlap
             // between display headings. The next case steps by 1.25 heights and passes.
             DrawVaveText(s, "CAMPAIGN", white, 20, 100 + VaveTextHeight(12) + 2, 13, 1);
         }, "overlap CAMPAIGN / RUN CONTEXT;"},
        {"headings a fifth of a line apart", [&] {
             DrawVaveText(s, "RUN CONTEXT", white, 20, 100, 12, 1);
             DrawVaveText(s, "CAMPAIGN", white, 20, 100 + 1.25 * VaveTextHeight(12), 13, 1);
         }, ""},
        {"a word crowding the next on its line", [&] {
             DrawUIText(s, "VICTORY", 20, 100, white);
             // Two pixels after the measured end of the first word is too close. The next case
             // measures "VICTORY " with its trailing space and so leaves a whole space between the
             // words.
             DrawUIText(s, "637 B", int(20 + MeasureText("VICTORY", 18).first + 2), 100, white);
         }, "overlap 637 B / VICTORY;"},
        {"words a space apart", [&] {
             DrawUIText(s, "VICTORY", 20, 100, white);
             DrawUIText(s, "637 B", int(20 + MeasureText("VICTORY ", 18).first), 100, white);
         }, ""},
        {"a word set after a space of its own", [&] {
             DrawUIText(s, "12.5", 20, 100, white);
             // Starts exactly where the number ends. The string brings its own leading space, and
             // that counts as the gap.
             DrawUIText(s, " TO ", int(20 + MeasureText("12.5", 18).first), 100, white);
         }, ""},
        {"a pip drawn into the title above it", [&] {
             DrawSurface(s, 10, 10, 300, 60, {});
             DrawUIText(s, "WAVE 1/8", 20, 20, white);
             // Starts 6 pixels above the bottom of the title's line, so a panel drawn later stands
             // in the line and is reported as an overlap. One pixel below the line, as in the next
             // case, is clear.
             DrawSurface(s, 20, 20 + h - 6, 18, 18, {});
         }, "overlap WAVE 1/8 / panel;"},
        {"a pip under its title", [&] {
             DrawSurface(s, 10, 10, 300, 60, {});
             DrawUIText(s, "WAVE 1/8", 20, 20, white);
             DrawSurface(s, 20, 20 + h + 1, 18, 18, {});
         }, ""},
        {"the same value over a panel as low", [&] {
             // The same rectangle as the progress bar further up, but drawn as a panel, which is
             // expected to hold the text laid on it.
             DrawSurface(s, 20, 110, 200, 8, {});
             DrawUIText(s, "80%", 100, int(114 - h / 2), white);
         }, "overflow 80% / panel;"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(frame(c.draw), c.want);
    }
}

// What a player sees besides the texts' own geometry: draws over them,
// labels fitted small, cut texts, glyphs too small and colours too close.
TEST_F(LayoutCheckTest, FindsWhatCoversShrinksCutsOrHidesAText) {
    drovik::Image* s = screen.get();
    const double h = MeasureText("WAVES", 18).second;
    const RGBA yellow{255, 230, 0, 255};
    struct Case {
        const char* name;
        std::function<void()> draw;
        const char* want;
        // Pixels of the window for each unit of the scene, handed on to BeginFrame. A face of 5
        // units is 5.0 pixels at 1 and is reported as small; at 2 it is 10 pixels and passes the
        // limit of 8.
        double at = 1;
    };
    // The first entry is run again by its index after the loop, with the default check, so it has
    // to stay first and has to be a scene that only the player's check reports.
    const Case cases[] = {
        {"a toast drawn over a tile's label", [&] {
             DrawUIText(s, "WAVES", 20, 100, white);
             DrawSurface(s, 40, 90, 300, 60, {});
         }, "covered WAVES / surface;"},
        {"a frame line through a title", [&] {
             DrawUIText(s, "UPGRADE PREVIEW", 20, 100, white);
             // Passes through the middle of the line box, where the letters are. The next case
             // puts the same rule 2 pixels below the box.
             shapes::DrawLine(s, {60, 120, 170, 255}, 10, 100 + h / 2, 300, 100 + h / 2, 1);
         }, "covered UPGRADE PREVIEW / line;"},
        {"a rule under a title", [&] {
             DrawUIText(s, "UPGRADE PREVIEW", 20, 100, white);
             shapes::DrawLine(s, {60, 120, 170, 255}, 10, 100 + h + 2, 300, 100 + h + 2, 1);
         }, ""},
        // A display heading's capitals stand low in its line: a section's rule
        // at 150 % ran through their feet, 30 pixels under a 24-pixel title.
        {"a rule through a heading's feet", [&] {
             DrawVaveText(s, "COMBAT", white, 20, 100, 24, 1.15);
             shapes::DrawLine(s, {60, 120, 170, 255}, 10, 130, 300, 130, 1);
         }, "covered COMBAT / line;"},
        {"a faint rule through a heading's feet", [&] {
             DrawVaveText(s, "COMBAT", white, 20, 100, 24, 1.15);
             // The same place as the rule before, at alpha 75 instead of 255: a faint line through
             // letters is still reported.
             shapes::DrawLine(s, {255, 60, 60, 75}, 10, 130, 300, 130, 1);
         }, "covered COMBAT / line;"},
        {"a rule under a heading's feet", [&] {
             DrawVaveText(s, "COMBAT", white, 20, 100, 24, 1.15);
             shapes::DrawLine(s, {60, 120, 170, 255}, 10, 100 + VaveTextHeight(24) + 2, 300, 100 + VaveTextHeight(24) + 2, 1);
         }, ""},
        {"a rule over a heading's capitals", [&] {
             DrawVaveText(s, "COMBAT", white, 20, 100, 24, 1.15);
             // Six pixels into the heading's line box but above its capitals, which stand low in
             // it. The empty strip at the top may be crossed.
             shapes::DrawLine(s, {60, 120, 170, 255}, 10, 106, 300, 106, 1);
         }, ""},
        {"an icon over a caption", [&] {
             DrawUIText(s, "ENEMY TYPES:", 20, 100, white);
             shapes::DrawCircleFilled(s, {255, 80, 80, 255}, 40, 100 + h / 2, 8);
         }, "covered ENEMY TYPES: / icon;"},
        {"an icon beside its caption", [&] {
             DrawUIText(s, "ENEMY TYPES:", 20, 100, white);
             shapes::DrawCircleFilled(s, {255, 80, 80, 255}, 40, 100 + 2 * h, 8);
         }, ""},
        {"an icon's glow over a caption, its core below it", [&] {
             DrawVaveText(s, "ENEMY TYPES:", white, 20, 100, 10, 1);
             // The shape's size is 10 and its centre lies 14 below nine tenths of the heading's
             // height, so its core misses the letters by about 4 and only the glow reaches them.
             // Moving the centre 5 further down, to 19, clears the glow as well.
             shapes::DrawGlowShape(s, hw::shapetype::Hexagon, {255, 80, 80, 255}, false, 40,
                                   100 + 0.9 * VaveTextHeight(10) + 14, 10, 0, {255, 80, 80, 255});
         }, "covered ENEMY TYPES: / icon;"},
        {"the same icon with its glow clear of the caption", [&] {
             DrawVaveText(s, "ENEMY TYPES:", white, 20, 100, 10, 1);
             shapes::DrawGlowShape(s, hw::shapetype::Hexagon, {255, 80, 80, 255}, false, 40,
                                   100 + 0.9 * VaveTextHeight(10) + 19, 10, 0, {255, 80, 80, 255});
         }, ""},
        {"a caption over a glowing icon drawn before it", [&] {
             // Drawn before the caption, so the caption lies on top of the glow. Only what is
             // drawn after a text can be reported here as covering it.
             shapes::DrawGlowShape(s, hw::shapetype::Hexagon, {255, 80, 80, 255}, true, 40, 100, 10, 0,
                                   {255, 80, 80, 255});
             DrawVaveText(s, "ENEMY TYPES:", white, 20, 100, 10, 1);
         }, ""},
        {"a faint tint over a whole line", [&] {
             DrawUIText(s, "PAUSED", 20, 100, white);
             // A tint of alpha 60 across the whole screen dims the text evenly and leaves it
             // readable, so it does not count as covering it.
             shapes::DrawRect(s, {0, 0, 0, 60}, 0, 0, W, H);
         }, ""},
        {"a label fitted into a box that did not grow", [&] {
             // Asks for size 18 in a box 90 wide. The text is drawn at about 14.3 to fit, and the
             // finding gives both sizes.
             DrawUITextInBoxSized(s, "HOST CO-OP", white, 20, 100, 90, 30, 18);
         }, "shrunk HOST CO-OP / size 14.3 of 18.0;"},
        {"a paragraph fitted smaller to wrap into its box", [&] {
             // Tells the check that this paragraph was asked for at 15 and fitted to 11. The
             // wrapped draw then arrives as separate lines, and each is matched to the paragraph
             // and reported by itself, which is why one paragraph gives three findings.
             recordLayoutWrappedFit("Fires 2 projectiles at once", 15, 11);
             DrawUITextWrapped(s, "Fires 2 projectiles at once", white, 20, 100, MeasureText("Fires 2 proj", 11).first, 11);
         }, "shrunk Fires 2 / size 11.0 of 15.0;shrunk projectiles / size 11.0 of 15.0;shrunk at once / size 11.0 of 15.0;"},
        {"a paragraph the toolkit fits smaller to wrap into its room", [&] {
             const std::string_view d = "Fires 2 projectiles at once";
             const double w = MeasureText("Fires 2 proj", 15).first;
             // Here the fitting function records the fit itself, with no separate call. The room
             // is two lines high at size 15, and size 10 fills it with three lines, as 3 x 10 is
             // as much as 2 x 15. Hence the "10.0 of 15.0" for three lines.
             const double sz = FitWrappedUIFontSize(d, w, 2 * MeasureText("Hg", 15).second, 15, 8);
             DrawUITextWrapped(s, d, white, 20, 100, w, sz);
         }, "shrunk Fires 2 / size 10.0 of 15.0;shrunk projectiles at / size 10.0 of 15.0;shrunk once / size 10.0 of 15.0;"},
        {"a paragraph the toolkit wraps at its size", [&] {
             const std::string_view d = "Fires 2 projectiles at once";
             const double w = MeasureText("Fires 2 proj", 15).first;
             // With a room 200 high the paragraph wraps at the size asked, so the fit returns 15
             // and there is no shrinking to report.
             DrawUITextWrapped(s, d, white, 20, 100, w, FitWrappedUIFontSize(d, w, 200, 15, 8));
         }, ""},
        {"a word of the paragraph drawn apart at another size", [&] {
             // The recorded fit is for size 11. The word below is drawn larger than that, so
             // although it is part of the paragraph's text it must not be taken for one of its
             // lines.
             recordLayoutWrappedFit("Fires 2 projectiles at once", 15, 11);
             DrawUIText(s, "projectiles", 20, 100, white);
         }, ""},
        {"a label in a box it fits", [&] {
             DrawUITextInBoxSized(s, "HOST", white, 20, 100, 200, 40, 18);
         }, ""},
        {"a track name cut short", [&] {
             // The width is that of "Neon Ram.." plus one pixel, so the name is cut exactly there.
             // The check knows a cut text by the two dots at its end.
             const FrameText t = TruncateUIText("Neon Rampart", MeasureText("Neon Ram..", 14).first + 1, 14);
             DrawUITextSized(s, t.View(), 20, 100, 14, white);
         }, "cut Neon Ram.. / ..;"},
        // The UI face never draws under the readable size; a display heading can.
        {"a footer hint asked 5 px high", [&] { DrawUITextSized(s, "[ESC] Back", 20, 100, 5, white); }, ""},
        {"a text recorded with a 5 px face", [&] { recordLayoutText(s, "[ESC] Back", 20, 100, 30, 5 * UIFaceLine(), white); },
         "small [ESC] Back / face 5.0 px of 8;"},
        {"the same text on a screen twice as dense",
         [&] { recordLayoutText(s, "[ESC] Back", 20, 100, 30, 5 * UIFaceLine(), white); }, "", 2},
        {"yellow on a yellow icon", [&] {
             // A yellow ground under a nearly equal yellow text. The two cases after it keep the
             // ground and change one thing each: a dark text, and an opaque black shadow that sets
             // the yellow letters off.
             shapes::DrawCircleFilled(s, yellow, 60, 100 + h / 2, 40);
             DrawUIText(s, "ENABLES", 30, 100, {255, 255, 60, 255});
         }, "contrast ENABLES / icon;"},
        {"dark on the same icon", [&] {
             shapes::DrawCircleFilled(s, yellow, 60, 100 + h / 2, 40);
             DrawUIText(s, "ENABLES", 30, 100, {20, 20, 20, 255});
         }, ""},
        {"yellow on the icon with its shadow under it", [&] {
             shapes::DrawCircleFilled(s, yellow, 60, 100 + h / 2, 40);
             DrawUIText(s, "ENABLES", 31, 101, {0, 0, 0, 255});
             DrawUIText(s, "ENABLES", 30, 100, {255, 255, 60, 255});
         }, ""},
        {"a label centred past both sides of its button", [&] {
             // The button runs from 60 to 140 and the text is centred on 100 but wider than 80, so
             // it starts left of the button. The button must still be found as its panel although
             // the text's start is outside it.
             DrawSurface(s, 60, 100, 80, 30, {});
             DrawUIText(s, "ABANDON RUN", int(100 - MeasureText("ABANDON RUN", 18).first / 2), 104, white);
         }, "overflow ABANDON RUN / panel;"},
        // The mutation card's key hint, grown across its description box's foot.
        {"a hint across the foot of its outlined box", [&] {
             // Three layers: a large opaque card, a see-through box on it from y 60 to 100, and
             // that box's outline. The hint fits in the card but crosses the box's foot at 100, so
             // the finding is about the inner box.
             shapes::DrawRect(s, {20, 25, 40, 255}, 10, 20, 240, 160);
             shapes::DrawRect(s, {10, 15, 25, 155}, 20, 60, 200, 40);
             shapes::DrawRectOutline(s, {255, 60, 200, 150}, 20, 60, 200, 40, 1);
             DrawUIText(s, "[1]", 110, int(100 - 0.35 * h), white);
         }, "overflow [1] / surface;"},
        // The same hint a little lower: the box's foot passes over its
        // figure's top and through its brackets', which stand taller.
        {"an edge through a hint's brackets above its figure", [&] {
             shapes::DrawRect(s, {20, 25, 40, 255}, 10, 20, 240, 160);
             shapes::DrawRect(s, {10, 15, 25, 155}, 20, 60, 200, 40);
             shapes::DrawRectOutline(s, {255, 60, 200, 150}, 20, 60, 200, 40, 1);
             // Puts the box's foot 14 % down the line. Brackets reach that high and are crossed,
             // while a bare "1", as in the next case, starts lower and is not.
             DrawUIText(s, "[1]", 110, int(std::round(100 - 0.14 * h)), white);
         }, "overflow [1] / surface;"},
        {"the same edge over a figure alone", [&] {
             shapes::DrawRect(s, {20, 25, 40, 255}, 10, 20, 240, 160);
             shapes::DrawRect(s, {10, 15, 25, 155}, 20, 60, 200, 40);
             shapes::DrawRectOutline(s, {255, 60, 200, 150}, 20, 60, 200, 40, 1);
             DrawUIText(s, "1", 110, int(std::round(100 - 0.14 * h)), white);
         }, ""},
        {"a hint under its outlined box", [&] {
             shapes::DrawRect(s, {20, 25, 40, 255}, 10, 20, 240, 160);
             shapes::DrawRect(s, {10, 15, 25, 155}, 20, 60, 200, 40);
             shapes::DrawRectOutline(s, {255, 60, 200, 150}, 20, 60, 200, 40, 1);
             DrawUIText(s, "[1]", 110, 102, white);
         }, ""},
        {"a value over its outlined bar", [&] {
             shapes::DrawRect(s, {10, 15, 25, 155}, 20, 110, 200, 8);
             // An outlined box only 8 high is read as a bar. It cannot hold a line of text, so a
             // value standing out of it is no overflow.
             shapes::DrawRectOutline(s, {255, 60, 200, 150}, 20, 110, 200, 8, 1);
             DrawUIText(s, "80%", 100, int(114 - h / 2), white);
         }, ""},
        {"a title on a box's top edge, its ground knocked out", [&] {
             shapes::DrawRect(s, {10, 15, 25, 155}, 20, 100, 200, 60);
             shapes::DrawRectOutline(s, {255, 60, 200, 150}, 20, 100, 200, 60, 1);
             // An opaque patch over the box's top edge, 4 pixels wider than the title on either
             // side. It hides the edge behind the title, so the title crosses nothing that can be
             // seen. It has to come after the outline and before the text.
             shapes::DrawRect(s, {5, 5, 10, 255}, 36, int(100 - h / 2), MeasureText("LOADOUT", 18).first + 8, h);
             DrawUIText(s, "LOADOUT", 40, int(100 - h / 2), white);
         }, ""},
        // The end screen's master row: its detail line grown down over the
        // damage bar along the row's foot.
        {"a detail line across its row's bar", [&] {
             shapes::DrawRect(s, {20, 25, 40, 200}, 20, 60, 300, 44);
             // The bar covers y 99 to 102. Capitals end about 78 % down their line, so starting
             // the text at 101 - 0.78 h sets their feet inside the bar.
             shapes::DrawRect(s, {255, 90, 0, 190}, 20, 99, 260, 3);
             DrawUIText(s, "611 / DEFAULT", 40, int(std::round(101 - 0.78 * h)), white);
         }, "covered 611 / DEFAULT / bar;"},
        {"a detail line above its row's bar", [&] {
             shapes::DrawRect(s, {20, 25, 40, 200}, 20, 60, 300, 44);
             shapes::DrawRect(s, {255, 90, 0, 190}, 20, 99, 260, 3);
             // The feet end at 99 or just above it, where the bar begins; rounding down keeps them
             // from slipping into it.
             DrawUIText(s, "611 / DEFAULT", 40, int(std::floor(99 - 0.78 * h)), white);
         }, ""},
        {"a detail line's descenders across its row's bar", [&] {
             shapes::DrawRect(s, {20, 25, 40, 200}, 20, 60, 300, 44);
             shapes::DrawRect(s, {255, 90, 0, 190}, 20, 99, 260, 3);
             // The baseline is near 98, a pixel above the bar, so the figure and the plain letters
             // miss it. Only the tail of the "p" passes through, and that is enough for a finding.
             DrawUIText(s, "6 placed", 40, int(std::round(98 - 0.78 * h)), white);
         }, "covered 6 placed / bar;"},
        {"a detail line's descenders clear of its row's bar", [&] {
             shapes::DrawRect(s, {20, 25, 40, 200}, 20, 60, 300, 44);
             shapes::DrawRect(s, {255, 90, 0, 190}, 20, 99, 260, 3);
             // Descenders end about 94 % down the line, so this start leaves them at 98.5 or
             // higher, just clear of the bar at 99.
             DrawUIText(s, "6 placed", 40, int(std::floor(98.5 - 0.94 * h)), white);
         }, ""},
        {"a detail line over a bar a ground covers", [&] {
             shapes::DrawRect(s, {255, 90, 0, 190}, 20, 99, 260, 3);
             // Drawn after the bar and nearly opaque, it hides the bar, so the text is not across
             // anything visible. The order of these two rectangles is the only reason this case
             // passes.
             shapes::DrawRect(s, {20, 25, 40, 220}, 20, 60, 300, 44);
             DrawUIText(s, "611 / DEFAULT", 40, int(std::round(101 - 0.78 * h)), white);
         }, ""},
        {"a display heading's own vector letters", [&] { DrawVaveText(s, "SCORE: 1/2 >", white, 20, 100, 20, 1); }, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(frameOf(player, c.draw, c.at), c.want);
    }
    // The screens' own checks keep to the texts' geometry.
    EXPECT_EQ(frame(cases[0].draw), "");
}

// A text laid on a box of the shape layer, which no panel records, and
// running out over its edge: the daily trial's effects box, 80 high, with
// five lines centred in it as it was drawn.
TEST_F(LayoutCheckTest, FindsTextRunningOutOfTheBoxItIsLaidOn) {
    drovik::Image* s = screen.get();
    const std::string lines[] = {"Enemies have +50% HP", "Towers cost +25%", "Start with 50% lives",
                                 "Enemies move 20% faster", "Earn 25% less currency"};
    // Draws the box at a given height with five lines centred in it. The last call of the test
    // gives it 16 more than the lines need, which leaves 8 above the first line and 8 below the
    // last at any text scale.
    auto effects = [&](double boxH) {
        shapes::DrawRect(s, {25, 30, 35, 150}, 20, 60, 400, boxH);
        shapes::DrawRectOutline(s, {100, 150, 200, 100}, 20, 60, 400, boxH, 1);
        DrawUITextSized(s, "EFFECTS", 34, int(60 + boxH / 2 - 6), 13, white);
        shapes::DrawLine(s, {100, 150, 200, 120}, 116, 70, 116, 60 + boxH - 10, 1);
        // Each line takes 13 + g with a gap of 4 between lines. With g = 0 and a box of 80 the
        // block is 5 x 13 + 16 = 81 high, so y starts at 60.5 and the last line at 128.5, inside
        // the foot at 140. With g = 6, say, the block is 111 high and y starts at 45.5, well above
        // the box's top at 60.
        const double g = TextGrowth(12), k = 5;
        double y = 60 + 1 + (boxH - ((13 + g) * k + 4 * (k - 1))) / 2;
        for (const std::string& l : lines) {
            DrawUITextSized(s, l, 130, int(y), 12, white);
            y += 17 + g;
        }
    };
    // At 100 % the lines fill the box, their letters a few pixels inside its edges.
    EXPECT_EQ(frameOf(player, [&] { effects(80); }, 1), "");
    // The box stays 80 high while the lines grow, so the centred block runs out at both ends. Only
    // the first and last lines cross an edge, and the three between them are not named.
    SetUIScalePercent(150);
    // The first and last lines hang over the box's top and bottom, whole.
    EXPECT_EQ(frameOf(player, [&] { effects(80); }, 1),
              "overflow Enemies have +50% HP / surface;overflow Earn 25% less currency / surface;");
    // The screens' own checks see no recorded panel there.
    EXPECT_EQ(frame([&] { effects(80); }), "");
    // Grown to hold its lines, as it is now.
    EXPECT_EQ(frameOf(player, [&] { effects((13 + TextGrowth(12)) * 5 + 16 + 16); }, 1), "");
}

// Settles which box of the shape layer a text is taken to be laid on. Only the first three cases
// have one that the text leaves; in the others a box is near, under or partly under the text, but
// must not be held against it.
TEST_F(LayoutCheckTest, ABoxTheTextIsNotLaidOnHoldsNothing) {
    drovik::Image* s = screen.get();
    const auto [w, h] = MeasureText("WAVE 12", 18);
    const RGBA box{30, 40, 50, 200};
    struct Case {
        const char* name;
        std::function<void()> draw;
        const char* want;
    };
    const Case cases[] = {
        {"a text past the box it starts in", [&] {
             // The box is two thirds of the text's width and the text starts 4 inside it, so the
             // last third or so lies outside. Compare the key chip further down, which is only 14
             // wide under the start of a longer hint and is ignored.
             shapes::DrawRect(s, box, 10, 90, 2 * w / 3, h + 4);
             DrawUIText(s, "WAVE 12", 14, 92, white);
         }, "overflow WAVE 12 / surface;"},
        {"a label centred past both sides of its box", [&] {
             shapes::DrawRect(s, box, 100 - w / 3, 90, 2 * w / 3, h + 4);
             DrawUIText(s, "WAVE 12", int(100 - w / 2), 92, white);
         }, "overflow WAVE 12 / surface;"},
        {"a text past a well inside a larger box", [&] {
             shapes::DrawRect(s, box, 0, 60, 300, 100);
             // The outer box would hold the whole text. The finding shows that the smaller box,
             // drawn later and directly under the text, is the one that counts.
             shapes::DrawRect(s, {10, 15, 20, 220}, 10, 90, 2 * w / 3, h + 4);
             DrawUIText(s, "WAVE 12", 14, 92, white);
         }, "overflow WAVE 12 / surface;"},
        {"letters touching the box's edges", [&] {
             // The part of the line the letters fill: from 20 % down, 58 % of its height, so they
             // end at 78 %. The box is then drawn 1.5 inside this on every side, and that slight
             // excess is still taken as touching, not overflowing.
             const LayoutRect ink{20 + 1, 100 + 0.2 * h, w - 2, 0.58 * h};
             shapes::DrawRect(s, box, ink.X + 1.5, ink.Y + 1.5, ink.W - 3, ink.H - 3);
             DrawUIText(s, "WAVE 12", 20, 100, white);
         }, ""},
        {"a backdrop the screen's size over a box drawn before", [&] {
             shapes::DrawRect(s, box, 10, 90, w / 2, h + 4);
             // Covers the earlier box almost fully, so that one no longer counts, and the new one
             // is as large as the screen and holds the text.
             shapes::DrawRect(s, {5, 5, 10, 220}, 0, 0, W, H);
             DrawUIText(s, "WAVE 12", 14, 92, white);
         }, ""},
        {"a text past the edge of a backdrop about the screen's size", [&] {
             // At 92 % of the screen's width this is a backdrop and not a box for a label. The
             // text leaves its edge by 0.4 of its own width and is not reported.
             shapes::DrawRect(s, box, 0, 0, 0.92 * W, H);
             DrawUIText(s, "WAVE 12", int(0.92 * W - 0.6 * w), 100, white);
         }, ""},
        {"a hint starting beside the arena's backdrop", [&] {
             shapes::DrawRect(s, box, 60, 0, W - 120, H);
             DrawUIText(s, "CLICK A TOWER TO SELECT", 14, 300, white);
         }, ""},
        {"a rule drawn as a thin box through the text", [&] {
             // Only 2 high, so it is a rule and not a ground. This test judges boxes; lines
             // through letters are tested elsewhere.
             shapes::DrawRect(s, box, 10, 100 + h / 2, 40, 2);
             DrawUIText(s, "WAVE 12", 14, 100, white);
         }, ""},
        {"a value over its bar", [&] {
             shapes::DrawRect(s, box, 20, 110, 20, 8);
             DrawUIText(s, "80%", 24, int(114 - h / 2), white);
         }, ""},
        {"a key's chip under the start of its hint", [&] {
             shapes::DrawRect(s, box, 18, 98, 14, h + 4);
             DrawUIText(s, "E  INTERACT", 20, 100, white);
         }, ""},
        {"a glow fading out past the text", [&] {
             // The fill fades to alpha 0 towards one side, so it has no edge there that a text
             // could be seen to cross.
             shapes::DrawGradientRect(s, box, {30, 40, 50, 0}, box, {30, 40, 50, 0}, 10, 90, w / 2, h + 4);
             DrawUIText(s, "WAVE 12", 14, 92, white);
         }, ""},
        {"a title in its band and a line under the band", [&] {
             shapes::DrawRect(s, box, 10, 96, 300, h + 8);
             DrawUIText(s, "WAVE 12", 20, 100, white);
             // The band ends at 104 + h and this line starts at about 106 + h. It belongs under
             // the band, not in it, though its start lies within the band's width.
             DrawUIText(s, "Three enemies left", 20, int(100 + h + 6), white);
         }, ""},
        {"a caption beside the backdrop of a group", [&] {
             shapes::DrawRect(s, box, 10, 60, 200, 100);
             DrawUIText(s, "ROW ONE", 20, 70, white);
             DrawUIText(s, "ROW TWO", 20, 100, white);
             DrawUIText(s, "WAVE 12", 220, 100, white);
         }, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(frameOf(player, c.draw, 1), c.want);
    }
}

// Above 100 % a paragraph's lines are matched to its fit at the height its
// size draws there, which the measure scales itself.
TEST_F(LayoutCheckTest, AParagraphFittedAbove100IsFoundByItsLines) {
    drovik::Image* s = screen.get();
    SetUIScalePercent(150);
    const std::string_view d = "Fires 2 projectiles at once";
    // The fit is recorded with the unscaled sizes, 15 and 11, while the findings give the sizes as
    // drawn: 15 x 1.5 = 22.5 and 11 x 1.5 = 16.5. A line matched by the unscaled height would not
    // be recognised as part of the paragraph.
    EXPECT_EQ(frameOf(player, [&] {
                  recordLayoutWrappedFit(d, 15, 11);
                  DrawUITextWrapped(s, d, white, 20, 100, MeasureText("Fires 2 proj", 11).first, 11);
              }, 1),
              "shrunk Fires 2 / size 16.5 of 22.5;shrunk projectiles / size 16.5 of 22.5;shrunk at once / size 16.5 of 22.5;");
}

// A crisp image (an icon's ring) over a text, and queued before the chip a
// figure stands on, which it then comes down over: the ARIA deck's charge chip.
TEST_F(LayoutCheckTest, FindsACrispImageOverATextOrItsGround) {
    drovik::Image* s = screen.get();
    // A ring of radius 14 in a 32-pixel image with a clear middle. The check has to go by the
    // pixels that are set: the whole square would also cover a figure standing in the hole.
    auto ring = drovik::NewImage(32, 32);
    shapes::DrawPolygonOutline(ring.get(), {180, 80, 255, 255}, 16, 16, 14, 48, 0, 3);
    auto layer = drovik::NewImage(W, H);
    PrepareCrispUIResources(layer.get());
    const double h = MeasureText("2", 18).second;
    // The ring drawn 40 across at (100, 90); its hole is clear.
    auto icon = [&] {
        drovik::DrawImageOptions op;
        // Enlarges the image 1.25 times, then moves it, in this order. The ring's centre, 16 in
        // the image, comes to (120, 110) and its radius to 17.5.
        op.GeoM.Scale(40.0 / 32, 40.0 / 32);
        op.GeoM.Translate(100, 90);
        DrawReadableImage(s, ring.get(), &op);
    };
    auto chip = [&] { shapes::DrawRect(s, {10, 15, 25, 230}, 126, 94, 24, h); };
    struct Case {
        const char* name;
        std::function<void()> draw;
        const char* want;
        // Draws the case in a crisp frame, where the image is queued and comes down later, over
        // shapes that were drawn after it. Without it the image is drawn at once.
        bool crisp = false;
    };
    const Case cases[] = {
        {"a ring drawn over a caption", [&] {
             // Centres the caption on y 92, where the top of the ring passes at 110 - 17.5 = 92.5.
             DrawUIText(s, "WAVES", 96, int(92 - 0.5 * h), white);
             icon();
         }, "covered WAVES / image;"},
        {"a figure in the ring's hole", [&] {
             DrawUIText(s, "2", 114, int(110 - 0.5 * h), white);
             icon();
         }, ""},
        {"a ring queued before the chip its figure stands on", [&] {
             icon();
             chip();
             DrawUIText(s, "2", 131, 94, white);
         }, "covered 2 / image;", true},
        {"the same ring let down before the chip", [&] {
             icon();
             // Puts the queued image down now for the region of the chip. The region is the chip's
             // own rectangle, so the chip drawn next covers that part of the ring and the figure
             // stands on a clear ground.
             FlushReadableRegion(s, 126, 94, 24, h);
             chip();
             DrawUIText(s, "2", 131, 94, white);
         }, "", true},
        {"the same ring drawn at once, under the chip", [&] {
             icon();
             chip();
             DrawUIText(s, "2", 131, 94, white);
         }, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.crisp) BeginCrispUIFrame(s, layer.get());
        EXPECT_EQ(frameOf(player, c.draw, 1), c.want);
        // Closes the crisp frame this case opened and plays what is still queued, so the next
        // case, which may be a plain one, does not start inside it.
        if (c.crisp) {
            FinishCrispUIFrameRegions();
            ReplayCrispUICommands(s);
        }
    }
}

// A frame rendered below the window's size (adaptive resolution) is shown at
// the window's scale: a face is read there, not at the render target's.
TEST_F(LayoutCheckTest, FacesAreReadAtTheWindowsScale) {
    drovik::Image* s = screen.get();
    // Records one text with a face of 12 units and counts the findings. It opens the frame itself
    // because frameOf passes no window scale.
    auto findings = [&](double render, double window) {
        SetLayoutCheck(&player);
        player.BeginFrame(W, H, render, window);
        recordLayoutText(s, "SEND", 20, 100, 30, 12 * UIFaceLine(), white);
        player.EndFrame();
        SetLayoutCheck(&check);
        return player.Report().size();
    };
    // At the window's scale the face is 12 x 2/3 = 8 pixels and just meets the limit; at the
    // render target's scale it would be 7.7. With a window scale of 0, as in the next line, the
    // render scale is used and the 7.7 is reported.
    EXPECT_EQ(findings(2.0 / 3 * 0.9625, 2.0 / 3), 0u);
    EXPECT_EQ(findings(2.0 / 3 * 0.9625, 0), 1u);
}

// At 150 % the same draw measures half again as large: a label that fits at 100 % leaves its button.
TEST_F(LayoutCheckTest, BoxesFollowTheTextScale) {
    drovik::Image* s = screen.get();
    // Measured once at 100 % and kept, so the button drawn below does not grow with the text. It
    // leaves 6 on either side of the label at 100 %.
    const double w = MeasureText("CONTINUE", 18).first;
    auto draw = [&] {
        DrawSurface(s, 10, 10, w + 12, 40, {});
        DrawUIText(s, "CONTINUE", 16, 16, white);
    };
    EXPECT_EQ(frame(draw), "");
    SetUIScalePercent(150);
    EXPECT_EQ(frame(draw), "overflow CONTINUE / panel;");
    const LayoutFinding& f = check.Report().front();
    // The finding's box is in the size actually drawn, so it has to equal a measurement made now,
    // at 150 %.
    EXPECT_NEAR(f.TextBox.W, MeasureText("CONTINUE", 18).first, 0.01);
    // rfind from position 0 gives 0 only if the JSON begins with this text, so what follows these
    // fields is left open.
    EXPECT_EQ(check.ReportJSON().rfind("{\"findings\":[{\"kind\":\"overflow\",\"text\":\"CONTINUE\",\"other\":\"panel\"", 0), 0u);
}

// Two stacked achievement toasts with the longest description keep their
// lines apart, inside their panels and on the screen at every UI scale; that
// description is wider than the panel even at 100 %.
TEST_F(LayoutCheckTest, ToastsHoldTheirLinesAtEveryScale) {
    constexpr std::string_view desc = "Complete any level spending less than half the starting currency.";
    for (int pct : {100, 125, 150}) {
        SCOPED_TRACE(pct);
        SetUIScalePercent(pct);
        EXPECT_EQ(frame([&] {
                      for (size_t slot : {0, 1}) DrawToast(screen.get(), slot, "ACHIEVEMENT UNLOCKED", "Frugal Operator", desc, 1);
                  }),
                  "");
    }
}

// In a small window an achievement toast's title reads at 100 % at the
// readable face; at 150 % it grows from there by the whole scale, and two
// stacked toasts still keep their lines apart and inside their panels.
TEST_F(LayoutCheckTest, AToastsTitleGrowsFromWhatItReadsAt100InASmallWindow) {
    constexpr std::string_view desc = "Complete any level spending less than half the starting currency.";
    const double window = 2.0 / 3;
    // The drawing side has to know the window's scale as well. It is the same value that frameOf
    // hands to the check, so both sides speak of the same pixels.
    scale = window;
    double title[2] = {};
    for (int k = 0; k < 2; ++k) {
        SCOPED_TRACE(k == 0 ? "100 %" : "150 %");
        SetUIScalePercent(k == 0 ? 100 : 150);
        EXPECT_EQ(frameOf(player, [&] {
                      for (size_t slot : {0, 1}) DrawToast(screen.get(), slot, "ACHIEVEMENT UNLOCKED", "Frugal Operator", desc, 1);
                  }, window),
                  "");
        // Both toasts carry the same title, so the test for 0 keeps the first one's height and
        // passes over the second.
        for (const LayoutCheck::textRecord& t : player.Texts())
            if (t.text == "ACHIEVEMENT UNLOCKED" && title[k] == 0) title[k] = t.box.H;
        // Without a recorded title the height would stay 0, and with title[0] at 0 the comparison
        // after the loop would pass without proving anything.
        ASSERT_GT(title[k], 0);
    }
    // Allows half a pixel for rounding: a title 20 high at 100 % must be at least 29.5 high at 150
    // %.
    EXPECT_GE(title[1], 1.5 * title[0] - 0.5);
}

// The save trouble toast's long reason and advice wrap inside a panel that
// stays on the screen, at every UI scale.
TEST_F(LayoutCheckTest, ALongToastWrapsOnTheScreen) {
    constexpr std::string_view reason = "profile write failed: write data/profile.json.tmp: no space left on device";
    constexpr std::string_view advice =
        "Your progress stays in the game and saving is retried. Free space on the disk or make the data folder writable.";
    // The reason holds a long path without spaces and the advice runs to two sentences. Both must
    // break inside the panel, and an empty report also means that no line touches another.
    for (int pct : {100, 150}) {
        SCOPED_TRACE(pct);
        SetUIScalePercent(pct);
        EXPECT_EQ(frame([&] { DrawToast(screen.get(), 0, "Saves are failing", reason, advice, 1); }), "");
    }
}

// A toast anchored in a header's free room wraps to the room's left edge
// rather than run over what stands left of it (a title), at every scale.
TEST_F(LayoutCheckTest, AnAnchoredToastWrapsToItsRoomsLeft) {
    constexpr std::string_view desc = "Complete any level spending less than half the starting currency.";
    // Leaves a room 4 wider than the least width of a toast, between at.Left and 600.
    const ToastAnchor at{600, 20, 600 - toastLeastWidth - 4};
    for (int pct : {100, 150}) {
        SCOPED_TRACE(pct);
        SetUIScalePercent(pct);
        // Makes sure the toast would not fit unwrapped. If it did, the test would pass without any
        // wrapping.
        ASSERT_GT(ToastWidth("ACHIEVEMENT UNLOCKED", "Frugal Operator", desc), at.Right - at.Left);
        // The title left of the room, level with the toast's description.
        EXPECT_EQ(frame([&] {
                      DrawToast(screen.get(), 0, "ACHIEVEMENT UNLOCKED", "Frugal Operator", desc, 1, at);
                      // The word ends about 2 pixels left of the room, so a toast running past its
                      // left edge would meet it and be reported.
                      DrawUIText(screen.get(), "VICTORY", at.Left - MeasureText("VICTORY", 18).first - 2,
                                 at.Top + 44, white);
                  }),
                  "");
    }
}

// In a window smaller than the reference the glyphs are drawn in the face of
// its pixels, whose advances round apart from the measuring face's: a long
// footer hint measured inside the window's edge is drawn past it.
TEST_F(LayoutCheckTest, TheWindowsEdgeIsJudgedWhereTheGlyphsAreDrawn) {
    drovik::Image* s = screen.get();
    scale = 2.0 / 3;
    constexpr std::string_view hint = "ARROWS / WASD MOVE   ENTER OPEN   TAB NEXT   ESC BACK   F1 HELP";
    const double size = 17;
    const double measured = MeasureText(hint, size).first;
    // Measures with the face the window draws in, at the scaled size, and divides by the scale to
    // bring the width back to the scene's units, where it can be compared with the measured one.
    const double drawn = drovik::text::Measure(hint, *getFontFace(EffectiveTextSize(size) * scale), 0).first / scale;
    // The two cases below differ only by this gap. If a font drew the hint as wide as it measures,
    // neither would prove anything.
    ASSERT_GT(drawn - measured, 4) << "the fixture needs glyphs drawn wider than measured";
    // The window's right edge in scene units: 640 / (2/3) = 960.
    const double edge = W / scale;
    struct Case {
        const char* name;
        double right;  // where the measured box ends
        bool found;
    };
    // In the first case the measured text ends at 959 but the drawn one more than 4 further, past
    // 960. In the second it is moved left by the difference, so the drawn text ends at about 959.
    // A check that went by the measured width would pass both.
    const Case cases[] = {
        {"measured inside, drawn past the edge", edge - 1, true},
        {"drawn inside the edge", edge - (drawn - measured) - 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string got =
            frameOf(player, [&] { DrawUITextSized(s, hint, int(c.right - measured), 100, size, white); }, scale);
        EXPECT_EQ(got, c.found ? std::string("overflow ").append(hint).append(" / screen;") : "");
    }
    // The same for the panel it is drawn in, at the screens' own checks and the player's.
    for (const Case& c : cases) {
        const double right = c.right - 200;  // the panel's edge 200 inside the screen's
        auto draw = [&] {
            // The panel starts at 20 and is 960 - 220 = 740 wide, so it ends at 760, which is 200
            // left of the screen's edge, and the same two cases apply to it unchanged.
            recordLayoutContainer(s, 20, 90, edge - 200 - 20, 60, false);
            DrawUITextSized(s, hint, int(right - measured), 100, size, white);
        };
        for (LayoutCheck* k : {&check, &player}) {
            SCOPED_TRACE(std::string(c.name) + (k == &player ? ", the player's checks" : ""));
            EXPECT_EQ(frameOf(*k, draw, scale), c.found ? std::string("overflow ").append(hint).append(" / panel;") : "");
        }
        // And for the player's checks, the box of the shape layer it is laid on.
        SCOPED_TRACE(std::string(c.name) + ", on a box");
        const std::string got = frameOf(player, [&] {
            // One unit wider than the panel above, so it ends at 761. The drawn text of the first
            // case ends beyond 762 and still crosses it.
            shapes::DrawRect(s, {25, 30, 35, 255}, 20, 90, edge - 200 - 20 + 1, 60);
            DrawUITextSized(s, hint, int(right - measured), 100, size, white);
        }, scale);
        EXPECT_EQ(got, c.found ? std::string("overflow ").append(hint).append(" / surface;") : "");
    }
}

// The toolkit's smallest face stands with capitals of 7 window pixels in
// every window from 1280 wide up and at every scale: a label of 5 or 7, grown
// or not, is read as readable; a box recorded at the face a window would draw
// a size 8 in without the floor is not. (A smaller window keeps faces of 8
// window pixels, which its layouts have room for.)
TEST_F(LayoutCheckTest, TheReadableFaceHoldsCapitalsOfSevenPixels) {
    drovik::Image* s = screen.get();
    // Window scale, text scale and size are combined so that a floor which holds in one
    // combination and fails in another is caught. The window's scale goes to both the drawing and
    // the check.
    for (double window : {2.0 / 3, 1.0, 4.0 / 3}) {
        scale = window;
        for (int percent : {100, 125, 150}) {
            SetUIScalePercent(percent);
            for (double size : {5.0, 7.0, 9.0, 12.0}) {
                SCOPED_TRACE(std::to_string(window) + " " + std::to_string(percent) + " " + std::to_string(size));
                EXPECT_EQ(frameOf(eyes, [&] { DrawUITextSized(s, "RANK 3", 20, 100, size, white); }, window), "");
            }
        }
    }
    SetUIScalePercent(100);
    // Recorded directly, past the toolkit's floor, because a text drawn by the toolkit at size 8
    // would be enlarged and not reported.
    const double h = 8 * UIFaceLine();
    EXPECT_EQ(frameOf(eyes, [&] { recordLayoutText(s, "RANK 3", 20, 100, 40, h, white); }, 1),
              "small RANK 3 / capitals 5.8 px of 7;");
}

// What a walk sets beside another scale's frame: the texts in view, each with
// the panel or the shape layer's box it is laid on.
TEST_F(LayoutCheckTest, ATextKnowsTheGroundItIsLaidOn) {
    drovik::Image* s = screen.get();
    // The findings are not used here. The frame is run for the texts the check keeps, which can
    // still be read after it has ended.
    frameOf(player, [&] {
        DrawSurface(s, 10, 10, 200, 60, {});
        DrawUIText(s, "ON A PANEL", 20, 20, white);
        shapes::DrawRect(s, {25, 30, 35, 255}, 20, 120, 300, 40);
        DrawUIText(s, "ON A BOX", 30, 128, white);
        DrawUIText(s, "ON NOTHING", 400, 200, white);
        DrawUIText(s, "UNDER A PANEL", 400, 300, white);
        DrawSurface(s, 390, 290, 240, 40, {});
    }, 1);
    std::string got;
    for (const LayoutCheck::textRecord& t : player.Texts()) {
        char buf[96];
        // Writes the text, whether it is in view, and its ground as x, y, width and height. A
        // panel's ground is 2 smaller on each side, so 10 10 200 60 becomes 12 12 196 56, while a
        // plain box is kept as drawn. A text without a ground, or hidden by a later panel, has
        // four zeros.
        std::snprintf(buf, sizeof buf, "%s %d [%.0f %.0f %.0f %.0f];", t.text.c_str(), int(t.shown), t.ground.X,
                      t.ground.Y, t.ground.W, t.ground.H);
        got += buf;
    }
    EXPECT_EQ(got, "ON A PANEL 1 [12 12 196 56];ON A BOX 1 [20 120 300 40];ON NOTHING 1 [0 0 0 0];UNDER A PANEL 0 [0 0 0 0];");
}

// A text is seen at its alpha over its ground, and a pulsing one at the
// lowest its pulse reaches, whatever its alpha at the moment drawn.
TEST_F(LayoutCheckTest, ATextIsWeighedAtItsAlphaAndAPulsingOneAtItsLowest) {
    drovik::Image* s = screen.get();
    const RGBA chip{20, 25, 40, 230};
    // The chip goes down first, so that each case is weighed against the same nearly opaque dark
    // ground and only the text's alpha differs.
    auto label = [&](RGBA c) {
        shapes::DrawRect(s, chip, 20, 90, 300, 40);
        DrawUIText(s, "CONTINUE", 40, 100, c);
    };
    struct Case {
        const char* name;
        std::function<void()> draw;
        const char* want;
    };
    const Case cases[] = {
        {"white at full alpha", [&] { label(white); }, ""},
        {"white drawn at alpha 30", [&] { label(WithAlpha(white, 30)); }, "contrast CONTINUE / surface;"},
        {"white drawn at alpha 160", [&] { label(WithAlpha(white, 160)); }, ""},
        {"a prompt pulsing down to alpha 30, drawn at its peak", [&] {
             // The object marks the texts drawn while it lives, so it needs a name to last until
             // the label is drawn. The label is white at full alpha here and is reported only for
             // the 30 its pulse falls to.
             const PulsingText pulsing(30, 255);
             label(white);
         }, "contrast CONTINUE / surface, pulsing to alpha 30 of 255;"},
        {"a prompt pulsing down to alpha 180", [&] {
             const PulsingText pulsing(180, 255);
             label(white);
         }, ""},
        {"a prompt pulsing to 0, drawn near its low", [&] {
             // The finding's "0 of 10" gives the lowest alpha of the pulse and the alpha drawn at
             // this moment; the pulse's upper end of 200 does not appear in it.
             const PulsingText pulsing(0, 200);
             label(WithAlpha(white, 10));
         }, "contrast CONTINUE / surface, pulsing to alpha 0 of 10;"},
        {"a label drawn after a pulse ends", [&] {
             { const PulsingText pulsing(0, 255); }
             // The pulse lived only in the inner braces, so this label is judged at the alpha it
             // is drawn with.
             label(white);
         }, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(frameOf(player, c.draw, 1), c.want);
    }
}

// The letters a key cap's image carries are a text on the cap: cut by what
// holds it, covered, too small, but read against the cap's own face.
TEST_F(LayoutCheckTest, AKeyCapsLettersAreATextOnTheCap) {
    drovik::Image* s = screen.get();
    const RGBA letters{236, 242, 250, 255}, face{38, 44, 58, 255};
    // ESC on a 28 cap at (x, 100), as the keyboard's icon sets it.
    auto cap = [&](double x, double size = 28) {
        // The letters' box is laid out on a cap of 64 units. For a cap of 28 the factor is 0.4375,
        // so the letters start 4.7 right of x, at y 108.5, and are 18.6 wide and 9.2 high.
        const double k = size / 64;
        recordLayoutCapLetters(s, "ESC", {x + 10.75 * k, 100 + 19.5 * k, 42.5 * k, 21 * k}, letters, face);
    };
    struct Case {
        const char* name;
        std::function<void()> draw;
        const char* want;
        double at = 1;
    };
    // The second entry is run again by its index after the loop with the default check, which must
    // report nothing for it. A new entry put before it would change which scene is tested there.
    const Case cases[] = {
        {"a cap in its panel", [&] {
             DrawSurface(s, 20, 90, 200, 50, {});
             cap(40);
         }, ""},
        {"a cap past its panel's edge", [&] {
             DrawSurface(s, 20, 90, 200, 50, {});
             // The letters run from about 204.7 to 223.3 and the panel ends at 220, so the cap's
             // letters leave it even though they start inside.
             cap(200);
         }, "overflow ESC / panel;"},
        {"a label drawn across the cap", [&] {
             cap(40);
             DrawUIText(s, "QUIT", 50, 102, white);
         }, "overlap QUIT / ESC;"},
        // The letters stand the whole height of their box, not a line's middle.
        {"a line drawn through the top of the cap's letters", [&] {
             cap(40);
             // One pixel below the top of the letters at 108.5. For an ordinary line of text that
             // height would be the empty strip above the capitals.
             shapes::DrawLine(s, {60, 120, 170, 255}, 30, 109.5, 100, 109.5, 1);
         }, "covered ESC / line;"},
        {"a cap on a ground as light as its letters", [&] {
             // The letters are nearly the colour of this ground, but they are read against the
             // cap's own face, which is dark, so there is no contrast finding.
             shapes::DrawRect(s, {235, 240, 250, 255}, 20, 90, 200, 50);
             cap(40);
         }, ""},
        {"a 22 cap in a small window", [&] { cap(40, 22); }, "small ESC / face 6.7 px of 8;", 2.0 / 3},
        {"a 28 cap in a small window", [&] { cap(40, 28); }, "", 2.0 / 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(frameOf(player, c.draw, c.at), c.want);
    }
    // The screens' own checks keep to what the toolkit draws as text.
    EXPECT_EQ(frame(cases[1].draw), "");
}

// What a player's eyes find: capitals under 7 pixels, a pixel past a panel, text below 3:1 against its
// ground (a locked one below 2:1), a see-through box or a later panel over a
// text, a line under it through its letters, lines whose letters touch and a
// label that fills its button.
TEST_F(LayoutCheckTest, FindsWhatAPlayerReadsAsWrong) {
    drovik::Image* s = screen.get();
    const double h = MeasureText("ROW", 18).second, w = MeasureText("HOST", 18).first;
    const RGBA dark{30, 30, 30, 255}, grey{90, 90, 90, 255}, dim{70, 70, 70, 255};
    auto onBox = [&](RGBA c) {
        shapes::DrawRect(s, dark, 10, 90, 300, 60);
        DrawUIText(s, "REQUIRES TIER 2", 20, 100, c);
    };
    const double heading = VaveTextHeight(24);
    // The title's letters end at 96 % of its height, and the subtitle's capitals start 20 % down
    // its own line. Subtracting that 20 % makes gap the distance between the letters themselves
    // and not between the two line boxes.
    auto subtitle = [&](double gap) {
        DrawVaveText(s, "OVERTURE", white, 20, 100, 24, 1.15);
        DrawUIText(s, "Aggressive", 20, int(std::round(100 + 0.96 * heading + gap - 0.2 * h)), white);
    };
    // The panel's ground is 2 smaller on each side than its rectangle, so the extra 2 and 4 leave
    // exactly margin pixels between the label and the inner edge at left and right.
    auto button = [&](double margin) {
        DrawSurface(s, 20 - margin - 2, 100, w + 2 * margin + 4, 30, {});
        DrawUIText(s, "HOST", 20, 102, white);
    };
    struct Case {
        const char* name;
        std::function<void()> draw;
        const char* want;
    };
    const Case cases[] = {
        {"a footer hint at the face a size 8 had", [&] {
             recordLayoutText(s, "[ESC] Back", 20, 100, 60, 8 * UIFaceLine(), white);
         }, "small [ESC] Back / capitals 5.8 px of 7;"},
        {"a footer hint of 8, grown to the readable face", [&] { DrawUITextSized(s, "[ESC] Back", 20, 100, 8, white); },
         ""},
        {"a label a pixel past its panel", [&] {
             recordLayoutContainer(s, 10, 90, 200, 60, false);
             // The text ends at 180 + 31 = 211 and the panel at 210, one pixel too far. The next
             // case ends at 210.5, and half a pixel is let pass.
             recordLayoutText(s, "ROW", 180, 100, 31, h, white);
         }, "overflow ROW / panel;"},
        {"a label half a pixel past its panel", [&] {
             recordLayoutContainer(s, 10, 90, 200, 60, false);
             recordLayoutText(s, "ROW", 179.5, 100, 31, h, white);
         }, ""},
        {"grey on a dark box", [&] { onBox(grey); }, "contrast REQUIRES TIER 2 / surface;"},
        {"the same grey, locked", [&] {
             // Lowers the contrast asked of texts drawn while it lives from 3:1 to 2:1. By the
             // usual luminance ratio this grey on the dark box is about 2.4:1, so it passes only
             // when locked; the dimmer one, about 1.8:1, fails even then.
             const LayoutMutedText locked;
             onBox(grey);
         }, ""},
        {"a dimmer grey, locked", [&] {
             const LayoutMutedText locked;
             onBox(dim);
         }, "contrast REQUIRES TIER 2 / surface;"},
        {"a see-through dialog over a row's label", [&] {
             DrawUIText(s, "ROW", 20, 100, white);
             // A see-through box over part of the screen with a text of its own on it reads as a
             // dialog, and the label showing through it is reported. The spotlight's dim has the
             // same size but carries no text, and the later backdrop fills the whole screen;
             // neither is reported.
             shapes::DrawRect(s, {10, 10, 20, 150}, 0, 60, 400, 120);
             DrawUIText(s, "DELETE ALL", 200, 140, white);
         }, "covered ROW / surface;"},
        {"a spotlight's dim over a label", [&] {
             DrawUIText(s, "ROW", 20, 100, white);
             shapes::DrawRect(s, {0, 0, 0, 150}, 0, 60, 400, 120);
         }, ""},
        {"a value on its slider's bar", [&] {
             // Only 3 high and drawn before the value, through the middle of its letters. Drawing
             // the text last does not help: the bar still shows between the letters.
             shapes::DrawRect(s, {0, 200, 220, 255}, 10, 100 + h / 2 - 1, 200, 3);
             DrawUIText(s, "80%", 100, 100, white);
         }, "covered 80% / bar;"},
        {"a backdrop dimming the screen behind a dialog", [&] {
             DrawUIText(s, "ROW", 20, 100, white);
             shapes::DrawRect(s, {0, 0, 0, 150}, 0, 0, W, H);
             DrawUIText(s, "RESUME", 200, 140, white);
         }, ""},
        {"a panel drawn later over part of a label", [&] {
             DrawUIText(s, "ROW", 20, 100, white);
             recordLayoutContainer(s, 30, 90, 200, 60, true);
         }, "covered ROW / panel;"},
        {"a rule drawn under a label through its letters", [&] {
             shapes::DrawLine(s, {60, 120, 170, 255}, 10, 100 + h / 2, 300, 100 + h / 2, 1);
             DrawUIText(s, "Nano Repair", 20, 100, white);
         }, "covered Nano Repair / line;"},
        {"the same rule with the label's box over it", [&] {
             shapes::DrawLine(s, {60, 120, 170, 255}, 10, 100 + h / 2, 300, 100 + h / 2, 1);
             // The opaque box hides the stretch of the rule behind the label. The rule still shows
             // to the left and right, which does not matter.
             shapes::DrawRect(s, dark, 15, 95, 150, h + 10);
             DrawUIText(s, "Nano Repair", 20, 100, white);
         }, ""},
        {"a ring drawn under a line of text", [&] {
             // A steep piece of line that crosses the text's height between x 40 and 60. Lines
             // need not be level to count.
             shapes::DrawLine(s, {80, 200, 255, 200}, 40, 80, 60, 140, 1.5);
             DrawUIText(s, "beside it.", 20, 100, white);
         }, "covered beside it. / line;"},
        {"a list's line drawn over a footer", [&] {
             DrawUIText(s, "[ESC] Back", 20, 120, white);
             shapes::DrawLine(s, {120, 120, 120, 255}, 30, 0, 30, 200, 1);
         }, "covered [ESC] Back / line;"},
        {"the same line clipped to its list above the footer", [&] {
             DrawUIText(s, "[ESC] Back", 20, 120, white);
             // Drawn into a sub-image ending at y 110, so the line is cut there and does not reach
             // the footer at 120. The check has to use the clipped line, not its given ends.
             shapes::DrawLine(s->SubImage(drovik::Rectangle::Rect(0, 0, 300, 110)), {120, 120, 120, 255}, 30, 0, 30,
                              200, 1);
         }, ""},
        {"a subtitle touching its title", [&] { subtitle(1); }, "overlap Aggressive / OVERTURE;"},
        {"a subtitle clear of its title", [&] { subtitle(5); }, ""},
        {"a label filling its button", [&] { button(1); }, "crowded HOST / margin 1.0 px of 4;"},
        {"a label with room in its button", [&] { button(6); }, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(frameOf(eyes, c.draw, 1), c.want);
    }
    // The room is read in the window's pixels: 5 reference pixels in a
    // window two thirds the reference's are under 4.
    EXPECT_EQ(frameOf(eyes, [&] { button(5); }, 2.0 / 3), "crowded HOST / margin 3.4 px of 4;");
    // The screens' own player's checks keep their thresholds.
    EXPECT_EQ(frameOf(player, cases[0].draw, 1), "");
    // These scenes are taken by index and belong to the small face, the pixel past the panel and
    // the grey text. They must stay silent for the player's check, so keep the indices in step
    // when the table changes.
    EXPECT_EQ(frameOf(player, cases[2].draw, 1), "");
    EXPECT_EQ(frameOf(player, cases[4].draw, 1), "");
}

// Without an installed check nothing is recorded.
TEST_F(LayoutCheckTest, OffRecordsNothing) {
    // The check's own frame is still opened and closed below, around a text that overflows the
    // screen in the first test. An empty report therefore shows that draws are recorded through
    // the installed pointer alone.
    SetLayoutCheck(nullptr);
    check.BeginFrame(W, H, 1);
    DrawUIText(screen.get(), "LOCKED", W - 20, 100, white);
    check.EndFrame();
    EXPECT_TRUE(check.Report().empty());
}

}  // namespace
}  // namespace hw::ui
