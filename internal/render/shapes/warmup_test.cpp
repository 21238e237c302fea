/*
 * These tests cover the initialiser table, the warm-up list and one rendered frame. The first two
 * need no graphics: they read the table or run made-up rows against a captured log. The other two
 * start the shared test context and skip themselves with its failure text when it cannot start.
 * The warm-up test runs the real initialisers first, because both the expected and the actual list
 * are read from the live effects.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <mutex>
#include <string>
#include <vector>

#include "fork/drovik/internal/gltest/gltest.hpp"
#include "internal/core/log.hpp"
#include "internal/render/shapes/warmup.hpp"
#include "internal/render/shapes/aria_effects.hpp"
#include "internal/render/shapes/encounter_frame_effects.hpp"
#include "internal/render/shapes/enemy_liquid.hpp"
#include "internal/render/shapes/hair_shader.hpp"
#include "internal/render/shapes/lanes.hpp"
#include "internal/render/shapes/projectile_effects.hpp"
#include "internal/render/shapes/status_effects.hpp"
#include "internal/render/shapes/tower_effects.hpp"
#include "internal/render/shapes/tower_aura.hpp"
#include "internal/render/shapes/water.hpp"
#include "internal/render/shapes/waveform_shader.hpp"
#include "internal/render/shapes/wireframe_shaders.hpp"

namespace hw::shapes {
namespace {

// Captures log output for as long as the object lives. The destructor sets the output to null and
// does not bring back an earlier writer, so keep one alive at a time and create it before the code
// whose lines are wanted.
class captureLog final : public hw::log::Writer {
public:
    captureLog() { hw::log::SetOutput(this); }
    ~captureLog() override { hw::log::SetOutput(nullptr); }
    // Stores the line without its header, so tests can compare the message text exactly; the line
    // must be at least HeaderSize long. The full length is returned, which reports the whole line
    // as written.
    hw::Result<size_t> Write(std::string_view line) override {
        std::lock_guard l(m);
        lines.emplace_back(line.substr(hw::log::HeaderSize));
        return line.size();
    }
    // Guards lines against writers on other threads. The tests read lines without it, after the
    // logged calls have returned.
    std::mutex m;
    std::vector<std::string> lines;
};

// At namespace scope because the rows hold plain function pointers: only a lambda without captures
// converts to one, so the rows cannot reach a local vector.
std::vector<std::string> ran;

TEST(Registry, AFailingRowIsLoggedOnceAndTheRestRun) {
    // The failing row spells out hw::Result<void> so that its lambda returns exactly the type the
    // init pointer asks for.
    static const initRow rows[] = {
        {"First", [] { ran.push_back("First"); return hw::Ok(); }},
        {"Broken", [] { ran.push_back("Broken"); return hw::Result<void>(hw::Fail(hw::Error("1:1: bad"))); }},
        {"Last", [] { ran.push_back("Last"); return hw::Ok(); }},
    };
    captureLog log;
    runInitialisers(rows);
    EXPECT_EQ(ran, (std::vector<std::string>{"First", "Broken", "Last"}));
    // An assertion that stops the test, since the next line indexes the first entry.
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_EQ(log.lines[0], "Warning: could not init Broken shader: 1:1: bad\n");
}

TEST(Registry, RowsRunInTheirFixedOrder) {
    std::vector<std::string> names;
    for (const initRow& r : initialiserTable()) names.push_back(r.name);
    ASSERT_FALSE(names.empty());
    EXPECT_EQ(names.front(), "VectorPaths");
    // Gives a name's position, or names.size() when it is absent, and that value can never be less
    // than the position of the name after it.
    auto at = [&](const char* n) { return std::find(names.begin(), names.end(), n) - names.begin(); };
    const char* order[] = {"VectorPaths", "ExplosionBake", "UpgradeRing",  "SDF", "LaneSDF", "RouteLightOcclusion", "EnemyLiquid", "WaveformShader", "PlasmaCharge",
                           "EnergyBeam",  "Shockwave",     "ToxicPool",    "PulseOrb",       "BlastOrb",
                           "AccretionDisk", "TeslaBolt",   "PhaseDisrupt", "WireframeShaders", "Aura",  "TowerAura", "Hair", "FrostBarrier",   "StatusEffect",
                           "StatusRing",  "ChaosPulse",  "WaterGrid", "FortissimoBatched", "DaCapo", "Sforzando", "Fermata",
                           "Portal",
                           "LevelEnd"};
    // Comparing neighbours is enough to prove the whole sequence. Extra rows in between do not
    // fail the test.
    for (size_t i = 1; i < std::size(order); i++) EXPECT_LT(at(order[i - 1]), at(order[i])) << order[i];
}

TEST(Registry, WarmUpListInOrder) {
    auto& s = drovik::testgl::start();
    if (!s.failure.empty()) GTEST_SKIP() << s.failure;
    // Has to exist before the initialisers run, or their warnings would be missed.
    captureLog log;
    InitAllGameShaders();
    // Every body compiles: the only lines are the bodies' load reports.
    for (const auto& l : log.lines) {
        // A warning from runInitialisers lacks this phrase, so it fails the test and its text is
        // shown.
        if (l.find("3D wireframe shader loaded") == std::string::npos) ADD_FAILURE() << l;
    }
    auto list = collectShaders();
    // The six vector-path programs first, then the effects in their order.
    const std::vector<drovik::Shader*> effects = {
        AccretionDisk()->shader.get(), BlastOrb()->shader.get(), BlastOrb()->batchShader.get(),
        PulseOrb()->shader.get(),      PulseOrb()->batchShader.get(), PlasmaCharge()->shader.get(),
        EnergyBeam()->shader.get(),    TeslaBolt()->shader.get(),     PhaseDisrupt()->shader.get(),
        Shockwave()->shader.get(),     ToxicPool()->shader.get(),     Aura()->shader.get(),
        Aura()->batchShader.get(),     TowerAura()->shader.get(),     Hair()->shader.get(),
        UpgradeRing()->shader.get(),   FrostBarrier()->shader.get(),
        ChaosPulse()->shader.get(),    StatusEffects()->shader.get(), SDF()->shader.get(),
        LaneSDF()->shader.get(),       routeLightOcclusionProgram(),  EnemyLiquid()->shader.get(),
        waveformProgram(),             levelEndProgram(),             Fortissimo()->shader.get(),
        DaCapo()->shader.get(),        Sforzando()->shader.get(),     Fermata()->shader.get(),
        Portal()->shader.get(),
    };
    // A copy, so that effects keeps its own size for the count below while want grows.
    std::vector<drovik::Shader*> want = effects;
    ASSERT_NE(Wireframes(), nullptr);
    for (drovik::Shader* b : Wireframes()->bodyShaders()) {
        EXPECT_NE(b, nullptr);
        want.push_back(b);
    }
    for (drovik::Shader* f : Wireframes()->flatShaders()) want.push_back(f);
    want.push_back(waterGridProgram());
    // Must hold before the list is cut at its sixth entry. The 57 are 6 vector programs, 30
    // effects, 20 wireframe programs and the water grid.
    ASSERT_EQ(list.size(), 6 + want.size());
    EXPECT_EQ(list.size(), 57u);
    EXPECT_EQ(std::vector<drovik::Shader*>(list.begin() + 6, list.end()), want);
    EXPECT_EQ(effects.size(), 30u);  // every effect before the body manager
    // The first list is still alive, so its buffer cannot have been reused for the second.
    EXPECT_NE(collectShaders().data(), list.data());  // a fresh list each call
    WarmUpShaders();
    // An empty frame after the warm-up has to succeed as well.
    EXPECT_TRUE(drovik::testgl::frame([] {}));
}

// The helix's ten rungs sit at the odd multiples of pi/10: at t = 0 and full
// health one lies at pi/10 between the strands, none at pi/5.
TEST(Registry, HelixRungsAtTheOddTenths) {
    auto& s = drovik::testgl::start();
    if (!s.failure.empty()) GTEST_SKIP() << s.failure;
    // Sets up the wireframes itself, so the test also passes when run alone.
    ASSERT_TRUE(InitWireframeShaders());
    constexpr int side = 200;
    auto img = drovik::NewImage(side, side);
    // Time, centre, size, colour, health, shield, shield angle, phase.
    const std::array<float, 11> u = {0, 100, 100, 80, 1, 1, 1, 1, 0, 0, 0};
    drovik::DrawRectShaderRawOptions o;
    // The floats are handed over as raw 32-bit words. The options only point at u, which therefore
    // has to outlive the draw; DwordCount equals its eleven entries.
    o.RawUniforms = reinterpret_cast<const std::uint32_t*>(u.data());
    o.DwordCount = 11;
    ASSERT_TRUE(drovik::testgl::frame([&] { img->DrawRectShaderRaw(side, side, Wireframes()->flatShaders()[0], &o); }));
    auto px = drovik::testgl::pixels(img.get());
    // The largest alpha near the point at radius 28 and angle a (the middle of the band).
    auto alphaNear = [&](double a) {
        // Image rows grow with the sine. For pi/10 the offsets 26.63 and 8.65 round to 27 and 9,
        // giving pixel (127, 109).
        const int cx = 100 + static_cast<int>(std::lround(28 * std::cos(a)));
        const int cy = 100 + static_cast<int>(std::lround(28 * std::sin(a)));
        // Takes the strongest of the nine pixels around that point, so rounding to whole pixels
        // cannot miss a rung. Alpha is the fourth of four values per pixel: (127, 109) reads index
        // (109 * 200 + 127) * 4 + 3 = 87711.
        int best = 0;
        for (int y = cy - 1; y <= cy + 1; ++y)
            for (int x = cx - 1; x <= cx + 1; ++x) best = std::max(best, int(px[size_t((y * side + x) * 4 + 3)]));
        return best;
    };
    const double pi = 3.14159265358979;
    EXPECT_GT(alphaNear(pi / 10), 20);
    EXPECT_GT(alphaNear(3 * pi / 10), 20);
    // As the largest of nine is tested, a gap passes only if its whole neighbourhood is nearly
    // clear.
    EXPECT_LT(alphaNear(pi / 5), 5);
    EXPECT_LT(alphaNear(2 * pi / 5), 5);
}

}  // namespace
}  // namespace hw::shapes
