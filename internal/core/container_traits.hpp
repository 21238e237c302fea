#pragma once

// Which standard holder a type is, for the record codecs that walk a
// record's members and treat optionals, lists, maps and fixed arrays apart.

#include <array>
#include <cstddef>
#include <optional>
#include <type_traits>
#include <unordered_map>
#include <vector>

namespace hw {

template <class T>
struct isOptional : std::false_type {};
template <class T>
struct isOptional<std::optional<T>> : std::true_type {};
template <class T>
struct isVector : std::false_type {};
template <class T>
struct isVector<std::vector<T>> : std::true_type {};
template <class T>
struct isMap : std::false_type {};
template <class K, class V>
struct isMap<std::unordered_map<K, V>> : std::true_type {};
template <class T>
struct isArray : std::false_type {};
template <class T, size_t N>
struct isArray<std::array<T, N>> : std::true_type {};

}  // namespace hw
