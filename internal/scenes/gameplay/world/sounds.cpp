/*
 * Maps a tower type to its firing sound, once by identifier and once by resolved kind. The two
 * mappings are written out separately and must agree, so a tower with its own sound needs an entry
 * in both. Whatever neither lists gets the general firing sound, so no caller has to handle a
 * failure.
 */
#include "internal/scenes/gameplay/world/sounds.hpp"

namespace hw::gameplay {

int64_t towerFireSound(std::string_view id) {
    struct entry {
        std::string_view id;
        int64_t sound;
    };
    static constexpr entry table[] = {
        {"beam", soundBeamFire},  {"rapid", soundRapidFire},   {"tempo", soundTempoFire},    {"tesla", soundTeslaFire},     {"prism", soundPrismFire},    {"pulse", soundPulseFire},
        {"drone", soundDroneFire}, {"nexus", soundNexusFire},   {"sniper", soundSniperFire},   {"splash", soundSplashFire},    {"gravity", soundGravityFire},  {"missile", soundMissileFire},
        {"slowing", soundSlowingFire}, {"sentinel", soundSentinelFire}, {"disruptor", soundDisruptorFire}, {"poison", soundPoisonFire},
    };
    // A linear search over 16 short names; the match is exact, so a different letter case falls
    // through to the general sound.
    for (const auto& e : table)
        if (e.id == id) return e.sound;
    return soundTowerFire;
}

int64_t towerFireSound(towerKind k) {
    switch (k) {
        case towerKind::beam: return soundBeamFire;
        case towerKind::rapid: return soundRapidFire;
        case towerKind::tempo: return soundTempoFire;
        case towerKind::tesla: return soundTeslaFire;
        case towerKind::prism: return soundPrismFire;
        case towerKind::pulse: return soundPulseFire;
        case towerKind::drone: return soundDroneFire;
        case towerKind::nexus: return soundNexusFire;
        case towerKind::sniper: return soundSniperFire;
        case towerKind::splash: return soundSplashFire;
        case towerKind::gravity: return soundGravityFire;
        case towerKind::missile: return soundMissileFire;
        case towerKind::slowing: return soundSlowingFire;
        case towerKind::sentinel: return soundSentinelFire;
        case towerKind::disruptor: return soundDisruptorFire;
        case towerKind::poison: return soundPoisonFire;
        // Because of this default, a kind added without a case still compiles quietly and plays
        // the general sound.
        default: return soundTowerFire;
    }
}

}  // namespace hw::gameplay
