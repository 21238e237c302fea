/*
 * Declares the interface a flying boss implements, the distance scale, and the updates that move
 * the boss once per time step. The caller passes the elapsed time and a target; an update writes
 * position, facing and phase back through the setters and returns what the caller must react to.
 * Since the flyer holds all the progress, its values must persist from one step to the next.
 */
#pragma once

// The flight rules of the flying bosses. They see the boss only through
// BossFlyer and measure every distance through the caller's scale.

#include <cstdint>

#include "internal/geom/vec2.hpp"

namespace hw::bossai {

// The flight state of a flying boss.
class BossFlyer {
public:
    virtual ~BossFlyer() = default;
    virtual bool GetBossDiveActive() const = 0;
    virtual double GetBossDiveReturnX() const = 0;
    virtual double GetBossDiveReturnY() const = 0;
    // Seconds left in the dive, counting down; the dive ends at zero or below.
    virtual double GetBossDiveTimer() const = 0;
    // Zero or less makes the next orbit step set up radius and angle anew.
    virtual double GetBossOrbitRadius() const = 0;
    virtual bool GetBossSplitExpanding() const = 0;
    virtual double GetBossSplitTargetX() const = 0;
    virtual double GetBossSplitTargetY() const = 0;
    // A running count of chosen goals, of which only the parity matters.
    virtual double GetFlightDartSide() const = 0;
    virtual double GetFlightFacingAngle() const = 0;
    virtual double GetFlightGoalTimer() const = 0;
    virtual double GetFlightGoalX() const = 0;
    virtual double GetFlightGoalY() const = 0;
    virtual bool GetFlightHasGoal() const = 0;
    virtual double GetFlightPatternTime() const = 0;
    virtual bool GetInvulnerable() const = 0;
    virtual geom::Vec2 GetPos() const = 0;
    virtual double GetSpeed() const = 0;
    virtual void SetBossDiveActive(bool v) = 0;
    virtual void SetBossDiveReturnX(double v) = 0;
    virtual void SetBossDiveReturnY(double v) = 0;
    virtual void SetBossDiveTimer(double v) = 0;
    virtual void SetBossOrbitRadius(double v) = 0;
    virtual void SetBossSplitExpanding(bool v) = 0;
    virtual void SetFlightDartSide(double v) = 0;
    virtual void SetFlightFacingAngle(double v) = 0;
    virtual void SetFlightGoalTimer(double v) = 0;
    virtual void SetFlightGoalX(double v) = 0;
    virtual void SetFlightGoalY(double v) = 0;
    virtual void SetFlightHasGoal(bool v) = 0;
    virtual void SetFlightPatternTime(double v) = 0;
    virtual void SetInvulnerable(bool v) = 0;
    virtual void SetPos(geom::Vec2 v) = 0;
};

// Maps a battlefield distance to the current world scale.
using ScaleFunc = double (*)(void* ctx, double d);
// Without a function, distances pass through unchanged. The context is borrowed and must stay
// valid while the scale is used.
struct Scale {
    ScaleFunc fn = nullptr;
    void* ctx = nullptr;
    double operator()(double d) const { return fn != nullptr ? fn(ctx, d) : d; }
};

// At most one flag is set per step; none means ordinary flight or the dive's return leg.
struct StormWingResult {
    bool Arrived = false;
    bool Plunging = false;
    bool DiveEnded = false;
};

void smoothFacing(BossFlyer& f, double target, double dt);
// Runs an active dive itself, so a caller needs no separate dive call.
StormWingResult UpdateStormWingFlight(BossFlyer& f, Scale scale, double tx, double ty, double dt);
StormWingResult UpdateStormWingDive(BossFlyer& f, double tx, double ty, double dt);
// True only on the step that reaches the target; w and h matter only to the expansion.
bool UpdateDreadSwarmFlight(BossFlyer& f, Scale scale, double tx, double ty, double dt, double w, double h);
bool UpdateDreadSwarmExpand(BossFlyer& f, Scale scale, double dt, double w, double h);

}  // namespace hw::bossai
