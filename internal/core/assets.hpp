#pragma once

// The game's embedded files by path; the content, audio and UI loaders read them.

#include <span>
#include <string_view>
#include <vector>

namespace hw::assets {

// The bytes of an embedded file by its path under assets/; empty when absent.
std::span<const unsigned char> Get(std::string_view path);

// Paths of the embedded files that start with prefix, in path order.
std::vector<std::string_view> List(std::string_view prefix = {});

}  // namespace hw::assets
