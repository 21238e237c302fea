/*
 * Lets the bossai steering code read and write an Enemy through the abstract BossFlyer interface,
 * so that code needs no knowledge of the record itself. Each accessor goes straight to the enemy,
 * which makes a change visible to the mechanics code at once.
 */
#pragma once

// The enemy record seen as a flying boss.

#include "internal/scenes/gameplay/bossai/bossai.hpp"
#include "internal/scenes/gameplay/world/entities.hpp"

namespace hw::gameplay {

// Holds a reference and no state of its own, so it is cheap to build on the stack for one call, as
// boss_flight.cpp does. It must not outlive the enemy.
class enemyBossFlyer final : public bossai::BossFlyer {
public:
    // In the initializer the outer e is the member and the inner one the parameter.
    explicit enemyBossFlyer(Enemy& e) : e(e) {}
    bool GetBossDiveActive() const override { return e.BossDiveActive; }
    double GetBossDiveReturnX() const override { return e.BossDiveReturnX; }
    double GetBossDiveReturnY() const override { return e.BossDiveReturnY; }
    double GetBossDiveTimer() const override { return e.BossDiveTimer; }
    double GetBossOrbitRadius() const override { return e.BossOrbitRadius; }
    bool GetBossSplitExpanding() const override { return e.BossSplitExpanding; }
    double GetBossSplitTargetX() const override { return e.BossSplitTargetX; }
    double GetBossSplitTargetY() const override { return e.BossSplitTargetY; }
    double GetFlightDartSide() const override { return e.FlightDartSide; }
    double GetFlightFacingAngle() const override { return e.FlightFacingAngle; }
    double GetFlightGoalTimer() const override { return e.FlightGoalTimer; }
    double GetFlightGoalX() const override { return e.FlightGoalX; }
    double GetFlightGoalY() const override { return e.FlightGoalY; }
    bool GetFlightHasGoal() const override { return e.FlightHasGoal; }
    double GetFlightPatternTime() const override { return e.FlightPatternTime; }
    bool GetInvulnerable() const override { return e.Invulnerable; }
    geom::Vec2 GetPos() const override { return e.Pos; }
    // Asks the enemy's own method instead of reading a field, unlike the other getters.
    double GetSpeed() const override { return e.GetSpeed(); }
    // Writes the same flag that updateStormWingFlight tests.
    void SetBossDiveActive(bool v) override { e.BossDiveActive = v; }
    void SetBossDiveReturnX(double v) override { e.BossDiveReturnX = v; }
    void SetBossDiveReturnY(double v) override { e.BossDiveReturnY = v; }
    void SetBossDiveTimer(double v) override { e.BossDiveTimer = v; }
    void SetBossOrbitRadius(double v) override { e.BossOrbitRadius = v; }
    void SetBossSplitExpanding(bool v) override { e.BossSplitExpanding = v; }
    void SetFlightDartSide(double v) override { e.FlightDartSide = v; }
    void SetFlightFacingAngle(double v) override { e.FlightFacingAngle = v; }
    void SetFlightGoalTimer(double v) override { e.FlightGoalTimer = v; }
    void SetFlightGoalX(double v) override { e.FlightGoalX = v; }
    void SetFlightGoalY(double v) override { e.FlightGoalY = v; }
    void SetFlightHasGoal(bool v) override { e.FlightHasGoal = v; }
    void SetFlightPatternTime(double v) override { e.FlightPatternTime = v; }
    void SetInvulnerable(bool v) override { e.Invulnerable = v; }
    // Leaves PrevPos alone; code that teleports a boss sets both itself.
    void SetPos(geom::Vec2 v) override { e.Pos = v; }

private:
    // A reference member also rules out assigning one flyer to another.
    Enemy& e;
};

}  // namespace hw::gameplay
