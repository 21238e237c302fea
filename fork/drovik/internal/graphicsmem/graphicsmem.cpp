/*
 * Keeps a process-wide list of callbacks behind one mutex and runs a copy of it on each trim.
 */
#include "fork/drovik/internal/graphicsmem/graphicsmem.hpp"

#include <mutex>
#include <vector>

namespace drovik::graphicsmem {

namespace {
std::mutex hooksM;
std::vector<std::function<void()>>& hooks() {
    static std::vector<std::function<void()>> h;
    return h;
}
}  // namespace

void RegisterTrimHook(std::function<void()> hook) {
    std::lock_guard lock(hooksM);
    hooks().push_back(std::move(hook));
}

void Trim() {
    std::vector<std::function<void()>> taken;
    {
        std::lock_guard lock(hooksM);
        taken = hooks();
    }
    // Runs without the lock, so a hook may register another without deadlocking.
    for (auto& h : taken) h();
}

}  // namespace drovik::graphicsmem
