/*
 * Keeps three local profile slots in step with a cloud provider, and gives the manager its entry
 * points for that. A load downloads the remote copy, compares it with the active profile and then
 * applies it, uploads the local file or quarantines the remote bytes for the player to choose. A
 * save uploads a snapshot unless a delete, a conflict or an unreconciled outage stands in the way.
 * Files beside the profile, a tombstone for a pending delete and a conflict copy, carry that state
 * across restarts. Locks are taken in the order saveMu, opMu, then the sync object's own mu, which
 * guards only its small fields.
 */
#include "internal/save/cloud.hpp"

#include <ctime>
#include <filesystem>

#include <nlohmann/json.hpp>

#include "internal/core/format.hpp"
#include "internal/core/localtime.hpp"
#include "internal/core/log.hpp"
#include "internal/save/decode.hpp"
#include "internal/save/manager.hpp"

namespace hw::save {

namespace {

namespace fs = std::filesystem;

bool isZero(CloudTime t) { return t == CloudTime{}; }

// RFC 3339 with whole seconds in UTC; the zero time shows as year 1.
std::string rfc3339(CloudTime t) {
    // The formatted text is 20 characters, as in 2024-05-01T12:00:00Z, so 40 bytes leave room for
    // it and its terminator.
    if (isZero(t)) return "0001-01-01T00:00:00Z";
    std::time_t tt = std::chrono::system_clock::to_time_t(t);
    std::tm tm = UtcTime(tt);
    char buf[40];
    std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%SZ", &tm);
    return buf;
}

struct LocalTime {
    CloudTime time{};
    bool exists = false;
};

// A missing file is a normal answer, exists = false with the zero time; any other failure to read
// the time is an error, so that an unreadable save is not mistaken for an absent one.
Result<LocalTime> localSaveTime(const std::string& path) {
    std::error_code ec;
    auto t = fs::last_write_time(path, ec);
    if (ec) {
        if (ec == std::errc::no_such_file_or_directory) return LocalTime{};
        return Fail(Error(path + ": " + ec.message()));
    }
    // File clock times have their own epoch and perhaps a finer step, so they are converted before
    // being compared with the provider's times.
    auto sys = std::chrono::time_point_cast<CloudTime::duration>(std::chrono::file_clock::to_sys(t));
    return LocalTime{sys, true};
}

}  // namespace

std::string_view CloudSyncStatusText(CloudSyncStatus s) {
    switch (s) {
        case CloudSyncStatus::Disabled: return "DISABLED";
        case CloudSyncStatus::Synced: return "SYNCED";
        case CloudSyncStatus::Uploading: return "UPLOADING";
        case CloudSyncStatus::Downloading: return "DOWNLOADING";
        case CloudSyncStatus::Conflict: return "CONFLICT";
        case CloudSyncStatus::Error: return "ERROR";
        case CloudSyncStatus::Offline: return "OFFLINE";
    }
    return "UNKNOWN";
}

// Rebuilds the conflict set from the files on disk and starts retrying deletes left over from an
// earlier run. Without a provider nothing is scanned and no thread starts.
CloudSync::CloudSync(Manager& m, std::shared_ptr<CloudProvider> p) : manager(m), provider(std::move(p)) {
    if (!provider) return;
    status = CloudSyncStatus::Synced;
    if (!provider->Available()) {
        status = CloudSyncStatus::Offline;
        lastError = Error("cloud provider is unavailable");
        // Nothing is known of the remote side yet, so uploads of all three slots are held back
        // until a load has looked at it.
        reconcileNeeded = {0, 1, 2};
    }
    std::vector<int> pendingDeletes;
    for (int slot = 0; slot < 3; ++slot) {
        std::error_code ec;
        // A tombstone outranks a conflict file: the slot is not marked as conflicted, since
        // completing the delete removes that file too.
        if (fs::exists(deleteTombstonePath(slot), ec)) {
            pendingDeletes.push_back(slot);
        } else if (fs::exists(conflictPath(slot), ec) && !fs::is_directory(conflictPath(slot), ec)) {
            conflicted.insert(slot);
            status = CloudSyncStatus::Conflict;
        }
    }
    if (!pendingDeletes.empty()) {
        // The slot list is captured by value because the constructor returns before the thread is
        // done with it. The locks are taken anew for each slot, so other work can get in between
        // two remote deletes.
        tasks.emplace_back([this, pendingDeletes] {
            for (int slot : pendingDeletes) {
                std::lock_guard sl(manager.saveMu);
                std::lock_guard ol(opMu);
                (void)retryPendingDeleteLocked(slot);
            }
        });
    }
}

CloudSync::~CloudSync() { Close(); }

// Waits for the background tasks, which use this object and the manager and so must end before
// either goes away. A second call finds an empty list and does nothing.
void CloudSync::Close() {
    std::vector<std::jthread> running;
    {
        std::lock_guard l(mu);
        // The threads are moved out first, because tasks take mu themselves and joining them while
        // holding it would deadlock.
        running.swap(tasks);
    }
    for (auto& t : running) {
        if (t.joinable()) t.join();
    }
}

std::string CloudSync::conflictPath(int slot) const { return manager.ProfilePath(slot) + ".cloud-conflict"; }
std::string CloudSync::deleteTombstonePath(int slot) const { return manager.cloudDeleteTombstonePath(slot); }

void CloudSync::SetConflictResolution(ConflictResolution c) {
    std::lock_guard l(mu);
    conflict = c;
}

// Combines the stored status with the provider's availability at this moment. The stored status is
// left alone, but finding the provider offline marks every slot for reconciliation, so even a
// status query can hold back later uploads.
CloudSyncInfo CloudSync::Info() {
    CloudSyncInfo info;
    if (!provider) return info;
    bool avail = provider->Available();
    std::lock_guard l(mu);
    if (!avail) reconcileNeeded = {0, 1, 2};
    info.Provider = provider->Name();
    info.Available = avail;
    info.Status = status;
    // A conflict stays visible during an outage because it needs a decision from the player.
    if (!avail && status != CloudSyncStatus::Conflict) info.Status = CloudSyncStatus::Offline;
    // The provider is back but no sync has succeeded since, so the state is shown as an error
    // rather than as synced.
    if (avail && status == CloudSyncStatus::Offline) info.Status = CloudSyncStatus::Error;
    info.LastError = lastError ? lastError->Message() : "";
    info.LastSyncAt = lastSyncAt;
    return info;
}

CloudSyncStatus CloudSync::Status() { return Info().Status; }

std::string CloudSync::LastError() {
    std::lock_guard l(mu);
    return lastError ? lastError->Message() : "";
}

CloudTime CloudSync::LastSyncTime() {
    std::lock_guard l(mu);
    return lastSyncAt;
}

std::string CloudSync::ProviderName() { return provider ? provider->Name() : "None"; }

// Uploads on the caller's thread, unlike startUpload. The snapshot fails if the slot is no longer
// the active one, which keeps one profile's data from being sent under another slot.
void CloudSync::SyncOnSave(int slot) {
    if (!provider) return;
    if (!provider->Available()) {
        setUnavailable();
        return;
    }
    auto snap = manager.snapshotActivePlayerData(slot);
    if (!snap) {
        setError(snap.error());
        return;
    }
    syncSnapshotOnSave(slot, snap->second);
}

Result<bool> CloudSync::ResolveConflict(int slot, int choice) {
    std::lock_guard sl(manager.saveMu);
    return resolveConflictLocked(slot, choice);
}

// The tombstone comes first and the epoch moves only if it was written. A failed mark therefore
// leaves waiting uploads valid, as the profile is not going to be deleted remotely.
Result<void> CloudSync::markDeletePending(int slot) {
    if (auto w = manager.markCloudDeletePending(slot); !w) return w;
    bumpDeleteEpoch(slot);
    return Ok();
}

// The delete is recorded before opMu is requested, so an upload already waiting for opMu sees the
// new epoch. If the remote call fails, the tombstone remains and the delete is tried again at the
// next start, load or upload.
Result<void> CloudSync::DeleteCloudSave(int slot) {
    std::lock_guard sl(manager.saveMu);
    if (auto m = markDeletePending(slot); !m) return m;
    std::lock_guard ol(opMu);
    if (auto r = retryPendingDeleteLocked(slot); !r) return Fail(r.error());
    return Ok();
}

void CloudSync::setStatus(CloudSyncStatus s) {
    std::lock_guard l(mu);
    status = s;
}

void CloudSync::setError(const Error& e) {
    {
        std::lock_guard l(mu);
        status = CloudSyncStatus::Error;
        lastError = e;
    }
    log::Printf("[CLOUD] sync error: %v", e);
}

// As setError, but the slot is also marked for reconciliation: after a failed provider call it is
// unknown what the remote side holds, so uploads wait for a load.
void CloudSync::setProviderError(int slot, const Error& e) {
    {
        std::lock_guard l(mu);
        reconcileNeeded.insert(slot);
        status = CloudSyncStatus::Error;
        lastError = e;
    }
    log::Printf("[CLOUD] sync error: %v", e);
}

void CloudSync::setUnavailable() { setUnavailableError(Error("cloud provider is unavailable")); }

void CloudSync::setUnavailableError(const Error& e) {
    {
        std::lock_guard l(mu);
        reconcileNeeded = {0, 1, 2};
        // One status serves all slots, so a conflict in any of them hides the outage.
        status = conflicted.empty() ? CloudSyncStatus::Offline : CloudSyncStatus::Conflict;
        lastError = e;
    }
    log::Printf("[CLOUD] provider unavailable: %v", e);
}

void CloudSync::setConflict(int slot) {
    std::lock_guard l(mu);
    conflicted.insert(slot);
    status = CloudSyncStatus::Conflict;
    lastError.reset();
}

void CloudSync::clearReconcileNeeded(int slot) {
    std::lock_guard l(mu);
    reconcileNeeded.erase(slot);
}

// Ends a successful operation. The status returns to synced only when no slot is conflicted:
// finishing slot 0 while slot 2 is quarantined still shows a conflict. A zero time, from a
// provider that gave none, is replaced by the current time.
void CloudSync::setIdle(CloudTime t) {
    if (isZero(t)) t = std::chrono::system_clock::now();
    std::lock_guard l(mu);
    status = conflicted.empty() ? CloudSyncStatus::Synced : CloudSyncStatus::Conflict;
    lastError.reset();
    lastSyncAt = t;
}

// The file goes before the entry in memory. If removal fails the slot stays conflicted, in
// agreement with what the next start would find on disk; a file that is already gone counts as
// removed.
Result<void> CloudSync::clearConflict(int slot) {
    auto r = manager.opts.Files.removeFile(conflictPath(slot));
    if (!r && !r.error().Is(ErrNotExist)) return Fail(Errorf("remove conflict marker for slot %d: %w", slot, r.error()));
    std::lock_guard l(mu);
    conflicted.erase(slot);
    return Ok();
}

bool CloudSync::hasConflict(int slot) {
    std::lock_guard l(mu);
    return conflicted.contains(slot);
}

// A slot that has had no delete since start has no entry and counts as 0.
uint64_t CloudSync::currentDeleteEpoch(int slot) {
    std::lock_guard l(mu);
    auto it = deleteEpoch.find(slot);
    return it == deleteEpoch.end() ? 0 : it->second;
}

void CloudSync::bumpDeleteEpoch(int slot) {
    std::lock_guard l(mu);
    ++deleteEpoch[slot];
}

// Writes to a temporary name and renames it, so a failed write does not damage a conflict copy
// that is already there.
Result<void> CloudSync::quarantineConflict(int slot, std::string_view bytes) {
    auto& f = manager.opts.Files;
    std::string path = conflictPath(slot);
    std::string tmp = path + ".tmp";
    if (auto w = f.writeAndSync(tmp, bytes, 0600); !w) {
        (void)f.removeFile(tmp);
        return Fail(w.error());
    }
    if (auto r = f.renameFile(tmp, path); !r) {
        (void)f.removeFile(tmp);
        return Fail(r.error());
    }
    return Ok();
}

// The thread owns its copy of the bytes. Started from a load, it has to wait until that load
// releases opMu, and it then meets the checks of any other upload. A slot still marked for
// reconciliation would be skipped, so callers clear the mark first.
void CloudSync::startUpload(int slot, std::string bytes) {
    std::lock_guard l(mu);
    tasks.emplace_back([this, slot, b = std::move(bytes)] { syncSnapshotOnSave(slot, b); });
}

void CloudSync::syncSnapshotOnSave(int slot, std::string_view bytes) {
    if (!provider) return;
    if (!provider->Available()) {
        setUnavailable();
        return;
    }
    // Read before waiting for opMu, to make a delete during the wait visible: with 0 read here and
    // 1 found afterwards, the upload is dropped.
    uint64_t epoch = currentDeleteEpoch(slot);
    std::lock_guard ol(opMu);
    // The wait for opMu can last as long as another transfer, so the earlier answer may be out of
    // date.
    if (!provider->Available()) {
        setUnavailable();
        return;
    }
    // The profile was deleted while this upload waited: its bytes must not
    // reach the cloud.
    if (currentDeleteEpoch(slot) != epoch) return;
    if (!retryPendingDeleteLocked(slot)) return;  // a tombstone that could not be processed
    {
        std::unique_lock l(mu);
        if (conflicted.contains(slot)) {
            status = CloudSyncStatus::Conflict;
            l.unlock();
            log::Printf("[CLOUD] Skipped upload for slot %d: an unresolved cloud copy is quarantined", slot);
            return;
        }
        // After an outage or a failed call the remote copy may be newer than this one, and
        // uploading blindly would overwrite it. A completed load clears the mark.
        if (reconcileNeeded.contains(slot)) {
            status = CloudSyncStatus::Error;
            lastError = Errorf("cloud reconciliation required for profile %d", slot + 1);
            l.unlock();
            log::Printf("[CLOUD] Skipped upload for slot %d: provider recovered and remote state has not been reconciled",
                        slot);
            return;
        }
        status = CloudSyncStatus::Uploading;
    }
    CloudTime t = std::chrono::system_clock::now();
    if (auto u = provider->Upload(slot, bytes, t); !u) {
        setProviderError(slot, Errorf("cloud upload: %w", u.error()));
        return;
    }
    setIdle(t);
    log::Printf("[CLOUD] Uploaded slot %d to %s (%d bytes)", slot, provider->Name(), bytes.size());
}

// Holds saveMu over both the file replacement and the reload. The result is true only if the cloud
// copy was installed, and the profile in memory is refreshed only when that slot is the active
// one.
Result<bool> CloudSync::SyncOnLoad(int slot) {
    std::lock_guard sl(manager.saveMu);
    ConflictResolution policy;
    {
        std::lock_guard l(mu);
        // The policy is copied once, so changing it during a sync takes effect from the next one.
        policy = conflict;
    }
    auto applied = syncOnLoad(slot, policy);
    if (!applied || !*applied) return applied;
    if (manager.GetActiveSlot() == slot && !manager.reloadProfile(slot)) {
        return Fail(Errorf("reload cloud-applied profile slot %d", slot));
    }
    return true;
}

// Decides which side wins and returns true only when the local file was replaced. False covers
// every other ending without an error: no provider, provider offline, a delete just completed, a
// conflict, equal data, or a local copy being uploaded. The caller holds saveMu.
Result<bool> CloudSync::syncOnLoad(int slot, ConflictResolution policy) {
    if (!provider) return false;
    std::lock_guard ol(opMu);
    auto record = [&](const Error& e) -> Result<bool> {
        setError(e);
        return Fail(e);
    };
    if (!provider->Available()) {
        setUnavailable();
        return false;
    }
    // A pending delete goes first; otherwise the download could bring back a profile that the
    // player removed. Once the delete is confirmed there is nothing left to download.
    if (auto d = retryPendingDeleteLocked(slot); !d) return Fail(d.error());
    else if (*d) return false;
    // An unresolved conflict blocks further downloads, which might otherwise replace the
    // quarantined copy before the player has chosen.
    if (hasConflict(slot)) {
        setConflict(slot);
        return false;
    }
    setStatus(CloudSyncStatus::Downloading);
    auto dl = provider->DownloadSlot(slot);
    if (!dl) {
        setProviderError(slot, Errorf("cloud download: %w", dl.error()));
        return Fail(dl.error());
    }
    auto& f = manager.opts.Files;
    std::string file = manager.ProfilePath(slot);
    // The cloud holds nothing for this slot: an existing local file is uploaded as the first copy,
    // and with no local file both sides are empty and count as synced.
    if (!dl->Bytes) {
        auto lt = localSaveTime(file);
        if (!lt) return record(Errorf("inspect local save: %w", lt.error()));
        if (lt->exists) {
            auto bytes = f.readFile(file);
            if (!bytes) return record(bytes.error());
            setStatus(CloudSyncStatus::Synced);
            clearReconcileNeeded(slot);
            startUpload(slot, std::move(*bytes));
            return false;
        }
        clearReconcileNeeded(slot);
        setIdle(std::chrono::system_clock::now());
        return false;
    }
    PlayerData cloud;
    if (isJSONNull(*dl->Bytes)) return record(Errorf("cloud data corrupt: %w", Error("profile is null")));
    // The bytes must decode before they may replace the local file or be quarantined, so a corrupt
    // download ends here with the local save untouched.
    if (auto d = decodePlayerData(*dl->Bytes, cloud); !d) return record(Errorf("cloud data corrupt: %w", d.error()));
    auto lt = localSaveTime(file);
    if (!lt) return record(Errorf("inspect local save: %w", lt.error()));
    auto snap = manager.snapshotActivePlayerData(slot);
    if (!snap) return record(snap.error());
    // Both sides are brought to the same normal form before the comparison, so differences in
    // whitespace or an older version number do not count as different data.
    auto localCanon = manager.canonicalProfileJSON(&snap->first);
    if (!localCanon) return record(Errorf("canonicalize local profile: %w", localCanon.error()));
    auto cloudCanon = manager.canonicalProfileJSON(&cloud);
    if (!cloudCanon) return record(Errorf("canonicalize cloud profile: %w", cloudCanon.error()));
    bool same = *localCanon == *cloudCanon;
    bool cloudWins = false;
    if (policy == ConflictResolution::PreferCloud) {
        cloudWins = true;
    } else if (policy == ConflictResolution::Automatic) {
        // Equal data needs no winner whatever the times say, and any leftover conflict file is
        // removed.
        if (same) {
            if (auto c = clearConflict(slot); !c) return record(Errorf("clear matching cloud conflict: %w", c.error()));
            clearReconcileNeeded(slot);
            setIdle(dl->Time);
            return false;
        }
        if (!lt->exists) {
            cloudWins = true;
        } else if (!isZero(dl->Time) && !isZero(lt->time) && dl->Time != lt->time) {
            // The newer copy wins when both times are known and differ: cloud 12:00:05 against
            // local 12:00:00 applies the cloud copy, the reverse uploads the local file.
            cloudWins = dl->Time > lt->time;
        } else {
            // Different data with equal or unknown times gives no ground for a choice. The local
            // file stays in use and the remote bytes are set aside for resolveConflictLocked. The
            // reconciliation mark can go, since the conflict itself now blocks uploads.
            if (auto q = quarantineConflict(slot, *dl->Bytes); !q) {
                return record(Errorf("quarantine ambiguous cloud data: %w", q.error()));
            }
            clearReconcileNeeded(slot);
            setConflict(slot);
            if (isZero(dl->Time) || isZero(lt->time)) {
                log::Printf("[CLOUD] Conflict for slot %d from %s: timestamp unavailable; keeping both copies", slot,
                            provider->Name());
            } else {
                log::Printf("[CLOUD] Conflict for slot %d from %s: equal timestamps with different data", slot,
                            provider->Name());
            }
            return false;
        }
    }
    if (cloudWins) {
        // The profile is replaced by a rename, so a failed write leaves the old save in place.
        std::string tmp = file + ".cloud-tmp";
        if (auto w = f.writeAndSync(tmp, *dl->Bytes, 0644); !w) {
            (void)f.removeFile(tmp);
            setError(Errorf("write cloud data locally: %w", w.error()));
            return Fail(w.error());
        }
        if (auto r = f.renameFile(tmp, file); !r) {
            (void)f.removeFile(tmp);
            setError(Errorf("rename cloud data: %w", r.error()));
            return Fail(r.error());
        }
        if (auto c = clearConflict(slot); !c) return record(Errorf("clear applied cloud conflict: %w", c.error()));
        clearReconcileNeeded(slot);
        // The last sync time becomes that of the cloud copy, not the moment of this load.
        setIdle(dl->Time);
        log::Printf("[CLOUD] Applied cloud save for slot %d from %s (cloud=%v local=%v)", slot, provider->Name(),
                    rfc3339(dl->Time), rfc3339(lt->exists ? lt->time : CloudTime{}));
        return true;
    }
    // The local side won, either by policy or by time. The file as stored is uploaded, not the
    // normalised text used for the comparison.
    auto bytes = f.readFile(file);
    if (!bytes) return record(Errorf("read local save for cloud upload: %w", bytes.error()));
    if (auto c = clearConflict(slot); !c) return record(Errorf("clear local cloud conflict: %w", c.error()));
    clearReconcileNeeded(slot);
    setStatus(CloudSyncStatus::Synced);
    startUpload(slot, std::move(*bytes));
    return false;
}

// Choice 0 keeps the local profile, 1 the quarantined cloud copy. The chosen bytes are staged,
// uploaded, installed locally if they came from the cloud, and only then is the conflict cleared,
// so a failure at an earlier step leaves the slot conflicted. Returns true when the local file was
// replaced and the caller has to reload it. The caller holds saveMu.
Result<bool> CloudSync::resolveConflictLocked(int slot, int choice) {
    std::lock_guard ol(opMu);
    if (choice != 0 && choice != 1) return Fail(Error("cloud conflict resolution must choose local or cloud"));
    if (!hasConflict(slot)) return Fail(Errorf("slot %d has no unresolved cloud conflict", slot));
    if (!provider || !provider->Available()) {
        setUnavailable();
        return Fail(Error("cloud provider is unavailable"));
    }
    auto& f = manager.opts.Files;
    std::string bytes;
    if (choice == 1) {
        auto b = f.readFile(conflictPath(slot));
        if (!b) return Fail(Errorf("read quarantined cloud save: %w", b.error()));
        PlayerData p;
        if (isJSONNull(*b)) return Fail(Errorf("quarantined cloud save is corrupt: %w", Error("profile is null")));
        // The file may have been damaged since it was set aside, so it is decoded again before it
        // can reach the cloud or the profile.
        if (auto d = decodePlayerData(*b, p); !d) return Fail(Errorf("quarantined cloud save is corrupt: %w", d.error()));
        bytes = std::move(*b);
    } else {
        // The local choice takes the profile from memory and so works only for the active slot;
        // the cloud choice has no such limit.
        auto snap = manager.snapshotActivePlayerData(slot);
        if (!snap) return Fail(snap.error());
        bytes = std::move(snap->second);
    }
    if (auto q = quarantineConflict(slot, bytes); !q) {
        Error e = Errorf("stage resolved cloud save: %w", q.error());
        setError(e);
        return Fail(e);
    }
    setStatus(CloudSyncStatus::Uploading);
    CloudTime t = std::chrono::system_clock::now();
    // The upload comes before the local replacement, so if it fails the player's local save is
    // unchanged.
    if (auto u = provider->Upload(slot, bytes, t); !u) {
        setProviderError(slot, Errorf("upload resolved cloud save: %w", u.error()));
        return Fail(u.error());
    }
    bool installed = false;
    if (choice == 1) {
        std::string file = manager.ProfilePath(slot);
        std::string tmp = file + ".cloud-tmp";
        if (auto w = f.writeAndSync(tmp, bytes, 0644); !w) {
            (void)f.removeFile(tmp);
            setError(Errorf("write resolved cloud save locally: %w", w.error()));
            return Fail(w.error());
        }
        if (auto r = f.renameFile(tmp, file); !r) {
            (void)f.removeFile(tmp);
            setError(Errorf("replace local save with resolved cloud copy: %w", r.error()));
            return Fail(r.error());
        }
        installed = true;
    }
    if (auto c = clearConflict(slot); !c) {
        Error e = Errorf("finalize cloud conflict resolution: %w", c.error());
        setError(e);
        return Fail(e);
    }
    clearReconcileNeeded(slot);
    setIdle(t);
    log::Printf("[CLOUD] Resolved slot %d using %s copy", slot, choice == 1 ? "cloud" : "local");
    return installed;
}

// Ok(false): no tombstone. Ok(true): the remote delete is confirmed. A
// failure always means a tombstone was found.
Result<bool> CloudSync::retryPendingDeleteLocked(int slot) {
    std::error_code ec;
    bool exists = fs::exists(deleteTombstonePath(slot), ec);
    // A missing file does not set ec. An error here means the check itself failed, and the
    // operation stops rather than assume that no delete is pending.
    if (ec) {
        Error e = Errorf("inspect cloud-delete tombstone: %w", Error(ec.message()));
        setError(e);
        return Fail(e);
    }
    if (!exists) return false;
    if (!provider || !provider->Available()) {
        Error e = Errorf("cloud delete pending for slot %d: provider unavailable", slot);
        setUnavailableError(e);
        return Fail(e);
    }
    setStatus(CloudSyncStatus::Uploading);
    if (auto d = provider->Delete(slot); !d) {
        Error e = Errorf("delete cloud save for slot %d: %w", slot, d.error());
        setProviderError(slot, e);
        return Fail(e);
    }
    if (auto c = clearConflict(slot); !c) {
        Error e = Errorf("clear conflict during cloud deletion: %w", c.error());
        setError(e);
        return Fail(e);
    }
    // The tombstone is removed last. If the program stops or a step fails before this, it is still
    // on disk and the whole delete is repeated.
    if (auto r = manager.opts.Files.removeFile(deleteTombstonePath(slot)); !r && !r.error().Is(ErrNotExist)) {
        Error e = Errorf("clear cloud-delete tombstone: %w", r.error());
        setError(e);
        return Fail(e);
    }
    clearReconcileNeeded(slot);
    setIdle(std::chrono::system_clock::now());
    log::Printf("[CLOUD] Confirmed remote deletion for slot %d", slot);
    return true;
}

// ---- the manager's side ----

void Manager::SetCloudProvider(std::shared_ptr<CloudProvider> p) {
    std::shared_ptr<CloudSync> old;
    {
        std::unique_lock l(mu);
        old = std::move(cloudSync);
        if (p) cloudSync = std::make_shared<CloudSync>(*this, std::move(p));
    }
    // Close waits for running transfers. Calling it after mu is released keeps getCloudSync and
    // other users of mu from blocking for that long.
    if (old) old->Close();
}

// The returned pointer shares ownership, so the object stays alive for its caller even if the
// provider is replaced meanwhile.
std::shared_ptr<CloudSync> Manager::getCloudSync() const {
    std::shared_lock l(mu);
    return cloudSync;
}

CloudSyncInfo Manager::GetCloudSyncInfo() const {
    auto cs = getCloudSync();
    return cs ? cs->Info() : CloudSyncInfo{};
}

bool Manager::HasCloudConflict(int slot) const {
    auto cs = getCloudSync();
    return cs && cs->hasConflict(slot);
}

Result<void> Manager::ResolveCloudConflict(int slot, bool useCloud) {
    std::lock_guard sl(saveMu);
    auto cs = getCloudSync();
    if (!cs) return Fail(Error("cloud sync is not configured"));
    // saveMu is already held here, so the Locked form is called and not ResolveConflict, which
    // takes saveMu itself.
    auto installed = cs->resolveConflictLocked(slot, useCloud ? 1 : 0);
    if (!installed) return Fail(installed.error());
    if (*installed && GetActiveSlot() == slot && !reloadProfile(slot)) {
        return Fail(Errorf("reload cloud-resolved profile slot %d", slot));
    }
    return Ok();
}

// Retries the pending deletes of all slots, then reconciles the given one, which must be active
// because the load takes a snapshot of it.
Result<void> Manager::RetryCloudSync(int slot) {
    if (slot < 0 || slot > 2) return Fail(Errorf("invalid profile slot %d", slot));
    if (GetActiveSlot() != slot) return Fail(Errorf("profile %d must be active before retrying cloud sync", slot + 1));
    auto cs = getCloudSync();
    if (!cs || !cs->provider) return Fail(Error("cloud sync is not configured"));
    if (!cs->provider->Available()) {
        cs->setUnavailable();
        return Fail(Error("cloud provider is unavailable"));
    }
    std::optional<Error> first;
    // A failure in one slot does not keep the others from being tried, but the first error is
    // reported and the load is skipped. The locks end with each pass, since SyncOnLoad below takes
    // both again.
    for (int s = 0; s < 3; ++s) {
        std::lock_guard sl(saveMu);
        std::lock_guard ol(cs->opMu);
        if (auto r = cs->retryPendingDeleteLocked(s); !r && !first) first = r.error();
    }
    if (first) return Fail(*first);
    if (auto r = cs->SyncOnLoad(slot); !r) return Fail(r.error());
    return Ok();
}

// Returns true only if the cloud copy was applied and loaded. A sync failure is logged and play
// goes on with the local profile.
bool Manager::syncProfileFromCloud(int slot, bool created) {
    if (auto cs = getCloudSync()) {
        auto r = cs->SyncOnLoad(slot);
        if (!r) {
            log::Printf("[CLOUD] sync on load slot %d: %v", slot, r.error());
        } else if (*r) {
            return true;
        }
    }
    // A new profile is saved only when no cloud copy took its place.
    if (created) requestSave();
    return false;
}

// Decodes into a fresh record and activates it only on success, so a failed read or decode leaves
// the current profile active. SyncOnLoad and ResolveCloudConflict call it with saveMu held.
bool Manager::reloadProfile(int slot) {
    std::string file = ProfilePath(slot);
    auto bytes = opts.Files.readFile(file);
    if (!bytes) {
        log::Printf("[CLOUD] reload profile slot %d: %v", slot, bytes.error());
        return false;
    }
    auto rec = std::make_shared<PlayerData>();
    if (auto d = decodePlayerData(*bytes, *rec); !d) {
        log::Printf("[CLOUD] reload profile slot %d unmarshal: %v", slot, d.error());
        return false;
    }
    activateLoadedProfile(slot, file, rec);
    preparePersistenceLocked();
    return true;
}

namespace {
// Compact JSON of a profile: record keys in declared order, map keys sorted.
Result<std::string> compactProfileJSON(const PlayerData& p) {
    profileEncoder e = newProfileEncoder();
    auto text = e.encode(&p);
    if (!text) return Fail(text.error());
    // The ordered variant keeps the encoder's key order; the default json type would sort the
    // record keys. Without an indent argument, dump drops the whitespace.
    return nlohmann::ordered_json::parse(text->begin(), text->end()).dump();
}
}  // namespace

// Clones and encodes under one shared lock, so that the copy and its text describe the same
// moment. Fails if another slot has become active, for example when a save for slot 0 is synced
// after a switch to 1.
Result<std::pair<PlayerData, std::string>> Manager::snapshotActivePlayerData(int slot) const {
    std::shared_lock l(mu);
    if (activeSlot != slot) return Fail(Errorf("cloud snapshot slot %d: active slot changed to %d", slot, activeSlot));
    PlayerData copy = *deepClone(data.get());
    auto bytes = compactProfileJSON(copy);
    if (!bytes) return Fail(Errorf("marshal local profile snapshot: %w", bytes.error()));
    return std::make_pair(std::move(copy), std::move(*bytes));
}

// Gives the text used for comparing two profiles. It works on a clone, so neither the active
// profile nor the downloaded one is changed.
Result<std::string> Manager::canonicalProfileJSON(const PlayerData* p) const {
    if (p == nullptr) return Fail(Error("profile is nil"));
    PlayerData copy = *deepClone(p);
    // Older versions are raised to 2 first, so a version 1 copy and a version 2 copy with the same
    // contents do not differ by that number alone.
    if (copy.Version < 2) copy.Version = 2;
    // The normalisation of an activated profile, with nothing saved.
    (void)normalizeProfile(copy, *opts.Ledgers);
    return compactProfileJSON(copy);
}

}  // namespace hw::save
