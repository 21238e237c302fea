#pragma once

// The hub's live tower preview: the selected tower (with the partner its kind
// needs) fights a stream of generated enemies on one straight route inside a
// rectangle of the hub's screen. It keeps its own World and runs a reduced
// tower loop, borrowing target choice, the drone and sentinel updates and the
// projectile flight from the encounter. It has no end: no waves, lives stay
// 999 and currency 0.

#include <cstdint>
#include <string>
#include <string_view>

#include "internal/data/ids.hpp"
#include "internal/scenes/gameplay/world/rand.hpp"
#include "internal/scenes/gameplay/world/state.hpp"
#include "internal/scenes/gameplay/world/world.hpp"
#include "internal/scenes/gameplay/parts/visual_outlet.hpp"

namespace hw::gameplay {

class towerEffectSink;

struct DemoBounds {
    double X = 0, Y = 0, W = 0, H = 0;
    bool operator==(const DemoBounds&) const = default;
};

struct demoState {
    data::TowerID towerID;
    double spawnTimer = 0;
    bool initialized = false;
    DemoBounds bounds;
};

// The preview's game mode and its name.
inline constexpr GameMode demoGameMode = ModeTowerPreview;
inline constexpr std::string_view demoModeName = "demo";

class TowerPreview {
public:
    // The clock seeds the visual generator at every rebuild (wall-clock
    // nanoseconds by default; tests give a fixed one).
    using clockFn = int64_t (*)();
    explicit TowerPreview(clockFn clock = nullptr);
    ~TowerPreview();
    TowerPreview(const TowerPreview&) = delete;
    TowerPreview& operator=(const TowerPreview&) = delete;

    // Explosions and muzzle flashes go to the sink; none shows nothing. The
    // preview keeps its own damage numbers. Hits that the borrowed
    // projectile code accumulates are never flushed here, as in the encounter
    // they flush on the enemy update the preview does not run.
    void setEffects(towerEffectSink* fx);

    void SetupDemo(std::string_view tower, double x, double y, double w, double h);
    void InitDemo();
    void UpdateDemo(double dt);
    void SetDemoTower(std::string_view tower);

    const demoState& demo() const { return demo_; }
    const World& world() const { return w_; }
    const combatMarks& marks() const { return marks_; }
    World& worldForTests() { return w_; }
    // The generator of every visual draw: jitter, splash spacing, particles.
    Rand& visualRNG() { return visualRNG_; }
    GameMode mode() const { return w_.gameMode; }
    // Geometry of the current bounds.
    double routeY() const { return demo_.bounds.Y + 0.65 * demo_.bounds.H; }
    double centreX() const { return demo_.bounds.X + 0.5 * demo_.bounds.W; }
    double towerRowY() const { return routeY() - 80; }

private:
    void placeDemoTower();
    void spawnDemoEnemy();
    void fireDemoProjectile(Tower* t, Enemy* e);
    Tower* placeOne(std::string_view id, double x, double y);
    void stepEnemies(double dt);
    void compactEnemies();
    void stepTower(Tower* t, double dt);
    bool keepOrChooseTarget(Tower* t, double rangeSq);
    double musicFactor(Tower* t) const;
    // tint: the number's colour; none keeps the encounter's white.
    void emitDamage(const Enemy* e, bool armored, double value, const data::Color* tint = nullptr);
    void explode(geom::Vec2 at, int64_t n, data::Color c);
    void stepTesla(Tower* t, double dt);
    void stepTempo(Tower* t, double dt);
    void releaseTowers();
    void releaseCombat();

    World w_;
    combatMarks marks_;
    demoState demo_;
    Rand visualRNG_;
    clockFn clock_;
    towerEffectSink* fx_ = nullptr;
    std::vector<Tower*> owned_;   // the preview's own tower records
    std::vector<Tower*> pulseStore_;  // the tempo's pulse window
};

}  // namespace hw::gameplay
