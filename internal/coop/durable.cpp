#include "internal/coop/durable.hpp"

#include "internal/core/log.hpp"

namespace hw::coop {

bool coopDurableStore::store(coopDurableResultWriter* writer, const save::CoopMatchResult& r, Clock::time_point now) {
    if (stored) return true;
    if (writer == nullptr) {
        lastError = std::string(NoDurableWriter);
        return false;
    }
    if (!backoff.Due(now)) return false;
    auto [app, err] = writer->ApplyCoopMatchResultDurable(r);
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
    applied = app;
    return true;
}

}  // namespace hw::coop
