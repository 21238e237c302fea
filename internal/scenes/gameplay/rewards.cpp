/*
 * Turns an encounter's result into profile updates and a summary of what was awarded. A
 * development run returns before the profile is touched; otherwise victory and defeat each have
 * their own switch over the game mode. Nothing here guards against a second call, so each result
 * must be settled once.
 */
#include "internal/scenes/gameplay/rewards.hpp"

#include <algorithm>

#include "internal/scenes/gameplay/world/state.hpp"

namespace hw::gameplay {

namespace {

encounterRewards settleVictory(const encounterResult& r, SaveManager& saves) {
    encounterRewards out;
    const int64_t lost = r.startingLives - r.lives;
    // With 20 starting lives, ending on 20 gives 3 stars, on 18 gives 2 and on 17 gives 1.
    const int64_t stars = r.lives == r.startingLives ? 3 : (lost > 2 ? 1 : 2);
    switch (r.mode) {
        case ModeCustom:
            // Without an id there is nothing to record under, so given stays false.
            if (r.customID.empty()) break;
            saves.SetCustomHighScore(r.customID, r.score);
            out.stars = stars;
            saves.SetCustomStarRating(r.customID, stars);
            out.customXP = 0;
            saves.AddCustomXP(*out.customXP);
            out.given = true;
            break;
        case ModeMaze:
            saves.CompleteMazeLevel(r.level);
            saves.SetMazeHighScore(r.level, r.score);
            out.stars = stars;
            saves.SetMazeStarRating(r.level, stars);
            out.given = true;
            break;
        // Settled without any record, crystals or stars from here.
        case ModeRoguelike: out.given = true; break;
        case ModeTutorial:
        case ModeCampaign:
        case ModeGauntlet:
        case ModeSynesthesia:
        case ModeChallenge:
            out.crystals = saves.CompleteLevelAtDifficulty(r.level, r.difficulty, r.score);
            out.stars = stars;
            saves.SetDifficultyStars(r.level, r.difficulty, stars);
            saves.SetStarRating(r.level, stars);
            if (r.mode == ModeCampaign && r.masteryMet) {
                out.masteryEarned = true;
                saves.CompleteMastery(r.level);
            }
            if (r.mode == ModeGauntlet && !r.finishedGauntlet.empty()) saves.CompleteGauntlet(r.finishedGauntlet);
            out.given = true;
            break;
        // Modes not listed leave the result unsettled, with given still false.
        default: break;
    }
    return out;
}

// Records go by waves started, and the mode decides which are kept. Modes without a case still
// count as settled.
encounterRewards settleDefeat(const encounterResult& r, SaveManager& saves) {
    encounterRewards out;
    out.given = true;  // a defeat settles the encounter whatever it recorded
    const int64_t wave = r.wavesStarted;
    switch (r.mode) {
        case ModeEndless: {
            saves.UpdateEndlessHighWave(r.level, wave);
            saves.UpdateEndlessHighScore(r.level, r.score);
            // A negative index, the default, means the run belongs to no gate.
            if (r.endlessGateIndex >= 0)
                out.crystals += saves.UpdateEndlessGateRun(r.endlessGateIndex, wave, r.score, r.endlessGateThreshold);
            // Waves beyond the authored ones pay 3 each. Level 12, wave 15 with 10 authored gives
            // 12 / 5 = 2, plus 15, plus 5, so 22; the division drops its remainder.
            const int64_t base = r.level / 5 + 3 * std::max<int64_t>(0, wave - r.authoredWaves) + 5;
            out.crystals += base;
            saves.AddCrystals(base);
            break;
        }
        case ModeDaily:
            out.crystals += saves.UpdateDailyTrialRecord(r.dailyDate, wave, r.score).second;
            break;
        case ModeEscalation:
            saves.UpdateEscalationHighWave(r.level, wave);
            saves.UpdateEscalationHighScore(r.level, r.escalationScore);
            break;
        case ModeMaze:
            // A maze defeat outside endless play records nothing.
            if (r.mazeEndless) {
                saves.UpdateMazeEndlessHighWave(r.level, wave);
                saves.UpdateMazeEndlessHighScore(r.level, r.score);
            }
            break;
        case ModeCustom:
            if (r.customEndless && !r.customID.empty()) {
                saves.SetCustomBestWave(r.customID, wave);
                saves.SetCustomHighScore(r.customID, r.score);
            }
            break;
        default: break;
    }
    return out;
}

}  // namespace

encounterRewards settleEncounterRewards(const encounterResult& r, SaveManager& saves) {
    if (r.developmentRun) {
        encounterRewards settled;
        settled.given = true;
        return settled;
    }
    return r.victory ? settleVictory(r, saves) : settleDefeat(r, saves);
}

}  // namespace hw::gameplay
