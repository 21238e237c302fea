// lanrun plays one co-op campaign level (game mode 7) as two processes over
// 127.0.0.1: a host and a guest, each reading its own actions file as simrun
// does, each printing one JSON line with the encounter's result as its side
// sees it. Both lines are the same when the guest's replica follows the host.
//
//   lanrun --host --rendezvous FILE --level N --seed S [--actions FILE] [--workers K]
//   lanrun --guest --rendezvous FILE --level N --seed S [--actions FILE] [--workers K]
//   ... [--profile DIR [--vote retry|next]]
//
// The host listens on an ephemeral port of 127.0.0.1 and writes the port and
// the join code to the rendezvous file (mode 0600); the guest waits for it.
//
// The two keep step: before each update the host pings the guest and waits
// for the pong; the guest sends its actions for that update before it
// answers, so they reach the host's queue at the same update on every run.
// An action line's tick is the host's update it applies at.
//
// Exit status: 0 when the encounter ran to its end, 2 for bad flags or a bad
// actions file, 1 when the link or the encounter failed.

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <sys/stat.h>

#include <nlohmann/json.hpp>

#include "bench/simrun/actions.hpp"
#include "internal/core/format.hpp"
#include "internal/data/data.hpp"
#include "internal/data/levels.hpp"
#include "internal/data/towers.hpp"
#include "internal/multiplayer/client.hpp"
#include "internal/multiplayer/contenthash.hpp"
#include "internal/multiplayer/server.hpp"
#include "internal/multiplayer/session_fixture.hpp"
#include "internal/coop/durable.hpp"
#include "internal/save/manager.hpp"
#include "internal/scenes/gameplay/commands/submit.hpp"
#include "internal/scenes/gameplay/coop/room.hpp"
#include "internal/scenes/gameplay/coop/terminal.hpp"
#include "internal/scenes/gameplay/headless.hpp"
#include "internal/scenes/gameplay/net/net.hpp"
#include "internal/scenes/gameplay/net/session.hpp"
#include "internal/scenes/gameplay/scene.hpp"

