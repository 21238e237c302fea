#pragma once

// The context of one tool call: its cancellation (the client may go away)
// and its deadline. Copies share the cancellation; a derived context ends
// when its parent ends or at its own deadline, whichever comes first.

#include <atomic>
#include <chrono>
#include <memory>
#include <optional>

#include "internal/core/error.hpp"

namespace hw::devmcp {

class Context {
public:
    using Clock = std::chrono::steady_clock;

    // A context that never ends.
    static Context Background();
    // A context that also ends after d.
    Context WithTimeout(Clock::duration d) const;
    // A context that can be cancelled by hand, and ends with its parent.
    Context WithCancel() const;

    void Cancel() const;
    bool Done() const;
    // "context canceled" or "context deadline exceeded"; only meaningful once Done.
    Error Err() const;
    std::optional<Clock::time_point> Deadline() const;

private:
    struct node {
        std::shared_ptr<const node> parent;
        std::atomic<bool> cancelled{false};
        std::optional<Clock::time_point> deadline;
    };
    std::shared_ptr<const node> n;
};

// The codes carried by a context's errors.
extern const ErrorCode ErrCanceled;
extern const ErrorCode ErrDeadlineExceeded;

}  // namespace hw::devmcp
