#pragma once

// The engine's embedded files by path; the shader and font loaders read them.

#include <span>
#include <string_view>
#include <vector>

namespace drovik::assets {

// The bytes of a file the engine embeds, by its path under fork/drovik/assets/; empty when absent.
std::span<const unsigned char> Get(std::string_view path);

// Paths of the engine's embedded files that start with prefix, in path order.
std::vector<std::string_view> List(std::string_view prefix = {});

}  // namespace drovik::assets
