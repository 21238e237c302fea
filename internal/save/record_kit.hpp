#pragma once

// The holders the save records are written with: absent and empty differ in
// the files, so lists and maps are optional; Omit marks a member left out
// when empty.

#include <optional>
#include <unordered_map>
#include <vector>

namespace hw::save {

template <class T>
using List = std::optional<std::vector<T>>;
template <class K, class V>
using Map = std::optional<std::unordered_map<K, V>>;

inline constexpr bool Omit = true;

}  // namespace hw::save
