#pragma once

// Storing a DUET result in this seat's profile. A failed store is tried
// again after a back-off (0.5 s doubling to 8 s) rather than as a blocking
// profile write in every update while the disk fails; each distinct error
// is logged once.

#include <chrono>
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

inline constexpr std::string_view NoDurableWriter = "profile storage cannot durably apply DUET results";

class coopDurableStore {
public:
    using Clock = std::chrono::steady_clock;

    // Called from every update while a result waits; true once it is stored.
    // A writer of null cannot store and is reported as such.
    bool store(coopDurableResultWriter* writer, const save::CoopMatchResult& r, Clock::time_point now);
    bool persisted() const { return stored; }
    const std::string& error() const { return lastError; }
    const std::optional<save::CoopResultApplication>& application() const { return applied; }
    std::chrono::milliseconds retryDelay() const { return backoff.Delay(); }

private:
    save::DurableWriteBackoff backoff{std::chrono::milliseconds(500), std::chrono::milliseconds(8000)};
    bool stored = false;
    std::string lastError;
    std::optional<save::CoopResultApplication> applied;
};

}  // namespace hw::coop
