#include "internal/versus/bot/headless.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <deque>
#include <memory>

#include "internal/core/format.hpp"
#include "internal/data/star_upgrades.hpp"
#include "internal/data/towers.hpp"
#include "internal/digest/sha256.hpp"
#include "internal/multiplayer/payloads.hpp"
#include "internal/multiplayer/statesync.hpp"
#include "internal/multiplayer/versuswire.hpp"
#include "internal/pmath/pmath.hpp"
#include "internal/versus/bot/guest.hpp"
#include "internal/versusrules/content.hpp"
#include "internal/versus/dualstate.hpp"
#include "internal/versus/engine.hpp"
#include "internal/versus/live/director.hpp"

namespace hw::versus {

namespace {

using multiplayer::Message;
using multiplayer::MsgType;

std::string_view headlessText(const Message& m) { return {reinterpret_cast<const char*>(m.Payload.data()), m.Payload.size()}; }

std::vector<uint8_t> headlessBytes(const std::string& s) { return {s.begin(), s.end()}; }

int16_t livesOf(int64_t integrity) { return int16_t(std::clamp<int64_t>(integrity, INT16_MIN, INT16_MAX)); }
int32_t moneyOf(int64_t currency) { return int32_t(std::clamp<int64_t>(currency, INT32_MIN, INT32_MAX)); }

const VersusTowerState* towerOf(const VersusSimulation& s, uint32_t id) {
    const int i = s.towerIndex(id);
    return i < 0 ? nullptr : &s.Towers[size_t(i)];
}

// How far a scripted seat 0 builds: towers at the start and a wave, never
// more than the most, and the level it upgrades to.
struct scriptedLimits {
    size_t atStart, perWave, most;
    uint8_t level;
};

// The modest baseline, and the expert that keeps twice the towers a wave up
// to 40 and upgrades to the top level.
constexpr scriptedLimits baselineLimits{4, 1, 24, 2};
constexpr scriptedLimits expertLimits{4, 2, 40, 3};

// Seat 0's scripted player: once a second it buys what it planned, saving
// up when it cannot yet: a new tower while it is under its limits (a fixed
// round of the Core Set, anti-air among them), placed where its range covers
// the most route (and the flyers' straight line for towers that reach them),
// else an upgrade of its lowest-level tower below its level. It reads the
// arena's true state and makes no mistakes.
class scriptedPlayer {
public:
    explicit scriptedPlayer(scriptedLimits l) : limits(l) {}

    std::optional<replay::Action> decide(const VersusEngine& e, uint64_t tick) {
        if (tick % 60 != 0) return std::nullopt;
        const auto* sim = e.Simulation(0);
        const int64_t money = e.Match()->Arena(0)->View().Resources.Currency;
        const uint32_t wave = sim->WaveNumber;
        replay::Action a;
        if (sim->Towers.size() < std::min(limits.atStart + limits.perWave * size_t(wave), limits.most)) {
            const auto& type = round[placed % round.size()];
            const auto* def = data::GetTower(type);
            if (def == nullptr || money < def->Cost) return std::nullopt;
            int64_t x = 0, y = 0;
            if (!bestSpot(*sim, *def, x, y)) {
                ++placed;  // nowhere for this kind: the next one in the round
                return std::nullopt;
            }
            ++placed;
            a.Type = replay::ActionPlace;
            a.TowerDefID = type;
            a.PosX = double(x) / 256.0;
            a.PosY = double(y) / 256.0;
            return a;
        }
        const VersusTowerState* pick = nullptr;
        for (const auto& t : sim->Towers)
            if (t.Level < limits.level && (pick == nullptr || t.Level < pick->Level)) pick = &t;
        if (pick == nullptr) return std::nullopt;
        const auto* def = data::GetTower(pick->DefID);
        if (def == nullptr || money < def->UpgradeCost[pick->Level]) return std::nullopt;
        a.Type = replay::ActionUpgrade;
        a.TowerID = pick->ID;
        return a;
    }

private:
    // Route length within reach of a point, sampled every 8 units.
    static int64_t reach(const VersusSimulation& sim, const data::TowerDef& def, int64_t x, int64_t y) {
        const int64_t r = versusQuantize(def.Range), r2 = r * r;
        int64_t covered = 0;
        auto walk = [&](int64_t ax, int64_t ay, int64_t bx, int64_t by, bool counted) {
            // Route points sit inside the arena, so a segment is a few
            // thousand units at most.
            const double len = pmath::Hypot(double(bx - ax), double(by - ay)) / (8 * 256);
            const int steps = len >= 1 && len < 1e6 ? int(len) : 1;
            for (int i = 0; i < steps; ++i) {
                const int64_t px = ax + (bx - ax) * i / steps, py = ay + (by - ay) * i / steps;
                if (counted && (px - x) * (px - x) + (py - y) * (py - y) <= r2) covered += 8;
            }
        };
        for (const auto& p : sim.Paths()) {
            for (size_t i = 0; i + 1 < p.pointsXQ8.size(); ++i)
                walk(p.pointsXQ8[i], p.pointsYQ8[i], p.pointsXQ8[i + 1], p.pointsYQ8[i + 1], !def.OnlyTargetFlying);
            if ((def.CanTargetFlying || def.OnlyTargetFlying) && !p.pointsXQ8.empty())
                walk(p.pointsXQ8[0], p.pointsYQ8[0], sim.CoreXQ8(), sim.CoreYQ8(), true);
        }
        return covered;
    }

