/*
 * Shapes whole strings into glyph runs and draws them, from the cache or on the spot. Prepare lays
 * a string out once and stores it under its bytes and face; Lookup hands out a shared pointer, and
 * Entry::Draw then only places images. The free Draw bypasses the map and fills one reused list
 * instead. A shared mutex guards the map, while the reused list has no lock.
 */
#include "internal/ui/textcache/textcache.hpp"

#include <functional>
#include <mutex>

namespace hw::textcache {

namespace {

// The on-the-spot scratch list; game loop only.
std::vector<drovik::text::Glyph>& scratch() {
    static std::vector<drovik::text::Glyph> s = [] {
        std::vector<drovik::text::Glyph> v;
        v.reserve(256);
        return v;
    }();
    return s;
}

// Clears the list on every way out, so that no glyph image stays referenced.
struct scratchGuard {
    std::vector<drovik::text::Glyph>& list;
    ~scratchGuard() { list.clear(); }
};

void drawGlyphs(drovik::Image* dst, const std::vector<drovik::text::Glyph>& glyphs,
                const drovik::DrawImageOptions& opts) {
    drovik::DrawImageOptions o = opts;
    for (const auto& g : glyphs) {
        if (!g.Image) continue;
        // Each glyph starts from identity, moves to its own place and then takes the caller's
        // matrix, so a caller scale of 2 doubles the gaps between glyphs too.
        o.GeoM.Reset();
        o.GeoM.Translate(g.X, g.Y);
        o.GeoM.Concat(opts.GeoM);
        dst->DrawImage(g.Image.get(), &o);
    }
}

}  // namespace

void Entry::Draw(drovik::Image* dst, const DrawOptions& opts) const {
    if (!dst) return;
    drawGlyphs(dst, glyphs, opts.Image);
}

size_t Cache::hash::operator()(const keyView& k) const noexcept {
    // The face counts by its address, so two faces with equal settings hash and compare as
    // different keys.
    return std::hash<std::string_view>{}(k.text) ^ (std::hash<const void*>{}(k.face) * 0x9E3779B97F4A7C15ull);
}

void Cache::Prepare(std::string_view text, drovik::text::FlowTextFace* face) {
    if (text.empty() || text.size() > maxTextBytes || !face) return;
    {
        // The shared lock lets a call for a stored string return without blocking readers. It is
        // released first because a shared_mutex cannot be upgraded.
        std::shared_lock lock(mu);
        if (entries.size() >= maxEntries || entries.find(keyView{text, face}) != entries.end()) return;
    }
    std::unique_lock lock(mu);
    // Another thread may have stored this key or filled the map between the two locks, so both
    // tests run again.
    if (entries.size() >= maxEntries || entries.find(keyView{text, face}) != entries.end()) return;
    // The key owns its bytes: a caller's buffer (the frame arena) is reused.
    key k{std::string(text), face};
    auto e = std::make_shared<Entry>();
    auto [w, h] = drovik::text::Measure(k.text, *face, 0);
    e->Width = w;
    e->Height = h;
    drovik::text::AppendGlyphs(e->glyphs, k.text, *face, nullptr);
    entries.emplace(std::move(k), std::move(e));
}

std::shared_ptr<const Entry> Cache::Lookup(std::string_view text, const drovik::text::FlowTextFace* face) const {
    std::shared_lock lock(mu);
    auto it = entries.find(keyView{text, face});
    if (it == entries.end()) return nullptr;
    return it->second;
}

void Cache::Reset() {
    std::unique_lock lock(mu);
    entries.clear();
}

size_t Cache::Size() const {
    std::shared_lock lock(mu);
    return entries.size();
}

void Draw(drovik::Image* dst, std::string_view text, drovik::text::FlowTextFace* face, const DrawOptions* opts) {
    if (!dst || !face || text.empty()) return;
    auto& list = scratch();
    scratchGuard guard{list};
    static const DrawOptions defaults;
    const DrawOptions& o = opts ? *opts : defaults;
    drovik::text::AppendGlyphs(list, text, *face, &o.Layout);
    drawGlyphs(dst, list, o.Image);
}

}  // namespace hw::textcache
