// Face sources over FreeType (font parsing, metrics, outlines), HarfBuzz
// (shaping, script property) and FriBidi (bidirectional levels).

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstring>
#include <optional>
#include <unordered_map>

#include <boost/container_hash/hash.hpp>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_TRUETYPE_TABLES_H
#include FT_MULTIPLE_MASTERS_H
#include <fribidi.h>
#include <hb-ft.h>
#include <hb-ot.h>
#include <hb.h>

#include "fork/drovik/text/v2/cache.hpp"
#include "fork/drovik/text/v2/face.hpp"
#include "fork/drovik/text/v2/utf8.hpp"
#include "fork/drovik/internal/graphicsmem/graphicsmem.hpp"
#include "internal/core/panic.hpp"

namespace drovik::text {

namespace {

// A shaping cache key as a look-up sees it: views of the face's fields.
struct outputQuery {
    // The views borrow the caller's text and the face's strings, so a query is only good while
    // those live; outputKey is the form that owns its bytes.
    std::string_view text;
    Direction direction = 0;
    // Filled from sizeKey(face.Size), the same value that picks a glyph image cache in sizeCache.
    uint64_t sizeBits = 0;
    std::string_view language, script, variations, features;
};

// The owning form of outputQuery that the cache stores. Texts of up to 128 bytes sit in the key
// itself and need no heap block of their own; a 129-byte text goes to the string instead.
struct outputKey {
    std::string text;
    Direction direction = 0;
    uint64_t sizeBits = 0;
    std::string language, script, variations, features;
    std::array<char, 128> inlineText{};
    uint16_t inlineTextLength = 0;

