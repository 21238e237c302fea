/*
 * Breaks text into lines and measures, draws, shrinks or truncates by the result. The wrapping is
 * done in one pass by wrapLines, and getWrappedTextLayout decides where the lines live: in a
 * shared cache, or in the frame's pool for frame strings and for misses while a frame is open.
 * Lines are views, so the text under them must outlive them: a cached layout owns a copy and is
 * held by the pointer returned with it, while a frame layout points into the caller's text. The
 * cache is guarded by a reader-writer lock; the pool and the prewarm scratch are used without one
 * here.
 */
#include <algorithm>
#include <cmath>
#include <mutex>
#include <shared_mutex>
#include <unordered_map>

#include "internal/ui/layout_check.hpp"
#include "internal/ui/text.hpp"
#include "internal/ui/utf8util.hpp"

namespace hw::ui {

namespace {

// Testing single bytes works on UTF-8, as these values never occur inside a longer character.
bool isBreaking(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Word wrap: calls emit(line) for each line in order; returns nothing. A word
// wider than the whole width is never split: it stands alone, overflowing.
template <class Emit>
void wrapLines(std::string_view T, double W, double S, Emit&& emit) {
    double sp = MeasureText(" ", S).first;
    bool lineOpen = false, wordOpen = false;
    size_t lineStart = 0, lineEnd = 0, wordStart = 0;
    double w = 0;
    // Places a word once its end is known. With W 100, a space of 5 and words of 40, 50 and 30,
    // the second gives 95 and fits; the third would give 130, so the line is emitted and the third
    // opens a new one.
    auto closeWord = [&](size_t end) {
        if (!wordOpen) return;
        wordOpen = false;
        double ww = MeasureText(T.substr(wordStart, end - wordStart), S).first;
        // Without an open line there is no width test, which is how an overlong word gets a line
        // to itself.
        if (lineOpen && w + sp + ww > W) {
            emit(T.substr(lineStart, lineEnd - lineStart));
            lineOpen = false;
        }
        if (!lineOpen) {
            lineOpen = true;
            lineStart = wordStart;
            w = ww;
        } else {
            w += sp + ww;
        }
        // Moves only when a word is placed, so blanks at the end of a line are left out of it.
        lineEnd = end;
    };
    for (size_t i = 0; i < T.size(); i++) {
        char c = T[i];
        if (!isBreaking(c)) {
            if (!wordOpen) wordOpen = true, wordStart = i;
            continue;
        }
        // Has to come before the newline is handled, so that the last word joins the line which
        // that newline ends.
        closeWord(i);
        if (c != '\n') continue;
        if (lineOpen) {
            emit(T.substr(lineStart, lineEnd - lineStart));
            lineOpen = false;
        }
        // A newline right after another, or at the very end, adds an empty line: "a\n\nb" gives
        // "a", "" and "b", and "a\n" gives "a" and "".
        if ((i > 0 && T[i - 1] == '\n') || i == T.size() - 1) emit(T.substr(i, 0));
    }
    closeWord(T.size());
    if (lineOpen) emit(T.substr(lineStart, lineEnd - lineStart));
}

// The lines point into text, so a filled layout must not be copied or moved, nor its text changed.
struct cachedLayout {
    std::string text;
    std::vector<std::string_view> lines;
    double lineHeight = 0, totalHeight = 0;
};

// Keyed by the size the text measures and draws at, after the UI scale and
// the readable floor: a layout wrapped in one window is never drawn in another.
struct wrappedTextKey {
    std::string str;
    int maxWidth = 0, size = 0;
};
// Lets a lookup run on the caller's text without building a string; only an insertion needs the
// owning key.
struct wrappedTextKeyView {
    std::string_view str;
    int maxWidth = 0, size = 0;
};
struct wrapHash {
    using is_transparent = void;
    size_t operator()(const wrappedTextKeyView& k) const noexcept {
        size_t h = std::hash<std::string_view>{}(k.str);
        // Width and size are multiplied by different constants, since a plain xor would give the
        // same hash when the two are swapped.
        h ^= size_t(k.maxWidth) * 0x9E3779B97F4A7C15ull;
        return h ^ size_t(k.size) * 0xC2B2AE3D27D4EB4Full;
    }
    size_t operator()(const wrappedTextKey& k) const noexcept {
        // Forwards to the view version because both key kinds must hash alike, or a lookup would
        // miss stored entries.
        return (*this)(wrappedTextKeyView{k.str, k.maxWidth, k.size});
    }
};
struct wrapEqual {
    using is_transparent = void;
    static wrappedTextKeyView v(const wrappedTextKey& k) { return {k.str, k.maxWidth, k.size}; }
    static wrappedTextKeyView v(const wrappedTextKeyView& k) { return k; }
    template <class A, class B>
    bool operator()(const A& a, const B& b) const noexcept {
        auto x = v(a), y = v(b);
        // The integers come first, being cheaper to compare than the strings.
        return x.maxWidth == y.maxWidth && x.size == y.size && x.str == y.str;
    }
};

struct layoutCache {
    std::shared_mutex mu;
    std::unordered_map<wrappedTextKey, std::shared_ptr<const cachedLayout>, wrapHash, wrapEqual> m;
    layoutCache() { m.reserve(128); }
};
layoutCache& layouts() {
    // Never deleted, so it stays usable while other static objects are destroyed at exit.
    static auto* c = new layoutCache;
    return *c;
}

// Lines live in the frame's line pool; a layout that does not fit there goes
// to storage of its own and the pool counts as full for the frame.
wrappedTextLayout measureFrameWrappedTextLayout(std::string_view T, double W, double S) {
    wrappedTextLayout out;
    if (T.empty()) return out;
    double h = TextHeight(S);
    std::span<std::string_view> free = frameLinePoolFree();
    size_t n = 0;
    std::shared_ptr<std::vector<std::string_view>> spill;
    wrapLines(T, W, S, [&](std::string_view line) {
        if (!spill && n < free.size()) {
            // Lines are written into the free slots first and claimed only after the wrap, so
            // nothing else may take from the pool in between.
            free[n++] = line;
            return;
        }
        if (!spill) {
            // Copies the lines already in the pool, since a layout needs them in one contiguous
            // run.
            spill = std::make_shared<std::vector<std::string_view>>(free.begin(), free.begin() + n);
        }
        spill->push_back(line);
    });
    if (spill) {
        frameLinePoolTake(frameLinePoolSlots);
        out.lines = *spill;
        // Keeps the spilled vector alive for as long as the layout that views it.
        out.keep = spill;
    } else {
        frameLinePoolTake(n);
        out.lines = free.first(n);
    }
    out.lineHeight = h;
    out.totalHeight = double(out.lines.size()) * h;
    return out;
}

// One vector for all callers, so only one may use it at a time.
std::vector<std::string_view>& paragraphScratch() {
    static auto* v = [] {
        auto* s = new std::vector<std::string_view>;
        s->reserve(2048);
        return s;
    }();
    return *v;
}

}  // namespace

wrappedTextLayout measureWrappedTextLayoutInto(std::vector<std::string_view>& storage, std::string_view text,
                                               double maxWidth, double size) {
    storage.clear();
    wrappedTextLayout out;
    if (text.empty()) return out;
    wrapLines(text, maxWidth, size, [&](std::string_view line) { storage.push_back(line); });
    // Taken after the wrap because growth can move the vector. The result views storage and is
    // good only until storage next changes.
    out.lines = storage;
    out.lineHeight = TextHeight(size);
    out.totalHeight = double(storage.size()) * out.lineHeight;
    return out;
}

wrappedTextLayout getWrappedTextLayout(std::string_view text, double maxWidth, double size) {
    double W = normalizeFontMetric(maxWidth), S = normalizeFontMetric(size);
    // Checked before the cache, so frame strings are neither looked up nor stored there.
    if (isFrameString(text)) return measureFrameWrappedTextLayout(text, W, S);
    wrappedTextKeyView key{text, metricCacheKey(W), metricCacheKey(normalizeFontMetric(EffectiveTextSize(S)))};
    auto& c = layouts();
    {
        std::shared_lock lock(c.mu);
        if (auto it = c.m.find(key); it != c.m.end()) {
            const cachedLayout& l = *it->second;
            // The shared pointer goes along with the views, so a later clear of the cache cannot
            // free a layout still in use.
            return wrappedTextLayout{l.lines, l.lineHeight, l.totalHeight, it->second};
        }
    }
    // Inside a frame a miss is wrapped into the frame pool, without allocating.
    if (crispFrameOpen()) return measureFrameWrappedTextLayout(text, W, S);
    auto l = std::make_shared<cachedLayout>();
    // The copy is made before wrapping, and the wrap runs on it, so the lines point into the
    // layout's own text and not the caller's.
    l->text = std::string(text);
    auto lay = measureWrappedTextLayoutInto(l->lines, l->text, W, S);
    l->lineHeight = lay.lineHeight;
    l->totalHeight = lay.totalHeight;
    std::shared_ptr<const cachedLayout> stored = l;
    {
        // The wrap itself ran without the lock. Two threads may thus lay out the same text;
        // emplace keeps the first, and both return a valid layout of their own.
        std::unique_lock lock(c.mu);
        // A full cache is emptied at once instead of evicting single entries, which bounds it at
        // 256.
        if (c.m.size() >= 256) {
            c.m.clear();
            c.m.reserve(128);
        }
        c.m.emplace(wrappedTextKey{l->text, key.maxWidth, key.size}, stored);
    }
    return wrappedTextLayout{stored->lines, stored->lineHeight, stored->totalHeight, stored};
}

size_t wrappedLayoutCacheSize() {
    auto& c = layouts();
    std::shared_lock lock(c.mu);
    return c.m.size();
}

double MeasureUITextWrapped(std::string_view text, double maxWidth, double size) {
    return getWrappedTextLayout(text, maxWidth, size).totalHeight;
}

double DrawUITextWrapped(drovik::Image* dst, std::string_view text, RGBA c, double x, double y, double maxWidth,
                         double size) {
    if (text.empty()) return 0;
    auto lay = getWrappedTextLayout(text, maxWidth, size);
    double ly = y;
    for (std::string_view line : lay.lines) {
        if (!line.empty()) drawUITextTwinned(dst, line, c, std::trunc(x), std::trunc(ly), size);
        ly += lay.lineHeight;
    }
    return double(lay.lines.size()) * lay.lineHeight;
}

void DrawUITextWrappedCentered(drovik::Image* dst, std::string_view text, RGBA c, double x, double y, double w,
                               double h, double size) {
    if (text.empty() || !(w > 0) || !(h > 0)) return;
    auto lay = getWrappedTextLayout(text, w, size);
    // Text taller than the box overflows equally above and below: a height of 60 in a box of 40
    // starts 10 above y.
    double ly = y + (h - lay.totalHeight) / 2;
    for (std::string_view line : lay.lines) {
        if (!line.empty()) {
            double lw = MeasureText(line, size).first;
            drawUITextTwinned(dst, line, c, std::trunc(x + (w - lw) / 2), std::trunc(ly), size);
        }
        ly += lay.lineHeight;
    }
}

double DrawUITextWrappedMaxLines(drovik::Image* dst, std::string_view text, RGBA c, int maxLines, double x,
                                 double y, double maxWidth, double size) {
    if (text.empty() || maxLines < 1) return 0;
    auto lay = getWrappedTextLayout(text, maxWidth, size);
    size_t n = std::min(lay.lines.size(), size_t(maxLines));
    double ly = y;
    for (size_t i = 0; i < n; i++) {
        std::string_view line = lay.lines[i];
        if (i + 1 == n && lay.lines.size() > n) {
            // Only a lone word wider than the box is cut and marked.
            FrameText cut = TruncateUIText(line, maxWidth, size);
            if (!cut.View().empty()) drawUITextTwinned(dst, cut.View(), c, std::trunc(x), std::trunc(ly), size);
        } else if (!line.empty()) {
            drawUITextTwinned(dst, line, c, std::trunc(x), std::trunc(ly), size);
        }
        ly += lay.lineHeight;
    }
    // Counts only the lines drawn, so the caller can place what follows directly beneath.
    return double(n) * lay.lineHeight;
}

double FitUIFontSize(std::string_view text, double maxWidth, double start, double floor) {
    if (text.empty() || !(maxWidth > 0)) return start;
    // Goes down in steps of 0.5: from 14 with a floor of 12 it tries 14, 13.5, 13 and 12.5. The
    // floor is returned unmeasured, so text may still be too wide there.
    for (double s = start; s > floor; s -= 0.5) {
        if (MeasureText(text, s).first <= maxWidth) {
            // Only a real reduction is recorded; text that fits at its start size leaves no entry.
            if (s < start) recordLayoutFit(text, start, s);
            return s;
        }
    }
    recordLayoutFit(text, start, floor);
    return floor;
}

double FitWrappedUIFontSize(std::string_view text, double maxWidth, double maxHeight, double start, double floor) {
    if (text.empty() || !(maxWidth > 0) || !(maxHeight > 0)) return start;
    // A floor above the start is lowered to it, so the result is never larger than the size asked
    // for.
    if (start < floor) floor = start;
    for (double s = start; s > floor; s -= 0.5) {
        // Wraps afresh for each size tried, as a smaller size also changes where the lines break.
        if (getWrappedTextLayout(text, maxWidth, s).totalHeight <= maxHeight) {
            if (s < start) recordLayoutWrappedFit(text, start, s);
            return s;
        }
    }
    recordLayoutWrappedFit(text, start, floor);
    return floor;
}

double uiTextWidth(std::string_view text, double size) { return MeasureText(text, size).first; }

FrameText truncateText(std::string_view text, double maxWidth, double size, widthFunc width, bool alwaysMark) {
    if (text.empty() || !(maxWidth > 0)) return FrameText(text);
    // With alwaysMark set, text that fits still goes on to get its dots.
    if (!alwaysMark && width(text, size) <= maxWidth) return FrameText(text);
    double d = width("..", size);
    size_t cut = 0;
    // Advances by whole characters so that a cut never splits one, and measures the whole prefix
    // each time. With a limit of 50, dots of 6 and prefixes of 20, 40 and 48, the cut falls after
    // the second: 46 fits and 54 does not.
    for (size_t i = 0; i < text.size();) {
        size_t e = i + runeLenAt(text, i);
        if (width(text.substr(0, e), size) + d > maxWidth) break;
        cut = e;
        i = e;
    }
    // Not even the first character fits beside the dots, so they stand alone, even if they are
    // wider than the limit.
    if (cut == 0) return FrameText(std::string_view(".."));
    return frameStringJoin(text.substr(0, cut), "..");
}

FrameText TruncateUIText(std::string_view text, double maxWidth, double size) {
    return truncateText(text, maxWidth, size, uiTextWidth, false);
}

void PrewarmUIParagraph(std::string_view text, double maxWidth, double size) {
    auto& scratch = paragraphScratch();
    for (size_t i = 1; i <= text.size(); i++) {
        // Stops at each blank and at the end, so "a b" is laid out as "a" and then "a b". A
        // paragraph revealed word by word thus has its lines prepared at every stage, at a cost
        // that grows faster than its length.
        if (i != text.size() && text[i] != ' ' && text[i] != '\n') continue;
        auto lay = measureWrappedTextLayoutInto(scratch, text.substr(0, i), maxWidth, size);
        for (std::string_view line : lay.lines) PrewarmUIText(line, size);
    }
    // Drops the views into the caller's text, which may not outlive this call; the capacity stays
    // for the next one.
    scratch.clear();
}

}  // namespace hw::ui
