// The phone campaign list: one cached layout of stage cards under a header
// with the act chooser, handed out with the scroll applied, its input and
// its drawing.

#include "internal/scenes/stageselect/phone/phone_stages.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "internal/input/gamepad.hpp"
#include "internal/draw/catalogue.hpp"
#include "internal/scenes/stageselect/deps.hpp"
#include "internal/scenes/stageselect/hub_services.hpp"
#include "internal/scenes/stageselect/play/level_rows.hpp"
#include "internal/scenes/stageselect/page_kit.hpp"
#include "internal/scenes/stageselect/phone/phone_chrome.hpp"
#include "internal/scenes/stageselect/phone/phone_page.hpp"
#include "internal/scenes/stageselect/play/stage_services.hpp"
#include "internal/ui/crisp.hpp"
#include "internal/ui/surface.hpp"
#include "internal/ui/widgets.hpp"

namespace hw::stageselect {
namespace {

// Builds, scrolls, hit-tests and draws the campaign cards, the header and the act chooser from one
// layout. Input and drawing both start from current(), which hashes the state behind the texts
// with keyNow(), calls build() only when that key changes, and then shifts a copy of the result by
// the scroll held in the hub. The cached rectangles are therefore unscrolled, while those handed
// out are in screen position and go stale as soon as the scroll moves, until current() is called
// again. Pointer and pad confirms both go through tap(), which applies the same visibility rule to
// START that drawRow() uses to enable it. The chooser covers the whole screen, so it has to be
// drawn after the header and the list.
constexpr RGBA phoneStagesTextColor{255, 255, 255, 255}, phoneStagesSecondary{255, 255, 255, 255}, masteryOrange{255, 90, 0, 255}, headerBand{8, 12, 20, 255}, headerRule{40, 60, 90, 200}, listBackdrop{15, 25, 40, 220}, screenDim{0, 0, 0, 200}, chooserBacking{10, 15, 25, 255}, chooserFace{10, 15, 25, 230}, cardUnlocked{60, 100, 140, 255}, cardLocked{60, 60, 70, 255}, emptyStar{60, 60, 80, 180};

double textWidth(std::string_view t, double s) { return ui::MeasureText(t, s).first; }

// Appends without a temporary string. An int64_t needs at most 20 characters with its sign, so the
// buffer cannot run out, and the end pointer is used because to_chars writes no terminating zero.
void appendInt(std::string& out, int64_t v) {
    char buf[24];
    auto end = std::to_chars(buf, buf + sizeof buf, v).ptr;
    out.append(buf, end);
}

// Tier 1 has no case of its own: it and every value outside 0, 2 and 3 read as NORMAL.
// stageTierColor() falls back in the same way, so name and colour stay in step.
std::string_view stageTierName(int64_t t) {
    switch (t) {
    case 0: return "EASY";
    case 2: return "HARD";
    case 3: return "EXTREME";
    default: return "NORMAL";
    }
}

RGBA stageTierColor(int64_t t) {
    switch (t) {
    case 0: return green;
    case 2: return orange;
    case 3: return red;
    default: return cyan;
    }
}

// The lower bound is applied last, so a negative max still gives 0.
double clampTo(double v, double max) { return std::max(0.0, std::min(v, max)); }

// A height of zero marks an element the row does not have, such as START on a locked stage. Such
// rectangles stay unmoved and keep that height, which the hit tests and drawing check.
UIRect shifted(const UIRect& r, double dy) { return r.H > 0 ? UIRect{r.X, r.Y - dy, r.W, r.H} : r; }

// Touching an edge still counts as whole; an absent element with zero height never does.
bool wholeInViewport(const UIRect& b, const UIRect& v) { return b.H > 0 && b.Y >= v.Y && b.Bottom() <= v.Bottom(); }

bool padCursorShown(const input::Gamepad* g) { return g != nullptr && g->Connected && g->CursorActive; }

}  // namespace

// Layout pixels per design unit, by which the sizes in build() are multiplied. Without a valid
// native scale it comes from a design height of 393: a screen 786 high gives 2, and anything below
// 393 stays at 1.
double phoneStageDetailUnit() {
    auto m = game::CurrentLayoutMetrics();
    if (m.NativeScaleValid) return m.NativeScale;
    return std::max(1.0, m.ScreenHeight / 393);
}

bool phoneStageIsBoss(int64_t id) {
    switch (id) {
    case 15:
    case 30:
    case 45:
    case 55:
    case 60:
    case 65:
    case 75: return true;
    default: return false;
    }
}

// The arm is capped at a third of the shorter side, so the mark stays inside a narrow box. With lw
// 2 in a box 12 by 60, min(8, 4) gives an arm of 4.
void drawPhoneStageListChevron(drovik::Image* dst, RGBA c, bool down, double x, double y, double w, double h,
                               double lw) {
    if (w <= 0 || h <= 0) return;
    double a = std::min(4 * lw, std::min(w, h) / 3), cx = x + w / 2, cy = y + h / 2;
    if (down) {
        shapes::DrawLine(dst, c, cx - a, cy - a / 2, cx, cy + a / 2, lw);
        shapes::DrawLine(dst, c, cx, cy + a / 2, cx + a, cy - a / 2, lw);
    } else {
        shapes::DrawLine(dst, c, cx - a / 2, cy - a, cx + a / 2, cy, lw);
        shapes::DrawLine(dst, c, cx + a / 2, cy, cx - a / 2, cy + a, lw);
    }
}

// ---- The model ----

phoneStageListKey phoneStageList::keyNow(hubServices& hub, stageServices& stages) const {
    // Whatever build() reads for its texts or its choice of buttons must be hashed here, or a
    // change to it would leave the old layout on show.
    phoneFnv f;
    f.bytes("START");
    if (SaveManager* save = hub.save()) f.word(save->GetCrystals());
    for (const auto& l : stages.levels()) {
        f.bytes(l.Name);
        f.word(l.ID);
        f.word(l.Waves);
        f.word(l.StarRating);
        f.byte(uint8_t(uint64_t(stages.chosenDifficulty(l.ID))));
        f.byte(l.Unlocked ? 1 : 0);
        f.byte(l.Completed ? 1 : 0);
        f.byte(l.MasteryCompleted ? 1 : 0);
    }
    // Layout revision and UI scale stay apart from the hash, so that current() and sync() can tell
    // a change of geometry from a mere change of content.
    return {game::CurrentLayoutMetrics().Revision, uint64_t(ui::UIScalePercent()), f.h};
}

// Lays everything out as if the scroll were zero. Text is measured first, since wrapped heights
// decide the height of a card, and that decides where the next one starts.
phoneStageListLayout phoneStageList::build(hubServices& hub, stageServices& stages) const {
    phoneStageListLayout o;
    const double u = phoneStageDetailUnit(), g = 6 * u, P = ui::UIScalePercent();
    o.unit = u, o.gap = g, o.panel = game::PanelRect();
    o.fonts = {18 * u, 13 * u, 15 * u};
    const auto& pn = o.panel;
    const double sB = phonePageScaled(o.fonts.button), sM = phonePageScaled(o.fonts.meta),
                 sT = phonePageScaled(o.fonts.title);
    const auto& levels = stages.levels();

    // An empty list must not count as beaten; starting from false there leads to NO STAGE
    // AVAILABLE.
    bool allBeaten = !levels.empty();
    for (size_t i = 0; i < levels.size(); ++i) {
        if (o.nextLevel < 0 && levels[i].Unlocked && !levels[i].Completed) o.nextLevel = int64_t(i);
        allBeaten = allBeaten && levels[i].Completed;
    }
    // Common height of the header buttons, which also sets the least height of START and of the
    // chooser's entries. At u = 1 a scaled button font of 18 needs 37.6 and the 44 wins; a font of
    // 30 needs 52 and takes over. It never falls below minTouch().
    const double c = std::max({44 * u, 1.2 * sB + 16 * u, minTouch()});
    o.header = {pn.X, pn.Y, pn.W, 12 * u + c};
    // Measured with a fixed label, so the button keeps its width as the act changes while
    // scrolling. The extra 30 units include the 18 that drawHeader() keeps for the chevron.
    o.act = {pn.X + 8 * u, pn.Y + g, textWidth("ACT III", o.fonts.button) + 30 * u, c};
    o.jumpText = allBeaten ? "ALL STAGES BEATEN" : o.nextLevel < 0 ? "NO STAGE AVAILABLE" : "NEXT UNBEATEN";
    double wj = textWidth(o.jumpText, o.fonts.button) + 20 * u;
    o.jump = {pn.X + pn.W - 8 * u - wj, o.act.Y, wj, c};
    o.crystalsText = "CRYSTALS: ";
    appendInt(o.crystalsText, hub.save() != nullptr ? hub.save()->GetCrystals() : 0);
    double wc = textWidth("CAMPAIGN", o.fonts.button), wk = textWidth(o.crystalsText, o.fonts.meta);
    // Room between the two buttons after a margin of 12 units on each side. When it is short the
    // crystals go first, then the campaign title; what is dropped keeps an empty rectangle.
    double a = o.jump.X - o.act.Right() - 24 * u;
    if (a >= wk + wc + 20 * u) {
        o.campaign = {o.act.Right() + 12 * u, o.act.Y, wc, c};
        o.crystals = {o.jump.X - 12 * u - wk, o.act.Y, wk, c};
    } else if (a >= wc) {
        o.campaign = {o.act.Right() + 12 * u, o.act.Y, a, c};
    }
    double navTop = phoneBottomNavMetrics().top;
    // It starts 2 units below the header and loses 6 units of height, so it ends 4 units above the
    // navigation bar. The clamp keeps the height from going negative on a very low screen.
    o.viewport = {pn.X, o.header.Bottom() + 2 * u, pn.W, std::max(0.0, navTop - o.header.Bottom() - g)};

    // Sized for both START and EXTREME, so choosing another difficulty does not move the button or
    // rewrap the title beside it.
    const double ws = std::max({100 * u, textWidth("START", o.fonts.button) + 20 * u,
                                textWidth("EXTREME", o.fonts.meta) + 20 * u});
    const double hs = std::max(c, 1.2 * sB + 1.2 * sM + 10 * u);
    double y = o.viewport.Y + g;
    o.rows.reserve(levels.size());
    for (size_t i = 0; i < levels.size(); ++i) {
        const auto& l = levels[i];
        phoneStageListRow r;
        r.levelIndex = int64_t(i);
        appendInt(r.titleText, l.ID);
        r.titleText += ": ";
        r.titleText += l.Name;
        r.startText = "START";
        r.difficultyText = stageTierName(stages.chosenDifficulty(l.ID));
        r.next = int64_t(i) == o.nextLevel;
        appendInt(r.metaText, l.Waves);
        r.metaText += " waves";
        if (phoneStageIsBoss(l.ID)) r.metaText += "  |  BOSS";
        if (l.Unlocked) {
            if (r.next) {
                r.metaText += "  |  NEXT STAGE";
            } else if (l.Completed) {
                r.metaText += "  |  ";
                appendInt(r.metaText, l.StarRating);
                r.metaText += "/3 stars";
                if (l.MasteryCompleted) r.metaText += "  |  Mastered";
            } else {
                r.metaText += "  |  Ready";
            }
        } else {
            // The unlock hint names the stage whose ID is one lower, not the previous entry in the
            // list.
            r.metaText += "  |  Complete stage ";
            appendInt(r.metaText, l.ID - 1);
            r.metaText += " to unlock";
        }
        // The card starts 8 units in and ends 12 units before the panel's right edge, which leaves
        // the last 6 units free for the scrollbar.
        double w = std::max(0.0, pn.W - 20 * u), x0 = pn.X + 8 * u;
        // Right edge of the text. The 30 units after it hold the chevron, and an unlocked card
        // also gives up the width of START plus a gap, so its text wraps earlier than on a locked
        // card.
        double m = x0 + w - 30 * u;
        if (l.Unlocked) m -= ws + g;
        // The text begins 7 units past the icon, which ends at 51. The width is kept at 1 or more
        // so that wrapping never gets a zero or negative width on a narrow panel.
        double t0 = x0 + 58 * u, tw = std::max(1.0, m - t0);
        double ht = phonePageWrapHeight(r.titleText, tw, o.fonts.title);
        double hm = phonePageWrapHeight(r.metaText, tw, o.fonts.meta);
        // The tallest of three needs wins: the minimum card, the wrapped text with its padding, or
        // START with 6 units above and below.
        double h = std::max({64 * u, ht + hm + 18 * u, hs + 12 * u});
        r.rect = {x0, y, w, h};
        // Title and meta are centred as one block with 4 units between them. At u = 1, h = 64, ht
        // = 20 and hm = 16, the title starts 12 down and the meta line ends 12 above the bottom.
        r.title = {t0, y + (h - ht - hm - 4 * u) / 2, tw, ht};
        r.meta = {t0, r.title.Y + ht + 4 * u, tw, hm};
        r.icon = {x0 + 7 * u, y + (h - 54 * u) / 2, 44 * u, 54 * u};
        r.chevron = {m + 3 * u, y, 22 * u, h};
        // A locked card leaves its START rectangles empty, and that alone tells shifted(), tap()
        // and drawRow() that there is no button.
        if (l.Unlocked) {
            r.start = {x0 + w - ws - g, y + (h - hs) / 2, ws, hs};
            r.startTitle = {r.start.X, r.start.Y + (hs - 1.2 * sB - 1.2 * sM - 2 * u) / 2, ws, 1.2 * sB};
            r.startDifficulty = {r.start.X, r.startTitle.Y + 1.2 * sB + 2 * u, ws, 1.2 * sM};
        }
        o.rows.push_back(std::move(r));
        y += h + g;
    }
    o.contentHeight = y - o.viewport.Y;
    o.maxScroll = std::max(0.0, y - o.viewport.Y - o.viewport.H);

    // The act chooser: one column, or two when five rows do not fit.
    const double b = std::max(c, 1.2 * sM + 1.2 * sB + 12 * u);
    // Height of a single column: five entries, four gaps, the title, and 32 units of padding made
    // of 10 above the title, 10 below it and 12 at the bottom.
    const double need = 4 * g + 5 * b + 1.2 * sT + 32 * u;
    const int k = need > pn.H ? 2 : 1;
    const double W = k == 2 ? pn.W - 24 * u : std::min(pn.W - 24 * u, 400 * u * P / 100);
    // Width of one entry after the side padding and the gaps between columns. At u = 1, two
    // columns in a width of 600 get (600 - 24 - 6) / 2 = 285 each.
    const double q = (W - 24 * u - (k - 1) * g) / k;
    o.choices.resize(phoneStageActs.size());
    // Grows to the tallest entry once the titles are wrapped, so every entry in the grid has the
    // same height.
    double e = b;
    for (size_t i = 0; i < phoneStageActs.size(); ++i) {
        auto& ch = o.choices[i];
        const auto& act = phoneStageActs[i];
        ch.titleText = "ACT ";
        ch.titleText += act.numeral;
        ch.titleText += ": ";
        ch.titleText += act.name;
        ch.subtitleText = "Stages ";
        appendInt(ch.subtitleText, act.first);
        ch.subtitleText += "–";
        appendInt(ch.subtitleText, act.last);
        e = std::max(e, 1.2 * sM + phonePageWrapHeight(ch.titleText, q - 16 * u, o.fonts.button) + 12 * u);
    }
    // Five entries divided by k, rounded up: 5 rows for one column, 3 for two.
    const int rowsN = (k + 4) / k;
    const double hc = rowsN * (e + g) - g + 1.2 * sT + 32 * u;
    o.chooser = {pn.X + (pn.W - W) / 2, pn.Y + (pn.H - hc) / 2, W, hc};
    o.chooserTitle = {o.chooser.X + 12 * u, o.chooser.Y + 10 * u, W - 24 * u, 1.2 * sT};
    for (size_t i = 0; i < o.choices.size(); ++i) {
        auto& ch = o.choices[i];
        // Entries fill row by row: with two columns, index 3 lands in column 1 of row 1.
        int col = int(i) % k, row = int(i) / k;
        ch.index = int64_t(i);
        ch.rect = {o.chooser.X + 12 * u + col * (q + g), o.chooserTitle.Bottom() + 10 * u + row * (e + g), q, e};
        ch.title = {ch.rect.X + 8 * u, ch.rect.Y + g, q - 16 * u,
                    phonePageWrapHeight(ch.titleText, q - 16 * u, o.fonts.button)};
        ch.subtitle = {ch.title.X, ch.title.Bottom() + 2 * u, q - 16 * u, 1.2 * sM};
    }
    return o;
}

// Returns a reference to the shared scratch, which the next call overwrites in place. Any code
// that moves the scroll has to call this again before using row positions. It may itself change
// the scroll, when a rebuild moves the cards.
const phoneStageListLayout& phoneStageList::current(hubServices& hub, stageServices& stages) {
    double& scrollOffset = hub.listScroll();
    auto key = keyNow(hub, stages);
    if (!cacheValid || key != cacheKey) {
        // The first build is never structural, because there is no earlier geometry that a touch
        // or an open chooser could belong to.
        bool structural = cacheValid && (key[0] != cacheKey[0] || key[1] != cacheKey[1]);
        // The first card still showing at the top keeps its place.
        int64_t anchor = -1;
        double frac = 0;
        if (cacheValid) {
            const auto& old = cache;
            for (const auto& r : old.rows) {
                double top = r.rect.Y - old.viewport.Y;
                if (top + r.rect.H > scrollOffset + 0.01) {
                    anchor = r.levelIndex;
                    // The offset is kept as a share of the card plus its gap, so it survives a
                    // change of height. With the card's top at 206, height 64, gap 6 and scroll
                    // 241 it is 35 / 70 = 0.5; if that card moves to 306 with height 94, the
                    // scroll becomes 306 + 50 = 356. It is slightly negative when the scroll rests
                    // in the gap above the card.
                    frac = (scrollOffset - top) / (r.rect.H + old.gap);
                    break;
                }
            }
        }
        cache = build(hub, stages);
        ++buildCount;
        const auto& fresh = cache;
        // The rebuilt list may be shorter than the old one; without this card the old scroll is
        // only clamped.
        if (anchor >= 0 && anchor < int64_t(fresh.rows.size())) {
            const auto& r = fresh.rows[size_t(anchor)];
            scrollOffset = (r.rect.Y - fresh.viewport.Y) + frac * (fresh.gap + r.rect.H);
        }
        scrollOffset = clampTo(scrollOffset, fresh.maxScroll);
        cacheKey = key;
        cacheValid = true;
        // Once the geometry has changed, a finger still down was placed on the old layout. The
        // drag ends and input is held until release, so that touch cannot act on whatever now lies
        // under it.
        if (structural) {
            actIsOpen = false;
            hub.endDrag();
            watch.holdUntilRelease();
        }
    }
    // Assignment keeps the scratch's capacity, so steady frames allocate nothing.
    out = cache;
    const double dy = scrollOffset;
    const auto& levels = stages.levels();
    // Falls back to stage 1 when no card reaches below the viewport's top, which includes an empty
    // list.
    int64_t topID = 1;
    bool found = false;
    for (auto& r : out.rows) {
        for (UIRect* p : {&r.rect, &r.icon, &r.title, &r.meta, &r.chevron, &r.start, &r.startTitle, &r.startDifficulty})
            *p = shifted(*p, dy);
        if (!found && r.rect.Bottom() > out.viewport.Y + 0.01 && r.levelIndex < int64_t(levels.size())) {
            topID = levels[size_t(r.levelIndex)].ID;
            found = true;
        }
    }
    // The last act that starts at or before the top stage wins, which relies on phoneStageActs
    // being in ascending order. The header button thus follows the scroll, not the selection.
    out.currentAct = 0;
    for (size_t a = 0; a < phoneStageActs.size(); ++a)
        if (phoneStageActs[a].first <= topID) out.currentAct = int64_t(a);
    out.actText = phoneStageActLabels[size_t(out.currentAct)];
    return out;
}

// The comparison has to come before current(), which stores the new key and would hide the change.
// The result tells the caller whether the geometry changed.
bool phoneStageList::sync(hubServices& hub, stageServices& stages) {
    auto key = keyNow(hub, stages);
    bool structural = cacheValid && (key[0] != cacheKey[0] || key[1] != cacheKey[1]);
    const auto& l = current(hub, stages);
    // current() clamps only when it rebuilds, so a scroll changed elsewhere is brought back into
    // range here.
    hub.listScroll() = clampTo(hub.listScroll(), l.maxScroll);
    return structural;
}

// An index out of range is ignored, so nextLevel can be passed in as -1 when there is no stage to
// jump to.
void phoneStageList::jumpTo(hubServices& hub, stageServices& stages, int64_t i) {
    if (i < 0 || i >= int64_t(stages.levels().size())) return;
    const auto& l = current(hub, stages);
    double& scrollOffset = hub.listScroll();
    for (const auto& r : l.rows) {
        if (r.levelIndex != i) continue;
        // The row is already shifted by the scroll, so adding the scroll back gives its place in
        // the list. With scroll 200, the row at 350, the viewport at 100 and a gap of 6, the
        // result is 444 and the card lands 6 below the top.
        scrollOffset = clampTo(scrollOffset + r.rect.Y - l.viewport.Y - l.gap, l.maxScroll);
        break;
    }
    stages.selectLevel(int(i));
    stages.clearChallenge();
    hub.endDrag();
}

// Moves the list no further than needed and leaves it alone when the selected card is already
// whole. A card ending at 530 in a viewport ending at 500 scrolls by 36, the overlap plus a gap of
// 6.
void phoneStageList::revealSelection(hubServices& hub, stageServices& stages) {
    const auto& l = current(hub, stages);
    double& scrollOffset = hub.listScroll();
    for (const auto& r : l.rows) {
        if (r.levelIndex != stages.selectedLevel()) continue;
        const auto& v = l.viewport;
        if (r.rect.Y < v.Y) {
            scrollOffset += r.rect.Y - v.Y - l.gap;
        } else if (r.rect.Bottom() > v.Bottom()) {
            scrollOffset += r.rect.Bottom() - v.Bottom() + l.gap;
        }
        break;
    }
    scrollOffset = clampTo(scrollOffset, l.maxScroll);
}

void phoneStageList::selectAct(hubServices& hub, stageServices& stages, int64_t a) {
    if (a < 0 || a >= int64_t(phoneStageActs.size())) return;
    const auto& levels = stages.levels();
    for (size_t i = 0; i < levels.size(); ++i) {
        // Takes the first stage at or past the act's start, so a gap in the IDs still finds a
        // card. If there is none, the list stays where it is and the chooser just closes.
        if (levels[i].ID >= phoneStageActs[size_t(a)].first) {
            jumpTo(hub, stages, int64_t(i));
            break;
        }
    }
    actIsOpen = false;
}

// ---- Input ----

bool phoneStageList::tap(hubServices& hub, stageServices& stages, double x, double y, const phoneStageListLayout& l) {
    // The open chooser swallows every tap. Outside the panel a tap closes it; on the panel but
    // between entries it does nothing, and in neither case does it reach the list below.
    if (actIsOpen) {
        for (const auto& c : l.choices) {
            if (c.rect.Contains(x, y)) {
                selectAct(hub, stages, c.index);
                return true;
            }
        }
        if (!l.chooser.Contains(x, y)) actIsOpen = false;
        return true;
    }
    if (l.act.Contains(x, y)) {
        actIsOpen = true;
        actFocus = l.currentAct;
        hub.stopListFling();
        return true;
    }
    if (l.jump.Contains(x, y)) {
        // The tap counts as handled even when nextLevel is -1 and nothing moves.
        jumpTo(hub, stages, l.nextLevel);
        return true;
    }
    // Cards scrolled under the header or the navigation bar still have rectangles there, so taps
    // outside the viewport must be turned away before the rows are tested.
    if (!l.viewport.Contains(x, y)) return false;
    const auto& levels = stages.levels();
    for (const auto& r : l.rows) {
        if (!r.rect.Contains(x, y)) continue;
        if (r.levelIndex < 0 || r.levelIndex >= int64_t(levels.size())) return true;
        // START lies inside the card, so it is tested first. A tap on a cut START is still
        // consumed, or it would fall through and open the preview instead.
        if (r.start.Contains(x, y)) {
            // A START cut by the viewport's edge does not act.
            if (wholeInViewport(r.start, l.viewport)) {
                stages.selectLevel(int(r.levelIndex));
                stages.startLevel(levels[size_t(r.levelIndex)].ID, ModeCampaign);
            }
            return true;
        }
        // Height of the card that really shows: one from 480 to 544 in a viewport ending at 500
        // shows 20. A strip lower than minTouch() takes the tap without acting. Otherwise locked
        // cards open the preview as well.
        double visible = std::min(r.rect.Bottom(), l.viewport.Bottom()) - std::max(r.rect.Y, l.viewport.Y);
        if (visible < minTouch()) return true;
        stages.selectLevel(int(r.levelIndex));
        stages.clearChallenge();
        stages.openStagePreview();
        return true;
    }
    return false;
}

void phoneStageList::input(hubServices& hub, stageServices& stages) {
    auto act = [&hub](int a) { return hub.justPressed(a); };
    input::Gamepad* pad = padCursorShown(hub.gamepad()) ? hub.gamepad() : nullptr;
    // While the pad's cursor shows, confirm means a tap at the cursor. Both branches test this
    // before the plain confirm and return, because the same press would otherwise also start the
    // selected stage or pick the focused act.
    bool padConfirm = pad != nullptr && pad->Confirm && act(ActionConfirm);
    const phoneStageListLayout* l = &current(hub, stages);
    const auto& levels = stages.levels();
    const int64_t n = int64_t(levels.size());
    if (actIsOpen) {
        if (hub.keyJustPressed(keyEscape) || act(ActionCancel)) {
            actIsOpen = false;
            // Claims the press that closed the chooser, then leaves before any other input of this
            // frame is read.
            hub.claimCancel();
            return;
        }
        if (padConfirm) {
            tap(hub, stages, pad->CursorX, pad->CursorY, *l);
            return;
        }
        int64_t d = 0;
        if (act(ActionNavUp) || act(ActionNavLeft)) d = -1;
        if (act(ActionNavDown) || act(ActionNavRight)) d = 1;
        // Wraps in both directions. The inner + 5 is needed because % keeps the sign in C++: from
        // 0 a step of -1 gives -1, then 4.
        actFocus = ((actFocus + d) % 5 + 5) % 5;
        if (act(ActionConfirm)) {
            selectAct(hub, stages, actFocus);
            return;
        }
    } else {
        if (padConfirm) {
            tap(hub, stages, pad->CursorX, pad->CursorY, *l);
            return;
        }
        if (act(ActionNavUp) && stages.selectedLevel() > 0) {
            stages.selectLevel(stages.selectedLevel() - 1);
            revealSelection(hub, stages);
        }
        if (act(ActionNavDown) && stages.selectedLevel() < n - 1) {
            stages.selectLevel(stages.selectedLevel() + 1);
            revealSelection(hub, stages);
        }
        const int sel = stages.selectedLevel();
        // The selection may lie outside the list, so its range is checked before the level is
        // read. On a locked stage confirm does nothing.
        if (act(ActionConfirm) && sel >= 0 && sel < n && levels[size_t(sel)].Unlocked) {
            stages.startLevel(levels[size_t(sel)].ID, ModeCampaign);
            return;
        }
        // revealSelection() may have moved the list, so the layout is fetched again before its
        // limits are used.
        l = &current(hub, stages);
        double& scrollOffset = hub.listScroll();
        double wheel = hub.wheelY();
        // A positive wheel value moves toward the top, 40 per step. The fling is stopped so that
        // its coasting does not carry on after the wheel.
        if (wheel != 0) scrollOffset -= 40 * wheel, hub.stopListFling();
        // A press while the list still coasts stops it; it is no tap.
        if (hub.leftJustPressed()) gestureDragged = std::abs(hub.listFling()) > 0.5;
        const auto& v = l->viewport;
        hub.dragScroll(scrollOffset, l->maxScroll, v.X, v.Y, v.Right(), v.Bottom());
        // Past 10 of travel the gesture is a drag. The flag stays set until the next press, so it
        // still blocks the tap reported on release.
        if (hub.listDragTravel() > 10) gestureDragged = true;
        // A full deflection of 1 moves the list by 10 per call, which is 600 a second at 60 calls.
        if (pad != nullptr && pad->RightY != 0) scrollOffset += 600 * pad->RightY / 60;
        scrollOffset = clampTo(scrollOffset, l->maxScroll);
        // The tap below must be tested against the cards where this frame's scrolling has put
        // them.
        l = &current(hub, stages);
    }
    auto t = hub.overlayTap(nullptr);
    if (t.happened && !gestureDragged) tap(hub, stages, double(t.x), double(t.y), *l);
}

// ---- Drawing ----

void phoneStageList::drawHeader(drovik::Image* dst, hubServices& hub, stageServices& stages) {
    const auto& l = current(hub, stages);
    // Combined with the value already in force, so a suppression set by the caller is not lifted
    // here.
    hoverRestore restore{ui::SetHoverInteractionsSuppressed(ui::HoverInteractionsSuppressed() || actIsOpen), true};
    const double W = screenW(), u = l.unit;
    ui::FlushReadableRegion(dst, 0, l.header.Y, W, l.header.H);
    shapes::DrawRect(dst, headerBand, 0, l.header.Y, W, l.header.H);
    shapes::DrawLine(dst, headerRule, 0, l.header.Bottom(), W, l.header.Bottom(), 1);
    // Drawn without a label, since the text has to be centred in the width left of the chevron.
    // Both are placed from the returned face, not from l.act, so they stay on the button if the
    // face is drawn shifted.
    auto f = drawPhoneDetailControl(dst, hub.leftDown(), hub.clock(), "", cyan, true, l.act, l.fonts.button, 4,
                                    {0, 36, 36, 170}, actIsOpen, false);
    drawPhoneStageDetailCenteredText(dst, l.actText, phoneStagesTextColor, {f.X, f.Y, std::max(0.0, f.W - 18 * u), f.H},
                                     l.fonts.button);
    if (f.W > 0 && f.H > 0) drawPhoneStageListChevron(dst, phoneStagesTextColor, true, f.X + f.W - 16 * u, f.Y, 12 * u, f.H, u);
    // The same range test as in jumpTo(), so the button looks enabled only when a tap on it has a
    // target.
    bool jumpOn = l.nextLevel >= 0 && l.nextLevel < int64_t(stages.levels().size());
    drawPhoneDetailControl(dst, hub.leftDown(), hub.clock(), l.jumpText, green, jumpOn, l.jump, l.fonts.button, 4,
                           {0, 36, 14, 170}, false, false);
    drawPhoneStageDetailCenteredText(dst, "CAMPAIGN", phoneStagesTextColor, l.campaign, l.fonts.button);
    drawPhoneStageDetailCenteredText(dst, l.crystalsText, crystalText, l.crystals, l.fonts.meta);
}

void phoneStageList::draw(drovik::Image* dst, hubServices& hub, stageServices& stages) {
    const auto& l = current(hub, stages);
    const auto& v = l.viewport;
    if (v.W <= 0 || v.H <= 0) return;
    hoverRestore restore{ui::SetHoverInteractionsSuppressed(ui::HoverInteractionsSuppressed() || actIsOpen), true};
    ui::FlushReadableRegion(dst, v.X, v.Y, v.W, v.H);
    shapes::DrawRect(dst, listBackdrop, v.X, v.Y, v.W, v.H);
    if (drovik::Image* clip = clipPhoneContent(dst, v, view)) {
        for (const auto& r : l.rows) {
            if (v.Y >= r.rect.Bottom() || r.rect.Y >= v.Bottom()) continue;
            // drawRow() indexes the levels without a check of its own and relies on this one.
            if (r.levelIndex < 0 || r.levelIndex >= int64_t(stages.levels().size())) continue;
            drawRow(clip, hub, stages, l, r);
        }
    }
    if (l.maxScroll > 0)
        ui::DrawScrollbar(dst, v.X + v.W - 6 * l.unit, v.Y, 4 * l.unit, v.H, clampTo(hub.listScroll(), l.maxScroll),
                          l.maxScroll, l.contentHeight, v.H);
}

void phoneStageList::drawRow(drovik::Image* dst, hubServices& hub, stageServices& stages, const phoneStageListLayout& l,
                             const phoneStageListRow& row) {
    const auto& s = stages.levels()[size_t(row.levelIndex)];
    const bool selected = stages.selectedLevel() == row.levelIndex;
    RGBA accent = s.Unlocked ? cardUnlocked : cardLocked;
    if (selected) {
        accent = s.Unlocked ? cyan : yellow;
    } else if (row.next) {
        accent = cyan;
    }
    // Comes last so that a boss is red in every state, even locked or selected. Selection still
    // shows on it through the card style below.
    if (phoneStageIsBoss(s.ID)) accent = red;
    const auto& c = row.rect;
    // Selected comes before locked, and locked before hover, so a locked card never shows the
    // hover style.
    int style = selected ? 2 : !s.Unlocked ? 3 : ui::IsHovered(c.X, c.Y, c.W, c.H) ? 1 : 0;
    ui::DrawCardAnimated(dst, c.X, c.Y, c.W, c.H, accent, style, hub.clock());
    drawIcon(dst, hub.clock(), row.levelIndex, selected, row.icon.X, row.icon.Y, row.icon.W, row.icon.H, l.unit, s);
    drawPhoneStageDetailWrappedText(dst, row.titleText, s.Unlocked ? phoneStagesTextColor : phoneStagesSecondary, row.title, l.fonts.title);
    RGBA metaColor = s.Unlocked && row.next ? cyan : s.Unlocked && s.Completed ? yellow : phoneStagesSecondary;
    drawPhoneStageDetailWrappedText(dst, row.metaText, metaColor, row.meta, l.fonts.meta);
    const auto& ch = row.chevron;
    drawPhoneStageListChevron(dst, phoneStagesSecondary, false, ch.X, ch.Y, ch.W, ch.H, l.unit);
    const auto& b = row.start;
    if (b.W <= 0 || b.H <= 0) return;
    // Matches the rule in tap(): a START cut by the edge is greyed out because pressing it would
    // do nothing.
    bool enabled = s.Unlocked && wholeInViewport(b, l.viewport);
    RGBA tc = stageTierColor(stages.chosenDifficulty(s.ID));
    // The face is the tier's colour at a sixth of its strength, so a channel of 255 becomes 42.
    auto f = drawPhoneDetailControl(dst, hub.leftDown(), hub.clock(), "", tc, enabled, b, l.fonts.button, 4,
                                    {uint8_t(tc.R / 6), uint8_t(tc.G / 6), uint8_t(tc.B / 6), 180}, false, false);
    // Both lines of text follow however far the control shifted its face from the layout
    // rectangle.
    double dx = f.X - b.X, dy = f.Y - b.Y;
    auto move = [&](UIRect r) { return UIRect{r.X + dx, r.Y + dy, r.W, r.H}; };
    drawPhoneStageDetailCenteredText(dst, row.startText, enabled ? phoneStagesTextColor : phoneStagesSecondary, move(row.startTitle),
                                     l.fonts.button);
    drawPhoneStageDetailCenteredText(dst, row.difficultyText, enabled ? tc : phoneStagesSecondary, move(row.startDifficulty),
                                     l.fonts.meta);
}

void phoneStageList::drawIcon(drovik::Image* dst, double time, int64_t index, bool selected, double x, double y,
                              double w, double h, double unit, const LevelInfo& l) const {
    if (w <= 0 || h <= 0) return;
    // The icon is designed as 44 by 54 units and shrinks to fit a smaller box: at unit 1 a box 22
    // wide gives 0.5. It never grows beyond the unit.
    const double s = std::min({unit, w / 44, h / 54});
    RGBA core, glow;
    if (!l.Unlocked) {
        core = {50, 50, 60, 255}, glow = {40, 40, 50, 255};
    } else if (l.Completed) {
        core = {0, 255, 100, 255}, glow = {50, 255, 150, 255};
    } else {
        core = {0, 220, 255, 255}, glow = {0, 180, 255, 255};
    }
    double r = 12 * s;
    if (selected && l.Unlocked) r += 2 * s * ui::GlowPulse(time, 3);
    double angle = ui::ReducedMotion() ? 0 : 0.3 * time;
    // A completed stage raises its shape from the middle, 27 units down in a full box, to 18,
    // which makes room for the stars.
    double cy = l.Completed ? y + 18 * s : y + h / 2;
    // Seven shapes repeat by position in the list, not by stage ID: index 8 looks like index 1.
    shapes::DrawGlowShape(dst, int(index % 7), core, false, x + w / 2, cy, r, angle, glow);
    if (!l.Completed) return;
    // The stars sit at 7, 17 and 27 units across the 44, and the mastery star at 39, so with its
    // radius of 4 it still ends inside the icon.
    const double x0 = x + (w - 44 * s) / 2 + 7 * s, y0 = y + h - 7 * s;
    for (int i = 0; i < 3; ++i) {
        double sx = x0 + 10 * s * i;
        if (i < l.StarRating) {
            shapes::DrawGlowShape(dst, 5, yellow, true, sx, y0, 4 * s, 0, orange);
        } else {
            shapes::DrawShape(dst, 5, emptyStar, false, sx, y0, 3.5 * s, 0, s);
        }
    }
    if (l.MasteryCompleted) shapes::DrawGlowShape(dst, 5, masteryOrange, true, x0 + 32 * s, y0, 4 * s, 0, orange);
}

void phoneStageList::drawActChooser(drovik::Image* dst, hubServices& hub, stageServices& stages) {
    if (!actIsOpen) return;
    const auto& l = current(hub, stages);
    ui::FlushReadableRegion(dst, 0, 0, screenW(), screenH());
    shapes::DrawRect(dst, screenDim, 0, 0, screenW(), screenH());
    const auto& c = l.chooser;
    shapes::DrawRect(dst, chooserBacking, c.X, c.Y, c.W, c.H);
    ui::SurfaceStyle st;
    st.Accent = cyan, st.Fill = chooserFace, st.Elevation = ui::SurfaceRaised, st.State = ui::StateIdle;
    st.AccentSide = ui::AccentTop, st.Depth = 4, st.Time = hub.clock();
    ui::DrawSurface(dst, c.X, c.Y, c.W, c.H, st);
    drawPhoneStageDetailWrappedText(dst, "ACT SELECT", phoneStagesTextColor, l.chooserTitle, l.fonts.title);
    // The choices answer to hover though the hub suppresses it under the chooser.
    hoverRestore restore{ui::SetHoverInteractionsSuppressed(false), true};
    bool pad = padCursorShown(hub.gamepad());
    for (const auto& ch : l.choices) {
        // This local hides the method current() for the rest of the loop body, so the layout has
        // to be fetched before the loop.
        bool current = ch.index == l.currentAct;
        RGBA face = current ? RGBA{0, 85, 85, 215} : RGBA{0, 31, 31, 170};
        auto f = drawPhoneDetailControl(dst, hub.leftDown(), hub.clock(), "", cyan, true, ch.rect, l.fonts.button, 3,
                                        face, current, pad && actFocus == ch.index);
        double dx = f.X - ch.rect.X, dy = f.Y - ch.rect.Y;
        drawPhoneStageDetailWrappedText(dst, ch.titleText, phoneStagesTextColor,
                                        {ch.title.X + dx, ch.title.Y + dy, ch.title.W, ch.title.H}, l.fonts.button);
        drawPhoneStageDetailWrappedText(dst, ch.subtitleText, phoneStagesSecondary,
                                        {ch.subtitle.X + dx, ch.subtitle.Y + dy, ch.subtitle.W, ch.subtitle.H},
                                        l.fonts.meta);
    }
}

}  // namespace hw::stageselect
