/*
 * Splits text at mandatory line breaks, measures it and places its glyphs line by line through a
 * Face. Measuring and placing walk the text with the same splitter and trim each line's break
 * before the face sees it, so both work on the same lines. The face does the shaping; here only
 * the pen's start for each line is computed. A process-wide tick function, held atomically,
 * supplies the current tick.
 */
#include <atomic>
#include <cstring>

#include <boost/container/small_vector.hpp>

#include "fork/drovik/text/v2/text.hpp"
#include "fork/drovik/text/v2/utf8.hpp"

namespace drovik::text {

namespace {

std::atomic<TickFunc> tickSource{nullptr};

// Mandatory breaks: BK (VT, FF, LS, PS), CR, LF and NL.
bool isMandatoryBreak(char32_t r) {
    return r == 0x0B || r == 0x0C || r == 0x2028 || r == 0x2029 || r == 0x0D || r == 0x0A || r == 0x85;
}

int mapAlign(Align a) { return a == 1 || a == 2 ? a : 0; }

// h and v say which part of the text box lies on the origin: 0 its left or top edge, 1 its centre,
// 2 its right or bottom edge. Directions 1 and 3 mirror the horizontal axis, so AlignStart there
// gives h = 2.
void calcAligns(Direction d, const LayoutOptions& o, int& h, int& v) {
    int p = mapAlign(o.PrimaryAlign), s = mapAlign(o.SecondaryAlign);
    auto flip = [](Align a) { return a == AlignStart ? 2 : a == AlignCenter ? 1 : 0; };
    switch (d) {
    case 0: h = p, v = s; return;
    case 1: h = flip(o.PrimaryAlign), v = s; return;
    case 2: h = s, v = p; return;
    case 3: h = flip(o.SecondaryAlign), v = p; return;
    default: h = v = 0;
    }
}

// Calls f(line with its break, byte offset of the line) for each line.
template <class F>
void eachLine(std::string_view text, F&& f) {
    // Lines keep their breaks and join up to the whole text: "a\r\nb" gives "a\r\n" at 0 and "b"
    // at 3.
    size_t lineStart = 0, i = 0;
    while (i < text.size()) {
        // Printable ASCII is never a break: no decoding for most text.
        if (const auto c = static_cast<unsigned char>(text[i]); c >= 0x20 && c < 0x80) {
            i++;
            continue;
        }
        size_t n;
        char32_t r = decodeAt(text, i, n);
        i += n;
        if (!isMandatoryBreak(r)) continue;
        if (r == 0x0D && i < text.size() && text[i] == '\n') i++;  // CR LF is one break
        f(text.substr(lineStart, i - lineStart), lineStart);
        lineStart = i;
    }
    // A final break opens no further line: "a\n" is one line.
    if (lineStart < text.size()) f(text.substr(lineStart), lineStart);
}

}  // namespace

void SetTickSource(TickFunc f) { tickSource.store(f); }

int64_t currentTick() {
    // Loaded once, so the pointer tested is the pointer called.
    TickFunc f = tickSource.load();
    return f ? f() : 0;
}

std::vector<std::string_view> Lines(std::string_view text) {
    std::vector<std::string_view> out;
    eachLine(text, [&](std::string_view l, size_t) { out.push_back(l); });
    return out;
}

std::string_view TrimTailingLineBreak(std::string_view text) {
    if (text.empty()) return text;
    // Find the start of the last code point.
    size_t i = text.size() - 1;
    while (i > 0 && text.size() - i < 4 && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) i--;
    size_t n;
    char32_t r = decodeAt(text, i, n);
    // The decoded character must end exactly where the text does; otherwise the last byte is
    // malformed, and 0xFFFD, which is no break, leaves the text whole.
    if (i + n != text.size()) {
        i = text.size() - 1;
        r = 0xFFFD;
    }
    if (!isMandatoryBreak(r)) return text;
    if (r == 0x0A && text.size() >= 2 && text[text.size() - 2] == '\r') return text.substr(0, text.size() - 2);
    return text.substr(0, i);
}

double Advance(std::string_view text, Face& face) { return face.advance(text); }

std::pair<double, double> Measure(std::string_view text, Face& face, double lineSpacing) {
    if (text.empty()) return {0, 0};
    double longest = 0;
    int64_t n = 0;
    eachLine(text, [&](std::string_view l, size_t) {
        longest = std::max(longest, face.advance(TrimTailingLineBreak(l)));
        n++;
    });
    Metrics m = face.Metrics();
    if (isHorizontal(face.direction())) {
        // Three lines at spacing 20 with ascent 12 and descent 4 take 2 * 20 + 16 = 56.
        return {longest, double(n - 1) * lineSpacing + m.HAscent + m.HDescent};
    }
    return {double(n - 1) * lineSpacing + m.VAscent + m.VDescent, longest};
}

void AppendGlyphs(std::vector<Glyph>& glyphs, std::string_view text, Face& face, const LayoutOptions* options) {
    if (text.empty()) return;
    LayoutOptions o;
    if (options) o = *options;
    Direction d = face.direction();
    int h, v;
    calcAligns(d, o, h, v);

    // Kept from this first pass because the second shifts each line by its own advance; both
    // passes must see the same lines in the same order.
    boost::container::small_vector<double, 4> advances;
    double longest = 0;
    eachLine(text, [&](std::string_view l, size_t) {
        double a = face.advance(TrimTailingLineBreak(l));
        advances.push_back(a);
        longest = std::max(longest, a);
    });
    double n = double(advances.size());
    Metrics m = face.Metrics();
    double across = isHorizontal(d) ? (n - 1) * o.LineSpacing + m.HAscent + m.HDescent
                                    : (n - 1) * o.LineSpacing + m.VAscent + m.VDescent;
    (void)longest;

    double bx = 0, by = 0;
    if (d == 0 || d == 1) {
        by = m.HAscent;
        if (v == 1) by -= across / 2;
        if (v == 2) by -= across;
    } else if (d == 2) {
        bx = m.VDescent;
        if (h == 1) bx -= across / 2;
        if (h == 2) bx -= across;
    } else if (d == 3) {
        // Columns run leftwards here, so the first one starts at the right: h = 0 moves it by the
        // full extent to bring the box's left edge to the origin.
        bx = -m.VAscent;
        if (h == 0) bx += across;
        if (h == 1) bx += across / 2;
    }

    double lx = 0, ly = 0;
    size_t i = 0;
    eachLine(text, [&](std::string_view l, size_t offset) {
        double a = advances[i];
        double shift = h == 1 ? -a / 2 : h == 2 ? -a : 0;
        double vshift = v == 1 ? -a / 2 : v == 2 ? -a : 0;
        if (d == 0 || d == 1) lx = shift;
        if (d == 2 || d == 3) ly = vshift;
        // The line's byte offset goes along so that glyph indices can refer to the whole text.
        face.appendGlyphsForLine(glyphs, TrimTailingLineBreak(l), int64_t(offset), bx + lx, by + ly);
        i++;
        if (d == 0 || d == 1) ly += o.LineSpacing;
        if (d == 2) lx += o.LineSpacing;
        if (d == 3) lx -= o.LineSpacing;
    });
}

}  // namespace drovik::text
