#pragma once

// The layout check, on in tests and in the development build only: every
// text draw records its box (the font's own measure at the current scale)
// with the panel, button or clip it is drawn in, and a finished frame is
// checked for text that leaves its container or the screen, text over or
// crowding another element's text, text that a small surface drawn after it
// cuts into, and a clip that cuts a line. Off, each draw costs one load.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "fork/drovik/image.hpp"

namespace hw::ui {

struct LayoutRect {
    double X = 0, Y = 0, W = 0, H = 0;  // reference pixels
};

struct LayoutFinding {
    enum Kind : uint8_t { Overflow, Overlap, Clipped };
    Kind What = Overflow;
    std::string Text;   // the text at fault
    std::string Other;  // the other text (Overlap), or what contains it: "panel", "screen", "clip"
    LayoutRect TextBox, OtherBox;
};
std::string_view LayoutFindingKindName(LayoutFinding::Kind k);

class LayoutCheck {
public:
    LayoutCheck();
    // A frame starts drawing onto screen (its size in physical pixels).
    void BeginFrame(int screenW, int screenH, double layoutScale);
    // Draws: a panel, card or button surface; a text box drawn onto dst
    // (the screen, a sub-image of it or another image the screen's size).
    void Container(drovik::Image* dst, double x, double y, double w, double h, bool opaque);
    // heading: drawn in the display face, whose box is about its ink.
    void Text(drovik::Image* dst, std::string_view text, double x, double y, double w, double h, uint8_t alpha,
              bool heading = false);
    // The frame is shown: its findings become the report.
    void EndFrame();
    std::span<const LayoutFinding> Report() const { return report; }
    // The report as JSON: {"findings":[{"kind","text","other","text_rect":[x,y,w,h],"other_rect":[...]}...]}.
    std::string ReportJSON() const;

    struct textRecord {
        std::string text;
        LayoutRect box, container, clip;
        int containerKind = 0;  // 0 screen, 1 panel
        bool clipped = false;   // drawn into a clip smaller than the screen
        bool hidden = false;    // an opaque panel drawn later covers it
        bool heading = false;   // display face: its box is about its ink
        size_t order = 0;
    };
    struct containerRecord {
        LayoutRect r, seen;  // the panel, and the part its clip lets be drawn
        bool opaque = false;
        size_t order = 0;
    };
    // The frame's text draws as recorded, in drawing order.
    std::span<const textRecord> Texts() const { return texts; }

private:
    bool clipOf(drovik::Image* dst, LayoutRect& clip) const;
    std::vector<textRecord> texts;
    std::vector<containerRecord> containers;
    std::vector<LayoutFinding> report;
    double screenW = 0, screenH = 0, scale = 1;
    size_t order = 0;
    bool open = false;
};

// The host installs the check its frames record into; null (the default) turns it off.
void SetLayoutCheck(LayoutCheck* c);
LayoutCheck* InstalledLayoutCheck();

// The toolkit's recorders; without an installed check they do nothing.
void recordLayoutContainer(drovik::Image* dst, double x, double y, double w, double h, bool opaque);
void recordLayoutText(drovik::Image* dst, std::string_view text, double x, double y, double w, double h,
                      uint8_t alpha, bool heading = false);

}  // namespace hw::ui
