#pragma once

// The smallest valid client hello and DUET game start for a content hash.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace hw::multiplayer::fixture {

inline std::vector<uint8_t> bytesOf(std::string_view s) { return {s.begin(), s.end()}; }

inline std::string helloJSON(std::string_view hash) {
    return R"({"protocol":8,"content":")" + std::string(hash) + R"(","profile":{"towers":null,"aria":[0,0,0,0]}})";
}

inline std::string duetStartJSON(std::string_view hash) {
    return R"({"protocol":8,"content":")" + std::string(hash) +
           R"(","seed":1,"level":1,"host_id":0,"map_mode":"campaign","profiles":[)"
           R"({"towers":null,"aria":[0,0,0,0]},{"towers":null,"aria":[0,0,0,0]}]})";
}

}  // namespace hw::multiplayer::fixture
