/*
 * Turns the shape of an encounter into at most three capital-letter lines: a primary objective, a
 * hint where one applies, and a goal. overlayObjectiveLines is the entry point: it first turns
 * away the modes and overlay ids that show no lines, then asks the two pickers, in which the first
 * matching test wins. The texts are kept in the caller's ariaObjectives, and the returned span
 * points into it.
 */
#include "internal/scenes/gameplay/ariadraw/objectives.hpp"

#include <charconv>
#include <cmath>

namespace hw::gameplay::ariadraw {

namespace {

constexpr int64_t modeEndless = 1, modeDaily = 2, modeTutorial = 5, modeHeroShowcase = 14;

bool centralCore(const objectiveInputs& in) {
    // No core, or more than one, is never central. On a 1920 x 1080 screen a single core counts
    // from X 780 to 1140 and Y 360 to 720, edges included.
    if (in.cores.size() != 1) return false;
    const geom::Vec2 c = in.cores[0];
    return std::abs(c.X - in.screenW / 2) <= 180 && std::abs(c.Y - in.screenH / 2) <= 180;
}

bool hasEMPField(const objectiveInputs& in) {
    for (const data::Hazard& h : in.hazards)
        if (h.Type == data::HazardType::EMPZone) return true;
    return false;
}

int64_t sides(const objectiveInputs& in) {
    return countApproachSides(in.routes, in.areaX, in.areaY, in.areaW, in.areaH);
}

}  // namespace

int64_t countApproachSides(std::span<const std::vector<geom::Vec2>> routes, double areaX, double areaY, double areaW,
                           double areaH) {
    // A flag per side keeps two routes from one side from counting twice. With the default area a
    // route's first point is left up to X 440, right from 1760, top up to Y 210 and bottom from
    // 920; elsewhere it adds nothing.
    bool seen[4] = {};
    for (const auto& r : routes) {
        if (r.empty()) continue;
        const geom::Vec2 p = r.front();
        // A corner counts for its left or right side only.
        if (p.X <= areaX + 140) seen[0] = true;
        else if (p.X >= areaX + areaW - 140) seen[1] = true;
        else if (p.Y <= areaY + 140) seen[2] = true;
        else if (p.Y >= areaY + areaH - 140) seen[3] = true;
    }
    return int64_t(seen[0]) + seen[1] + seen[2] + seen[3];
}

std::string_view overlayPrimaryObjective(const objectiveInputs& in) {
    const size_t cores = in.cores.size(), routes = in.routes.size();
    if (cores >= 5) return "HOLD ALL FIVE CORES";
    if (cores == 4) return "HOLD ALL FOUR CORES";
    if (cores == 3) return "HOLD ALL THREE CORES";
    if (cores == 2) return "HOLD BOTH CORES";
    // Four sides need at least four routes, so this test has to stand before the next one, which
    // would take those encounters too.
    if (centralCore(in) && sides(in) == 4) return "EXPECT PRESSURE FROM ALL SIDES";
    if (routes >= 4) return "COVER EVERY APPROACH";
    if (routes == 3) return "LOCK DOWN THREE LANES";
    if (routes == 2) return "SPLIT COVERAGE ACROSS TWO LANES";
    return "DEFEND THE CORE";
}

std::string_view overlayTacticalHint(const objectiveInputs& in) {
    if (hasEMPField(in)) return "KEEP TOWERS CLEAR OF EMP FIELDS";
    if (in.cores.size() > 1 && sides(in) == 4) return "PRESSURE WILL HIT MORE THAN ONE FRONT";
    if (centralCore(in) && in.routes.size() >= 4) return "BUILD FOR 360 DEGREE COVERAGE";
    // The empty view means no hint; the caller then leaves the row out and the goal moves up to
    // second place.
    if (in.routes.size() < 3) return {};
    return "RANGE AND COVERAGE MATTER MORE THAN BURST";
}

std::span<const std::string> overlayObjectiveLines(ariaObjectives& out, const objectiveInputs& in) {
    if (in.gameMode == modeTutorial || in.gameMode == modeHeroShowcase || in.missileTutorial || in.showcaseStep != 0)
        return {};
    for (std::string_view p : {"tutorial_", "hs_", "ts_", "upgrade_tut_", "missile_tutorial_"})
        if (in.overlayID.substr(0, p.size()) == p) return {};
    // Counts the rows filled in this call. Rows past n may still hold an earlier call's text, so
    // the returned span stops at n.
    size_t n = 0;
    out.lines[n++].assign(overlayPrimaryObjective(in));
    if (std::string_view hint = overlayTacticalHint(in); !hint.empty()) out.lines[n++].assign(hint);
    if (in.gameMode == modeEndless) {
        out.lines[n++].assign("SURVIVE AS LONG AS POSSIBLE");
    } else if (in.gameMode == modeDaily) {
        out.lines[n++].assign("COMPLETE THE DAILY TRIAL");
    } else {
        if (out.waveGoal.empty() || out.waveCount != in.waveCount) {
            char buf[24];
            // An int64_t takes at most 20 characters, sign included, so 24 always hold it and the
            // conversion cannot run out of room.
            auto [end, ec] = std::to_chars(buf, buf + sizeof buf, in.waveCount);
            out.waveGoal.assign("SURVIVE ");
            out.waveGoal.append(buf, size_t(end - buf));
            out.waveGoal.append(" WAVES");
            out.waveCount = in.waveCount;
        }
        out.lines[n++].assign(out.waveGoal);
    }
    return {out.lines.data(), n};
}

}  // namespace hw::gameplay::ariadraw
