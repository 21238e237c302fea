/*
 * Checks the pair's rules against worked numbers: presentation, results, blits, tower caps, the
 * child's connection and the wave list. Most cases are pure calls on literal inputs. The
 * connection test uses rootLink, a fake that counts sends and closes, so it can show that calls on
 * the child never reach the root. The wave test compares the built list with waves fetched singly
 * under the same rules.
 */
#include "internal/scenes/gameplay/versus/pair.hpp"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "internal/data/data.hpp"
#include "internal/scenes/gameplay/towers/tower_commands.hpp"
#include "internal/scenes/gameplay/world/entities.hpp"
#include "internal/versusrules/content.hpp"
#include "internal/versusrules/rules.hpp"

namespace hw::gameplay {
namespace {

// The braces fill versusPresentationInputs in field order, so reordering its fields changes what
// these cases test. From the fourth case on, the state is a live one and a single other field is
// raised, which shows that each reason is enough by itself.
TEST(VersusPair, OnlyLivePlayComposesThePair) {
    EXPECT_FALSE(versusDirectLocalPresentation({0}));
    EXPECT_FALSE(versusDirectLocalPresentation({1}));
    EXPECT_TRUE(versusDirectLocalPresentation({2}));
    EXPECT_TRUE(versusDirectLocalPresentation({1, true}));
    EXPECT_TRUE(versusDirectLocalPresentation({1, false, true}));
    EXPECT_TRUE(versusDirectLocalPresentation({1, false, false, true}));
    EXPECT_TRUE(versusDirectLocalPresentation({1, false, false, false, 3}));
}

TEST(VersusPair, CoreFallCapAndDraw) {
    const uint64_t cap = versus::DefaultProductionVersusRules().MatchCapTicks;
    // The rows below are written for this cap: 89999 and 90000 lie on either side of it, and 95000
    // lies past it.
    ASSERT_EQ(cap, 90000u);
    struct row {
        const char* name;
        int64_t local, opponent;
        uint64_t ticks;
        uint8_t localArena;
        uint8_t want;
    } rows[] = {
        {"both stand", 20, 20, 89999, 0, 0},
        {"both stand at the cap", 20, 1, 90000, 0, 3},
        {"both fell in one tick", 0, -3, 100, 0, 3},
        {"local fell, local arena 0", 0, 5, 100, 0, 2},
        {"opponent fell, local arena 0", 5, 0, 100, 0, 1},
        {"local fell, local arena 1", -1, 5, 100, 1, 1},
        {"opponent fell, local arena 1", 5, 0, 100, 1, 2},
        {"a fall outranks the cap", 5, 0, 95000, 0, 1},
    };
    // The opponent always sits in the other arena, 1 - localArena, so the winner's number must
    // follow the seat and not merely whether the local side won.
    for (const auto& r : rows)
        EXPECT_EQ(versusProductionResultFor(r.local, r.opponent, r.ticks, cap, r.localArena, uint8_t(1 - r.localArena)),
                  r.want)
            << r.name;
}

// The viewport is 800 pixels square once scaled, so the surface draws 800 by 450. It fills the
// width, leaving dx at 100 * 2, and the spare 350 pixels of height split evenly, giving dy = 100 +
// 175 = 275.
TEST(VersusPair, BlitFitsAndCentres) {
    // A 1920x1080 surface into a 400x400 viewport at (100, 50), scale 2: k = 800/1920.
    auto b = newVersusProductionBlit(1920, 1080, 100, 50, 400, 400, 2);
    ASSERT_TRUE(b.has_value());
    EXPECT_DOUBLE_EQ(b->scale, 800.0 / 1920);
    EXPECT_DOUBLE_EQ(b->dx, 200);
    EXPECT_DOUBLE_EQ(b->dy, 100 + (800 - 1080 * (800.0 / 1920)) / 2);
    EXPECT_DOUBLE_EQ(b->srcW, 1920);

    const double inf = std::numeric_limits<double>::infinity();
    EXPECT_FALSE(newVersusProductionBlit(0, 1080, 0, 0, 10, 10, 1));
    EXPECT_FALSE(newVersusProductionBlit(1920, 1080, 0, 0, 0, 10, 1));
    EXPECT_FALSE(newVersusProductionBlit(1920, 1080, std::nan(""), 0, 10, 10, 1));
    EXPECT_FALSE(newVersusProductionBlit(1920, 1080, 0, 0, 10, 10, inf));
    EXPECT_FALSE(newVersusProductionBlit(1920, 1080, 0, 0, 10, 10, -1));
}

TEST(VersusPair, TowerCapPerSeat) {
    // Sized once for 47 + 1 + 1 towers and never grown, because the list below holds pointers into
    // it that a reallocation would leave dangling.
    std::vector<Tower> store(49);
    std::vector<Tower*> towers;
    for (int i = 0; i < 47; ++i) {
        store[i].OwnerID = 0;
        towers.push_back(&store[i]);
    }
    store[47].OwnerID = 1;
    towers.push_back(&store[47]);
    // A null entry must be neither counted nor dereferenced.
    towers.push_back(nullptr);
    EXPECT_FALSE(versusSeatTowerCapReached(ModeVersus, towers, 0, 48));
    store[48].OwnerID = 0;
    towers.push_back(&store[48]);  // the 48th of seat 0
    EXPECT_TRUE(versusSeatTowerCapReached(ModeVersus, towers, 0, 48));
    EXPECT_FALSE(versusSeatTowerCapReached(ModeVersus, towers, 1, 48));
    // Seat 2 reads as full even with no towers at all, unlike seat 1, which has one tower and room
    // for more.
    EXPECT_TRUE(versusSeatTowerCapReached(ModeVersus, {}, 2, 48));
    // The same list that fills seat 0 in versus does not cap it in mode 0.
    EXPECT_FALSE(versusSeatTowerCapReached(0, towers, 0, 48));
}

// A root link that is up or down.
class rootLink : public multiplayer::Conn {
public:
    bool up = true;
    int sent = 0, closed = 0;
    multiplayer::BoundedQueue<multiplayer::Message> q{4};
    void Close() override { ++closed; }
    bool Connected() const override { return up; }
    multiplayer::BoundedQueue<multiplayer::Message>& Recv() override { return q; }
    multiplayer::BoundedQueue<multiplayer::Message>& RecvPresence() override { return q; }
    multiplayer::BoundedQueue<multiplayer::Message>* RecvState() override { return &q; }
    void Send(const multiplayer::Message&) override { ++sent; }
    void SendPresence(const multiplayer::Message&) override { ++sent; }
};

TEST(VersusPair, TheChildsLinkNeverTouchesTheWire) {
    rootLink root;
    // The child holds the address of this slot and reads through it on each call, so later changes
    // to the root or the slot show without rebuilding the child.
    const multiplayer::Conn* slot = &root;
    versusManagedConn child(&slot);
    EXPECT_TRUE(child.Connected());
    root.up = false;
    EXPECT_FALSE(child.Connected());
    child.Send({});
    child.SendPresence({});
    child.Close();
    EXPECT_EQ(root.sent, 0);
    EXPECT_EQ(root.closed, 0);
    EXPECT_EQ(child.RecvState(), nullptr);
    // The child's queue has capacity 0, so even a push from outside is refused.
    EXPECT_FALSE(child.Recv().TryPush({}));
    slot = nullptr;
    // With the link up again, only the emptied slot can make the child report disconnected.
    root.up = true;
    EXPECT_FALSE(child.Connected());
    EXPECT_FALSE(versusManagedConn(nullptr).Connected());
}

// The arena's waves run past the authored fifteen into the extension, as
// many as the match cap leaves room for at one wave per 8 s.
TEST(versusArenaWaves, RunPastTheAuthoredFifteenToTheMatchCap) {
    data::Init();
    const auto waves = versusArenaWaves();
    ASSERT_EQ(waves.size(), 188u);
    data::WaveDef w16, w188;
    const auto rules = versus::DefaultProductionVersusRules();
    ASSERT_TRUE(versus::GetProductionVersusWave(16, rules, w16));
    ASSERT_TRUE(versus::GetProductionVersusWave(188, rules, w188));
    // The list starts at wave 1, so index 15 holds wave 16 and index 187 holds wave 188.
    EXPECT_EQ(waves[15].Spawns.size(), w16.Spawns.size());
    EXPECT_FALSE(waves[15].Spawns.empty());
    EXPECT_EQ(waves[187].Spawns.size(), w188.Spawns.size());
}

}  // namespace
}  // namespace hw::gameplay
