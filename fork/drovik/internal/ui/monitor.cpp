/*
 * Keeps the process-wide list of monitors and answers queries on it. A rebuild reads the window
 * system without the lock, then swaps the new list in under it; isBuilt is set last and gates most
 * queries. Replaced entries move to a retired list instead of being freed, because queries hand
 * out raw Monitor pointers that callers may hold across a rebuild.
 */
#include "fork/drovik/internal/ui/ui.hpp"
#include "internal/core/panic.hpp"

namespace drovik::ui {

std::pair<int, int> Monitor::Size() const {
    return {static_cast<int>((maxX - minX) / contentScale), static_cast<int>((maxY - minY) / contentScale)};
}

monitors& theMonitors() {
    static monitors m;
    return m;
}

// Any failed query returns before the swap, so the previous list stays in force.
hw::Result<void> monitors::update() {
    auto ms = winsys::GetMonitors();
    if (!ms) return hw::Fail(ms.error());
    std::vector<std::shared_ptr<Monitor>> fresh;
    for (size_t j = 0; j < ms->size(); j++) {
        winsys::Monitor* wm = (*ms)[j];
        auto pos = wm->GetPos();
        if (!pos) return hw::Fail(pos.error());
        double scale = 0;
        // A failed or zero scale is retried up to five times, then taken as 1, since Size divides
        // by it.
        for (int i = 0; i < 5; i++) {
            auto s = wm->GetContentScale();
            if (s && s->first != 0) {
                scale = s->first;
                break;
            }
        }
        if (scale == 0) scale = 1;
        auto vm = wm->GetVideoMode();
        if (!vm) return hw::Fail(vm.error());
        auto m = std::make_shared<Monitor>();
        m->m = wm;
        m->videoMode = *vm;
        m->id = static_cast<std::int64_t>(j);
        m->name = wm->name;
        std::int64_t x0 = pos->first, y0 = pos->second, x1 = x0 + vm->Width, y1 = y0 + vm->Height;
        m->minX = std::min(x0, x1), m->maxX = std::max(x0, x1);
        m->minY = std::min(y0, y1), m->maxY = std::max(y0, y1);
        m->contentScale = scale;
        fresh.push_back(std::move(m));
    }
    {
        std::lock_guard l(mu);
        retired.insert(retired.end(), list.begin(), list.end());
        list = std::move(fresh);
    }
    isBuilt.store(true);
    return hw::Ok();
}

// Installs one made-up 1920 by 1080 monitor without asking the window system. Its video mode is
// not set here.
void monitors::installHeadless() {
    auto m = std::make_shared<Monitor>();
    m->name = "Headless";
    m->maxX = 1920;
    m->maxY = 1080;
    m->contentScale = 1;
    {
        std::lock_guard l(mu);
        retired.insert(retired.end(), list.begin(), list.end());
        list = {m};
    }
    isBuilt.store(true);
}

std::vector<Monitor*> monitors::append(std::vector<Monitor*> out) {
    if (!isBuilt.load()) hw::panicf("ui: (*monitors).update must be called before (*monitors).append is called");
    std::lock_guard l(mu);
    for (auto& m : list) out.push_back(m.get());
    return out;
}

bool monitors::contains(const Monitor* m) {
    if (!isBuilt.load()) return false;
    std::lock_guard l(mu);
    for (auto& x : list)
        if (x.get() == m) return true;
    return false;
}

Monitor* monitors::primaryMonitor() {
    if (!isBuilt.load())
        hw::panicf("ui: (*monitors).update must be called before (*monitors).primaryMonitor is called");
    std::lock_guard l(mu);
    return list.empty() ? nullptr : list.front().get();
}

// Returns null when no monitor holds the point; the bounds count as inside.
Monitor* monitors::monitorFromPosition(std::int64_t x, std::int64_t y) {
    std::lock_guard l(mu);
    for (auto& m : list) {
        if (m->minX <= x && x <= m->maxX && m->minY <= y && y <= m->maxY) return m.get();
    }
    return nullptr;
}

}  // namespace drovik::ui
