/*
 * Adds claims to the set being drawn and answers queries from the shown set, newest claim first,
 * so a claim affects input only once EndFrame has swapped the two.
 */
#include "internal/ui/pointer/claims.hpp"

#include <cmath>

namespace hw::ui {

void PointerClaims::Take(PointerOwner who, double x, double y, double w, double h) {
    if (!std::isfinite(x) || !std::isfinite(y) || !(w > 0) || !(h > 0) || !std::isfinite(w) || !std::isfinite(h))
        return;
    building.push_back({who, x, y, w, h, false});
}

void PointerClaims::TakeModal(PointerOwner who) { building.push_back({who, 0, 0, 0, 0, true}); }

PointerOwner PointerClaims::TopAt(double x, double y) const {
    for (auto it = shown.rbegin(); it != shown.rend(); ++it) {
        // Tested before the rectangle, since a modal's is all zeros and would hold no point.
        if (it->Modal) return it->Owner;
        // Right and bottom edges are outside: X 100 with W 200 holds 299.9 but not 300.
        if (x >= it->X && x < it->X + it->W && y >= it->Y && y < it->Y + it->H) return it->Owner;
    }
    return nullptr;
}

PointerOwner PointerClaims::Modal() const {
    // Rectangles above a modal are passed over: a tooltip over a dialog takes presses there, but
    // the dialog keeps the keys.
    for (auto it = shown.rbegin(); it != shown.rend(); ++it)
        if (it->Modal) return it->Owner;
    return nullptr;
}

void TakePointer(PointerClaims* c, PointerOwner who, double x, double y, double w, double h) {
    if (c != nullptr) c->Take(who, x, y, w, h);
}

void TakePointerModal(PointerClaims* c, PointerOwner who) {
    if (c != nullptr) c->TakeModal(who);
}

bool PointerReaches(const PointerClaims* c, PointerOwner who, double x, double y) {
    return c == nullptr || c->Reaches(who, x, y);
}

bool KeysReach(const PointerClaims* c, PointerOwner who) { return c == nullptr || c->KeysReach(who); }

}  // namespace hw::ui
