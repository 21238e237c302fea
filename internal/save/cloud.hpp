#pragma once

// Cloud sync: mirrors the three profile slots to a cloud save back end
// reached only through CloudProvider. The game installs no provider, so the
// manager normally has no CloudSync at all; the machinery stays complete so
// that installing one makes it work.

#include <chrono>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "internal/core/error.hpp"

namespace hw::save {

class Manager;

using CloudTime = std::chrono::system_clock::time_point;

// The cloud save back end.
class CloudProvider {
public:
    struct Download {
        std::optional<std::string> Bytes;  // absent: the cloud holds no copy
        CloudTime Time{};                  // zero when the back end has none
    };
    virtual ~CloudProvider() = default;
    virtual bool Available() = 0;
    virtual Result<void> Delete(int slot) = 0;
    virtual Result<Download> DownloadSlot(int slot) = 0;
    virtual CloudTime LastSyncTime(int slot) = 0;
    virtual std::string Name() = 0;
    virtual Result<void> Upload(int slot, std::string_view bytes, CloudTime t) = 0;
};

enum class ConflictResolution : int64_t { PreferLocal = 0, PreferCloud = 1, Automatic = 2 };

enum class CloudSyncStatus : int64_t { Disabled = 0, Synced, Uploading, Downloading, Conflict, Error, Offline };
std::string_view CloudSyncStatusText(CloudSyncStatus s);

struct CloudSyncInfo {
    std::string Provider = "None";
    CloudSyncStatus Status = CloudSyncStatus::Disabled;
    bool Available = false;
    std::string LastError;
    CloudTime LastSyncAt{};
};

class CloudSync {
public:
    CloudSync(Manager& m, std::shared_ptr<CloudProvider> provider);
    ~CloudSync();
    CloudSync(const CloudSync&) = delete;
    CloudSync& operator=(const CloudSync&) = delete;

    void SetConflictResolution(ConflictResolution c);
    CloudSyncInfo Info();
    CloudSyncStatus Status();
    std::string LastError();
    CloudTime LastSyncTime();
    std::string ProviderName();
    void Close();

    // Uploads a snapshot of the active profile of the slot.
    void SyncOnSave(int slot);
    // resolveConflictLocked under saveMu, without the reload.
    Result<bool> ResolveConflict(int slot, int choice);
    // Queues the slot's cloud copy for deletion and tries it at once.
    Result<void> DeleteCloudSave(int slot);
    Result<void> markDeletePending(int slot);

    // Called by the save step with saveMu held; the bytes are valid only
    // during the call.
    void syncSnapshotOnSave(int slot, std::string_view bytes);
    // The load-time reconciliation under saveMu, with the reload of an
    // active slot whose file was replaced.
    Result<bool> SyncOnLoad(int slot);
    // The caller holds saveMu.
    Result<bool> resolveConflictLocked(int slot, int choice);
    Result<bool> retryPendingDeleteLocked(int slot);  // caller holds opMu
    bool hasConflict(int slot);
    void bumpDeleteEpoch(int slot);
    uint64_t currentDeleteEpoch(int slot);

    std::mutex opMu;

private:
    friend class Manager;
    Result<bool> syncOnLoad(int slot, ConflictResolution policy);
    Result<void> quarantineConflict(int slot, std::string_view bytes);
    Result<void> clearConflict(int slot);
    std::string conflictPath(int slot) const;
    std::string deleteTombstonePath(int slot) const;
    void setError(const Error& e);
    void setProviderError(int slot, const Error& e);
    void setUnavailable();
    void setUnavailableError(const Error& e);
    void setConflict(int slot);
    void clearReconcileNeeded(int slot);
    void setIdle(CloudTime t);
    void setStatus(CloudSyncStatus s);
    void startUpload(int slot, std::string bytes);

    Manager& manager;
    std::shared_ptr<CloudProvider> provider;
    std::mutex mu;
    ConflictResolution conflict = ConflictResolution::Automatic;
    CloudSyncStatus status = CloudSyncStatus::Disabled;
    std::optional<Error> lastError;
    CloudTime lastSyncAt{};
    std::set<int> conflicted;
    std::set<int> reconcileNeeded;
    std::map<int, uint64_t> deleteEpoch;
    std::vector<std::jthread> tasks;
};

}  // namespace hw::save
