// The phone page's pure layout: spec and state in, rectangles out; the tap
// hit test and the focus order every consumer of a layout shares.

#include "internal/scenes/stageselect/phone/phone_page.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <unordered_map>

#include "internal/ui/text.hpp"
#include "internal/ui/utf8util.hpp"
#include "internal/ui/vave.hpp"

namespace hw::stageselect {
namespace {

// Turns a page's spec and state into rectangles, then answers taps and focus from those same
// rectangles. buildPhonePage stacks header, rows and footer from measured text, and hands
// collection specs to buildPhoneCollectionPage, which adds filters and picks its own column count.
// Rows are placed unscrolled, the scroll limit is taken from them, and the clamped scroll is
// applied last, so later readers see screen positions. phonePageActionAt and
// appendPhonePageFocusTargets read the finished layout, and phoneCollectionConfirmFocus writes
// focus and scroll back to the state for the next build. Measured lines of vave titles are kept in
// a cache across builds.
PageRect shiftedUp(PageRect r, double d) { return {r.X, r.Y - d, r.W, r.H}; }

// Moves the row and its inner rectangles together; one left out of the list would stay behind
// while the page scrolls. Header, filters and footer are not passed in and stay fixed.
void scrollRows(std::vector<phonePageRowLayout>& rows, double d) {
    for (auto& r : rows) {
        for (PageRect* p : {&r.Rect, &r.Title, &r.Body, &r.Meta, &r.Button, &r.Icon, &r.Preview}) *p = shiftedUp(*p, d);
    }
}

// An empty rectangle does not count as within. The 0.01 slack absorbs rounding, so a button
// scrolled exactly to the body's edge still passes.
bool phonePageWithin(const PageRect& r, const PageRect& b) {
    return r.W > 0 && r.H > 0 && r.X >= b.X - 0.01 && r.Right() <= b.Right() + 0.01 && r.Y >= b.Y - 0.01 &&
           r.Bottom() <= b.Bottom() + 0.01;
}

// The UI scale is part of the key, so a change of scale measures the text afresh instead of
// returning lines broken for the old size.
struct vaveKey {
    std::string text;
    double width, size;
    int64_t scale;
    bool operator==(const vaveKey&) const = default;
};
struct vaveKeyHash {
    size_t operator()(const vaveKey& k) const {
        size_t h = std::hash<std::string>{}(k.text);
        // Multiplying before mixing in the next value makes the order count, so swapping width and
        // size generally gives another hash.
        for (double d : {k.width, k.size, double(k.scale)}) h = h * 1099511628211u ^ std::hash<double>{}(d);
        return h;
    }
};

// The rows' line heights made equal; inner rectangles keep their places.
void closeLine(std::vector<phonePageRowLayout>& rows, size_t from, size_t to, double lineH) {
    for (size_t k = from; k <= to; ++k) rows[k].Rect.H = lineH;
}

}  // namespace

// Grows with the touch size and, on the phone class, with the label. At scale 100, a touch size of
// 48 and u = 1 the results are 90, 64 and 41.6, so 90 wins; at u = 3 the label's 1.2 * 39 + 78 =
// 124.8 does.
double phoneNavigationHeight() {
    const auto& lay = game::Layout();
    double t = double(lay.MinTouchSize);
    if (lay.screenClass != game::ScreenClassPhone) return std::max(90.0, t + 16);
    double u = lay.nativeScaleValid && lay.nativeUIScale > 0 ? lay.nativeUIScale : 1;
    return std::max({90.0, t + 16, 1.2 * phonePageScaled(13 * u) + 26 * u});
}

// The bar ends at the bottom safe inset: a screen 1000 high with an inset of 34 and a bar of 90
// has its top at 876. The phone class takes the panel's sides, others the screen less its side
// insets, and four equal slots share the width.
phoneNavMetrics phoneBottomNavMetrics() {
    const auto& lay = game::Layout();
    double x, w;
    if (lay.screenClass == game::ScreenClassPhone) {
        auto p = game::PanelRect();
        x = p.X, w = p.W;
    } else {
        x = double(lay.SafeInsetLeft), w = std::max(0.0, double(lay.ScreenWidth - lay.SafeInsetLeft - lay.SafeInsetRight));
    }
    return {x, double(lay.ScreenHeight - lay.SafeInsetBottom) - phoneNavigationHeight(), w * 0.25, w};
}

double phonePageScaled(double s) { return s > 0 ? s * ui::UIScalePercent() / 100 : s; }

// Empty text takes no height, which lets callers drop the line. The width is held at 1 or more
// because narrow panels can leave nothing after padding.
double phonePageWrapHeight(std::string_view text, double width, double size) {
    if (text.empty()) return 0;
    return ui::getWrappedTextLayout(text, std::max(1.0, width), size).totalHeight;
}

double phonePageUnit() {
    auto m = game::CurrentLayoutMetrics();
    return m.NativeScaleValid && m.NativeScale > 0 ? m.NativeScale : 1;
}

// The largest of touch size, 44 units and one scaled label line with padding. At u = 1 and scale
// 100 the label needs 1.2 * 15 + 14 = 32, so 44 wins over it; at scale 200 it needs 50 and sets
// the height.
double phonePageButtonHeight(double u) {
    return std::max(double(game::Layout().MinTouchSize), std::max(44 * u, 1.2 * phonePageScaled(15 * u) + 14 * u));
}

// Fills lines greedily, word by word, and breaks inside a word only when it is wider than a line
// by itself. Runs of spaces shrink to one, and blank paragraphs give no line: "a\n\nb" yields two
// lines.
std::vector<std::string> buildPhonePageVaveLines(std::string_view text, double width, double size) {
    std::vector<std::string> out;
    auto wider = [&](const std::string& s) { return ui::MeasureVaveText(s, size) > width; };
    size_t start = 0;
    // The bound includes text.size() because a trailing newline sets start there; that last empty
    // paragraph then ends the loop through the npos check.
    while (start <= text.size()) {
        size_t nl = text.find('\n', start);
        std::string_view para = text.substr(start, nl == std::string_view::npos ? std::string_view::npos : nl - start);
        std::string line;
        size_t i = 0;
        while (i < para.size()) {
            while (i < para.size() && std::isspace(static_cast<unsigned char>(para[i]))) ++i;
            size_t j = i;
            while (j < para.size() && !std::isspace(static_cast<unsigned char>(para[j]))) ++j;
            if (j == i) break;
            std::string_view word = para.substr(i, j - i);
            i = j;
            // The exchange stores the full line and leaves an empty one, so the next word starts
            // without a leading space.
            if (!line.empty() && wider(line + " " + std::string(word))) out.push_back(std::exchange(line, {}));
            if (!line.empty()) line += ' ';
            for (size_t c = 0; c < word.size();) {
                // The lead byte gives the length of a UTF-8 character, so a break does not split
                // it: 0xE2 takes three bytes. The cap below keeps a sequence cut short at the
                // word's end from running past it.
                size_t n = 1;
                auto lead = static_cast<unsigned char>(word[c]);
                if (lead >= 0xF0) n = 4;
                else if (lead >= 0xE0) n = 3;
                else if (lead >= 0xC0) n = 2;
                n = std::min(n, word.size() - c);
                std::string_view ch = word.substr(c, n);
                // A line needs at least one character before it can break, so a character wider
                // than the whole width gets a line of its own and the loop still moves on.
                if (!line.empty() && wider(line + std::string(ch))) out.push_back(std::exchange(line, {}));
                line += ch;
                c += n;
            }
        }
        if (!line.empty()) out.push_back(std::move(line));
        if (nl == std::string_view::npos) break;
        start = nl + 1;
    }
    return out;
}

// The reference points into the cache and lasts until a later miss empties it. Use it before
// asking for other text, or copy it.
const std::vector<std::string>& phonePageVaveLines(std::string_view text, double width, double size) {
    // Game-loop thread only; bounded so that a long session cannot grow it.
    static std::unordered_map<vaveKey, std::vector<std::string>, vaveKeyHash> cache;
    vaveKey k{std::string(text), width, size, ui::UIScalePercent()};
    if (auto it = cache.find(k); it != cache.end()) return it->second;
    auto lines = buildPhonePageVaveLines(text, width, size);
    // Clearing comes before the insert; doing it afterwards would destroy the entry being
    // returned. The cache holds 1024 entries at most.
    if (cache.size() > 1023) cache.clear();
    return cache.emplace(std::move(k), std::move(lines)).first->second;
}

// Vave titles count cached lines at a fixed line height: size 20 at scale 100 and unit 1 gives
// 1.35 * 20 + 4 = 31, so two lines take 62. The unscaled size goes to the measuring call, and the
// scaled one sets the height.
double phonePageTitleHeight(std::string_view text, bool vave, double width, double size, double unit) {
    if (!vave) return phonePageWrapHeight(text, width, size);
    double s = phonePageScaled(size);
    double lineH = std::max(1.2 * s, 1.35 * s + 4 * unit);
    return double(phonePageVaveLines(text, width, size).size()) * lineH;
}

// Works from the outside in: header from the top, footer from the bottom, and the body takes what
// is left. The order matters, as the body needs both heights and the rows need the body.
phonePageLayout buildPhonePage(const phonePageSpec& spec, const phonePageState& state) {
    if (spec.Collection) return buildPhoneCollectionPage(state.Focus, state.FocusVisible, state.FocusID, state.Scroll, spec);
    phonePageLayout l;
    l.Spec = spec;
    l.Panel = game::PanelRect();
    double u = phonePageUnit();
    l.Unit = u, l.TitleSize = 20 * u, l.BodySize = 17 * u, l.MetaSize = 14 * u, l.ButtonSize = 15 * u;
    l.Focus = state.Focus, l.FocusVisible = state.FocusVisible;
    // An unfocused page stops at the navigation bar, while a focused one keeps the whole panel.
    if (!spec.Focused) {
        double navTop = phoneBottomNavMetrics().top;
        l.Panel.H = std::max(0.0, navTop - l.Panel.Y);
    }
    // Alpha 0 stands for no colour chosen and gets the default accent.
    if (l.Spec.Color.A == 0) l.Spec.Color = phonePageDefaultAccent;
    double pad = 10 * u, gap = 8 * u;
    double contentX = l.Panel.X + pad, contentW = std::max(1.0, l.Panel.W - 2 * pad);
    double buttonH = phonePageButtonHeight(u);
    double top = l.Panel.Y + 6 * u, titleX = contentX, titleW = contentW;
    if (spec.Back) {
        double backW = std::max(70 * u, ui::MeasureText("BACK", l.ButtonSize).first + 24 * u);
        l.Back = {contentX, top, backW, buttonH};
        titleX = contentX + backW + gap, titleW = contentW - backW - gap;
    }
    double titleH = phonePageTitleHeight(spec.Title, spec.VaveTitle, std::max(1.0, titleW), l.TitleSize, u);
    l.Title = {titleX, top, std::max(1.0, titleW), titleH};
    // A short title is centred beside BACK: with a button of 44 and a title of 31 it moves down
    // 6.5. A wrapped title taller than the button sets the row's height instead.
    double rowH = std::max(buttonH, titleH);
    l.Title.Y += (rowH - titleH) / 2;
    double y = top + rowH;
    if (!spec.Subtitle.empty()) {
        double h = phonePageWrapHeight(spec.Subtitle, contentW, l.MetaSize);
        l.Subtitle = {contentX, y + 4 * u, contentW, h};
        y += 4 * u + h;
    }
    l.Header = {l.Panel.X, l.Panel.Y, l.Panel.W, y - l.Panel.Y + gap};
    double footerH = 0;
    if (size_t n = spec.Actions.size(); n > 0) {
        // Up to three buttons share a line, and a shorter last line keeps the same width. With
        // four actions, the fourth has j % 3 = 0 and j / 3 = 1, so it starts the second line.
        size_t perRow = std::min<size_t>(n, 3);
        double btnW = (contentW - double(perRow - 1) * gap) / double(perRow);
        // The tallest wrapped label sets one height for the whole footer, so this loop must finish
        // before the buttons are placed.
        double btnH = buttonH;
        for (const auto& a : spec.Actions)
            btnH = std::max(btnH, phonePageWrapHeight(a.Label, std::max(1.0, btnW - 16 * u), l.ButtonSize) + 14 * u);
        size_t lines = (n + perRow - 1) / perRow;
        footerH = 12 * u + double(lines) * btnH + double(lines - 1) * gap;
        l.Footer = {l.Panel.X, l.Panel.Y + l.Panel.H - footerH, l.Panel.W, footerH};
        l.Actions.reserve(n);
        for (size_t j = 0; j < n; ++j) {
            l.Actions.push_back({spec.Actions[j],
                                 {contentX + (btnW + gap) * double(j % perRow),
                                  l.Footer.Y + 6 * u + (btnH + gap) * double(j / perRow), btnW, btnH}});
        }
    }
    double bodyTop = l.Header.Y + l.Header.H;
    // The body is kept at least 1 high even when header and footer fill the panel.
    l.Body = {contentX, bodyTop, contentW, std::max(1.0, l.Panel.Y + l.Panel.H - footerH - bodyTop - 6 * u)};

    size_t cols = size_t(std::clamp<int64_t>(spec.Columns, 1, 2));
    double colW = (contentW - double(cols - 1) * gap) / double(cols);
    y = bodyTop;
    double lineH = 0;
    l.Rows.reserve(spec.Rows.size());
    for (size_t i = 0; i < spec.Rows.size(); ++i) {
        const auto& row = spec.Rows[i];
        size_t col = i % cols;
        phonePageRowLayout r;
        r.Spec = row;
        r.Rect = {l.Body.X + (colW + gap) * double(col), y, colW, 0};
        double innerX = r.Rect.X + pad, innerW = colW - 2 * pad, textX = innerX, textW = std::max(1.0, innerW);
        double ty = y + pad;
        if (row.DrawIcon) {
            r.Icon = {innerX, ty, 48 * u, 48 * u};
            textX = innerX + 48 * u + gap, textW = std::max(1.0, innerW - 48 * u - gap);
        }
        if (!row.Title.empty()) {
            double h = phonePageTitleHeight(row.Title, row.VaveTitle, textW, l.TitleSize, u);
            r.Title = {textX, ty, textW, h};
            ty += h + 5 * u;
        }
        if (!row.Body.empty()) {
            double h = phonePageWrapHeight(row.Body, textW, l.BodySize);
            r.Body = {textX, ty, textW, h};
            ty += h + 5 * u;
        }
        if (!row.Meta.empty()) {
            double h = phonePageWrapHeight(row.Meta, textW, l.MetaSize);
            r.Meta = {textX, ty, textW, h};
            ty += h + 5 * u;
        }
        // The lower end of text and icon counts, so an icon next to a single short line does not
        // run into the preview or button below.
        double bottom = std::max(ty, r.Icon.Y + r.Icon.H + 5 * u);
        if (row.PreviewHeight > 0) {
            r.Preview = {innerX, bottom, std::max(1.0, innerW), row.PreviewHeight * u};
            bottom += row.PreviewHeight * u + gap;
        }
        if (!row.Action.empty()) {
            double h = std::max(buttonH, phonePageWrapHeight(row.Action, std::max(1.0, innerW - 16 * u), l.ButtonSize) +
                                             14 * u);
            r.Button = {innerX, bottom, std::max(1.0, innerW), h};
            bottom += h + 5 * u;
        }
        // The last item's trailing 5 units are taken off again before the bottom padding. With u =
        // 1, a title 24 high ends at 10 + 24 + 5 = 39, and 39 + 10 - 5 = 44. The button height is
        // the floor.
        lineH = std::max(lineH, std::max(buttonH, bottom - y + pad - 5 * u));
        l.Rows.push_back(std::move(r));
        // A line closes at its last column or at the last row, so an odd row count in two columns
        // still gets its height. Index i - col is the line's first row.
        if (col == cols - 1 || i + 1 == spec.Rows.size()) {
            closeLine(l.Rows, i - col, i, lineH);
            y += lineH + gap;
            lineH = 0;
        }
    }
    // y has already moved one gap past the last line, and that gap is taken off so the page does
    // not scroll beyond its content.
    l.MaxScroll = l.Rows.empty() ? 0 : std::max(0.0, (y - gap) - l.Body.Bottom());
    l.Scroll = std::clamp(state.Scroll, 0.0, l.MaxScroll);
    scrollRows(l.Rows, l.Scroll);
    return l;
}

// Returns the ID under the point, or an empty view. Fixed controls are tested before rows, since
// scrolled rows can lie beneath them. Apart from the "back" literal, the view may point into l, so
// keep the layout alive while using it.
std::string_view phonePageActionAt(double x, double y, const phonePageLayout& l) {
    if (l.Spec.Back && l.Back.Contains(x, y)) return "back";
    for (const auto& a : l.Actions)
        if (a.Spec.Enabled && a.Rect.Contains(x, y)) return a.Spec.ID;
    for (const auto& f : l.Filters)
        if (f.Spec.Enabled && f.Rect.Contains(x, y)) return f.Spec.ID;
    if (!l.Body.Contains(x, y)) return {};
    double minTouch = double(game::Layout().MinTouchSize);
    for (const auto& r : l.Rows) {
        if (r.Spec.ID.empty() || !r.Spec.Enabled) continue;
        if (!r.Spec.Action.empty()) {
            // A row with an action answers only on its button, and only when the whole button is
            // inside the body.
            if (phonePageWithin(r.Button, l.Body) && r.Button.Contains(x, y)) return r.Spec.ID;
            continue;
        }
        if (!r.Rect.Contains(x, y)) continue;
        // A row partly scrolled out must show enough to be hit. With a touch size of 40 and unit
        // 1, a row 100 high needs 44 visible, while a row of 30 would need its full 30, less the
        // rounding slack.
        double visible = std::min(r.Rect.Bottom(), l.Body.Bottom()) - std::max(r.Rect.Y, l.Body.Y);
        if (visible >= std::min(r.Rect.H, std::max(minTouch, 44 * l.Unit)) - 0.01) return r.Spec.ID;
    }
    return {};
}

// The position in this list is the focus index, so order and filtering must match wherever it is
// used: BACK, filters, rows, footer actions. The flag marks rows, the targets that scroll with the
// body.
void appendPhonePageFocusTargets(std::vector<phonePageFocusTarget>& out, const phonePageLayout& l) {
    if (l.Spec.Back) out.push_back({"back", l.Back, false});
    for (const auto& f : l.Filters)
        if (f.Spec.Enabled) out.push_back({f.Spec.ID, f.Rect, false});
    for (const auto& r : l.Rows) {
        if (r.Spec.ID.empty() || !r.Spec.Enabled) continue;
        out.push_back({r.Spec.ID, r.Spec.Action.empty() ? r.Rect : r.Button, true});
    }
    for (const auto& a : l.Actions)
        if (a.Spec.Enabled) out.push_back({a.Spec.ID, a.Rect, false});
}

std::pair<int, bool> phoneModeIndex(std::string_view id, std::string_view prefix) {
    if (!id.starts_with(prefix)) return {0, false};
    auto rest = id.substr(prefix.size());
    // One sign at most.
    if (!rest.empty() && rest[0] == '+') rest.remove_prefix(1);
    // If a plus was removed, a minus may not follow: "+-3" after the prefix fails, while "+3" and
    // "-3" parse as 3 and -3.
    if (rest.empty() || (id.size() > prefix.size() + rest.size() && rest[0] == '-')) return {0, false};
    int v = 0;
    auto [p, ec] = std::from_chars(rest.data(), rest.data() + rest.size(), v);
    // The whole remainder has to be a number that fits an int; "3x" and overflowing digits both
    // report false.
    if (ec != std::errc{} || p != rest.data() + rest.size()) return {0, false};
    return {v, true};
}

// ---- The collection form ----

void phoneCollectionFilters(std::vector<phonePageActionLayout>& out, const std::vector<phonePageAction>& filters,
                            double x, double y, double w, double h, double size, double u) {
    // Without filters nothing is added. Otherwise they share one line, and when they do not fit, a
    // window around the selected filter is shown between two arrows.
    if (filters.empty()) return;
    double e = 6 * u;
    size_t n = filters.size();
    double fixed[4];
    std::vector<double> more;
    double* widths = fixed;
    if (n > 4) {
        more.resize(n);
        widths = more.data();
    }
    double total = 0;
    size_t ref = 0;
    for (size_t i = 0; i < n; ++i) {
        // Height is the least width, so a short label still gives a square target.
        widths[i] = std::max(h, ui::MeasureText(filters[i].Label, size).first + 20 * u);
        total += widths[i] + (i > 0 ? e : 0);
        if (filters[i].Selected) ref = i;
    }
    if (total <= w) {
        double cx = x;
        for (size_t i = 0; i < n; ++i) {
            out.push_back({filters[i], {cx, y, std::min(widths[i], w), h}});
            cx += widths[i] + e;
        }
        return;
    }
    // The room between the arrows: with w = 300, h = 44 and e = 6 it is 300 - 2 * 50 = 200. The
    // window starts at the selected filter, or at the first if none is selected, and grows to the
    // left before the right.
    double r = w - 2 * (h + e);
    size_t lo = ref, hi = ref;
    double used = std::min(widths[ref], std::max(0.0, r));
    while (lo > 0 && used + e + widths[lo - 1] <= r) used += e + widths[--lo];
    while (hi + 1 < n && used + e + widths[hi + 1] <= r) used += e + widths[++hi];
    // An arrow carries the ID of the filter just outside the window, so pressing it picks that
    // neighbour. With filters 2 and 3 in view, the arrows stand for 1 and 4; at either end the
    // arrow is disabled.
    phonePageAction left = filters[lo > 0 ? lo - 1 : 0], right = filters[hi + 1 < n ? hi + 1 : n - 1];
    left.Label = "<", left.Selected = false, left.Enabled = lo > 0;
    right.Label = ">", right.Selected = false, right.Enabled = hi + 1 < n;
    out.push_back({std::move(left), {x, y, h, h}});
    double cx = x + h + e;
    for (size_t i = lo; i <= hi; ++i) {
        out.push_back({filters[i], {cx, y, std::min(widths[i], std::max(0.0, r)), h}});
        cx += widths[i] + e;
    }
    out.push_back({std::move(right), {x + w - h, y, h, h}});
}

// Reads the body, unit and text sizes from l, so these must be set beforehand. Rows are appended
// to out, and the line indices assume that it starts empty.
void phoneCollectionRows(std::vector<phonePageRowLayout>& out, const std::vector<phonePageRow>& rows, int cols,
                         double h, const phonePageLayout& l) {
    double u = l.Unit, g = 8 * u, p = 10 * u;
    double W = l.Body.W, c = (W - double(cols - 1) * g) / double(cols);
    double lineTop = l.Body.Y;
    size_t lineStart = 0;
    out.reserve(rows.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        const auto& row = rows[i];
        size_t col = i % size_t(cols);
        phonePageRowLayout r;
        r.Spec = row;
        double x = l.Body.X + (c + g) * double(col);
        double iw = std::max(1.0, c - 2 * p), ix = x + p, tx = ix, tw = iw;
        if (row.DrawIcon) {
            r.Icon = {ix, lineTop + p, 42 * u, 42 * u};
            tx = ix + 42 * u + g, tw = std::max(1.0, iw - 42 * u - g);
        }
        double th = phonePageTitleHeight(row.Title, row.VaveTitle, tw, l.TitleSize, u);
        r.Title = {tx, lineTop + p, tw, th};
        double next = r.Title.Bottom() + 4 * u;
        // Without an action the meta line sits under the title, beside the icon; with one it moves
        // down to the full-width space right above the button.
        if (row.Action.empty() && !row.Meta.empty()) {
            double mh = phonePageWrapHeight(row.Meta, tw, l.MetaSize);
            r.Meta = {tx, next, tw, mh};
            next = r.Meta.Bottom() + 4 * u;
        }
        // The body text spans the full card width, so it has to start below the icon as well as
        // below the title.
        if (row.DrawIcon) next = std::max(next, r.Icon.Bottom() + 4 * u);
        if (!row.Body.empty()) {
            double bh = phonePageWrapHeight(row.Body, iw, l.BodySize);
            r.Body = {ix, next, iw, bh};
            next = r.Body.Bottom() + 6 * u;
        }
        if (!row.Action.empty()) {
            if (!row.Meta.empty()) {
                double mh = phonePageWrapHeight(row.Meta, iw, l.MetaSize);
                r.Meta = {ix, next, iw, mh};
                next = r.Meta.Bottom() + 6 * u;
            }
            double bh = std::max(h, phonePageWrapHeight(row.Action, std::max(1.0, iw - 16 * u), l.ButtonSize) + 14 * u);
            r.Button = {ix, next, iw, bh};
            next = r.Button.Bottom() + 2 * u;
        }
        r.Rect = {x, lineTop, c, std::max(h, next - lineTop + p)};
        out.push_back(std::move(r));
        // Finishing a line stretches its cards to the tallest and moves their buttons down by the
        // difference. Heights of 120 and 150 shift the first card's button by 30, so buttons of
        // equal height line up.
        if (col + 1 == size_t(cols) || i + 1 == rows.size()) {
            double tallest = 0;
            for (size_t k = lineStart; k <= i; ++k) tallest = std::max(tallest, out[k].Rect.H);
            for (size_t k = lineStart; k <= i; ++k) {
                double d = tallest - out[k].Rect.H;
                out[k].Rect.H = tallest;
                if (!out[k].Spec.Action.empty()) out[k].Button.Y += d;
            }
            lineTop += tallest + g;
            lineStart = i + 1;
        }
    }
}

phonePageLayout buildPhoneCollectionPage(int64_t focus, bool focusVisible, std::string_view focusID, double scroll,
                                         const phonePageSpec& spec) {
    phonePageLayout l;
    l.Spec = spec;
    l.Panel = game::PanelRect();
    double u = phonePageUnit();
    l.Unit = u, l.TitleSize = 20 * u, l.BodySize = 17 * u, l.MetaSize = 14 * u, l.ButtonSize = 15 * u;
    if (l.Spec.Color.A == 0) l.Spec.Color = phonePageDefaultAccent;
    double h = phonePageButtonHeight(u);
    double cx = l.Panel.X + 10 * u, w = std::max(1.0, l.Panel.W - 20 * u);
    double y0 = l.Panel.Y + 6 * u, titleX = cx, titleW = w;
    if (spec.Back) {
        double bw = std::max(70 * u, ui::MeasureText("BACK", l.ButtonSize).first + 24 * u);
        l.Back = {cx, y0, bw, h};
        titleX += bw + 8 * u, titleW -= bw + 8 * u;
    }
    double subW = spec.Subtitle.empty() ? 0 : ui::MeasureText(spec.Subtitle, l.MetaSize).first;
    double titleNatural = spec.VaveTitle ? ui::MeasureVaveText(spec.Title, l.TitleSize)
                                         : ui::MeasureText(spec.Title, l.TitleSize).first;
    // The subtitle shares the title's line only if both fit unwrapped with 24 units between them;
    // otherwise it wraps on its own line below.
    bool inlineSub = !spec.Subtitle.empty() && titleW >= titleNatural + subW + 24 * u;
    if (inlineSub) titleW -= subW + 24 * u;
    double th = phonePageTitleHeight(spec.Title, spec.VaveTitle, std::max(1.0, titleW), l.TitleSize, u);
    double lineH = std::max(h, th);
    l.Title = {titleX, y0 + (lineH - th) / 2, std::max(1.0, titleW), th};
    double bottom = y0 + lineH;
    if (inlineSub) {
        // The box is one unit wider than the measured text, which leaves some slack before it
        // would wrap.
        double sh = phonePageWrapHeight(spec.Subtitle, subW + u, l.MetaSize);
        l.Subtitle = {cx + w - (subW + u), y0 + (lineH - sh) / 2, subW + u, sh};
    } else if (!spec.Subtitle.empty()) {
        double sh = phonePageWrapHeight(spec.Subtitle, w, l.MetaSize);
        l.Subtitle = {cx, bottom + 2 * u, w, sh};
        bottom = l.Subtitle.Bottom();
    }
    if (!spec.Filters.empty()) {
        double fy = bottom + 4 * u;
        phoneCollectionFilters(l.Filters, spec.Filters, cx, fy, w, h, l.ButtonSize, u);
        bottom = fy + h;
    }
    l.Header = {l.Panel.X, l.Panel.Y, l.Panel.W, bottom + 8 * u - l.Panel.Y};
    double bodyTop = bottom + 8 * u;
    l.Body = {cx, bodyTop, w, std::max(1.0, l.Panel.Bottom() - bodyTop - 6 * u)};
    double scale = std::max(1.0, ui::UIScalePercent() / 100.0);
    // Counts cards of 248 units with gaps of 8: at u = 1 a width of 760 gives 768 / 256 = 3, and
    // 500 gives 1.98, cut to 1. Scales above 100 widen the card, but smaller ones do not add
    // columns.
    int n = std::clamp(int((w + 8 * u) / (248 * u * scale + 8 * u)), 1, 3);
    // Fewer columns make wider, usually shorter cards, so the count drops until no card is taller
    // than the body. One column is accepted even if a card is still too tall.
    for (;; --n) {
        l.Rows.clear();
        phoneCollectionRows(l.Rows, spec.Rows, n, h, l);
        bool tooTall = std::any_of(l.Rows.begin(), l.Rows.end(),
                                   [&](const phonePageRowLayout& r) { return r.Rect.H > l.Body.H + 0.01; });
        if (!tooTall || n <= 1) break;
    }
    l.Spec.Columns = n;
    // Cards in a line have equal heights by now, so the last card's bottom is the content's
    // bottom.
    l.MaxScroll = l.Rows.empty() ? 0 : std::max(0.0, l.Rows.back().Rect.Bottom() - l.Body.Bottom());
    l.Scroll = std::clamp(scroll, 0.0, l.MaxScroll);
    scrollRows(l.Rows, l.Scroll);
    l.Focus = focus, l.FocusVisible = focusVisible;
    // A focus ID takes precedence over the index, so focus follows its target when the list
    // changes. An ID that is gone falls back to the first target.
    if (!focusID.empty()) {
        std::vector<phonePageFocusTarget> t;
        appendPhonePageFocusTargets(t, l);
        l.Focus = 0;
        for (size_t i = 0; i < t.size(); ++i) {
            if (t[i].id == focusID) {
                l.Focus = int64_t(i);
                break;
            }
        }
    }
    return l;
}

// Returns the ID to activate, or an empty string when there is no target or when the confirm was
// spent on scrolling a hidden button into view. The next confirm, on a layout built from the
// updated state, can then activate it.
std::string phoneCollectionConfirmFocus(phonePageState& state, const phonePageLayout& l) {
    std::vector<phonePageFocusTarget> t;
    appendPhonePageFocusTargets(t, l);
    if (t.empty()) return {};
    // The layout's focus is not limited to the target count when built from an index, so it is
    // clamped here.
    const auto& target = t[size_t(std::clamp<int64_t>(l.Focus, 0, int64_t(t.size()) - 1))];
    // Stored before the visibility check, so the next build finds the same target again even if
    // this confirm only scrolls.
    state.FocusID = std::string(target.id);
    bool hasButton = std::any_of(l.Rows.begin(), l.Rows.end(), [&](const phonePageRowLayout& r) {
        return r.Spec.ID == target.id && !r.Spec.Action.empty();
    });
    if (!target.body || !hasButton || phonePageWithin(target.rect, l.Body)) return state.FocusID;
    // Scrolls just far enough: a button starting at 40 over a body top of 60 gives -20, and one
    // ending at 520 under a body bottom of 500 gives +20.
    double d = target.rect.Y < l.Body.Y ? target.rect.Y - l.Body.Y : target.rect.Bottom() - l.Body.Bottom();
    state.Scroll = std::clamp(state.Scroll + d, 0.0, l.MaxScroll);
    return {};
}

}  // namespace hw::stageselect