namespace {

using namespace hw;
using namespace hw::gameplay;
using namespace hw::simrun;
namespace mp = hw::multiplayer;
using namespace std::chrono_literals;
using steady = std::chrono::steady_clock;

constexpr uint64_t maxUpdates = 60 * 60 * 30;
constexpr size_t maxActionsFileBytes = 16 << 20;
constexpr auto linkWait = 20s;

struct options {
    bool host = false, guest = false;
    std::string rendezvous, actionsPath;
    std::string profileDir;  // set: the seat's own profile stores the encounter's result
    int64_t level = 1, seed = 0, workers = 1;
    int64_t vote = 0;  // 1 retry, 2 next operation: the postgame vote once the result is settled
};

// The scene's view of the link: the endpoint's own queue, filled one message
// at a time by the runner so it can see each ping and pong go by. The
// endpoint's session epoch and its commits pass through for a reconnect.
class steppedConn final : public mp::Conn,
                          public mp::SessionEpocher,
                          public mp::SessionEpochCommitter,
                          public mp::FullSyncCommitter {
public:
    explicit steppedConn(mp::Conn& e) : inner(e) {}
    uint64_t SessionEpoch() const override {
        const auto* e = dynamic_cast<const mp::SessionEpocher*>(&inner);
        return e != nullptr ? e->SessionEpoch() : 0;
    }
    bool CommitSessionEpoch(uint64_t epoch) override {
        auto* c = dynamic_cast<mp::SessionEpochCommitter*>(&inner);
        return c != nullptr && c->CommitSessionEpoch(epoch);
    }
    bool CommitFullSync(uint64_t epoch) override {
        auto* c = dynamic_cast<mp::FullSyncCommitter*>(&inner);
        return c != nullptr && c->CommitFullSync(epoch);
    }
    mp::BoundedQueue<mp::Message> queue{1024};
    uint64_t pings = 0, pongs = 0;

    // Moves one message over; none when nothing waits.
    std::optional<mp::MsgType> step() {
        std::optional<mp::Message> m = inner.Recv().TryPop();
        if (!m) return std::nullopt;
        const mp::MsgType t = m->Type;
        if (t == mp::MsgType::Ping) ++pings;
        if (t == mp::MsgType::Pong) ++pongs;
        (void)queue.TryPush(std::move(*m));
        return t;
    }
    void Close() override { inner.Close(); }
    bool Connected() const override { return inner.Connected(); }
    mp::BoundedQueue<mp::Message>& Recv() override { return queue; }
    mp::BoundedQueue<mp::Message>& RecvPresence() override { return inner.RecvPresence(); }
    mp::BoundedQueue<mp::Message>* RecvState() override { return inner.RecvState(); }
    void Send(const mp::Message& m) override { inner.Send(m); }
    void SendPresence(const mp::Message& m) override { inner.SendPresence(m); }

private:
    mp::Conn& inner;
};

template <class F>
bool within(std::chrono::milliseconds limit, F done) {
    const auto until = steady::now() + limit;
    while (!done()) {
        if (steady::now() >= until) return false;
        std::this_thread::sleep_for(100us);
    }
    return true;
}

Result<options> parseFlags(int argc, char** argv) {
    options o;
    bool haveSeed = false;
    for (int i = 1; i < argc; ++i) {
        std::string_view f = argv[i];
        if (f == "--host" || f == "--guest") {
            (f == "--host" ? o.host : o.guest) = true;
            continue;
        }
        if (i + 1 >= argc) return Fail(Error(Sprintf("flag %s needs a value", f)));
        std::string_view v = argv[++i];
        if (f == "--rendezvous") {
            o.rendezvous = std::string(v);
        } else if (f == "--actions") {
            o.actionsPath = std::string(v);
        } else if (f == "--level") {
            auto n = parseInteger<int64_t>(v, 1, data::TotalLevels());
            if (!n) return Fail(Error(Sprintf("--level %q: want a level number from 1 to %d", v, data::TotalLevels())));
            o.level = *n;
        } else if (f == "--seed") {
            auto n = parseInteger<int64_t>(v, INT64_MIN, INT64_MAX);
            if (!n || *n == 0) return Fail(Error(Sprintf("--seed %q: want a whole number other than 0", v)));
            o.seed = *n, haveSeed = true;
        } else if (f == "--workers") {
            auto n = parseInteger<int64_t>(v, 1, 4);
            if (!n) return Fail(Error(Sprintf("--workers %q: want 1 to 4", v)));
            o.workers = *n;
        } else if (f == "--profile") {
            o.profileDir = std::string(v);
        } else if (f == "--vote") {
            if (v != "retry" && v != "next") return Fail(Error(Sprintf("--vote %q: want retry or next", v)));
            o.vote = v == "retry" ? 1 : 2;
        } else {
            return Fail(Error(Sprintf("unknown flag %q", f)));
        }
    }
    if (o.host == o.guest) return Fail(Error("give one of --host and --guest"));
    if (o.rendezvous.empty()) return Fail(Error("--rendezvous is required"));
    if (!haveSeed) return Fail(Error("--seed is required"));
    // Nobody votes before the result is stored, which takes a profile.
    if (o.vote != 0 && o.profileDir.empty()) return Fail(Error("--vote needs --profile"));
    return o;
}

Result<std::vector<action>> loadActions(const std::string& path) {
    if (path.empty()) return std::vector<action>{};
    std::ifstream in(path, std::ios::binary);
    if (!in) return Fail(Error(Sprintf("cannot open actions file %s", path)));
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (text.size() > maxActionsFileBytes)
        return Fail(Error(Sprintf("actions file %s is larger than %d bytes", path, int64_t(maxActionsFileBytes))));
    auto parsed = parseActions(text, path, data::GetTower);
    if (!parsed) return parsed;
    for (const action& a : *parsed)
        if (a.kind != actionKind::place && a.kind != actionKind::upgrade && a.kind != actionKind::sell &&
            a.kind != actionKind::wave)
            return Fail(Error(Sprintf("%s:%d: lanrun plays place, upgrade, sell and wave lines only", path, a.line)));
    return parsed;
}

// Applies one action as this side's player: the host acts, the guest asks.
void apply(Scene& s, const action& a, uint64_t update) {
    encounterCommand c;
    switch (a.kind) {
        case actionKind::place:
            c.kind = commandKind::place;
            c.towerType = a.def != nullptr ? a.def->ID : std::string();
            c.x = a.x, c.y = a.y;
            break;
        case actionKind::upgrade: c = towerCommand(commandKind::upgrade, a.tower); break;
        case actionKind::sell: c = towerCommand(commandKind::sell, a.tower); break;
        default: c.kind = commandKind::sendWave; break;
    }
    if (auto r = submitCommand(s, c); !r)
        std::fprintf(stderr, "lanrun: update %llu: line %lld refused: %s\n", static_cast<unsigned long long>(update),
                     static_cast<long long>(a.line), r.refusal->c_str());
}

// The seat's profile in a folder of its own (--profile): the save manager
// whose durable co-op store the scene finds on its save-manager interface.
class profileSaves final : public neutralSaveManager,
                           public unlockedTowerReader,
                           public coop::coopDurableResultWriter {
public:
    explicit profileSaves(const std::string& dir) : m(save::Manager::newManagerWithDir(dir, false)) {
        towers.reachedLevel = data::TotalLevels();
        if (!m->LoadProfile(0)) m->CreateProfile(0);
    }
    ~profileSaves() { m->Close(); }
    void GetUnlockedTowersInto(std::vector<std::string>& out) override { towers.GetUnlockedTowersInto(out); }
    bool HasSeenFlyingEnemies() override { return true; }
    std::pair<save::CoopResultApplication, Result<void>> ApplyCoopMatchResultDurable(
        const save::CoopMatchResult& r) override {
        auto out = m->ApplyCoopMatchResultDurable(r);
        applications += out.first.Applied;
        return out;
    }
    int64_t applications = 0;

private:
    headlessProfile towers;
    std::unique_ptr<save::Manager> m;
};

bool ended(Scene& s) { return s.State() == StateVictory || s.State() == StateDefeat; }

// What a seat's profile folder holds of the result, read back from the disk.
void reportStoredResult(Scene& s, const options& o, const profileSaves& saves) {
    const coopTerminalState* t = coopTerminalOf(s);
    if (t == nullptr || !t->x.Built) {
        std::fprintf(stderr, "lanrun: no DUET result held\n");
        return;
    }
    auto disk = save::Manager::newManagerWithDir(o.profileDir, false);
    (void)disk->LoadProfile(0);
    const int64_t seat = o.host ? 0 : 1;
    const auto& held = t->x.Held;
    std::fprintf(stderr,
                 "lanrun: DUET result %s: held %d, in the profile %d, applied %lld time(s) here, frontier %lld, "
                 "suite %s XP %lld\n",
                 held.ResultNonce.c_str(), int(coopTerminalSettled(s)),
                 int(disk->HasAppliedCoopResult(held.SessionID, held.ResultNonce)),
                 static_cast<long long>(saves.applications), static_cast<long long>(disk->GetCoopStoryFrontier()),
                 held.Seats[size_t(seat)].CommandSuiteID.c_str(),
                 static_cast<long long>(disk->GetCoopCommandXP(held.Seats[size_t(seat)].CommandSuiteID)));
    std::fprintf(stderr, "lanrun: results card: %s\n", std::string(coopResultStatus(s)).c_str());
    disk->Close();
}

// The encounter a vote moved both seats into: its operation, the session's
// seed and serial, and the frontier of each seat's session profile.
void reportEntered(Scene& s) {
    const multiplayerState& mp = s.modeStates().mp;
    const data::CoopMissionDef* m = s.view().coop().mission();
    int64_t frontier[2] = {0, 0};
    if (const auto* p = coopSessionProfilesOf(s))
        for (size_t i = 0; i < 2; ++i)
            if ((*p)[i].Coop) frontier[i] = (*p)[i].Coop->StoryFrontier;
    std::fprintf(stderr, "lanrun: entered operation %lld with seed %lld as encounter %llu, session frontiers %lld %lld\n",
                 static_cast<long long>(m != nullptr ? m->ID : 0), static_cast<long long>(mp.seed),
                 static_cast<unsigned long long>(mp.encounterSerial), static_cast<long long>(frontier[0]),
                 static_cast<long long>(frontier[1]));
}

// A postgame vote moves the session on: the next encounter has the next serial.
bool enteredNext(Scene& s, uint64_t serial) { return s.modeStates().mp.encounterSerial != serial; }

// The host's postgame proposal of this choice, not yet taken by the guest's seat.
bool hostProposed(Scene& s, int64_t choice) {
    const coop::coopProposal& p = coopRoom(s).runtime().Proposal;
    return p.Kind == coop::coopProposalKind::Postgame && p.Parameter == choice && (p.AcceptedMask & 1) != 0 &&
           (p.AcceptedMask & 2) == 0;
}

void enter(headlessEncounter& e, mp::Conn* c, const options& o, profileSaves* saves, const std::vector<uint8_t>& start) {
    e.scene.SetWorkerCount(o.workers);
    e.saves.reachedLevel = data::TotalLevels();  // every tower built, as simrun's song runs
    e.scene.SetMultiplayerConn(c, o.host, o.seed, o.host ? 0 : 1);
    e.scene.SetMultiplayerMatchKind(0);
    // With a profile, as the lobby does: the seats' session profiles of the game start.
    if (saves != nullptr) {
        e.scene.SetSaveManager(saves);
        auto g = mp::DecodePayload<mp::GameStartPayload>(std::string_view(reinterpret_cast<const char*>(start.data()), start.size()));
        if (g) setCoopSessionProfiles(e.scene, g->Profiles);
        else std::fprintf(stderr, "lanrun: game start: %s\n", g.error().Message().c_str());
    }
    e.scene.SetMode(ModeCoop);
    e.scene.SetLevel(o.level);
    // The run has no player to read the briefing: it plays at once, as after a vote.
    e.scene.SetSkipBriefing(true);
    e.scene.OnEnter();
}

void skipBriefing(Scene& s) { s.SetSkipBriefing(true); }

// The enemies of every frame in order (count, definitions, quantised
// positions): the host's as it sent them, the guest's as it decoded the
// ones it applied, up to the first that shows the end (the host's last
// frame after it may reach a guest that has left). Equal digests: every
// frame the host sent was applied as sent. A lost link may lose a frame on
// its way; the full sync after it starts the digest again from its keyframe,
// so the digest covers the frames of the link that lasted.
struct frameDigest {
    uint64_t h = 1469598103934665603ULL;
    int64_t frames = 0;
    uint32_t seen = 0;
    bool closed = false;
    void mix(uint64_t v) {
        for (int i = 0; i < 8; ++i) h = (h ^ ((v >> (8 * i)) & 0xff)) * 1099511628211ULL;
    }
    void add(std::span<const mp::EnemyWire> enemies) {
        ++frames;
        mix(enemies.size());
        for (const mp::EnemyWire& e : enemies) mix(e.DefIndex), mix(uint16_t(e.PosX)), mix(uint16_t(e.PosY));
    }
    uint32_t keyframes = 0;
    // Takes the session's newest frame when its count moved; a new full sync's
    // keyframe starts the digest again, or ends it at the end.
    void take(uint32_t count, uint32_t fullSyncs, std::span<const mp::EnemyWire> enemies, bool showsEnd) {
        if (closed) return;
        if (fullSyncs != keyframes) {
            keyframes = fullSyncs, seen = count;
            // One at the end adds nothing to the play's frames.
            closed = showsEnd;
            if (closed) return;
            h = frameDigest{}.h, frames = 0;
            add(enemies);
            return;
        }
        if (count == seen) return;
        seen = count;
        add(enemies);
        closed = showsEnd;
    }
    void report() const {
        std::fprintf(stderr, "lanrun: frames %lld digest %016llx\n", static_cast<long long>(frames),
                     static_cast<unsigned long long>(h));
    }
};

// The line both sides print: what the guest's replica shows of the host's
// encounter (the last frame's figures and the towers by number).
std::string resultLine(Scene& s, bool host) {
    const World& w = s.world();
    const multiplayerState& m = s.modeStates().mp;
    nlohmann::ordered_json out;
    const GameState st = s.State();
    out["outcome"] = st == StateVictory ? "victory" : st == StateDefeat ? "defeat" : "timeout";
    // No tick: frames carry their own number, not the host's tick.
    if (host) {
        out["lives"] = w.lives;
        out["score"] = w.score;
        out["wave"] = s.waveDirector().waveMgr.WaveNumber;
        const int64_t p0 = m.activePlayerID == 0 ? w.currency : m.players[0].Currency;
        out["currency"] = {p0, m.players[1].Currency};
    } else {
        const mp::FrameHeader& h = m.session->applied;
        out["lives"] = h.Lives;
        out["score"] = h.Score;
        out["wave"] = h.WaveNumber;
        out["currency"] = {h.P0Currency, h.P1Currency};
    }
    nlohmann::ordered_json towers = nlohmann::ordered_json::array();
    for (const Tower* t : w.towers)
        if (t != nullptr && t->Def != nullptr)
            towers.push_back({t->ID, t->Def->ID, t->Level, t->OwnerID, t->Pos.X, t->Pos.Y});
    out["towers"] = std::move(towers);
    return out.dump();
}

// A lost guest: the host updates (paused, then sending its full sync) until
// the guest is back and has acknowledged it, taking what it sent.
template <class Sent>
bool rideOutLoss(Scene& s, steppedConn& link, Sent takeSent) {
    const auto until = steady::now() + 60s;
    do {
        while (link.step()) {
        }
        if (!s.Update()) return false;
        takeSent();
        if (steady::now() >= until) return false;
        std::this_thread::sleep_for(1ms);
    } while (!link.Connected() || multiplayerRecoveryPending(s));
    return true;
}

// One step of the two sides' lockstep: a ping and its pong, false when the
// link went or the guest did not answer in time.
bool pongAfterPing(steppedConn& link) {
    const uint64_t want = link.pongs + 1;
    link.Send(mp::Message{mp::MsgType::Ping, 0, {}});
    return within(linkWait, [&] { return link.step(), link.pongs >= want || !link.Connected(); }) &&
           link.pongs >= want;
}

int runHost(const options& o, const std::vector<action>& actions) {
    mp::Server server(mp::ContentTableHash());
    auto port = server.Start("127.0.0.1");
    if (!port) {
        std::fprintf(stderr, "lanrun: listen: %s\n", port.error().Message().c_str());
        return 1;
    }
    {
        const std::string tmp = o.rendezvous + ".tmp";
        std::ofstream f(tmp, std::ios::trunc);
        f << *port << ' ' << server.JoinCode() << '\n';
        f.close();
        ::chmod(tmp.c_str(), 0600);
        std::error_code ec;
        std::filesystem::rename(tmp, o.rendezvous, ec);
        if (!f || ec) {
            std::fprintf(stderr, "lanrun: cannot write %s\n", o.rendezvous.c_str());
            return 1;
        }
    }
    std::optional<mp::Message> hello;
    if (!within(linkWait, [&] { return (hello = server.Recv().TryPop()).has_value(); }) ||
        hello->Type != mp::MsgType::ClientHello) {
        std::fprintf(stderr, "lanrun: no guest came\n");
        return 1;
    }
    const std::vector<uint8_t> start = mp::fixture::bytesOf(mp::fixture::duetStartJSON(mp::ContentTableHash()));
    server.Send(mp::Message{mp::MsgType::GameStart, 0, start});

    steppedConn link(server);
    headlessEncounter enc;
    std::optional<profileSaves> saves;
    if (!o.profileDir.empty()) saves.emplace(o.profileDir);
    Scene& s = enc.scene;
    enter(enc, &link, o, saves ? &*saves : nullptr, start);
    skipBriefing(s);
    frameDigest sent;
    auto takeSent = [&] {
        const netSession& ns = *s.modeStates().mp.session;
        // The state the frames carry: while the guest is lost, the one the match resumes in.
        const GameState st = ns.hostRecovery.ClientDisconnected() ? ns.preDisconnectState : s.State();
        sent.take(ns.framesSent, uint32_t(ns.fullSyncsSent), ns.enemyScratch, st == StateVictory || st == StateDefeat);
    };
    size_t next = 0;
    // With a vote: the line and end tick of the encounter that ended, taken
    // as the host votes, and the update it voted at.
    std::string endLine;
    bool voted = false;
    uint64_t votedAt = 0, endTick = 0;
    const uint64_t serial = s.modeStates().mp.encounterSerial;
    for (uint64_t update = 0; update < maxUpdates; ++update) {
        // The end ends the run: a guest that has the frame showing it leaves, so
        // actions left in the file for later updates are not played. With a
        // profile the run goes on until both seats stored the result.
        if (ended(s) && (!saves || coopTerminalSettled(s)) && !voted) {
            if (o.vote == 0) break;
            endLine = resultLine(s, true);
            endTick = s.world().replayTick;
            (void)sendStateFrame(s);
            takeSent();
            reportStoredResult(s, o, *saves);
            if (!castCoopEndScreenVote(s, o.vote)) {
                std::fprintf(stderr, "lanrun: the host's vote was refused\n");
                return 1;
            }
            voted = true, votedAt = update;
        }
        // The guest enters once it applied the echo of its agreeing vote; its
        // presence samples then carry the new encounter's serial, which is
        // all this side takes after its own entry.
        if (voted && enteredNext(s, serial) && coopRoom(s).network().remotePresence.Sample.Sequence != 0) break;
        if (voted && update - votedAt > 2 * 720) {
            std::fprintf(stderr, "lanrun: the guest did not enter the next encounter within the postgame window\n");
            return 1;
        }
        for (; !voted && !ended(s) && next < actions.size() && actions[next].tick == update; ++next)
            apply(s, actions[next], update);
        // The guest's commands for this update are in the queue once its pong is.
        // A ping the link lost is sent again once the guest is back.
        for (;;) {
            if (pongAfterPing(link)) break;
            if (link.Connected() || !rideOutLoss(s, link, takeSent)) {
                std::fprintf(stderr, "lanrun: the guest stopped answering at update %llu\n",
                             static_cast<unsigned long long>(update));
                return 1;
            }
        }
        skipBriefing(s);
        if (auto r = s.Update(); !r) {
            std::fprintf(stderr, "lanrun: the encounter failed: %s\n", r.error().Message().c_str());
            return 1;
        }
        takeSent();
    }
    // The last frame shows the end; the guest leaves once it has it (with a
    // profile, once this side has closed the link). A vote sent it before
    // the next encounter began.
    if (!voted) {
        // The guest keeps only the newest frame it has not applied, and the
        // last update's frame may still be on the wire behind a ping: unless
        // it showed the end, two round trips take it through the guest's
        // update before the end's frame follows it.
        for (int i = 0; i < 2 && !sent.closed; ++i)
            if (!pongAfterPing(link)) break;
        (void)sendStateFrame(s);
        takeSent();
    }
    sent.report();
    if (voted) {
        reportEntered(s);
        server.Close();
    } else if (saves) {
        // A guest drops the frames it has not applied when the link goes, so
        // the link stays until two more pongs: the first ping may overtake
        // the last frame on the wire, the second is written after it.
        for (int i = 0; i < 2; ++i)
            if (!pongAfterPing(link)) {
                std::fprintf(stderr, "lanrun: the guest did not answer after the last frame\n");
                break;
            }
        reportStoredResult(s, o, *saves);
        server.Close();
    } else if (!within(linkWait, [&] { return link.step(), !link.Connected(); })) {
        std::fprintf(stderr, "lanrun: the guest did not leave\n");
    }
    std::fprintf(stderr, "lanrun: the encounter ended at tick %llu\n",
                 static_cast<unsigned long long>(voted ? endTick : s.world().replayTick));
    std::fprintf(stderr, "lanrun: the host paused %lld time(s) for a lost guest\n",
                 static_cast<long long>(s.modeStates().mp.session->pauses));
    std::printf("%s\n", voted ? endLine.c_str() : resultLine(s, true).c_str());
    server.Close();
    return 0;
}

int runGuest(const options& o, const std::vector<action>& actions) {
    std::string port, code;
    if (!within(linkWait, [&] {
            std::ifstream f(o.rendezvous);
            return bool(f >> port >> code);
        })) {
        std::fprintf(stderr, "lanrun: no rendezvous file %s\n", o.rendezvous.c_str());
        return 1;
    }
    mp::Client client(mp::ContentTableHash());
    if (auto r = client.ConnectWithJoinCode("127.0.0.1:" + port, code); !r) {
        std::fprintf(stderr, "lanrun: join: %s\n", r.error().Message().c_str());
        return 1;
    }
    client.Send(mp::Message{mp::MsgType::ClientHello, 1, mp::fixture::bytesOf(mp::fixture::helloJSON(mp::ContentTableHash()))});
    std::optional<mp::Message> start;
    if (!within(linkWait, [&] { return (start = client.Recv().TryPop()).has_value(); }) ||
        start->Type != mp::MsgType::GameStart) {
        std::fprintf(stderr, "lanrun: no game start from the host\n");
        return 1;
    }
    steppedConn link(client);
    headlessEncounter enc;
    std::optional<profileSaves> saves;
    if (!o.profileDir.empty()) saves.emplace(o.profileDir);
    Scene& s = enc.scene;
    enter(enc, &link, o, saves ? &*saves : nullptr, start->Payload);
    // A lost link is redialled through the same address.
    const std::string address = "127.0.0.1:" + port;
    s.modeStates().mp.session->serverAddr = address;
    s.modeStates().mp.session->redial = [&client, address] { return client.Reconnect(address); };
    frameDigest applied;
    auto update = [&]() -> bool {
        if (auto r = s.Update(); !r) {
            std::fprintf(stderr, "lanrun: the replica failed: %s\n", r.error().Message().c_str());
            return false;
        }
        const netSession& ns = *s.modeStates().mp.session;
        applied.take(ns.framesApplied, uint32_t(ns.fullSyncsInstalled), ns.enemies,
                     ns.applied.GameState == StateVictory || ns.applied.GameState == StateDefeat);
        return true;
    };
    size_t next = 0;
    std::string endLine;  // with a vote: the line of the encounter that ended, taken as this side votes
    bool voted = false;
    const uint64_t serial = s.modeStates().mp.encounterSerial;
    const auto until = steady::now() + 600s;
    for (;;) {
        const netSession* ns = s.modeStates().mp.session.get();
        const bool over = ns != nullptr && ns->haveApplied && ns->applied.GameState >= StateVictory &&
                          ns->applied.GameState <= StateDefeat;
        // With a profile the guest answers until it stored the result and the
        // host closed the link; with a vote, until both entered the next encounter.
        if (o.vote != 0 ? enteredNext(s, serial) && !link.Connected()
                        : over && (!saves || (coopTerminalSettled(s) && !link.Connected())))
            break;
        if (steady::now() >= until) {
            std::fprintf(stderr, "lanrun: the host went away before the end\n");
            return 1;
        }
        // One message at a time: at a ping the host waits on this update.
        std::optional<mp::MsgType> t = link.step();
        // While the link is down or recovering the replica updates on its own:
        // it redials, takes the full sync and the host's ready.
        if ((!t || *t != mp::MsgType::Ping) && (!link.Connected() || multiplayerRecoveryPending(s))) {
            if (!update()) return 1;
            if (!t) std::this_thread::sleep_for(1ms);
            continue;
        }
        if (!t) {
            // A frame with nothing else waiting (the host's last one comes so).
            if (mp::BoundedQueue<mp::Message>* q = link.RecvState(); q != nullptr && q->Size() > 0) {
                if (!update()) return 1;
            } else {
                std::this_thread::sleep_for(100us);
            }
            continue;
        }
        if (*t != mp::MsgType::Ping) continue;
        const uint64_t at = link.pings - 1;
        for (; !voted && next < actions.size() && actions[next].tick == at; ++next) apply(s, actions[next], at);
        // The guest agrees to the host's proposal, as its end screen would.
        if (o.vote != 0 && !voted && coopTerminalSettled(s) && hostProposed(s, o.vote)) {
            endLine = resultLine(s, false);
            reportStoredResult(s, o, *saves);
            voted = castCoopEndScreenVote(s, o.vote);
        }
        if (!update()) return 1;  // answers the ping after the commands
    }
    // The host's last echoes were written before its last frame: apply them.
    while (link.step()) {
    }
    if (voted) {
        reportEntered(s);
    } else if (saves) {
        reportStoredResult(s, o, *saves);
    } else if (!update()) {
        return 1;
    }
    applied.report();
    std::fprintf(stderr, "lanrun: the host refused %lld command(s)\n",
                 static_cast<long long>(s.modeStates().mp.session->refusalsHeard));
    std::fprintf(stderr, "lanrun: the guest installed %lld full sync(s)\n",
                 static_cast<long long>(s.modeStates().mp.session->fullSyncsInstalled));
    std::printf("%s\n", voted ? endLine.c_str() : resultLine(s, false).c_str());
    client.Close();
    return 0;
}

int run(int argc, char** argv) {
    data::Init();
    auto o = parseFlags(argc, argv);
    if (!o) {
        std::fprintf(stderr, "lanrun: %s\n", o.error().Message().c_str());
        return 2;
    }
    auto actions = loadActions(o->actionsPath);
    if (!actions) {
        std::fprintf(stderr, "lanrun: %s\n", actions.error().Message().c_str());
        return 2;
    }
    return o->host ? runHost(*o, *actions) : runGuest(*o, *actions);
}

}  // namespace

int main(int argc, char** argv) { return run(argc, argv); }
