/*
 * Holds the scene's launch settings, its outlet for combat events, the hover and input steps, and
 * the state checksum. Launch setters store configuration in the scene's parts ahead of entry, and
 * SetMode clears what belongs to other modes, so it comes before the settings of the chosen mode.
 * Sounds and notices raised during a simulation tick are queued in the world's event buffer, while
 * outside a tick they go out at once. The save manager and audio player are kept as raw pointers,
 * together with the optional interfaces found on them.
 */
#include "internal/scenes/gameplay/scene.hpp"
#include "internal/scenes/gameplay/net/net.hpp"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <type_traits>

#include "internal/core/format.hpp"
#include "internal/data/towers.hpp"
#include "internal/scenes/gameplay/input/haptics.hpp"
#include "internal/scenes/gameplay/world/sounds.hpp"
#include "internal/rogue/encounter/encounter_config.hpp"
#include "internal/scenes/gameplay/aria/training.hpp"
#include "internal/scenes/gameplay/coop/room.hpp"
#include "internal/scenes/gameplay/launch_song.hpp"
#include "internal/scenes/gameplay/enemies/enemy.hpp"
#include "internal/scenes/gameplay/input/dispatch.hpp"
#include "internal/scenes/gameplay/input/roster.hpp"
#include "internal/scenes/gameplay/input/selection.hpp"
#include "internal/scenes/gameplay/modes/crescendo.hpp"
#include "internal/scenes/gameplay/world/report_outlet.hpp"
#include "internal/scenes/gameplay/world/pools.hpp"
#include "internal/scenes/gameplay/parts/sound_cues.hpp"
#include "internal/scenes/gameplay/towers/synergy.hpp"
#include "internal/scenes/gameplay/towers/tower.hpp"
#include "internal/ui/text.hpp"

