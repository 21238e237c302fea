// The shell's settlement after a tick: what the tick's end-of-encounter
// events ask of the rewards, the saves, the music and the replay.

#include <algorithm>
#include <numbers>

#include "internal/data/narrative.hpp"
#include "internal/scenes/gameplay/achievement_hooks.hpp"
#include "internal/scenes/gameplay/aria/banner.hpp"
#include "internal/scenes/gameplay/input/haptics.hpp"
#include "internal/scenes/gameplay/modes/mastery.hpp"
#include "internal/scenes/gameplay/music_tracks.hpp"
#include "internal/scenes/gameplay/replay/record.hpp"
#include "internal/scenes/gameplay/rogue/entry.hpp"
#include "internal/scenes/gameplay/rewards.hpp"
#include "internal/scenes/gameplay/scene.hpp"
#include "internal/scenes/gameplay/towers/hero.hpp"
#include "internal/scenes/gameplay/world/sounds.hpp"

namespace hw::gameplay {

namespace {

// The words of a text between runs of white space, into storage kept across victories.
void splitQuoteWords(std::string_view text, std::vector<std::string>& words) {
    words.clear();
    constexpr std::string_view space = " \t\n\r\v\f";
    for (size_t at = text.find_first_not_of(space); at != std::string_view::npos; at = text.find_first_not_of(space, at)) {
        const size_t end = std::min(text.find_first_of(space, at), text.size());
        words.emplace_back(text.substr(at, end - at));
        at = end;
    }
}

}  // namespace

void Scene::settleAfterTick() {
    worldPart.posted.drainTick([this](const tickEvent& e) {
        switch (e.kind) {
            case tickEventKind::sound: playOneSound(e.id); return;
            case tickEventKind::shake: presentationPart.shownShake = e.shake; return;
            case tickEventKind::notice: tellNotice(e.notice, e.tower); return;
            case tickEventKind::encounterEnded: break;
        }
        switch (e.ending) {
            case encounterEnding::victoryDue: processVictory(); break;
            case encounterEnding::victory: completeVictory(); break;
            case encounterEnding::victoryWithdrawn:
                if (hostPart.audio != nullptr) hostPart.audio->StopVictoryMusic();
                break;
            case encounterEnding::defeatDue: processDefeat(); break;
            case encounterEnding::defeat: completeDefeat(); break;
        }
    });
}

void Scene::noteElapsed() {
    if (auto recorded = recordedLevelTime(*this); recorded && !devRun().devConsolePerfTest) {
        // A watch shows the game it plays, at whatever speed it is watched.
        endRun().levelElapsedTime = *recorded;
    } else {
        // The level's own play time: the wall clock would count the pauses
        // and read a level stepped by the development tools as seconds.
        endRun().levelElapsedTime = std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::duration<double>(shellPart.gamePlayTime));
    }
}

encounterResult Scene::encounterResultOf(bool victory) {
    encounterResult r;
    r.victory = victory;
    r.mode = worldPart.gameMode;
    r.level = worldPart.levelNum;
    r.difficulty = modesPart.selectedDifficulty;
    r.score = worldPart.score;
    r.lives = worldPart.lives, r.startingLives = worldPart.startingLives;
    r.wavesStarted = wavesPart.waveMgr.WaveNumber, r.authoredWaves = int64_t(wavesPart.waves.size());
    r.customID = modesPart.custom.id;
    r.customEndless = worldPart.rules.customEndless;
    r.mazeEndless = worldPart.mazeEndless;
    r.dailyDate = modesPart.dailyTrialDate;
    r.escalationScore = modesPart.escalation.score;
    r.endlessGateIndex = modesPart.endlessGateIndex, r.endlessGateThreshold = modesPart.endlessGateThreshold;
    r.masteryMet = victory && worldPart.gameMode == ModeCampaign && checkMasteryChallenge(*this);
    if (victory && worldPart.gameMode == ModeGauntlet && modesPart.gauntletDef &&
        modesPart.gauntletLevelIndex >= int64_t(modesPart.gauntletDef->Levels.size()) - 1)
        r.finishedGauntlet = modesPart.gauntletDef->ID;
    r.developmentRun = devRun().devConsolePerfTest;
    return r;
}

