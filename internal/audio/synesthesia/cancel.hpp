#pragma once

// The caller's cancellation: every long step checks it and returns its error
// unchanged once it is cancelled.

#include <atomic>
#include <mutex>
#include <optional>

#include "internal/core/error.hpp"

namespace hw::synesthesia {

// "context canceled", testable with Error::Is.
const ErrorCode& ErrCanceled();

class Context {
public:
    virtual ~Context() = default;
    // None while the caller still wants the result.
    virtual std::optional<Error> Err() const = 0;
};

// Never cancelled.
const Context& Background();

// Cancelled once, from any thread.
class CancelContext final : public Context {
public:
    std::optional<Error> Err() const override {
        if (!cancelled.load(std::memory_order_acquire)) return std::nullopt;
        return Error(ErrCanceled());
    }
    void Cancel() { cancelled.store(true, std::memory_order_release); }

private:
    std::atomic<bool> cancelled{false};
};

}  // namespace hw::synesthesia
