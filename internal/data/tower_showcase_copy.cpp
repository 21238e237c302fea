/*
 * Keeps one table of showcase texts keyed by tower ID and copies a found entry's three texts and
 * two emotions over a showcase record; a null entry leaves the record's own texts in place.
 */
#include "internal/data/tower_showcase.hpp"

namespace hw::data {

std::map<std::string, TowerShowcaseCopy, std::less<>>& towerShowcaseCopyTable() {
    static std::map<std::string, TowerShowcaseCopy, std::less<>> t;
    return t;
}

const TowerShowcaseCopy* GetTowerShowcaseCopy(std::string_view tower) {
    const auto& t = towerShowcaseCopyTable();
    auto it = t.find(tower);
    return it == t.end() ? nullptr : &it->second;
}

void applyTowerShowcaseCopy(TowerShowcaseDef& s, const TowerShowcaseCopy* c) {
    if (c == nullptr) return;
    s.IntroText = c->IntroText;
    s.PlayHint = c->PlayHint;
    s.TipText = c->TipText;
    s.IntroEmotion = c->IntroEmotion;
    s.TipEmotion = c->TipEmotion;
}

}  // namespace hw::data
