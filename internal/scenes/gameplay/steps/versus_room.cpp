#include "internal/scenes/gameplay/versus/room.hpp"

#include <algorithm>
#include <chrono>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "internal/core/format.hpp"
#include "internal/core/log.hpp"
#include "internal/multiplayer/conn.hpp"
#include "internal/multiplayer/message.hpp"
#include "internal/multiplayer/payloads.hpp"
#include "internal/multiplayer/statesync.hpp"
#include "internal/scenes/gameplay/aria/banner.hpp"
#include "internal/scenes/gameplay/aria/room.hpp"
#include "internal/scenes/gameplay/commands/submit.hpp"
#include "internal/scenes/gameplay/endscreen/room.hpp"
#include "internal/scenes/gameplay/input/haptics.hpp"
#include "internal/scenes/gameplay/parts/consumed_input.hpp"
#include "internal/scenes/gameplay/parts/presentation_controls.hpp"
#include "internal/scenes/gameplay/net/net.hpp"
#include "internal/scenes/gameplay/net/session.hpp"
#include "internal/scenes/gameplay/scene.hpp"
#include "internal/scenes/gameplay/versus/director.hpp"
#include "internal/scenes/gameplay/versus/director_hud.hpp"
#include "internal/scenes/gameplay/versus/fullsync.hpp"
#include "internal/scenes/gameplay/versus/pair.hpp"
#include "internal/scenes/gameplay/versus/pointer.hpp"
#include "internal/versus/bot/conn.hpp"
#include "internal/versus/dualstate.hpp"
#include "internal/versus/live/career_result.hpp"
#include "internal/versus/present/career.hpp"
#include "internal/versusrules/rules.hpp"