    explicit outputKey(const outputQuery& q)
        : direction(q.direction), sizeBits(q.sizeBits), language(q.language), script(q.script),
          variations(q.variations), features(q.features) {
        if (q.text.size() <= inlineText.size()) {
            // An empty view may hold a null pointer, which memcpy must not be given even for zero
            // bytes.
            if (!q.text.empty()) std::memcpy(inlineText.data(), q.text.data(), q.text.size());
            inlineTextLength = uint16_t(q.text.size());
        } else {
            text = std::string(q.text);
        }
    }
    // A text is inline exactly when it fits, so comparing the texts
    // compares both fields.
    std::string_view textView() const {
        // An empty text takes the inline side with length 0. The view is made afresh on each call
        // because the inline bytes move with the key: a stored view would point into the old key
        // after a copy or move.
        return text.empty() ? std::string_view(inlineText.data(), inlineTextLength) : std::string_view(text);
    }
    outputQuery query() const { return {textView(), direction, sizeBits, language, script, variations, features}; }
};

// The sizes and integers are compared first, so most unequal keys are told apart before any string
// bytes are read.
bool operator==(const outputQuery& a, const outputQuery& b) {
    return a.text.size() == b.text.size() && a.sizeBits == b.sizeBits && a.direction == b.direction &&
           a.text == b.text && a.language == b.language && a.script == b.script && a.variations == b.variations &&
           a.features == b.features;
}

// One hash per look-up over the text; the face's strings, mostly empty,
// only when set.
size_t hashText(std::string_view s) { return s.empty() ? 0 : std::hash<std::string_view>{}(s); }

// Stored keys hash through their query, so a key and a query with equal fields get the same hash.
// Heterogeneous look-up depends on that: a field added to the equality must be reached through
// query() on both sides.
struct outputKeyHash {
    using is_transparent = void;
    size_t operator()(const outputQuery& q) const {
        size_t h = hashText(q.text);
        boost::hash_combine(h, q.direction);
        boost::hash_combine(h, q.sizeBits);
        boost::hash_combine(h, hashText(q.language));
        boost::hash_combine(h, hashText(q.script));
        boost::hash_combine(h, hashText(q.variations));
        boost::hash_combine(h, hashText(q.features));
        return h;
    }
    size_t operator()(const outputKey& k) const { return (*this)(k.query()); }
};

// A stored key equals a look-up's query by its views: a look-up builds no key.
template <class Key, class Query>
struct queryKeyEq {
    using is_transparent = void;
    bool operator()(const Key& a, const Key& b) const { return a.query() == b.query(); }
    bool operator()(const Key& a, const Query& b) const { return a.query() == b; }
    bool operator()(const Query& a, const Key& b) const { return a == b.query(); }
};
using outputKeyEq = queryKeyEq<outputKey, outputQuery>;

// Names an outline in font units, so the size is left out and all sizes share one entry. The
// variations are part of it because axis values reshape the outline, and sideways because a turned
// outline is stored apart from the upright one.
struct glyphDataKey {
    uint32_t gid = 0;
    std::string variations;
    bool sideways = false;
    friend bool operator==(const glyphDataKey&, const glyphDataKey&) = default;
};

struct glyphDataKeyHash {
    size_t operator()(const glyphDataKey& k) const {
        size_t h = 0;
        boost::hash_combine(h, k.gid);
        boost::hash_combine(h, k.variations);
        boost::hash_combine(h, k.sideways);
        return h;
    }
};

// Names a glyph image within the cache of one size, which is why no size appears here. The offsets
// are the sub-pixel part of the position in 1/64 pixel, from 0 to 63.
struct imageQuery {
    uint32_t gid = 0;
    int32_t xoffset = 0, yoffset = 0;
    std::string_view variations;
    friend bool operator==(const imageQuery&, const imageQuery&) = default;
};

struct imageKey {
    uint32_t gid = 0;
    int32_t xoffset = 0, yoffset = 0;
    std::string variations;
    explicit imageKey(const imageQuery& q) : gid(q.gid), xoffset(q.xoffset), yoffset(q.yoffset), variations(q.variations) {}
    imageQuery query() const { return {gid, xoffset, yoffset, variations}; }
};

struct imageKeyHash {
    using is_transparent = void;
    size_t operator()(const imageQuery& q) const {
        size_t h = 0;
        boost::hash_combine(h, q.gid);
        boost::hash_combine(h, q.xoffset);
        boost::hash_combine(h, q.yoffset);
        boost::hash_combine(h, hashText(q.variations));
        return h;
    }
    size_t operator()(const imageKey& k) const { return (*this)(k.query()); }
};

using imageKeyEq = queryKeyEq<imageKey, imageQuery>;

using outlinePtr = std::shared_ptr<const std::vector<segment>>;
using imagePtr = std::shared_ptr<drovik::Image>;
// Per-size glyph images: only ever reached under the source's glyphImageMu,
// so they take no lock of their own.
using imageCache = cache<imageKey, imagePtr, imageKeyHash, noLock, imageKeyEq>;

// Guards registry. A trim holds it while it calls trimMemory, which takes each source's own locks,
// so code holding one of those must not go on to take this one.
std::mutex registryM;
// Weak pointers, so being listed does not keep a source alive. Expired ones stay until the next
// trim sweeps them out.
std::vector<std::weak_ptr<FlowTextFaceSource>> registry;

// Sources give their caches back when graphics memory is trimmed.
void registerTrimHookOnce() {
    // A function-local static is initialised once even when several threads arrive together, so
    // one hook serves all sources.
    static const bool done = [] {
        graphicsmem::RegisterTrimHook([] { trimFlowTextFaceSourceMemory(); });
        return true;
    }();
    (void)done;
}

// The shaper's script for a face: its Script, or its language's most likely.
hb_script_t gScript(const FlowTextFace& face) {
    const std::string code = face.Script.empty() ? likelyScript(face.Language) : face.Script;
    // An empty code is also invalid to HarfBuzz, so it ends in the panic below like a malformed
    // one.
    const hb_script_t s = hb_script_from_string(code.c_str(), int(code.size()));
    if (s == HB_SCRIPT_INVALID) hw::panicf("text: invalid script code %q", code);
    return s;
}

// The BCP 47 text of the tag as it is: an empty one gives the shaper no
// language, never the machine's locale.
hb_language_t shapingLanguage(std::string_view bcp47) {
    // The length is passed because a string_view need not end in a zero byte.
    return hb_language_from_string(bcp47.data(), int(bcp47.size()));
}

// Spaces, digits and most punctuation are Common and combining marks are often Inherited. Neither
// names a script to shape with, so shapeImpl gives such code points the script of their
// neighbours.
bool realScript(hb_script_t s) {
    return s != HB_SCRIPT_COMMON && s != HB_SCRIPT_INHERITED && s != HB_SCRIPT_UNKNOWN;
}

// Whether a code point stands upright in vertical text; the others are set
// sideways (turned a quarter clockwise). Scripts written vertically and the
// East Asian symbol and full-width blocks stand upright.
bool uprightInVerticalText(hb_script_t s, uint32_t r) {
    // The script passed in is the resolved one, so a neutral follows its neighbours: an ASCII
    // comma after Han text arrives as Han and stands upright, while one after Latin text is
    // turned.
    switch (s) {
    case HB_SCRIPT_HAN:
    case HB_SCRIPT_HIRAGANA:
    case HB_SCRIPT_KATAKANA:
    case HB_SCRIPT_HANGUL:
    case HB_SCRIPT_BOPOMOFO:
    case HB_SCRIPT_YI:
    case HB_SCRIPT_MONGOLIAN:
        return true;
    default:
        break;
    }
    // These ranges hold whatever the neighbours are: the ideographic full stop U+3002 has script
    // Common and would arrive as Latin after Latin letters, yet stays upright.
    return (r >= 0x2E80 && r <= 0x2FFF) || (r >= 0x3000 && r <= 0x33FF) || (r >= 0xF900 && r <= 0xFAFF) ||
           (r >= 0xFE30 && r <= 0xFE4F) || (r >= 0xFF00 && r <= 0xFF60) || (r >= 0xFFE0 && r <= 0xFFE6) ||
           (r >= 0x20000 && r <= 0x3FFFF);
}

}  // namespace

// A unity build includes this file in another, so GCC takes the file's own
// unnamed-namespace types for a header's.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wsubobject-linkage"
#endif
// Two locks split the state. faceMu covers the FreeType and HarfBuzz objects, the shaping buffer,
// runes and the outline cache; glyphImageMu covers the image caches, the size bookkeeping,
// imageGeneration and the image fields kept in shaped glyphs. No method here holds both at once,
// and trimMemory takes them one after the other.
struct FlowTextFaceSource::impl {
    // FreeType reads the font straight from these bytes and makes no copy, so they must stay in
    // place and unchanged until the face is closed.
    std::vector<uint8_t> data;
    FT_Library lib = nullptr;
    FT_Face ft = nullptr;
    hb_font_t* hb = nullptr;
    hb_buffer_t* buf = nullptr;
    text::Metadata metadata;
    cache<outputKey, std::shared_ptr<const shapedOutput>, outputKeyHash, std::mutex, outputKeyEq> outputCache{512};
    std::mutex faceMu;
    // Scratch for the decoded text, kept between calls so that its storage can be used again;
    // valid only under faceMu.
    std::vector<uint32_t> runes;
    // Outlines in font units, made by the first shaping and again by the first one after a trim;
    // used under faceMu.
    std::unique_ptr<cache<glyphDataKey, outlinePtr, glyphDataKeyHash>> glyphDataCache;
    std::mutex glyphImageMu;
    // One image cache for each size key. This map and glyphSizeAccess are created, evicted from
    // and reset together, so a key is in both or in neither.
    std::optional<std::unordered_map<uint64_t, std::unique_ptr<imageCache>>> glyphImageCache;
    std::optional<std::unordered_map<uint64_t, uint64_t>> glyphSizeAccess;
    // A clock that counts requested glyphs. Each size records the reading at its last use, so the
    // smallest reading marks the size unused for longest.
    uint64_t glyphSizeTick = 0;
    // The size a run of glyphs asks for again and again: its cache and
    // access entry, found once (entries of the two maps keep their address).
    uint64_t lastSizeKey = 0;
    // Null when no size is remembered. These pointers lead into the two maps, so they must be
    // cleared when the maps go.
    imageCache* lastSizeCache = nullptr;
    uint64_t* lastSizeAccess = nullptr;
    // Moves on whenever a glyph image entry may have gone (a sweep, a size
    // evicted, a trim): the entries shaped glyphs keep count only while it
    // stays (shapedOutput::imageGeneration).
    uint64_t imageGeneration = 1;
    // The font's tables never change: read once, then without the lock.
    text::Metrics unscaled;
    // In font units, like the values in unscaled; 1000 stands in when the font gives none.
    double unitsPerEm = 1000;
    // Set after unscaled and unitsPerEm are filled; a reader that sees true may read both without
    // faceMu.
    std::atomic<bool> haveMetrics{false};
    FT_MM_Var* axes = nullptr;  // the font's variation axes, when it has any

