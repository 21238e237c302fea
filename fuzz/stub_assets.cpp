// The fuzz targets embed no assets, the game's nor the engine's.

#include "fork/drovik/assets/assets.hpp"
#include "internal/core/assets.hpp"

namespace hw::assets {

std::span<const unsigned char> Get(std::string_view) { return {}; }
std::vector<std::string_view> List(std::string_view) { return {}; }

}  // namespace hw::assets

namespace drovik::assets {

std::span<const unsigned char> Get(std::string_view) { return {}; }
std::vector<std::string_view> List(std::string_view) { return {}; }

}  // namespace drovik::assets
