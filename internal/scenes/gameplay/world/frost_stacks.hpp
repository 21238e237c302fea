#pragma once

// The adagio hero's frost stacks per enemy. A flat list whose storage is
// reserved to the encounter's enemy capacity before play: a node-based map
// would allocate for every newly frosted enemy. Only enemies the hero has hit
// and that still live are held, so a linear search stays short.

#include <cstddef>
#include <utility>
#include <vector>

namespace hw::gameplay {

struct Enemy;

class frostStackMap {
public:
    using entry = std::pair<const Enemy*, int>;

    void reserve(size_t n) { items.reserve(n); }
    void clear() { items.clear(); }
    size_t size() const { return items.size(); }
    size_t capacity() const { return items.capacity(); }
    // The largest stack count held, 0 when empty.
    int maxStacks() const {
        int m = 0;
        for (const entry& x : items) m = x.second > m ? x.second : m;
        return m;
    }

    // None when the enemy has no record.
    entry* find(const Enemy* e) {
        for (entry& x : items)
            if (x.first == e) return &x;
        return nullptr;
    }
    // The enemy's stacks, a new record at 0 when it has none.
    int& operator[](const Enemy* e) {
        if (entry* x = find(e)) return x->second;
        items.emplace_back(e, 0);
        return items.back().second;
    }
    // The enemy's stacks for play: a new record only within the prepared
    // room (none when full), so a hit never grows the list.
    int* slot(const Enemy* e) {
        if (entry* x = find(e)) return &x->second;
        if (items.capacity() > 0 && items.size() == items.capacity()) return nullptr;
        items.emplace_back(e, 0);
        return &items.back().second;
    }
    void erase(const Enemy* e) {
        if (entry* x = find(e)) {
            *x = items.back();
            items.pop_back();
        }
    }
    template <class F>
    void eraseIf(F f) {
        std::erase_if(items, [&](const entry& x) { return f(x.first); });
    }

private:
    std::vector<entry> items;
};

}  // namespace hw::gameplay