    // The glyph image cache of the face's size, for that many requests;
    // under glyphImageMu.
    imageCache& sizeCache(FlowTextFace& face, size_t requests);
    // Drops the image entries a shaped line keeps, which are from an older
    // generation.
    void forgetKeptImages(const shapedOutput& line);
    // The image of g at sub-pixel offset (sx, sy) from the size's cache, kept
    // with g for its step; made holds an image its cache let go at once.
    const imagePtr& findGlyphImage(imageCache& sized, const shapedOutput& line, const glyph& g,
                                   std::string_view variations, int sx, int sy, int step, imagePtr& made);

    // The order matters: the axes are freed through the library, the HarfBuzz font holds a
    // reference to the face, and the library goes last because it owns what is left. The null
    // tests let this run on a source whose construction stopped half way.
    ~impl() {
        if (axes) FT_Done_MM_Var(lib, axes);
        if (buf) hb_buffer_destroy(buf);
        if (hb) hb_font_destroy(hb);
        if (ft) FT_Done_Face(ft);
        if (lib) FT_Done_FreeType(lib);
    }

    // The caller holds faceMu, since loading overwrites the face's single glyph slot. The result
    // is in font units, at the axis coordinates set last. Null means there is nothing to draw: the
    // load failed, the glyph is not an outline, or it has no points, as with a space.
    outlinePtr loadOutline(uint32_t gid) {
        if (FT_Load_Glyph(ft, gid, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0) return nullptr;
        if (ft->glyph->format != FT_GLYPH_FORMAT_OUTLINE || ft->glyph->outline.n_points == 0) return nullptr;
        auto segs = std::make_shared<std::vector<segment>>();
        // Zeroing leaves shift and delta at 0, so the points arrive unchanged. The callbacks
        // capture nothing, as C function pointers require; the vector reaches them through the
        // user pointer, and returning 0 tells FreeType to go on.
        FT_Outline_Funcs f{};
        f.move_to = [](const FT_Vector* to, void* u) {
            static_cast<std::vector<segment>*>(u)->push_back({segment::MoveTo, {{float(to->x), float(to->y)}}});
            return 0;
        };
        f.line_to = [](const FT_Vector* to, void* u) {
            static_cast<std::vector<segment>*>(u)->push_back({segment::LineTo, {{float(to->x), float(to->y)}}});
            return 0;
        };
        f.conic_to = [](const FT_Vector* c, const FT_Vector* to, void* u) {
            static_cast<std::vector<segment>*>(u)->push_back(
                {segment::QuadTo, {{float(c->x), float(c->y)}, {float(to->x), float(to->y)}}});
            return 0;
        };
        f.cubic_to = [](const FT_Vector* a, const FT_Vector* b, const FT_Vector* to, void* u) {
            static_cast<std::vector<segment>*>(u)->push_back(
                {segment::CubicTo,
                 {{float(a->x), float(a->y)}, {float(b->x), float(b->y)}, {float(to->x), float(to->y)}}});
            return 0;
        };
        FT_Outline_Decompose(&ft->glyph->outline, &f, segs.get());
        return segs;
    }

    // Decodes the text, cuts it into runs of one level, script and orientation, puts them in
    // visual order and shapes each one. Positions come out in 1/64 units and text ranges in byte
    // offsets. faceMu is held throughout, because the font's coordinates and scale set here must
    // last until the final outline is loaded.
    shapedOutput shapeImpl(std::string_view text, FlowTextFace& face) {
        std::lock_guard lock(faceMu);
        const auto& vars = face.variations();
        if (axes) {
            // Unset axes take their defaults, so a face never inherits the
            // coordinates of the previous call.
            std::vector<FT_Fixed> coords(axes->num_axis);
            for (FT_UInt a = 0; a < axes->num_axis; a++) {
                coords[a] = axes->axis[a].def;
                for (const auto& [t, v] : vars) {
                    // FreeType takes 16.16 fixed point: 450.5 becomes 29523968. A value that is
                    // not finite leaves the axis as it was, and if a tag is given twice the later
                    // finite value wins.
                    if (axes->axis[a].tag == t.v && std::isfinite(v)) coords[a] = FT_Fixed(std::lround(double(v) * 65536));
                }
            }
            FT_Set_Var_Design_Coordinates(ft, axes->num_axis, coords.data());
        }
        std::vector<hb_variation_t> hv;
        for (const auto& [t, v] : vars) hv.push_back({t.v, v});
        // HarfBuzz keeps its own coordinates for advances and positioning, apart from those just
        // set for FreeType's outlines; both must be set or the two would disagree. An empty list
        // returns it to the defaults.
        hb_font_set_variations(hb, hv.data(), unsigned(hv.size()));

        runes.clear();
        // Maps a code point index to the byte where it starts. With the text's size added at the
        // end, the index one past the last code point works too: "aé" gives 0, 1, 3.
        std::vector<int64_t> offsets;
        for (size_t i = 0; i < text.size();) {
            size_t n;
            runes.push_back(decodeAt(text, i, n));
            offsets.push_back(int64_t(i));
            i += n;
        }
        offsets.push_back(int64_t(text.size()));
        // The size in 1/64 units, with any finer fraction cut off: 10.51 gives 672. As this is the
        // scale of one em, the shaped positions come back in 1/64 units as well.
        int32_t size = int32_t(face.Size * 64);
        hb_font_set_scale(hb, size, size);

        // Worked out even when the text has scripts of its own or is empty, so an invalid Script
        // in the face panics on any text shaped.
        const hb_script_t faceScript = gScript(face);

        // Runs of one bidi level and one script, in visual order.
        size_t n = runes.size();
        // Vertical text keeps level 0 throughout and so is never reordered.
        std::vector<FriBidiLevel> levels(n, 0);
        bool vertical = !isHorizontal(face.Direction);
        if (!vertical && n > 0) {
            std::vector<FriBidiCharType> types(n);
            std::vector<FriBidiBracketType> brackets(n);
            fribidi_get_bidi_types(runes.data(), FriBidiStrIndex(n), types.data());
            fribidi_get_bracket_types(runes.data(), FriBidiStrIndex(n), types.data(), brackets.data());
            FriBidiParType base = face.Direction == DirectionRightToLeft ? FRIBIDI_PAR_RTL : FRIBIDI_PAR_LTR;
            if (!fribidi_get_par_embedding_levels_ex(types.data(), brackets.data(), FriBidiStrIndex(n), &base,
                                                     levels.data())) {
                // Zero from FriBidi means failure; the text is then laid out left to right as a
                // whole.
                levels.assign(n, 0);
            }
        }
        // The face's script remains only where the text has no real script at all, as in "123".
        std::vector<hb_script_t> scripts(n, faceScript);
        hb_unicode_funcs_t* uf = hb_unicode_funcs_get_default();
        hb_script_t last = HB_SCRIPT_INVALID;
        for (size_t i = 0; i < n; i++) {
            hb_script_t s = hb_unicode_script(uf, runes[i]);
            if (realScript(s)) {
                last = s;
                scripts[i] = s;
            } else if (last != HB_SCRIPT_INVALID) {
                // A neutral continues the script before it, so spaces and commas between words of
                // one script do not break the run.
                scripts[i] = last;
            }
        }
        // Leading neutrals take the first real script.
        for (size_t i = 0; i < n && !realScript(hb_unicode_script(uf, runes[i])); i++) {
            // Looks ahead for the first real script: in "(abc" the bracket becomes Latin. If there
            // is none, the face's script stays.
            for (size_t j = i; j < n; j++) {
                if (realScript(hb_unicode_script(uf, runes[j]))) {
                    scripts[i] = scripts[j];
                    break;
                }
            }
        }
        std::vector<bool> sideways(n, false);
        if (vertical) {
            for (size_t i = 0; i < n; i++) sideways[i] = !uprightInVerticalText(scripts[i], runes[i]);
        }
        // start and end are code point indexes, end excluded, not byte offsets.
        struct run {
            size_t start, end;
            FriBidiLevel level;
            hb_script_t script;
            bool sideways;
        };
        std::vector<run> runs;
        for (size_t i = 0; i < n;) {
            // Orientation splits runs too, because a sideways run is shaped in another direction
            // than an upright one.
            size_t j = i + 1;
            while (j < n && levels[j] == levels[i] && scripts[j] == scripts[i] && sideways[j] == sideways[i]) j++;
            runs.push_back({i, j, levels[i], scripts[i], sideways[i]});
            i = j;
        }
        if (!runs.empty()) {
            FriBidiLevel maxL = 0, minOdd = 255;
            for (const run& r : runs) {
                maxL = std::max(maxL, r.level);
                if (r.level % 2) minOdd = std::min(minOdd, r.level);
            }
            // From the highest level down, each stretch of runs at level l or above is reversed.
            // Runs A B C D E at levels 0 1 2 1 0: level 2 reverses C alone, level 1 turns B C D
            // into D C B, and the result is A D C B E.
            for (int l = maxL; l >= minOdd && l > 0; l--) {
                for (size_t i = 0; i < runs.size();) {
                    if (runs[i].level < l) {
                        i++;
                        continue;
                    }
                    size_t j = i;
                    while (j < runs.size() && runs[j].level >= l) j++;
                    // Only the order of the runs changes; HarfBuzz already returns the glyphs of a
                    // right-to-left run in visual order.
                    std::reverse(runs.begin() + long(i), runs.begin() + long(j));
                    i = j;
                }
            }
        }

        std::vector<hb_feature_t> hf;
        for (const auto& [t, v] : face.features()) {
            hf.push_back({t.v, v, HB_FEATURE_GLOBAL_START, HB_FEATURE_GLOBAL_END});
        }
        const hb_language_t lang = shapingLanguage(face.Language);
        if (!glyphDataCache) glyphDataCache = std::make_unique<cache<glyphDataKey, outlinePtr, glyphDataKeyHash>>(512);
        double upem = ft->units_per_EM ? ft->units_per_EM : 1000;
        // Takes font units to the face's size. For size 16 and 1000 units per em it is 0.016, so
        // 500 units become 8. It starts from the truncated size, so outlines and advances share
        // one scale.
        float k = float((double(size) / 64) / upem);

        shapedOutput out;
        for (const run& r : runs) {
            // Clearing also drops the direction, script and language, so they are set again for
            // each run.
            hb_buffer_clear_contents(buf);
            // The whole text goes in with the run marked as a slice, so HarfBuzz sees the
            // characters on either side, which matters for joining scripts. Clusters therefore
            // count from the start of the text and can index offsets directly.
            hb_buffer_add_codepoints(buf, runes.data(), int(n), unsigned(r.start), int(r.end - r.start));
            // A sideways run is shaped as horizontal text and then turned.
            hb_buffer_set_direction(buf, vertical && !r.sideways
                                             ? HB_DIRECTION_TTB
                                             : (r.level % 2 ? HB_DIRECTION_RTL : HB_DIRECTION_LTR));
            hb_buffer_set_script(buf, r.script);
            hb_buffer_set_language(buf, lang);
            hb_shape(hb, buf, hf.data(), unsigned(hf.size()));
            unsigned count = 0;
            hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buf, &count);
            hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buf, &count);

            // The distinct cluster starts in ascending order, used to find where each cluster
            // ends; right-to-left runs deliver them descending. In a run covering 0 to 5 with
            // clusters 3 3 1 0, the list is 0 1 3: cluster 1 ends at 3, and cluster 3 at the run's
            // end, 5.
            std::vector<uint32_t> clusters;
            for (unsigned i = 0; i < count; i++) clusters.push_back(info[i].cluster);
            std::sort(clusters.begin(), clusters.end());
            clusters.erase(std::unique(clusters.begin(), clusters.end()), clusters.end());

            shapedRun sr;
            sr.size = size;
            sr.rightToLeft = r.level % 2;
            // An index into the glyphs of the whole line, since all runs append to the same two
            // vectors.
            sr.firstGlyph = out.glyphs.size();
            sr.glyphCount = count;
            out.glyphs.reserve(out.glyphs.size() + count);
            out.scaledSegments.reserve(out.glyphs.size() + count);
            for (unsigned i = 0; i < count; i++) {
                glyph g;
                // After shaping, this field holds a glyph index and no longer a character.
                g.gid = info[i].codepoint;
                g.xAdvance = pos[i].x_advance, g.yAdvance = pos[i].y_advance;
                g.xOffset = pos[i].x_offset, g.yOffset = pos[i].y_offset;
                if (r.sideways) {
                    // A quarter turn clockwise on screen (y up here): the
                    // horizontal advance runs downwards.
                    g.yAdvance = -pos[i].x_advance, g.xAdvance = 0;
                    // The offset turns with the glyph: (12, 5) becomes (5, -12).
                    g.xOffset = pos[i].y_offset, g.yOffset = -pos[i].x_offset;
                }
                sr.advance += vertical ? g.yAdvance : g.xAdvance;
                uint32_t c = info[i].cluster;
                auto next = std::upper_bound(clusters.begin(), clusters.end(), c);
                size_t end = next == clusters.end() ? r.end : *next;
                // Glyphs of one cluster all get the same byte range, so a ligature covers every
                // character it replaced.
                g.startIndex = offsets[c];
                g.endIndex = offsets[end];
                bool side = r.sideways;
                outlinePtr o = glyphDataCache->getOrCreate(glyphDataKey{g.gid, face.variationsString(), side}, [&] {
                    outlinePtr p = loadOutline(g.gid);
                    if (p && side) {
                        float cy = float((-double(g.yOffset) / 64) / (double(size) / 64) * upem);
                        // The loaded outline is const behind its pointer, so the turn is made on a
                        // copy.
                        auto turned = std::make_shared<std::vector<segment>>(*p);
                        for (segment& sg : *turned) {
                            for (auto& pt : sg.pts) {
                                // Both values are read first because the next line overwrites
                                // them. With cy at 0, the point (300, 700) goes to (700, -300).
                                float x = pt[0], y = pt[1];
                                pt[0] = y, pt[1] = cy - x;
                            }
                        }
                        p = std::move(turned);
                    }
                    return std::pair{p, p != nullptr};
                });
                std::shared_ptr<std::vector<segment>> scaled;
                if (o) {
                    // The cached outline stays in font units for other sizes, so scaling works on
                    // a copy.
                    scaled = std::make_shared<std::vector<segment>>(*o);
                    for (segment& s : *scaled) {
                        // y is negated because font outlines grow upwards and image rows
                        // downwards.
                        for (auto& p : s.pts) p[0] *= k, p[1] *= -k;
                    }
                    g.bounds = segmentsToBounds(*scaled);
                }
                out.glyphs.push_back(g);
                // Pushed for every glyph, null when there is no outline: findGlyphImage uses a
                // glyph's position in one vector to index the other.
                out.scaledSegments.push_back(std::move(scaled));
            }
            out.outputs.push_back(sr);
        }
        return out;
    }
};
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

