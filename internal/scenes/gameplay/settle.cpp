// The shell's settlement after a tick: what the tick's end-of-encounter
// events ask of the rewards, the saves, the music and the replay.

#include <numbers>

#include "internal/data/narrative.hpp"
#include "internal/scenes/gameplay/achievement_hooks.hpp"
#include "internal/scenes/gameplay/aria/banner.hpp"
#include "internal/scenes/gameplay/modes/mastery.hpp"
#include "internal/scenes/gameplay/music_tracks.hpp"
#include "internal/scenes/gameplay/replay/record.hpp"
#include "internal/scenes/gameplay/rogue/entry.hpp"
#include "internal/scenes/gameplay/rewards.hpp"
#include "internal/scenes/gameplay/scene.hpp"
#include "internal/scenes/gameplay/towers/hero.hpp"
#include "internal/scenes/gameplay/world/sounds.hpp"

namespace hw::gameplay {

// Handles the tick's events in the order they were queued. Sounds and shakes are finished inside
// their own branches, so only encounter endings reach the switch. The "due" endings settle the run
// through processVictory or processDefeat; the plain ones enter the final state through
// completeVictory or completeDefeat.
void Scene::settleAfterTick() {
    for (const tickEvent& e : tickEvents.view()) {
        if (e.kind == tickEventKind::sound) {
            playOneSound(e.id);
            continue;
        }
        if (e.kind == tickEventKind::shake) {
            // Overwrites instead of adding: with two shakes in one tick, the later one is shown.
            shownShake = e.shake;
            continue;
        }
        switch (e.ending) {
            case encounterEnding::victoryDue: processVictory(); break;
            case encounterEnding::victory: completeVictory(); break;
            // Undoes only the music that processVictory started. Rewards and the settled flag are
            // left as they are.
            case encounterEnding::victoryWithdrawn:
                if (audio != nullptr) audio->StopVictoryMusic();
                break;
            case encounterEnding::defeatDue: processDefeat(); break;
            case encounterEnding::defeat: completeDefeat(); break;
        }
    }
    // Without this the next tick would handle the same events again.
    tickEvents.clear();
}

// Uses simulated play time for a performance test and real time otherwise. In the first case a
// gamePlayTime of 90.5 seconds is stored as 90,500,000,000 nanoseconds.
void Scene::noteElapsed() {
    if (devRun().devConsolePerfTest) {
        endRun().levelElapsedTime = std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::duration<double>(gamePlayTime));
    } else {
        endRun().levelElapsedTime = std::chrono::steady_clock::now() - endRun().levelStartTime;
    }
}

// Copies what the reward settlement needs into a plain value, so settleEncounterRewards depends on
// this result and the save manager, not on the Scene.
encounterResult Scene::encounterResultOf(bool victory) {
    encounterResult r;
    r.victory = victory;
    r.mode = gameMode;
    r.level = levelNum;
    r.difficulty = selectedDifficulty;
    r.score = score;
    r.lives = lives, r.startingLives = startingLives;
    r.wavesStarted = waveMgr.WaveNumber, r.authoredWaves = int64_t(waves.size());
    r.customID = custom.id;
    r.customEndless = custom.endless;
    r.mazeEndless = mazeEndless;
    r.endlessGateIndex = endlessGateIndex, r.endlessGateThreshold = endlessGateThreshold;
    // The conditions short-circuit, so the mastery check runs only for a won campaign level.
    r.masteryMet = victory && gameMode == ModeCampaign && checkMasteryChallenge(*this);
    // The size is cast to signed before 1 is subtracted, which keeps an empty list from wrapping
    // to a huge number. With 5 levels, index 4 finishes the gauntlet and index 3 does not.
    if (victory && gameMode == ModeGauntlet && gauntletDef &&
        gauntletLevelIndex >= int64_t(gauntletDef->Levels.size()) - 1)
        r.finishedGauntlet = gauntletDef->ID;
    r.developmentRun = devRun().devConsolePerfTest;
    return r;
}

// Dereferences saveManager, so callers must test it for null first.
void Scene::settleRewards(bool victory) {
    const encounterRewards got = settleEncounterRewards(encounterResultOf(victory), *saveManager);
    endRun().crystalsAwarded += got.crystals;
    // Crystals add up, but stars replace the old value, and a zero leaves earlier stars in place.
    // The flags below are likewise only raised, never lowered.
    if (got.stars != 0) endRun().starsAwarded = got.stars;
    if (got.masteryEarned) match.masteryEarned = true;
    if (got.given) endRun().rewardGiven = true;
    reportRewardAchievements(*this, got.given, got.masteryEarned);
}

