// The run history: the finished runs newest first, one row each, with a
// detail band under the unfolded one; its texts are built once per visit and
// also feed the dashboard's recent runs.

#include <algorithm>
#include <cmath>

#include "internal/core/localtime.hpp"
#include "internal/data/towers.hpp"
#include "internal/scenes/stageselect/rogue/rogue_draw.hpp"
#include "internal/ui/toast.hpp"
#include "internal/ui/vave.hpp"

namespace hw::stageselect {
using namespace palette;
using namespace roguedraw;

// Turns stored run records into display strings and shows them in the history overlay and on the
// dashboard's recent cards. refreshRogueHistoryCache fills two parallel lists in the shared state,
// records and their texts, which must keep the same length and index. Whichever of update, overlay
// drawing or recent cards first needs them while historyReady is false builds them. Both views
// read the lists from the back to show the newest first. The overlay's row heights and offsets
// appear in the scroll limit, the tap test and the drawing, so they have to change together.
std::string formatRunDuration(double seconds) {
    // The clamp keeps the cast within int64 range, and the fraction is dropped: 125.9 becomes "2m
    // 5s". Minutes are not split into hours, so 3700 reads "61m 40s".
    const int64_t s = int64_t(std::clamp(seconds, -1e15, 1e15));
    if (s < 60) return std::to_string(s) + "s";
    return std::to_string(s / 60) + "m " + std::to_string(s % 60) + "s";
}

void fillRogueHistoryRow(rogueHistoryRowPresentation& p, const rogueProfileStore::runRecord& r) {
    // Clears every text first, since the drawing code takes an empty string to mean there is
    // nothing to show and the optional parts below are only appended.
    p = {};
    // Acts are stored from zero, so a defeat with Act 2 reads "Act 3".
    p.act = r.Victory ? "CLEARED" : "Act " + std::to_string(r.Act + 1);
    p.score = std::to_string(r.Score) + " pts";
    p.outcome = r.Victory ? "VICTORY" : "DEFEAT";
    p.shards = "+" + std::to_string(r.Shards);
    // A zero or negative timestamp leaves the date empty, and the row then omits it.
    if (r.Timestamp > 0) {
        static constexpr const char* months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                 "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
        const std::tm tm = LocalTime(std::time_t(r.Timestamp));
        p.date = std::string(months[std::clamp(tm.tm_mon, 0, 11)]) + " " + std::to_string(tm.tm_mday);
    }
    if (!r.Towers.empty()) {
        p.towers = "TOWERS: ";
        bool first = true;
        for (const auto& id : r.Towers) {
            const auto* t = data::GetTower(id);
            // An id without tower data is skipped. The flag first changes only once a name is
            // written, so a skipped leading id does not leave a stray comma.
            if (t == nullptr) continue;
            if (!first) p.towers += ", ";
            p.towers += t->Name, first = false;
        }
    }
    if (r.HasSkills) p.skills = "SKILLS: " + std::to_string(r.SkillCount) + " unlocked";
    if (!r.RelicsFound.empty()) {
        p.relics = "RELICS: ";
        for (size_t i = 0; i < r.RelicsFound.size(); ++i) p.relics += (i > 0 ? ", " : "") + r.RelicsFound[i];
    }
    // Puts the separator only between parts that exist, as in "Kills: 40  |  3m 5s", whichever of
    // them are missing.
    auto add = [&](const std::string& part) { p.stats += (p.stats.empty() ? "" : "  |  ") + part; };
    if (r.EnemiesKilled > 0) add("Kills: " + std::to_string(r.EnemiesKilled));
    // Zero remaining lives still shows, as in "0/20", when the maximum is known; the line is left
    // out only if neither number is positive.
    if (r.LivesRemaining > 0 || r.MaxLives > 0)
        add("Lives: " + std::to_string(r.LivesRemaining) + "/" + std::to_string(r.MaxLives));
    if (r.DurationSec > 0) add(formatRunDuration(r.DurationSec));
    if (r.AscensionLevel > 0) add("Asc " + std::to_string(r.AscensionLevel));
    p.recentAct = r.Victory ? "CLEAR" : "ACT " + std::to_string(r.Act + 1);
    p.recentScore = formatShortScore(r.Score);
}

rogueRect rogueHistoryPanelFor(double sw, double sh, bool phone) {
    // A phone panel keeps 20 free at each side and 60 above and below. Elsewhere the size is
    // fixed, so a 1280 by 720 screen puts it at 330, 110.
    const double w = phone ? sw - 40 : 620, h = phone ? sh - 120 : 500;
    return {(sw - w) / 2, (sh - h) / 2, w, h};
}

double rogueHistoryMaxScrollFor(size_t runs, bool unfolded, double panelH) {
    const double rows = double(std::min<size_t>(runs, 20));
    // The extra 90 is the unfolded row's 126 less its usual 36. With 20 runs, one unfolded and a
    // panel 500 high, the limit is 60 + 720 + 90 - 500 + 30 = 400; five folded runs come out
    // negative and give 0.
    return std::max(0.0, 60 + 36 * rows + (unfolded ? 90 : 0) - panelH + 30);
}

void roguePage::refreshRogueHistoryCache(hubServices& hub) {
    ++rebuilds;
    auto& t = st;
    // Cleared before the store is asked, so without a store the list ends up empty instead of
    // keeping old runs.
    t.historyRuns.clear();
    if (auto* store = rogueStore(hub)) t.historyRuns = store->GetRogueRunHistory();
    t.historyRows.resize(t.historyRuns.size());
    for (size_t i = 0; i < t.historyRuns.size(); ++i) fillRogueHistoryRow(t.historyRows[i], t.historyRuns[i]);
    // Set for an empty result too, so an empty history is not fetched again every frame. New runs
    // appear only after the flag has been reset.
    t.historyReady = true;
}

rogueRect roguePage::rogueHistoryPanelLayout() const {
    return rogueHistoryPanelFor(screenW(), screenH(), stageSelectUsesPhoneLayout());
}

double roguePage::rogueHistoryMaxScroll() const {
    // A negative historySelected means no row is unfolded.
    return rogueHistoryMaxScrollFor(st.historyRuns.size(), st.historySelected >= 0,
                                    rogueHistoryPanelLayout().h);
}

void roguePage::updateRogueHistory(hubServices& hub) {
    auto& t = st;
    if (rogueCancelPressed(hub)) {
        t.historyOpen = false;
        // Claims the cancel along with closing, and returns before the wheel or a tap can act on
        // the closed list.
        hub.claimCancel();
        return;
    }
    if (const double wy = hub.wheelY(); wy != 0) t.historyScroll -= 30 * wy;
    // Clamped on every update, not just on wheel input, because folding a row shortens the range:
    // with 20 runs at height 500 the limit falls from 400 to 310.
    t.historyScroll = std::clamp(t.historyScroll, 0.0, rogueHistoryMaxScroll());
    const auto tp = hub.overlayTap(nullptr);
    if (!tp.happened) return;
    const rogueRect p = rogueHistoryPanelLayout();
    // A tap outside the panel closes it just like the close button, and neither goes on to the
    // rows.
    if (!p.contains(tp.x, tp.y) || rogueHeaderControlsFor(false, p).close().contains(tp.x, tp.y)) {
        t.historyOpen = false;
        return;
    }
    if (!t.historyReady) refreshRogueHistoryCache(hub);
    const double top = p.y + 45, bottom = p.y + p.h - 25;
    // Must match the starting y, row heights and cap of 20 in drawRogueHistory, or taps would land
    // on a different row from the one drawn.
    double y = p.y + 50 - t.historyScroll;
    const int shown = int(std::min<size_t>(t.historyRuns.size(), 20));
    for (int d = 0; d < shown; ++d) {
        const double h = d == t.historySelected ? 126 : 36;
        const bool visible = y + h >= top && y <= bottom;
        // Only the 36-high head of a row reacts, so a tap in the unfolded detail band changes
        // nothing. The lower edge is exclusive, which gives a shared border to one row only.
        if (visible && tp.x >= p.x + 15 && tp.x <= p.x + p.w - 15 && tp.y >= y && tp.y < y + 36) {
            // Stores the position on screen, 0 being the newest run, not an index into
            // historyRuns. A second tap on the same row folds it, and unfolding one replaces
            // another.
            t.historySelected = d == t.historySelected ? -1 : d;
            return;
        }
        y += h;
    }
}

void roguePage::drawRogueHistory(drovik::Image* dst, hubServices& hub) {
    auto& t = st;
    if (!t.historyOpen) return;
    const RGBA a = tabAccentColor(TabRogue);
    const rogueRect p = rogueHistoryPanelLayout();
    drawModalPlane(dst, a, p, hub.clock());
    const std::string_view title = "RUN HISTORY";
    ui::DrawVaveText(dst, title, a, std::trunc(p.x + (p.w - ui::MeasureVaveText(title, 20)) / 2), std::trunc(p.y + 12),
                     20, 1.5);
    const auto [cx, cy] = hub.cursor();
    const rogueRect close = rogueHeaderControlsFor(false, p).close();
    const bool overClose = hovered(close, cx, cy);
    const uint8_t cs = pressed(hub, overClose) ? ui::StatePressed : overClose ? ui::StateHover : ui::StateIdle;
    textOnFace(dst, "X", text,
               surface(dst, close, ui::SurfaceRaised, ui::AccentBottom, 4, a, divided(a, 6, 190), cs, hub.clock()), 16);
    // Comes after the header, so the panel and its close button are drawn even when there is no
    // store.
    if (rogueStore(hub) == nullptr) return;
    if (!t.historyReady) refreshRogueHistoryCache(hub);
    if (t.historyRuns.empty()) {
        textCentred(dst, "No runs recorded yet", dim(text), p.x + p.w / 2, p.y + p.h / 2, 18);
        return;
    }
    const double top = p.y + 45, bottom = p.y + p.h - 25;
    drawModalViewport(dst, a, {p.x + 10, top - 3, p.w - 20, bottom - top + 6});
    const rogueRect clipR{p.x + 12, top, p.w - 24, bottom - top};
    drovik::ImageView view;
    // Rows are drawn into this clipped image, while the title, frame and footer go to the whole
    // screen. It uses view, which therefore stays in scope for the loop.
    drovik::Image* list = clipImage(dst, clipR, view);
    double y = p.y + 50 - t.historyScroll;
    const int shown = int(std::min<size_t>(t.historyRuns.size(), 20));
    const size_t n = t.historyRuns.size();
    for (int d = 0; d < shown; ++d) {
        const bool open = d == t.historySelected;
        const double h = open ? 126 : 36;
        // Rows outside the viewport are not drawn, but y still advances past them so later rows
        // keep their places.
        if (y + h >= top && y <= bottom) {
            // Converts the screen position to a list index: with 25 runs, row 0 is index 24 and
            // row 19 is index 5, so the five oldest are not listed.
            const size_t i = n - 1 - size_t(d);
            const rogueRect row{p.x + 15, y, p.w - 30, 36};
            // The pointer must also be inside the clip, otherwise the hidden part of a
            // half-scrolled row would light up.
            const bool over = hovered(clipR, cx, cy) && cx >= row.x && cx <= row.x + row.w && cy >= y && cy <= y + 36;
            drawHistoryRow(list, hub, t.historyRuns[i], t.historyRows[i], row, open, over);
            if (open) drawHistoryExpanded(list, hub, t.historyRows[i], {row.x, y + 36, row.w, 90}, top, bottom);
        }
        y += h;
    }
    const std::string_view footer = stageSelectUsesPhoneLayout() ? "Tap outside to close" : "[ESC] Close";
    textCentred(dst, footer, dim(text), p.x + p.w / 2, p.y + p.h - 20, 16);
}

void roguePage::drawHistoryRow(drovik::Image* dst, hubServices& hub, const rogueProfileStore::runRecord& r,
                               const rogueHistoryRowPresentation& p, const rogueRect& row, bool open, bool over) const {
    const RGBA k = archetypeColor(r.Archetype);
    // The body is 31 high within a 36 step, which leaves the gap between rows.
    const auto f = surface(dst, {row.x, row.y, row.w, 31}, ui::SurfaceRaised, ui::AccentLeft, 3, k, divided(k, 10, 215),
                           open ? ui::StateSelected : over ? ui::StateHover : ui::StateIdle, hub.clock());
    shapes::DrawRect(dst, k, f.X, f.Y, 4, 34);
    textAt(dst, archetypeName(r.Archetype), k, f.X + 12, f.Y + 4, 16);
    textAt(dst, p.act, cyan, f.X + 120, f.Y + 4, 16);
    textAt(dst, p.score, gold, f.X + 210, f.Y + 4, 16);
    textAt(dst, p.outcome, r.Victory ? green : red, f.X + 310, f.Y + 4, 16);
    textAt(dst, p.shards, magenta, f.X + 400, f.Y + 4, 16);
    // Measured from the right edge, unlike the fixed columns before it, so it follows the panel's
    // width.
    if (!p.date.empty()) textAt(dst, p.date, dim(text), f.X + f.W - 60, f.Y + 4, 15);
}

void roguePage::drawHistoryExpanded(drovik::Image* dst, hubServices& hub, const rogueHistoryRowPresentation& p,
                                    const rogueRect& band, double top, double bottom) const {
    const RGBA a = tabAccentColor(TabRogue);
    const auto f = surface(dst, {band.x, band.y, band.w, 87}, ui::SurfaceRecessed, ui::AccentLeft, 3, rgb(a, 130),
                           divided(a, 14, 205), ui::StateIdle, hub.clock());
    const double room = f.W - 10;
    // The long lists shrink to fit, then give way to a short label.
    auto fitted = [&](const std::string& line, std::string_view fallback, std::string_view& out) {
        double size = ui::FitUIFontSize(line, room, 15, 7);
        out = line;
        // Measured again because the smallest size, 7, may still be too wide for a long list of
        // names.
        if (ui::MeasureText(line, size).first > room) out = fallback, size = ui::FitUIFontSize(fallback, room, 15, 7);
        return size;
    };
    struct entry {
        const std::string* t;
        RGBA c;
        std::string_view fallback;
    };
    // An empty fallback marks a line that is drawn at size 15 without any fitting; the tower and
    // relic lists have no bounded length here, so they carry one.
    const entry lines[4] = {{&p.towers, magenta, "TOWERS DRAFTED"}, {&p.skills, gold, {}}, {&p.relics, violet, "RELICS FOUND"},
                            {&p.stats, text, {}}};
    for (int i = 0; i < 4; ++i) {
        // Each line has a fixed slot, at 6, 25, 44 and 63 below the face's top, so a missing line
        // leaves its slot blank instead of moving the others up.
        const double ly = f.Y + 6 + 19 * i;
        if (lines[i].t->empty() || ly < top || ly > bottom) continue;
        std::string_view shown = *lines[i].t;
        const double size = lines[i].fallback.empty() ? 15 : fitted(*lines[i].t, lines[i].fallback, shown);
        textAt(dst, shown, lines[i].c, f.X + 8, ly, size);
    }
}

// ---- The dashboard's recent runs ----

void roguePage::drawRogueRecentRuns(drovik::Image* dst, hubServices& hub, RGBA accent, const rogueRect& r, double fb) {
    surface(dst, r, ui::SurfaceRecessed, ui::AccentLeft, 3, rgb(accent, 125), {30, 40, 50, 180}, ui::StateIdle,
            hub.clock());
    textAt(dst, "RECENT RUNS", text, r.x + 12, r.y + 10, 12);
    if (rogueStore(hub) == nullptr) return;
    auto& t = st;
    if (!t.historyReady) refreshRogueHistoryCache(hub);
    if (t.historyRuns.empty()) {
        textCentred(dst, "No runs yet — start a protocol to begin recording history.", dim(text), r.x + r.w / 2,
                    r.y + r.h / 2 - 6, fb - 2);
        return;
    }
    const double c = r.w - 24;
    // A card needs at least 52 plus a gap of 8, and the last one needs no gap, hence the added 8.
    // A width of 600 leaves c at 576, and 584 / 60 gives 9 cards.
    const size_t k = c <= 0 ? 12 : size_t(std::clamp(int((c + 8) / 60), 1, 12));
    const size_t shown = std::min(k, t.historyRuns.size());
    // The empty list has already returned, so shown is at least 1 and the division is valid. Three
    // runs in 576 would get about 187 each and are held to 108.
    const double cardW = std::clamp((c - 8 * double(shown - 1)) / double(shown), 52.0, 108.0);
    const auto [cx, cy] = hub.cursor();
    int hover = -1;
    rogueRect hoverCard;
    for (size_t j = 0; j < shown; ++j) {
        const size_t i = t.historyRuns.size() - 1 - j;
        const auto& run = t.historyRuns[i];
        const auto& row = t.historyRows[i];
        const rogueRect card{r.x + 12 + double(j) * (cardW + 8), r.y + 34, cardW, r.h - 44};
        const bool over = hovered(card, cx, cy);
        // Keeps the record's index and its card for the tooltip, which is drawn after the loop so
        // that later cards cannot cover it.
        if (over) hover = int(i), hoverCard = card;
        const RGBA ac = archetypeColor(run.Archetype);
        const auto f = surface(dst, card, ui::SurfaceRaised, ui::AccentBottom, 3, over ? ac : dim(ac),
                               over ? divided(ac, 6, 195) : divided(ac, 10, 145),
                               over ? ui::StateHover : ui::StateIdle, hub.clock());
        const std::string_view name = archetypeName(run.Archetype);
        const double mid = f.X + f.W / 2;
        textCentred(dst, name, ac, mid, f.Y + 6, ui::FitUIFontSize(name, f.W - 10, fb - 3, 7));
        // A defeat in the first act, stored as 0, is red; later defeats use the plain text colour.
        const RGBA actColor = run.Victory ? green : run.Act == 0 ? red : text;
        textCentred(dst, row.recentAct, actColor, mid, f.Y + 26, ui::FitUIFontSize(row.recentAct, f.W - 10, fb - 3, 7));
        textCentred(dst, row.recentScore, dim(text), mid, f.Y + f.H - 18,
                    ui::FitUIFontSize(row.recentScore, f.W - 10, fb - 4, 7));
    }
    if (hover < 0) return;
    // Only the hovered card's tooltip is formatted in a frame.
    const auto& run = t.historyRuns[size_t(hover)];
    std::string body = "Score: " + std::to_string(run.Score) + "\nReached: " +
                       (run.Victory ? std::string("VICTORY (Act 4)") : "Act " + std::to_string(run.Act + 1));
    // These lines appear only for positive or non-empty values, so a record lacking them gets a
    // shorter tooltip.
    if (run.DurationSec > 0) body += "\nDuration: " + formatRunDuration(run.DurationSec);
    if (run.EnemiesKilled > 0) body += "\nKills: " + std::to_string(run.EnemiesKilled);
    if (!run.RelicsFound.empty()) body += "\nRelics collected: " + std::to_string(run.RelicsFound.size());
    if (run.AscensionLevel > 0) body += "\nAscension: Lv " + std::to_string(run.AscensionLevel);
    // Seed 0 counts as no seed and leaves the footer empty.
    const std::string footer = run.Seed != 0 ? "Seed " + std::to_string(run.Seed) : std::string();
    ui::TooltipContent tc;
    tc.Title = archetypeName(run.Archetype), tc.Body = body, tc.Footer = footer;
    tc.Accent = archetypeColor(run.Archetype), tc.Width = 280;
    // Anchored to the middle of the card's top edge, not to the cursor, so it stays put while the
    // pointer moves within the card.
    ui::DrawTooltip(dst, hub.pointerClaims(), hoverCard.x + hoverCard.w / 2, hoverCard.y, tc);
}

}  // namespace hw::stageselect
