/*
 * Alloc takes the first free leaf that fits, in depth-first order, and cuts it down to the
 * requested size. If no leaf fits, extendAndAlloc tries larger page sizes one by one and undoes
 * each failed try, so a refusal leaves the page at its old size. Free goes the other way and joins
 * unused sibling pairs up to the root. Nodes come from a spare list and return to it, so a node
 * pointer must not be used once its node has been freed.
 */
#include "fork/drovik/internal/packing/packing.hpp"

#include <algorithm>

#include "internal/core/panic.hpp"

namespace drovik::packing {

namespace {

bool isPositivePowerOf2(int x) { return x > 0 && (x & (x - 1)) == 0; }

// Shorter side over longer side: 1 for a square, 0 for an empty strip. The pair of zeros is
// handled apart because 0/0 would be NaN and spoil the comparison in alloc.
double square(int a, int b) {
    if (a == 0 && b == 0) return 0;
    return static_cast<double>(std::min(a, b)) / static_cast<double>(std::max(a, b));
}

bool canFree(const Node* n);

}  // namespace

namespace {
constexpr size_t firstNodeBlock = 64;
}  // namespace

Page::Page(int initWidth, int initHeight, int maxSize_) : width(initWidth), height(initHeight), maxSize(maxSize_) {
    if (!isPositivePowerOf2(initWidth)) hw::panicf("packing: initWidth must be a positive power of 2 but %d", initWidth);
    if (!isPositivePowerOf2(initHeight))
        hw::panicf("packing: initHeight must be a positive power of 2 but %d", initHeight);
    if (!isPositivePowerOf2(maxSize_)) hw::panicf("packing: maxSize must be a positive power of 2 but %d", maxSize_);
    addNodeBlock(firstNodeBlock);
    // While the tree lives within the first block, extend cannot record more entries than this, so
    // growing the page does not allocate for these lists.
    edgeNodes.reserve(firstNodeBlock);
    edgeChanges.reserve(firstNodeBlock);
}

void Page::addNodeBlock(size_t n) {
    // Growing the outer vector moves only the owning pointers. The nodes stay where they are, so
    // Node pointers held by callers and by the tree stay valid.
    blocks.push_back(std::make_unique<Node[]>(n));
    nodeCount += n;
    // Every node can be spare at once: giving one back never grows this.
    spare.reserve(nodeCount);
    Node* b = blocks.back().get();
    // Pushed back to front, so that popping from the end hands out nodes in address order.
    for (size_t i = n; i > 0; --i) spare.push_back(&b[i - 1]);
}

Node* Page::newNode(Rectangle r, Node* parent) {
    if (spare.empty()) addNodeBlock(nodeCount);  // doubles the store
    Node* n = spare.back();
    spare.pop_back();
    *n = Node{};
    n->region = r;
    n->parent = parent;
    return n;
}

// Clears the nodes and makes them available to newNode at once, so an old pointer may soon refer
// to an unrelated region.
void Page::releaseNodes(Node* n) {
    if (!n) return;
    releaseNodes(n->child0);
    releaseNodes(n->child1);
    *n = Node{};
    spare.push_back(n);
}

bool Page::IsEmpty() const { return !root || (!root->used && !root->child0 && !root->child1); }

// Visits a parent before its children. Only Stop gives false, which unwinds the whole recursion;
// SkipChildren gives true, so the siblings are still visited.
template <class F>
bool Page::walk(Node* n, F& f) {
    if (!n) return true;
    auto r = f(n);
    if (r == walkResult::Stop) return false;
    if (r == walkResult::SkipChildren) return true;
    if (!walk(n->child0, f)) return false;
    return walk(n->child1, f);
}

Node* Page::alloc(Node* n, int w, int h) {
    int W = n->region.Dx(), H = n->region.Dy();
    // Children lie inside their parent, so a node that is too small rules out its whole subtree.
    if (w > W || h > H) return nullptr;
    if (n->used) return nullptr;
    if (n->child0 || n->child1) {
        if (!n->child0 || !n->child1) hw::panicf("packing: both two children must not be nil at alloc");
        if (auto* r = alloc(n->child0, w, h)) return r;
        return alloc(n->child1, w, h);
    }
    if (w == W && h == H) {
        n->used = true;
        return n;
    }
    const auto r = n->region;
    Rectangle r0, r1;
    // Cuts so that the larger leftover strip is as square as possible. For 20x5 in a 22x16 leaf, a
    // column leaves 2x16 (0.125) and a row leaves 22x11 (0.5), so it cuts a row.
    if (square(W - w, H) >= square(W, H - h)) {
        r0 = {{r.Min.X, r.Min.Y}, {r.Min.X + w, r.Max.Y}};
        r1 = {{r.Min.X + w, r.Min.Y}, {r.Max.X, r.Max.Y}};
    } else {
        r0 = {{r.Min.X, r.Min.Y}, {r.Max.X, r.Min.Y + h}};
        r1 = {{r.Min.X, r.Min.Y + h}, {r.Max.X, r.Max.Y}};
    }
    n->child0 = newNode(r0, n);
    n->child1 = newNode(r1, n);
    auto* child = n->child0;
    if (child->region.Dx() < w || child->region.Dy() < h)
        hw::panicf("packing: the newly created child node (%d, %d) unexpectedly does not contain the requested size "
                   "(%d, %d)",
                   child->region.Dx(), child->region.Dy(), w, h);
    // The first child already matches the request on one side, so the recursion makes at most one
    // more cut.
    auto* got = alloc(child, w, h);
    if (!got)
        hw::panicf("packing: could not allocate the requested size (%d, %d) in the newly created child node (%d, %d)",
                   w, h, child->region.Dx(), child->region.Dy());
    return got;
}

Node* Page::Alloc(int w, int h) {
    if (w <= 0 || h <= 0) hw::panicf("packing: width and height must > 0");
    if (!root) root = newNode(Rectangle::Rect(0, 0, width, height), nullptr);
    return extendAndAlloc(w, h);
}

Node* Page::extendAndAlloc(int w, int h) {
    if (auto* n = alloc(root, w, h)) return n;
    if (width >= maxSize && height >= maxSize) return nullptr;
    const int W0 = width, H0 = height;
    // Here i is the total number of doublings and j how many go to the height. From 16x16 the
    // tries are 32x16, 16x32, 64x16, 32x32, 16x64, so smaller areas come first.
    for (int i = 1;; ++i) {
        for (int j = 0; j <= i; ++j) {
            long long nw = static_cast<long long>(W0) << (i - j);
            long long nh = static_cast<long long>(H0) << j;
            if (nw > maxSize && nh > maxSize)
                hw::panicf("packing: too big extension: allocating size: (%d, %d), current size: (%d, %d), new size: "
                           "(%d, %d), (i, j): (%d, %d), max size: %d",
                           w, h, W0, H0, nw, nh, i, j, maxSize);
            if (nw > maxSize || nh > maxSize) continue;
            extend(static_cast<int>(nw), static_cast<int>(nh));
            if (auto* n = alloc(root, w, h)) return n;
            // The failed alloc made no cuts, so undoing the extension restores the tree exactly.
            // The next candidate is computed from W0 and H0, not from the failed size.
            rollbackExtension();
            if (nw == maxSize && nh == maxSize) return nullptr;
        }
    }
}

void Page::extend(int newWidth, int newHeight) {
    edgeNodes.clear();
    edgeChanges.clear();
    bool abort = false;
    const int w = width, h = height;
    auto edges = [&](Node* n) {
        // A node short of both old edges has no descendant that touches them, so its subtree can
        // be skipped.
        if (n->region.Max.X < w && n->region.Max.Y < h) return walkResult::SkipChildren;
        // A used region has been handed out and must not change size. One on either old edge rules
        // out stretching, whichever side grows.
        if (n->used) {
            abort = true;
            return walkResult::Stop;
        }
        edgeNodes.push_back(n);
        return walkResult::Continue;
    };
    walk(root, edges);
    widthBeforeExtension = w, heightBeforeExtension = h;
    extensionWrapped = abort;
    if (!abort) {
        for (auto* n : edgeNodes) {
            edgeChange c{n, n->region.Max.X, n->region.Max.Y, false, false};
            // Only sides on the old edge move. With 10x10 placed in 16x16, growing to 32x16 widens
            // the free leaf (10,0)-(16,16) to (10,0)-(32,16).
            if (n->region.Max.X == w) n->region.Max.X = newWidth, c.x = true;
            if (n->region.Max.Y == h) n->region.Max.Y = newHeight, c.y = true;
            if (c.x || c.y) edgeChanges.push_back(c);
        }
    } else {
        rootBeforeExtension = root;
        if (newHeight > h) {
            Node* nr = newNode(Rectangle::Rect(0, 0, w, newHeight), nullptr);
            nr->child0 = root;
            nr->child1 = newNode(Rectangle::Rect(0, h, w, newHeight), nr);
            root->parent = nr;
            root = nr;
        }
        // The height was wrapped first, so root already covers the old width at the new height,
        // and this strip must run the full new height.
        if (newWidth > w) {
            Node* nr = newNode(Rectangle::Rect(0, 0, newWidth, newHeight), nullptr);
            nr->child0 = root;
            nr->child1 = newNode(Rectangle::Rect(w, 0, newWidth, newHeight), nr);
            root->parent = nr;
            root = nr;
        }
    }
    width = newWidth;
    height = newHeight;
}

void Page::rollbackExtension() {
    if (!extensionWrapped) {
        for (const auto& c : edgeChanges) {
            if (c.x) c.n->region.Max.X = c.oldMaxX;
            if (c.y) c.n->region.Max.Y = c.oldMaxY;
        }
    } else {
        // Unwrap down to the old root; the wrapper nodes and strips go.
        while (root != rootBeforeExtension) {
            Node* wrapper = root;
            root = wrapper->child0;
            // Detached first, because releaseNodes would otherwise clear the live tree below the
            // wrapper as well.
            wrapper->child0 = nullptr;
            releaseNodes(wrapper);
        }
        root->parent = nullptr;
    }
    width = widthBeforeExtension;
    height = heightBeforeExtension;
}

namespace {

bool canFree(const Node* n) {
    if (n->used) return false;
    if (!n->child0 && !n->child1) return true;
    if (!n->child0 || !n->child1) return false;
    return canFree(n->child0) && canFree(n->child1);
}

}  // namespace

void Page::Free(Node* n) {
    if (n->child0 || n->child1) hw::panicf("packing: can't free the node including children");
    n->used = false;
    Node* p = n->parent;
    if (!p) return;
    if (!p->child0 || !p->child1) hw::panicf("packing: both two children must not be nil at Free: double free happened?");
    // Merging needs both subtrees wholly unused. The parent then becomes a free leaf and the call
    // repeats on it, so freeing the last region leaves just the root.
    if (canFree(p->child0) && canFree(p->child1)) {
        releaseNodes(p->child0);
        releaseNodes(p->child1);
        p->child0 = p->child1 = nullptr;
        Free(p);
    }
}

Rectangle Page::AllocatedRegion() const {
    Rectangle acc{};
    if (!root) return acc;
    auto visit = [&](Node* n) {
        // A subtree already inside the accumulated box cannot enlarge it, so it is skipped.
        if (n->region.Empty() || (!acc.Empty() && n->region.In(acc))) return walkResult::SkipChildren;
        if (n->used) {
            acc = acc.Union(n->region);
            return walkResult::SkipChildren;
        }
        return walkResult::Continue;
    };
    walk(root, visit);
    return acc;
}

}  // namespace drovik::packing