namespace hw::gameplay {

// An unnamed state still gets a distinct text, its number after "state_".
std::string GameStateName(GameState s) {
    switch (s) {
        case StatePlaying: return "playing";
        case StateWaveComplete: return "wave_complete";
        case StateVictory: return "victory";
        case StateDefeat: return "defeat";
        case StatePaused: return "paused";
        case StateBriefing: return "briefing";
        default: return Sprintf("state_%d", s);
    }
}

// A mode's number is its position in the table, so the order of the names has to follow the enum.
// Mode 3 gives "demo", while a negative number or 17 and above falls back to a text such as
// "mode_17".
std::string GameModeName(GameMode m) {
    static constexpr std::array<std::string_view, 17> names{
        "normal", "endless",     "daily",       "demo",       "custom",             "tutorial",
        "gauntlet", "multiplayer", "rogue",     "maze",       "maze_endless",       "synesthesia",
        "escalation", "tutorial_challenge", "hero_showcase", "tower_showcase", "versus"};
    if (m >= 0 && m < int64_t(names.size())) return std::string(names[size_t(m)]);
    return Sprintf("mode_%d", m);
}

// The variable is read again on every call. Surrounding spaces and letter case do not matter, so "
// On " enables the speeds; an unset variable or any other word leaves them off.
bool debugGameSpeedsEnabled() {
    const char* v = std::getenv("HALCYONWARDE_DEBUG_GAME_SPEEDS");
    if (v == nullptr) return false;
    std::string_view s(v);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
    std::string lower;
    for (char c : s) lower.push_back(char(std::tolower(static_cast<unsigned char>(c))));
    return lower == "1" || lower == "on" || lower == "yes" || lower == "true";
}

// Wires the parts to each other by address. These pointers lead back into this very object, so a
// copied or relocated scene would still refer to the old one.
Scene::Scene() {
    worldPart.damageTrace = &tracePart;
    hostPart.outlet = &outlet;
    worldPart.posted.kept = true;
    worldPart.skillFallback = &outlet;
    worldPart.waveView = &outlet;
    wavesPart.hooks = &outlet;
}

bool sceneCombatEvents::WaveActive() const { return scene.wavesPart.waveMgr.isActive; }
bool sceneCombatEvents::CanSpawnNextWave() const { return scene.canSpawnNextWave(); }

void sceneCombatEvents::Sound(int64_t sound) {
    tellWorldReports(scene.worldPart, scene.outlet);
    // The tick's sounds wait in its event buffer; outside a tick they play at once.
    if (scene.shellPart.inSimTick) {
        // A full buffer is emptied of its sounds first to make room. If the event still finds no
        // place, control falls through and the sound plays immediately instead of being lost.
        if (scene.worldPart.posted.tickFull()) scene.playTickSounds();
        if (scene.worldPart.posted.tick(soundEvent(sound))) return;
    }
    scene.playOneSound(sound);
}

// Sounds pushed out to make room are played through the callback, not dropped.
void Scene::postTickEvent(const tickEvent& e) {
    (void)worldPart.posted.tickMakingRoom(e, [this](int64_t id) { playOneSound(id); });
}

// Both the immediate path and the drained tick sounds end here, so the per-frame sound count and
// the haptic pulse are handled in one place.
void Scene::playOneSound(int64_t sound) {
    tellWorldReports(worldPart, outlet);
    playSound(hostPart.audio, hostPart.priorityAudio, worldPart.perf.soundsThisFrame, sound);
    // A wave's start comes with its light pulse, whichever path started it.
    if (sound == soundWaveStart) requestHaptic(*this, hapticWaveStart);
}

void Scene::playTickSounds() {
    tellWorldReports(worldPart, outlet);
    worldPart.posted.drainTickSounds([this](int64_t id) { playOneSound(id); });
}
void sceneCombatEvents::Notice(playNotice n, const data::TowerDef* tower) {
    tellWorldReports(scene.worldPart, scene.outlet);
    // The tick's notices wait in its event buffer, in turn with its endings;
    // outside a tick, or with no room, they are told at once.
    if (scene.shellPart.inSimTick && scene.worldPart.posted.tickMakingRoom(noticeEvent(n, tower), [this](int64_t id) { scene.playOneSound(id); }))
        return;
    // Reached only when the notice was not queued, so it is never told twice.
    scene.tellNotice(n, tower);
}

void Scene::tellNotice(playNotice n, const data::TowerDef* tower) {
    // Notices without a tower pass an empty ID, which spares the receiver a null check.
    NotifyChallengeEvent(playNoticeName(n), tower != nullptr ? std::string_view(tower->ID) : std::string_view());
}
void sceneCombatEvents::CrescendoDue() {
    tellWorldReports(scene.worldPart, scene.outlet);
    announceCrescendo(scene);
}
void sceneCombatEvents::DevEvent(std::string_view kind, std::string_view detail) { scene.mcpEmit(kind, detail); }

Scene::~Scene() { releaseEncounterState(); }

void Scene::SetWorkerCount(int64_t workers) { setWorkerCount(worldPart, workers); }
void Scene::StopWorkers() { stopTowerWorkers(worldPart); }

// All or nothing: places for the whole list are reserved before the first enemy is made, so a
// refusal admits none of them.
bool Scene::AdmitEnemies(const data::EnemyDef* def, std::span<const geom::Vec2> at) {
    auto [adm, ok] = worldPart.reserveEnemyAdmissionForDef(int64_t(at.size()), admitToEnemies, def);
    if (!ok) return false;
    for (const geom::Vec2& p : at) worldPart.commitEnemy(admitToEnemies, adm.newEnemy(def, 0, p.X, p.Y, 1));
    return true;
}

void Scene::RecalculateSynergies() {
    recalculateSynergies(worldPart);
    // Told after the recalculation, so that whatever it reported does not wait for the next event.
    tellWorldReports(worldPart, outlet);
}

// A connected match stays at index 4 even with the debug speeds enabled, because the connection is
// checked first.
int64_t Scene::maxAllowedGameSpeedIndex() const {
    if (modesPart.mp.conn != nullptr) return 4;
    return debugGameSpeedsEnabled() ? int64_t(gameSpeeds.size()) - 1 : 4;
}

bool Scene::validAllowedSimSpeed(double v) const {
    // NaN has to be refused explicitly, since it would slip past v < 0. Zero is accepted.
    if (std::isnan(v) || std::isinf(v) || v < 0) return false;
    return v <= gameSpeeds[size_t(maxAllowedGameSpeedIndex())];
}

bool Scene::SetTrainingLesson(std::string_view id) { return setTrainingLesson(*this, id); }

// Ends any training practice, stores the mode and wipes the settings of every mode that is not
// chosen. Settings for the chosen mode survive, but a custom level followed by a switch to another
// mode is gone.
void Scene::SetMode(int64_t mode) {
    closeTrainingPractice(*this);
    if (mode == ModeEndlessMaze) {
        // The endless maze is stored as the ordinary maze plus a flag, so code reading gameMode
        // has to check mazeEndless to tell them apart.
        worldPart.gameMode = ModeMaze;
        worldPart.mazeEndless = true;
    } else {
        worldPart.gameMode = mode;
        worldPart.mazeEndless = false;
    }
    if (worldPart.gameMode != ModeCustom) {
        modesPart.custom = {};
        worldPart.rules.customEndless = false;
        // Set after the reset above, which would otherwise put the defaults back.
        modesPart.custom.maxUpgrade = 0;
        modesPart.custom.maxSkillTier = 0;
    }
    if (worldPart.gameMode != ModeEndless) {
        modesPart.endlessGateIndex = -1;
        modesPart.endlessGateThreshold = 0;
    }
    if (worldPart.gameMode != ModeChallenge) modesPart.challenge = {};
    if (worldPart.gameMode != ModeGauntlet) {
        modesPart.gauntletDef.reset();
        modesPart.gauntletLevelIndex = 0;
    }
    if (worldPart.gameMode != ModeRoguelike) {
        // A fight handed over, or the one in force, belongs to the roguelike alone.
        modesPart.pendingRogueEncounter.reset();
        modesPart.rogueEncounterInForce.reset();
        modesPart.rogue.encounterCfg.reset();
    }
    if (worldPart.gameMode != ModeDaily) modesPart.pendingDailyConfig.reset();
    if (worldPart.gameMode != ModeSynesthesia) modesPart.synesthesiaCfg = {};
    if (worldPart.gameMode != ModeEndless) {
        modesPart.pendingEndlessSnapshot.reset();
        // -1 means no saved run is waiting, as distinct from 0, a saved run without towers.
        modesPart.pendingEndlessSnapshotTowers = -1;
    }
}

// Copies the level and waves and resets every other custom setting. The level's metadata and
// puzzle limits therefore have to be set after this call, or they are wiped.
void Scene::SetCustomLevel(const LevelDef& level, const std::vector<WaveDef>& w) {
    modesPart.custom.def = level;
    modesPart.custom.waves = w;
    modesPart.custom.hasDef = true;
    modesPart.custom.id.clear();
    worldPart.rules.customEndless = false;
    modesPart.custom.speedMult = 0;
    modesPart.custom.bossFreq = 0;
    modesPart.custom.enabledEnemies.clear();
    modesPart.custom.diffScore = 0;
    modesPart.custom.baseWaveCount = 0;
    modesPart.custom.xpAwarded = 0;
    modesPart.custom.allowedTowers.clear();
    modesPart.custom.maxUpgrade = -1;
    modesPart.custom.maxSkillTier = -1;
    modesPart.custom.allowedSkills.clear();
}

void Scene::SetCustomLevelMeta(std::string_view id, int64_t diffScore, bool endless, double speedMult, int64_t bossFreq,
                               const std::vector<std::string>& enabledEnemies, int64_t baseWaveCount) {
    // Copies the characters, so the caller's view need not outlive the call.
    modesPart.custom.id.assign(id);
    modesPart.custom.diffScore = diffScore;
    worldPart.rules.customEndless = endless;
    modesPart.custom.speedMult = speedMult;
    modesPart.custom.bossFreq = bossFreq;
    modesPart.custom.enabledEnemies = enabledEnemies;
    modesPart.custom.baseWaveCount = baseWaveCount;
}

void Scene::SetCustomPuzzleMeta(const std::vector<std::string>& allowedTowers, int64_t maxUpgrade, int64_t maxSkillTier,
                                const std::map<std::string, std::vector<std::string>, std::less<>>& allowedSkills) {
    modesPart.custom.allowedTowers = allowedTowers;
    modesPart.custom.maxUpgrade = maxUpgrade;
    modesPart.custom.maxSkillTier = maxSkillTier;
    modesPart.custom.allowedSkills = allowedSkills;
}

void Scene::SetAudio(AudioPlayer* player) {
    hostPart.audio = player;
    // Null when the player is null or does not offer priority sounds. Otherwise it is the same
    // object seen through a second interface, so both pointers change together.
    hostPart.priorityAudio = dynamic_cast<prioritySoundPlayer*>(player);
    hostPart.audioReadersReady = true;
}

// Looks for the optional interfaces on one save manager; each pointer is null when the manager
// lacks that interface.
void preparePresentationReader(sceneHostServices& host) {
    SaveManager* manager = host.saveManager;
    host.presetReader = dynamic_cast<presentationPresetSource*>(manager);
    host.laneReader = dynamic_cast<laneStyleReader*>(manager);
    host.phonePreviewReader = dynamic_cast<phonePlacementPreviewSetting*>(manager);
    host.unlockedTowers = dynamic_cast<unlockedTowerReader*>(manager);
    // Set even when nothing was found, so the lazy callers do not repeat the search.
    host.presetReaderReady = true;
}

void useSaveManager(sceneHostServices& host, SaveManager* manager) {
    // Stored first, because the readers are derived from it.
    host.saveManager = manager;
    preparePresentationReader(host);
}

void Scene::preparePresentationReader() {
    gameplay::preparePresentationReader(hostPart);
    // The world holds its own copy of this pointer, which has to be renewed whenever the host's
    // reader changes.
    worldPart.numberRules.presets = hostPart.presetReader;
}

int64_t Scene::presentationPreset() {
    if (!hostPart.presetReaderReady) preparePresentationReader();
    // Without a reader the preset is 0.
    return hostPart.presetReader != nullptr ? hostPart.presetReader->GetPresentationPreset() : 0;
}

bool Scene::laneStyle() {
    if (!hostPart.presetReaderReady) preparePresentationReader();
    return hostPart.laneReader != nullptr && hostPart.laneReader->GetLaneStyle() == 1;
}

void Scene::SetSaveManager(SaveManager* manager) {
    useSaveManager(hostPart, manager);
    // The profile's photosensitive choice calms the UI's glows and surfaces too.
    if (manager != nullptr) ui::SetReducedMotion(manager->IsPhotosensitiveMode());
    worldPart.numberRules.settings = manager;
    worldPart.numberRules.presets = hostPart.presetReader;
}

void Scene::SetSceneSetter(SceneSetter* host) { hostPart.game = host; }

void Scene::SetMultiplayerConn(std::shared_ptr<Conn> conn, bool host, int64_t seed, int64_t localSeat) {
    // The raw overload clears the stored owner, so ownership is handed over only afterwards. Until
    // then the parameter keeps the connection alive.
    SetMultiplayerConn(conn.get(), host, seed, localSeat);
    modesPart.mp.connOwner = std::move(conn);
}

// Borrows the connection, so the caller must keep it alive. A null one marks the world as not
// networked. Match kind, bot difficulty and profiles are reset, so they have to be set after this
// call.
void Scene::SetMultiplayerConn(Conn* conn, bool host, int64_t seed, int64_t localSeat) {
    modesPart.mp.connOwner.reset();
    modesPart.mp.conn = conn;
    modesPart.mp.isHost = host;
    worldPart.networked = conn != nullptr;
    worldPart.networkHost = host;
    modesPart.mp.seed = seed;
    modesPart.localPlayerID = localSeat;
    modesPart.mp.matchKind = 0;
    modesPart.mp.versusBotDifficulty = 0;
    modesPart.mp.profilesConfigured = false;
    modesPart.mp.profiles.reset();
    modesPart.mp.encounterSerial = 0;
    modesPart.mp.preserveConnection = false;
    // A new connection starts its co-op session afresh, named after its seed.
    coopRoom(*this).network() = {};
    // The seed is written as 16 hexadecimal digits: 5 gives "duet-0000000000000005". The unsigned
    // cast lets a negative seed print as its two's complement, so -1 becomes sixteen f's.
    modesPart.mp.coopSessionID = Sprintf("duet-%016x", uint64_t(seed));
}

const Tower* Scene::TakeFrameHover(double x, double y, bool modal) {
    towerRef& hovered = inputRun().sel.hoveredTower;
    // Cleared before anything else, so a modal screen or a miss leaves no hover from the frame
    // before.
    hovered = {};
    if (modal) return nullptr;
    for (Tower* t : worldPart.towers) {
        const data::TowerDef* d = towerDef(t);
        if (d == nullptr) continue;
        const double dx = t->Pos.X - x, dy = t->Pos.Y - y;
        // Compares squares to avoid a root, and the edge itself does not count: with Size 20, a
        // point 12 and 16 away gives 144 + 256 = 400, which is not below 400. Where towers
        // overlap, the first in the list wins.
        if (dx * dx + dy * dy < d->Size * d->Size) {
            hovered = t;
            break;
        }
    }
    return hovered.get();
}

void Scene::SetMultiplayerProfiles(const std::array<multiplayer::ProfileSnapshot, 2>& p) { setMultiplayerProfiles(*this, p); }

// The result depends on the order of the calls as well as the values, so adding, removing or
// moving a field changes every checksum. Two sums compare only when both sides mix the same fields
// in the same order.
uint64_t Scene::StateChecksum() const {
    // FNV-1a over what a later tick reads: the generator, the wave manager,
    // and the enemies, towers and projectiles with their working figures.
    // Records are mixed by value, never by address.
    uint64_t h = 1469598103934665603ULL;
    auto mix = [&](uint64_t v) {
        // Takes the bytes from the lowest up by shifting, so the machine's byte order has no
        // influence.
        for (int i = 0; i < 8; ++i) {
            h ^= (v >> (8 * i)) & 0xff;
            h *= 1099511628211ULL;
        }
    };
    auto mixD = [&](double d) {
        uint64_t b;
        static_assert(sizeof b == sizeof d);
        // Uses the exact bits, so a difference in the last place shows, and 0.0 and -0.0 count as
        // different.
        std::memcpy(&b, &d, sizeof b);
        mix(b);
    };
    auto mixV = [&](geom::Vec2 v) { mixD(v.X), mixD(v.Y); };
    // Any field of the Reprise's field lists: numbers, flags and kinds by
    // value, points by their coordinates, texts by their bytes, fixed
    // arrays element by element; records and references are left out.
    auto mixField = [&](const auto& self, const auto& v) -> void {
        using T = std::remove_cvref_t<decltype(v)>;
        if constexpr (std::is_same_v<T, double> || std::is_same_v<T, float>) {
            mixD(double(v));
        } else if constexpr (std::is_arithmetic_v<T> || std::is_enum_v<T>) {
            mix(uint64_t(v));
        } else if constexpr (std::is_same_v<T, geom::Vec2>) {
            mixV(v);
        } else if constexpr (std::is_convertible_v<const T&, std::string_view>) {
            for (char c : std::string_view(v)) mix(uint64_t(uint8_t(c)));
            // A zero closes each text; without it "ab" then "c" would mix the same bytes as "a"
            // then "bc".
            mix(0);
        } else if constexpr (requires { std::tuple_size<T>::value; v[0]; }) {
            for (const auto& x : v) self(self, x);
        }
    };
    auto mixRef = [&](const EnemyRef& r) {
        // The live flag goes in first, and the position is read only behind it, so a lapsed target
        // is never followed.
        mix(r.Live());
        if (r.Live()) mixV(r.E->Pos);
    };
    mix(uint64_t(shellPart.state));
    mix(worldPart.replayTick);
    mix(uint64_t(worldPart.currency));
    mix(uint64_t(worldPart.lives));
    mix(uint64_t(worldPart.score));
    worldPart.simRNG.VisitState(mix);
    mix(uint64_t(wavesPart.waveMgr.WaveNumber));
    mixD(wavesPart.waveMgr.NextWaveTimer), mixD(wavesPart.waveMgr.cooldownMax);
    mix(uint64_t(wavesPart.waveMgr.activeCount)), mix(wavesPart.waveMgr.isActive), mix(wavesPart.waveMgr.pendingWaveClear);
    // Bounded by both the count and the list's size, so entries beyond the active ones stay out
    // and a larger count cannot read past the end.
    for (int64_t i = 0; i < wavesPart.waveMgr.activeCount && i < int64_t(wavesPart.waveMgr.active.size()); ++i) {
        const activeWave& w = wavesPart.waveMgr.active[size_t(i)];
        mix(uint64_t(w.WaveNum)), mixD(w.Elapsed), mix(w.Done);
        for (const spawnState& sp : w.Spawns) mix(uint64_t(sp.Count)), mixD(sp.Timer);
    }
    // The length goes in before the records, so a record moving from one list to the next cannot
    // pass unnoticed.
    mix(uint64_t(worldPart.enemies.size()));
    for (const Enemy* e : worldPart.enemies) {
        mixV(e->Pos), mixD(e->HP), mixD(e->MaxHP), mix(e->Dead);
        mix(uint64_t(e->PathID)), mix(uint64_t(e->PathIndex)), mixD(e->PathProgress);
        mixD(e->Shield), mixD(e->Armor), mixD(e->SlowAmount), mixD(e->SlowTimer);
        mixD(e->PoisonDamage), mixD(e->PoisonTimer), mixD(e->BurnDamage), mixD(e->BurnTimer);
        mixD(e->MarkedTimer), mixD(e->SpeedMult);
#define HW_CHECKSUM_FIELD(f) mixField(mixField, e->f);
        // The list macro applies the helper to each of its fields, so a field added there joins
        // the checksum without a change here.
        HW_REPRISE_ENEMY_FIELDS(HW_CHECKSUM_FIELD)
#undef HW_CHECKSUM_FIELD
    }
    mix(uint64_t(worldPart.towers.size()));
    for (const Tower* t : worldPart.towers) {
        mixV(t->Pos), mix(uint64_t(t->Level)), mix(uint64_t(t->ActiveMode));
        mixD(t->Damage), mixD(t->Range), mixD(t->FireRate), mixD(t->CoolDown), mixD(t->Rotation);
        mixD(t->TotalDamage), mix(uint64_t(t->TotalKills));
        mix(uint64_t(t->Pierce)), mix(uint64_t(t->ChainCount)), mixD(t->CritChance);
        mixRef(t->Target);
#define HW_CHECKSUM_FIELD(f) mixField(mixField, t->f);
        HW_REPRISE_TOWER_FIELDS(HW_CHECKSUM_FIELD)
#undef HW_CHECKSUM_FIELD
    }
    mix(uint64_t(worldPart.projectiles.size()));
    for (const Projectile* p : worldPart.projectiles) {
        mixV(p->Pos), mixV(p->Vel), mixD(p->Damage), mix(p->Active);
        mixD(p->Angle), mixD(p->Speed), mixD(p->FlightTime), mix(uint64_t(p->Pierce)), mix(uint64_t(p->ChainCount));
        mixD(p->SplashRadius), mixD(p->CritChance), mix(p->Homing);
        mixRef(p->Target);
    }
    mix(uint64_t(worldPart.poisonClouds.size()));
    for (const PoisonCloud* c : worldPart.poisonClouds) {
        mixV(c->Pos), mixD(c->Radius), mixD(c->PoisonDamage), mixD(c->PoisonDur), mixD(c->Duration);
        mixD(c->TickTimer), mixD(c->SlowAmount), mixD(c->SlowDuration), mix(c->IsBurning), mixD(c->BurnDPS);
    }
    mix(uint64_t(wavesPart.waveMgr.earlyBonus)), mix(wavesPart.waveMgr.AutoSend);
    mix(wavesPart.alerts.flyingShown);  // the build roster reads it
    mixD(presentationPart.hitstopTimer), mix(wavesPart.bossEntrance), mixD(wavesPart.bossEntranceTimer);
    // Only whether a boss is present is mixed, since its address would differ between processes.
    mix(worldPart.bossActive != nullptr), mix(worldPart.bossPendingEnemy != nullptr);
    mixD(worldPart.shake.OffsetX), mixD(worldPart.shake.OffsetY);
    mixD(endRun().endScreen.victoryAngle);
    return h;
}

void Scene::handleInput() {
    worldPart.traceStep("handleInput");
    // A touch control took this frame's touches, or a long press shows its
    // tooltip; a decided match, or the opponent's view in front of this arena,
    // leaves the arena's keys alone too. A build-panel touch skipped here ends,
    // so its later release picks nothing.
    if (inputRun().phone.touchesConsumed || inputRun().longPress.active ||
        (worldPart.gameMode == ModeVersus && (versusPart.competitive().result != 0 || versusPart.inputBlocked()))) {
        inputRun().sel.panelTouch.touchActive = inputRun().sel.panelTouch.dragging = false;
        return;
    }
    // Read once per call, so the panel and the dispatcher judge the same input and layout.
    const inputSnapshot in = readInputSnapshot(*this, hostPart.input);
    // The tablet's build panel takes its touches before the dispatcher.
    if (updateTabletTowerPanelTouch(*this, hostPart.input, in.layout)) return;
    dispatchPlayerInput(*this, in);
}

// The hub's launch settings for the next entry.
void Scene::SetChallenge(std::string_view id) {
    // The look-up applies the challenge's copy record.
    modesPart.challenge.def = data::GetChallenge(id);
}

void Scene::SetRogueEncounter(const rogue::RogueEncounterConfig& cfg) {
    // Copies the configuration, but the pointers inside it still lead to the caller's run, which
    // must outlive the fight.
    modesPart.pendingRogueEncounter = std::make_shared<rogue::RogueEncounterConfig>(cfg);
}

void Scene::SetPendingEndlessSnapshot(const save::EndlessSaveData& run) {
    modesPart.pendingEndlessSnapshot = run;
    // The capacity plan makes room for every saved tower.
    modesPart.pendingEndlessSnapshotTowers = run.Towers ? int64_t(run.Towers->size()) : 0;
}

void Scene::SetDailyConfig(const data::DailyTrialConfig& day) { modesPart.pendingDailyConfig = day; }

void Scene::SetSynesthesiaConfig(const LevelDef& level, const std::vector<WaveDef>& waves,
                                 std::shared_ptr<const std::vector<std::byte>> song) {
    modesPart.synesthesiaCfg.level = level;
    modesPart.synesthesiaCfg.waves = waves;
    // The song's bytes are shared, not copied, while the level and waves above are the scene's own
    // copies.
    modesPart.synesthesiaCfg.song = std::move(song);
    modesPart.synesthesiaCfg.set = true;
}

void Scene::SetSynesthesiaSong(std::shared_ptr<const std::vector<std::byte>> pcm, std::vector<musicSample> timeline) {
    modesPart.synesthesiaCfg.pcm = std::move(pcm);
    // The timeline is moved into shared read-only storage, so later holders can keep it without
    // copying the samples.
    modesPart.synesthesiaCfg.timeline = std::make_shared<const std::vector<musicSample>>(std::move(timeline));
}

void launchSongLevel(Scene& s, songLaunch song) {
    // The mode goes first so that leftovers of other modes are cleared before the song's settings
    // arrive. The launch was taken by value, which lets its buffers be moved on below.
    s.SetMode(ModeSynesthesia);
    s.SetLevel(1);
    s.SetSynesthesiaConfig(song.level, song.waves, std::move(song.file));
    s.SetSynesthesiaSong(std::move(song.pcm), std::move(song.timeline));
}

}  // namespace hw::gameplay
