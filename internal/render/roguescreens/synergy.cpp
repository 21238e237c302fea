/*
 * Ranks the synergies that involve an offered tower, keeps the best two as labelled hints with a
 * shared footer, and stores the result per tower ID. ForTowerChoice compares a signature of the
 * owned list with the stored one, searches the entries linearly and calls compute on a miss.
 * compute fills an entry by ranking first, labelling second and building the footer last, since
 * the footer is made from the labels. HintsForTowerChoice shortens the same result. What callers
 * get are views into entries or scratch, not copies.
 */
#include "internal/render/roguescreens/synergy.hpp"

#include <algorithm>
#include <utility>

#include "internal/core/log.hpp"
#include "internal/data/synergies.hpp"

namespace hw::roguescreens {

uint64_t rogueTowerSetSignature(std::span<const std::string> towers) {
    uint64_t h = 14695981039346656037ull;
    auto feed = [&h](unsigned char b) {
        h ^= b;
        h *= 0x100000001b3ull;
    };
    for (const std::string& t : towers) {
        for (char c : t) feed(static_cast<unsigned char>(c));
        // Without the end byte, {"ab", "c"} and {"a", "bc"} would feed the same bytes. 0xFF does
        // not occur in UTF-8 text, so an ID cannot imitate it.
        feed(0xFF);
    }
    return h;
}

bool rogueSynergyHintBefore(const rogueSynergyHint& a, const rogueSynergyHint& b) {
    // Kinds rank by enum value, so renumbering rogueSynergyHintKind changes which hints are shown.
    // Higher progress, then the name, settles ties.
    if (a.Kind != b.Kind) return a.Kind < b.Kind;
    if (a.Progress != b.Progress) return a.Progress > b.Progress;
    return a.Name < b.Name;
}

void insertRogueSynergyHint(std::array<rogueSynergyHint, 2>& slots, int64_t& count, const rogueSynergyHint& hint) {
    if (count < 2) {
        slots[size_t(count++)] = hint;
    } else if (rogueSynergyHintBefore(hint, slots[1])) {
        // When both slots are taken the newcomer competes with the weaker one, and one swap
        // restores the order. With Near A and Ready B held, Enables C replaces B and then moves in
        // front of A.
        slots[1] = hint;
    }
    if (count == 2 && rogueSynergyHintBefore(slots[1], slots[0])) std::swap(slots[0], slots[1]);
}

std::string labelRogueSynergyHint(const rogueSynergyHint& hint) {
    switch (hint.Kind) {
        case rogueSynergyHintKind::Enables: return "ENABLES: " + hint.Name;
        case rogueSynergyHintKind::Near:
            return "NEAR: " + hint.Name + " " + std::to_string(hint.Progress) + "/" + std::to_string(hint.Required);
        case rogueSynergyHintKind::Ready: return "READY: " + hint.Name;
    }
    return hint.Name;
}

std::string rogueSynergyTooltipFooter(std::span<const rogueSynergyHint> hints) {
    if (hints.empty()) return {};
    std::string out;
    for (const rogueSynergyHint& h : hints) out += h.Label + "\n";
    out += "Rogue: place matching towers near each other to activate effects. Synergy XP is earned outside Rogue.";
    return out;
}

namespace {

bool contains(std::span<const std::string> towers, std::string_view id) {
    return std::find(towers.begin(), towers.end(), id) != towers.end();
}

}  // namespace

void rogueSynergyPresentationCache::compute(rogueSynergyPresentation& entry, std::span<const std::string> towers,
                                            std::string_view t) {
    entry.towerID.assign(t);
    entry.count = 0;
    const bool owned = contains(towers, t);
    for (const data::SynergyDef* s : data::SynergyDefs()) {
        bool has = false;
        int64_t progress = 0;
        for (const std::string& member : s->TowerTypes) {
            bool isT = member == t;
            has = has || isT;
            // The offered tower counts as if already taken. For members A, B, C with A owned,
            // offering B gives 2 of 3 and Near; with A and B owned, offering C gives 3 of 3 and
            // Enables.
            if (contains(towers, member) || (isT && !owned)) ++progress;
        }
        const int64_t required = int64_t(s->TowerTypes.size());
        if (!has || required < 2) continue;
        rogueSynergyHintKind kind;
        if (owned && progress >= required) {
            kind = rogueSynergyHintKind::Ready;
        } else if (progress >= required) {
            kind = rogueSynergyHintKind::Enables;
        } else if (progress < 2) {
            continue;
        } else {
            kind = rogueSynergyHintKind::Near;
        }
        insertRogueSynergyHint(entry.hints, entry.count, {s->Name, {}, s->Color, kind, progress, required});
    }
    // Labels wait until the ranking is final, so a displaced hint never has one built.
    for (int64_t i = 0; i < entry.count; ++i) entry.hints[size_t(i)].Label = labelRogueSynergyHint(entry.hints[size_t(i)]);
    entry.footer = rogueSynergyTooltipFooter(std::span<const rogueSynergyHint>(entry.hints.data(), size_t(entry.count)));
}

SynergyHints rogueSynergyPresentationCache::ForTowerChoice(std::span<const std::string> towers,
                                                           std::string_view towerID) {
    if (towerID.empty()) return {};
    const uint64_t sig = rogueTowerSetSignature(towers);
    // The flag is needed because a signature equal to the initial 0 would otherwise pass for a
    // match.
    if (!initialized || sig != towerSignature) {
        count = 0;
        towerSignature = sig;
        initialized = true;
        overflowLogged = false;
    }
    rogueSynergyPresentation* entry = nullptr;
    for (size_t i = 0; i < count && !entry; ++i) {
        if (entries[i].towerID == towerID) entry = &entries[i];
    }
    if (!entry) {
        if (count >= capacity && !std::exchange(overflowLogged, true))
            log::Print("rogue: synergy presentation capacity exceeded");
        // IDs beyond the capacity share scratch, so each such call overwrites the previous
        // overflow answer.
        entry = count < capacity ? &entries[count++] : &scratch;
        compute(*entry, towers, towerID);
    }
    return {std::span<const rogueSynergyHint>(entry->hints.data(), size_t(entry->count)), entry->footer};
}

std::span<const rogueSynergyHint> rogueSynergyPresentationCache::HintsForTowerChoice(
    std::span<const std::string> towers, std::string_view towerID, int64_t limit) {
    if (limit == 0) return {};
    std::span<const rogueSynergyHint> hints = ForTowerChoice(towers, towerID).hints;
    if (limit > 0 && size_t(limit) < hints.size()) return hints.first(size_t(limit));
    return hints;
}

}  // namespace hw::roguescreens
