#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <thread>

#include "fork/drovik/text/v2/cache.hpp"
#include "fork/drovik/text/v2/face.hpp"
#include "fork/drovik/text/v2/variable_font_test.hpp"
#include "fork/drovik/image.hpp"
#include "fork/drovik/internal/graphicsmem/graphicsmem.hpp"
#include "fork/drovik/testdata/testdata.hpp"
#include "internal/core/testing/alloc_counter.hpp"

namespace drovik::text {
namespace {

std::atomic<int64_t> tick{0};
int64_t testTick() { return tick.load(); }

struct TickFixture : ::testing::Test {
    void SetUp() override {
        tick = 0;
        SetTickSource(testTick);
    }
    void TearDown() override { SetTickSource(nullptr); }
};

// Every code point advances 10 pixels; records the lines it is asked for.
class fakeFace : public Face {
public:
    Direction dir = DirectionLeftToRight;
    struct call {
        std::string line;
        int64_t offset;
        double x, y;
    };
    std::vector<call> calls;
    text::Metrics Metrics() override { return {2, 12, 4, 0, 9, 7, 6, 9}; }
    double advance(std::string_view t) override {
        size_t n = 0;
        for (char c : t) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
        return double(n) * 10;
    }
    void appendGlyphsForLine(std::vector<Glyph>& g, std::string_view line, int64_t off, double x, double y) override {
        calls.push_back({std::string(line), off, x, y});
        Glyph one;
        one.StartIndexInBytes = off;
        one.OriginX = x, one.OriginY = y;
        g.push_back(one);
    }
    Direction direction() const override { return dir; }
};

TEST(Layout, LinesAndTrim) {
    struct Case {
        const char* name;
        std::string_view text;
        size_t lines;
    };
    const Case cases[] = {
        {"empty", "", 0},          {"one", "a", 1},          {"trailing LF", "a\n", 1},
        {"two LF", "a\n\n", 2},    {"CRLF one break", "ab\r\ncd", 2}, {"lone CR", "a\rb", 2},
        {"NEL", "a\xC2\x85" "b", 2}, {"LS", "a\xE2\x80\xA8" "b", 2}, {"FF", "a\fb", 2},
        {"VT", "a\vb", 2},        {"tab", "a\tb c\x7F", 1}, {"invalid byte", "a\xFF" "b", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Lines(c.text).size(), c.lines);
    }
    EXPECT_EQ(TrimTailingLineBreak("ab\r\n"), "ab");
    EXPECT_EQ(TrimTailingLineBreak("ab\n\n"), "ab\n");
    EXPECT_EQ(TrimTailingLineBreak("ab\xE2\x80\xA9"), "ab");
    EXPECT_EQ(TrimTailingLineBreak("ab"), "ab");
    EXPECT_EQ(TrimTailingLineBreak("\xC3\xA9"), "\xC3\xA9");
}

TEST(Layout, MeasureAndAlign) {
    fakeFace f;
    EXPECT_EQ(Measure("", f, 20), (std::pair<double, double>{0, 0}));
    EXPECT_EQ(Measure("\n", f, 20), (std::pair<double, double>{0, 16}));
    EXPECT_EQ(Measure("word", f, 20), Measure("word\n", f, 20));
    EXPECT_EQ(Measure("word\n\n", f, 20).second, 36);

    std::vector<Glyph> g;
    AppendGlyphs(g, "", f, nullptr);
    EXPECT_TRUE(g.empty());

    AppendGlyphs(g, "ab\r\ncd", f, nullptr);
    ASSERT_EQ(f.calls.size(), 2u);
    EXPECT_EQ(f.calls[1].offset, 4);
    EXPECT_EQ(f.calls[1].line, "cd");
    EXPECT_EQ(f.calls[0].y, 12);  // first baseline at the ascent
    EXPECT_EQ(f.calls[1].y, 12);  // zero line spacing shares the baseline

    f.calls.clear();
    LayoutOptions o{30, AlignCenter, AlignEnd};
    AppendGlyphs(g, "a\nabcd", f, &o);
    EXPECT_EQ(f.calls[0].x, -5);
    EXPECT_EQ(f.calls[1].x, -20);
    EXPECT_EQ(f.calls[1].y, -4);  // last baseline a descent above zero

    f.calls.clear();
    f.dir = DirectionRightToLeft;
    AppendGlyphs(g, "abc", f, nullptr);
    EXPECT_EQ(f.calls[0].x, -30);

    f.calls.clear();
    f.dir = DirectionTopToBottomAndRightToLeft;
    LayoutOptions v{25, AlignStart, AlignStart};
    AppendGlyphs(g, "a\nb", f, &v);
    EXPECT_EQ(f.calls[0].x, -9);
    EXPECT_EQ(f.calls[1].x, -34);
    EXPECT_EQ(Measure("ab\nc", f, 25), (std::pair<double, double>{41, 20}));
}

TEST_F(TickFixture, CacheAgeAndHardCap) {
    cache<int, int> c(4);
    auto put = [&](int k) { return c.getOrCreate(k, [&] { return std::pair{k * 10, true}; }); };
    for (int i = 0; i < 4; i++) put(i);
    tick = 1000;
    put(0);  // a hit refreshes
    EXPECT_EQ(c.size(), 4u);  // at the limit nothing goes, however old
    put(4);  // above the limit in a new tick: the unused ones go
    EXPECT_EQ(c.size(), 2u);

    cache<int, int> keep(1);
    keep.getOrCreate(1, [] { return std::pair{0, false}; });
    tick = 5000;
    keep.getOrCreate(2, [] { return std::pair{0, true}; });
    EXPECT_EQ(keep.size(), 2u);  // an exempt entry survives the sweep

    cache<int, int> cap(512);
    for (int i = 0; i < 1025; i++) cap.getOrCreate(i, [] { return std::pair{0, true}; });
    EXPECT_EQ(cap.size(), 512u);
    cap.clear();
    EXPECT_EQ(cap.size(), 0u);
}

// An entry handed out stays the one the cache holds until the cache next
// erases; every call that erased is counted.
TEST_F(TickFixture, CacheEntriesLastUntilErased) {
    cache<int, int> c(2);
    auto make = [](int v) { return [v] { return std::pair{v, true}; }; };
    auto [one, kept] = c.getOrCreateEntry(1, make(10));
    EXPECT_EQ(one, 10);
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(c.getOrCreateEntry(1, make(0)).second, kept);  // a hit: the same entry
    for (int k = 2; k <= 4; k++) c.getOrCreateEntry(k, make(k));
    EXPECT_EQ(c.erasures(), 0u);
    auto [five, entry] = c.getOrCreateEntry(5, make(5));  // past twice the limit: entries go
    EXPECT_EQ(five, 5);
    EXPECT_EQ(c.erasures(), 1u);
    EXPECT_EQ(c.size(), 2u);
    if (entry != nullptr) {
        EXPECT_EQ(c.getOrCreateEntry(5, make(0)).second, entry);
    }
    c.clear();
    EXPECT_EQ(c.erasures(), 2u);
}

TEST(Face, TagsVariationsFeatures) {
    Tag wght = Tag::Make('w', 'g', 'h', 't');
    EXPECT_EQ(wght.String(), "wght");
    FlowTextFace f;
    f.SetVariation(wght, 700);
    const unsigned char want[] = {0x74, 0x68, 0x67, 0x77, 0x00, 0x00, 0x2F, 0x44};
    ASSERT_EQ(f.variationsString().size(), 8u);
    EXPECT_EQ(std::memcmp(f.variationsString().data(), want, 8), 0);
    f.SetVariation(wght, 700);
    EXPECT_FALSE(f.variationsString().empty());
    f.SetVariation(Tag::Make('o', 'p', 's', 'z'), 12);
    EXPECT_EQ(f.variations()[0].first.String(), "opsz");
    f.RemoveVariation(Tag::Make('x', 'x', 'x', 'x'));
    EXPECT_EQ(f.variations().size(), 2u);
    f.SetFeature(Tag::Make('l', 'i', 'g', 'a'), 0);
    EXPECT_EQ(f.featuresString().size(), 8u);
    f.RemoveFeature(Tag::Make('l', 'i', 'g', 'a'));
    EXPECT_TRUE(f.featuresString().empty());
    EXPECT_EQ(sizeKey(-0.0), sizeKey(0.0));
}

TEST(Face, SegmentsToImage) {
    EXPECT_EQ(segmentsToPixels({}, {}, 0, 0), nullptr);
    std::vector<segment> square = {
        {segment::MoveTo, {{0, 0}}}, {segment::LineTo, {{4, 0}}}, {segment::LineTo, {{4, 4}}},
        {segment::LineTo, {{0, 4}}}};
    fixedBounds b = segmentsToBounds(square);
    EXPECT_EQ(b.maxX, 256);
    auto img = segmentsToPixels(square, b, 0, 0);
    ASSERT_NE(img, nullptr);
    EXPECT_EQ(img->Width, 5);
    EXPECT_EQ(img->Pix[(1 * 5 + 1) * 4 + 3], 255);  // inside
    EXPECT_EQ(img->Pix[(4 * 5 + 4) * 4 + 3], 0);    // the spare column and row
    auto half = segmentsToPixels(square, b, 32, 0);  // half a pixel to the right
    EXPECT_NEAR(half->Pix[0 * 4 + 3], 128, 2);
    std::vector<segment> thin = {{segment::MoveTo, {{0, 0}}}, {segment::LineTo, {{0.2f, 0}}}, {segment::LineTo, {{0.2f, 0.2f}}}};
    auto t = segmentsToPixels(thin, segmentsToBounds(thin), 0, 0);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->Width, 2);
    std::vector<segment> flat = {{segment::MoveTo, {{1, 0}}}, {segment::LineTo, {{1, 5}}}};
    EXPECT_EQ(segmentsToPixels(flat, segmentsToBounds(flat), 0, 0), nullptr);
}

class FontTest : public TickFixture {
protected:
    void SetUp() override {
        TickFixture::SetUp();
        auto bytes = drovik::testdata::Get("fonts/Orbitron-Regular.ttf");
        ASSERT_FALSE(bytes.empty());
        auto s = NewFlowTextFaceSource({bytes.data(), bytes.size()});
        ASSERT_TRUE(s.has_value()) << s.error().Message();
        face.Source = *s;
        face.Size = 16;
    }
    FlowTextFace face;
};

TEST_F(FontTest, MetadataMetricsAdvance) {
    EXPECT_EQ(face.Source->Metadata().Family, "Orbitron");
    Metrics m = face.Metrics();
    EXPECT_GT(m.HAscent, 10);
    EXPECT_GT(m.HDescent, 0);
    EXPECT_GT(face.advance("AB"), face.advance("A"));
    EXPECT_NEAR(face.advance("A"), 16 * 0.85, 16 * 0.2);  // in pixels at the face size
    EXPECT_EQ(face.advance(""), 0);
    const uint8_t junk[] = {1, 2, 3, 4};
    EXPECT_FALSE(NewFlowTextFaceSource(junk).has_value());
}

TEST_F(FontTest, GlyphsImagesAndSubPixels) {
    std::vector<Glyph> g;
    face.appendGlyphsForLine(g, "A A", 10, 0, 12);
    ASSERT_EQ(g.size(), 3u);
    EXPECT_EQ(g[0].StartIndexInBytes, 10);
    EXPECT_EQ(g[0].EndIndexInBytes, 11);
    ASSERT_NE(g[0].Image, nullptr);
    EXPECT_EQ(g[1].Image, nullptr);  // a space has no outline
    EXPECT_GT(g[2].OriginX, g[1].OriginX);
    EXPECT_EQ(face.glyphVariationCount(), 4);  // 16 px: ascent plus descent is just over 20
    face.Size = 12;
    EXPECT_EQ(face.glyphVariationCount(), 8);
    face.Size = 80;
    EXPECT_EQ(face.glyphVariationCount(), 1);
    face.Size = 12;

    std::vector<Glyph> a, b, c;
    face.appendGlyphsForLine(a, "A", 0, 0, 12);
    face.appendGlyphsForLine(b, "A", 0, 0.12, 12);
    face.appendGlyphsForLine(c, "A", 0, 0.125, 12);
    EXPECT_EQ(a[0].Image, b[0].Image);
    EXPECT_NE(a[0].Image, c[0].Image);
}

// Faces of several sizes share one source across threads while another
// thread trims its memory: every glyph still gets its image.
TEST_F(FontTest, GlyphImagesAcrossThreadsAndTrims) {
    std::atomic<bool> stop{false};
    std::thread trimmer([&] {
        while (!stop) face.Source->trimMemory();
    });
    std::vector<std::thread> drawers;
    std::atomic<int> missing{0};
    for (int t = 0; t < 4; t++) {
        drawers.emplace_back([&, t] {
            FlowTextFace f;
            f.Source = face.Source;
            std::vector<Glyph> g;
            for (int i = 0; i < 300; i++) {
                f.Size = 12 + (t + i) % 3 * 4;  // switch sizes between lines
                g.clear();
                f.appendGlyphsForLine(g, "WAVE 12", 0, double(i % 8) / 8, 12);
                for (const Glyph& one : g) missing += one.GID != g[4].GID && one.Image == nullptr;
            }
        });
    }
    for (auto& d : drawers) d.join();
    stop = true;
    trimmer.join();
    EXPECT_EQ(missing, 0);
}

TEST_F(FontTest, Ligatures) {
    // The display font has no f-ligatures, so this reads a system font when
    // the machine has it (fonts-dejavu-core).
    FILE* fp = std::fopen("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", "rb");
    if (!fp) GTEST_SKIP() << "DejaVuSans.ttf not installed";
    std::vector<uint8_t> bytes;
    for (int c; (c = std::fgetc(fp)) != EOF;) bytes.push_back(uint8_t(c));
    std::fclose(fp);
    auto src = NewFlowTextFaceSource(bytes);
    ASSERT_TRUE(src.has_value());
    FlowTextFace dv;
    dv.Source = *src;
    dv.Size = 16;
    auto out = dv.Source->shape("ffi", dv);
    ASSERT_EQ(out->glyphs.size(), 1u);
    EXPECT_EQ(out->glyphs[0].startIndex, 0);
    EXPECT_EQ(out->glyphs[0].endIndex, 3);
    dv.SetFeature(Tag::Make('l', 'i', 'g', 'a'), 0);
    EXPECT_EQ(dv.Source->shape("ffi", dv)->glyphs.size(), 3u);
}

TEST_F(FontTest, MixedDirectionRunOrder) {
    // Latin, then Hebrew (two-byte letters), then Latin, on a left-to-right line.
    auto out = face.Source->shape("ab \xD7\x90\xD7\x91 cd", face);
    ASSERT_GE(out->outputs.size(), 3u);
    std::vector<int64_t> starts;
    for (const glyph& g : out->glyphs) starts.push_back(g.startIndex);
    // The Hebrew letters come right to left: bet (byte 5) before alef (byte 3).
    auto alef = std::find(starts.begin(), starts.end(), 3), bet = std::find(starts.begin(), starts.end(), 5);
    ASSERT_NE(alef, starts.end());
    ASSERT_NE(bet, starts.end());
    EXPECT_LT(bet, alef);
    EXPECT_EQ(starts.front(), 0);
    EXPECT_EQ(starts.back(), 9);

    FlowTextFace rtl = face;
    rtl.Direction = DirectionRightToLeft;
    auto r = rtl.Source->shape("ab \xD7\x90\xD7\x91", rtl);
    ASSERT_GE(r->outputs.size(), 2u);
    EXPECT_EQ(r->glyphs.front().startIndex, 5);  // the line reads from its right end

    // Every run keeps the size it was shaped at, in 26.6 cut toward zero.
    FlowTextFace odd = face;
    odd.Size = 12.999;
    for (const shapedRun& run : odd.Source->shape("ab \xD7\x90\xD7\x91 cd", odd)->outputs) EXPECT_EQ(run.size, 831);
}

// A face without a script of its own takes its language's most likely one:
// the script the tag names, its region's where that differs, else the
// language's; an unknown or undetermined language has none.
TEST(Shaping, LikelyScriptOfALanguageTag) {
    const std::pair<const char*, const char*> cases[] = {
        {"en-US", "Latn"}, {"ca", "Latn"},      {"hr", "Latn"},      {"sw", "Latn"},        {"lt", "Latn"},
        {"ru", "Cyrl"},    {"ka", "Geor"},      {"am", "Ethi"},      {"zh", "Hans"},        {"zh-TW", "Hant"},
        {"zh_hk", "Hant"}, {"sr", "Cyrl"},      {"sr-Latn", "Latn"}, {"SR-latn-RS", "Latn"}, {"pa-PK", "Arab"},
        {"pa", "Guru"},    {"und-JP", "Jpan"},  {"iw", "Hebr"},      {"ja", "Jpan"},        {"", "Zzzz"},
        {"und", "Zzzz"},   {"qaa", "Zzzz"},     {"x-private", "Zzzz"}, {"en-x-Arab", "Latn"},
    };
    for (auto [tag, want] : cases) EXPECT_EQ(likelyScript(tag), want) << tag;
}

TEST_F(FontTest, ShapingCacheExpiryAndTrim) {
    face.advance("one");
    EXPECT_EQ(face.Source->outputCacheSize(), 1u);
    std::string longText(129, 'x');
    RegisterTransientStringArena({longText.data(), longText.size()});
    face.advance(longText);
    EXPECT_EQ(face.Source->outputCacheSize(), 1u);  // transient: not cached
    RegisterTransientStringArena({});
    face.advance(longText);
    EXPECT_EQ(face.Source->outputCacheSize(), 2u);

    FlowTextFace neg = face;
    neg.Size = -0.0;
    face.Size = 0.0;
    face.advance("z");
    size_t before = face.Source->outputCacheSize();
    neg.advance("z");
    EXPECT_EQ(face.Source->outputCacheSize(), before);
    face.Size = 16;

    for (int i = 0; i < 600; i++) face.advance(std::to_string(i));
    tick = 61;
    face.advance("used now");
    face.advance("one");
    tick = 200;
    face.advance("fresh");
    EXPECT_LE(face.Source->outputCacheSize(), 3u);

    std::vector<Glyph> g;
    face.appendGlyphsForLine(g, "A", 0, 0, 0);
    auto img = g[0].Image;
    graphicsmem::Trim();  // the sources registered their hook
    EXPECT_EQ(face.Source->outputCacheSize(), 0u);
    ASSERT_NE(img, nullptr);
    EXPECT_GT(img->Size().first, 0);  // still valid after the trim
    std::vector<Glyph> g2;
    face.appendGlyphsForLine(g2, "A", 0, 0, 0);
    EXPECT_NE(g2[0].Image, img);  // rendered again
}

TEST_F(FontTest, VerticalLatinIsSetSideways) {
    auto box = [](const Glyph& g) { return g.Image ? g.Image->Size() : std::pair<int, int>{0, 0}; };
    face.Size = 32;
    std::vector<Glyph> h, v;
    face.appendGlyphsForLine(h, "-", 0, 0, 0);
    ASSERT_EQ(h.size(), 1u);
    auto [hw, hh] = box(h[0]);
    EXPECT_GT(hw, hh);  // a hyphen is wide and flat

    face.Direction = DirectionTopToBottomAndRightToLeft;
    face.appendGlyphsForLine(v, "-", 0, 0, 0);
    ASSERT_EQ(v.size(), 1u);
    auto [vw, vh] = box(v[0]);
    EXPECT_GT(vh, vw);  // turned a quarter
    EXPECT_NEAR(vh, hw, 1);

    std::vector<Glyph> two;
    face.appendGlyphsForLine(two, "AB", 0, 0, 0);
    ASSERT_EQ(two.size(), 2u);
    EXPECT_EQ(two[0].OriginX, two[1].OriginX);
    EXPECT_GT(two[1].OriginY, two[0].OriginY);  // the line runs down
}

// A shaped line keeps its glyph images for the next draw; a size evicted
// from the glyph caches or a trim never hands back an image they let go.
TEST_F(FontTest, KeptGlyphImagesFollowEvictionsAndTrims) {
    face.Size = 12;
    std::vector<Glyph> first, again, afterEviction, afterTrim;
    face.appendGlyphsForLine(first, "AB", 0, 0.25, 0);
    face.appendGlyphsForLine(again, "AB", 0, 0.25, 0);
    ASSERT_EQ(first.size(), 2u);
    ASSERT_NE(first[0].Image, nullptr);
    EXPECT_EQ(again[0].Image, first[0].Image);
    EXPECT_EQ(again[1].Image, first[1].Image);

    FlowTextFace other = face;
    for (int s = 0; s < 64; s++) {  // 64 more sizes push size 12 out
        other.Size = 20 + s;
        std::vector<Glyph> g;
        other.appendGlyphsForLine(g, "AB", 0, 0.25, 0);
    }
    face.appendGlyphsForLine(afterEviction, "AB", 0, 0.25, 0);
    ASSERT_NE(afterEviction[0].Image, nullptr);
    EXPECT_NE(afterEviction[0].Image, first[0].Image);  // drawn anew
    EXPECT_EQ(afterEviction[0].Image->Size(), first[0].Image->Size());

    face.Source->trimMemory();
    face.appendGlyphsForLine(afterTrim, "AB", 0, 0.25, 0);
    ASSERT_NE(afterTrim[0].Image, nullptr);
    EXPECT_NE(afterTrim[0].Image, afterEviction[0].Image);
}

// Layout shapes a line for its advance and again for its glyphs; the second
// reuses the first only while every setting holds and within one tick.
TEST_F(FontTest, ShapedLineReusedOnlyWhileSettingsHold) {
    struct change {
        const char* name;
        void (*apply)(FlowTextFace&);
    };
    const change changes[] = {
        {"size", [](FlowTextFace& f) { f.Size = 24; }},
        {"direction", [](FlowTextFace& f) { f.Direction = DirectionTopToBottomAndLeftToRight; }},
        {"feature", [](FlowTextFace& f) { f.SetFeature(Tag::Make('k', 'e', 'r', 'n'), 0); }},
    };
    for (const change& c : changes) {
        FlowTextFace used = face, fresh = face;
        (void)used.advance("AV 12");
        c.apply(used);
        c.apply(fresh);
        EXPECT_EQ(used.advance("AV 12"), fresh.advance("AV 12")) << c.name;
        std::vector<Glyph> a, b;
        used.appendGlyphsForLine(a, "AV 12", 0, 0, 0);
        fresh.appendGlyphsForLine(b, "AV 12", 0, 0, 0);
        ASSERT_EQ(a.size(), b.size()) << c.name;
        for (size_t i = 0; i < a.size(); i++) {
            EXPECT_EQ(a[i].X, b[i].X) << c.name;
            EXPECT_EQ(a[i].Y, b[i].Y) << c.name;
            EXPECT_EQ(a[i].Image, b[i].Image) << c.name;
        }
    }

    (void)face.advance("tick");
    face.Source->trimMemory();
    (void)face.advance("tick");  // the same tick: reused, the cache stays empty
    EXPECT_EQ(face.Source->outputCacheSize(), 0u);
    tick = 1;
    (void)face.advance("tick");  // a new tick: shaped through the cache again
    EXPECT_EQ(face.Source->outputCacheSize(), 1u);
}

// A variable cut of the display font (weight axis), read by the tests only.
TEST_F(TickFixture, VariationsChangeOutlinesAndAdvances) {
    auto bytes = readVariableFontBytes();
    ASSERT_FALSE(bytes.empty());
    auto src = NewFlowTextFaceSource(bytes);
    if (!src && woff2Refused(bytes, src.error().Message())) GTEST_SKIP() << kNoWOFF2;
    ASSERT_TRUE(src.has_value()) << src.error().Message();
    FlowTextFace light, heavy;
    light.Source = heavy.Source = *src;
    light.Size = heavy.Size = 24;
    light.SetVariation(Tag::Make('w', 'g', 'h', 't'), 400);
    heavy.SetVariation(Tag::Make('w', 'g', 'h', 't'), 900);
    // Orbitron keeps its advances across weights; the stems grow.
    EXPECT_EQ(light.advance("HALCYON"), heavy.advance("HALCYON"));
    EXPECT_GT(light.advance("HALCYON"), 24 * 4);
    auto ink = [](FlowTextFace& fc) {
        std::vector<Glyph> g;
        fc.appendGlyphsForLine(g, "H", 0, 0, 0);
        auto px = segmentsToPixels(*fc.Source->shape("H", fc)->scaledSegments.at(0),
                                   fc.Source->shape("H", fc)->glyphs.at(0).bounds, 0, 0);
        long sum = 0;
        for (size_t i = 3; i < px->Pix.size(); i += 4) sum += px->Pix[i];
        return sum;
    };
    long l = ink(light), h = ink(heavy);
    EXPECT_GT(h, l * 5 / 4);
    EXPECT_EQ(ink(light), l);  // the coordinates are set on every call
}

// A glyph's kept image entry may be swept by an image that an earlier glyph
// of the same line adds: the rest of the line then looks its images up anew
// instead of reading the entry that went.
TEST_F(FontTest, KeptGlyphImagesFollowASweepWithinALine) {
    face.Size = 40;
    ASSERT_EQ(face.glyphVariationCount(), 2);  // half pixels: 256 images before a sweep
    std::string filler;
    for (char32_t c = 0x21; c <= 0xFF; c++) {
        if (c == 'W' || (c >= 0x7F && c <= 0xA0)) continue;
        if (c < 0x80) {
            filler += char(c);
        } else {
            filler += char(0xC0 | (c >> 6)), filler += char(0x80 | (c & 0x3F));
        }
    }
    std::vector<Glyph> f0, f1, first;
    face.appendGlyphsForLine(f0, filler, 0, 0, 0);
    face.appendGlyphsForLine(f1, filler, 0, 0.5, 0);  // every glyph at both steps
    const std::string_view line = "WABCDEFGH";
    face.appendGlyphsForLine(first, line, 0, 0, 0);
    ASSERT_EQ(first.size(), line.size());

    // A pen shift that moves the W to its other step (an image not made yet,
    // whose insertion sweeps) but keeps some later glyph at its step.
    auto stepAt = [](const Glyph& g, int shift) {
        const int x = int(g.OriginX * 64) + shift + int(g.OriginOffsetX * 64);
        return (x / 32 * 32 & 63) >> 5;  // quantised toward zero
    };
    int shift = 0;
    size_t kept = 0;
    for (int s = 1; s < 64 && !kept; s++) {
        if (stepAt(first[0], s) == stepAt(first[0], 0)) continue;
        for (size_t i = 1; i < first.size() && !kept; i++) {
            if (first[i].Image && stepAt(first[i], s) == stepAt(first[i], 0)) shift = s, kept = i;
        }
    }
    ASSERT_NE(kept, 0u);

    tick = 100;  // everything above was used 100 ticks ago
    std::vector<Glyph> later;
    face.appendGlyphsForLine(later, line, 0, double(shift) / 64, 0);
    ASSERT_EQ(later.size(), line.size());
    ASSERT_NE(later[kept].Image, nullptr);
    EXPECT_NE(later[kept].Image.get(), first[kept].Image.get());  // rendered anew: its entry went with the sweep
    EXPECT_EQ(later[kept].Image->Size(), first[kept].Image->Size());
    std::vector<Glyph> again;
    face.appendGlyphsForLine(again, line, 0, double(shift) / 64, 0);
    for (size_t i = 0; i < line.size(); i++) EXPECT_EQ(again[i].Image.get(), later[i].Image.get()) << i;
}

// The shaper is given the face's own tag: an unset one gives it none, so an
// unset language shapes the same on every machine whatever its locale.
TEST(Shaping, TheLanguageIsTheFacesOwnTag) {
    EXPECT_EQ(shapingLanguageForTesting(""), "");
    EXPECT_EQ(shapingLanguageForTesting("tr-TR"), "tr-tr");
}

// Laying out shaped text again allocates nothing, also for a face whose
// settings are longer than a short string keeps inline.
TEST_F(FontTest, CachedLayoutAllocatesNothing) {
    face.Language = "en-US";
    face.SetVariation(Tag::Make('w', 'g', 'h', 't'), 700);
    face.SetVariation(Tag::Make('w', 'd', 't', 'h'), 100);
    face.SetFeature(Tag::Make('k', 'e', 'r', 'n'), 1);
    face.SetFeature(Tag::Make('l', 'i', 'g', 'a'), 1);
    const char* texts[] = {"WAVE 12  GOLD 444", "two\nlines", "x"};
    LayoutOptions o{20, AlignCenter, AlignEnd};
    std::vector<Glyph> g;
    g.reserve(64);
    for (const char* t : texts) AppendGlyphs(g, t, face, &o);
    const size_t shaped = face.Source->outputCacheSize();
    for (int frame = 1; frame <= 3; frame++) {
        tick = frame;  // a new tick each frame: every look-up goes through the caches
        hw::testing::AllocationCounter allocs;
        for (const char* t : texts) {
            g.clear();
            AppendGlyphs(g, t, face, &o);
        }
        EXPECT_EQ(allocs.Count(), 0u) << "frame " << frame;
    }
    EXPECT_EQ(face.Source->outputCacheSize(), shaped);
}

}  // namespace
}  // namespace drovik::text
