#pragma once

// A sweep over thousands of pooled records waits on memory for nearly every
// record: each is larger than a few cache lines and the records lie far
// apart. prefetched(records, fields) visits the records in order, as a plain
// loop would, and asks for the fields a record will be read at a few records
// ahead of it. Asking reads nothing and changes nothing.

#include <cstddef>
#include <span>
#include <tuple>
#include <utility>
#include <vector>

#include "internal/scenes/gameplay/world/prefetch.hpp"

namespace hw::gameplay::render {

inline constexpr std::ptrdiff_t prefetchDistance = 6;

// Asks for the cache lines holding each of the given fields.
template <class... T>
inline void prefetchFields(const T*... fields) {
    (prefetchLine(fields), ...);
}

namespace prefetchdetail {
template <auto M, class R>
[[gnu::always_inline]] inline std::ptrdiff_t lineOf(const R& r) {
    return (reinterpret_cast<const char*>(&(r.*M)) - reinterpret_cast<const char*>(&r)) / 64;
}
// Whether no member before the Ith lies on its line.
template <class R, size_t I, auto... M, size_t... J>
[[gnu::always_inline]] inline bool firstOnLine(const R& r, std::index_sequence<J...>) {
    [[maybe_unused]] constexpr auto all = std::tuple{M...};
    return ((lineOf<std::get<J>(all)>(r) != lineOf<std::get<I>(all)>(r)) && ...);
}
template <auto... M, class R, size_t... I>
[[gnu::always_inline]] inline void askLines(const R& r, std::index_sequence<I...>) {
    constexpr auto all = std::tuple{M...};
    ((firstOnLine<R, I, M...>(r, std::make_index_sequence<I>{})
          ? prefetchLine(reinterpret_cast<const char*>(&r) + 64 * lineOf<std::get<I>(all)>(r))
          : void()),
     ...);
}
}  // namespace prefetchdetail

// prefetchFields for members of one record whose type starts on a line: a
// hot sweep names a dozen members on a few lines, and each line is asked
// for once. Which members share a line is known once the call is folded in.
template <auto... M, class R>
[[gnu::always_inline]] inline void prefetchMembers(const R& r) {
    static_assert(alignof(R) % 64 == 0, "a record whose lines follow from its members' offsets");
    prefetchdetail::askLines<M...>(r, std::make_index_sequence<sizeof...(M)>{});
}

template <class T, class Fields, std::ptrdiff_t Distance>
class prefetchedRecords {
public:
    prefetchedRecords(std::span<T* const> records, Fields fields) : records(records), fields(fields) {}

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
    std::span<T* const> records;
    Fields fields;
};

// A sweep that does little for most records asks further ahead.
template <std::ptrdiff_t Distance = prefetchDistance, class T, class Fields>
prefetchedRecords<T, Fields, Distance> prefetched(const std::vector<T*>& records, Fields fields) {
    return {std::span<T* const>(records), fields};
}
// The same over a run of a list.
template <std::ptrdiff_t Distance = prefetchDistance, class T, class Fields>
prefetchedRecords<T, Fields, Distance> prefetched(std::span<T* const> records, Fields fields) {
    return {records, fields};
}

}  // namespace hw::gameplay::render
