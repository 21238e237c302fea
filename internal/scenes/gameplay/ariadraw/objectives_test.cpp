/*
 * Runs a table of encounters through overlayObjectiveLines and compares the lines it returns, then
 * checks countApproachSides alone on a corner start. The cases cover the choice of primary line
 * and hint, the three kinds of goal, and the modes and overlay ids that must give no lines.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "internal/data/levels.hpp"
#include "internal/geom/vec2.hpp"
#include "internal/scenes/gameplay/ariadraw/objectives.hpp"

namespace hw::gameplay::ariadraw {
namespace {

TEST(AriaObjectives, LinesFromTheEncounterShape) {
    using geom::Vec2;
    // The single core sits in the middle of the default 1920 x 1080 screen, so it passes the
    // central test. The pair of cores never reaches that test as central, since it asks for
    // exactly one.
    const std::vector<Vec2> centre{{960, 540}}, two{{400, 300}, {1500, 800}};
    // Routes entering from the left, right, top and bottom of the game area.
    const std::vector<std::vector<Vec2>> four{{{310, 500}}, {{1890, 500}}, {{900, 80}}, {{900, 1050}}};
    const std::vector<std::vector<Vec2>> pair{{{310, 500}}, {{1890, 500}}};
    const std::vector<data::Hazard> emp{data::Hazard{data::HazardType::EMPZone, 900, 500, 80}};
    // The spans only borrow the vectors above, so those must outlive the table. An empty want
    // means that no lines at all are expected.
    struct Case {
        const char* name;
        std::span<const Vec2> cores;
        std::span<const std::vector<Vec2>> routes;
        std::span<const data::Hazard> hazards;
        int64_t mode;
        std::string_view id;
        std::vector<std::string> want;
    };
    const Case cases[] = {
        {"central core, four sides", centre, four, {}, 0, "intro_3",
         {"EXPECT PRESSURE FROM ALL SIDES", "BUILD FOR 360 DEGREE COVERAGE", "SURVIVE 20 WAVES"}},
        {"an EMP field takes the hint", centre, four, emp, 0, "",
         {"EXPECT PRESSURE FROM ALL SIDES", "KEEP TOWERS CLEAR OF EMP FIELDS", "SURVIVE 20 WAVES"}},
        {"one core, two lanes", centre, pair, {}, 0, "boss_x", {"SPLIT COVERAGE ACROSS TWO LANES", "SURVIVE 20 WAVES"}},
        {"two cores, four sides, endless", two, four, {}, 1, "",
         {"HOLD BOTH CORES", "PRESSURE WILL HIT MORE THAN ONE FRONT", "SURVIVE AS LONG AS POSSIBLE"}},
        {"daily", centre, pair, {}, 2, "", {"SPLIT COVERAGE ACROSS TWO LANES", "COMPLETE THE DAILY TRIAL"}},
        {"tutorial challenge shows them", centre, pair, {}, 13, "",
         {"SPLIT COVERAGE ACROSS TWO LANES", "SURVIVE 20 WAVES"}},
        {"tutorial mode", centre, pair, {}, 5, "", {}},
        {"a tutorial transmission", centre, pair, {}, 0, "tutorial_place", {}},
        {"a showcase transmission", centre, pair, {}, 0, "ts_pulse", {}},
    };
    // One store serves all cases in turn, so text left in a row by an earlier case would show up
    // if a later one returned too many rows or failed to overwrite them.
    ariaObjectives store;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        objectiveInputs in;
        in.cores = c.cores, in.routes = c.routes, in.hazards = c.hazards, in.gameMode = c.mode, in.overlayID = c.id;
        // The count stays the same throughout, so the first case builds the wave goal and later
        // ones reuse it.
        in.waveCount = 20;
        const auto lines = overlayObjectiveLines(store, in);
        // Stops the test on a wrong number of lines, before the loop could index past the end of
        // want.
        ASSERT_EQ(lines.size(), c.want.size());
        for (size_t i = 0; i < lines.size(); ++i) EXPECT_EQ(lines[i], c.want[i]);
    }
    // A corner counts once, for its left side; a route without points is no side.
    const std::vector<std::vector<Vec2>> corner{{{300, 70}}, {}};
    // X 300 is within 440 and sets the left flag; the top test, which Y 70 would also pass, is
    // then never reached.
    EXPECT_EQ(countApproachSides(corner, 300, 70, 1600, 990), 1);
}

}  // namespace
}  // namespace hw::gameplay::ariadraw
