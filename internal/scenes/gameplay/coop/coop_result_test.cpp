/*
 * Two headless scenes, a host in seat 0 and a guest in seat 1, play the end of one co-op operation
 * in a single process. Each scene writes to its own in-memory connection, and the fixture carries
 * messages across by hand, so a test decides what is lost, doubled or reordered. The host builds
 * the result from its world, the guest checks and stores it and acknowledges it, and the votes
 * open once both profiles hold it. Time is a fixture variable and result writes run inline, so
 * retries and back-offs happen exactly where a test moves the clock or steps a scene.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "internal/coop/session.hpp"
#include "internal/core/log.hpp"
#include "internal/core/testing/log_capture.hpp"
#include "internal/data/coop.hpp"
#include "internal/data/levels.hpp"
#include "internal/multiplayer/coopwire.hpp"
#include "internal/multiplayer/payloads.hpp"
#include "internal/replay/action.hpp"
#include "internal/scenes/gameplay/commands/submit.hpp"
#include "internal/scenes/gameplay/host/deps.hpp"
#include "internal/scenes/gameplay/coop/report.hpp"
#include "internal/scenes/gameplay/parts/coop_result_view.hpp"
#include "internal/scenes/gameplay/coop/room.hpp"
#include "internal/scenes/gameplay/coop/terminal.hpp"
#include "internal/scenes/gameplay/endscreen/format.hpp"
#include "internal/scenes/gameplay/endscreen/hero_moment.hpp"
#include "internal/data/enemies.hpp"
#include "internal/scenes/gameplay/endscreen/room.hpp"
#include "internal/scenes/gameplay/headless.hpp"
#include "internal/scenes/gameplay/net/net.hpp"
#include "internal/scenes/gameplay/net/session.hpp"
#include "internal/scenes/gameplay/net/test_conn.hpp"
#include "internal/scenes/gameplay/scene.hpp"
#include "internal/scenes/gameplay/handles/scene_view.hpp"
#include "internal/scenes/gameplay/towers/tower_commands.hpp"
#include "internal/scenes/gameplay/waves/director.hpp"

namespace hw::gameplay {
namespace {

namespace mp = hw::multiplayer;
using namespace std::chrono_literals;

// A finished wave with the given bonus, left for the next wave step to pay;
// the clear stays pending so only the bonus moves a purse.
void finishCoopWaveWithBonus(Scene& s, int64_t bonus) {
    waveManager& m = SceneDoor::waves(s).waveMgr;
    // Slot 0 is about to be overwritten, so the pool needs at least one entry. The next lines
    // reset that slot to its defaults first, so nothing from an earlier wave in it can affect the
    // payout.
    if (m.active.empty()) m.active.resize(1);
    activeWave& a = m.active[0];
    a = activeWave{};
    a.Def.Number = 1, a.Def.BonusCurrency = bonus;
    a.InUse = true, a.WaveNum = 1, a.Done = true;
    m.activeCount = 1;
    m.pendingWaveClear = true;
    updateWaves(SceneDoor::world(s), SceneDoor::waves(s), 0);
}

// A profile whose co-op ledger remembers the results it applied, as the
// save manager's does, and whose disk can be made to fail.
class ledgerProfile final : public neutralSaveManager,
                            public unlockedTowerReader,
                            public coop::coopDurableResultWriter,
                            public coop::coopCommandXPReader {
public:
    int64_t suiteXP = 0;  // what the profile reports its suite holds after the store
    int64_t GetCoopCommandXP(const std::string&) const override { return suiteXP; }
    headlessProfile towers;
    int failWrites = 0;  // the next writes that fail after the ledger took the result
    // `calls` counts every write attempt and `applications` just the first sight of a result. One
    // application with several calls means a retry; one call after several deliveries means the
    // scene recognised the resend before it reached the ledger.
    int calls = 0, applications = 0;
    // Keyed by session ID and result nonce, so the same result counts once however often it is
    // written, while a new nonce in the same session counts as a new result.
    std::set<std::pair<std::string, std::string>> applied;
    save::CoopMatchResult last;

    std::string hero;  // the profile's own selected hero, which a co-op seat does not play
    // Puts the delegated tower profile at the last level, so that the list GetUnlockedTowersInto
    // passes on is that of a player who has reached the end of the game. A seat's shorter co-op
    // roster can then not come from the profile by accident.
    ledgerProfile() { towers.reachedLevel = data::TotalLevels(); }
    std::string GetSelectedHero() override { return hero; }
    void GetUnlockedTowersInto(std::vector<std::string>& out) override { towers.GetUnlockedTowersInto(out); }
    bool HasSeenFlyingEnemies() override { return true; }
    // The ledger takes the result before the simulated disk is asked, so a failing first write
    // returns Applied together with an error, and the retry returns Duplicate. With failWrites at
    // 3, four calls give Applied with error, Duplicate with error twice, then Duplicate with
    // success, and `applications` stays at 1.
    std::pair<save::CoopResultApplication, Result<void>> ApplyCoopMatchResultDurable(
        const save::CoopMatchResult& r) override {
        ++calls;
        save::CoopResultApplication a;
        if (applied.insert({r.SessionID, r.ResultNonce}).second) {
            a.Applied = true, a.CommandXPAwarded = r.XPDelta;
            ++applications;
            last = r;
        } else {
            a.Duplicate = true;
        }
        if (failWrites > 0) {
            --failWrites;
            return {a, Fail(Error("co-op match result was not persisted"))};
        }
        return {a, Ok()};
    }
};

// Builds one seat's session profile at rank 1 with story frontier 1, so operation 1 is the one to
// play. The loadout is the first two ARIA entries the suite unlocks at that rank. A session
// advance of 0 XP then yields the sealed profile the scenes receive. Failures are reported with
// EXPECT, since ASSERT cannot be used in a function that returns a value, and the unsealed profile
// is returned instead.
mp::ProfileSnapshot sessionProfile(std::string suite) {
    mp::ProfileSnapshot p;
    auto& c = p.Coop.emplace();
    c.SuiteID = std::move(suite);
    c.Rank = 1;
    c.StoryFrontier = 1;
    const auto aria = data::CoopCommandUnlockedARIA(c.SuiteID, 1);
    EXPECT_TRUE(aria && aria->size() >= 2);
    if (aria && aria->size() >= 2) c.ARIALoadout = {int64_t((*aria)[0]), int64_t((*aria)[1])};
    auto sealed = coop::advanceCoopSessionCommand(0, p);
    EXPECT_TRUE(sealed) << sealed.error().Message();
    return sealed ? *sealed : p;
}

// A host and a guest at the end of operation 1, their messages carried by
// the test: each relay may drop, repeat or reorder what was sent since.
struct coopResult : ::testing::Test {
    memoryConn hostConn{true}, guestConn{false};
    ledgerProfile hostProfile, guestProfile;
    headlessEncounter host, guest;
    // How many of each connection's sent messages have already been relayed. The sent lists are
    // never trimmed here, so these marks are what keeps a message from being delivered again by a
    // later relay.
    size_t hostRelayed = 0, guestRelayed = 0;
    // The clock both scenes read through setCoopTerminalClock. It stands still during updates and
    // moves when a test adds to it, so a back-off cannot run out by itself.
    std::chrono::steady_clock::time_point now = std::chrono::steady_clock::time_point{} + 1h;

    // Both profiles select a hero that differs from the suite's. The guest's suite plays
    // hero_adagio while its profile says hero_crescendo, so a seat that read the wrong source
    // would show it.
    void SetUp() override {
        hostProfile.hero = "hero_staccato";
        guestProfile.hero = "hero_crescendo";
        enter(host, hostProfile, &hostConn, true);
        enter(guest, guestProfile, &guestConn, false);
    }
    // Save manager, connection, session profiles, clock and mode are in place before OnEnter,
    // which sets the encounter up from them. Both scenes get the same pair of profiles in the same
    // order, where the index is the seat: overture for the host, adagio for the guest. They also
    // share seed 5. The state is forced to playing after OnEnter, because entering would otherwise
    // choose it.
    void enter(headlessEncounter& e, ledgerProfile& profile, memoryConn* c, bool isHost) {
        setWorkerCount(SceneDoor::world(e.scene), 1);
        e.scene.SetSaveManager(&profile);
        e.scene.SetMultiplayerConn(c, isHost, 5, isHost ? 0 : 1);
        setCoopSessionProfiles(e.scene, {sessionProfile("overture"), sessionProfile("adagio")});
        setCoopTerminalClock(e.scene, [this] { return now; });
        setCoopTerminalWritesInline(e.scene, true);
        e.scene.SetMode(ModeCoop);
        e.scene.SetLevel(1);
        SceneDoor::ariaRun(e.scene).aria.mcpSkipBriefing = true;
        e.scene.OnEnter();
        SceneDoor::shell(e.scene).state = StatePlaying;
    }
    // Marks the victory with no lives lost. Nothing is built or sent yet: the result appears in
    // the host's next Update, which is why tests step the scene before they read the terminal
    // state.
    static void win(Scene& s) {
        SceneDoor::shell(s).state = StateVictory;
        SceneDoor::world(s).lives = SceneDoor::world(s).startingLives;
    }

    // What one end sent since the last relay reaches the other, as the policy says.
    enum class policy { all, dropResults, repeatAll, reverse };
    // The mark moves forward before delivery, so a message dropped by the policy is gone for good
    // and arrives again only if the scene itself resends it. Reversal works within one batch, that
    // is, among the messages sent since the previous relay.
    static void relay(memoryConn& from, memoryConn& to, size_t& done, policy p) {
        std::vector<mp::Message> batch(from.sent.begin() + long(done), from.sent.end());
        done = from.sent.size();
        if (p == policy::reverse) std::reverse(batch.begin(), batch.end());
        for (const mp::Message& m : batch) {
            if (p == policy::dropResults && m.Type == mp::MsgType::DuetTerminal) continue;
            for (int copy = 0; copy < (p == policy::repeatAll ? 2 : 1); ++copy) {
                // State messages go to their own latest slot instead of the queue. The queue's
                // answer is discarded, so a message it does not take is simply lost, as on a real
                // link.
                if (m.Type == mp::MsgType::State)
                    to.state.PutLatest(m);
                else
                    (void)to.recv.TryPush(m);
            }
        }
    }
    // The host steps first, so what it sends is read by the guest in the same update, while the
    // guest's answer is relayed at the end and read by the host in the next one. A result
    // therefore needs two updates to travel out and be acknowledged. A failing ASSERT here ends
    // this helper, not the test that called it.
    void update(policy p = policy::all) {
        ASSERT_TRUE(host.scene.Update());
        relay(hostConn, guestConn, hostRelayed, p);
        ASSERT_TRUE(guest.scene.Update());
        relay(guestConn, hostConn, guestRelayed, p);
    }
    // Counts what the scene handed to its connection, including messages a relay policy later
    // dropped, so it measures the sender's behaviour and not what arrived.
    static size_t sent(const memoryConn& c, mp::MsgType t) {
        return size_t(std::count_if(c.sent.begin(), c.sent.end(), [t](const mp::Message& m) { return m.Type == t; }));
    }
    // Fails the test when there is no terminal state but still returns an empty one, so that a
    // chained read such as `.x.AckMask` reports a wrong value instead of dereferencing null.
    static const coopTerminalState& terminal(const Scene& s) {
        const coopTerminalState* t = coopTerminalOf(s);
        EXPECT_NE(t, nullptr);
        static const coopTerminalState none;
        return t != nullptr ? *t : none;
    }
    static coop::coopRuntime& rt(Scene& s) { return coopRoom(s).runtime(); }
    // Choice 2 leads to the next operation. A proposal of 0 opens a new vote, while answering the
    // partner's open vote needs the ID of that proposal.
    static encounterCommand vote(int64_t choice, uint64_t proposal = 0) {
        encounterCommand c = indexCommand(commandKind::coopVote, choice);
        c.proposal = proposal;
        return c;
    }
};

TEST_F(coopResult, EachSeatBuildsFromItsOwnSuiteAndReservesWithItsSuitesHero) {
    for (auto [scene, seat] : {std::pair{&host.scene, 0}, std::pair{&guest.scene, 1}}) {
        const coop::coopCommandRuntimeState& st = SceneDoor::coop(*scene).suite(size_t(seat));
        ASSERT_TRUE(st.Valid);
        // The expected list is built in the order the scene must use: the hero, the suite's
        // loadout, then the mission's reserves for this seat without those already listed. The
        // vectors are compared whole, so a wrong order or a doubled type fails too.
        std::vector<std::string> roster{st.HeroID};
        for (int64_t i = 0; i < st.TowerCount; ++i) roster.push_back(st.TowerLoadout[size_t(i)]);
        for (const auto& r : SceneDoor::coop(*scene).mission()->MissionReserves[size_t(seat)])
            if (std::find(roster.begin(), roster.end(), r.TowerID) == roster.end()) roster.push_back(r.TowerID);
        const selectionState& sel = SceneDoor::inputRun(*scene).sel;
        EXPECT_EQ(sel.cachedUnlocked, roster) << "seat " << seat;
        EXPECT_EQ(sel.tower, st.HeroID) << "seat " << seat << " is offered its suite's hero, not its profile's";
    }
    EXPECT_EQ(SceneDoor::inputRun(guest.scene).sel.tower, "hero_adagio");

    // A type outside the seat's roster is refused where the player places it.
    const auto& hostRoster = SceneDoor::inputRun(host.scene).sel.cachedUnlocked;
    // The candidates are tried in order until one is not in the host's roster, so the test does
    // not depend on which towers the suite or the mission happens to grant.
    std::string outside;
    for (const char* id : {"sniper", "tesla", "gravity", "prism", "nexus", "beam"})
        if (std::find(hostRoster.begin(), hostRoster.end(), id) == hostRoster.end()) {
            outside = id;
            break;
        }
    ASSERT_FALSE(outside.empty());
    // Enough money that the refusal below cannot be about the price. With the type also added to
    // the cached bar, the roster check in the command itself is what is left to stop it.
    SceneDoor::world(host.scene).currency = 100000;
    SceneDoor::inputRun(host.scene).sel.cachedUnlocked.push_back(outside);  // a stale bar
    encounterCommand c;
    c.kind = commandKind::place;
    c.towerType = outside;
    // Scans a grid with a step of 40 for the first legal spot for seat 0. Because x starts at 340,
    // a c.x of 0 can mean "not found yet" and ends both loops once a spot is set.
    for (double y = 120; y < 1000 && c.x == 0; y += 40)
        for (double x = 340; x < 1860 && c.x == 0; x += 40)
            if (canPlaceTowerForPlayer(SceneDoor::world(host.scene), 0, x, y)) c.x = x, c.y = y;
    ASSERT_NE(c.x, 0);
    const commandOutcome out = submitCommand(host.scene, c);
    ASSERT_TRUE(out.refusal.has_value());
    EXPECT_NE(out.refusal->find("roster"), std::string::npos) << *out.refusal;
    EXPECT_TRUE(SceneDoor::world(host.scene).towers.empty());
    // `hostRoster` refers to the live vector, not to a copy, so index 1 is still the first loadout
    // tower after the push above. The refused order left the spot free, so the same coordinates
    // can be used.
    c.towerType = hostRoster[1];
    EXPECT_TRUE(submitCommand(host.scene, c)) << "the seat's own loadout tower stands there";
}

// A player's confirm press for one update, then nothing.
struct confirmKey final : InputView {
    bool down = false;
    bool Focused() override { return true; }
    bool ActionPressed(std::string_view a) override { return down && a == "confirm"; }
};

TEST_F(coopResult, BothSeatsReadTheBriefingAndPlayOnceBothFinished) {
    confirmKey hostKey, guestKey;
    for (auto [e, key] : {std::pair{&host, &hostKey}, std::pair{&guest, &guestKey}}) {
        e->scene.SetInput(key);
        SceneDoor::ariaRun(e->scene).aria.mcpSkipBriefing = false;
        // SetUp already entered with the briefing skipped, so each scene enters a second time with
        // the skip off to reach the briefing state.
        e->scene.OnEnter();
        ASSERT_EQ(SceneDoor::shell(e->scene).state, StateBriefing);
        EXPECT_EQ(SceneDoor::ariaRun(e->scene).aria.briefingID, SceneDoor::coop(e->scene).mission()->BriefingID);
    }
    EXPECT_FALSE(SceneDoor::endOfLevelRun(host.scene).victoryQuote.empty()) << "the operation's outro";
    EXPECT_EQ(SceneDoor::endOfLevelRun(guest.scene).victoryQuote, SceneDoor::endOfLevelRun(host.scene).victoryQuote);
    // Each press of a seat's own: the first shows the whole text, the second finishes reading.
    auto press = [&](confirmKey& key) {
        key.down = true;
        update();
        // The key is released for a whole update, so that the next call counts as a fresh press
        // and not as the same one held down.
        key.down = false;
        update();
    };
    press(hostKey);
    press(hostKey);
    for (int u = 0; u < 5; ++u) update();
    // The mask has one bit per seat: 1 for the host, 2 for the guest. It reads 1 while the host
    // alone has finished and 3 once both have, which is when both scenes start to play.
    EXPECT_EQ(rt(host.scene).BriefingReadyMask, 1);
    EXPECT_EQ(SceneDoor::shell(host.scene).state, StateBriefing) << "the host waits for its partner";
    EXPECT_EQ(SceneDoor::shell(guest.scene).state, StateBriefing);
    press(guestKey);
    press(guestKey);
    for (int u = 0; u < 5 && SceneDoor::shell(guest.scene).state == StateBriefing; ++u) update();
    EXPECT_EQ(rt(host.scene).BriefingReadyMask, 3);
    EXPECT_EQ(SceneDoor::shell(host.scene).state, StatePlaying);
    EXPECT_EQ(SceneDoor::shell(guest.scene).state, StatePlaying);
}

TEST_F(coopResult, ALossyLinkStillStoresTheResultOnceInEachProfile) {
    win(host.scene);
    // Results dropped for a while, then everything twice, then backwards.
    for (int u = 0; u < 70; ++u) update(policy::dropResults);
    // The first send falls in update 1 and the resend in update 62. A third would come in update
    // 123, so 70 updates contain exactly two.
    EXPECT_EQ(sent(hostConn, mp::MsgType::DuetTerminal), 2u) << "at the end and 61 updates later";
    EXPECT_EQ(guestProfile.calls, 0);
    EXPECT_EQ(coopResultStatus(host.scene), "LOCAL PROFILE SAVED // WAITING FOR PARTNER ACK");
    EXPECT_FALSE(submitCommand(host.scene, vote(1))) << "no vote before the partner stored the result";
    // The next resend falls due inside these 80 updates and reaches the guest twice. The first
    // copy is stored and acknowledged; the second must be recognised without another write, which
    // the `calls` check below proves, since the ledger would count even a duplicate there.
    for (int u = 0; u < 80; ++u) update(policy::repeatAll);
    for (int u = 0; u < 5; ++u) update(policy::reverse);

    EXPECT_EQ(hostProfile.applications, 1);
    EXPECT_EQ(guestProfile.applications, 1);
    EXPECT_EQ(guestProfile.calls, 1) << "a stored result is not written again";
    EXPECT_EQ(hostProfile.last.CommandSuiteID, "overture");
    EXPECT_EQ(guestProfile.last.CommandSuiteID, "adagio");
    EXPECT_EQ(guestProfile.last.ResultNonce, hostProfile.last.ResultNonce);
    EXPECT_TRUE(guestProfile.last.Completed);
    EXPECT_GT(guestProfile.last.XPDelta, 0);
    // 3 is the host's own bit 1 plus the guest's bit 2. Sending stops and voting opens once both
    // bits are set.
    EXPECT_EQ(terminal(host.scene).x.AckMask, 3);
    EXPECT_TRUE(coopTerminalSettled(guest.scene));
    EXPECT_EQ(coopResultStatus(host.scene), "BOTH PROFILES SAVED // SESSION READY");
    EXPECT_EQ(coopResultStatus(guest.scene), "LOCAL PROFILE SAVED // ACKNOWLEDGED");
    EXPECT_EQ(SceneDoor::shell(guest.scene).state, StateVictory) << "the guest's end screen shows the host's result";
    EXPECT_TRUE(SceneDoor::endOfLevelRun(guest.scene).rewardGiven);
    EXPECT_EQ(SceneDoor::endOfLevelRun(guest.scene).endScreen.finalScore,
              int64_t(terminal(host.scene).x.Held.Match.value().Score))
        << "the encounter's score";
    // 130 updates cover two full resend intervals of 61, so a resend that was still scheduled
    // would have to show up in the count.
    const size_t sends = sent(hostConn, mp::MsgType::DuetTerminal);
    for (int u = 0; u < 130; ++u) update();
    EXPECT_EQ(sent(hostConn, mp::MsgType::DuetTerminal), sends) << "no more sends once both stored it";
}

TEST_F(coopResult, BothEndScreenCardsShowTheSavedResult) {
    // Two different figures, so a card that read the partner's profile or the session's XP would
    // not match its own seat's number below.
    hostProfile.suiteXP = 1234, guestProfile.suiteXP = 2345;
    win(host.scene);
    for (Scene* s : {&host.scene, &guest.scene}) {
        // The victory is set but no scene has stepped yet, so there is no result to show and the
        // card has to ask the player to stay.
        const coopResultViewModel v = coopResultView(coopResultInputsOf(*s));
        EXPECT_EQ(v.status, "FINALIZING RESULT // DO NOT LEAVE");
        EXPECT_FALSE(v.hasResult);
    }
    for (int u = 0; u < 4; ++u) update();
    ASSERT_TRUE(coopTerminalSettled(host.scene));
    const std::pair<Scene*, const char*> seats[] = {{&host.scene, "OVERTURE"}, {&guest.scene, "ADAGIO"}};
    for (auto [s, suite] : seats) {
        const coopResultViewModel v = coopResultView(coopResultInputsOf(*s));
        EXPECT_TRUE(v.hasResult) << suite;
        EXPECT_EQ(v.status, coopResultStatus(*s)) << suite;
        EXPECT_EQ(v.suite, suite);
        EXPECT_GT(v.xp, 0) << suite;
        EXPECT_NE(v.medals.find("CLEAR"), std::string::npos) << v.medals;
        const auto report = coopStateReportOf(*s);
        ASSERT_TRUE(report.has_value());
        EXPECT_EQ(report->cardStatus, coopResultStatus(*s)) << "get_state's result card, " << suite;
        const auto feedback = coopProgressFeedback(coopResultInputsOf(*s));
        ASSERT_TRUE(feedback.has_value()) << suite;
        EXPECT_EQ(feedback->xp, s == &host.scene ? 1234 : 2345) << "the profile's own figure of its suite";
    }
    EXPECT_EQ(coopResultView(coopResultInputsOf(host.scene)).status, "BOTH PROFILES SAVED // SESSION READY");
    EXPECT_EQ(coopResultView(coopResultInputsOf(guest.scene)).status, "LOCAL PROFILE SAVED // ACKNOWLEDGED");
}

TEST_F(coopResult, TheGuestsBattleAtAGlanceReadsTheEncountersFigures) {
    // The guest's replica settles nothing: its own tallies stay at 0 while the host's run.
    World& hw = SceneDoor::world(host.scene);
    hw.score = 1485, hw.enemiesKilled = 87;
    hw.totalDamageDealt.store(51234);
    const data::EnemyDef* drone = data::GetEnemy("basic");
    ASSERT_NE(drone, nullptr);
    // Three hits by the same enemy type in waves 2, 4 and 4. The guest must fold them into one row
    // with a count of 3 and take the killing blow from the last entry, hence W4.
    for (int64_t wave : {2, 4, 4}) hw.coreZizidues.push_back({drone->ID, drone->Name, wave});
    // The state is set directly because win() would refill the lives, and this test needs three of
    // them lost.
    SceneDoor::shell(host.scene).state = StateVictory;
    hw.lives = hw.startingLives - 3;
    SceneDoor::world(guest.scene).lives = hw.lives;  // as the host's last frame left it
    for (int u = 0; u < 4 && !coopTerminalSettled(guest.scene); ++u) update();
    ASSERT_TRUE(coopTerminalSettled(guest.scene));
    ASSERT_EQ(SceneDoor::shell(guest.scene).state, StateVictory);
    const sceneView guestView(guest.scene);
    EXPECT_EQ(guestView.endScreenText("enemies_killed"), "87");
    EXPECT_EQ(guestView.endScreenText("damage_dealt"), formatLargeNumber(51234));
    EXPECT_EQ(guestView.endScreenText("lives_lost"), "3");
    EXPECT_EQ(guestView.endScreenText("score"), "1485");
    EXPECT_EQ(guestView.endScreenText("kill_blow"), "KILLING BLOW: " + std::string(drone->Name) + " (W4)");
    const endScreenState& e = SceneDoor::endOfLevelRun(guest.scene).endScreen;
    EXPECT_EQ(e.finalCoreZizidues.size(), 3u) << "the core hits, so no CORE UNTOUCHED";
    ASSERT_EQ(e.finalZiziduStats.size(), 1u);
    EXPECT_EQ(e.finalZiziduStats[0].Count, 3);
    EXPECT_NE(selectEndScreenHeroMoment(e.finalTowerResults, true, int64_t(e.finalCoreZizidues.size()), 87, 1, 1485).Kind,
              heroMomentCleanCore);
}

// A defeat settles the host's end screen while its last seconds still run:
// leaks and kills after the settle reach the world, not the figures shown.
TEST_F(coopResult, TheGuestsEndScreenReadsTheHostsSettledFiguresNotItsLaterWorld) {
    World& hw = SceneDoor::world(host.scene);
    const data::EnemyDef* drone = data::GetEnemy("basic");
    ASSERT_NE(drone, nullptr);
    endScreenState& he = SceneDoor::endOfLevelRun(host.scene).endScreen;
    // The host's figures are marked settled before the state turns to defeat. The world then holds
    // larger ones: score 960 against 900, kills 43 against 40, core hits 4 against 2. The guest
    // showing the smaller set proves the result was built from the end screen and not from the
    // world.
    he.settled = he.statsFinalized = true;
    he.finalScore = 900, he.finalEnemiesKilled = 40;
    for (int64_t wave : {3, 5}) he.finalCoreZizidues.push_back({drone->ID, drone->Name, wave});
    hw.score = 960, hw.enemiesKilled = 43;
    for (int64_t wave : {3, 5, 5, 5}) hw.coreZizidues.push_back({drone->ID, drone->Name, wave});
    SceneDoor::shell(host.scene).state = StateDefeat;
    hw.lives = 0;
    SceneDoor::world(guest.scene).lives = 0;
    for (int u = 0; u < 4 && !coopTerminalSettled(guest.scene); ++u) update();
    ASSERT_TRUE(coopTerminalSettled(guest.scene));
    const sceneView guestView(guest.scene);
    EXPECT_EQ(guestView.endScreenText("score"), "900");
    EXPECT_EQ(guestView.endScreenText("enemies_killed"), "40");
    EXPECT_EQ(SceneDoor::endOfLevelRun(guest.scene).endScreen.finalCoreZizidues.size(), 2u);
}

TEST_F(coopResult, AnAgreedNextOperationCarriesTheResultIntoBothSessionProfiles) {
    win(host.scene);
    for (int u = 0; u < 4; ++u) update();
    ASSERT_TRUE(coopTerminalSettled(host.scene));
    ASSERT_TRUE(submitCommand(guest.scene, vote(2)));
    // Two updates are needed because the guest opened the vote: its message is relayed at the end
    // of the first, and the host reads it at the start of the second. The proposal ID can be read
    // on the host after that.
    for (int u = 0; u < 2; ++u) update();
    const uint64_t id = rt(host.scene).Proposal.ID;
    ASSERT_EQ(rt(host.scene).Proposal.Kind, coop::coopProposalKind::Postgame);
    // Answering with the same proposal ID and the same choice makes the agreement. The four
    // updates that follow carry it to both seats and start the new encounter.
    ASSERT_TRUE(submitCommand(host.scene, vote(2, id)));
    for (int u = 0; u < 4; ++u) update();
    for (Scene* s : {&host.scene, &guest.scene}) {
        EXPECT_EQ(SceneDoor::coop(*s).mission()->ID, 2);
        EXPECT_EQ(SceneDoor::modes(*s).mp.encounterSerial, 1u);
        const auto* p = coopSessionProfilesOf(*s);
        ASSERT_NE(p, nullptr);
        // Each scene holds the profiles of both seats, so four profiles are checked in total.
        // Operation 1 must be cleared, the frontier moved from 1 to 2 and the XP claimed in each,
        // or the two ends would enter operation 2 from different data.
        for (const auto& seat : *p) {
            ASSERT_TRUE(seat.Coop);
            EXPECT_TRUE(seat.Coop->OperationCleared(1));
            EXPECT_EQ(seat.Coop->StoryFrontier, 2);
            EXPECT_GT(seat.Coop->ClaimedXP, 0);
        }
        EXPECT_EQ(coopTerminalOf(*s), nullptr) << "the new encounter starts without a result";
        EXPECT_NE(SceneDoor::modes(*s).mp.conn, nullptr) << "the link goes on";
    }
    // The next encounter gets a new seed instead of the 5 it was entered with, and both ends must
    // hold the same one, as their simulations are built from it.
    EXPECT_EQ(SceneDoor::modes(guest.scene).mp.seed, SceneDoor::modes(host.scene).mp.seed);
    EXPECT_NE(SceneDoor::modes(host.scene).mp.seed, 5);
}

// The vote is the low 8 bits of the speed field: the host's 258 is a vote for
// the next operation on the guest.
TEST_F(coopResult, AVoteIsTheSpeedFieldsLowEightBits) {
    win(host.scene);
    for (int u = 0; u < 4; ++u) update();
    ASSERT_TRUE(coopTerminalSettled(guest.scene));
    hw::testing::LogCapture log;
    mp::ActionPayload p;
    p.Type = replay::ActionPostgameVote, p.PlayerID = 0, p.SpeedIndex = 256 + 2;
    auto bytes = mp::EncodePayload(p);
    ASSERT_TRUE(bytes);
    // The action goes straight into the guest's queue as seat 0's, so the host scene takes no
    // part. 258 is 256 + 2, and its low eight bits are 2, which must appear as the proposal's
    // parameter.
    ASSERT_TRUE(guestConn.recv.TryPush(mp::Message{mp::MsgType::Action, 0, {bytes->begin(), bytes->end()}}));
    ASSERT_TRUE(guest.scene.Update());
    EXPECT_FALSE(log.Has("rejected authoritative action")) << log.Text();
    EXPECT_EQ(rt(guest.scene).Proposal.Kind, coop::coopProposalKind::Postgame);
    EXPECT_EQ(rt(guest.scene).Proposal.Parameter, 2);
}

// With staged seat profiles the host's placement takes the seat's own
// loadout: a type the seat has no loadout for is refused, never built bare.
TEST_F(coopResult, TheHostsPlacementNeedsTheSeatsLoadoutForItsType) {
    // Seat 0's loadouts as the guest's scene holds them, keyed by tower type. The guest is the one
    // tested because it has to apply the host's placements, and it must judge them by the host
    // seat's data and not by its own.
    const auto& own = SceneDoor::modes(guest.scene).mp.players[0].TowerLoadouts;
    ASSERT_FALSE(own.empty());
    std::string outside;
    for (const char* id : {"sniper", "tesla", "gravity", "prism", "nexus", "beam", "pulse", "missile"})
        if (!own.contains(id)) {
            outside = id;
            break;
        }
    ASSERT_FALSE(outside.empty());
    World& gw = SceneDoor::world(guest.scene);
    double x = 0, y = 0;
    for (double yy = 120; yy < 1000 && x == 0; yy += 40)
        for (double xx = 340; xx < 1860 && x == 0; xx += 40)
            if (canPlaceTowerForPlayer(gw, 0, xx, yy)) x = xx, y = yy;
    ASSERT_NE(x, 0);
    // The foreign type goes first. Its refusal must leave the tower count unchanged, so the second
    // round starts from the same count and ID, and the growth by one belongs to the seat's own
    // type alone.
    for (const std::string& type : {outside, own.begin()->first}) {
        SCOPED_TRACE(type);
        hw::testing::LogCapture log;
        const size_t before = gw.towers.size();
        mp::ActionPayload p;
        p.Type = replay::ActionPlace, p.PlayerID = 0, p.TowerDefID = type, p.PosX = x, p.PosY = y;
        p.TowerID = uint32_t(40 + before);
        auto bytes = mp::EncodePayload(p);
        ASSERT_TRUE(bytes);
        ASSERT_TRUE(guestConn.recv.TryPush(mp::Message{mp::MsgType::Action, 0, {bytes->begin(), bytes->end()}}));
        ASSERT_TRUE(guest.scene.Update());
        const bool ownType = type != outside;
        EXPECT_EQ(gw.towers.size(), before + (ownType ? 1 : 0));
        // Exactly one outcome is allowed per round: either the tower stands and nothing is logged,
        // or it does not and the rejection is logged. A silent refusal would fail here.
        EXPECT_EQ(log.Has("rejected authoritative action type=0"), !ownType) << log.Text();
        x += 200;
    }
}

TEST_F(coopResult, RefusedResultsLeaveTheGuestAsItWas) {
    hw::testing::LogCapture log;
    win(host.scene);
    // The host steps alone and nothing is relayed, so the guest is still playing and has no
    // result. The test then hands it bytes directly, in an order it controls.
    ASSERT_TRUE(host.scene.Update());
    // A copy, so that each variant below can start from the genuine result and change one thing.
    const coop::terminalResult held = terminal(host.scene).x.Held;
    auto wire = [](const coop::terminalResult& r) { return *mp::MarshalCoopTerminalResult(r); };

    coop::terminalResult otherSession = held;
    otherSession.SessionID = "duet-0000000000000006";
    coop::terminalResult moreXP = held;
    // The guest works out the XP for each seat itself, so a single point too many in seat 1 is
    // enough to refuse the whole result.
    ++moreXP.Seats[1].XPDelta;
    struct refusal {
        const char* name;
        std::string bytes;
        const char* line;
    };
    const refusal before[] = {
        {"not JSON", "{", "[DUET Client] rejected terminal result: "},
        {"an undeclared field", "{\"session_id\":\"x\",\"bogus\":1}", "[DUET Client] rejected terminal result: "},
        {"another session", wire(otherSession), "[DUET Client] rejected terminal result: terminal result does not match"},
        {"seat 1's XP one more", wire(moreXP),
         "[DUET Client] rejected terminal result: terminal result XP schedule mismatch for seat 1"},
    };
    for (const refusal& c : before) {
        // The first two cases look for a prefix that the later lines also contain, so each case
        // compares the count before and after instead of expecting a fixed total.
        const size_t logged = log.count(c.line);
        EXPECT_FALSE(handleCoopTerminal(guest.scene, c.bytes)) << c.name;
        EXPECT_EQ(log.count(c.line), logged + 1) << c.name;
        EXPECT_EQ(coopTerminalOf(guest.scene), nullptr) << c.name;
        EXPECT_EQ(SceneDoor::shell(guest.scene).state, StatePlaying) << c.name;
    }
    EXPECT_EQ(guestProfile.calls, 0);

    ASSERT_TRUE(handleCoopTerminal(guest.scene, wire(held)));
    coop::terminalResult otherScore = held;
    // The nonce is unchanged while the contents differ, which makes this a conflicting resend of
    // the held result and not a new one.
    ++otherScore.Seats[1].Stats.Score;
    EXPECT_FALSE(handleCoopTerminal(guest.scene, wire(otherScore)));
    EXPECT_EQ(log.count("[DUET Client] rejected conflicting resend for terminal nonce \"" + held.ResultNonce + "\""), 1u);
    coop::terminalResult otherTick = held;
    otherTick.TerminalTick += 1;
    // The nonce is derived from operation, serial, seed and tick, so it has to be computed again
    // for the changed tick. The result is then consistent in itself and is refused because the
    // encounter already has one.
    otherTick.ResultNonce = coop::terminalNonce(held.OperationID, held.EncounterSerial, held.EncounterSeed,
                                                otherTick.TerminalTick);
    EXPECT_FALSE(handleCoopTerminal(guest.scene, wire(otherTick)));
    EXPECT_EQ(log.count("[DUET Client] rejected competing terminal result for one encounter"), 1u);
    EXPECT_EQ(terminal(guest.scene).x.Held, held) << "the first result stays";
    EXPECT_TRUE(handleCoopTerminal(guest.scene, wire(held))) << "the same result again is taken and acknowledged";
    EXPECT_EQ(guestProfile.applications, 1);
    // One acknowledgement for the first acceptance and one for the identical resend. The resend
    // must be answered because the first acknowledgement may have been lost, and the host keeps
    // sending until one arrives.
    EXPECT_EQ(sent(guestConn, mp::MsgType::DuetTerminalAck), 2u);
}

TEST_F(coopResult, OnlyTheGuestsAcknowledgementOfTheHeldResultCompletesTheHostsMask) {
    hw::testing::LogCapture log;
    EXPECT_FALSE(handleCoopTerminalAck(host.scene, 1, "{}")) << "no result held: ignored";
    win(host.scene);
    ASSERT_TRUE(host.scene.Update());
    const coop::terminalResult& held = terminal(host.scene).x.Held;
    const std::string ack = *mp::MarshalCoopTerminalAck(held.SessionID, held.ResultNonce);
    const std::string other = *mp::MarshalCoopTerminalAck(held.SessionID, held.ResultNonce + "0");
    EXPECT_FALSE(handleCoopTerminalAck(host.scene, 0, ack)) << "seat 0 acknowledges nothing";
    EXPECT_FALSE(handleCoopTerminalAck(host.scene, 1, other));
    EXPECT_FALSE(handleCoopTerminalAck(host.scene, 1, "{\"session_id\":"));
    // The host's own bit is already set by its inline write in the update above. None of the three
    // refused acknowledgements may add the guest's bit 2.
    EXPECT_EQ(terminal(host.scene).x.AckMask, 1);
    // Four calls were refused in this test, counting the one before any result was held, but just
    // two of them leave a line, and no other line with the host's prefix appears.
    EXPECT_EQ(log.count("[DUET Host] ignored mismatched terminal ACK"), 2u);
    EXPECT_EQ(log.count("[DUET Host]"), 2u);
    EXPECT_TRUE(handleCoopTerminalAck(host.scene, 1, ack));
    EXPECT_EQ(terminal(host.scene).x.AckMask, 3);
    EXPECT_TRUE(coopTerminalSettled(host.scene));
}

TEST_F(coopResult, AFailingStoreIsRetriedWithBackOffAndKeepsTheVoteClosed) {
    hw::testing::LogCapture log;
    hostProfile.failWrites = 3;
    win(host.scene);
    // The clock does not move during these updates, so the failed write is not tried again, while
    // the resend, which counts updates, does come round in the 62nd.
    for (int u = 0; u < 62; ++u) update();
    EXPECT_EQ(hostProfile.calls, 1) << "the next try waits for the back-off";
    EXPECT_EQ(terminal(host.scene).x.AckMask, 2) << "the guest stored it, the host did not";
    EXPECT_EQ(sent(hostConn, mp::MsgType::DuetTerminal), 2u) << "the host resends while its own bit is missing";
    EXPECT_EQ(coopResultStatus(host.scene), "SAVE RETRYING // RESULT WILL NOT ADVANCE");
    EXPECT_FALSE(submitCommand(host.scene, vote(1)));
    ASSERT_TRUE(terminal(host.scene).application);
    EXPECT_TRUE(terminal(host.scene).application->Applied) << "what the ledger took shows while the write is retried";
    // The wait doubles after each failure. The first call failed above; the steps of 500 ms and
    // 1000 ms bring calls 2 and 3, which use up failWrites, and the step of 2000 ms brings call 4,
    // which succeeds.
    for (auto step : {500ms, 1000ms, 2000ms}) {
        now += step;
        update();
    }
    EXPECT_EQ(hostProfile.calls, 4);
    EXPECT_EQ(hostProfile.applications, 1);
    EXPECT_TRUE(terminal(host.scene).application->Applied) << "the retry's duplicate does not replace it";
    EXPECT_TRUE(terminal(host.scene).error.empty());
    // Three writes failed with the same message, yet it is logged once, so a long outage does not
    // fill the log.
    EXPECT_EQ(log.count("[DUET] durable result pending: co-op match result was not persisted"), 1u);
    EXPECT_EQ(coopResultStatus(host.scene), "BOTH PROFILES SAVED // SESSION READY");
    EXPECT_TRUE(submitCommand(host.scene, vote(1)));
}

TEST_F(coopResult, WithoutProfilesTheHostWaitsAndSendsNoDirector) {
    SceneDoor::modes(host.scene).mp.profilesConfigured = false;
    win(host.scene);
    // Counted after the victory is set but before the next step, so any director message sent
    // while the host waits would raise the number.
    const size_t directors = sent(hostConn, mp::MsgType::DuetDirector);
    for (int u = 0; u < 10; ++u) update();
    EXPECT_EQ(terminal(host.scene).error, "DUET terminal prerequisites are incomplete");
    EXPECT_FALSE(terminal(host.scene).x.Built);
    EXPECT_EQ(sent(hostConn, mp::MsgType::DuetTerminal), 0u);
    EXPECT_EQ(sent(hostConn, mp::MsgType::DuetDirector), directors);
}

std::vector<std::string> labels(Scene& s) {
    std::vector<std::string> out;
    for (const endScreenAction& a : endScreenAvailableActions(s)) out.emplace_back(a.Label);
    return out;
}

TEST_F(coopResult, TheEndScreenOffersOnlyTheAbandonUntilTheResultIsSafeThenTheVotes) {
    using v = std::vector<std::string>;
    win(host.scene);
    EXPECT_EQ(labels(host.scene), v{"ABANDON RESULT SYNC"});
    // Leaving before the result is safe takes two presses. The first changes the label and the
    // status and leaves the connection open.
    EXPECT_TRUE(performEndScreenAction(host.scene, endActionLeave)) << "the first press only asks";
    EXPECT_EQ(labels(host.scene), v{"CONFIRM: END UNSYNCED SESSION"});
    EXPECT_EQ(coopResultStatus(host.scene), "CONFIRM EXIT // UNSAVED OR UNACKNOWLEDGED REWARD MAY BE LOST");
    EXPECT_FALSE(hostConn.closed);
    // The confirmation is timed in control ticks, not by the fixture's clock, so the test moves
    // the tick counter. 301 ticks are enough for it to lapse, and the label returns to its first
    // form.
    rt(host.scene).ControlTick += 301;
    EXPECT_EQ(labels(host.scene), v{"ABANDON RESULT SYNC"}) << "the confirmation lapsed";
    EXPECT_FALSE(performEndScreenAction(host.scene, endActionRetry)) << "no vote before the result is safe";

    for (int u = 0; u < 4; ++u) update();
    // The extra parentheses keep the commas inside the braces from being read as further macro
    // arguments.
    EXPECT_EQ(labels(host.scene), (v{"LEAVE SESSION", "RETRY TOGETHER", "NEXT OPERATION"}));
    ASSERT_TRUE(performEndScreenAction(host.scene, endActionNext));
    EXPECT_EQ(labels(host.scene), (v{"LEAVE SESSION", "CHANGE VOTE: RETRY TOGETHER", "VOTED: NEXT OPERATION"}));
    // One update is enough in this direction: the host's vote is relayed before the guest steps.
    // The guest is then offered agreement with it instead of a vote of its own.
    update();
    EXPECT_EQ(labels(guest.scene), (v{"LEAVE SESSION", "CHANGE VOTE: RETRY TOGETHER", "AGREE: NEXT OPERATION"}));
    ASSERT_TRUE(performEndScreenAction(guest.scene, endActionNext));
    for (int u = 0; u < 4; ++u) update();
    for (Scene* s : {&host.scene, &guest.scene}) EXPECT_EQ(SceneDoor::coop(*s).mission()->ID, 2);
}

// A player's Escape for one update, then nothing.
struct escapeKey final : InputView {
    bool down = false;
    bool Focused() override { return true; }
    // Escape is reported both as the cancel action and as the raw key, so the press is seen
    // whichever way the scene asks for it.
    bool ActionPressed(std::string_view a) override { return down && a == "cancel"; }
    bool KeyJustPressed(std::string_view k) override { return down && k == "Escape"; }
};

// On a settled co-op result the first Escape acts on LEAVE SESSION [ESC],
// on a victory as on a defeat, and the seat leaves the session.
struct coopEscape : coopResult, ::testing::WithParamInterface<bool> {};

TEST_P(coopEscape, TheFirstEscapeLeavesTheEndedSession) {
    // The parameter is true for a victory and false for a defeat. The defeat sets the lives to 0
    // by hand so that the world agrees with the state.
    if (GetParam()) {
        win(host.scene);
    } else {
        SceneDoor::shell(host.scene).state = StateDefeat;
        SceneDoor::world(host.scene).lives = 0;
    }
    for (int u = 0; u < 6 && !coopTerminalSettled(host.scene); ++u) update();
    for (int u = 0; u < 30; ++u) update();  // the end screen's own settling
    ASSERT_TRUE(coopTerminalSettled(host.scene));
    ASSERT_EQ(labels(host.scene).front(), "LEAVE SESSION");
    // The tower the seat picked last in play still has its panel open, undrawn under the end screen.
    SceneDoor::inputRun(host.scene).sel.showingUpgradeUI = true;
    // The key is installed after the end screen has settled and is down for a single host update,
    // so closing the connection can be credited to that one press and not to a second.
    escapeKey esc;
    host.scene.SetInput(&esc);
    esc.down = true;
    ASSERT_TRUE(host.scene.Update());
    esc.down = false;
    // `esc` lives in the test body while the scene belongs to the fixture and outlives it, so the
    // pointer is taken back before the key goes out of scope.
    host.scene.SetInput(nullptr);
    EXPECT_TRUE(hostConn.closed) << "the first Escape left the session";
    EXPECT_EQ(SceneDoor::modes(host.scene).mp.conn, nullptr);
}

INSTANTIATE_TEST_SUITE_P(outcomes, coopEscape, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& i) { return i.param ? "Victory" : "Defeat"; });

// A seat that leaves the ended operation leaves its partner on its result;
// a link lost while the result is still in flight keeps the wait.
struct leaveLeg {
    const char* name;
    // What happens in the leg: who leaves, and whether the guest's acknowledgement reached the
    // host before that.
    bool guestLeaves, hostLeaves, ackArrives;
    // What must follow: whether the seat that stays treats the closed link as a dropout to recover
    // from. Neither waits when the partner left on purpose.
    bool hostWaits, guestWaits;
};
struct coopLeave : coopResult, ::testing::WithParamInterface<leaveLeg> {};

TEST_P(coopLeave, LeavesThePartnerOnItsResultOnceTheResultIsSafe) {
    const leaveLeg& c = GetParam();
    win(host.scene);
    if (c.ackArrives) {
        for (int u = 0; u < 4 && !coopTerminalSettled(host.scene); ++u) update();
        ASSERT_TRUE(coopTerminalSettled(host.scene));
    } else {
        ASSERT_TRUE(host.scene.Update());
        relay(hostConn, guestConn, hostRelayed, policy::all);  // the result arrives
        ASSERT_TRUE(guest.scene.Update());                    // stored; its acknowledgement is lost
        // Moving the mark to the end skips whatever the guest has sent so far, its acknowledgement
        // included. The guest has stored the result while the host still lacks the guest's bit.
        guestRelayed = guestConn.sent.size();
        ASSERT_FALSE(coopTerminalSettled(host.scene));
    }
    if (c.guestLeaves) { ASSERT_TRUE(performEndScreenAction(guest.scene, endActionLeave)); }
    if (c.hostLeaves) { ASSERT_TRUE(performEndScreenAction(host.scene, endActionLeave)); }
    // Both directions are relayed once more before the link goes down, so the notice of a seat
    // that left arrives ahead of the disconnect. Without it the partner would see an ordinary lost
    // link and wait.
    relay(guestConn, hostConn, guestRelayed, policy::all);
    relay(hostConn, guestConn, hostRelayed, policy::all);
    hostConn.connected = guestConn.connected = false;
    for (int u = 0; u < 10; ++u) {
        // A seat that left is not stepped again, as its session is over. The other gets ten
        // updates to notice the closed link and settle on a state.
        if (!c.hostLeaves) { ASSERT_TRUE(host.scene.Update()); }
        if (!c.guestLeaves) { ASSERT_TRUE(guest.scene.Update()); }
    }
    if (!c.hostLeaves) {
        // A guest that rejoins resumes in the end screen, whether the host paused for it or not.
        ASSERT_NE(SceneDoor::modes(host.scene).mp.session, nullptr);
        EXPECT_EQ(SceneDoor::modes(host.scene).mp.session->preDisconnectState, StateVictory);
        EXPECT_EQ(SceneDoor::shell(host.scene).state, c.hostWaits ? StatePaused : StateVictory);
        EXPECT_EQ(shownLinkStatusOf(host.scene).clientDisconnected, c.hostWaits);
        EXPECT_EQ(multiplayerRecoveryPending(host.scene), c.hostWaits);
    }
    if (!c.guestLeaves) {
        EXPECT_EQ(SceneDoor::shell(guest.scene).state, StateVictory);
        EXPECT_EQ(shownLinkStatusOf(guest.scene).disconnected, c.guestWaits);
        EXPECT_EQ(multiplayerRecoveryPending(guest.scene), c.guestWaits);
    }
    // The seat that stays is told, and votes for nobody.
    for (auto [stays, left] : {std::pair{&host.scene, c.guestLeaves && !c.hostLeaves},
                               std::pair{&guest.scene, c.hostLeaves && !c.guestLeaves}}) {
        // Applies to the legs where exactly one seat left. In the two link-drop legs nobody did,
        // and the loop has nothing to check.
        if (!left) continue;
        EXPECT_EQ(labels(*stays), std::vector<std::string>{"LEAVE SESSION"});
        EXPECT_FALSE(performEndScreenAction(*stays, endActionRetry));
        EXPECT_FALSE(performEndScreenAction(*stays, endActionNext));
        EXPECT_EQ(coopResultView(coopResultInputsOf(stays->view())).status, "PARTNER LEFT THE SESSION // RESULT SAVED");
        EXPECT_NE(rt(*stays).Proposal.Kind, coop::coopProposalKind::Postgame) << "no vote was recorded";
    }
}

// The five flags read guestLeaves, hostLeaves, ackArrives, hostWaits, guestWaits. When the link
// drops after the acknowledgement, the host has both bits and stays on its result, while the guest
// still waits for the host. When it drops before, both wait.
INSTANTIATE_TEST_SUITE_P(
    legs, coopLeave,
    ::testing::Values(leaveLeg{"GuestLeaves", true, false, true, false, false},
                      leaveLeg{"HostLeaves", false, true, true, false, false},
                      leaveLeg{"AcknowledgedLinkDrops", false, false, true, false, true},
                      leaveLeg{"LinkDropsBeforeTheAcknowledgement", false, false, false, true, true}),
    [](const ::testing::TestParamInfo<leaveLeg>& i) { return std::string(i.param.name); });

// Each present seat is paid its own reward of the clear's base, whichever seat is working.
TEST_F(coopResult, AClearedWavePaysEverySeat) {
    auto& m = SceneDoor::modes(host.scene).mp;
    ASSERT_TRUE(m.seatsReady);
    auto& w = SceneDoor::world(host.scene);
    auto& d = SceneDoor::waves(host.scene);
    d.waveMgr.WaveNumber = 3;
    // The host's own purse is the world's currency, while the guest's is kept in its player entry,
    // so the two payments have to be read in different places.
    const int64_t seat0 = w.currency, seat1 = m.players[1].Currency;
    onWaveCleared(w, d);
    // For wave 3 the base is 2 * 3 + 5 = 11, and each purse must grow by the full 11, not by a
    // share of it.
    const int64_t base = 2 * 3 + 5;  // both seats hold a valid suite: the base unscaled
    EXPECT_EQ(w.currency, seat0 + base);
    EXPECT_EQ(m.players[1].Currency, seat1 + base);
}

// A finished wave's bonus goes to every seat in full, not as wave income.
TEST_F(coopResult, AFinishedWavesBonusPaysEverySeat) {
    auto& m = SceneDoor::modes(host.scene).mp;
    ASSERT_TRUE(m.seatsReady);
    auto& w = SceneDoor::world(host.scene);
    // The income tally is read before the payout as well, because a bonus booked as wave income
    // would raise it even though both purses came out right.
    const int64_t seat0 = w.currency, seat1 = m.players[1].Currency, income = w.waveIncome.currentWaveIncome;
    finishCoopWaveWithBonus(host.scene, 40);
    EXPECT_EQ(w.currency, seat0 + 40);
    EXPECT_EQ(m.players[1].Currency, seat1 + 40);
    EXPECT_EQ(w.waveIncome.currentWaveIncome, income);
}

}  // namespace
}  // namespace hw::gameplay
