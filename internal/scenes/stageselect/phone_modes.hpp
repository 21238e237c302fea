#pragma once

// The mode pages' spec cache, for the files that build mode pages.

#include "internal/scenes/stageselect/scene.hpp"

namespace hw::maze {
struct MazeMapDef;
}

namespace hw::stageselect {

// A maze map's grid, centred in the rectangle: water, entries, cores and lines.
void drawPhoneMazeMap(drovik::Image* dst, const maze::MazeMapDef* m, double x, double y, double w, double h);

template <class K, class Build>
std::pair<const phonePageSpec*, const std::string*> Scene::cachedPhoneMode(phoneModePresentation<K>& slot,
                                                                           const K& key, Build&& build) {
    if (!modeReaderReady) {
        modeRevisionReader = dynamic_cast<presentationRevisionReader*>(saveManager);
        modeSkillCounter = dynamic_cast<towerSkillCounter*>(saveManager);
        modeReaderReady = true, modeSkillCountValid = false;
    }
    if (modeRevisionReader == nullptr) {
        // No revision to trust: every call builds. The slot only holds the result.
        auto [spec, page] = build();
        slot.valid = false, slot.spec = std::move(spec), slot.page = std::move(page);
        return {&slot.spec, &slot.page};
    }
    uint64_t rev = modeRevisionReader->PresentationRevision();
    if (slot.valid && slot.revision == rev && slot.key == key) return {&slot.spec, &slot.page};
    auto [spec, page] = build();
    slot.valid = true, slot.revision = rev, slot.key = key, slot.spec = std::move(spec), slot.page = std::move(page);
    return {&slot.spec, &slot.page};
}

}  // namespace hw::stageselect
