#pragma once

// A sweep over thousands of pooled records waits on memory for nearly every
// record: each is larger than a few cache lines and the records lie far
// apart. prefetched(records, fields) visits the records in order, as a plain
// loop would, and asks for the fields a record will be read at a few records
// ahead of it. Asking reads nothing and changes nothing.

#include <cstddef>
#include <vector>

#include "internal/scenes/gameplay/world/prefetch.hpp"

namespace hw::gameplay::render {

inline constexpr std::ptrdiff_t prefetchDistance = 6;

// Asks for the cache lines holding each of the given fields.
template <class... T>
inline void prefetchFields(const T*... fields) {
    (prefetchLine(fields), ...);
}

template <class T, class Fields, std::ptrdiff_t Distance>
class prefetchedRecords {
public:
    prefetchedRecords(const std::vector<T*>& records, Fields fields) : records(records), fields(fields) {}

    class iterator {
    public:
        iterator(T* const* at, T* const* end, const Fields* fields) : at(at), end(end), fields(fields) {}
        const T* operator*() const { return *at; }
        iterator& operator++() {
            ++at;
            ask(Distance);
            return *this;
        }
        bool operator!=(const iterator& o) const { return at != o.at; }
        void ask(std::ptrdiff_t ahead) const {
            if (end - at > ahead) {
                if (const T* r = at[ahead]) (*fields)(*r);
            }
        }

    private:
        T* const* at;
        T* const* end;
        const Fields* fields;
    };

    iterator begin() const {
        iterator it(records.data(), records.data() + records.size(), &fields);
        for (std::ptrdiff_t k = 0; k <= Distance; ++k) it.ask(k);
        return it;
    }
    iterator end() const {
        const auto e = records.data() + records.size();
        return iterator(e, e, &fields);
    }

private:
    const std::vector<T*>& records;
    Fields fields;
};

// A sweep that does little for most records asks further ahead.
template <std::ptrdiff_t Distance = prefetchDistance, class T, class Fields>
prefetchedRecords<T, Fields, Distance> prefetched(const std::vector<T*>& records, Fields fields) {
    return {records, fields};
}

}  // namespace hw::gameplay::render
