/*
 * Passes each call straight to the one gameplay scene the view refers to, adding no checks and
 * storing nothing. Arguments keep their order and results come back unaltered, so valid ranges,
 * known ids and any order between setters are matters for the scene.
 */
#include "internal/scenes/stageselect/play/gameplay_view.hpp"

#include "internal/scenes/gameplay/replay/record.hpp"
#include "internal/scenes/gameplay/scene.hpp"

namespace hw::stageselect {

void gameplayView::SetMultiplayerConn(std::shared_ptr<multiplayer::Conn> c, bool isHost, int64_t seed,
                                      uint8_t localSeat) {
    // The connection came in by value, so the caller keeps its own share; this one is handed on
    // without another copy of the pointer.
    s.SetMultiplayerConn(std::move(c), isHost, seed, localSeat);
}

void gameplayView::SetMultiplayerMatchKind(uint8_t kind) {
    s.SetMultiplayerMatchKind(kind);
}

void gameplayView::SetMultiplayerMapMode(const std::string& mode) {
    s.SetMultiplayerMapMode(mode);
}

void gameplayView::SetMultiplayerProfiles(const lobbyProfiles& p) {
    s.SetMultiplayerProfiles(p);
}

Result<void> gameplayView::SetVersusBotMatch(uint8_t difficulty, int64_t seed) {
    return s.SetVersusBotMatch(difficulty, seed);
}

std::optional<Result<void>> gameplayView::VersusBotLinkResult() {
    // Three answers are possible: an empty optional, a Result that succeeded, or one that failed.
    // Callers must test the optional before reading the Result inside.
    return s.VersusBotLinkResult();
}

void gameplayView::SetReplayData(std::vector<uint8_t> bytes) {
    // The qualifier is needed: a plain SetReplayData would find this member first, not the free
    // function that takes the scene.
    gameplay::SetReplayData(s, std::move(bytes));
}

bool gameplayView::SetTrainingLesson(std::string_view id) {
    return s.SetTrainingLesson(id);
}

void gameplayView::SetChallenge(std::string_view id) {
    s.SetChallenge(id);
}

void gameplayView::SetDifficulty(int64_t t) {
    s.SetDifficulty(t);
}

void gameplayView::SetEndlessGate(int64_t i, int64_t t) {
    s.SetEndlessGate(i, t);
}

void gameplayView::SetGauntlet(std::string_view id, int64_t stage) {
    s.SetGauntlet(id, stage);
}

void gameplayView::SetLevel(int64_t l) {
    s.SetLevel(l);
}

void gameplayView::SetMode(int64_t m) {
    s.SetMode(m);
}

void gameplayView::SetPendingEndlessSnapshot(const save::EndlessSaveData& run) {
    s.SetPendingEndlessSnapshot(run);
}

void gameplayView::SetDailyConfig(const data::DailyTrialConfig& day) {
    s.SetDailyConfig(day);
}

void gameplayView::SetSynesthesiaConfig(const data::LevelDef& level, const std::vector<data::WaveDef>& waves,
                                        std::shared_ptr<const std::vector<std::byte>> song) {
    s.SetSynesthesiaConfig(level, waves, std::move(song));
}

void gameplayView::SetSynesthesiaSong(std::shared_ptr<const std::vector<std::byte>> pcm,
                                      std::vector<gameplay::musicSample> timeline) {
    s.SetSynesthesiaSong(std::move(pcm), std::move(timeline));
}

}  // namespace hw::stageselect
