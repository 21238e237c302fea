#pragma once

// The layout check, on in tests and in the development build only: every
// text draw records its box (the font's own measure at the current scale)
// with the panel, button or clip it is drawn in, and a finished frame is
// checked for text that leaves its container or the screen, text over or
// crowding another element's text, text that a small surface drawn after it
// cuts into, and a clip that cuts a line. With the player's checks on, every
// surface, line and icon the shape layer draws and every crisp image is
// recorded too, in drawing order, and the frame is also checked for text that
// runs out of the surface it is laid on, text a later draw covers, a bar
// through a text's letters, a label fitted below its style's size, a text cut
// short with "..", glyphs too small to read at the screen's scale and text in
// the colour of what lies under it, weighed at the alpha it is drawn at, or
// for a pulsing text, at the lowest its pulse reaches; lines whose letters
// touch, a line drawn under a text through its letters, and a label that
// fills its button. The letters a key cap's image carries are weighed as a
// text on the cap.
// Off, each draw costs one load.

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "fork/drovik/geom.hpp"
#include "fork/drovik/image.hpp"
#include "internal/draw/primitives.hpp"
#include "internal/ui/vave2/rgba.hpp"

namespace hw::ui {

struct LayoutRect {
    double X = 0, Y = 0, W = 0, H = 0;  // reference pixels
};

struct LayoutFinding {
    enum Kind : uint8_t { Overflow, Overlap, Clipped, Covered, Shrunk, Cut, Small, Contrast, Crowded };
    Kind What = Overflow;
    std::string Text;   // the text at fault
    // The other text (Overlap); what contains it: "panel", "screen", "clip",
    // "surface" (a surface of the shape layer it is laid on, Overflow);
    // what covers it: "surface", "line", "icon", "panel" (Covered); what lies
    // under it (Contrast), the size it was fitted to and from (Shrunk, Small)
    // or the room it has in its button (Crowded).
    std::string Other;
    LayoutRect TextBox, OtherBox;
};
std::string_view LayoutFindingKindName(LayoutFinding::Kind k);

class LayoutCheck {
public:
    // The geometry of texts alone (the screens' own tests), with what a
    // player sees besides, or that at a player's thresholds too (the running
    // game's, read by the layout walk): capitals under 7 pixels at every
    // scale, text under 3:1 against its ground (a muted one under 2:1), a
    // see-through surface, a later panel or a line under it over its
    // letters, lines whose letters touch, a label filling its button and
    // half a pixel of slack.
    enum Checks : uint8_t { Geometry, Player, Eyes };
    explicit LayoutCheck(Checks checks = Geometry);
    // A frame starts drawing onto screen (its size in physical pixels).
    // windowScale: the window's pixels per reference pixel, which glyph
    // heights are read at (0: the layout scale's).
    void BeginFrame(int screenW, int screenH, double layoutScale, double windowScale = 0);
    // Draws: a panel, card or button surface; a text box drawn onto dst
    // (the screen, a sub-image of it or another image the screen's size).
    void Container(drovik::Image* dst, double x, double y, double w, double h, bool opaque);
    // heading: drawn in the display face, whose box is about its ink.
    // c: the colour drawn; h, the face's line, is how high its glyphs stand;
    // drawnW: how far its glyphs reach as drawn, where the face they are
    // drawn in is not the one measured (0: as measured).
    void Text(drovik::Image* dst, std::string_view text, double x, double y, double w, double h, RGBA c,
              bool heading = false, double drawnW = 0);
    // The letters a key cap's image carries: their ink (reference pixels), in
    // colour c on the cap's face.
    void CapLetters(drovik::Image* dst, std::string_view text, const LayoutRect& ink, RGBA c, RGBA face);
    // The texts drawn from now pulse, their alpha falling to low and rising
    // to high (0-255); a low below 0 ends it.
    void Pulse(double low, double high);
    // A surface, line or icon of the shape layer (reference pixels).
    void Shape(drovik::Image* dst, const shapes::DrawnShape& s);
    // A crisp image drawn onto dst through m (its pixels to the screen's),
    // its alpha scaled by alpha; queued: drawn down after the frame's other
    // draws, where no flush of the region lets it down sooner.
    void Picture(drovik::Image* dst, drovik::Image* img, const drovik::GeoM& m, double alpha, bool queued);
    // The queued crisp draws over a region (reference pixels) are drawn down now.
    void Flush(double x, double y, double w, double h);
    // A text was fitted from its style's size to a smaller one this frame;
    // wrapped: a paragraph, whose lines are drawn apart at the size it got.
    void Fit(std::string_view text, double wanted, double got, bool wrapped = false);
    // Shapes drawn while quiet are a text's own glyphs.
    void Quiet(int d) { quiet += d; }
    // Texts drawn while muted are disabled or locked: read at a lower contrast.
    void Muted(int d) { muted += d; }
    // The frame is shown: its findings become the report.
    void EndFrame();
    // Read between frames (the findings of the last one finished).
    std::span<const LayoutFinding> Report();
    // The report as JSON: {"findings":[{"kind","text","other","text_rect":[x,y,w,h],"other_rect":[...]}...]}.
    std::string ReportJSON();

