/*
 * Rebuilds a profile snapshot from scratch, copying over only what passes checks against the
 * content tables. Snapshots with a Coop part go to the duet sanitizer, the others through the solo
 * path here. Unknown or repeated identifiers and missing prerequisites end with an error, while
 * out-of-range settings are reset or clamped without one. Towers, skills, modes, upgrades and
 * perks come out sorted, so their input order does not matter. ARIA slots are handled last because
 * they depend on the accepted star upgrades.
 */
#include "internal/multiplayer/profile.hpp"

#include <algorithm>
#include <set>

#include "internal/core/format.hpp"
#include "internal/data/mastery.hpp"
#include "internal/data/skills.hpp"
#include "internal/data/star_upgrades.hpp"
#include "internal/data/towers.hpp"
#include "internal/multiplayer/duet.hpp"

namespace hw::multiplayer {

namespace {

// Inclusive: an identifier of 96 bytes is still looked up, one of 97 counts as unknown.
constexpr size_t maxIdLen = 96;

const data::TowerDef* tower(std::string_view id) { return id.size() > maxIdLen ? nullptr : data::GetTower(id); }

// Listed, unrepeated identifiers, then each one's prerequisite among them;
// the answer is sorted.
template <class Lookup>
Result<std::vector<std::string>> prerequisiteList(const std::vector<std::string>& in, Lookup lookup,
                                                  const char* invalid, const char* missing) {
    std::vector<std::string> out;
    std::set<std::string, std::less<>> seen;
    for (const auto& id : in) {
        // The order matters: length first, so that long text is not looked up, and the insertion
        // last, so that seen holds known identifiers only.
        if (id.size() > maxIdLen || lookup(id) == nullptr || !seen.insert(id).second) return Fail(Errorf(invalid, id));
        out.push_back(id);
    }
    // A second pass lets a prerequisite stand after its dependent: if B needs A, {B, A} passes and
    // returns {A, B}, while {B} alone fails. The lookup cannot be null here, as the first pass
    // checked it.
    for (const auto& id : out) {
        const auto& pre = lookup(id)->Prerequisite;
        if (!pre.empty() && !seen.contains(pre)) return Fail(Errorf(missing, id, pre));
    }
    std::sort(out.begin(), out.end());
    return out;
}

}  // namespace

Result<TowerLoadoutSnapshot> sanitizeTowerLoadout(const std::string& towerID, const TowerLoadoutSnapshot& t) {
    if (t.Skills.size() > 64 || t.AvailableModes.size() > 16) {
        return Fail(Errorf("tower %q loadout exceeds collection limits", towerID));
    }
    TowerLoadoutSnapshot out;
    // Taken from the argument, not from t.TowerID. Fields not set below keep their defaults.
    out.TowerID = towerID;
    std::set<std::string, std::less<>> skills, allowedModes;
    for (const auto& id : t.Skills) {
        const data::SkillDef* s = id.size() > maxIdLen ? nullptr : data::GetSkillDef(id);
        if (s == nullptr || s->TowerID != towerID || !skills.insert(id).second) {
            return Fail(Errorf("invalid or duplicate skill %q for tower %q", id, towerID));
        }
        out.Skills.push_back(id);
        // Accepted skills decide which modes may be listed, so this loop has to run before the one
        // over AvailableModes.
        if (s->IsAlternateMode && !s->ModeID.empty()) allowedModes.insert(s->ModeID);
    }
    std::sort(out.Skills.begin(), out.Skills.end());
    std::set<std::string, std::less<>> modes;
    for (const auto& m : t.AvailableModes) {
        if (m.size() > maxIdLen || !allowedModes.contains(m) || !modes.insert(m).second) {
            return Fail(Errorf("invalid or duplicate mode %q for tower %q", m, towerID));
        }
        out.AvailableModes.push_back(m);
    }
    std::sort(out.AvailableModes.begin(), out.AvailableModes.end());
    // An active mode outside the accepted list is dropped without an error.
    if (!t.ActiveMode.empty() && modes.contains(t.ActiveMode)) out.ActiveMode = t.ActiveMode;
    // With mode 9 all three targeting fields stay at their defaults. With mode 3 and filter 5 the
    // mode is kept and the filter becomes 0.
    if (t.ManualTargeting && t.TargetingMode >= -1 && t.TargetingMode <= 8) {
        out.ManualTargeting = true;
        out.TargetingMode = t.TargetingMode;
        out.TargetingFilter = t.TargetingFilter >= 0 && t.TargetingFilter <= 2 ? t.TargetingFilter : 0;
    }
    const data::TowerDef* def = data::GetTower(towerID);
    // A hero sent with level 0 gets 1 and one with 25 gets 20; other towers get 0.
    out.HeroLevel = def != nullptr && def->IsHero ? std::clamp<int64_t>(t.HeroLevel, 1, 20) : 0;
    return out;
}

Result<ProfileSnapshot> sanitizeSoloProfileSnapshot(const ProfileSnapshot& p) {
    // An unset roster is treated as empty. The conditional yields a temporary, which the reference
    // keeps alive until the function ends.
    const auto& towers = p.Towers ? *p.Towers : std::vector<TowerLoadoutSnapshot>{};
    if (towers.size() > 64 || p.StarUpgrades.size() > 128 || p.MasteryPerks.size() > 64) {
        return Fail(Error("multiplayer profile exceeds collection limits"));
    }
    if (p.SelectedHero.size() > maxIdLen) return Fail(Error("invalid selected hero identifier"));
    if (!p.SelectedHero.empty()) {
        const data::TowerDef* hero = tower(p.SelectedHero);
        if (hero == nullptr || !hero->IsHero) return Fail(Error("unknown selected hero"));
    }
    ProfileSnapshot out;
    out.SelectedHero = p.SelectedHero;
    out.SeenFlying = p.SeenFlying;
    std::set<std::string, std::less<>> seen;
    bool heroPresent = false;
    for (const auto& t : towers) {
        if (t.TowerID.size() > maxIdLen || !seen.insert(t.TowerID).second) {
            return Fail(Errorf("invalid or duplicate tower %q", t.TowerID));
        }
        const data::TowerDef* def = tower(t.TowerID);
        // Heroes other than the selected one are refused, so a roster holds at most one hero.
        if (def == nullptr || (def->IsHero && t.TowerID != p.SelectedHero)) {
            return Fail(Errorf("tower %q is not valid for this profile", t.TowerID));
        }
        heroPresent = heroPresent || t.TowerID == p.SelectedHero;
        auto clean = sanitizeTowerLoadout(t.TowerID, t);
        if (!clean) return Fail(std::move(clean.error()));
        // Created with the first tower, so a present but empty list comes out unset.
        if (!out.Towers) out.Towers.emplace();
        out.Towers->push_back(std::move(*clean));
    }
    if (!p.SelectedHero.empty() && !heroPresent) return Fail(Error("selected hero is missing from tower roster"));
    if (out.Towers) {
        std::sort(out.Towers->begin(), out.Towers->end(),
                  [](const auto& a, const auto& b) { return a.TowerID < b.TowerID; });
    }
    auto stars = prerequisiteList(p.StarUpgrades, data::GetStarUpgrade, "invalid or duplicate star upgrade %q",
                                  "star upgrade %q is missing prerequisite %q");
    if (!stars) return Fail(std::move(stars.error()));
    out.StarUpgrades = std::move(*stars);
    auto perks = prerequisiteList(p.MasteryPerks, data::GetMasteryPerk, "invalid or duplicate mastery perk %q",
                                  "mastery perk %q is missing prerequisite %q");
    if (!perks) return Fail(std::move(perks.error()));
    out.MasteryPerks = std::move(*perks);
    for (size_t i = 0; i < 4; ++i) {
        int64_t v = p.ARIASlots[i];
        // Values 1, 2, 3, 5 and 6 survive; 4 and anything out of range mean an empty slot.
        if (v < 0 || v > 6 || v == 4) v = 0;
        // Searches the sanitized list, whose entries are known to exist in the table, so the
        // lookup can be dereferenced.
        const bool backed = std::any_of(out.StarUpgrades.begin(), out.StarUpgrades.end(), [&](const std::string& id) {
            return static_cast<int64_t>(data::GetStarUpgrade(id)->AbilityType) == v;
        });
        out.ARIASlots[i] = v != 0 && backed ? v : 0;
    }
    return out;
}

Result<ProfileSnapshot> SanitizeProfileSnapshot(const ProfileSnapshot& p) {
    if (p.Coop) return SanitizeDuetProfileSnapshot(p);
    return sanitizeSoloProfileSnapshot(p);
}

}  // namespace hw::multiplayer