void Scene::settleRewards(bool victory) {
    const encounterRewards got = settleEncounterRewards(encounterResultOf(victory), *hostPart.saveManager);
    endRun().crystalsAwarded += got.crystals;
    if (auto shown = recordedCrystals(*this); shown) endRun().crystalsAwarded = *shown;
    if (got.stars != 0) endRun().starsAwarded = got.stars;
    if (got.masteryEarned) worldPart.match.masteryEarned = true;
    if (got.customXP) modesPart.custom.xpAwarded = *got.customXP;
    if (got.given) endRun().rewardGiven = true;
    reportRewardAchievements(*this, got.given, got.masteryEarned);
}

void Scene::processVictory() {
    // A victory withdrawn before its reward and won again (co-op) takes its
    // time and final figures anew, turns its angle and plays its music again;
    // its bonuses, hero experience, lifetime statistics and rewards would
    // count twice, so they are settled once.
    const bool wonAgain = endRun().endScreen.settled;
    endRun().endScreen.settled = true;
    noteElapsed();
    if (!wonAgain) applyEndLevelBonuses();
    finalizeStats();
    if (!wonAgain && !devRun().devConsolePerfTest) {
        awardHeroXP(worldPart, true);
        reportHeroLevel(*this, true);
    }
    endRun().endScreen.victoryAngle = 2 * std::numbers::pi * worldPart.simRNG.Float64();
    if (worldPart.gameMode == ModeCampaign && worldPart.levelNum == 75) {
        // The quote is the final's text after its last blank line.
        std::string_view text = data::Victory75().Text;
        size_t cut = text.rfind("\n\n");
        endRun().victoryQuote.assign(cut == std::string_view::npos ? text : text.substr(cut + 2));
        splitQuoteWords(endRun().victoryQuote, endRun().victoryQuoteWords);
    }
    if (devRun().devConsolePerfTest) endRun().rewardGiven = true;
    if (hostPart.audio != nullptr && worldPart.levelNum != 75) {
        int64_t track = worldPart.levelNum == 30 ? musicVictoryLevel30Track : worldPart.levelNum == 15 ? musicVictoryLevel15Track : musicVictoryTrack;
        hostPart.audio->PlayVictoryMusic(track);
        if (hostPart.saveManager != nullptr && !devRun().devConsolePerfTest && worldPart.gameMode != ModeVersus && worldPart.gameMode != ModeCoop)
            hostPart.saveManager->MarkMusicHeard(track);
    }
    if (wonAgain) return;
    // Before the lifetime statistics: their report counts the stars the rewards award.
    if (!endRun().rewardGiven && hostPart.saveManager != nullptr) settleRewards(true);
    // The performance test marks the reward given without its rows: no tutorial is armed for it.
    if (worldPart.gameMode == ModeCampaign && endRun().rewardGiven && hostPart.saveManager != nullptr &&
        !devRun().devConsolePerfTest)
        triggerUpgradeTutorials(*this);
    recordLifetimeStats(true);
}

