/*
 * Turns content identifiers into small enum values by scanning fixed name tables built at compile
 * time. The string overloads for towers and enemies go straight to the shared lookup, while the
 * definition overloads first answer none for a null pointer and then search by an identifier held
 * in the definition. A name absent from its table comes back as other, so none is left to mean a
 * missing definition. Nothing here changes state, so several threads may call these functions at
 * once.
 */
#include "internal/scenes/gameplay/world/kinds.hpp"

#include <array>
#include <utility>

#include "internal/data/enemies.hpp"
#include "internal/data/synergies.hpp"
#include "internal/data/towers.hpp"

namespace hw::gameplay {

namespace {

// The size is written by hand, so a new row needs it raised: too small a number fails to compile,
// while too large a one leaves value-initialised rows at the end whose kind is the zero
// enumerator, none.
constexpr std::array<std::pair<std::string_view, towerKind>, 21> towerKinds{{
    {"pulse", towerKind::pulse},
    {"rapid", towerKind::rapid},
    {"splash", towerKind::splash},
    {"sniper", towerKind::sniper},
    {"slowing", towerKind::slowing},
    {"poison", towerKind::poison},
    {"tesla", towerKind::tesla},
    {"beam", towerKind::beam},
    {"missile", towerKind::missile},
    {"gravity", towerKind::gravity},
    {"sentinel", towerKind::sentinel},
    {"tempo", towerKind::tempo},
    {"prism", towerKind::prism},
    {"nexus", towerKind::nexus},
    {"disruptor", towerKind::disruptor},
    {"drone", towerKind::drone},
    {"hero_overture", towerKind::heroOverture},
    {"hero_crescendo", towerKind::heroCrescendo},
    {"hero_adagio", towerKind::heroAdagio},
    {"hero_cacophony", towerKind::heroCacophony},
    {"hero_staccato", towerKind::heroStaccato},
}};

// Names match whole and not by prefix, so boss and boss_helix7 are separate rows, and the order of
// rows doesn't affect the answer. A kind added to the enum without a row here is not returned; its
// enemies resolve to other.
constexpr std::array<std::pair<std::string_view, enemyKind>, 32> enemyKinds{{
    {"basic", enemyKind::basic},
    {"fast", enemyKind::fast},
    {"swarm", enemyKind::swarm},
    {"tank", enemyKind::tank},
    {"flying", enemyKind::flying},
    {"shielded", enemyKind::shielded},
    {"boss", enemyKind::boss},
    {"bomber", enemyKind::bomber},
    {"bulwark", enemyKind::bulwark},
    {"carrier", enemyKind::carrier},
    {"commander", enemyKind::commander},
    {"corruptor", enemyKind::corruptor},
    {"harrier", enemyKind::harrier},
    {"hive", enemyKind::hive},
    {"leech", enemyKind::leech},
    {"mender", enemyKind::mender},
    {"mirage", enemyKind::mirage},
    {"phantom", enemyKind::phantom},
    {"relay", enemyKind::relay},
    {"shade", enemyKind::shade},
    {"spawner", enemyKind::spawner},
    {"warden", enemyKind::warden},
    {"boss_dreadswarm", enemyKind::bossDreadswarm},
    {"boss_gridshatter", enemyKind::bossGridshatter},
    {"boss_helix7", enemyKind::bossHelix7},
    {"boss_nexusprime", enemyKind::bossNexusprime},
    {"boss_omegacore", enemyKind::bossOmegacore},
    {"boss_stormwing", enemyKind::bossStormwing},
    {"boss_titanx", enemyKind::bossTitanx},
    {"boss_tunnelbore", enemyKind::bossTunnelbore},
    {"boss_voidkeeper", enemyKind::bossVoidkeeper},
    {"rogue_protocol", enemyKind::rogueProtocol},
}};

// Keyed by the synergy's ID, unlike the complex table below.
constexpr std::array<std::pair<std::string_view, synergyKind>, 19> synergyKinds{{
    {"killzone", synergyKind::killzone},
    {"overwatch", synergyKind::overwatch},
    {"hunter_killer", synergyKind::hunterKiller},
    {"graviton_nexus", synergyKind::gravitonNexus},
    {"downbeat_surge", synergyKind::downbeatSurge},
    {"perfect_harmony", synergyKind::perfectHarmony},
    {"resonance_field", synergyKind::resonanceField},
    {"air_superiority", synergyKind::airSuperiority},
    {"barrage_protocol", synergyKind::barrageProtocol},
    {"targeting_matrix", synergyKind::targetingMatrix},
    {"signal_amplifier", synergyKind::signalAmplifier},
    {"syncopated_storm", synergyKind::syncopatedStorm},
    {"prismatic_barrage", synergyKind::prismaticBarrage},
    {"disruption_cascade", synergyKind::disruptionCascade},
    {"harmonic_precision", synergyKind::harmonicPrecision},
    {"amplification_grid", synergyKind::amplificationGrid},
    {"corrosion_protocol", synergyKind::corrosionProtocol},
    {"focused_devastation", synergyKind::focusedDevastation},
    {"fire_control_network", synergyKind::fireControlNetwork},
}};

// Searched with ComplexID, so one definition can be resolved through both synergy tables with
// independent answers. A definition whose ComplexID has no row here gives other, not none.
constexpr std::array<std::pair<std::string_view, complexSynergy>, 5> complexSynergies{{
    {"omega_protocol", complexSynergy::omegaProtocol},
    {"convergence_beam", complexSynergy::convergenceBeam},
    {"extinction_event", complexSynergy::extinctionEvent},
    {"perpetual_engine", complexSynergy::perpetualEngine},
    {"dead_zone", complexSynergy::deadZone},
}};

// K must have an enumerator called other, the answer for an unlisted name. The array length is
// deduced, so one body serves tables of different sizes.
template <class K, size_t N>
K lookup(const std::array<std::pair<std::string_view, K>, N>& table, std::string_view id) {
    for (const auto& [name, kind] : table) {
        if (name == id) return kind;
    }
    // A tower id of "laser" passes each row and ends here, whereas "drone" returns from its own
    // row.
    return K::other;
}

}  // namespace

towerKind towerKindOf(std::string_view id) { return lookup(towerKinds, id); }
enemyKind enemyKindOf(std::string_view id) { return lookup(enemyKinds, id); }
towerKind towerKindOf(const data::TowerDef* def) { return def == nullptr ? towerKind::none : towerKindOf(def->ID); }
enemyKind enemyKindOf(const data::EnemyDef* def) { return def == nullptr ? enemyKind::none : enemyKindOf(def->ID); }
synergyKind synergyKindOf(const data::SynergyDef* def) {
    return def == nullptr ? synergyKind::none : lookup(synergyKinds, def->ID);
}
complexSynergy complexSynergyOf(const data::SynergyDef* def) {
    return def == nullptr ? complexSynergy::none : lookup(complexSynergies, def->ComplexID);
}

}  // namespace hw::gameplay