namespace {
// Counted up before use, so the first source gets 1 and 0 is never given out.
std::atomic<uint64_t> sourceSerials{0};
}  // namespace

FlowTextFaceSource::FlowTextFaceSource() : p(std::make_unique<impl>()), serial(++sourceSerials) {}
FlowTextFaceSource::~FlowTextFaceSource() = default;

std::string shapingLanguageForTesting(std::string_view language) {
    // HarfBuzz returns null for no language, which an empty tag gives; that comes back as an empty
    // string.
    const char* s = hb_language_to_string(shapingLanguage(language));
    return s != nullptr ? std::string(s) : std::string();
}

// Copies the font bytes, so the caller's span may go afterwards. On an early failure the
// unfinished source is destroyed and frees what it had opened. It joins the registry last, so a
// trim finds only fully built sources.
hw::Result<std::shared_ptr<FlowTextFaceSource>> NewFlowTextFaceSource(std::span<const uint8_t> data) {
    std::shared_ptr<FlowTextFaceSource> s(new FlowTextFaceSource());
    FlowTextFaceSource::impl& m = *s->p;
    m.data.assign(data.begin(), data.end());
    if (FT_Init_FreeType(&m.lib) != 0) return hw::Fail(hw::Errorf("text: cannot start the font reader"));
    // Index 0 opens the first face when the data is a collection.
    if (FT_Error e = FT_New_Memory_Face(m.lib, m.data.data(), FT_Long(m.data.size()), 0, &m.ft); e != 0) {
        return hw::Fail(hw::Errorf("text: parse font: error %d", int(e)));
    }
    if (FT_HAS_MULTIPLE_MASTERS(m.ft) && FT_Get_MM_Var(m.ft, &m.axes) != 0) m.axes = nullptr;
    // The HarfBuzz font takes its own reference to the face, given back when it is destroyed.
    m.hb = hb_ft_font_create_referenced(m.ft);
    // The shaper reads metrics and variations from the font tables itself, at
    // its own scale; FreeType only supplies the tables and the outlines.
    hb_ot_font_set_funcs(m.hb);
    m.buf = hb_buffer_create();
    // FreeType may give no family name, and a string must not be built from null.
    m.metadata.Family = m.ft->family_name ? m.ft->family_name : "";
    m.metadata.Style = (m.ft->style_flags & FT_STYLE_FLAG_ITALIC) ? 1 : 0;
    if (auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(m.ft, FT_SFNT_OS2))) {
        m.metadata.Weight = float(os2->usWeightClass);
        static const float widths[] = {0.5f, 0.625f, 0.75f, 0.875f, 1, 1.125f, 1.25f, 1.5f, 2};
        // Classes 1 to 9 index the table from 0, so the normal class 5 gives 1. Other values leave
        // the default stretch in place.
        if (os2->usWidthClass >= 1 && os2->usWidthClass <= 9) m.metadata.Stretch = widths[os2->usWidthClass - 1];
    }
    // Called before registryM is taken, because the hook itself locks that mutex.
    registerTrimHookOnce();
    std::lock_guard lock(registryM);
    registry.push_back(s);
    return s;
}