namespace hw::gameplay {

namespace live = versus::live;
namespace mp = multiplayer;

// The net room's seam for the pair: on the host the guest's commands act on
// the opponent arena and the frames leave as dual records; on the guest the
// dual records go to both arenas.
class versusNetRules final : public netRules {
public:
    explicit versusNetRules(Scene& root) : root(root) {}
    // The local career as cosmetics, read once when the pair is made.
    std::optional<versus::present::versusCareerPresentation> career;
    // Once decided, a lost link has nothing left to recover.
    bool matchDecided(netRoom) override { return root.view().versus().competitive().result != 0; }
    Scene* guestArena() override {
        const sceneVersus& v = root.view().versus();
        if (!root.modeStates().mp.isHost || !v.paired()) return nullptr;
        return versusRoom(root).part().production->opponent.get();
    }
    Scene* actorArena(uint8_t actor) override {
        if (root.modeStates().mp.isHost || !root.view().versus().paired() || actor > 1) return nullptr;
        return versusArenaForSeat(root, actor);
    }
    bool takeState(netRoom, const mp::Message& m) override {
        if (!root.view().versus().paired()) return false;
        // The host echoed before it framed: what came first acts first, so a
        // frame that shows a tower just placed finds it standing.
        if (!multiplayerRecoveryPending(root)) applyPeerCommands(root);
        if (!installVersusDualState(root, m.Payload)) log::Print("[MP Client] rejected malformed dual versus state");
        return true;
    }
    // Messages 19 and 20: the director's requests and snapshots.
    bool takeMessage(netRoom, const mp::Message& m) override {
        // The opponent left the match on purpose: it is decided for the seat that stayed.
        if (m.Type == mp::MsgType::Leave) {
            (void)decideVersusByLeave(root);
            return true;
        }
        if (m.Type != mp::MsgType::VersusCommand && m.Type != mp::MsgType::VersusDirector) return false;
        versusProductionSession* ses = versusRoom(root).part().production.get();
        live::VersusDirector* d = ses != nullptr && ses->director ? &ses->director->director() : nullptr;
        const bool host = root.modeStates().mp.isHost;
        if (m.Type == mp::MsgType::VersusCommand) {
            if (d == nullptr) {
                log::Print("[VS Director] dropped command outside active host authority");
                return true;
            }
            // The guest's request joins the commands; the host arbitrates it as it drains.
            if (auto req = d->takeCommandRequest(mp::payloadText(m))) {
                encounterCommand c;
                c.kind = req->CommandID == "rush" ? commandKind::rush : commandKind::fermata;
                c.seat = 1;
                c.proposal = req->RequestID;
                (void)submitTrustedCommand(root.commands(), c);
            }
            return true;
        }
        if (host || d == nullptr || !d->handleSnapshot(mp::payloadText(m)))
            log::Print("[VS Director] rejected authoritative projection");
        return true;
    }
    bool fillFullSync(netRoom, mp::FullSyncPayload& p) override {
        if (!root.modeStates().mp.isHost || !root.view().versus().paired()) return true;
        return fillVersusFullSync(root, p);
    }
    bool takeFullSync(netRoom, const mp::FullSyncPayload& p) override {
        if (!root.view().versus().paired()) return false;
        (void)handleVersusFullSyncInstall(root, p);
        return true;
    }
    bool failFullSync(netRoom, std::string_view reason) override {
        if (!root.view().versus().paired()) return false;
        failClosedVersusFullSyncInstall(root, reason);
        return true;
    }

private:
    Scene& root;
};

sceneVersus::sceneVersus() = default;
sceneVersus::~sceneVersus() = default;

versusRoom::versusRoom(versusStage& stage, sceneVersus& part, World& world, sceneModeStates& modes, sceneHostServices& host,
                       sceneShellState& shell, const sceneWaveDirector& waves, const scenePresentation& presentation,
                       const sceneInputState& input, const sceneReplay& replay, const sceneDevHooks& dev)
    : stagePart(&stage), v(&part), worldPart(&world), modesPart(&modes), hostPart(&host), shellPart(&shell),
      wavesPart(&waves), presentationPart(&presentation), inputPart(&input), replayPart(&replay), devPart(&dev) {}

namespace {

constexpr double frameSeconds = 1.0 / 60;

// The result steps' view of one arena scene.
class arenaResultScene final : public live::VersusResultScene {
public:
    explicit arenaResultScene(versusRoom r) : r(r) {}
    bool VersusMode() const override { return r.world().gameMode == ModeVersus; }
    int LocalPlayerID() const override { return int(r.modes().localPlayerID); }
    bool Authority() const override { return r.modes().mp.conn == nullptr || r.modes().mp.isHost; }
    bool HostWithConnection() const override { return r.modes().mp.conn != nullptr && r.modes().mp.isHost; }
    bool PlayerStateExists(int seat) const override { return seatsActive(r.modes()) && seat >= 0 && seat <= 1; }
    const std::vector<live::VersusDamageSource>& LiveTowerDamage() const override {
        std::vector<live::VersusDamageSource>& out = r.part().liveDamage;
        out.clear();
        for (const Tower* t : r.world().towers)
            if (t != nullptr) out.push_back({int(std::clamp<int64_t>(t->OwnerID, -1, 2)), t->TotalDamage});
        return out;
    }
    const std::vector<live::VersusDamageSource>& SoldTowerDamage() const override {
        std::vector<live::VersusDamageSource>& out = r.part().soldDamage;
        out.clear();
        for (const towerStatsSource* t : r.stage().levelEnd().run().endScreen.soldTowerSources)
            if (t != nullptr) out.push_back({int(std::clamp<int64_t>(t->OwnerID, -1, 2)), t->TotalDamage});
        return out;
    }
    void SetPlayerScore(int seat, int32_t score) override {
        if (seat >= 0 && seat <= 1) r.modes().mp.players[size_t(seat)].Score = score;
    }
    // The outcome's delay is the end screen's defeat or victory delay.
    void ClearResultDelays() override {
        endScreenState& e = r.stage().levelEnd().run().endScreen;
        e.victoryDelayTimer = e.defeatDelayTimer = 0;
    }
    void StartResultDelay(bool defeat, double seconds) override {
        (defeat ? r.stage().levelEnd().run().endScreen.defeatDelayTimer : r.stage().levelEnd().run().endScreen.victoryDelayTimer) = seconds;
    }
    bool HasAudioPlayer() const override { return r.host().audio != nullptr; }
    void PlayResultMusic(live::VersusResultMusic music, int track) override {
        AudioPlayer* a = r.host().audio;
        if (a == nullptr || r.world().versusArenaChild) return;  // the root's arena speaks for the match
        switch (music) {
            case live::VersusResultMusic::Victory: a->PlayVictoryMusic(track); break;
            case live::VersusResultMusic::Defeat: a->PlayDefeatMusic(); break;
            case live::VersusResultMusic::GameTrack: a->PlayMusic(track); break;
        }
    }
    void SetGameState(int state) override { r.shell().state = GameState(state); }
    // Only the root sends; the child's frames go out inside the root's record.
    // A shared arena sends its own frame.
    void SendStateFrame() override {
        if (r.world().versusArenaChild) return;
        if (r.status().paired())
            (void)sendVersusDualState(r);
        else
            (void)sendStateFrame(r.stage().net());
    }
    void AppendAgentEvent(std::string_view kind) override { r.stage().recordDevEvent(kind); }
    void ClearShakeAndAriaOverlay() override {
        r.stage().clearScreenShake();
        r.stage().clearAriaOverlay();
    }
    void PlayOutcome(int sound, int haptic) override {
        if (r.host().audio != nullptr) r.host().audio->PlaySound(sound);
        if (presentationControls* c = r.host().controls)
            if (hapticFeedback* h = c->Haptics()) h->Haptic(haptic);
    }
    void FinaliseStatistics() override {
        if (finalise != nullptr && *finalise) (*finalise)();
    }
    void PersistCareerResult() override {
        if (!r.world().versusArenaChild) persistVersusCareer(r);
    }
    void AdvanceResultDelay(double step) override;

