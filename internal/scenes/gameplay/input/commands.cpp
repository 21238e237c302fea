/*
 * Turns the local player's clicks and hotkeys into commands and build-list choices. Placement,
 * undo and mode switches go through submitCommand, so they share one path for checks and sending,
 * and the functions here do not change the world themselves. Undo reads one of two records: a
 * networked guest's seat slot, or the scene's own slot for everyone else. The hotkey functions
 * agree on one numbering, in which heroes are skipped and regular towers count from 0 in list
 * order.
 */
#include "internal/scenes/gameplay/input/commands.hpp"
#include "internal/scenes/gameplay/commands/check.hpp"
#include "internal/scenes/gameplay/commands/submit.hpp"

#include <algorithm>
#include <array>

#include "internal/core/format.hpp"
#include "internal/data/towers.hpp"
#include "internal/scenes/gameplay/input/haptics.hpp"
#include "internal/scenes/gameplay/input/selection.hpp"
#include "internal/scenes/gameplay/handles/input_room.hpp"
#include "internal/scenes/gameplay/world/tower_state.hpp"
#include "internal/scenes/gameplay/world/world.hpp"
#include "internal/scenes/gameplay/parts/host_services.hpp"
#include "internal/scenes/gameplay/towers/tower.hpp"
#include "internal/scenes/gameplay/towers/tower_commands.hpp"

