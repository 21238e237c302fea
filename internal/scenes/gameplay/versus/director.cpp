/*
 * Lets the versus director act on live scenes without knowing them. The director calls rootView
 * for match-wide facts, messages and hints, and gets from its ArenaScene an arenaView through
 * which it reads one arena and casts or spawns there. Both views read the scene afresh on each
 * call; the views hold just pointers and references to scenes. The binding owns the rootView and
 * the director that refers to it, so the rootView must be built first and outlive the director.
 */
#include "internal/scenes/gameplay/versus/director.hpp"

#include <algorithm>
#include <string>

#include "internal/core/log.hpp"
#include "internal/data/enemies.hpp"
#include "internal/data/star_upgrades.hpp"
#include "internal/multiplayer/conn.hpp"
#include "internal/multiplayer/message.hpp"
#include "internal/scenes/gameplay/parts/mode_states.hpp"
#include "internal/scenes/gameplay/waves/director.hpp"
#include "internal/scenes/gameplay/world/world.hpp"
#include "internal/scenes/gameplay/aria/aria.hpp"
#include "internal/scenes/gameplay/world/enemy_admission.hpp"
#include "internal/scenes/gameplay/net/net.hpp"
#include "internal/scenes/gameplay/net/session.hpp"
#include "internal/scenes/gameplay/aria/room.hpp"
#include "internal/scenes/gameplay/versus/room.hpp"
#include "internal/scenes/gameplay/world/combat_effects.hpp"
#include "internal/scenes/gameplay/world/sounds.hpp"

namespace hw::gameplay {

namespace live = versus::live;
namespace mp = multiplayer;

namespace {

void setAriaHint(Scene& s, std::string_view title, std::string_view text, double seconds) {
    ariaRoom(s).showHint(title, text, seconds);
}

}  // namespace

// One arena scene: the root or its opponent child.
class versusDirectorBinding::arenaView final : public live::VersusDirectorArena {
public:
    Scene* s = nullptr;

    int64_t WaveNumber() const override { return shellStepRoom(*s).waves().waveMgr.WaveNumber; }
    // Three conditions must hold together: nothing counted as active, no enemy in the world, and
    // no wave clear still pending. A wave whose last enemy has just died is therefore not yet
    // between waves while its clear is outstanding.
    bool BetweenWaves() const override {
        const waveManager& wm = shellStepRoom(*s).waves().waveMgr;
        return wm.activeCount == 0 && shellStepRoom(*s).world().enemies.empty() && !wm.pendingWaveClear;
    }
    bool HasHostiles() const override { return !shellStepRoom(*s).world().enemies.empty(); }
    double LevelDifficulty() const override { return shellStepRoom(*s).waves().levelDifficulty; }
    size_t RouteCount() const override { return shellStepRoom(*s).world().paths.size(); }
    bool RouteHasPoints(size_t route) const override {
        const auto& paths = shellStepRoom(*s).world().paths;
        return route < paths.size() && !paths[route].empty();
    }
    void CastFermata(std::string_view definition) override {
        // A borrowed ability: no seat's own slots, cooldowns or charges move.
        ARIAAbility slot;
        slot.Type = data::ARIAAbilityType::Fermata;
        slot.Def = data::GetStarUpgrade(definition);
        // An unknown definition casts nothing, and the caller is not told.
        if (slot.Def == nullptr) return;
        activateEMPBurst(*s, slot);
    }
    // All or nothing: the definition, the routes and the room for the whole group are settled
    // before the first enemy is made, so false means that nothing was spawned. A plan with routes
    // {0, 2, 0} reserves three places and puts two enemies on route 0.
    bool SpawnRush(const live::VersusRushSpawn& plan) override {
        World& w = shellStepRoom(*s).world();
        const data::EnemyDef* def = data::GetEnemy(plan.EnemyID);
        if (def == nullptr || plan.Routes.empty()) return false;
        for (size_t r : plan.Routes)
            if (r >= w.paths.size() || w.paths[r].empty()) return false;
        auto [adm, ok] = w.reserveEnemyAdmissionForDef(int64_t(plan.Routes.size()), admitToEnemies, def);
        if (!ok) return false;
        const Modifier& mods = shellStepRoom(*s).world().rules.mods;
        for (size_t j = 0; j < plan.Routes.size(); ++j) {
            const size_t route = plan.Routes[j];
            // front() needs a non-empty path, which the check over all routes above has
            // established.
            const geom::Vec2 start = w.paths[route].front();
            Enemy* e = adm.newEnemyWithExactSwarm(def, int64_t(route), start.X, start.Y, plan.HealthMultiplier, mods,
                                                  def->SwarmDroneCount);
            // Multiplied, not assigned, so a speed factor already set during construction is kept:
            // 1.2 with a plan of 1.5 gives 1.8.
            e->SpeedMult *= plan.SpeedMultiplier;
            // Injected pressure: the defender earns nothing from it and the towers' records skip it.
            e->SourceWaveNum = 0;
            e->SuppressCompetitiveRewards = true;
            // Both armor values come straight from the definition, so the plan's health multiplier
            // does not carry over to them.
            e->Armor = def->Armor;
            e->MaxArmor = def->Armor;
            w.commitEnemy(admitToEnemies, e);
            // One ring marks the whole group, at the first route's start. Its size has a floor of
            // 36: a definition of size 10 would give 25 and gets 36, one of size 20 gets 50.
            if (j == 0) spawnSplashRing(w, {255, 38, 176, 255}, start.X, start.Y, std::max(36.0, 2.5 * def->Size));
        }
        w.enemySide.roster.threatIconsDirty = true;
        return true;
    }
    void SetAriaHint(std::string_view title, std::string_view text, double seconds) override {
        setAriaHint(*s, title, text, seconds);
    }
};

// The live root as the director sees it.
class versusDirectorBinding::rootView final : public live::VersusDirectorScene {
public:
    // own stays on the root for good, while other is pointed at the opponent scene by ArenaScene.
    explicit rootView(Scene& root) : root(root) { own.s = &root; }
    Scene& root;
    arenaView own, other;

