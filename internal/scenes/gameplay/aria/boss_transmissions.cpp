#include "internal/scenes/gameplay/aria/boss_transmissions.hpp"

#include <string>
#include <utility>

#include "internal/data/enemies.hpp"
#include "internal/data/narrative.hpp"
#include "internal/scenes/gameplay/aria/transmissions.hpp"
#include "internal/scenes/gameplay/aria/room.hpp"
#include "internal/scenes/gameplay/world/world.hpp"

namespace hw::gameplay {

namespace {

void park(ariaRoom s, const data::Transmission* t) {
    if (t == nullptr || s.world().gameMode != ModeCampaign) return;
    ariaState& a = s.run().aria;
    a.pendingID.assign(t->ID);
    a.pendingText.assign(t->Text);
    a.pendingEmotion = t->Emotion;
    // Not a chain's newcomer: it waits for the sequence, not for an overlay.
    a.pendingSet = false;
}

}  // namespace

void parkBossIntroTransmission(ariaRoom s, const data::EnemyDef& boss) { park(s, data::GetBossIntro(boss.ID)); }
void parkBossDefeatTransmission(ariaRoom s, const data::EnemyDef& boss) { park(s, data::GetBossDefeat(boss.ID)); }

void showParkedBossTransmission(ariaRoom s) {
    ariaState& a = s.run().aria;
    // A chain's held newcomer keeps waiting for its chain.
    if (a.pendingID.empty() || a.pendingSet) return;
    std::string id = std::move(a.pendingID), text = std::move(a.pendingText);
    a.pendingID.clear();
    a.pendingText.clear();
    queueAriaOverlay(s, id, text, a.pendingEmotion);
    // The buffers go back to the held fields for the next one.
    if (a.pendingID.empty()) a.pendingID = std::move(id), a.pendingID.clear();
    if (a.pendingText.empty()) a.pendingText = std::move(text), a.pendingText.clear();
}

}  // namespace hw::gameplay
