/*
 * Adapts one gameplay scene to the narrow interfaces through which the hub configures an
 * encounter. Each override passes its arguments straight to the scene and keeps nothing itself, so
 * whatever is set lives in the scene and any result comes back unchanged. The same object can be
 * handed over as any of its base interfaces, and all of them then act on the same scene.
 */
#pragma once

// The hub's view of the gameplay scene: the setters the hub calls to launch
// an encounter, forwarded to the scene. Only the sources that own a scene
// include it (the executable's start-up and the tests that launch one).

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "internal/scenes/gameplay/replay/record.hpp"
#include "internal/scenes/gameplay/scene.hpp"
#include "internal/scenes/stageselect/deps.hpp"
#include "internal/scenes/stageselect/lobby.hpp"

namespace hw::stageselect {

class gameplayView final : public LevelSetter,
                           public endlessRunResumer,
                           public dailyConfigSetter,
                           public SynesthesiaConfigSetter,
                           public trainingLessonSetter,
                           public replayDataSetter,
                           public multiplayerMatchSetter,
                           public multiplayerProfileSetter,
                           public versusBotMatchSetter {
public:
    // The view stores a reference and does not own the scene, which therefore has to outlive it.
    // Other methods avoid a parameter called s, since it would hide the member they forward to.
    explicit gameplayView(gameplay::Scene& s) : s(s) {}
    void SetMultiplayerConn(std::shared_ptr<multiplayer::Conn> c, bool isHost, int64_t seed,
                            uint8_t localSeat) override {
        // Moving the pointer hands this call's share of the connection on without another
        // reference count change.
        s.SetMultiplayerConn(std::move(c), isHost, seed, localSeat);
    }
    void SetMultiplayerMatchKind(uint8_t kind) override { s.SetMultiplayerMatchKind(kind); }
    void SetMultiplayerMapMode(const std::string& mode) override { s.SetMultiplayerMapMode(mode); }
    void SetMultiplayerProfiles(const lobbyProfiles& p) override { s.SetMultiplayerProfiles(p); }
    Result<void> SetVersusBotMatch(uint8_t difficulty, int64_t seed) override {
        return s.SetVersusBotMatch(difficulty, seed);
    }
    std::optional<Result<void>> VersusBotLinkResult() override { return s.VersusBotLinkResult(); }
    // Goes through a free function that takes the scene, unlike the other setters, which call its
    // methods; the byte buffer is moved rather than copied on the way.
    void SetReplayData(std::vector<uint8_t> bytes) override { gameplay::SetReplayData(s, std::move(bytes)); }
    bool SetTrainingLesson(std::string_view id) override { return s.SetTrainingLesson(id); }
    void SetChallenge(std::string_view id) override { s.SetChallenge(id); }
    void SetDifficulty(int64_t t) override { s.SetDifficulty(t); }
    void SetEndlessGate(int64_t i, int64_t t) override { s.SetEndlessGate(i, t); }
    void SetGauntlet(std::string_view id, int64_t stage) override { s.SetGauntlet(id, stage); }
    void SetLevel(int64_t l) override { s.SetLevel(l); }
    void SetMode(int64_t m) override { s.SetMode(m); }
    void SetPendingEndlessSnapshot(const save::EndlessSaveData& run) override { s.SetPendingEndlessSnapshot(run); }
    void SetDailyConfig(const data::DailyTrialConfig& day) override { s.SetDailyConfig(day); }
    void SetSynesthesiaConfig(const data::LevelDef& level, const std::vector<data::WaveDef>& waves,
                              std::shared_ptr<const std::vector<std::byte>> song) override {
        s.SetSynesthesiaConfig(level, waves, std::move(song));
    }
    // Both arguments are taken by value and moved on. The samples are shared as const, so passing
    // the pointer does not duplicate the song.
    void SetSynesthesiaSong(std::shared_ptr<const std::vector<std::byte>> pcm,
                            std::vector<gameplay::musicSample> timeline) override {
        s.SetSynesthesiaSong(std::move(pcm), std::move(timeline));
    }

private:
    // A reference cannot be reseated: a different scene needs a new view.
    gameplay::Scene& s;
};

}  // namespace hw::stageselect
