#include "internal/scenes/gameplay/world/sounds.hpp"

namespace hw::gameplay {

int64_t towerFireSound(std::string_view id) {
    struct entry {
        std::string_view id;
        int64_t sound;
    };
    static constexpr entry table[] = {
        {"beam", 14},  {"rapid", 15},   {"tempo", 26},    {"tesla", 21},     {"prism", 27},    {"pulse", 13},
        {"drone", 24}, {"nexus", 28},   {"sniper", 19},   {"splash", 16},    {"gravity", 22},  {"missile", 20},
        {"slowing", 17}, {"sentinel", 25}, {"disruptor", 23}, {"poison", 18},
    };
    for (const auto& e : table)
        if (e.id == id) return e.sound;
    return 0;
}

int64_t towerFireSound(towerKind k) {
    switch (k) {
        case towerKind::beam: return 14;
        case towerKind::rapid: return 15;
        case towerKind::tempo: return 26;
        case towerKind::tesla: return 21;
        case towerKind::prism: return 27;
        case towerKind::pulse: return 13;
        case towerKind::drone: return 24;
        case towerKind::nexus: return 28;
        case towerKind::sniper: return 19;
        case towerKind::splash: return 16;
        case towerKind::gravity: return 22;
        case towerKind::missile: return 20;
        case towerKind::slowing: return 17;
        case towerKind::sentinel: return 25;
        case towerKind::disruptor: return 23;
        case towerKind::poison: return 18;
        default: return 0;
    }
}

}  // namespace hw::gameplay