    static bool bestSpot(const VersusSimulation& sim, const data::TowerDef& def, int64_t& bx, int64_t& by) {
        int64_t best = 0;
        for (int64_t y = 100; y <= 1030; y += 24)
            for (int64_t x = 330; x <= 1870; x += 24) {
                if (!sim.validPlacement(x * 256, y * 256, def.Size)) continue;
                const int64_t c = reach(sim, def, x * 256, y * 256);
                if (c > best) best = c, bx = x * 256, by = y * 256;
            }
        return best > 0;
    }

    static constexpr std::array<std::string_view, 6> round{"pulse", "splash", "rapid", "missile", "slowing", "beam"};
    scriptedLimits limits;
    size_t placed = 0;
};

}  // namespace

// The bot's proposal as the engine's action; none for what versus does not take.
std::optional<replay::Action> versusBotActionOf(const multiplayer::ActionPayload& p) {
    replay::Action a;
    a.Type = p.Type;
    a.PlayerID = 1;
    a.TowerDefID = p.TowerDefID;
    a.PosX = p.PosX, a.PosY = p.PosY;
    a.TowerID = p.TowerID;
    a.TowerIDs = p.TowerIDs;
    a.TargetingMode = static_cast<data::TargetMode>(p.TargetingMode);
    a.TargetingFilter = p.TargetingFilter;
    if (!versusActionTypeAllowed(a.Type)) return std::nullopt;
    return a;
}

namespace {

// The digest's first eight bytes in hex: enough to tell two matches apart.
std::string hexPrefix(const Digest& d) {
    std::string s;
    for (size_t i = 0; i < 8; ++i) s += Sprintf("%02x", d[i]);
    return s;
}

// One fixed-point arena as the live director sees it: a FERMATA and a
// RUSH packet's units wait in the arena for its next tick.
class headlessDirectorArena final : public live::VersusDirectorArena {
public:
    VersusSimulation* sim = nullptr;
    double difficulty = 1;

    int64_t WaveNumber() const override { return sim->WaveNumber; }
    bool BetweenWaves() const override { return !sim->WaveActive && sim->Enemies.empty(); }
    bool HasHostiles() const override { return !sim->Enemies.empty(); }
    double LevelDifficulty() const override { return difficulty; }
    size_t RouteCount() const override { return sim->Paths().size(); }
    bool RouteHasPoints(size_t route) const override {
        return route < sim->Paths().size() && !sim->Paths()[route].pointsXQ8.empty();
    }
    void CastFermata(std::string_view definition) override {
        const auto* def = data::GetStarUpgrade(definition);
        if (def == nullptr) return;
        const int64_t ticks = versusNearest(def->StunDur * double(sim->Rules().TickRate));
        sim->QueueSuspension(uint32_t(std::clamp<int64_t>(ticks, 0, UINT32_MAX)));
    }
    bool SpawnRush(const live::VersusRushSpawn& plan) override {
        if (plan.Routes.empty()) return false;
        VersusInjection units;
        units.EnemyID = plan.EnemyID;
        units.HealthMultiplier = plan.HealthMultiplier;
        for (size_t r : plan.Routes) {
            if (r >= sim->Paths().size() || r > UINT8_MAX) return false;
            units.Paths.push_back(uint8_t(r));
        }
        return sim->QueueInjection(std::move(units));
    }
    void SetAriaHint(std::string_view, std::string_view, double) override {}
};

// The headless host as the live director's root: always the host, always
// connected; its snapshots (message 20) wait in `sent` for the bots' links.
class headlessDirectorScene final : public live::VersusDirectorScene {
public:
    explicit headlessDirectorScene(VersusEngine& e) : engine(e) {
        const auto level = GetVersusLevel(VersusLevelID);
        for (uint8_t a = 0; a < 2; ++a) {
            arenas[a].sim = e.Simulation(a);
            if (level) arenas[a].difficulty = level->DifficultyMult;
        }
    }
    VersusEngine& engine;
    uint64_t tick = 0;
    std::array<headlessDirectorArena, 2> arenas;
    std::vector<std::string> sent;