void Scene::processVictory() {
    // A delay that was interrupted and begins again settles nothing twice.
    if (endRun().endScreen.settled) return;
    // Raised before any work is done, and shared with processDefeat, so a run already settled one
    // way is not settled the other way while the flag stays set.
    endRun().endScreen.settled = true;
    noteElapsed();
    // Must precede settleRewards, because encounterResultOf copies score and lives as they stand
    // then.
    applyEndLevelBonuses();
    finalizeStats();
    // Turns a random fraction into an angle in radians: 0.25 gives half of pi. The draw advances
    // simRNG, so moving or removing it changes every later draw from that generator.
    endRun().endScreen.victoryAngle = 2 * std::numbers::pi * simRNG.Float64();
    if (gameMode == ModeCampaign && levelNum == 75) {
        // The quote is the final's text after its last blank line.
        std::string_view text = data::Victory75().Text;
        size_t cut = text.rfind("\n\n");
        // Skips the two newline characters: in "A\n\nB" the cut is 1 and the text from position 3
        // is "B". Without a blank line the whole text is used.
        endRun().victoryQuote.assign(cut == std::string_view::npos ? text : text.substr(cut + 2));
    }
    // Raised early so that the settleRewards call below is skipped in a performance test.
    if (devRun().devConsolePerfTest) endRun().rewardGiven = true;
    if (audio != nullptr && levelNum != 75) {
        int64_t track = levelNum == 30 ? musicVictoryLevel30Track : levelNum == 15 ? musicVictoryLevel15Track : musicVictoryTrack;
        audio->PlayVictoryMusic(track);
        if (saveManager != nullptr && !devRun().devConsolePerfTest && gameMode != ModeVersus && gameMode != ModeCoop)
            saveManager->MarkMusicHeard(track);
    }
    if (!endRun().rewardGiven && saveManager != nullptr) settleRewards(true);
    // Has to follow the settlement, which is what normally raises rewardGiven.
    if (gameMode == ModeCampaign && endRun().rewardGiven && saveManager != nullptr) triggerUpgradeTutorials(*this);
    if (!devRun().devConsolePerfTest) {
        awardHeroXP(*this, true);
        reportHeroLevel(*this, true);
    }
    recordLifetimeStats(true);
}

// Runs after processVictory has settled the rewards. It switches the state, closes the replay and
// records what depends on the game mode.
void Scene::completeVictory() {
    state = StateVictory;
    // The replay holds the commands of the end delay too.
    finalizeReplay(*this, true);
    pushMcpEvent("victory");
    // The end screen's figures are final: the run's result is stored now, so
    // a game that dies on this screen still counts the fight.
    if (gameMode == ModeRoguelike) prepareRogueEndResult(*this);
    // A versus result leaves the saved endless run alone: it is another mode's.
    if (saveManager != nullptr && gameMode != ModeVersus) saveManager->ClearActiveEndlessRun();
    if (audio != nullptr) audio->PlaySound(soundVictory);
    clearScreenShake();
    if (gameMode == ModeTutorial) ariaRun().tutorial.step = 15;
    if (gameMode == ModeTutorial && saveManager != nullptr) saveManager->SetTutorialCompleted(true);
    if (gameMode == ModeCampaign && levelNum == 75 && !devRun().devConsolePerfTest && saveManager != nullptr)
        saveManager->MarkTransmissionSeen("victory_75");
    if (gameMode == ModeChallenge && challenge.def && !challenge.rewardGiven) {
        // Challenges have their own flag, separate from endRun().rewardGiven. It is raised before
        // the objectives are tested, so a win that misses one is not tested again.
        challenge.rewardGiven = true;
        if (AllChallengeObjectivesMet() && saveManager != nullptr) {
            saveManager->CompleteChallenge(challenge.def->ID);
            if (challenge.def->Reward.Crystals > 0) saveManager->AddCrystals(challenge.def->Reward.Crystals);
        }
    }
    if (gameMode != ModeCustom && !devRun().devConsolePerfTest) reportLevelCompleted(*this, endRun().starsAwarded);
}

// Mirrors processVictory, but hero experience is awarded before the rewards are settled, and the
// performance test is excluded by a direct condition.
void Scene::processDefeat() {
    if (endRun().endScreen.settled) return;
    endRun().endScreen.settled = true;
    noteElapsed();
    applyEndLevelBonuses();
    finalizeStats();
    if (!devRun().devConsolePerfTest) {
        awardHeroXP(*this, false);
        reportHeroLevel(*this, false);
    }
    recordLifetimeStats(false);
    if (audio != nullptr) {
        audio->PlayDefeatMusic();
        if (saveManager != nullptr && !devRun().devConsolePerfTest && gameMode != ModeVersus && gameMode != ModeCoop)
            saveManager->MarkMusicHeard(musicDefeatTrack);
    }
    if (!endRun().rewardGiven && !devRun().devConsolePerfTest && saveManager != nullptr) settleRewards(false);
    // Raised even when nothing was settled, so later code that checks the flag will not pay out
    // for this run.
    endRun().rewardGiven = true;
}

void Scene::completeDefeat() {
    state = StateDefeat;
    finalizeReplay(*this, false);
    pushMcpEvent("defeat");
    if (gameMode == ModeRoguelike) prepareRogueEndResult(*this);
    if (saveManager != nullptr && gameMode != ModeVersus) saveManager->ClearActiveEndlessRun();
    if (audio != nullptr) audio->PlaySound(soundDefeat);
    clearScreenShake();
    // The lookup may find no text for this level; the null result then marks nothing as seen.
    if (gameMode == ModeCampaign && !devRun().devConsolePerfTest && saveManager != nullptr)
        if (const data::Transmission* t = data::GetDefeatText(levelNum)) saveManager->MarkTransmissionSeen(t->ID);
    // In these two modes a defeat is still reported as a completed level, with zero stars.
    if (gameMode == ModeEndless || gameMode == ModeDaily) reportLevelCompleted(*this, 0);
}

}  // namespace hw::gameplay