void Scene::completeVictory() {
    shellPart.state = StateVictory;
    // Saved once the delay is over: a rewind during it takes the outcome back,
    // and a replay saved when it settled would be cut short and mislabelled.
    finalizeReplay(*this, true);
    pushMcpEvent("victory");
    // The end screen's figures are final: the run's result is stored now, so
    // a game that dies on this screen still counts the fight.
    if (worldPart.gameMode == ModeRoguelike) prepareRogueEndResult(*this);
    // Only an endless result ends the saved endless run: a result in another
    // mode would erase a run the player left to come back to.
    if (hostPart.saveManager != nullptr && worldPart.gameMode == ModeEndless) hostPart.saveManager->ClearActiveEndlessRun();
    if (hostPart.audio != nullptr) hostPart.audio->PlaySound(soundVictory);
    requestHaptic(*this, hapticVictory);
    clearScreenShake();
    hideAriaOverlayForEnding();
    if (worldPart.gameMode == ModeTutorial) ariaRun().tutorial.step = 15;
    if (worldPart.gameMode == ModeTutorial && hostPart.saveManager != nullptr) hostPart.saveManager->SetTutorialCompleted(true);
    if (worldPart.gameMode == ModeCampaign && worldPart.levelNum == 75 && !devRun().devConsolePerfTest && hostPart.saveManager != nullptr)
        hostPart.saveManager->MarkTransmissionSeen("victory_75");
    if (worldPart.gameMode == ModeChallenge && modesPart.challenge.def && !modesPart.challenge.rewardGiven) {
        modesPart.challenge.rewardGiven = true;
        if (AllChallengeObjectivesMet() && hostPart.saveManager != nullptr) {
            hostPart.saveManager->CompleteChallenge(modesPart.challenge.def->ID);
            if (modesPart.challenge.def->Reward.Crystals > 0) hostPart.saveManager->AddCrystals(modesPart.challenge.def->Reward.Crystals);
        }
    }
    if (worldPart.gameMode != ModeCustom && !devRun().devConsolePerfTest) reportLevelCompleted(*this, endRun().starsAwarded);
}

void Scene::processDefeat() {
    endScreenState& e = endRun().endScreen;
    if (e.settledDefeat) return;
    // After a withdrawn victory (co-op) the defeat is settled on its first
    // tick, as any defeat; what the victory counted is not counted again.
    const bool afterVictory = e.settled;
    e.settled = e.settledDefeat = true;
    noteElapsed();
    if (!afterVictory) applyEndLevelBonuses();
    finalizeStats();
    if (!afterVictory && !devRun().devConsolePerfTest) {
        awardHeroXP(worldPart, false);
        reportHeroLevel(*this, false);
    }
    if (!afterVictory) recordLifetimeStats(false);
    if (hostPart.audio != nullptr) {
        hostPart.audio->PlayDefeatMusic();
        if (hostPart.saveManager != nullptr && !devRun().devConsolePerfTest && worldPart.gameMode != ModeVersus && worldPart.gameMode != ModeCoop)
            hostPart.saveManager->MarkMusicHeard(musicDefeatTrack);
    }
    if (!endRun().rewardGiven && !devRun().devConsolePerfTest && hostPart.saveManager != nullptr) settleRewards(false);
    endRun().rewardGiven = true;
}

void Scene::completeDefeat() {
    shellPart.state = StateDefeat;
    // After the delay, as a victory's: a rewind may still take the defeat back.
    finalizeReplay(*this, false);
    pushMcpEvent("defeat");
    if (worldPart.gameMode == ModeRoguelike) prepareRogueEndResult(*this);
    if (hostPart.saveManager != nullptr && worldPart.gameMode == ModeEndless) hostPart.saveManager->ClearActiveEndlessRun();
    if (hostPart.audio != nullptr) hostPart.audio->PlaySound(soundDefeat);
    requestHaptic(*this, hapticDefeat);
    clearScreenShake();
    clearAriaOverlay();
    if (worldPart.gameMode == ModeCampaign && !devRun().devConsolePerfTest)
        if (const data::Transmission* t = data::GetDefeatText(worldPart.levelNum)) {
            if (hostPart.saveManager != nullptr) hostPart.saveManager->MarkTransmissionSeen(t->ID);
            // The defeat line is a transmission the player reads.
            if (hostPart.achievements != nullptr) hostPart.achievements->OnTransmissionViewed();
        }
    if (worldPart.gameMode == ModeEndless || worldPart.gameMode == ModeDaily) reportLevelCompleted(*this, 0);
}

}  // namespace hw::gameplay