    bool LiveVersusRoot() const override { return true; }
    bool IsHost() const override { return true; }
    int LocalPlayerID() const override { return 0; }
    int LocalArena() const override { return 0; }
    bool ResultSet() const override { return engine.Match()->Result() != versusUndecided; }
    bool RecoveryPending() const override { return false; }
    bool Connected() const override { return true; }
    bool GuestDisconnected() const override { return false; }
    bool FullSyncPending() const override { return false; }
    uint64_t MatchTick() const override { return tick; }
    void SetMatchTick(uint64_t t) override { tick = t; }
    live::VersusDirectorArena* ArenaScene(int arena) override {
        return arena == 0 || arena == 1 ? &arenas[size_t(arena)] : nullptr;
    }
    bool StarUpgradeExists(std::string_view id) const override { return data::GetStarUpgrade(id) != nullptr; }
    bool EnemyDefinitionExists(std::string_view id) const override { return data::GetEnemy(id) != nullptr; }
    bool Send(uint8_t type, uint8_t, std::string payload) override {
        if (type == live::VersusDirectorSnapshotMessage) sent.push_back(std::move(payload));
        return true;
    }
    void SetAriaHint(std::string_view, std::string_view, double) override {}
    void RaiseFermataFlash(double) override {}
    void PlaySound(std::string_view) override {}
    void Log(std::string) override {}
};

// A bot on seat 0 sees its arena as arena 1, so its snapshots come with the
// seats and the packets' ends swapped.
Result<std::string> mirroredSnapshot(std::string_view payload) {
    multiplayer::VersusDirectorSnapshotPayload s;
    if (auto r = multiplayer::DecodeVersusDirectorSnapshot(payload, s); !r) return Fail(r.error());
    std::swap(s.Seats[0], s.Seats[1]);
    for (auto& p : s.Queue) p.SourceSeat = uint8_t(1 - p.SourceSeat), p.TargetArena = uint8_t(1 - p.TargetArena);
    return multiplayer::EncodeVersusDirectorSnapshot(s);
}

// A scripted player's fixed use of the director, once a second: FERMATA
// once its arena holds 30 hostiles, else RUSH whenever the director would
// take it. It asks by the command's name, the one the live game's drain
// sends for the command's kind.
void scriptedCommand(live::VersusDirector& director, const VersusSimulation& own) {
    const auto rules = DefaultProductionVersusDirectorRules();
    const auto& st = director.state();
    const auto& seat = st.Seats[0];
    size_t queued = 0;
    for (const auto& p : st.Queue) queued += p.SourceSeat == 0;
    if (own.Enemies.size() >= 30 && seat.Signal >= rules.FermataCost && seat.FermataReadyTick <= st.ControlTick)
        director.requestCommand("fermata");
    else if (seat.Signal >= rules.RushCost && seat.RushReadyTick <= st.ControlTick &&
             queued < rules.MaxQueuedPacketsPerSeat)
        director.requestCommand("rush");
}

// The match's digest: both arenas, the director's marks on their enemies
// and the director itself. (The engine's own snapshot refuses a state with
// a director's effects, which a lockstep match never has.)
Result<Digest> matchDigest(const VersusEngine& engine, const live::VersusDirector& director) {
    auto m = MarshalVersusMatch(*engine.Match());
    if (!m) return Fail(m.error());
    auto dir = multiplayer::EncodeVersusDirectorSnapshot(director.state().snapshot());
    if (!dir) return Fail(dir.error());
    versusSnapshotWriter w(m->size() + dir->size() + 4096);
    w.fixed(*m);
    for (uint8_t a = 0; a < 2; ++a) {
        const auto* sim = engine.Simulation(a);
        writeVersusSimulation(w, sim);
        if (sim == nullptr) break;
        for (const auto& e : sim->Enemies) w.u32(e.StunTicks), w.u8(e.Injected ? 1 : 0);
    }
    w.u32(uint32_t(dir->size()));
    w.fixed({reinterpret_cast<const uint8_t*>(dir->data()), dir->size()});
    if (w.Err()) return Fail(*w.Err());
    Digest d{};
    digest::SHA256(w.Bytes(), d.data());
    return d;
}

}  // namespace

std::vector<uint8_t> versusBotArenaFrame(multiplayer::FrameBuilder& b, std::vector<uint8_t>& raw,
                                         const VersusArenaView& v, uint32_t frame, bool guestsOwn) {
    multiplayer::FrameHeader h;
    h.FrameNumber = frame;
    h.GameState = 0;  // playing, as a live encounter is all match long
    h.WaveNumber = uint16_t(std::min<uint32_t>(v.WaveNumber, UINT16_MAX));
    if (!v.WaveActive && v.NextWaveTick > v.Foundation.Tick)
        h.WaveCooldown = float(double(v.NextWaveTick - v.Foundation.Tick) / 60.0);
    h.Lives = livesOf(v.Foundation.Resources.Integrity);
    const int32_t money = moneyOf(v.Foundation.Resources.Currency);
    (guestsOwn ? h.P1Currency : h.P0Currency) = money;
    h.Score = moneyOf(v.Foundation.Resources.Score);
    h.EnemyCount = uint16_t(std::min<size_t>(v.Enemies.size(), UINT16_MAX));
    h.TowerCount = uint16_t(std::min<size_t>(v.Towers.size(), UINT16_MAX));
    std::vector<multiplayer::TowerVisWire> towers;
    towers.reserve(v.Towers.size());
    for (const auto& t : v.Towers) {
        multiplayer::TowerVisWire w;
        w.TowerID = t.ID;
        w.Level = t.Level;
        w.XPLevel = 1;
        w.TargetEnemyIdx = 0xFFFF;
        towers.push_back(w);
    }
    std::vector<multiplayer::EnemyWire> enemies;
    enemies.reserve(std::min<size_t>(v.Enemies.size(), multiplayer::MaxFrameEnemies));
    for (const auto& e : v.Enemies) {
        if (enemies.size() >= multiplayer::MaxFrameEnemies) break;
        multiplayer::EnemyWire w;
        w.PathID = e.PathIndex;
        w.HealthPct = uint8_t(e.MaxHealthQ8 > 0 ? std::clamp<int64_t>(e.HealthQ8 * 100 / e.MaxHealthQ8, 0, 100) : 0);
        enemies.push_back(w);
    }
    b.Reset();
    auto serialized = multiplayer::SerializeFrame(b, h, enemies, {}, towers, {}, {});
    raw.resize(serialized.size() + 4096);
    auto n = multiplayer::CompressFrame(raw, serialized);
    return {raw.begin(), raw.begin() + std::ptrdiff_t(n ? *n : 0)};
}

namespace {

// A bot on one seat: its guest loop over a link of its own, the proposals it
// sent and not yet committed, and the stretch it has stood idle.
// The fixed-point arena takes only the rules' Core Set and has no modes or
// ultimates, so the bot is fitted to it: it proposes what a live match would
// take of it, within what this arena accepts.
versusBot arenaBot(uint8_t difficulty, uint64_t seed, const VersusRules& rules) {
    versusBot b = newVersusBot(difficulty, seed);
    versusBotRestrictToArena(b, rules.CoreSet);
    return b;
}

struct botSeat {
    botSeat(uint8_t s, uint8_t difficulty, uint64_t seed, const VersusRules& rules)
        : seat(s), guest(link, arenaBot(difficulty, seed, rules)) {}
    uint8_t seat;
    versusBotInProcessLink link;
    versusBotGuest guest;
    std::deque<multiplayer::ActionPayload> proposals;
    std::optional<multiplayer::ActionPayload> proposal;
    bool taken = false;
    uint32_t lastTower = 0;
    size_t towersBefore = 0;
    uint8_t levelBefore = 0;
    uint64_t stall = 0, longestStall = 0, actions = 0, rejected = 0;
};

// Whether the bot may buy anything now by its own profile: a tower of its
// build order under its tower limit, or an upgrade under its level cap, each
// with its reserve kept back.
bool botCanBuy(const versusBotProfile& p, const VersusSimulation& sim, int64_t money) {
    int64_t limit = p.maxTowers;
    if (limit < 1 || limit >= versusBotMaxTowersPerSeat()) limit = versusBotMaxTowersPerSeat();
    if (int64_t(sim.Towers.size()) < limit)
        for (const auto& type : p.buildOrder)
            if (const auto* d = data::GetTower(type); d != nullptr && d->Cost >= 0 && d->Cost + p.reserve <= money)
                return true;
    for (const auto& t : sim.Towers) {
        if (t.Level >= p.maxUpgrade || t.Level >= 3) continue;
        const auto* d = data::GetTower(t.DefID);
        if (d != nullptr && d->UpgradeCost[t.Level] >= 0 && d->UpgradeCost[t.Level] + p.reserve <= money) return true;
    }
    return false;
}

bool fallen(const arena::ArenaView& v) { return v.Resources.Integrity == 0 || v.Terminal == 1; }

// Waves an arena came through: the wave it fell in, or the one still
// running at the cap, does not count.
uint32_t wavesSurvived(const VersusArenaView& v, bool fell) {
    const bool open = fell || v.WaveActive;
    return open ? (v.WaveNumber > 0 ? v.WaveNumber - 1 : 0) : v.WaveNumber;
}

}  // namespace

Result<versusBotMatchOutcome> playVersusBotMatch(uint8_t difficulty, uint64_t seed, versusBotOpponent opponent,
                                                 const std::function<void(uint64_t, const Digest&)>& onTick) {
    const VersusRules rules = DefaultVersusRules();
    auto engine = NewVersusEngine({seed, "mirror_warde_v1", {}, rules});
    if (!engine) return Fail(Errorf("versus bot match: %w", engine.error()));
    // The bot under test plays seat 1; in self-play the easiest bot plays
    // seat 0 through a link of its own, seeing its arena as a guest does.
    std::vector<std::unique_ptr<botSeat>> bots;
    bots.push_back(std::make_unique<botSeat>(1, difficulty, seed, rules));
    if (opponent == versusBotOpponent::easiest) bots.push_back(std::make_unique<botSeat>(0, 1, seed ^ 0x5EA70, rules));
    const bool scripted = opponent == versusBotOpponent::scripted || opponent == versusBotOpponent::expert;
    scriptedPlayer script(opponent == versusBotOpponent::expert ? expertLimits : baselineLimits);
    headlessDirectorScene directorScene(*engine);
    live::VersusDirector director(directorScene, live::newVersusDirectorState(true));

    versusBotMatchOutcome out;
    multiplayer::FrameBuilder builder;
    std::vector<uint8_t> raw;
    uint32_t commit = 0, frame = 0;
    uint64_t sequence[2] = {0, 0};
    VersusMatch* match = engine->Match();
    const uint64_t cap = rules.MatchCapTicks;
    bool fell[2] = {false, false};
    std::array<arena::ArenaStepInput, 2> alone;

    // The match is decided when the first core falls. Until then the
    // director joins the arenas (Signal for cleared waves, RUSH into the
    // other arena, FERMATA in one's own); once the result is set it stops,
    // and each arena plays on alone to its own fall or the cap, which is
    // what a seat's waves survived measure.
    for (uint64_t tick = 1; tick <= cap && !(fell[0] && fell[1]); ++tick) {
        VersusMatchStepInput in{tick, {}};
        auto command = [&](uint8_t seat, const replay::Action& a) {
            arena::ArenaCommand c;
            c.Tick = tick, c.CommitOrder = ++commit, c.Actor = seat, c.ActorSequence = ++sequence[seat];
            c.ArenaID = seat;
            c.Action = a;
            in.Commands.push_back(std::move(c));
        };
        if (scripted && !fell[0] && tick % 60 == 0) scriptedCommand(director, *engine->Simulation(0));
        if (scripted && !fell[0])
            if (auto a = script.decide(*engine, tick); a && CanonicalizeVersusAction(*a, rules)) command(0, *a);

        for (auto& b : bots) {
            for (const Message& m : b->link.sent) {
                if (m.Type == MsgType::VersusCommand) {
                    // A guest's request is seat 1's; the seat-0 bot's is its own seat's.
                    if (b->seat == 1) {
                        director.receiveCommandRequest(headlessText(m));
                    } else if (auto [req, ok] = multiplayer::DecodeVersusCommandRequest(headlessText(m)); ok) {
                        director.applyAuthoritativeCommand(0, req.RequestID, req.CommandID);
                        director.sendSnapshot(true);
                    }
                    continue;
                }
                if (m.Type != MsgType::Action) continue;  // pongs and acknowledgements need nothing here
                auto p = multiplayer::DecodePayload<multiplayer::ActionPayload>(headlessText(m));
                if (!p) return Fail(Errorf("versus bot match: undecodable proposal: %w", p.error()));
                b->proposals.push_back(std::move(*p));
            }
            b->link.sent.clear();
            // One proposal a tick, so its echo is read from this step alone.
            b->proposal.reset();
            b->taken = false;
            if (!b->proposals.empty() && !fell[b->seat]) {
                b->proposal = std::move(b->proposals.front());
                b->proposals.pop_front();
                ++b->actions;
                auto a = versusBotActionOf(*b->proposal);
                if (a) a->PlayerID = b->seat;
                if (a && CanonicalizeVersusAction(*a, rules)) {
                    command(b->seat, *a);
                    b->taken = true;
                }
            }
            const auto* sim = engine->Simulation(b->seat);
            b->lastTower = sim->LastPlacedTower;
            b->towersBefore = sim->Towers.size();
            b->levelBefore = 0;
            if (b->proposal)
                if (const auto* t = towerOf(*sim, b->proposal->TowerID)) b->levelBefore = t->Level;
        }

        uint16_t applied[2] = {0, 0};
        if (match->Result() == versusUndecided) {
            auto step = engine->Step(in);
            if (!step) return Fail(Errorf("versus bot match: step %d: %w", tick, step.error()));
            applied[0] = step->Arenas[0].Applied, applied[1] = step->Arenas[1].Applied;
            if (match->Result() != versusUndecided) {
                out.result = match->Result();
                out.ticks = tick;
                // The engine's digest covers the match as decided; playing on
                // moves the arenas past the match's own tick.
                auto digest = matchDigest(*engine, director);
                if (!digest) return Fail(Errorf("versus bot match: digest: %w", digest.error()));
                out.digest = *digest;
            }
        } else {
            for (uint8_t j = 0; j < 2; ++j) {
                if (fell[j]) continue;
                alone[j].Tick = tick;
                alone[j].Commands.clear();
                for (const auto& c : in.Commands)
                    if (c.ArenaID == j) alone[j].Commands.push_back(c);
                auto r = match->Arena(j)->Step(alone[j], engine->Simulation(j));
                if (!r) return Fail(Errorf("versus bot match: arena %d step %d: %w", j, tick, r.error()));
                applied[j] = r->Applied;
            }
        }
        directorScene.tick = tick;
        director.updateHost();
        for (const std::string& payload : directorScene.sent)
            for (auto& b : bots) {
                if (fell[b->seat]) continue;
                auto own = b->seat == 1 ? Result<std::string>(payload) : mirroredSnapshot(payload);
                if (!own) return Fail(Errorf("versus bot match: director snapshot: %w", own.error()));
                b->link.control.TryPush(Message{MsgType::VersusDirector, 0, headlessBytes(*own)});
            }
        directorScene.sent.clear();

        const auto views = engine->Views();
        for (int j = 0; j < 2; ++j)
            if (!fell[j] && fallen(views[j].Foundation)) {
                fell[j] = true;
                out.waves[j] = wavesSurvived(views[j], true);
                out.fellAt[j] = tick;
            }
        // The trace follows the match to its decision; past it each arena plays on alone.
        if (onTick && (out.ticks == 0 || out.ticks == tick)) {
            auto d = matchDigest(*engine, director);
            if (!d) return Fail(Errorf("versus bot match: digest at tick %d: %w", tick, d.error()));
            onTick(tick, *d);
        }

        for (auto& b : bots) {
            const auto* sim = engine->Simulation(b->seat);
            if (b->proposal) {
                auto echo = *b->proposal;
                echo.PlayerID = 1;
                bool ok = b->taken && applied[b->seat] > 0;
                if (ok && echo.Type == replay::ActionPlace) {
                    ok = sim->LastPlacedTower != b->lastTower && sim->Towers.size() > b->towersBefore;
                    echo.TowerID = sim->LastPlacedTower;
                } else if (ok && echo.Type == replay::ActionUpgrade) {
                    const auto* t = towerOf(*sim, echo.TowerID);
                    ok = t != nullptr && t->Level > b->levelBefore;
                    if (ok) echo.CommittedLevel = t->Level;
                }
                echo.Rejected = !ok;
                if (ok) b->stall = 0;
                b->rejected += ok ? 0 : 1;
                auto json = multiplayer::EncodePayload(echo);
                if (!json) return Fail(Errorf("versus bot match: encode echo: %w", json.error()));
                b->link.control.TryPush(Message{MsgType::Action, 1, headlessBytes(*json)});
            }
            // Money kept back for a missile or a package by the bot's own
            // rules is saving, not idling.
            const auto& bot = b->guest.Bot();
            const bool canBuy = !fell[b->seat] && !bot.lastDecisionHeld &&
                                botCanBuy(bot.profile, *sim, views[b->seat].Foundation.Resources.Currency);
            b->stall = canBuy ? b->stall + 1 : 0;
            b->longestStall = std::max(b->longestStall, b->stall);
        }

        if (tick % 3 == 0) {
            ++frame;
            // Each bot sees its own arena as arena 1; the frames carry no
            // result, as each arena plays on to its own end.
            for (auto& b : bots) {
                if (fell[b->seat]) continue;  // its arena is over
                const uint8_t own = b->seat, other = uint8_t(1 - own);
                auto dual = encodeVersusDualState(versusBotArenaFrame(builder, raw, views[other], frame, false),
                                                  versusBotArenaFrame(builder, raw, views[own], frame, true));
                if (!dual) return Fail(Errorf("versus bot match: dual frame: %w", dual.error()));
                b->link.state.TryPush(Message{MsgType::State, 0, std::move(*dual)});
            }
        }
        for (auto& b : bots)
            if (!fell[b->seat] && !b->guest.pump(tick * 1000 / 60))
                return Fail(Errorf("versus bot match: the bot on seat %d stopped: %v", b->seat,
                                   b->guest.LastError() ? b->guest.LastError()->Message() : std::string("no error")));
        out.played = tick;
    }

    if (out.result == versusUndecided) return Fail(Error("versus bot match: undecided at the cap"));
    const auto views = engine->Views();
    for (int a = 0; a < 2; ++a) {
        if (!fell[a]) out.waves[a] = wavesSurvived(views[a], false);
        out.integrity[a] = views[a].Foundation.Resources.Integrity;
        out.towers[a] = uint32_t(views[a].Towers.size());
    }
    out.botActions = bots[0]->actions;
    out.botRejected = bots[0]->rejected;
    out.longestStall = bots[0]->longestStall;
    if (bots.size() > 1) out.opponentStall = bots[1]->longestStall;
    for (int a = 0; a < 2; ++a)
        out.rushes[a] = director.state().Seats[a].RushesSent, out.fermatas[a] = director.state().Seats[a].FermatasCast;
    return out;
}

std::string_view versusBotOpponentName(versusBotOpponent o) {
    switch (o) {
        case versusBotOpponent::idle: return "idle";
        case versusBotOpponent::scripted: return "scripted";
        case versusBotOpponent::expert: return "expert";
        case versusBotOpponent::easiest: return "easiest";
    }
    return "?";
}

std::string versusBotMatchLine(uint8_t difficulty, uint64_t seed, versusBotOpponent opponent,
                               const versusBotMatchOutcome& o) {
    return Sprintf(
        "versus-bot difficulty=%d seed=%d opponent=%s result=%d ticks=%d played=%d waves=%d/%d integrity=%d/%d "
        "towers=%d/%d actions=%d rejected=%d stall=%d rushes=%d/%d fermatas=%d/%d digest=%s",
        difficulty, seed, versusBotOpponentName(opponent), o.result, o.ticks, o.played, o.waves[0], o.waves[1],
        o.integrity[0], o.integrity[1], o.towers[0], o.towers[1], o.botActions, o.botRejected, o.longestStall,
        o.rushes[0], o.rushes[1], o.fermatas[0], o.fermatas[1], hexPrefix(o.digest));
}

}  // namespace hw::versus
