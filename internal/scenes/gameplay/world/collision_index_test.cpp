#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "internal/scenes/gameplay/world/collision_index.hpp"
#include "internal/scenes/gameplay/world/tower_workers.hpp"
#include "internal/scenes/gameplay/world/geometry.hpp"
#include "internal/scenes/gameplay/world/rand.hpp"
#include "internal/spatial/grid.hpp"

namespace hw::gameplay {
namespace {

// What the projectile phase did before the index: the grid's cells in order,
// the first candidate within reach that the shot may hit.
int gridWalk(const spatial::SpatialGrid& g, std::vector<int>& buf, const std::vector<enemyProbe>& probes, double x,
             double y, double query, double shot, bool (*hits)(const void*, int)) {
    for (int idx : g.QueryRadius(buf, x, y, query)) {
        if (idx < 0 || size_t(idx) >= probes.size()) continue;
        const enemyProbe& q = probes[size_t(idx)];
        const double r = q.Size + shot;
        if (!(r * r > dist2({x, y}, {q.X, q.Y}))) continue;
        if (!hits(nullptr, idx)) continue;
        return idx;
    }
    return -1;
}

bool everyThirdMissed(const void*, int i) { return i % 3 != 1; }

// Crowds where the grid's wide cells hold many candidates, enemies that moved
// after the grid was built, one huge enemy, ones without a definition and
// off the canvas, and entities the grid holds past the probes: the index
// finds the enemy the grid walk finds, for every shot.
TEST(ProjectileCollisionIndex, FindsWhatTheGridWalkFinds) {
    struct row {
        const char* name;
        int enemies;
        double spread;  // how far enemies move after the grid is built
        bool giant;
    };
    const row rows[] = {{"crowd", 3000, 0, false}, {"moved", 3000, 40, false}, {"giant", 800, 5, true}};
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        Rand rng(7);
        spatial::SpatialGrid g = spatial::NewSpatialGridWithCapacity(r.enemies + 16, 1920, 1080, 100);
        std::vector<enemyProbe> probes(size_t(r.enemies));
        for (int i = 0; i < r.enemies; ++i) {
            double x = 300 + 600 * rng.Float64(), y = 400 + 200 * rng.Float64();
            if (i % 97 == 0) x = -80, y = 1200;  // off the canvas: clamped to the edge cells
            g.InsertPrepared(x, y);
            double size = 4 + 12 * rng.Float64();
            if (i % 50 == 3) size = std::numeric_limits<double>::quiet_NaN();
            if (r.giant && i == r.enemies / 2) size = 180;
            probes[size_t(i)] = {x + r.spread * (rng.Float64() - 0.5), y + r.spread * (rng.Float64() - 0.5), size};
        }
        for (int i = 0; i < 10; ++i) g.InsertPrepared(500, 500);  // past the probes
        projectileCollisionIndex index, pieces;
        index.Prepare(probes.size());
        ASSERT_TRUE(index.Build(probes.data(), probes.size()));
        // Placed in ranges out of order, as the workers may, then sorted.
        const size_t n = probes.size(), third = n / 3;
        pieces.Prepare(n);
        pieces.Place(probes.data(), 2 * third, n);
        pieces.Place(probes.data(), 0, third);
        pieces.Place(probes.data(), third, 2 * third);
        ASSERT_TRUE(pieces.Sort(probes.data(), n));
        std::vector<int> buf;
        buf.reserve(size_t(r.enemies + 16));
        int found = 0;
        for (int k = 0; k < 4000; ++k) {
            const double x = 250 + 700 * rng.Float64(), y = 350 + 300 * rng.Float64();
            const double shot = k % 5 == 0 ? 0 : 2 + 8 * rng.Float64();
            const double query = (25 + shot) * (k % 7 == 0 ? 0.6 : 1);
            const int want = gridWalk(g, buf, probes, x, y, query, shot, everyThirdMissed);
            ASSERT_EQ(index.First(g, probes.data(), x, y, query, shot, everyThirdMissed, nullptr), want)
                << "shot " << k << " at " << x << ", " << y;
            ASSERT_EQ(pieces.First(g, probes.data(), x, y, query, shot, everyThirdMissed, nullptr), want)
                << "shot " << k << " at " << x << ", " << y;
            found += want >= 0 ? 1 : 0;
        }
        EXPECT_GT(found, 1000);  // the shots meet enemies, not only empty cells
    }
}

bool anyHit(const void*, int) { return true; }

// The quick answer for shots away from the crowd: a band of enemies placed
// by several slots (one probe without a position, which no distance test
// passes, placed first), sorted, then placed again elsewhere and sorted
// anew. Shots just within reach of the band's edge enemies on every side may
// touch and do; shots just beyond touch nothing, as the grid walk says.
TEST(ProjectileCollisionIndex, ShotsAwayFromTheCrowdTouchNothing) {
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    std::vector<enemyProbe> probes;
    for (int i = 0; i < 60; ++i) probes.push_back({-500, -500, 10});  // the first sort's, far off
    projectileCollisionIndex index;
    index.Prepare(probes.size());
    ASSERT_TRUE(index.Build(probes.data(), probes.size()));
    // The band: x 400 to 800, y 500 to 560; the edge enemies' sizes differ.
    probes[0] = {nan, nan, 10};
    for (int i = 1; i < 60; ++i) probes[size_t(i)] = {400 + 400 * double(i % 10) / 9, 500 + 60 * double(i / 10) / 5, 6};
    probes[9] = {800, 500, 12};
    const size_t n = probes.size();
    index.Place(probes.data(), 40, n, 2);
    index.Place(probes.data(), 0, 20, 0);
    index.Place(probes.data(), 20, 40, 3);
    ASSERT_TRUE(index.Sort(probes.data(), n));
    spatial::SpatialGrid g = spatial::NewSpatialGridWithCapacity(int(n), 1920, 1080, 100);
    for (const enemyProbe& q : probes) g.InsertPrepared(std::isnan(q.X) ? 0 : q.X, std::isnan(q.Y) ? 0 : q.Y);
    std::vector<int> buf;
    const double shot = 4;
    struct side {
        const char* name;
        double x, y, dx, dy, reach;  // an edge enemy, the way out of the band, its size plus the shot's
    };
    const double mid = 400 + 400.0 * 4 / 9;  // a column of the band
    const side sides[] = {{"left", 400, 524, -1, 0, 10},  {"right", 800, 500, 1, 0, 16},
                          {"top", mid, 500, 0, -1, 10},   {"bottom", mid, 560, 0, 1, 10},
                          {"corner", 800, 500, 0.6, -0.8, 16}};
    for (const side& c : sides) {
        SCOPED_TRACE(c.name);
        for (double d : {c.reach - 0.5, c.reach + 40}) {
            const double x = c.x + c.dx * d, y = c.y + c.dy * d;
            const int want = gridWalk(g, buf, probes, x, y, 25 + shot, shot, anyHit);
            EXPECT_EQ(index.First(g, probes.data(), x, y, 25 + shot, shot, anyHit, nullptr), want) << d;
            if (d < c.reach) {
                EXPECT_GE(want, 0) << d;
                EXPECT_TRUE(index.MayTouch(x, y, shot)) << d;
            } else {
                EXPECT_EQ(want, -1) << d;
                EXPECT_FALSE(index.MayTouch(x, y, shot)) << d;
            }
        }
    }
    // No probe placed: nothing to touch anywhere.
    projectileCollisionIndex none;
    none.Prepare(1);
    ASSERT_TRUE(none.Sort(probes.data(), 0));
    EXPECT_FALSE(none.MayTouch(600, 530, shot));
}

TEST(ProjectileCollisionIndex, UnpreparedStorageFindsNothing) {
    std::vector<enemyProbe> probes(4, enemyProbe{100, 100, 10});
    projectileCollisionIndex index;
    EXPECT_FALSE(index.Build(probes.data(), probes.size()));
    EXPECT_FALSE(index.Built());
    index.Prepare(4);
    EXPECT_TRUE(index.Build(probes.data(), probes.size()));
    // Placing past the storage writes nothing, and sorting it finds nothing.
    std::vector<enemyProbe> more(6, enemyProbe{100, 100, 10});
    index.Place(more.data(), 0, more.size());
    EXPECT_FALSE(index.Sort(more.data(), more.size()));
    EXPECT_FALSE(index.Built());
    EXPECT_TRUE(index.Build(probes.data(), probes.size()));
    index.Drop();
    EXPECT_FALSE(index.Built());
}

}  // namespace
}  // namespace hw::gameplay