namespace hw::gameplay {

namespace {

constexpr double undoWindow = 3;

// An ID without a definition counts as regular, so it still takes up a hotkey number.
bool isHeroType(std::string_view id) {
    const data::TowerDef* d = data::GetTower(id);
    return d != nullptr && d->IsHero;
}

}  // namespace

// An empty result means the placement was accepted. A missing definition is refused here, before
// any command is submitted, since its ID could not be read.
std::optional<std::string> placeTowerForPlayer(inputRoom s, const data::TowerDef* def, double x, double y) {
    if (def == nullptr) return "no tower type is selected";
    encounterCommand placed;
    placed.kind = commandKind::place;
    placed.towerType = def->ID;
    placed.x = x, placed.y = y;
    return submitCommand(s.commands(), placed, playerClick).refusal;
}

const seatUndoRecord* guestUndoSlot(const sceneModeStates& m) {
    const multiplayerState& mp = m.mp;
    // The seat check also guards the index below: undoByPlayer is read for seats 0 and 1 only.
    if (mp.conn == nullptr || mp.isHost || (m.localPlayerID != 0 && m.localPlayerID != 1)) return nullptr;
    return &mp.undoByPlayer[size_t(m.localPlayerID)];
}

double localUndoRemaining(inputRoomView s) {
    const World& w = s.world();
    // A guest's placements come back as the host's word, into its seat's
    // slot; the scene's own slot there also holds the host's echoed towers.
    if (const seatUndoRecord* g = guestUndoSlot(s.modes())) {
        // The slot keeps a number, not a pointer, so a tower that has left the field is simply not
        // found. Number 0 means nothing was placed.
        const Tower* t = g->tower != 0 ? towerNumbered(w, g->tower) : nullptr;
        if (t == nullptr || g->buttonTimer <= 0 || t->Level > 0 || t->UltActive) return 0;
        // The guest's slot is timed against w.time, the scene's own slot below against w.tickTime;
        // each placedTime must be compared with its own clock.
        const double elapsed = w.time - g->placedTime;
        if (elapsed < 0 || elapsed >= undoWindow) return 0;
        return undoWindow - elapsed;
    }
    const undoRecord& u = w.towerSide.undo;
    if (u.tower == nullptr) return 0;
    if (u.buttonTimer <= 0 || u.tower->Level > 0 || u.tower->UltActive) return 0;
    double elapsed = w.tickTime - u.placedTime;
    if (elapsed < 0 || elapsed >= undoWindow) return 0;
    // The shorter of the two limits wins: 1.2 s after placing, the window leaves 1.8 s, but a
    // button timer of 1.5 gives 1.5.
    return std::max(0.0, std::min(u.buttonTimer, undoWindow - elapsed));
}

void undoLastPlacement(inputRoom s) {
    const seatUndoRecord* g = guestUndoSlot(s.modes());
    const Tower* t = g != nullptr ? nullptr : s.world().towerSide.undo.tower.get();
    // A guest's ID comes from its seat's slot even when that is 0; the scene's slot is not used as
    // a fallback.
    const uint32_t id = g != nullptr ? g->tower : t != nullptr ? t->ID : 0;
    (void)submitCommand(s.commands(), towerCommand(commandKind::undo, id), playerClick);
}

bool cycleTowerModeForPlayer(inputRoom s, Tower* t) {
    // The submission stands first in the condition, so the command goes out even where it does not
    // apply locally.
    if (t == nullptr) return false;
    // A guest's switch is the host's to start; the started switch pulses.
    return submitCommand(s.commands(), towerCommand(commandKind::cycleMode, t->ID), playerClick) && appliesLocally(s);
}

void requestHaptic(inputRoomView s, int64_t kind) {
    if (presentationControls* c = s.host().controls)
        if (hapticFeedback* h = c->Haptics()) h->Haptic(kind);
}

bool towerHotkeys::any() const {
    return hero || std::any_of(std::begin(digits), std::end(digits), [](bool d) { return d; });
}

std::optional<size_t> towerHotkeyPressedIndex(std::span<const std::string> list, const towerHotkeys& keys) {
    // The hero key beats any digit pressed in the same tick, and without a hero in the list it
    // picks nothing.
    if (keys.hero) {
        for (size_t i = 0; i < list.size(); ++i)
            if (isHeroType(list[i])) return i;
        return std::nullopt;
    }
    for (size_t k = 0; k < 8; ++k) {
        if (!keys.digits[k]) continue;
        // Ctrl reaches the second eight: Ctrl with the third digit looks for ordinal 10, the tower
        // labelled C3.
        size_t want = keys.ctrl ? k + 8 : k;
        for (size_t i = 0; i < list.size(); ++i)
            if (towerRegularOrdinalForIndex(list, i) == want) return i;
        return std::nullopt;  // only the lowest digit counts
    }
    return std::nullopt;
}

// For the list hero, A, B, index 2 gives 1, so B is on the second digit.
std::optional<size_t> towerRegularOrdinalForIndex(std::span<const std::string> list, size_t index) {
    if (index >= list.size() || isHeroType(list[index])) return std::nullopt;
    size_t n = 0;
    for (size_t i = 0; i < index; ++i)
        if (!isHeroType(list[i])) ++n;
    return n;
}

std::string_view towerHotkeyLabelForIndex(std::span<const std::string> list, size_t index) {
    static constexpr std::array<std::string_view, 16> labels = {"1",  "2",  "3",  "4",  "5",  "6",  "7",  "8",
                                                                "C1", "C2", "C3", "C4", "C5", "C6", "C7", "C8"};
    if (index >= list.size()) return {};
    if (isHeroType(list[index])) return "H";
    // The ordinal always has a value here, as its two empty cases, an index past the end and a
    // hero, have returned above.
    size_t ord = *towerRegularOrdinalForIndex(list, index);
    return ord < labels.size() ? labels[ord] : std::string_view{};
}

size_t stepBuildType(std::span<const std::string> list, std::string_view current, int step) {
    if (list.empty()) return 0;
    auto it = std::find(list.begin(), list.end(), current);
    int64_t at = it == list.end() ? 0 : int64_t(it - list.begin());
    int64_t n = int64_t(list.size());
    // The remainder of a negative number is negative in C++, so n is added and the remainder taken
    // again. With five entries, index 0 and step -1: -1 + 5 = 4, the last entry.
    return size_t(((at + step) % n + n) % n);
}

}  // namespace hw::gameplay
