#pragma once

// A page is a tree of guillotine cuts: each allocation is carved from the
// top-left of a free leaf, freed leaves merge upward, and a full page grows
// by powers of two without moving anything already placed.

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "fork/drovik/internal/graphicsdriver/rect.hpp"

namespace drovik::packing {

class Node {
public:
    Rectangle Region() const { return region; }

    // Managed by Page.
    Rectangle region;
    bool used = false;
    Node* parent = nullptr;
    std::unique_ptr<Node> child0, child1;
};

class Page {
public:
    Page(int initWidth, int initHeight, int maxSize);
    bool IsEmpty() const;
    std::pair<int, int> Size() const { return {width, height}; }
    // The placed node, or nullptr when it cannot be placed even at the maximum size.
    Node* Alloc(int width, int height);
    void Free(Node* n);
    Rectangle AllocatedRegion() const;

private:
    enum class walkResult { Continue, SkipChildren, Stop };
    using visitor = std::function<walkResult(Node*)>;
    bool walk(Node* n, const visitor& f) const;
    Node* alloc(Node* n, int w, int h);
    Node* extendAndAlloc(int w, int h);
    std::function<void()> extend(int newWidth, int newHeight);

    std::unique_ptr<Node> root;
    int width, height, maxSize;
};

inline std::unique_ptr<Page> NewPage(int initWidth, int initHeight, int maxSize) {
    return std::make_unique<Page>(initWidth, initHeight, maxSize);
}

}  // namespace drovik::packing