    struct textRecord {
        std::string text;
        LayoutRect box, container, clip;
        int containerKind = 0;  // 0 screen, 1 panel
        bool clipped = false;   // drawn into a clip smaller than the screen
        bool hidden = false;    // an opaque panel drawn later covers it
        bool heading = false;   // display face: its box is about its ink
        size_t order = 0;
        RGBA colour;
        double wanted = 0;     // fitted: the style's size it was fitted from, and to
        double got = 0;
        double drawnW = 0;     // its glyphs' reach as drawn, when wider than measured
        bool shown = false;    // in view and not hidden: weighed by the checks
        LayoutRect ground;     // the panel or surface it is laid on, as far as seen (W 0: none)
        uint8_t low = 255;     // the least alpha it is drawn at: its colour's, or its pulse's lowest
        bool cap = false;      // a key cap's letters: its box is their ink, its ground the cap's face
        RGBA face;
        bool muted = false;    // disabled or locked
    };
    struct containerRecord {
        LayoutRect r, seen;  // the panel, and the part its clip lets be drawn
        bool opaque = false;
        size_t order = 0;
    };
    struct shapeRecord {
        shapes::DrawnKind kind;
        LayoutRect box;             // bounds as drawn (a line's, with its width)
        double x0, y0, x1, y1, w;   // a line's ends and width
        RGBA colour;
        size_t order = 0;
        int picture = -1;     // a crisp image: its coverage, in pictures
        bool queued = false;  // a crisp image drawn down after the other draws
        LayoutRect clip{};    // what its target lets be drawn: outside it, it meets nothing
    };
    // The frame's text draws as recorded, in drawing order.
    std::span<const textRecord> Texts() const { return texts; }

private:
    bool clipOf(drovik::Image* dst, LayoutRect& clip) const;
    void analyse();
    void playerFindings(const textRecord& t);
    void surfaceFindings(const std::vector<uint8_t>& weighed);
    void blockOnSurface(size_t first, size_t end, const std::vector<uint8_t>& weighed);
    bool outlined(const textRecord& t) const;
    bool hostsText(const shapeRecord& s, size_t after) const;
    void wholeShape(drovik::Image* dst, const shapes::DrawnShape& d);
    struct fitRecord {
        std::string text;
        double wanted, got;
        double line = 0;  // wrapped: the box of one of its lines, as drawn
    };
    bool fitsLine(const fitRecord& f, std::string_view text, double h) const;
    void acrossEdge(const textRecord& t, const LayoutRect& ink, std::vector<shapeRecord>::const_iterator later);
    void linesThrough(const textRecord& t, const LayoutRect& ink, std::vector<shapeRecord>::const_iterator later);
    void acrossBar(const textRecord& t, const LayoutRect& ink, std::vector<shapeRecord>::const_iterator later);
    bool pictureMeets(const shapeRecord& s, const LayoutRect& r) const;
    bool pictureOverGround(const shapeRecord& s, size_t ground, const LayoutRect& at) const;
    // An image's coverage: the most alpha in each of a grid of its cells.
    static constexpr int pictureGrid = 16;
    struct pictureMask {
        const drovik::Image* img;
        int w, h;
        std::array<uint8_t, pictureGrid * pictureGrid> alpha;
    };
    std::vector<pictureMask> pictures;  // kept across frames: the images are the game's icons
    struct flushRecord {
        LayoutRect r;
        size_t order;
    };
    std::vector<flushRecord> flushes;
    Checks checks;
    int quiet = 0;
    int muted = 0;
    double pulseLow = -1, pulseHigh = 0;  // the texts drawn now pulse between these
    std::vector<textRecord> texts;
    std::vector<containerRecord> containers;
    std::vector<shapeRecord> drawn;  // the shape layer's draws, in order
    std::vector<LayoutRect> glows;   // faint whole shapes waiting for the icon they glow around
    std::vector<fitRecord> fits;
    struct blockLine {
        size_t text;
        LayoutRect ink;
    };
    std::vector<blockLine> lines;  // scratch of the block weighed against the surface it is laid on
    std::vector<LayoutFinding> report;
    double screenW = 0, screenH = 0, scale = 1, shownScale = 1;
    size_t order = 0;
    bool open = false;
    bool pending = false;  // a finished frame not analysed yet
};

// The host installs the check its frames record into; null (the default) turns it off.
void SetLayoutCheck(LayoutCheck* c);
LayoutCheck* InstalledLayoutCheck();

// The toolkit's recorders; without an installed check they do nothing.
void recordLayoutContainer(drovik::Image* dst, double x, double y, double w, double h, bool opaque);
void recordLayoutText(drovik::Image* dst, std::string_view text, double x, double y, double w, double h, RGBA c,
                      bool heading = false, double drawnW = 0);
// A text fitted below its style's size (recorded once the fit shrinks it).
void recordLayoutFit(std::string_view text, double wanted, double got);
// A paragraph fitted below its style's size to wrap into its box.
void recordLayoutWrappedFit(std::string_view text, double wanted, double got);
// A crisp image drawn, queued or at once, and a flush of the queued ones over a region.
void recordLayoutPicture(drovik::Image* dst, drovik::Image* img, const drovik::GeoM& m, double alpha, bool queued);
void recordLayoutFlush(double x, double y, double w, double h);

// A key cap's letters, drawn as part of its image.
void recordLayoutCapLetters(drovik::Image* dst, std::string_view text, const LayoutRect& ink, RGBA c, RGBA face);

// While one lives, the shapes drawn are a text's own glyphs, not draws over it.
class LayoutGlyphShapes {
public:
    LayoutGlyphShapes();
    ~LayoutGlyphShapes();
    LayoutGlyphShapes(const LayoutGlyphShapes&) = delete;
    LayoutGlyphShapes& operator=(const LayoutGlyphShapes&) = delete;

private:
    class LayoutCheck* check;
};

// While one lives, the texts drawn are disabled or locked ones, which a
// player reads at a lower contrast than the rest (on false: as any other).
class LayoutMutedText {
public:
    explicit LayoutMutedText(bool on = true);
    ~LayoutMutedText();
    LayoutMutedText(const LayoutMutedText&) = delete;
    LayoutMutedText& operator=(const LayoutMutedText&) = delete;

private:
    class LayoutCheck* check;
};

}  // namespace hw::ui