text::Metadata FlowTextFaceSource::Metadata() const { return p->metadata; }
// The face still belongs to the source, and it is handed out without taking faceMu.
void* FlowTextFaceSource::UnsafeInternal() { return p->ft; }

text::Metrics FlowTextFaceSource::unscaledMetrics(double& unitsPerEm) {
    // This acquire pairs with the release store below: once it reads true, the values written
    // before that store are visible and the lock is not needed.
    if (p->haveMetrics.load(std::memory_order_acquire)) {
        unitsPerEm = p->unitsPerEm;
        return p->unscaled;
    }
    std::lock_guard lock(p->faceMu);
    FT_Face f = p->ft;
    text::Metrics& m = p->unscaled;
    // A caller that waited for the lock while another filled the metrics finds them set and skips
    // the tables.
    if (m.HAscent == 0 && m.HDescent == 0 && m.VAscent == 0 && m.VDescent == 0) {
        if (auto* hhea = static_cast<TT_HoriHeader*>(FT_Get_Sfnt_Table(f, FT_SFNT_HHEA))) {
            // The table stores the descender as a negative number below the baseline; the sign is
            // flipped, so -200 is kept as 200.
            m.HAscent = hhea->Ascender, m.HDescent = -hhea->Descender, m.HLineGap = hhea->Line_Gap;
        }
        if (auto* vhea = static_cast<TT_VertHeader*>(FT_Get_Sfnt_Table(f, FT_SFNT_VHEA))) {
            m.VAscent = vhea->Ascender, m.VDescent = -vhea->Descender, m.VLineGap = vhea->Line_Gap;
        }
        // The x-height and cap height fields exist only from version 2 of the table; older fonts
        // leave both at their defaults.
        if (auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(f, FT_SFNT_OS2)); os2 && os2->version >= 2) {
            m.XHeight = os2->sxHeight, m.CapHeight = os2->sCapHeight;
        }
    }
    unitsPerEm = f->units_per_EM ? f->units_per_EM : 1000;
    p->unitsPerEm = unitsPerEm;
    p->haveMetrics.store(true, std::memory_order_release);
    return m;
}

