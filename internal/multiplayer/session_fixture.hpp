#pragma once

// The smallest valid client hello and DUET game start (two bare Act I
// Command Suite claims) for a content hash.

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
           R"({"towers":null,"aria":[0,0,0,0],"coop":{"suite":"overture","xp":0,"rank":1,"packages":["overture-r01"],)"
           R"("tower_loadout":["pulse","drone","tempo"],"aria":[3,6],"story_frontier":1}},)"
           R"({"towers":null,"aria":[0,0,0,0],"coop":{"suite":"adagio","xp":0,"rank":1,"packages":["adagio-r01"],)"
           R"("tower_loadout":["slowing","beam","missile"],"aria":[1,2],"story_frontier":1}}]})";
}

}  // namespace hw::multiplayer::fixture
