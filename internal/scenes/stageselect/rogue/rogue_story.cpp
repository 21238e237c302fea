// The memory archive: each archetype's recovered story beats, read back in
// order, and the dashboard's ARIA MEMORY card that opens it.

#include <algorithm>
#include <cmath>

#include "internal/rogue/archetypes.hpp"
#include "internal/rogue/events/story.hpp"
#include "internal/scenes/stageselect/rogue/rogue_draw.hpp"
#include "internal/scenes/stageselect/rogue/rogue_tables.hpp"
#include "internal/ui/text_growth.hpp"
#include "internal/ui/vave.hpp"
#include "internal/ui/widgets.hpp"

namespace hw::stageselect {
using namespace palette;
using namespace roguedraw;

namespace {
// Builds the table on the first call and keeps it for the program's life, so the height and draw
// passes can walk the beats every frame without fetching them again. The outer index is the
// archetype id, 0 to 4.
const std::array<std::vector<rogue::events::RogueStoryBeat>, 5>& storyBeats() {
    static const auto beats = [] {
        std::array<std::vector<rogue::events::RogueStoryBeat>, 5> b;
        for (size_t j = 0; j < 5; ++j) b[j] = rogue::events::RogueStoryBeats(rogue::ArchetypeID(j));
        return b;
    }();
    return beats;
}
}  // namespace

// At 100 % the width is exactly 148 and nothing is measured. Above that, the label and the word
// LOCKED are put side by side with 24 of padding, and 148 stays the floor.
double rogueLegacyButtonWidth(std::string_view label, double labelSize, double valueSize) {
    if (!(ui::TextGrowth(11) > 0)) return 148.0;
    return std::max(148.0, ui::MeasureText(label, labelSize).first + ui::MeasureText("LOCKED", valueSize).first + 24);
}

// Distance from the panel's left edge to the split, at most half the panel.
// rogueMetaArchiveButtonBounds measures the cards' room from here, so a change moves both archive
// cards.
double rogueMetaSplit(const rogueDesktopTabLayout& L) {
    const rogueRect& m = L.metaRect;
    if (!(ui::TextGrowth(15) > 0)) return m.w / 2;
    // At a larger UI scale the left part ends past the legacy buttons as they
    // stand at their styles' sizes, leaving the cards the rest; on a row of
    // their own the buttons grow further, and the cards keep that width.
    if (L.legacyOwnRow) {
        // The end is summed from widths at label size 11 and value size 10, because seedMemoryRect
        // lies on the wider row here. It takes a left inset of 12 and two gaps of 10. With all
        // three buttons at their floor of 148 the end is 476, and the split falls at 494 unless
        // half the panel is less.
        double end = 12 + 2 * 10;
        for (std::string_view label : {"CROSSOVER", "INHERITANCE", "REPLAY"})
            end += rogueLegacyButtonWidth(label, 11, 10);
        return std::min(m.w / 2, end + 18);
    }
    return std::min(m.w / 2, L.seedMemoryRect.x + L.seedMemoryRect.w - m.x + 18);
}

// A block 128 high gives 128 - 62 = 66 at 100 %, and one 100 high is held at 58. With scaled text
// less is taken off and the cap rises by the three lines' growth: for 20 of growth the same 128
// gives 86, under a cap of 102.
double rogueMetaArchiveCardHeight(double blockHeight) {
    const double lines = ui::TextGrowth(17) + ui::TextGrowth(16) + ui::TextGrowth(15);
    return lines > 0 ? std::clamp(blockHeight - 42, 58.0, 82.0 + lines) : std::clamp(blockHeight - 62, 58.0, 82.0);
}

// Index 0 is the left card and 1 the right one; the pair is aligned to the right, 18 from the
// panel's edge. For a panel 1200 wide split at 600, the room a is 564, the pair takes 0.58 of it,
// 327.12, and a card is 159.56 wide.
rogueRect rogueMetaArchiveButtonBounds(int index, const rogueDesktopTabLayout& L) {
    const rogueRect& m = L.metaRect;
    const double half = rogueMetaSplit(L), a = m.w - half - 36, g = std::clamp(0.58 * a, 248.0, 380.0);
    // At a larger UI scale the cards widen by what their longest line grows,
    // as far as the half lets both, and grow down by their three lines' growth
    // (into the panel's grown room, right of the legacy buttons).
    const double grow = ui::TextWidthGrowth("000 / 000 DISCOVERED", 16);
    double b = std::max(96.0, (std::min(a, g) - 8) / 2);
    // The inner min stops the widening where two cards and their gap of 8 fill the room, and the
    // outer max keeps a narrow room from making this step shrink the card.
    if (grow > 0) b = std::max(b, std::min(b + grow, (a - 8) / 2));
    if (a < 2 * b + 8) b = std::max(72.0, (a - 8) / 2);
    return {m.x + half + 18 + a - (2 * b + 8) + index * (b + 8), m.y + 30, b, rogueMetaArchiveCardHeight(m.h)};
}

// The order of the checks bounds the index: 13 and above has already returned and zero or less
// fails the test, so the label table is read at 1 to 12. Step 3 with 1 win names the wins needed;
// with 3 wins the next memory waits for a run.
std::string_view rogueStoryNextText(int64_t step, int64_t wins) {
    if (step >= 13) return "COMPLETE";
    if (step > 0 && wins < step) return rogueNextWinLabels()[size_t(step)];
    return "NEXT: START RUN";
}

// Pure geometry from the sizes passed in, so drawing and hit tests that pass the same values
// agree. The phone form has its close button at the left with the title beside it; the desktop
// form has it at the right.
rogueStoryGeometry rogueStoryArchiveLayout(double sw, double sh, bool phone, const rogueRect& phonePanel,
                                           double native) {
    rogueStoryGeometry g;
    if (phone) {
        g.panel = {phonePanel.x, phonePanel.y + 8, phonePanel.w, std::max(0.0, phonePanel.h - 16)};
        const rogueRect& p = g.panel;
        g.close = {p.x + 12, p.y + 8, std::max(88.0, native), std::max(62.0, native)};
        const double hx = g.close.x + g.close.w + 12;
        g.header = {hx, p.y + 20, p.x + p.w - 14 - hx, 0};
        // The subtitle stands under the title's grown line, the list under the subtitle's.
        const double tg = ui::VaveTextGrowth(19), sg = tg + ui::TextGrowth(17);
        g.subtitleY = p.y + 58 + tg;
        // The list clears both the button and the text. With a native size of 44, e is 72 and the
        // list starts 108 below the panel's top, 38 under the button's foot at 70; the second term
        // takes over once the lines have grown by more than 12.
        const double e = std::max(72.0, native + 10);
        const double top = std::max(p.y + e + 36, p.y + 96 + sg);
        g.content = {p.x + 14, top, p.w - 28, std::max(0.0, p.y + p.h - 18 - top)};
        return g;
    }
    // At 1920 by 1080 the margins are 105.6 and 86.4, which leaves a panel of 1708.8 by 907.2. The
    // floors of 52 and 48 take effect in small windows.
    const double mx = std::max(0.055 * sw, 52.0), my = std::max(0.08 * sh, 48.0);
    g.panel = {mx, my, sw - 2 * mx, sh - 2 * my};
    const rogueRect& p = g.panel;
    g.close = {p.x + p.w - 96 - 18, p.y + 18, 96, 34};
    // The title's room ends 156 before the panel's right edge. The close button starts 114 before
    // it, so 42 stay free between them.
    g.header = {p.x + 24, p.y + 20, p.w - 180, 0};
    const double tg = ui::VaveTextGrowth(24), sg = tg + ui::TextGrowth(17);
    g.subtitleY = p.y + 58 + tg;
    g.content = {p.x + 24, p.y + 96 + sg, p.w - 48, p.h - 120 - sg};
    return g;
}

// The numbers mirror drawRogueStoryBeatCard: text from 44 down, 12 of margin at either side, size
// f - 3. Change them together or the text leaves its card. Up to 22 of wrapped text still gives
// the floor of 84.
double rogueStoryBeatCardHeight(std::string_view desc, double width, double f) {
    return std::max(84.0, 44 + ui::MeasureUITextWrapped(desc, width - 24, f - 3) + 18);
}

rogueStoryGeometry roguePage::rogueStoryArchiveGeometry(hubServices& hub) const {
    const UIRect pp = hub.phonePanel();
    return rogueStoryArchiveLayout(screenW(), screenH(), stageSelectUsesPhoneLayout(), {pp.X, pp.Y, pp.W, pp.H},
                                   minTouch());
}

// Clears the cached values first, so an archetype without statistics reads 0 wins. storyReady is
// set before the store is looked up: without a store the zeros count as the answer and are not
// asked for again at every draw.
void roguePage::refreshRogueStoryArchiveCache(hubServices& hub) {
    ++rebuilds;
    auto& t = st;
    t.storySteps = {}, t.storyWins = {}, t.storyShown = {};
    t.storyReady = true;
    auto* store = rogueStore(hub);
    if (store == nullptr) return;
    const auto stats = store->GetRogueSummary().Archetypes;
    for (size_t j = 0; j < 5; ++j) {
        const int64_t step = store->GetRogueArchetypeStoryStep(int64_t(j));
        // The raw step is kept beside the clamped one. A stored 20 shows 13 beats and still reads
        // COMPLETE, and a stored -4 shows none.
        t.storySteps[j] = step, t.storyShown[j] = std::clamp<int64_t>(step, 0, 13);
        if (const auto it = stats.find(int64_t(j)); it != stats.end()) t.storyWins[j] = it->second.Wins;
    }
}

// Sums the clamped counts, so the total stays within 0 and 65 (five times 13) whatever the profile
// holds. The first call may fill the cache, also from a draw.
int64_t roguePage::rogueStoryUnlocked(hubServices& hub) {
    if (!st.storyReady) refreshRogueStoryArchiveCache(hub);
    int64_t n = 0;
    for (const int64_t s : st.storyShown) n += s;
    return n;
}

double roguePage::rogueStoryArchiveContentHeight(hubServices& hub, double width) {
    if (!st.storyReady) refreshRogueStoryArchiveCache(hub);
    double h = 0;
    for (size_t j = 0; j < 5; ++j) {
        h += 72;
        const auto shown = size_t(st.storyShown[j]);
        // The second bound keeps the index inside the table if an archetype has fewer beats than
        // its shown count; the draw loop has the same pair.
        for (size_t b = 0; b < shown && b < storyBeats()[j].size(); ++b)
            h += rogueStoryBeatCardHeight(storyBeats()[j][b].Desc, width, 18) + 8;
        h += shown == 0 ? 36 : 14;
    }
    return h;
}

double roguePage::rogueStoryArchiveMaxScroll(hubServices& hub) {
    const auto g = rogueStoryArchiveGeometry(hub);
    const double d = rogueStoryArchiveContentHeight(hub, g.content.w) - g.content.h;
    // The extra 20 leaves a margin under the last card and is added only when the list overflows.
    // A list that fits gives 0, which also keeps the clamps' upper bound from going negative.
    return d > 0 ? d + 20 : 0;
}

// Returns whether the overlay stays open. A cancel press is handled first and claimed, and it
// leaves the scroll untouched; a tap on the close button or outside the panel closes without
// claiming. maxScroll must not be negative, as std::clamp needs ordered bounds.
bool roguePage::updateRogueArchiveOverlay(hubServices& hub, double& scroll, double maxScroll) {
    if (rogueCancelPressed(hub)) {
        hub.claimCancel();
        return false;
    }
    if (const double wy = hub.wheelY(); wy != 0) scroll -= 34 * wy;
    // The pad's right stick scrolls 600 a second while its cursor is out.
    if (const double stick = hub.padScrollY(); stick != 0) scroll += 10 * stick;
    // Clamped after wheel and stick have both been added, so their sum cannot leave the range.
    scroll = std::clamp(scroll, 0.0, maxScroll);
    const auto tp = hub.overlayTap(nullptr);
    if (!tp.happened) return true;
    const auto g = rogueStoryArchiveGeometry(hub);
    return !g.close.contains(tp.x, tp.y) && g.panel.contains(tp.x, tp.y);
}

// Call this only while the archive is open: without a cancel or a closing tap the result is true,
// which would set storyOpen on a closed archive.
void roguePage::updateRogueStoryArchive(hubServices& hub) {
    st.storyOpen = updateRogueArchiveOverlay(hub, st.storyScroll, rogueStoryArchiveMaxScroll(hub));
}

// Draws title, count and action fitted to the face. The shrink loop takes 1 off all three sizes
// per pass down to 8, and it ends at 8 even if the lines still do not fit, so a very low face
// cannot hang it.
void roguePage::drawRogueArchiveEntryCard(drovik::Image* dst, hubServices& hub, bool over, const rogueRect& r, double f,
                                          RGBA c, std::string_view title, std::string_view count,
                                          std::string_view action) const {
    const RGBA accent = over ? raised(c, 40) : c;
    const auto face = surface(dst, r, ui::SurfaceRaised, ui::AccentBottom, 3, accent,
                              over ? divided(c, 6, 190) : divided(c, 9, 145), over ? ui::StateHover : ui::StateIdle,
                              hub.clock());
    const double room = face.W - 18;
    // Each line grows by the scale from what it reads at 100 %, as far as the face's width holds it.
    double ts = ui::FitUIFontSize(title, room, ui::ReadableBaseSize(f - 1), 8),
           cs = ui::FitUIFontSize(count, room, ui::ReadableBaseSize(f - 2), 8),
           os = ui::FitUIFontSize(action, room, ui::ReadableBaseSize(f - 3), 8);
    auto lh = [](std::string_view t, double s) { return ui::MeasureText(t, s).second; };
    // A scaled font's three lines are made smaller together until they stack inside the face.
    while (lh(title, ts) + lh(count, cs) + lh(action, os) + 20 > face.H && (ts > 8 || cs > 8 || os > 8))
        ts = std::max(8.0, ts - 1), cs = std::max(8.0, cs - 1), os = std::max(8.0, os - 1);
    const double th = lh(title, ts), ah = lh(action, os);
    textAt(dst, title, accent, face.X + 10, face.Y + 8, ts);
    // The count starts 30 down or just under the title, whichever is lower: a title 18 high leaves
    // it at 30, one 27 high moves it to 37. The action is placed from the bottom edge instead.
    textAt(dst, count, text, face.X + 10, std::max(face.Y + 30, face.Y + 10 + th), cs);
    textAt(dst, action, cyan, face.X + 10, std::min(face.Y + face.H - os - 8, face.Y + face.H - ah - 3), os);
}

// Draws from back to front and returns the geometry it used, so the caller lays its list into the
// same content rectangle that was framed here.
rogueStoryGeometry roguePage::drawRogueArchiveFrame(drovik::Image* dst, hubServices& hub, std::string_view title,
                                                    std::string_view sub) {
    const bool phone = stageSelectUsesPhoneLayout();
    const auto g = rogueStoryArchiveGeometry(hub);
    const RGBA a = tabAccentColor(TabRogue);
    drawModalPlane(dst, a, g.panel, hub.clock());
    const bool overClose = ui::IsHovered(g.close.x, g.close.y, g.close.w, g.close.h);
    const auto cf = surface(dst, g.close, ui::SurfaceRaised, ui::AccentBottom, 3, overClose ? a : dim(a),
                            divided(a, overClose ? 5 : 8, overClose ? 190 : 145),
                            overClose ? ui::StateHover : ui::StateIdle, hub.clock());
    textOnFace(dst, phone ? "BACK" : "CLOSE", text, cf, 16);
    ui::DrawVaveText(dst, title, a, std::trunc(g.header.x), std::trunc(g.header.y),
                     fitVaveTextSize(title, g.header.w, phone ? 19 : 24, 12), 1.5);
    textAt(dst, sub, text, g.header.x, g.subtitleY, ui::FitUIFontSize(sub, g.header.w, 17, 9));
    const rogueRect& c = g.content;
    drawModalViewport(dst, a, {c.x - 5, c.y - 5, c.w + 10, c.h + 10});
    return g;
}

// A deck's or a story's header band over the content width.
void roguePage::drawRogueArchiveSectionHeader(drovik::Image* dst, hubServices& hub, const rogueRect& c, double y,
                                              int64_t archetype) const {
    const RGBA k = archetypeColor(archetype);
    surface(dst, {c.x, y, c.w, 60}, ui::SurfaceRaised, ui::AccentLeft, 3, k, divided(k, 11, 220), ui::StateIdle,
            hub.clock());
    const std::string_view name = archetypeName(archetype);
    // The name may take 38 % of the band. The story list writes its status at the right within 34
    // %, so the two have separate shares.
    ui::DrawVaveText(dst, name, k, std::trunc(c.x + 14), std::trunc(y + 10), fitVaveTextSize(name, 0.38 * c.w, 19, 9),
                     1);
}

void roguePage::drawRogueStoryArchiveCard(drovik::Image* dst, hubServices& hub, bool over, const rogueRect& r,
                                          double f) {
    drawRogueArchiveEntryCard(dst, hub, over, r, f, magenta, "ARIA MEMORY",
                              std::to_string(rogueStoryUnlocked(hub)) + " / 65 RECOVERED", "OPEN ARCHIVE");
}

void drawRogueStoryBeatCard(drovik::Image* dst, const rogue::events::RogueStoryBeat& beat, const rogueRect& r,
                            double f, RGBA c, double time) {
    const auto face = surface(dst, r, ui::SurfaceRaised, ui::AccentTop, 3, c, divided(c, 12, 220), ui::StateIdle, time);
    // Steps count from zero in the beat and from one on screen.
    const std::string label = "MEMORY " + std::to_string(beat.Step + 1);
    const double lw = ui::MeasureText(label, f - 4).first;
    textRight(dst, label, cyan, face.X + face.W - 12, face.Y + 11, f - 4);
    // The title shrinks to what the label leaves: 12 of margin at either side and 18 between the
    // two make the 42.
    textAt(dst, beat.Title, c, face.X + 12, face.Y + 9, ui::FitUIFontSize(beat.Title, face.W - lw - 42, f, 9));
    shapes::DrawLine(dst, rgb(c, 70), face.X + 12, face.Y + 34, face.X + face.W - 12, face.Y + 34, 1);
    ui::DrawUITextWrapped(dst, beat.Desc, rgb(text, 220), std::trunc(face.X + 12), std::trunc(face.Y + 44),
                          face.W - 24, f - 3);
}

void roguePage::drawRogueStoryArchive(drovik::Image* dst, hubServices& hub) {
    auto& t = st;
    if (!t.storyOpen) return;
    const double maxScroll = rogueStoryArchiveMaxScroll(hub);
    // Clamped again here because the limit depends on the screen's size and can have dropped since
    // the last update.
    t.storyScroll = std::clamp(t.storyScroll, 0.0, maxScroll);
    const bool phone = stageSelectUsesPhoneLayout();
    const auto g =
        drawRogueArchiveFrame(dst, hub, "ROGUE MEMORY ARCHIVE",
                              "Recovered " + std::to_string(rogueStoryUnlocked(hub)) + " / 65 ARIA memory fragments");
    const rogueRect& c = g.content;
    if (!phone && maxScroll > 0)
        ui::DrawScrollbar(dst, c.x + c.w + 8, c.y, 6, c.h, t.storyScroll, maxScroll,
                          rogueStoryArchiveContentHeight(hub, c.w), c.h);
    drovik::ImageView view;
    // The list is drawn into an image clipped to the content rectangle, which cuts cards lying
    // across its edges. The overlap test merely saves drawing what lies wholly outside.
    drovik::Image* list = clipImage(dst, c, view);
    const auto overlaps = [&](double y, double h) { return y + h >= c.y && y <= c.y + c.h; };
    double y = c.y - t.storyScroll;
    for (size_t j = 0; j < 5; ++j) {
        const RGBA k = archetypeColor(int64_t(j));
        const int64_t shown = t.storyShown[j];
        if (overlaps(y, 60)) {
            drawRogueArchiveSectionHeader(list, hub, c, y, int64_t(j));
            // Takes the raw step, as rogueStoryNextText does its own range checks; the counter
            // beside it uses the clamped one.
            const std::string_view status = rogueStoryNextText(t.storySteps[j], t.storyWins[j]);
            const double ss = ui::FitUIFontSize(status, 0.34 * c.w, 16, 8);
            // The status ends 14 before the right edge, and the counter ends 20 before the
            // status's measured start, so a longer status pushes the counter left.
            const double sx = c.x + c.w - 14 - ui::MeasureText(status, ss).first;
            textAt(list, status, k, sx, y + 18, ss);
            textRight(list, "MEMORY " + std::to_string(shown) + " / 13", cyan, sx - 20, y + 18, 16);
        }
        y += 68;
        if (shown == 0) {
            if (overlaps(y + 6, 16)) textAt(list, "No recovered memories yet", dim(text), c.x + 14, y + 6, 16);
            y += 44;
            continue;
        }
        for (size_t b = 0; b < size_t(shown) && b < storyBeats()[j].size(); ++b) {
            const auto& beat = storyBeats()[j][b];
            const double h = rogueStoryBeatCardHeight(beat.Desc, c.w, 18);
            if (overlaps(y, h)) drawRogueStoryBeatCard(list, beat, {c.x, y, c.w, h}, 18, k, hub.clock());
            // y advances for skipped cards too; otherwise everything below a card scrolled out of
            // view would move up.
            y += h + 8;
        }
        y += 14;
    }
}

}  // namespace hw::stageselect