// Everything that affects the result is in the query, so equal queries can share one immutable
// output. Only its image bookkeeping changes later, under glyphImageMu.
std::shared_ptr<const shapedOutput> FlowTextFaceSource::shape(std::string_view text, FlowTextFace& face) {
    const outputQuery q{text,        face.Direction,          sizeKey(face.Size),    face.Language,
                        face.Script, face.variationsString(), face.featuresString()};
    auto create = [&] { return std::pair{std::make_shared<const shapedOutput>(p->shapeImpl(text, face)), true}; };
    // 128 is the size of the key's inline buffer: a longer text would need a heap copy in its key,
    // which is avoided here for texts reported as transient.
    if (text.size() > 128 && isTransientString(text)) return p->outputCache.createUncached(create).first;
    return p->outputCache.getOrCreate(q, create);
}

size_t FlowTextFaceSource::outputCacheSize() { return p->outputCache.size(); }

imageCache& FlowTextFaceSource::impl::sizeCache(FlowTextFace& face, size_t requests) {
    if (!glyphImageCache) glyphImageCache.emplace(), glyphSizeAccess.emplace();
    const uint64_t key = sizeKey(face.Size);
    glyphSizeTick += requests;
    // Successive lines in one size skip both map look-ups and only refresh the access reading.
    if (lastSizeCache && lastSizeKey == key) {
        *lastSizeAccess = glyphSizeTick;
        return *lastSizeCache;
    }
    auto& caches = *glyphImageCache;
    auto& access = *glyphSizeAccess;
    auto it = caches.find(key);
    if (it == caches.end()) {
        // At most 64 sizes are held. Each call adds at least one to the tick, as appendGlyphs
        // returns early on an empty line, so the readings differ and the smallest is the least
        // recently used.
        if (caches.size() >= 64) {
            auto oldest = std::min_element(access.begin(), access.end(),
                                           [](const auto& a, const auto& b) { return a.second < b.second; });
            // The image cache goes first, because erasing the access entry invalidates oldest.
            // Shaped glyphs may still point into the evicted cache, hence the new generation.
            caches.erase(oldest->first);
            access.erase(oldest);
            ++imageGeneration;
        }
        // Room for 128 glyphs at every sub-pixel step: with 4 steps, 512 images.
        it = caches.emplace(key, std::make_unique<imageCache>(128 * face.glyphVariationCount())).first;
    }
    uint64_t& at = access[key];
    at = glyphSizeTick;
    lastSizeKey = key, lastSizeCache = it->second.get(), lastSizeAccess = &at;
    return *lastSizeCache;
}

