// The onboarding copy of ARIA's abilities. Generated copy table.
#include "internal/data/aria_onboarding.hpp"
#include "internal/data/levels_startup.hpp"

namespace hw::data {

// Fills the shared table that GetARIAOnboarding reads; before this has run, lookups find nothing
// there. Entries are assigned by key, so a second run overwrites them with the same copy instead
// of adding duplicates.
void initARIAOnboarding() {
    using A = ARIAAbilityType;
    // Must be a reference: a copy would be filled and then dropped, leaving the shared table
    // empty.
    auto& t = ariaOnboardingTable();
    // Values follow the field order of ARIAOnboardingDef, and all after the type are strings, so
    // two swapped texts would still compile. With the slot label Q, the desktop unlock hint starts
    // "Auto-equipped to Q. In combat: press Q", which is why it needs both placeholders.
    t[A::DaCapo] = {A::DaCapo, "PATH TARGET",
                    "Auto-equipped to %s. In combat: press %s, then click a ground path.",
                    "Loaded into %s. In combat: tap ARIA, choose the icon, then tap a ground path.",
                    "DA CAPO: Click a ground path to place the gate.",
                    "DA CAPO: Tap a ground path to place the gate.",
                    "Best on long lanes and leak recovery.",
                    "Gate online. Place it where enemies still have distance to lose."};
    // Has the same cast label as the entry above, but its hints describe a barrier across the
    // lane, not a gate.
    t[A::Dissonance] = {A::Dissonance, "PATH TARGET",
                        "Auto-equipped to %s. In combat: press %s, then click a path to stretch the barrier.",
                        "Loaded into %s. In combat: tap ARIA, choose the icon, then tap a path to stretch the barrier.",
                        "DISSONANCE: Click a path to place the barrier across the lane.",
                        "DISSONANCE: Tap a path to place the barrier across the lane.",
                        "Best on choke points and repeated traffic.",
                        "Barrier online. Use it where whole waves cross the same line."};
    // The hints aim this one at the player's own towers, not at a path or an enemy.
    t[A::Fortissimo] = {A::Fortissimo, "AREA TARGET",
                        "Auto-equipped to %s. In combat: press %s, then click the center of your tower cluster.",
                        "Loaded into %s. In combat: tap ARIA, choose the icon, then tap your tower cluster.",
                        "FORTISSIMO: Click the center of your tower cluster.",
                        "FORTISSIMO: Tap the center of your tower cluster.",
                        "Best on your main kill zone and boss bursts.",
                        "Boost field active. Center it on your heaviest tower cluster."};
    // Has no target to pick, so the target hints name the slot or icon itself and the phone unlock
    // hint leaves out the separate "choose the icon" step. The desktop hint still takes the key
    // label twice.
    t[A::Fermata] = {A::Fermata, "INSTANT",
                     "Auto-equipped to %s. In combat: press %s to stun the whole field.",
                     "Loaded into %s. In combat: tap ARIA, then tap the icon to stun the whole field.",
                     "FERMATA: Press the slot to stun every enemy on the field.",
                     "FERMATA: Tap the icon to stun every enemy on the field.",
                     "Best when support enemies or leaks stack up.",
                     "Field paused. Save it for panic waves, support stacks, or boss windows."};
    // The last entry; an ability without one here, such as None, is looked up as nullptr, so
    // callers have to check for it.
    t[A::Sforzando] = {A::Sforzando, "ENEMY TARGET",
                       "Auto-equipped to %s. In combat: press %s, then click a priority enemy.",
                       "Loaded into %s. In combat: tap ARIA, choose the icon, then tap a priority enemy.",
                       "SFORZANDO: Click the enemy you want the whole defense to focus.",
                       "SFORZANDO: Tap the enemy you want the whole defense to focus.",
                       "Best on Commanders, Menders, Carriers, and bosses.",
                       "Mark applied. Spend it on the most important target, not the first target."};
}

}  // namespace hw::data
