#pragma once

// The pointer rule: an overlay, modal, menu or panel drawn in a frame takes
// the pointer inside its rectangle (a modal takes it everywhere, and the
// keys with it), so a press on it reaches nothing drawn under it. Overlays
// take the pointer as they draw; input asks the set the last finished frame
// showed, which is the picture the player pressed on. The host owns the set
// and hands it to the scenes that draw into it and read it.

#include <span>
#include <vector>

namespace hw::ui {

// Who took the pointer: any stable address of the overlay's own (its drawer,
// its state). Null is the scene under every overlay.
using PointerOwner = const void*;

struct PointerClaim {
    PointerOwner Owner = nullptr;
    double X = 0, Y = 0, W = 0, H = 0;  // reference pixels
    bool Modal = false;
};

class PointerClaims {
public:
    PointerClaims() { building.reserve(64), shown.reserve(64); }
    // A frame starts drawing: its own set starts empty.
    void BeginFrame() { building.clear(); }
    // Drawing: later takes lie above earlier ones.
    void Take(PointerOwner who, double x, double y, double w, double h);
    void TakeModal(PointerOwner who);
    // The frame is shown: its set is the one input consults until the next one is.
    void EndFrame() { shown.swap(building); }

    // The topmost owner whose claim holds the point (or a modal), null for none.
    PointerOwner TopAt(double x, double y) const;
    // A press at the point reaches who: nothing lies above it there.
    bool Reaches(PointerOwner who, double x, double y) const {
        const PointerOwner top = TopAt(x, y);
        return top == nullptr || top == who;
    }
    // The topmost modal shown, null for none: the keys are its.
    PointerOwner Modal() const;
    bool KeysReach(PointerOwner who) const {
        const PointerOwner m = Modal();
        return m == nullptr || m == who;
    }
    std::span<const PointerClaim> Shown() const { return shown; }
    std::span<const PointerClaim> Drawing() const { return building; }

private:
    std::vector<PointerClaim> building, shown;
};

// The set a drawer or input was handed, which may be none: without a set,
// takes do nothing and every press and key reaches, as before any overlay drew.
void TakePointer(PointerClaims* c, PointerOwner who, double x, double y, double w, double h);
void TakePointerModal(PointerClaims* c, PointerOwner who);
bool PointerReaches(const PointerClaims* c, PointerOwner who, double x, double y);
bool KeysReach(const PointerClaims* c, PointerOwner who);

}  // namespace hw::ui
