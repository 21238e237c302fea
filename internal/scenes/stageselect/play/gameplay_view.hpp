/*
 * Adapts one gameplay scene to the setter interfaces the hub works with, so hub code can prepare
 * an encounter without the scene's full type. The view owns nothing and decides nothing.
 */
#pragma once

// The hub's view of the gameplay scene: the setters the hub calls to launch
// an encounter, forwarded to the scene.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "internal/scenes/stageselect/deps.hpp"
#include "internal/scenes/stageselect/multiplayer/lobby.hpp"

namespace hw::gameplay {
// A forward declaration is enough, since this header only names a reference to the scene; the
// source file that makes the calls needs the full type.
class Scene;
}

namespace hw::stageselect {

// One object stands behind nine interfaces. A setter added to one of them as pure virtual has to
// be forwarded here too, or the view can no longer be constructed.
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
    // In s(s) the outer name is the member and the inner one the parameter; explicit keeps a scene
    // from converting silently into a view.
    explicit gameplayView(gameplay::Scene& s) : s(s) {}
    void SetMultiplayerConn(std::shared_ptr<multiplayer::Conn> c, bool isHost, int64_t seed,
                            uint8_t localSeat) override;
    void SetMultiplayerMatchKind(uint8_t kind) override;
    void SetMultiplayerMapMode(const std::string& mode) override;
    void SetMultiplayerProfiles(const lobbyProfiles& p) override;
    Result<void> SetVersusBotMatch(uint8_t difficulty, int64_t seed) override;
    std::optional<Result<void>> VersusBotLinkResult() override;
    void SetReplayData(std::vector<uint8_t> bytes) override;
    bool SetTrainingLesson(std::string_view id) override;
    void SetChallenge(std::string_view id) override;
    void SetDifficulty(int64_t t) override;
    void SetEndlessGate(int64_t i, int64_t t) override;
    void SetGauntlet(std::string_view id, int64_t stage) override;
    void SetLevel(int64_t l) override;
    void SetMode(int64_t m) override;
    void SetPendingEndlessSnapshot(const save::EndlessSaveData& run) override;
    void SetDailyConfig(const data::DailyTrialConfig& day) override;
    void SetSynesthesiaConfig(const data::LevelDef& level, const std::vector<data::WaveDef>& waves,
                              std::shared_ptr<const std::vector<std::byte>> song) override;
    void SetSynesthesiaSong(std::shared_ptr<const std::vector<std::byte>> pcm,
                            std::vector<gameplay::musicSample> timeline) override;

private:
    // Not owned, so the scene must outlive the view. A reference can't be reseated: another scene
    // needs another view.
    gameplay::Scene& s;
};

}  // namespace hw::stageselect
