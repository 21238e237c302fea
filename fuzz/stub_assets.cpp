// The fuzz targets embed no assets.

#include "internal/core/assets.hpp"

namespace hw::assets {

std::span<const unsigned char> Get(std::string_view) { return {}; }
std::vector<std::string_view> List(std::string_view) { return {}; }

}  // namespace hw::assets