    // The shared arena's end: the scene's own statistics steps.
    const std::function<void()>* finalise = nullptr;

private:
    mutable versusRoom r;
};

Scene* opponentOf(versusRoom& room) {
    versusProductionSession* ses = room.part().production.get();
    return ses != nullptr ? ses->opponent.get() : nullptr;
}

// A link that is down is being recovered: the local arena keeps playing,
// the opponent and the host's duties wait.
bool recoveryPending(versusRoom& room) {
    const Conn* c = room.modes().mp.conn;
    return c != nullptr && !c->Connected();
}

void setResult(versusRoom arena, uint8_t result) {
    arena.part().state.result = result;
    arenaResultScene rs(arena);
    live::beginVersusResultPresentation(arena.part().state, rs);
}

void arenaResultScene::AdvanceResultDelay(double step) { updateResolvedVersusDelay(r, step); }

}  // namespace

// The pending delay is the defeat delay while it runs, else the victory
// delay; once it has run, the outcome's end state.
void updateResolvedVersusDelay(versusRoom arena, double step) {
    endScreenState& e = arena.stage().levelEnd().run().endScreen;
    double& pending = e.defeatDelayTimer > 0 ? e.defeatDelayTimer : e.victoryDelayTimer;
    if (!(pending > 0)) return;
    pending -= step;
    if (pending > 0) return;
    arenaResultScene rs(arena);
    live::completeVersusResultPresentation(arena.part().state, rs);
}

bool sharedVersusArena(const versusRoom& room) {
    return room.world().gameMode == ModeVersus && !room.world().versusArenaChild && !room.status().paired();
}

void updateSharedVersusScores(versusRoom room) {
    if (!sharedVersusArena(room)) return;
    arenaResultScene rs(room);
    live::updateVersusCompetitiveScores(room.part().state, rs);
}

void startSharedVersusResultBoundary(versusRoom room, double step, const std::function<void()>& finalise) {
    if (!sharedVersusArena(room)) return;
    arenaResultScene rs(room);
    rs.finalise = &finalise;
    live::startVersusResultBoundary(room.part().state, rs, step);
}

void takeSharedVersusGuestFrame(versusRoom room, double step) {
    multiplayerState& m = room.modes().mp;
    if (!sharedVersusArena(room) || m.conn == nullptr || m.isHost || !m.session || !m.session->haveApplied) return;
    sceneVersusRecords& v = room.part();
    arenaResultScene rs(room);
    live::setVersusResultFromWire(v.state, rs, m.session->applied.VersusResult);
    if (v.state.result == 0) return;
    // The host's frame carries the host's own state: once either side has
    // ended, the guest shows its own seat's end state.
    const GameState st = room.shell().state;
    if (st == StateVictory || st == StateDefeat || v.state.presentationCompleted) {
        live::completeVersusResultPresentation(v.state, rs);
        room.shell().state = GameState(live::versusTerminalState(v.state, rs, int(st)));
        return;
    }
    updateResolvedVersusDelay(room, step);
}

bool advanceSharedVersusResult(versusRoom room, double step) {
    if (!sharedVersusArena(room) || room.part().state.result == 0) return false;
    updateResolvedVersusDelay(room, step);
    return true;
}

bool sharedVersusArenaView(const sceneView& s) {
    return s.world().gameMode == ModeVersus && !s.world().versusArenaChild && !s.versus().paired();
}

std::optional<sharedVersusTransition> sharedVersusTransitionOf(const sceneView& s) {
    const endScreenState& e = s.endOfLevel().endScreen;
    const double left = e.defeatDelayTimer > 0 ? e.defeatDelayTimer : std::max(0.0, e.victoryDelayTimer);
    if (!sharedVersusArenaView(s) || !(left > 0)) return std::nullopt;
    const auto* p = live::versusOutcomePresentation(
        live::versusLocalOutcome(s.versus().competitive().result, int(s.modeStates().localPlayerID), true));
    if (p == nullptr) return std::nullopt;
    return sharedVersusTransition{p->Effect, left, p->Colour};
}

std::optional<versusDamageRaceView> versusDamageRaceViewOf(sceneView s, bool cleanCapture, double areaX, double areaY,
                                                           double areaW) {
    const World& w = s.world();
    const sceneModeStates& m = s.modeStates();
    const bool shared = sharedVersusArenaView(s);
    const auto b = live::versusDamageRaceBanner(shared, seatsActive(m), cleanCapture, int(s.State()), areaX, areaY,
                                                areaW);
    if (!b.Visible) return std::nullopt;
    versusDamageRaceView v;
    v.banner = b;
    // The acting seat's currency lives in the working field.
    for (size_t seat = 0; seat < 2; ++seat) {
        const bool acting = m.mp.activePlayerID == int64_t(seat);
        const int64_t currency = acting ? w.currency : m.mp.players[seat].Currency;
        const int32_t score = int32_t(std::clamp<int64_t>(m.mp.players[seat].Score, 0, 2147483647));
        v.lines[seat] = seat == 0 ? live::versusDamageRaceLeftLine(score, currency)
                                  : live::versusDamageRaceRightLine(
                                        live::versusSeatOneLabel(m.mp.versusBotDifficulty != 0,
                                                                 int(m.mp.versusBotDifficulty)),
                                        score, currency);
    }
    return v;
}

Scene* versusArenaForSeat(versusRoom root, uint8_t arena) {
    if (root.part().arena == arena) return &root.stage().arena();
    Scene* o = opponentOf(root);
    if (o != nullptr && o->view().versus().arenaID() == arena) return o;
    return nullptr;
}

Result<void> initVersusProductionArena(versusRoom room) {
    World& w = room.world();
    sceneModeStates& m = room.modes();
    if (w.gameMode != ModeVersus || m.mp.conn == nullptr || w.versusArenaChild)
        return Fail(Error("live versus root is not configured"));
    if (m.localPlayerID < 0 || m.localPlayerID >= 2) return Fail(Error(Sprintf("invalid local arena %d", m.localPlayerID)));
    const uint8_t local = uint8_t(m.localPlayerID), other = uint8_t(1 - local);

    auto ses = std::make_unique<versusProductionSession>();
    ses->localArena = local;
    auto rules = std::make_unique<versusNetRules>(room.stage().arena());
    if (const auto* r = dynamic_cast<const live::VersusCareerProgressReader*>(room.host().saveManager))
        rules->career = versus::present::versusCareerPresentationFromProgress(r->GetVersusCareerProgress());
    ses->rules = std::move(rules);
    ses->opponentConn = std::make_unique<versusManagedConn>(&m.mp.conn);
    ses->director = std::make_unique<versusDirectorBinding>(room.stage().arena(), m.mp.isHost);
    ses->pointers = std::make_unique<versusViewPointers>(room.stage().arena());
    for (auto* list : {&ses->pointers->touchIn.Started, &ses->pointers->touchIn.Active}) list->reserve(16);
    for (auto* list : {&ses->pointers->touch.touchIDs, &ses->pointers->touch.peekTouchIDs,
                       &ses->pointers->touch.ownedTouchIDs})
        list->reserve(16);
    ses->pointers->ids.reserve(16);

    auto child = std::make_unique<Scene>();
    child->SetVersusArenaChild();
    child->ShareCombatTrace(*w.damageTrace);  // the agent reads one trace for both arenas
    versusRoom(*child).part().arena = other;
    versusRoom(*child).part().inputBlock = true;
    child->SetLevel(w.levelNum);
    child->SetMode(ModeVersus);
    child->SetDifficulty(m.selectedDifficulty);
    child->SetSaveManager(room.host().saveManager);
    child->SetMultiplayerConn(ses->opponentConn.get(), m.mp.isHost, m.mp.seed, other);
    child->SetMultiplayerMatchKind(1);
    child->SetMultiplayerMapMode("versus");
    child->OnEnter();
    ses->opponent = std::move(child);

    sceneVersusRecords& v = room.part();
    // Each match starts undecided: the last one's result would freeze this one.
    v.state = {};
    room.stage().levelEnd().run().endScreen.victoryDelayTimer = room.stage().levelEnd().run().endScreen.defeatDelayTimer = 0;
    v.arena = local;
    v.viewState.reset();
    v.production = std::move(ses);
    room.world().versusProductionLive = true;
    updateVersusProductionLayout(room);
    // The bot's link was kept over the exit before this entry; from here it ends with the encounter.
    if (v.bot && m.mp.conn == v.bot.get()) m.mp.preserveConnection = false;
    if (!m.mp.session) m.mp.session = std::make_shared<netSession>();
    m.mp.session->rules = v.production->rules.get();
    return Ok();
}

void releaseVersusProductionArena(versusRoom room) {
    sceneVersusRecords& v = room.part();
    // A career write still running ends here, while the save manager it was
    // handed is surely there: the result reaches the disk.
    if (v.state.career.writing.valid()) v.state.career.writing.wait();
    if (!v.production) return;
    room.world().versusProductionLive = false;
    std::unique_ptr<versusProductionSession> ses = std::move(v.production);
    if (netSession* ns = room.modes().mp.session.get(); ns != nullptr && ns->rules == ses->rules.get())
        ns->rules = nullptr;
    if (ses->opponent) {
        ses->opponent->OnExit();
        ses->opponent->SetMultiplayerConn(nullptr, false, 0, 0);
        ses->opponent.reset();
    }
    v.viewState.reset();
    v.inputBlock = false;
}

void prepareVersusDamageCapacity(versusRoom room) {
    if (room.world().gameMode != ModeVersus) return;
    // As many sources as the lists they are read from can hold.
    sceneVersusRecords& v = room.part();
    const EncounterCapacityPlan& p = room.world().capacityPlan;
    v.liveDamage.reserve(size_t(std::max<int64_t>(p.Towers, int64_t(room.world().towers.capacity()))));
    v.soldDamage.reserve(std::max<size_t>(size_t(std::max<int64_t>(p.TowerGenerations, p.Towers)),
                                          room.stage().levelEnd().run().endScreen.soldTowerSources.capacity()));
}

void resetVersusResult(versusRoom room) {
    sceneVersusRecords& v = room.part();
    v.state = {};
    endScreenState& e = room.stage().levelEnd().run().endScreen;
    e.victoryDelayTimer = e.defeatDelayTimer = 0;
}

const versus::present::versusCareerPresentation* versusCareerPresentationOf(sceneView root) {
    const versusProductionSession* ses = root.versus().session();
    if (ses == nullptr) return nullptr;
    const auto* rules = dynamic_cast<const versusNetRules*>(ses->rules.get());
    return rules != nullptr && rules->career ? &*rules->career : nullptr;
}

uint8_t versusWaveformPaletteOf(sceneView s) {
    const sceneVersus& v = s.versus();
    if (s.world().gameMode != ModeVersus || (!s.world().versusArenaChild && v.session() == nullptr)) return 0;
    // The career is the root's, and so the local arena's alone.
    const auto* career = s.world().versusArenaChild ? nullptr : versusCareerPresentationOf(s);
    return versusWaveformPalette(v.arenaID(), career != nullptr ? career->waveform : 0);
}

void closeVersusBotLink(versusRoom room) {
    sceneVersusRecords& v = room.part();
    if (!v.bot || room.modes().mp.conn == v.bot.get()) return;  // still the encounter's link
    v.bot->Close();
    v.bot.reset();
}

bool versusProductionDirectLocalPresentation(versusRoom room) {
    if (!room.status().paired()) return false;
    versusPresentationInputs in;
    in.state = room.shell().state;
    // A menu, panel, transmission or dialog of the local scene holds the player.
    in.modalFocus = gameplayModalFocusOpen(room.stage().arena());
    const netSession* ns = room.modes().mp.session.get();
    in.fullSyncPending = ns != nullptr && ns->hostRecovery.FullSyncPending();
    in.reconnecting = recoveryPending(room) || multiplayerRecoveryPending(room.stage().net()) ||
                      (ns != nullptr && ns->guestRecovery.Reconnecting());
    in.result = room.part().state.result;
    return versusDirectLocalPresentation(in);
}

uint8_t resolveVersusProductionResult(versusRoom room) {
    sceneVersusRecords& v = room.part();
    if (!room.status().paired() || v.state.result != 0) return v.state.result;
    Scene& opponent = *v.production->opponent;
    const auto rules = versus::DefaultProductionVersusRules();
    const uint8_t result =
        versusProductionResultFor(room.world().lives, opponent.world().lives, v.production->matchTicks,
                                  rules.MatchCapTicks, v.arena, opponent.view().versus().arenaID());
    if (result == 0) return 0;
    log::Printf("[VS] match decided: result %d after %d ticks", int64_t(result), int64_t(v.production->matchTicks));
    setResult(room, result);
    setResult(opponent, result);
    (void)sendVersusDualState(room);
    return result;
}

uint8_t decideVersusByLeave(versusRoom room) {
    sceneVersusRecords& v = room.part();
    if (!room.status().paired() || v.state.result != 0) return v.state.result;
    const uint8_t result = uint8_t(v.arena + 1);  // the seat that stayed wins
    log::Printf("[VS] match decided: result %d, the opponent left", int64_t(result));
    setResult(room, result);
    setResult(*v.production->opponent, result);
    return result;
}

bool leaveVersusMatch(versusRoom room) {
    sceneVersusRecords& v = room.part();
    multiplayerState& m = room.modes().mp;
    if (!room.status().paired() || v.state.result != 0 || m.conn == nullptr || !m.conn->Connected()) return false;
    if (v.bot && m.conn == v.bot.get()) return false;  // training leaves for the hub
    // The opponent hears the leave before the link closes.
    const mp::Message leave{mp::MsgType::Leave, uint8_t(room.modes().localPlayerID), {}};
    if (auto* now = dynamic_cast<mp::ImmediateSender*>(m.conn); now == nullptr)
        m.conn->Send(leave);
    else if (auto r = now->SendImmediate(leave); !r)
        log::Printf("[VS] leave notice failed: %v", r.error());
    const uint8_t result = uint8_t(2 - v.arena);  // the seat that stayed wins
    log::Printf("[VS] match decided: result %d, this seat left", int64_t(result));
    setResult(room, result);
    setResult(*v.production->opponent, result);
    // Nothing more goes over the link; the scene keeps it until it exits.
    m.conn->Close();
    return true;
}

Result<std::vector<uint8_t>> buildVersusDualStatePayload(versusRoom root) {
    sceneVersusRecords& v = root.part();
    if (!root.status().paired() || root.world().versusArenaChild || v.production == nullptr ||
        v.production->opponent == nullptr)
        return Fail(Error("dual versus state requires a live production root"));
    versusProductionSession& ses = *v.production;
    // Each arena numbers its own frames; built together, the two counts stay equal.
    std::optional<Error> first;
    uint32_t numbers[2] = {};
    for (uint8_t a = 0; a < 2; ++a) {
        Scene* s = versusArenaForSeat(root, a);
        if (s == nullptr) return Fail(Errorf("missing production arena %d", int64_t(a)));
        auto f = buildStateFrame(*s, 0);
        const netSession* ns = versusRoom(*s).modes().mp.session.get();
        numbers[a] = ns != nullptr ? ns->frameNum : 0;
        // An arena that built nothing (not linked) has no frame to pair.
        if (!f || f->empty()) {
            if (!first) first = Errorf("missing production arena %d state frame", int64_t(a));
            continue;
        }
        (a == 0 ? ses.frame0 : ses.frame1).assign(f->begin(), f->end());
    }
    if (!first && numbers[1] != numbers[0])
        first = Errorf("production arena frame mismatch: %d != %d", int64_t(numbers[1]), int64_t(numbers[0]));
    if (first) return Fail(*first);
    if (numbers[0] == 0) return Fail(Error("production arena frame counter exhausted"));
    ses.frameNumber = numbers[0];
    return versus::encodeVersusDualState(ses.frame0, ses.frame1);
}

bool sendVersusDualState(versusRoom room) {
    multiplayerState& m = room.modes().mp;
    if (!room.status().paired() || m.conn == nullptr || !m.isHost || !m.conn->Connected()) return false;
    auto record = buildVersusDualStatePayload(room);
    if (!record) {
        log::Printf("[MP Host] encode dual versus state: %v", record.error());
        return false;
    }
    m.conn->Send(mp::Message{mp::MsgType::State, 0, std::move(*record)});
    ++room.part().production->dualFramesSent;
    return true;
}

bool installVersusDualState(versusRoom room, std::span<const uint8_t> record) {
    if (!room.status().paired()) return false;
    auto views = versus::decodeVersusDualState(record);
    if (!views) return false;
    const std::span<const uint8_t> frames[2] = {views->arena0, views->arena1};
    Scene* scenes[2] = {};
    checkedHostFrame checked[2];
    uint32_t number = 0;
    uint8_t result = 0;
    for (uint8_t a = 0; a < 2; ++a) {
        Scene* s = versusArenaForSeat(room, a);
        if (s == nullptr) return false;
        // Every check the arena's apply makes runs here, for both frames,
        // before either latest state is replaced.
        auto h = checkHostStateFrame(*s, frames[a]);
        if (!h) return false;
        if (a == 0) number = h->frameNumber, result = h->versusResult;
        if (a == 1 && (h->frameNumber != number || h->versusResult != result)) return false;
        scenes[a] = s;
        checked[a] = *h;
    }
    // Each arena keeps a copy of its own frame: the record goes with the message.
    for (uint8_t a = 0; a < 2; ++a) {
        netSession& ns = *(*scenes[a]).modeStates().mp.session;
        ns.latestState = mp::Message{mp::MsgType::State, 0, std::vector<uint8_t>(frames[a].begin(), frames[a].end())};
    }
    // The guest learns the host's decision from the frames, once, for both arenas.
    if (result != 0 && room.part().state.result == 0) {
        for (Scene* s : scenes) {
            versusRoom arena(*s);
            arenaResultScene rs(arena);
            live::setVersusResultFromWire(arena.part().state, rs, result);
        }
    }
    // The host's music rides in its own arena's frame, which is the guest's
    // opponent arena and has no audio: the root follows it (not past a result).
    for (uint8_t a = 0; a < 2; ++a)
        if (scenes[a]->world().versusArenaChild) followHostMusic(room.stage().net(), checked[a]);
    return true;
}

live::VersusDirector* liveVersusDirector(versusRoom room) {
    versusProductionSession* ses = room.part().production.get();
    return ses != nullptr && ses->director ? &ses->director->director() : nullptr;
}

const live::VersusDirectorState* versusDirectorOf(sceneView root) {
    const versusProductionSession* ses = root.versus().session();
    return ses != nullptr && ses->director ? &ses->director->director().state() : nullptr;
}

void persistVersusCareer(versusRoom room) {
    sceneVersusRecords& v = room.part();
    if (v.state.result == 0 || v.state.career.persisted) return;
    const World& w = room.world();
    const sceneModeStates& m = room.modes();
    live::VersusCareerInputs in;
    in.VersusMode = w.gameMode == ModeVersus;
    in.Result = v.state.result;
    in.ReplayPlayback = room.replay().playing();
    in.PerformanceTest = room.dev().devConsolePerfTest;
    in.DevelopmentFrozen = w.mcpFrozen;
    in.LocalPlayerID = int(m.localPlayerID);
    in.WavesSurvived = live::versusCareerWavesSurvived(std::nullopt, room.waves().waveMgr.WaveNumber);
    in.BotDifficulty = uint8_t(std::clamp<int64_t>(m.mp.versusBotDifficulty, 0, 255));
    in.SharedSeed = m.mp.seed;
    in.EncounterSerial = int64_t(m.mp.encounterSerial);
    // Sorted, so the set's order never reaches the profile.
    in.PlacedTowerTypes.assign(w.match.towerTypes.begin(), w.match.towerTypes.end());
    std::sort(in.PlacedTowerTypes.begin(), in.PlacedTowerTypes.end());
    for (const Tower* t : w.towers)
        if (t != nullptr && t->Def != nullptr && t->OwnerID == m.localPlayerID) in.LiveTowerTypes.push_back(t->Def->ID);
    std::sort(in.LiveTowerTypes.begin(), in.LiveTowerTypes.end());
    SaveManager* save = room.host().saveManager;
    live::VersusCareerStore store;
    store.Present = save != nullptr;
    store.Writer = dynamic_cast<live::VersusDurableResultWriter*>(save);
    store.Reader = dynamic_cast<live::VersusCareerProgressReader*>(save);
    store.InlineWrites = v.careerWritesInline;
    const bool before = v.state.career.persisted;
    live::persistVersusCareerResult(v.state.career, in, store);
    if (!before && v.state.career.persisted)
        log::Printf("[VS] career result stored: +%d XP (rank %d -> %d)", v.state.career.xpAwarded,
                    v.state.career.previousRank, v.state.career.newRank);
}

namespace {

// A link whose join failed is dropped as a failed set-up is: logged, the
// scene left without a connection or a bot difficulty.
Error dropFailedBotLink(versusRoom& room) {
    sceneVersusRecords& v = room.part();
    const auto last = v.bot->LastError();
    const Error err = last ? *last : Error("loopback link failed");
    log::Printf("[VS Bot] training session unavailable: %v", err);
    releaseVersusProductionArena(room);
    room.modes().mp.conn = nullptr;
    room.modes().mp.versusBotDifficulty = 0;
    room.modes().mp.preserveConnection = false;
    v.bot->Close();
    v.bot.reset();
    return err;
}

// The bot's link joins on its own task: until it has, the encounter holds;
// a link that failed leaves the encounter a single arena.
enum class botLinkStep { none, hold, failed };
botLinkStep watchBotLink(versusRoom& room) {
    sceneVersusRecords& v = room.part();
    if (!v.bot || room.modes().mp.conn != v.bot.get()) return botLinkStep::none;
    switch (v.bot->LinkState()) {
        case versus::versusBotLinkState::Pending: return botLinkStep::hold;
        case versus::versusBotLinkState::Ready:
            if (v.bot->FirstReady())
                log::Printf("[VS Bot] loopback match ready on %s at difficulty %d", v.bot->Address(),
                            room.modes().mp.versusBotDifficulty);
            return botLinkStep::none;
        case versus::versusBotLinkState::Failed: break;
    }
    (void)dropFailedBotLink(room);
    return botLinkStep::failed;
}

// The root's own update reads the player's pointer mapped into its arena.
Result<void> updateLocalArena(versusRoom& room) {
    sceneHostServices& host = room.host();
    InputView* const hostInput = host.input;
    versusLocalPointerInput& mapped = room.part().production->pointers->localInput;
    if (hostInput != nullptr) {
        mapped.inner = hostInput;
        host.input = &mapped;
    }
    struct restore {
        sceneHostServices& host;
        InputView* input;
        ~restore() { host.input = input; }
    } put{host, hostInput};
    return room.stage().updateProductionFrame();
}

}  // namespace

Result<void> updateVersusFrame(versusRoom room) {
    versusStage& root = room.stage();
    sceneVersusRecords& v = room.part();
    if (watchBotLink(room) == botLinkStep::hold) return Ok();
    if (room.world().gameMode != ModeVersus || room.world().versusArenaChild) return root.updateProductionFrame();
    // The match menu open at the start of the frame is modal: it reads the
    // player's unmapped input first, and nothing under it (the view
    // controls, the director's panel, the arena) sees a press.
    std::optional<consumeInputFor> menuHolds;
    if (room.presentation().pauseMenuOpen) {
        if (room.shell().state == StateVictory || room.shell().state == StateDefeat) {
            closePauseMenuFlags(root.levelEnd());  // the end screen takes over
        } else {
            (void)handlePauseMenuInput(root.levelEnd());
            if (room.modes().mp.conn == nullptr) return Ok();  // LEAVE MATCH: the hub is on its way
            menuHolds.emplace(room.host().input, v.consumed);
        }
    }
    if (!room.status().paired()) return root.updateProductionFrame();
    updateVersusViewControls(room);
    updateVersusProductionLayout(room);
    // The opponent's full view, or a press the view controls took, keeps the
    // pointer from the local arena unless that arena shows alone.
    const bool viewHolds = v.viewState.mode() == 1 || v.production->pointers->mouseConsumed;
    v.inputBlock = viewHolds && !versusProductionDirectLocalPresentation(room);
    // The director's panel: its keys, and presses on it, which the arena never sees.
    updateVersusDirectorHUDControls(room);
    if (auto r = updateLocalArena(room); !r) return r;
    // A reconnection holds the opponent, the clock and the host's duties until the full sync is in.
    // A decided match has nothing to recover: its outcome plays out whatever the link.
    if (multiplayerRecoveryPending(root.net())) return Ok();
    Scene& opponent = *v.production->opponent;
    versusRoom(opponent).part().inputBlock = true;
    if (auto r = opponent.updateProductionFrame(); !r) return r;
    versusProductionSession& ses = *v.production;
    if (v.state.result == 0) ++ses.matchTicks;
    // The guest runs no tick of its own: its encounter's tick is the match's.
    if (!room.modes().mp.isHost) room.world().replayTick = decltype(room.world().replayTick)(ses.matchTicks);
    if (room.modes().mp.isHost) {
        (void)resolveVersusProductionResult(room);
        ses.director->director().updateHost();
        if (++ses.syncTicks >= 3) {
            ses.syncTicks = 0;
            (void)sendVersusDualState(room);
        }
    }
    if (v.state.result != 0) {
        persistVersusCareer(room);
        updateResolvedVersusDelay(room, frameSeconds);
        updateResolvedVersusDelay(opponent, frameSeconds);
    }
    // The match menu never stays over the end screen.
    if (room.shell().state == StateVictory || room.shell().state == StateDefeat) closePauseMenuFlags(root.levelEnd());
    return Ok();
}

Result<void> startVersusBotMatch(versusRoom room, uint8_t difficulty, int64_t seed) {
    if (difficulty < 1 || difficulty > 5) difficulty = 2;
    sceneVersusRecords& v = room.part();
    multiplayerState& mp = room.modes().mp;
    // The bot replaces whatever link came before, a bot's or a LAN peer's,
    // and no redial of the old host goes on behind it.
    stopReconnectLoop(room.stage().net());
    if (mp.conn != nullptr && mp.conn != v.bot.get()) mp.conn->Close();
    mp.conn = nullptr;
    mp.connOwner.reset();
    room.world().networked = room.world().networkHost = false;
    if (v.bot) v.bot->Close();
    v.bot.reset();
    auto link = versus::newVersusBotConn(difficulty, uint64_t(seed));
    if (!link) {
        log::Printf("[VS Bot] training session unavailable: %v", link.error());
        mp.conn = nullptr;
        mp.versusBotDifficulty = 0;
        return Fail(link.error());
    }
    v.bot = std::move(*link);
    // The local player holds the host seat; the co-op session is left as it was.
    mp.conn = v.bot.get();
    mp.isHost = true;
    room.world().networked = room.world().networkHost = true;
    mp.seed = seed;
    mp.matchKind = 1;
    mp.mapMode = "versus";
    mp.versusBotDifficulty = difficulty;
    mp.profilesConfigured = false;
    mp.profiles.reset();
    mp.encounterSerial = 0;
    mp.preserveConnection = false;
    room.modes().localPlayerID = 0;
    return Ok();
}

std::optional<Result<void>> versusBotLinkResult(versusRoom room) {
    sceneVersusRecords& v = room.part();
    if (!v.bot || room.modes().mp.conn != v.bot.get()) return Result<void>(Ok());
    switch (v.bot->LinkState()) {
        case versus::versusBotLinkState::Pending: return std::nullopt;
        case versus::versusBotLinkState::Ready: return Result<void>(Ok());
        case versus::versusBotLinkState::Failed: break;
    }
    return Result<void>(Fail(dropFailedBotLink(room)));
}

Result<void> prepareVersusBotEncounter(versusRoom room, uint8_t difficulty, int64_t seed) {
    if (auto r = startVersusBotMatch(room, difficulty, seed); !r) return r;
    // The development server loads the arena over the current encounter's
    // exit: the bot's link is kept across it, up to the match's own entry.
    room.modes().mp.preserveConnection = true;
    versusStage& s = room.stage();
    s.SetMultiplayerMatchKind(1);
    s.SetMultiplayerMapMode("versus");
    s.SetMode(ModeVersus);
    s.SetLevel(200);
    return Ok();
}

}  // namespace hw::gameplay
