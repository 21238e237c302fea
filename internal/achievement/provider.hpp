#pragma once

// The bridge from the achievement manager to a platform's own achievement
// service. The game registers none, so the local provider always serves.

#include <memory>
#include <string>
#include <vector>

#include "internal/core/error.hpp"

namespace hw::achievement {

class Provider {
public:
    virtual ~Provider() = default;
    virtual void Close() = 0;
    // The platform shows its own unlock notifications.
    virtual bool HasNotifications() = 0;
    // An error means the platform is not available.
    virtual Result<void> Init() = 0;
    virtual bool IsUnlocked(const std::string& id) = 0;
    virtual std::string Name() = 0;
    virtual void Sync() = 0;
    virtual void SyncAll(const std::vector<std::string>& ids) = 0;
    virtual void Unlock(const std::string& id) = 0;
};

// Keeps nothing and shows nothing: the game draws its own toasts.
class LocalProvider final : public Provider {
public:
    void Close() override {}
    bool HasNotifications() override { return false; }
    Result<void> Init() override { return Ok(); }
    bool IsUnlocked(const std::string&) override { return false; }
    std::string Name() override { return "Local"; }
    void Sync() override {}
    void SyncAll(const std::vector<std::string>&) override {}
    void Unlock(const std::string&) override {}
};

// The first registered provider whose Init succeeds, else the local one.
std::shared_ptr<Provider> DetectProvider();

// DetectProvider over a given registry, in its order.
std::shared_ptr<Provider> detectProviderFrom(const std::vector<std::shared_ptr<Provider>>& registry);

}  // namespace hw::achievement