    bool LiveVersusRoot() const override {
        const World& w = shellStepRoom(root).world();
        return w.gameMode == ModeVersus && !w.versusArenaChild && versusRoom(root).status().paired();
    }
    bool IsHost() const override { return shellStepRoom(root).modes().mp.isHost; }
    int LocalPlayerID() const override { return int(shellStepRoom(root).modes().localPlayerID); }
    int LocalArena() const override { return versusRoom(root).status().arenaID(); }
    bool ResultSet() const override { return versusRoom(root).status().competitive().result != 0; }
    bool RecoveryPending() const override { return multiplayerRecoveryPending(root); }
    // A guest that waits for a full sync counts as away from its host.
    bool Connected() const override {
        const multiplayerState& m = shellStepRoom(root).modes().mp;
        if (m.conn == nullptr || !m.conn->Connected()) return false;
        // The host needs just the open link. A guest without a session is judged by the link alone
        // too.
        return m.isHost || !m.session || !m.session->guestRecovery.Disconnected();
    }
    bool GuestDisconnected() const override {
        const multiplayerState& m = shellStepRoom(root).modes().mp;
        return m.session && m.session->hostRecovery.ClientDisconnected();
    }
    bool FullSyncPending() const override {
        const multiplayerState& m = shellStepRoom(root).modes().mp;
        return m.session && m.session->hostRecovery.FullSyncPending();
    }
    uint64_t MatchTick() const override {
        const versusProductionSession* ses = versusRoom(root).status().session();
        return ses != nullptr ? ses->matchTicks : 0;
    }
    void SetMatchTick(uint64_t tick) override {
        if (versusProductionSession* ses = versusRoom(root).part().production.get()) ses->matchTicks = tick;
    }
    // Returns a pointer to one of the two member views, not a new object, so it is valid no longer
    // than this rootView. An arena number that neither scene carries gives null.
    live::VersusDirectorArena* ArenaScene(int arena) override {
        const sceneVersus& v = versusRoom(root).status();
        if (v.arenaID() == arena) return &own;
        Scene* o = versusRoom(root).part().production ? versusRoom(root).part().production->opponent.get() : nullptr;
        if (o == nullptr || versusRoom(*o).status().arenaID() != arena) return nullptr;
        // Set again on every lookup, so the view follows the session's current opponent scene.
        other.s = o;
        return &other;
    }
    bool StarUpgradeExists(std::string_view id) const override { return data::GetStarUpgrade(id) != nullptr; }
    bool EnemyDefinitionExists(std::string_view id) const override { return data::GetEnemy(id) != nullptr; }
    bool Send(uint8_t type, uint8_t sender, std::string payload) override {
        Conn* c = shellStepRoom(root).modes().mp.conn;
        // False means that no message was handed to the connection; true says nothing about its
        // arrival.
        if (c == nullptr || !c->Connected()) return false;
        c->Send(mp::Message{mp::MsgType(type), sender, std::vector<uint8_t>(payload.begin(), payload.end())});
        return true;
    }
    void SetAriaHint(std::string_view title, std::string_view text, double seconds) override {
        setAriaHint(root, title, text, seconds);
    }
    void RaiseFermataFlash(double seconds) override {
        ariaRoom(root).raiseEmpFlash(seconds);
    }
    void PlaySound(std::string_view name) override {
        // The director names one sound.
        if (name == "aria_fermata") shellStepRoom(root).host().outlet->Sound(soundARIAFermata);
    }
    void Log(std::string line) override { log::Print(line); }
};

// The header declares root before dir, so the view exists when the director takes its reference;
// swapping those members would break this. The constructor's parameter hides the member, hence
// this->root.
versusDirectorBinding::versusDirectorBinding(Scene& root, bool host)
    : root(std::make_unique<rootView>(root)),
      dir(std::make_unique<live::VersusDirector>(*this->root, live::newVersusDirectorState(host))) {}

// Defined here because destroying the unique_ptr needs the complete rootView, which the header
// merely declares.
versusDirectorBinding::~versusDirectorBinding() = default;

void versusDirectorBinding::reset(bool host) {
    // The rootView is kept and the director alone is replaced, so references obtained earlier from
    // director() must not be used after this.
    dir = std::make_unique<live::VersusDirector>(*root, live::newVersusDirectorState(host));
}

}  // namespace hw::gameplay
