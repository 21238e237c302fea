#include "internal/coop/durable.hpp"

#include "internal/core/log.hpp"

namespace hw::coop {

bool coopDurableStore::store(coopDurableResultWriter* writer, const save::CoopMatchResult& r, Clock::time_point now) {
    if (stored) return true;
    if (inFlight.valid()) {
        if (inFlight.wait_for(std::chrono::seconds(0)) != std::future_status::ready) return false;
        return take(inFlight.get(), now);
    }
    if (writer == nullptr) {
        lastError = std::string(NoDurableWriter);
        return false;
    }
    if (!backoff.Due(now)) return false;
    if (inlineWrites) return take(writer->ApplyCoopMatchResultDurable(r), now);
    inFlight = std::async(std::launch::async, [writer, r] { return writer->ApplyCoopMatchResultDurable(r); });
    return false;
}

bool coopDurableStore::take(outcome o, Clock::time_point now) {
    auto& [app, err] = o;
    // What was applied stays on record even when the write after it failed.
    if (app.Applied) applied = app;
    if (!err) {
        const std::string text = err.error().Message();
        if (text != lastError) log::Printf("[DUET] durable result pending: %v", text);
        lastError = text;
        backoff.Failed(now);
        return false;
    }
    backoff.Succeeded();
    stored = true;
    lastError.clear();
    // A retry after such a failed write finds a duplicate: the first record stays.
    if (!(app.Duplicate && applied && applied->Applied)) applied = app;
    return true;
}

}  // namespace hw::coop