void FlowTextFaceSource::impl::forgetKeptImages(const shapedOutput& line) {
    // No real step is negative, so -1 sends the glyph back through the cache. These fields change
    // even through a const line, and glyphImageMu guards them.
    for (const glyph& g : line.glyphs) g.imageStep = -1;
    line.imageGeneration = imageGeneration;
}

const imagePtr& FlowTextFaceSource::impl::findGlyphImage(imageCache& sized, const shapedOutput& line, const glyph& g,
                                                         std::string_view variations, int sx, int sy, int step,
                                                         imagePtr& made) {
    // An insertion may sweep out entries that other glyphs still point to. Comparing the count
    // before and after detects this, and the generation then moves on.
    const uint64_t erasures = sized.erasures();
    auto [img, entry] = sized.getOrCreateEntry(imageQuery{g.gid, sx, sy, variations}, [&] {
        imagePtr img;
        // The glyph's index comes from its address, so g must be an element of line.glyphs and not
        // a copy.
        if (const auto& segs = line.scaledSegments[size_t(&g - line.glyphs.data())]) {
            img = segmentsToImage(*segs, g.bounds, sx, sy);
        }
        return std::pair{img, img != nullptr};
    });
    if (sized.erasures() != erasures) ++imageGeneration;
    // Must come before the entry is stored below: it resets the whole line, this glyph included,
    // and would wipe out what was just kept.
    if (line.imageGeneration != imageGeneration) forgetKeptImages(line);
    if (entry) {
        g.imageStep = step, g.imageEntry = entry;
        return entry->value;
    }
    // The caller owns made, so the returned reference holds until the next call that fills it.
    made = std::move(img);  // dropped by its own insertion's sweep
    return made;
}

