#pragma once

// Shaped glyph runs of whole strings, prepared ahead of time so that drawing
// them needs no shaping, and the on-the-spot draw for strings that were not.

#include <cstddef>
#include <memory>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "fork/drovik/image.hpp"
#include "fork/drovik/text/v2/face.hpp"

namespace hw::textcache {

// The engine's text draw options: image options plus layout options.
struct DrawOptions {
    drovik::DrawImageOptions Image;
    drovik::text::LayoutOptions Layout;
};

inline constexpr size_t maxTextBytes = 4096;
inline constexpr size_t maxEntries = 2048;

// One prepared run; never changes once stored.
struct Entry {
    double Width = 0, Height = 0;  // physical pixels of the face
    std::vector<drovik::text::Glyph> glyphs;

    // Draws every glyph with an image; the layout part of the options is
    // ignored, the run was laid out with defaults.
    void Draw(drovik::Image* dst, const DrawOptions& opts) const;
};

class Cache {
public:
    void Prepare(std::string_view text, drovik::text::FlowTextFace* face);
    // Entries are shared, so a Reset on another thread never frees a run that
    // is being drawn.
    std::shared_ptr<const Entry> Lookup(std::string_view text, const drovik::text::FlowTextFace* face) const;
    void Reset();
    size_t Size() const;

private:
    struct key {
        std::string text;
        const drovik::text::FlowTextFace* face = nullptr;
    };
    struct keyView {
        std::string_view text;
        const drovik::text::FlowTextFace* face = nullptr;
    };
    struct hash {
        using is_transparent = void;
        size_t operator()(const keyView& k) const noexcept;
        size_t operator()(const key& k) const noexcept { return (*this)(keyView{k.text, k.face}); }
    };
    struct equal {
        using is_transparent = void;
        static keyView v(const key& k) { return {k.text, k.face}; }
        static keyView v(const keyView& k) { return k; }
        template <class A, class B>
        bool operator()(const A& a, const B& b) const noexcept {
            return v(a).face == v(b).face && v(a).text == v(b).text;
        }
    };
    mutable std::shared_mutex mu;
    std::unordered_map<key, std::shared_ptr<const Entry>, hash, equal> entries;
};

// Lays the text out now into the shared scratch list and draws it; the
// scratch is emptied afterwards. Game loop only.
void Draw(drovik::Image* dst, std::string_view text, drovik::text::FlowTextFace* face, const DrawOptions* opts);

}  // namespace hw::textcache
