#pragma once

// A cache that forgets entries unused for 60 ticks once it holds more than
// its soft limit, and drops entries by force past twice that limit.

#include <cstdint>
#include <functional>
#include <limits>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <utility>

#include "fork/drovik/text/v2/text.hpp"

namespace drovik::text {

// The lock of a cache whose every use already holds its owner's lock.
struct noLock {
    void lock() {}
    void unlock() {}
};

// A Hash and Eq that are transparent let a caller look up with a lighter
// query type that K is constructible from: the key is built only when an
// entry is stored.
template <class K, class V, class Hash = std::hash<K>, class Mutex = std::mutex, class Eq = std::equal_to<K>>
class cache {
public:
    explicit cache(int softLimit) : softLimit(softLimit) {}

    // creator() returns (value, evictable); a non-evictable entry is kept
    // through age sweeps.
    struct cacheValue {
        V value;
        int64_t atime;
    };

    template <class Q, class F>
    V getOrCreate(const Q& key, F&& creator) {
        return getOrCreateEntry(key, std::forward<F>(creator)).first;
    }

    // getOrCreate that also gives the entry, for a caller that keeps it to
    // skip the look-up next time (null when the insertion's own sweep
    // dropped it). An entry keeps its address until the cache next erases:
    // erasures() counts the calls that erased. Only for a cache whose every
    // use holds its owner's lock.
    template <class Q, class F>
    std::pair<V, cacheValue*> getOrCreateEntry(const Q& key, F&& creator) {
        int64_t now = currentTick();
        std::lock_guard lock(m);
        if (!values) values.emplace();
        if (auto it = values->find(key); it != values->end()) {
            it->second.atime = now;
            return {it->second.value, &it->second};
        }
        auto [v, evictable] = creator();
        auto [at, added] = values->emplace(K(key), cacheValue{v, evictable ? now : std::numeric_limits<int64_t>::max()});
        (void)added;
        cacheValue* made = &at->second;
        const size_t before = values->size();
        if (atime < now && int64_t(values->size()) > softLimit) {
            std::erase_if(*values, [&](const auto& e) { return e.second.atime < now - 60; });
        }
        if (softLimit > 0 && int64_t(values->size()) > 2 * int64_t(softLimit)) {
            for (auto it = values->begin(); it != values->end() && int64_t(values->size()) > softLimit;) {
                if (&it->second == made) made = nullptr;
                it = values->erase(it);
            }
        }
        if (values->size() != before) ++erased;
        atime = now;
        return {v, made};
    }

    // Marks a kept entry used at tick now, as a hit in getOrCreate does.
    static void touch(cacheValue& e, int64_t now) { e.atime = now; }

    uint64_t erasures() const { return erased; }

    template <class F>
    auto createUncached(F&& creator) {
        std::lock_guard lock(m);
        return creator();
    }

    void clear() {
        std::lock_guard lock(m);
        values.reset();
        atime = 0;
        ++erased;
    }

    size_t size() {
        std::lock_guard lock(m);
        return values ? values->size() : 0;
    }

    Mutex& mutex() { return m; }

private:
    int softLimit;
    std::optional<std::unordered_map<K, cacheValue, Hash, Eq>> values;
    int64_t atime = 0;
    uint64_t erased = 0;
    Mutex m;
};

}  // namespace drovik::text
