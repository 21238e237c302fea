#pragma once

// The mode pages' spec cache, for the files that build mode pages.

#include "internal/scenes/stageselect/phone_mode_pages.hpp"
#include "internal/scenes/stageselect/scene.hpp"

namespace hw::stageselect {

template <class K, class Build>
std::pair<const phonePageSpec*, const std::string*> Scene::cachedPhoneMode(phoneModePresentation<K>& slot,
                                                                           const K& key, Build&& build) {
    return cachedPhonePage(slot, pageHub().phonePageRevision(), key, std::forward<Build>(build));
}

}  // namespace hw::stageselect
