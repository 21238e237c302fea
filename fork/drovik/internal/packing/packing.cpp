#include "fork/drovik/internal/packing/packing.hpp"

#include <algorithm>

#include "internal/core/panic.hpp"

namespace drovik::packing {

namespace {

bool isPositivePowerOf2(int x) { return x > 0 && (x & (x - 1)) == 0; }

double square(int a, int b) {
    if (a == 0 && b == 0) return 0;
    return static_cast<double>(std::min(a, b)) / static_cast<double>(std::max(a, b));
}

bool canFree(const Node* n);

}  // namespace

Page::Page(int initWidth, int initHeight, int maxSize_) : width(initWidth), height(initHeight), maxSize(maxSize_) {
    if (!isPositivePowerOf2(initWidth)) hw::panicf("packing: initWidth must be a positive power of 2 but %d", initWidth);
    if (!isPositivePowerOf2(initHeight))
        hw::panicf("packing: initHeight must be a positive power of 2 but %d", initHeight);
    if (!isPositivePowerOf2(maxSize_)) hw::panicf("packing: maxSize must be a positive power of 2 but %d", maxSize_);
}

bool Page::IsEmpty() const { return !root || (!root->used && !root->child0 && !root->child1); }

bool Page::walk(Node* n, const visitor& f) const {
    if (!n) return true;
    auto r = f(n);
    if (r == walkResult::Stop) return false;
    if (r == walkResult::SkipChildren) return true;
    if (!walk(n->child0.get(), f)) return false;
    return walk(n->child1.get(), f);
}

Node* Page::alloc(Node* n, int w, int h) {
    int W = n->region.Dx(), H = n->region.Dy();
    if (w > W || h > H) return nullptr;
    if (n->used) return nullptr;
    if (n->child0 || n->child1) {
        if (!n->child0 || !n->child1) hw::panicf("packing: both two children must not be nil at alloc");
        if (auto* r = alloc(n->child0.get(), w, h)) return r;
        return alloc(n->child1.get(), w, h);
    }
    if (w == W && h == H) {
        n->used = true;
        return n;
    }
    auto c0 = std::make_unique<Node>();
    auto c1 = std::make_unique<Node>();
    const auto& r = n->region;
    if (square(W - w, H) >= square(W, H - h)) {
        c0->region = {{r.Min.X, r.Min.Y}, {r.Min.X + w, r.Max.Y}};
        c1->region = {{r.Min.X + w, r.Min.Y}, {r.Max.X, r.Max.Y}};
    } else {
        c0->region = {{r.Min.X, r.Min.Y}, {r.Max.X, r.Min.Y + h}};
        c1->region = {{r.Min.X, r.Min.Y + h}, {r.Max.X, r.Max.Y}};
    }
    c0->parent = n;
    c1->parent = n;
    n->child0 = std::move(c0);
    n->child1 = std::move(c1);
    auto* child = n->child0.get();
    if (child->region.Dx() < w || child->region.Dy() < h)
        hw::panicf("packing: the newly created child node (%d, %d) unexpectedly does not contain the requested size "
                   "(%d, %d)",
                   child->region.Dx(), child->region.Dy(), w, h);
    auto* got = alloc(child, w, h);
    if (!got)
        hw::panicf("packing: could not allocate the requested size (%d, %d) in the newly created child node (%d, %d)",
                   w, h, child->region.Dx(), child->region.Dy());
    return got;
}

Node* Page::Alloc(int w, int h) {
    if (w <= 0 || h <= 0) hw::panicf("packing: width and height must > 0");
    if (!root) {
        root = std::make_unique<Node>();
        root->region = Rectangle::Rect(0, 0, width, height);
    }
    return extendAndAlloc(w, h);
}

Node* Page::extendAndAlloc(int w, int h) {
    if (auto* n = alloc(root.get(), w, h)) return n;
    if (width >= maxSize && height >= maxSize) return nullptr;
    const int W0 = width, H0 = height;
    for (int i = 1;; ++i) {
        for (int j = 0; j <= i; ++j) {
            long long nw = static_cast<long long>(W0) << (i - j);
            long long nh = static_cast<long long>(H0) << j;
            if (nw > maxSize && nh > maxSize)
                hw::panicf("packing: too big extension: allocating size: (%d, %d), current size: (%d, %d), new size: "
                           "(%d, %d), (i, j): (%d, %d), max size: %d",
                           w, h, W0, H0, nw, nh, i, j, maxSize);
            if (nw > maxSize || nh > maxSize) continue;
            auto rollback = extend(static_cast<int>(nw), static_cast<int>(nh));
            if (auto* n = alloc(root.get(), w, h)) return n;
            rollback();
            if (nw == maxSize && nh == maxSize) return nullptr;
        }
    }
}

std::function<void()> Page::extend(int newWidth, int newHeight) {
    std::vector<Node*> edgeNodes;
    bool abort = false;
    const int w = width, h = height;
    walk(root.get(), [&](Node* n) {
        if (n->region.Max.X < w && n->region.Max.Y < h) return walkResult::SkipChildren;
        if (n->used) {
            abort = true;
            return walkResult::Stop;
        }
        edgeNodes.push_back(n);
        return walkResult::Continue;
    });
    std::function<void()> rollback;
    if (!abort) {
        struct change { Node* n; int oldMaxX, oldMaxY; bool x, y; };
        std::vector<change> changes;
        for (auto* n : edgeNodes) {
            change c{n, n->region.Max.X, n->region.Max.Y, false, false};
            if (n->region.Max.X == w) n->region.Max.X = newWidth, c.x = true;
            if (n->region.Max.Y == h) n->region.Max.Y = newHeight, c.y = true;
            if (c.x || c.y) changes.push_back(c);
        }
        rollback = [this, changes, w, h] {
            for (const auto& c : changes) {
                if (c.x) c.n->region.Max.X = c.oldMaxX;
                if (c.y) c.n->region.Max.Y = c.oldMaxY;
            }
            width = w;
            height = h;
        };
    } else {
        Node* oldRoot = root.get();
        if (newHeight > h) {
            auto strip = std::make_unique<Node>();
            strip->region = Rectangle::Rect(0, h, w, newHeight);
            auto nr = std::make_unique<Node>();
            nr->region = Rectangle::Rect(0, 0, w, newHeight);
            root->parent = nr.get();
            strip->parent = nr.get();
            nr->child0 = std::move(root);
            nr->child1 = std::move(strip);
            root = std::move(nr);
        }
        if (newWidth > w) {
            auto strip = std::make_unique<Node>();
            strip->region = Rectangle::Rect(w, 0, newWidth, newHeight);
            auto nr = std::make_unique<Node>();
            nr->region = Rectangle::Rect(0, 0, newWidth, newHeight);
            root->parent = nr.get();
            strip->parent = nr.get();
            nr->child0 = std::move(root);
            nr->child1 = std::move(strip);
            root = std::move(nr);
        }
        rollback = [this, oldRoot, w, h] {
            // Unwrap down to the old root; the wrapper nodes and strips go.
            std::unique_ptr<Node> cur = std::move(root);
            while (cur.get() != oldRoot) cur = std::move(cur->child0);
            cur->parent = nullptr;
            root = std::move(cur);
            width = w;
            height = h;
        };
    }
    width = newWidth;
    height = newHeight;
    return rollback;
}

namespace {

bool canFree(const Node* n) {
    if (n->used) return false;
    if (!n->child0 && !n->child1) return true;
    if (!n->child0 || !n->child1) return false;
    return canFree(n->child0.get()) && canFree(n->child1.get());
}

}  // namespace

void Page::Free(Node* n) {
    if (n->child0 || n->child1) hw::panicf("packing: can't free the node including children");
    n->used = false;
    Node* p = n->parent;
    if (!p) return;
    if (!p->child0 || !p->child1) hw::panicf("packing: both two children must not be nil at Free: double free happened?");
    if (canFree(p->child0.get()) && canFree(p->child1.get())) {
        p->child0.reset();
        p->child1.reset();
        Free(p);
    }
}

Rectangle Page::AllocatedRegion() const {
    Rectangle acc{};
    if (!root) return acc;
    walk(root.get(), [&](Node* n) {
        if (n->region.Empty() || (!acc.Empty() && n->region.In(acc))) return walkResult::SkipChildren;
        if (n->used) {
            acc = acc.Union(n->region);
            return walkResult::SkipChildren;
        }
        return walkResult::Continue;
    });
    return acc;
}

}  // namespace drovik::packing
