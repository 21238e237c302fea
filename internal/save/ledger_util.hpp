#pragma once

// Helpers shared by the ledger sources: reads of absent maps answer zero,
// and a record is raised only by a strictly greater value.

#include <cmath>
#include <cstdint>
#include <limits>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <vector>
#include <unordered_map>

#include "internal/save/records.hpp"

namespace hw::save::ledger {

template <class K, class V>
std::unordered_map<K, V>& mapOf(Map<K, V>& m) {
    if (!m) m.emplace();
    return *m;
}

template <class K, class V, class Q>
V valueOf(const Map<K, V>& m, const Q& key) {
    if (!m) return V{};
    auto it = m->find(key);
    return it == m->end() ? V{} : it->second;
}

// Stores v when it beats the stored value (absent counts as 0); true when
// it did.
template <class K, class Q>
bool raise(Map<K, int64_t>& m, const Q& key, int64_t v) {
    if (v <= valueOf(m, key)) return false;
    mapOf(m)[K(key)] = v;
    return true;
}

// Sets a flag once; true when it was new.
template <class K, class Q>
bool setOnce(Map<K, bool>& m, const Q& key) {
    if (valueOf(m, key)) return false;
    mapOf(m)[K(key)] = true;
    return true;
}

// Runs f under the write lock and requests a save after it when f reports
// a change; the request never waits, so either side of the unlock is sound.
template <class Mgr, class F>
void changeThenSave(std::shared_mutex& mu, Mgr& m, F&& f) {
    bool changed;
    {
        std::unique_lock l(mu);
        changed = f();
    }
    if (changed) m.requestSave();
}

// Removes, depth first, every owned entry whose prerequisite chain leads
// back to id (id itself stays). Entries the table lacks stay.
template <class Def>
void removeDependents(std::unordered_map<std::string, bool>& owned, const std::string& id,
                      const Def* (*lookup)(std::string_view)) {
    std::vector<std::string> direct;
    for (const auto& [k, v] : owned) {
        const Def* d = v ? lookup(k) : nullptr;
        if (d != nullptr && d->Prerequisite == id) direct.push_back(k);
    }
    for (const auto& k : direct) {
        removeDependents(owned, k, lookup);
        owned.erase(k);
    }
}

// A crystal balance plus an amount, held at the ends of the range instead of
// wrapping: a balance near the top stays there on the next reward.
inline int64_t addCrystals(int64_t balance, int64_t amount) {
    int64_t sum = 0;
    if (!__builtin_add_overflow(balance, amount, &sum)) return sum;
    return amount > 0 ? std::numeric_limits<int64_t>::max() : std::numeric_limits<int64_t>::min();
}

// A lifetime sum plus an amount, held finite: a stored total at the top of
// the range (or a hostile one) stays there instead of wrapping.
inline int64_t addCount(int64_t total, int64_t amount) { return addCrystals(total, amount); }

inline double addCount(double total, double amount) {
    if (!std::isfinite(total)) total = 0;
    if (!std::isfinite(amount)) return total;
    const double sum = total + amount;
    if (std::isfinite(sum)) return sum;
    return sum > 0 ? std::numeric_limits<double>::max() : std::numeric_limits<double>::lowest();
}

inline int64_t diffKey(int64_t level, int64_t tier) { return level * 4 + tier; }

}  // namespace hw::save::ledger
