/*
 * Shows the achievements as a scrolling list by category, handles its input and draws the selected
 * one's detail. Rows come from achievementRows, and byCategory keeps indices into them, so both
 * must be asked with the same book. headerH, headingH and rowPitch feed the tap test, the scroll
 * range and the drawing alike; a height changed in just one of these would put taps on the wrong
 * row. update brings selection and scroll into range, and draw then reads them. Without a book the
 * page still works, with everything locked.
 */
#include <algorithm>
#include <cstdio>

#include "internal/achievement/catalogue.hpp"
#include "internal/draw/primitives.hpp"
#include "internal/scenes/stageselect/codex/achievements_page.hpp"
#include "internal/scenes/stageselect/deps.hpp"
#include "internal/scenes/stageselect/hub_services.hpp"
#include "internal/scenes/stageselect/page_kit.hpp"
#include "internal/ui/layout_check.hpp"
#include "internal/ui/surface.hpp"
#include "internal/ui/text.hpp"
#include "internal/ui/text_growth.hpp"
#include "internal/ui/vave.hpp"
#include "internal/ui/widgets.hpp"

namespace hw::stageselect {

namespace {

constexpr RGBA achievementsGold{255, 215, 0, 255}, panelFace{15, 25, 40, 220}, rowFace{20, 35, 55, 200}, lockedAccent{60, 100, 140, 255};

// The list's header (the count and its bar) and each category's heading grow
// with the heading text at a large UI scale; at 100 % they keep 40 and 28.
double headerH() { return std::max(40.0, 20 + ui::VaveTextHeight(14)); }
// At 150 % the text heights are 28.35 and 24.3, which makes the header 48.35 and a heading 34.3.
double headingH() { return std::max(28.0, 10 + ui::VaveTextHeight(12)); }

// The line height and the row pitch of the current UI scale.
double lineH() { return 18.0 * ui::UIScalePercent() / 100 * 1.2; }
// Distance from one row's top to the next; the card itself is 4 shorter, which leaves the gap. At
// 100 % a line is 21.6 and the pitch 67.2, at 150 % they are 32.4 and 88.8.
double rowPitch() { return 2 * lineH() + 24; }

RGBA difficultyColor(int64_t d) {
    switch (d) {
    case 0: return {100, 220, 100, 255};
    case 1: return {100, 180, 255, 255};
    case 2: return {255, 140, 60, 255};
    case 3: return {255, 80, 80, 255};
    default: return achievementsGold;
    }
}

// A number pair into a small buffer, for texts drawn every frame.
struct pairText {
    // view points into this object's own buf, so a copy would still refer to the original's
    // buffer. Use the object where it is made.
    std::array<char, 48> buf{};
    std::string_view view;
    // The format must hold exactly two %lld, matching the casts to long long.
    pairText(const char* format, int64_t a, int64_t b) {
        int n = std::snprintf(buf.data(), buf.size(), format, static_cast<long long>(a), static_cast<long long>(b));
        // snprintf returns the length it wanted, which can exceed the buffer, or a negative value
        // on failure. The clamp turns these into the 47 characters that fit and an empty view.
        view = std::string_view(buf.data(), size_t(std::clamp(n, 0, int(buf.size()) - 1)));
    }
};

// A target of 0 or less gives an empty bar instead of a division by zero, and progress beyond the
// target stays at a full bar: 3 of 75 is 0.04, 80 of 75 is 1.
double fraction(int64_t current, int64_t target) {
    return target > 0 ? std::clamp(double(current) / double(target), 0.0, 1.0) : 0.0;
}

}  // namespace

std::string_view achievementCategoryName(int64_t c) {
    static constexpr std::array<std::string_view, achievementCategoryCount> names = {
        "CAMPAIGN", "TOWER MASTERY", "BOSS ENCOUNTERS", "ARIA SYSTEM", "ENDLESS & DAILY", "NARRATIVE", "ROGUE", "HIDDEN"};
    // The range is tested while c is still signed; a negative value cast to size_t would become a
    // huge index.
    return c >= 0 && c < achievementCategoryCount ? names[size_t(c)] : "UNKNOWN";
}

std::string_view achievementDifficultyName(int64_t d) {
    static constexpr std::array<std::string_view, 4> names = {"EASY", "MEDIUM", "HARD", "EXTREME"};
    return d >= 0 && d < 4 ? names[size_t(d)] : "UNKNOWN";
}

std::span<const achievementRow> achievementRows(achievementBook* book) {
    if (book != nullptr) return book->Rows();
    // Built once from the immutable table and only read after.
    static const std::vector<achievement::AchievementDef> defs = achievement::AllDefinitions();
    // Both objects are static, so the fallback's address and size are the same on each call, which
    // lets byCategory keep its index. defs is declared first and therefore outlives the rows whose
    // views were taken from it.
    static const std::vector<achievementRow> rows = [] {
        std::vector<achievementRow> out;
        out.reserve(defs.size());
        for (const auto& d : defs)
            out.push_back({d.ID, d.Name, d.Description, int64_t(d.Category), int64_t(d.Difficulty), d.Hidden});
        return out;
    }();
    return rows;
}

// The index is keyed by the rows' address and count, so it holds as long as the categories inside
// that storage stay put. The returned reference is to the member and is refilled when a call
// brings different rows.
const achievementsPage::categoryRows& achievementsPage::byCategory(achievementBook* book) {
    const std::span<const achievementRow> rows = achievementRows(book);
    if (indexedRows == rows.data() && indexedCount == rows.size()) return rowsByCategory;
    for (auto& list : rowsByCategory) list.clear();
    for (size_t i = 0; i < rows.size(); ++i) {
        const int64_t c = rows[i].Category;
        // A row with a category outside 0..7 gets no place in the list, yet still counts in the
        // header's total.
        if (c >= 0 && c < achievementCategoryCount) rowsByCategory[size_t(c)].push_back(int(i));
    }
    indexedRows = rows.data();
    indexedCount = rows.size();
    return rowsByCategory;
}

// Asks the book about each row on every call, hidden ones included; nothing is cached.
int64_t achievementsPage::unlockedCount(achievementBook* book) {
    if (book == nullptr) return 0;
    int64_t n = 0;
    for (const achievementRow& r : book->Rows()) n += book->IsUnlocked(r.ID) ? 1 : 0;
    return n;
}

// The flag is cleared first, so a missing book or store leaves it false. The comparison is strict:
// 12 unlocked against 10 seen is new, against 12 it is not.
void achievementsPage::refreshNewFlag(achievementBook* book, SaveManager* save) {
    newFlag = false;
    // A cross-cast: it succeeds only if the save object also implements achievementSeenStore, and
    // gives null otherwise or when save is null.
    auto* seen = dynamic_cast<achievementSeenStore*>(save);
    if (seen != nullptr && book != nullptr) newFlag = unlockedCount(book) > seen->GetAchievementLastSeenCount();
}

game::UIRect achievementsPage::listBounds(hubServices& hub) {
    const UIRect panel = hub.contentPanel();
    return {panel.X, hub.listTop(), 400, panel.H};
}

// Leaves out the header, which does not scroll. At 100 %, 8 headings and 62 rows give 8 * 28 + 62
// * 67.2 = 4390.4.
double achievementsPage::contentHeight(achievementBook* book) {
    double total = 0;
    for (const auto& list : byCategory(book)) total += headingH() + rowPitch() * double(list.size());
    return total;
}

void achievementsPage::update(hubServices& hub) {
    achievementBook* const book = hub.achievements();
    if (newFlag && book != nullptr) {
        // Clearing the flag along with the store makes this a single write per arrival rather than
        // one per tick.
        if (auto* seen = dynamic_cast<achievementSeenStore*>(hub.save()); seen != nullptr) {
            seen->SetAchievementLastSeenCount(unlockedCount(book));
            newFlag = false;
        }
    }
    // select() stores its arguments unchecked, so the category is brought into range before it
    // indexes the lists below.
    if (selectedCategory > 7 || selectedCategory < 0) selectedCategory = 0;
    const auto& cats = byCategory(book);
    const auto length = [&](int c) { return int(cats[size_t(c)].size()); };

    if (hub.justPressed(ActionNavDown)) {
        // Stepping past the last row enters the next category at its first row, and category 7
        // leads back to 0. With six rows in category 0, the sixth press from row 0 lands on
        // category 1, row 0.
        if (++selectedRow >= length(selectedCategory)) {
            selectedCategory = (selectedCategory + 1) % achievementCategoryCount;
            selectedRow = 0;
        }
    }
    if (hub.justPressed(ActionNavUp)) {
        if (--selectedRow < 0) {
            // The count is added before the modulo because -1 % 8 is -1 in C++; this way 0 steps
            // back to 7.
            selectedCategory = (selectedCategory + achievementCategoryCount - 1) % achievementCategoryCount;
            // An empty category yields row 0 rather than -1; drawDetailBody then finds no such row
            // and draws nothing.
            selectedRow = std::max(0, length(selectedCategory) - 1);
        }
    }

    const UIRect list = listBounds(hub);
    const double top = list.Y, height = list.H, P = rowPitch();
    // Stepping the selection leaves the list where it is: the detail pane shows the pick.
    if (const auto t = hub.pageTap(); t.left) {
        // Ends the whole update, so scrolling and its clamp are skipped for this tick too.
        return;
    } else if (t.happened) {
        if (t.x >= list.X && t.x <= list.X + list.W && t.y >= top + headerH() && t.y <= top + height) {
            double Y = top + headerH() - scrollY;
            for (int c = 0; c < achievementCategoryCount; ++c) {
                Y += headingH();
                for (int i = 0; i < length(c); ++i, Y += P) {
                    // A row starting above the list's top cannot be picked, just as draw leaves it
                    // out, and the 4 units between cards belong to no row. Unscrolled at 100 %,
                    // the first row spans 68 to 131.2 below top and the second starts at 135.2.
                    if (Y < top + headerH() || t.y < Y || t.y > Y + P - 4) continue;
                    selectedCategory = c, selectedRow = i;
                    if (stageSelectUsesPhoneLayout()) phoneDetailOpen = true;
                }
            }
        }
    }
    scrollY -= 40 * hub.wheelY();
    scrollY += 10 * hub.padScrollY();
    // The largest scroll puts the content's end at the panel's bottom. It is 0 when everything
    // fits, which also keeps the clamp's bounds in order.
    const double M = std::max(0.0, contentHeight(book) - (height - headerH()));
    hub.dragScroll(scrollY, M, 50, top, screenW(), top + height);
    // Comes after wheel, pad and drag so that their sum is limited. It also pulls the list back
    // when the content has become shorter, as after a lower UI scale.
    scrollY = std::clamp(scrollY, 0.0, M);
}

void achievementsPage::draw(drovik::Image* dst, hubServices& hub) {
    achievementBook* const achBook = hub.achievements();
    const categoryRows& cats = byCategory(achBook);
    const std::span<const achievementRow> rows = achievementRows(achBook);
    const double time = hub.clock();
    const UIRect b = listBounds(hub);
    const double x = b.X, y = b.Y, w = b.W, h = b.H, L = lineH(), P = rowPitch();
    ui::DrawSurface(dst, x, y, w, h, {.Accent = achievementsGold, .Fill = panelFace, .Elevation = ui::SurfaceRecessed, .Time = time});

    const int64_t unlocked = unlockedCount(achBook), total = int64_t(rows.size());
    std::array<char, 64> header{};
    // The percentage is rounded down, so 12 of 62 reads 19 % and 100 % appears only when all are
    // unlocked. An empty table shows 0 instead of dividing by zero.
    const int n = std::snprintf(header.data(), header.size(), "%lld/%lld \xE2\x80\x94 %lld%% Unlocked",
                                static_cast<long long>(unlocked), static_cast<long long>(total),
                                static_cast<long long>(total > 0 ? unlocked * 100 / total : 0));
    ui::DrawVaveText(dst, std::string_view(header.data(), size_t(std::clamp(n, 0, int(header.size()) - 1))), achievementsGold,
                     x + 10, y + 10, 14, 1.2);
    const double head = headerH();
    ui::DrawProgressBar(dst, achievementsGold, x + 10, y + head - 10, w - 20, 6, fraction(unlocked, total));

    const double T = y + head;
    double Y = T - scrollY;
    // A row that starts inside the list is drawn whole, also when it runs
    // past the panel's bottom; only the footer's band below stays clear.
    const double floorY = stageSelectUsesPhoneLayout() ? y + h : screenH() - double(game::Layout().SafeInsetBottom) - hub.footerHeight();
    drovik::Image* const page = dst;
    // If no clipped view is returned, the rows go straight to dst. page remembers the full image
    // so that it can be put back after the loop.
    if (drovik::Image* rowsView = clipPhoneContent(dst, {x, T, w, floorY - T}, listView)) dst = rowsView;
    // Drops a text line whose foot would pass floorY, with 1 unit of tolerance. The row's card
    // does not go through this and is drawn regardless.
    auto line = [&](std::string_view t, double tx, double ty, double size, RGBA c) {
        if (ty + ui::MeasureText("Ag", size).second <= floorY + 1) ui::DrawUITextSized(dst, t, int(tx), int(ty), size, c);
    };
    for (int c = 0; c < achievementCategoryCount; ++c) {
        const auto& list = cats[size_t(c)];
        if (list.empty()) continue;
        if (Y + headingH() > T && Y < y + h)
            ui::DrawVaveText(dst, achievementCategoryName(c), rgb(achievementsGold, 120), x + 10, Y + 4, 12, 1);
        // Y advances whether or not the heading was drawn, as do the skipped rows below; otherwise
        // later rows would shift while scrolling.
        Y += headingH();
        for (size_t i = 0; i < list.size(); ++i, Y += P) {
            if (Y < T || Y > y + h) continue;
            const achievementRow& r = rows[size_t(list[i])];
            const bool open = achBook != nullptr && achBook->IsUnlocked(r.ID);
            const bool selected = c == selectedCategory && int(i) == selectedRow;
            ui::SurfaceStyle st{.Accent = selected ? achievementsGold : open ? rgb(achievementsGold, 180) : lockedAccent, .Fill = rowFace,
                                .Elevation = ui::SurfaceRaised, .Time = time};
            // Selection takes precedence over hover, so the selected row looks the same under the
            // pointer.
            st.State = selected ? ui::StateSelected : ui::IsHovered(x + 6, Y, w - 12, P - 4) ? ui::StateHover : ui::StateIdle;
            const ui::SurfaceRect in = ui::DrawSurface(dst, x + 6, Y, w - 12, P - 4, st);
            const double tx = in.X + 10, ty = in.Y + 6;
            // Above 100 % the small lines grow by the scale from what they read at 100 %.
            const double small = ui::ReadableBaseSize(11);
            // Leaving here keeps the name and the progress count of a hidden achievement from
            // showing before it is unlocked.
            if (r.Hidden && !open) {
                line("???", tx, ty, 18, white);
                line("Hidden Achievement", tx, ty + L + 2, small, white);
                continue;
            }
            line(r.Name, tx, ty, 18, rgb(white, open ? 255 : 160));
            if (open) {
                line("OK", in.X + in.W - 30, ty + 2, small, achievementsGold);
                continue;
            }
            const auto [current, target] = achBook != nullptr ? achBook->Progress(r.ID) : std::pair<int64_t, int64_t>{};
            if (target <= 0) continue;
            const pairText p("%lld/%lld", current, target);
            line(p.view, tx, ty + L + 2, small, rgb(white, 140));
            // The bar starts past the count by what the count grows at a larger UI scale.
            const double grown =
                ui::TextWidthGrowth(p.view, 11) + ui::MeasureText(p.view, small).first - ui::MeasureText(p.view, 11).first;
            // The start moves right by grown and the width shrinks by the same amount, so the
            // bar's right end stays 20 inside the card's inner edge.
            ui::DrawProgressBar(dst, achievementsGold, tx + 50 + grown, ty + L + 6, in.W - 80 - grown, 4,
                                fraction(current, target));
        }
    }
    dst = page;
    // The phone layout has neither the scrollbar nor the side panel.
    if (stageSelectUsesPhoneLayout()) return;
    // The maximum repeats update's M; the two must agree for the thumb to reach the end of its
    // track with the list.
    ui::DrawScrollbar(dst, x + w + 4, T, 6, h - head, scrollY,
                      std::max(0.0, contentHeight(achBook) - (h - head)), contentHeight(achBook), h - head);
    const double px = x + w + 20, pw = screenW() - 50 - px;
    ui::DrawSurface(dst, px, y, pw, h, {.Accent = achievementsGold, .Fill = panelFace, .Elevation = ui::SurfaceRecessed, .Time = time});
    ui::DrawVaveText(dst, "ACHIEVEMENT", achievementsGold, px + 10, y + 10, 16, 1.2);
    // The title's height at a large UI scale pushes the body down.
    const double bodyTop = std::max(45.0, 18 + ui::VaveTextHeight(16));
    drawDetailBody(dst, achBook, achievementsGold, {px, y + bodyTop, pw, h - bodyTop}, rgb(achievementsGold, 120));
}

// Draws inside body for whichever caller supplies it, starting at its top edge, and does nothing
// when the selection names no row.
void achievementsPage::drawDetailBody(drovik::Image* dst, achievementBook* achBook, RGBA accent, UIRect body,
                                      RGBA categoryColor) {
    const categoryRows& cats = byCategory(achBook);
    if (selectedCategory < 0 || selectedCategory > 7) return;
    const auto& list = cats[size_t(selectedCategory)];
    // Needed because the row is not clamped elsewhere: a category can be empty or shorter than the
    // stored row.
    if (selectedRow < 0 || size_t(selectedRow) >= list.size()) return;
    const achievementRow& r = achievementRows(achBook)[size_t(list[size_t(selectedRow)])];
    const double bx = body.X, by = body.Y, bw = body.W, bh = body.H;
    const bool open = achBook != nullptr && achBook->IsUnlocked(r.ID);
    if (r.Hidden && !open) {
        constexpr std::string_view title = "HIDDEN ACHIEVEMENT", hint = "Complete a special condition to reveal";
        const double ty = by + bh / 2 - 20;
        ui::DrawVaveText(dst, title, rgb(accent, 80), bx + (bw - ui::MeasureVaveText(title, 16)) / 2, ty, 16, 1);
        ui::DrawUITextSized(dst, hint, int(bx + (bw - ui::MeasureText(hint, 12).first) / 2), int(ty + 30 + ui::VaveTextGrowth(16)),
                            12, white);
        return;
    }
    const double X = bx + 16;
    // The 32 is a margin of 16 on each side. name owns what View() shows, so it has to stay in
    // scope for the draw.
    const ui::FrameText name = ui::TruncateVaveText(r.Name, bw - 32, 20);
    ui::DrawVaveText(dst, name.View(), rgb(accent, open ? 255 : 180), X, by, 20, 1.2);
    // The lines under the name keep their offsets while the name's height fits
    // above them; a taller name (a large UI scale) moves them down by the rest.
    const double d = std::max(0.0, ui::VaveTextHeight(20) + 3 - 30);
    const std::string_view category = achievementCategoryName(r.Category);
    // The difficulty starts at 120, or 12 past a wider category name: a name 130 wide moves it to
    // 142.
    const double difficultyX = std::max(120.0, ui::MeasureText(category, 12).first + 12);
    ui::DrawUITextSized(dst, category, int(X), int(by + 30 + d), 12, categoryColor);
    // A difficulty outside 0..3 takes the caller's accent, not the fixed gold of difficultyColor's
    // default.
    ui::DrawUITextSized(dst, achievementDifficultyName(r.Difficulty), int(X + difficultyX), int(by + 30 + d), 12,
                        r.Difficulty >= 0 && r.Difficulty <= 3 ? difficultyColor(r.Difficulty) : accent);
    // The rule and the description stand below the tags' grown line too.
    const double e = d + ui::TextGrowth(12);
    shapes::DrawRect(dst, rgb(accent, 60), X, by + 52 + e, bx + bw - 16 - X, 1);
    // The returned height places all that follows, so a longer description pushes the state, the
    // progress and the grid down.
    const double wrapped =
        ui::DrawUITextWrapped(dst, r.Description, rgb(white, 210), X + 2, by + 64 + e, bw - 36, 15);
    double Y2 = by + 64 + e + wrapped + 16;
    if (open) {
        ui::DrawVaveText(dst, "UNLOCKED", accent, X, Y2, 16, 1);
    } else {
        {
            // The inner braces end this object's life right after LOCKED, so the progress text
            // below is outside its scope.
            const ui::LayoutMutedText locked;
            ui::DrawVaveText(dst, "LOCKED", rgb(white, 80), X, Y2, 16, 1);
        }
        // Without a book or a measurable goal the target is 0 and Y2 stays put. Otherwise, at the
        // minimum heights, the text sits at 28, the bar at 48, and Y2 moves by 68.
        if (const auto [current, target] = achBook != nullptr ? achBook->Progress(r.ID) : std::pair<int64_t, int64_t>{};
            target > 0) {
            // As above: a large UI scale's taller lines push the next ones down.
            const double text = std::max(28.0, ui::VaveTextHeight(16) + 6);
            const double bar = text + std::max(20.0, ui::TextHeight(13) + 4);
            const pairText p("Progress: %lld / %lld", current, target);
            ui::DrawUITextSized(dst, p.view, int(X), int(Y2 + text), 13, rgb(white, 160));
            ui::DrawProgressBar(dst, accent, X, Y2 + bar, bw - 32, 8, fraction(current, target));
            Y2 += bar + 20;
        }
    }
    // The level grid belongs to this one ID, compared as text; a renamed ID in the catalogue would
    // lose its grid.
    if (r.ID != "aint_broke") return;
    ui::DrawVaveText(dst, "LEVEL COMPLETION", rgb(accent, 180), X, Y2 + 18, 12, 1);
    // Moves the grid but not its label, which is already drawn. The label has 20 units above the
    // cells, so only height beyond 17 adds to Y2.
    Y2 += std::max(0.0, ui::VaveTextHeight(12) + 3 - 20);
    // Above 100 % the cells grow with the scale as far as the panel's width holds the
    // fifteen columns, and their numbers from what they read at 100 %, instead of being
    // fitted back down into cells of the 100 % size.
    const double g = std::max(1.0, std::min(ui::UIScalePercent() / 100.0, (bw - 32) / (25.0 * 15 - 3)));
    const double most = g > 1 ? ui::ReadableBaseSize(10) : 10;
    std::array<char, 4> num{};
    for (int row = 0; row < 5; ++row) {
        for (int col = 0; col < 15; ++col) {
            // Levels run along the rows from 1 to 75, so two digits and the terminator fit in num.
            const int level = 15 * row + col + 1;
            // Cells are 22 by 20 on a grid of 25 by 23, which leaves gaps of 3, all multiplied by
            // g.
            const double cx = X + 25 * g * col, cy = Y2 + 38 + 23 * g * row, cw = 22 * g, ch = 20 * g;
            const bool done = achBook != nullptr && achBook->IsAintBrokeLevelDone(level);
            shapes::DrawRect(dst, done ? divided(accent, 3, 120) : RGBA{20, 20, 30, 200}, cx, cy, cw, ch);
            shapes::DrawRectOutline(dst, done ? accent : rgb(white, 40), cx, cy, cw, ch, 1);
            const int len = std::snprintf(num.data(), num.size(), "%d", level);
            const std::string_view label(num.data(), size_t(std::clamp(len, 0, 3)));
            // The number must fit 20 by 18 at g = 1, a margin of 1 on each side of the cell, and
            // never exceeds most.
            const double size = std::min(most, ui::fitUITextSize(label, 20 * g, 18 * g, most));
            const auto [lw, lh] = ui::MeasureText(label, size);
            ui::DrawUITextSized(dst, label, int(cx + (cw - lw) / 2), int(cy + (ch - lh) / 2), size,
                                done ? accent : rgb(white, 60));
        }
    }
}

}  // namespace hw::stageselect
