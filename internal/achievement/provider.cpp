/*
 * Picks the achievement provider by calling Init on the candidates in registry order, with a
 * LocalProvider as the fallback when none succeeds. DetectProvider passes an empty registry, so it
 * gets that fallback on every call.
 */
#include "internal/achievement/provider.hpp"

#include "internal/core/log.hpp"

namespace hw::achievement {

std::shared_ptr<Provider> detectProviderFrom(const std::vector<std::shared_ptr<Provider>>& registry) {
    for (const auto& p : registry) {
        // Init has already run on a provider returned from this loop; entries after it are left
        // uninitialised.
        if (auto r = p->Init(); !r) {
            log::Printf("achievement: %s provider unavailable: %v", p->Name(), r.error());
            continue;
        }
        log::Printf("achievement: using %s provider", p->Name());
        return p;
    }
    log::Print("achievement: using Local provider (no platform detected)");
    return std::make_shared<LocalProvider>();
}

std::shared_ptr<Provider> DetectProvider() {
    // No platform provider is registered in this game.
    static const std::vector<std::shared_ptr<Provider>> registeredProviders;
    return detectProviderFrom(registeredProviders);
}

}  // namespace hw::achievement