// Places each glyph of a shaped line at its pen position and appends it with its image. Positions
// run in 1/64 pixel with y downwards, while shaped offsets and advances have y upwards and are
// therefore subtracted.
void FlowTextFaceSource::appendGlyphs(std::vector<Glyph>& glyphs, const shapedOutput& line, FlowTextFace& face,
                                      int64_t indexOffset, double originX, double originY) {
    if (line.glyphs.empty()) return;
    int32_t penX = int32_t(originX * 64), penY = int32_t(originY * 64);
    // With 4 variations the step is 16, a quarter pixel, and the shift is 4.
    const int step = 64 / face.glyphVariationCount();
    // step is a power of two: shifts give the divisions' results (toward
    // zero) without a division per glyph.
    const int shift = std::countr_zero(unsigned(step));
    const int64_t below = step - 1;
    auto quantize = [shift, step, below](int32_t v) {
        const int64_t w = v;
        // Negative values get step - 1 added first, so the shift rounds toward zero. With step 16,
        // 37 gives 32, and -37 becomes -22, shifts to -2 and gives -32.
        return int32_t(((w + ((w >> 63) & below)) >> shift) * step);
    };
    const std::string_view variations = face.variationsString();
    if (const size_t need = glyphs.size() + line.glyphs.size(); need > glyphs.capacity()) {
        // At least doubling the room keeps many short appends from reallocating each time, which
        // reserving the exact need would do.
        glyphs.reserve(std::max(need, 2 * glyphs.capacity()));
    }
    const int64_t now = currentTick();
    std::lock_guard lock(p->glyphImageMu);
    imageCache& sized = p->sizeCache(face, line.glyphs.size());
    // Follows sizeCache because that call may evict a size and move the generation on; checked
    // earlier, the line could keep pointers into a cache just freed.
    if (line.imageGeneration != p->imageGeneration) p->forgetKeptImages(line);
    imagePtr made;
    // One loop per axis of the line, so that the per-glyph work does not
    // test it.
    auto emit = [&]<bool horizontal>() {
        for (const glyph& g : line.glyphs) {
            int32_t x = penX + g.xOffset, y = penY - g.yOffset;
            // Within one shaped line the step alone decides the image's
            // sub-pixel offset: the other axis is whole pixels.
            int at;
            if constexpr (horizontal) {
                // For step 16, x = 37 becomes 32 and the step index is 2. The other axis drops to
                // a whole pixel.
                x = quantize(x);
                y &= ~63;
                at = (x & 63) >> shift;
            } else {
                y = quantize(y);
                x &= ~63;
                at = (y & 63) >> shift;
            }
            // The bounds are added after the step is taken. They are fixed for a glyph, so the
            // step still determines the sub-pixel offset passed to findGlyphImage.
            x += g.bounds.minX;
            y += g.bounds.minY;
            const imagePtr* image;
            if (g.imageStep == at) [[likely]] {
                // The kept pointer has no type, so it must be cast back to the entry type of this
                // cache. The generation check, and the reset inside findGlyphImage, ensure the
                // entry still exists.
                auto& e = *static_cast<imageCache::cacheValue*>(g.imageEntry);
                imageCache::touch(e, now);
                image = &e.value;
            } else {
                // This can reset the kept images of the whole line; later glyphs in the loop then
                // read -1 and come here too.
                image = &p->findGlyphImage(sized, line, g, variations, x & 63, y & 63, at, made);
            }
            // Every field given: the glyph is built in place without being
            // cleared first.
            glyphs.emplace_back(indexOffset + g.startIndex, indexOffset + g.endIndex, g.gid, *image, double(x >> 6),
                                double(y >> 6), double(penX) / 64, double(penY) / 64, double(g.xOffset) / 64,
                                -double(g.yOffset) / 64);
            // The pen moves by the full advance, not the quantized position, so rounding does not
            // build up along the line.
            penX += g.xAdvance;
            penY -= g.yAdvance;
        }
    };
    if (isHorizontal(face.Direction)) {
        emit.template operator()<true>();
    } else {
        emit.template operator()<false>();
    }
}

// Shaped lines that callers still hold stay usable: their glyphs find their images again through
// new caches.
void FlowTextFaceSource::trimMemory() {
    p->outputCache.clear();
    {
        std::lock_guard lock(p->faceMu);
        if (p->glyphDataCache) {
            p->glyphDataCache->clear();
            p->glyphDataCache.reset();
        }
        p->runes = {};
    }
    std::lock_guard lock(p->glyphImageMu);
    if (p->glyphImageCache) {
        for (auto& [k, c] : *p->glyphImageCache) c->clear();
    }
    p->glyphImageCache.reset();
    p->glyphSizeAccess.reset();
    p->glyphSizeTick = 0;
    // Left set, these would make sizeCache return a cache that was just freed.
    p->lastSizeCache = nullptr, p->lastSizeAccess = nullptr;
    ++p->imageGeneration;
}

void trimFlowTextFaceSourceMemory() {
    std::lock_guard lock(registryM);
    std::erase_if(registry, [](const std::weak_ptr<FlowTextFaceSource>& w) {
        // The strong pointer keeps the source alive while it is trimmed. If it turns out to be the
        // last one, the source is destroyed here with registryM held, so the destructor must not
        // take that lock.
        auto s = w.lock();
        if (!s) return true;
        s->trimMemory();
        return false;
    });
}

}  // namespace drovik::text
