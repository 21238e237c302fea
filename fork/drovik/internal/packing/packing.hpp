#pragma once

// A page is a tree of guillotine cuts: each allocation is carved from the
// top-left of a free leaf, freed leaves merge upward, and a full page grows
// by powers of two without moving anything already placed.

#include <cstdint>
#include <memory>
#include <vector>

#include "fork/drovik/internal/graphicsdriver/rect.hpp"

namespace drovik::packing {

class Node {
public:
    Rectangle Region() const { return region; }

    // Managed by Page: both children or neither, owned by the page's store.
    Rectangle region;
    bool used = false;
    Node* parent = nullptr;
    Node* child0 = nullptr;
    Node* child1 = nullptr;
};

class Page {
public:
    Page(int initWidth, int initHeight, int maxSize);
    Page(const Page&) = delete;
    Page& operator=(const Page&) = delete;
    bool IsEmpty() const;
    std::pair<int, int> Size() const { return {width, height}; }
    // The placed node, or nullptr when it cannot be placed even at the maximum size.
    Node* Alloc(int width, int height);
    void Free(Node* n);
    Rectangle AllocatedRegion() const;

private:
    enum class walkResult { Continue, SkipChildren, Stop };
    template <class F>
    static bool walk(Node* n, F& f);
    Node* alloc(Node* n, int w, int h);
    Node* extendAndAlloc(int w, int h);
    void extend(int newWidth, int newHeight);
    void rollbackExtension();
    Node* newNode(Rectangle r, Node* parent);
    void releaseNodes(Node* n);  // n and everything under it
    void addNodeBlock(size_t n);

    Node* root = nullptr;
    int width, height, maxSize;
    // Nodes live in blocks the page keeps: a split takes spare nodes and a
    // merge gives them back, so placing allocates only once every node made
    // so far is in use (the first block is made with the page).
    std::vector<std::unique_ptr<Node[]>> blocks;
    std::vector<Node*> spare;
    size_t nodeCount = 0;
    // What the last extension changed, so that it can be undone.
    struct edgeChange {
        Node* n;
        int oldMaxX, oldMaxY;
        bool x, y;
    };
    std::vector<Node*> edgeNodes;
    std::vector<edgeChange> edgeChanges;
    Node* rootBeforeExtension = nullptr;
    bool extensionWrapped = false;
    int widthBeforeExtension = 0, heightBeforeExtension = 0;
};

inline std::unique_ptr<Page> NewPage(int initWidth, int initHeight, int maxSize) {
    return std::make_unique<Page>(initWidth, initHeight, maxSize);
}

}  // namespace drovik::packing
