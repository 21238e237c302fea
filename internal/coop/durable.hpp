#pragma once

// Storing a DUET result in this seat's profile. The write runs on a task of
// its own, so the update that asks never waits on the disk; a failed store
// is tried again after a back-off (0.5 s doubling to 8 s) rather than in
// every update while the disk fails; each distinct error is logged once.

#include <chrono>
#include <future>
#include <optional>
#include <string>
#include <utility>

#include "internal/core/error.hpp"
#include "internal/save/coop_ledger.hpp"
#include "internal/save/write_backoff.hpp"

namespace hw::coop {

// The save manager's durable co-op result operation.
class coopDurableResultWriter {
public:
    virtual std::pair<save::CoopResultApplication, Result<void>> ApplyCoopMatchResultDurable(
        const save::CoopMatchResult& r) = 0;

protected:
    ~coopDurableResultWriter() = default;
};

// The save manager's figure of a suite's current XP in the active profile,
// which the results card shows once the result is stored.
class coopCommandXPReader {
public:
    virtual int64_t GetCoopCommandXP(const std::string& suite) const = 0;

protected:
    ~coopCommandXPReader() = default;
};

inline constexpr std::string_view NoDurableWriter = "profile storage cannot durably apply DUET results";

class coopDurableStore {
public:
    using Clock = std::chrono::steady_clock;

    using outcome = std::pair<save::CoopResultApplication, Result<void>>;

    // Called from every update while a result waits; true once it is stored.
    // A write in flight is looked at, never waited for. A writer of null
    // cannot store and is reported as such. The writer must outlive the store.
    bool store(coopDurableResultWriter* writer, const save::CoopMatchResult& r, Clock::time_point now);
    // Writes in the calling update instead of on a task (tests).
    void writeInline(bool on) { inlineWrites = on; }
    bool writing() const { return inFlight.valid(); }
    bool persisted() const { return stored; }
    const std::string& error() const { return lastError; }
    const std::optional<save::CoopResultApplication>& application() const { return applied; }
    std::chrono::milliseconds retryDelay() const { return backoff.Delay(); }

private:
    bool take(outcome o, Clock::time_point now);

    bool inlineWrites = false;
    std::future<outcome> inFlight;
    save::DurableWriteBackoff backoff{std::chrono::milliseconds(500), std::chrono::milliseconds(8000)};
    bool stored = false;
    std::string lastError;
    std::optional<save::CoopResultApplication> applied;
};

}  // namespace hw::coop
