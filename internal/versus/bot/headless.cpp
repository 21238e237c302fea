#include "internal/versus/bot/headless.hpp"

#include <algorithm>
#include <deque>

#include "internal/core/format.hpp"
#include "internal/data/towers.hpp"
#include "internal/multiplayer/payloads.hpp"
#include "internal/multiplayer/statesync.hpp"
#include "internal/versus/bot/guest.hpp"
#include "internal/versus/dualstate.hpp"
#include "internal/versus/engine.hpp"

namespace hw::versus {

namespace {

using multiplayer::Message;
using multiplayer::MsgType;

std::string_view text(const Message& m) { return {reinterpret_cast<const char*>(m.Payload.data()), m.Payload.size()}; }

std::vector<uint8_t> bytes(const std::string& s) { return {s.begin(), s.end()}; }

int16_t livesOf(int64_t integrity) { return int16_t(std::clamp<int64_t>(integrity, INT16_MIN, INT16_MAX)); }
int32_t moneyOf(int64_t currency) { return int32_t(std::clamp<int64_t>(currency, INT32_MIN, INT32_MAX)); }

// One arena's state frame as the host's state builder sends it: the header
// and the tower visuals (the bot reads its arena from these).
std::vector<uint8_t> arenaFrame(multiplayer::FrameBuilder& b, std::vector<uint8_t>& raw, const VersusArenaView& v,
                                uint32_t frame, uint8_t result) {
    multiplayer::FrameHeader h;
    h.FrameNumber = frame;
    h.GameState = 1;
    h.WaveNumber = uint16_t(std::min<uint32_t>(v.WaveNumber, UINT16_MAX));
    h.Lives = livesOf(v.Foundation.Resources.Integrity);
    const int32_t money = moneyOf(v.Foundation.Resources.Currency);
    (v.Foundation.ID == 0 ? h.P0Currency : h.P1Currency) = money;
    h.Score = moneyOf(v.Foundation.Resources.Score);
    h.VersusResult = result;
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
    b.Reset();
    auto serialized = multiplayer::SerializeFrame(b, h, {}, {}, towers, {}, {});
    raw.resize(serialized.size() + 4096);
    auto n = multiplayer::CompressFrame(raw, serialized);
    return {raw.begin(), raw.begin() + std::ptrdiff_t(n ? *n : 0)};
}

const VersusTowerState* towerOf(const VersusSimulation& s, uint32_t id) {
    const int i = s.towerIndex(id);
    return i < 0 ? nullptr : &s.Towers[size_t(i)];
}

// Seat 0's fixed script: every four seconds a tower of the first four Core
// Set types beside the route, when affordable, else an upgrade of the
// oldest tower below the top level.
std::optional<replay::Action> scriptedAction(const VersusEngine& e, uint64_t tick, uint32_t& attempt) {
    if (tick % 240 != 0) return std::nullopt;
    const auto* sim = e.Simulation(0);
    const auto res = e.Match()->Arena(0)->View().Resources;
    const auto& rules = sim->Rules();
    replay::Action a;
    const auto& type = rules.CoreSet[attempt % 4];
    const auto* def = data::GetTower(type);
    if (def != nullptr && res.Currency >= def->Cost && !sim->Paths().empty()) {
        const auto& path = sim->Paths()[0];
        const size_t n = path.pointsXQ8.size();
        static constexpr int dirs[8][2] = {{0, 1}, {0, -1}, {1, 0}, {-1, 0}, {1, 1}, {-1, -1}, {1, -1}, {-1, 1}};
        const size_t point = (attempt / 8) % std::max<size_t>(n, 1);
        const auto* d = dirs[attempt % 8];
        ++attempt;
        a.Type = replay::ActionPlace;
        a.TowerDefID = type;
        a.PosX = double(path.pointsXQ8[point]) / 256.0 + 70.0 * d[0];
        a.PosY = double(path.pointsYQ8[point]) / 256.0 + 70.0 * d[1];
        return a;
    }
    for (const auto& t : sim->Towers) {
        const auto* td = data::GetTower(t.DefID);
        if (t.Level < 3 && td != nullptr && res.Currency >= td->UpgradeCost[t.Level]) {
            a.Type = replay::ActionUpgrade;
            a.TowerID = t.ID;
            return a;
        }
    }
    return std::nullopt;
}

// The bot's proposal as the engine's action; none for what versus does not take.
std::optional<replay::Action> actionOf(const multiplayer::ActionPayload& p) {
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

// The digest's first eight bytes in hex: enough to tell two matches apart.
std::string hexPrefix(const Digest& d) {
    std::string s;
    for (size_t i = 0; i < 8; ++i) s += Sprintf("%02x", d[i]);
    return s;
}

}  // namespace

Result<versusBotMatchOutcome> playVersusBotMatch(uint8_t difficulty, uint64_t seed, versusBotOpponent opponent) {
    const VersusRules rules = DefaultVersusRules();
    auto engine = NewVersusEngine({seed, "mirror_warde_v1", {}, rules});
    if (!engine) return Fail(Errorf("versus bot match: %w", engine.error()));
    versusBotInProcessLink link;
    versusBotGuest guest(link, newVersusBot(difficulty, seed));

    versusBotMatchOutcome out;
    multiplayer::FrameBuilder builder;
    std::vector<uint8_t> raw;
    std::deque<multiplayer::ActionPayload> proposals;
    uint32_t commit = 0, frame = 0, attempt = 0;
    uint64_t sequence[2] = {0, 0};
    const VersusMatch* match = engine->Match();
    const uint64_t cap = rules.MatchCapTicks;
    int64_t cheapest = INT64_MAX;
    for (const auto& id : rules.CoreSet)
        if (const auto* d = data::GetTower(id)) cheapest = std::min<int64_t>(cheapest, d->Cost);
    uint64_t stall = 0;
    const size_t maxTowers = DefaultProductionVersusRules().MaxTowersPerSeat;

    for (uint64_t tick = 1; tick <= cap + 1 && match->Result() == versusUndecided; ++tick) {
        for (const Message& m : link.sent) {
            if (m.Type != MsgType::Action) continue;  // pongs and acknowledgements need nothing here
            auto p = multiplayer::DecodePayload<multiplayer::ActionPayload>(text(m));
            if (!p) return Fail(Errorf("versus bot match: undecodable proposal: %w", p.error()));
            proposals.push_back(std::move(*p));
        }
        link.sent.clear();

        VersusMatchStepInput in{tick, {}};
        auto command = [&](uint8_t seat, const replay::Action& a) {
            arena::ArenaCommand c;
            c.Tick = tick, c.CommitOrder = ++commit, c.Actor = seat, c.ActorSequence = ++sequence[seat];
            c.ArenaID = seat;
            c.Action = a;
            in.Commands.push_back(std::move(c));
        };
        if (opponent == versusBotOpponent::scripted)
            if (auto a = scriptedAction(*engine, tick, attempt); a && CanonicalizeVersusAction(*a, rules)) command(0, *a);

        // One proposal a tick, so its echo is read from this step alone.
        std::optional<multiplayer::ActionPayload> proposal;
        bool taken = false;
        if (!proposals.empty()) {
            proposal = std::move(proposals.front());
            proposals.pop_front();
            ++out.botActions;
            auto a = actionOf(*proposal);
            if (a && CanonicalizeVersusAction(*a, rules)) {
                command(1, *a);
                taken = true;
            }
        }
        const auto* bot = engine->Simulation(1);
        const uint32_t lastTower = bot->LastPlacedTower;
        const size_t towersBefore = bot->Towers.size();
        uint8_t levelBefore = 0;
        if (proposal)
            if (const auto* t = towerOf(*bot, proposal->TowerID)) levelBefore = t->Level;

        auto step = engine->Step(in);
        if (!step) return Fail(Errorf("versus bot match: step %d: %w", tick, step.error()));

        if (proposal) {
            auto echo = *proposal;
            echo.PlayerID = 1;
            bool applied = taken && step->Arenas[1].Applied > 0;
            if (applied && echo.Type == replay::ActionPlace) {
                applied = bot->LastPlacedTower != lastTower && bot->Towers.size() > towersBefore;
                echo.TowerID = bot->LastPlacedTower;
            } else if (applied && echo.Type == replay::ActionUpgrade) {
                const auto* t = towerOf(*bot, echo.TowerID);
                applied = t != nullptr && t->Level > levelBefore;
                if (applied) echo.CommittedLevel = t->Level;
            }
            echo.Rejected = !applied;
            if (applied) stall = 0;
            out.botRejected += applied ? 0 : 1;
            auto json = multiplayer::EncodePayload(echo);
            if (!json) return Fail(Errorf("versus bot match: encode echo: %w", json.error()));
            link.control.TryPush(Message{MsgType::Action, 1, bytes(*json)});
        }

        const bool canAct = engine->Match()->Arena(1)->View().Resources.Currency >= cheapest &&
                            bot->Towers.size() < maxTowers;
        stall = canAct ? stall + 1 : 0;
        out.longestStall = std::max(out.longestStall, stall);

        if (tick % 3 == 0 || match->Result() != versusUndecided) {
            ++frame;
            const auto views = engine->Views();
            auto dual = encodeVersusDualState(arenaFrame(builder, raw, views[0], frame, match->Result()),
                                              arenaFrame(builder, raw, views[1], frame, match->Result()));
            if (!dual) return Fail(Errorf("versus bot match: dual frame: %w", dual.error()));
            link.state.TryPush(Message{MsgType::State, 0, std::move(*dual)});
        }
        if (!guest.pump(tick * 1000 / 60))
            return Fail(Errorf("versus bot match: the bot stopped: %v",
                               guest.LastError() ? guest.LastError()->Message() : std::string("no error")));
        out.ticks = tick;
    }

    out.result = match->Result() == versusUndecided ? versusDraw : match->Result();
    const auto views = engine->Views();
    for (int a = 0; a < 2; ++a) {
        out.waves[a] = views[a].WaveNumber;
        out.integrity[a] = views[a].Foundation.Resources.Integrity;
        out.towers[a] = uint32_t(views[a].Towers.size());
    }
    auto digest = engine->GetDigest();
    if (!digest) return Fail(Errorf("versus bot match: digest: %w", digest.error()));
    out.digest = *digest;
    return out;
}

std::string versusBotMatchLine(uint8_t difficulty, uint64_t seed, versusBotOpponent opponent,
                               const versusBotMatchOutcome& o) {
    return Sprintf(
        "versus-bot difficulty=%d seed=%d opponent=%s result=%d ticks=%d waves=%d/%d integrity=%d/%d towers=%d/%d "
        "actions=%d rejected=%d stall=%d digest=%s",
        difficulty, seed, opponent == versusBotOpponent::idle ? "idle" : "scripted", o.result, o.ticks, o.waves[0],
        o.waves[1], o.integrity[0], o.integrity[1], o.towers[0], o.towers[1], o.botActions, o.botRejected, o.longestStall,
        hexPrefix(o.digest));
}

}  // namespace hw::versus
