#include "internal/ui/pointer/claims.hpp"

#include <atomic>
#include <cmath>

namespace hw::ui {

namespace {

std::atomic<PointerClaims*> installed{nullptr};

}  // namespace

void PointerClaims::Take(PointerOwner who, double x, double y, double w, double h) {
    if (!std::isfinite(x) || !std::isfinite(y) || !(w > 0) || !(h > 0) || !std::isfinite(w) || !std::isfinite(h))
        return;
    building.push_back({who, x, y, w, h, false});
}

void PointerClaims::TakeModal(PointerOwner who) { building.push_back({who, 0, 0, 0, 0, true}); }

PointerOwner PointerClaims::TopAt(double x, double y) const {
    for (auto it = shown.rbegin(); it != shown.rend(); ++it) {
        if (it->Modal) return it->Owner;
        if (x >= it->X && x < it->X + it->W && y >= it->Y && y < it->Y + it->H) return it->Owner;
    }
    return nullptr;
}

PointerOwner PointerClaims::Modal() const {
    for (auto it = shown.rbegin(); it != shown.rend(); ++it)
        if (it->Modal) return it->Owner;
    return nullptr;
}

void SetPointerClaims(PointerClaims* c) { installed.store(c); }
PointerClaims* InstalledPointerClaims() { return installed.load(); }

void TakePointer(PointerOwner who, double x, double y, double w, double h) {
    if (PointerClaims* c = installed.load()) c->Take(who, x, y, w, h);
}

void TakePointerModal(PointerOwner who) {
    if (PointerClaims* c = installed.load()) c->TakeModal(who);
}

bool PointerReaches(PointerOwner who, double x, double y) {
    const PointerClaims* c = installed.load();
    return c == nullptr || c->Reaches(who, x, y);
}

bool KeysReach(PointerOwner who) {
    const PointerClaims* c = installed.load();
    return c == nullptr || c->KeysReach(who);
}

}  // namespace hw::ui
