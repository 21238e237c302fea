/*
 * Keeps the skill part of the score, from the multiplier for early waves to the bonuses at the end
 * of a level. Starting a wave sets its time bonus, advancing runs it down, and clearing the wave
 * pays what is left. The state lives in the world and must be reset first, which also lists the
 * tower types that the variety bonus counts.
 */
#include "internal/scenes/gameplay/modes/score_bonuses.hpp"

#include <algorithm>
#include <cmath>

#include "internal/data/towers.hpp"
#include "internal/scenes/gameplay/waves/director.hpp"
#include "internal/scenes/gameplay/world/world.hpp"

namespace hw::gameplay {

std::string formatScoreMult(int64_t v) {
    std::string out = "\u00d7" + std::to_string(v / 100);
    int64_t frac = v % 100;
    if (frac != 0) {
        out += '.';
        out += char('0' + frac / 10);
        if (frac % 10 != 0) out += char('0' + frac % 10);
    }
    return out;
}

void resetScoreSkill(World& w) {
    scoreSkillState& scoreSkill = w.scoreSkill;
    // The map is moved out and back so that it survives the reset of the whole state.
    auto types = std::move(scoreSkill.towerTypes);
    types.clear();
    scoreSkill = {};
    const auto& table = data::TowerDefs();
    types.reserve(table.size());
    for (const auto& [id, def] : table) types.emplace(id, false);
    scoreSkill.towerTypes = std::move(types);
    scoreSkill.mult = 1;
    // No multiplier yields -1, so the first text is always built.
    scoreSkill.multTextValue = -1;
    w.coreHealthBarsRevealed = false;
}

void onScoreSkillWaveStart(World& world, const waveManager& waveMgr, const WaveDef& w) {
    scoreSkillState& scoreSkill = world.scoreSkill;
    ++scoreSkill.wavesTotal;
    if (waveMgr.NextWaveTimer > 0) {
        ++scoreSkill.wavesEarly;
        // Raises compound: two early waves take 1 to 1.21, with a cap of 25. The payment follows
        // the raise.
        scoreSkill.mult = std::min(scoreSkill.mult * 1.1, 25.0);
        world.score += int64_t(scoreSkill.factor() * 80);
    }
    double last = 0;
    for (const WaveSpawn& sp : w.Spawns) {
        // The first spawn has no delay before it: 10 spawns 0.5 apart from 2 end at 6.5. The
        // target is then 18.5 and the bonus 111.
        double end = double(std::max<int64_t>(sp.Count - 1, 0)) * sp.Delay + sp.StartAt;
        last = std::max(last, end);
    }
    scoreSkill.waveTargetTime = last + 12;
    scoreSkill.waveElapsed = 0;
    scoreSkill.waveBonus = int64_t(6 * scoreSkill.waveTargetTime);
    scoreSkill.waveBonusActive = true;
}

void advanceScoreSkillWave(World& w, double s) {
    scoreSkillState& scoreSkill = w.scoreSkill;
    if (!scoreSkill.waveBonusActive) return;
    scoreSkill.waveElapsed += s;
    if (scoreSkill.waveElapsed >= scoreSkill.waveTargetTime) {
        scoreSkill.waveBonus = 0;
    } else {
        scoreSkill.waveBonus = int64_t((scoreSkill.waveTargetTime - scoreSkill.waveElapsed) * 6);
    }
}

void onScoreSkillWaveCleared(World& w) {
    scoreSkillState& scoreSkill = w.scoreSkill;
    if (scoreSkill.waveBonusActive) {
        // Worked out from the times again, not from the truncated display value. Lowering the flag
        // afterwards keeps a second call from paying.
        double c = 6 * std::max(scoreSkill.waveTargetTime - scoreSkill.waveElapsed, 0.0);
        if (c > 0) w.score += int64_t(scoreSkill.factor() * c);
    }
    scoreSkill.waveBonus = 0;
    scoreSkill.waveBonusActive = false;
}

void applyEndLevelBonuses(World& w) {
    scoreSkillState& scoreSkill = w.scoreSkill;
    int64_t& score = w.score;
    scoreSkill.endBreakdown.clear();
    // Each bonus is a share of this starting score, so they don't compound: 1000 with all four
    // becomes 1650. Call it once per level, since a second call would build on the raised score.
    int64_t s = score;
    if (s <= 0) return;
    auto grant = [&](const char* label, double amount) {
        int64_t a = int64_t(amount);
        if (a == 0) return;
        score += a;
        scoreSkill.endBreakdown.push_back({label, a});
    };
    if (!scoreSkill.livesLost) grant("No lives lost", 0.25 * double(s));
    if (!scoreSkill.paused) grant("No pauses", 0.1 * double(s));
    // 17 early waves out of 20 are just enough.
    if (scoreSkill.wavesTotal > 0 && double(scoreSkill.wavesEarly) / double(scoreSkill.wavesTotal) >= 0.85)
        grant(scoreSkill.wavesEarly == scoreSkill.wavesTotal ? "Every wave rushed" : "Aggressive pacing", 0.2 * double(s));
    int64_t types = 0;
    for (const auto& [id, placed] : scoreSkill.towerTypes) types += placed ? 1 : 0;
    if (types > 5) grant("Tower variety", 0.1 * double(s));
}

const std::string& scoreSkillMultText(World& w) {
    scoreSkillState& scoreSkill = w.scoreSkill;
    static const std::string empty;
    if (scoreSkill.mult <= 1.0001) return empty;
    int64_t v = int64_t(std::round(scoreSkill.mult * 100));
    // The text is rebuilt only when the rounded value changes. The returned reference shows the
    // cached string, so it changes with the next rebuild.
    if (v != scoreSkill.multTextValue) {
        scoreSkill.multText = formatScoreMult(v);
        scoreSkill.multTextValue = v;
    }
    return scoreSkill.multText;
}

}  // namespace hw::gameplay
