/*
 * Keeps contexts as chains of shared nodes, each child pointing to its parent. Cancel marks one
 * node and Done walks upwards, so a cancellation reaches descendants but not the parent.
 */
#include "internal/devserver/mcp/context.hpp"

namespace hw::devmcp {

const ErrorCode ErrCanceled{"context canceled"};
const ErrorCode ErrDeadlineExceeded{"context deadline exceeded"};

Context Context::Background() {
    Context c;
    c.n = std::make_shared<node>();
    return c;
}

Context Context::WithTimeout(Clock::duration d) const {
    auto m = std::make_shared<node>();
    m->parent = n;
    m->deadline = Clock::now() + d;
    // The earlier deadline wins: 5 s asked under a parent with 2 s left gives 2 s.
    if (auto p = Deadline(); p && *p < *m->deadline) m->deadline = p;
    Context c;
    c.n = std::move(m);
    return c;
}

Context Context::WithCancel() const {
    auto m = std::make_shared<node>();
    m->parent = n;
    m->deadline = Deadline();
    Context c;
    c.n = std::move(m);
    return c;
}

void Context::Cancel() const {
    // The nodes are created non-const, so casting const away is legal; the atomic flag lets
    // another thread poll Done meanwhile.
    if (n) const_cast<node&>(*n).cancelled.store(true);
}

bool Context::Done() const {
    for (const node* p = n.get(); p != nullptr; p = p->parent.get()) {
        if (p->cancelled.load()) return true;
        if (p->deadline && Clock::now() >= *p->deadline) return true;
    }
    return false;
}

Error Context::Err() const {
    // A cancellation anywhere up the chain takes precedence over an expired deadline.
    for (const node* p = n.get(); p != nullptr; p = p->parent.get())
        if (p->cancelled.load()) return Error(ErrCanceled);
    return Error(ErrDeadlineExceeded);
}

std::optional<Context::Clock::time_point> Context::Deadline() const {
    std::optional<Clock::time_point> best;
    for (const node* p = n.get(); p != nullptr; p = p->parent.get())
        if (p->deadline && (!best || *p->deadline < *best)) best = p->deadline;
    return best;
}

}  // namespace hw::devmcp
