// The current, shorter ARIA copy of the tower showcases. Generated copy table.
#include "internal/data/levels_startup.hpp"
#include "internal/data/tower_showcase.hpp"

namespace hw::data {

// Adds the entries that GetTowerShowcaseCopy finds, so it has to run before the first lookup. A
// second run assigns the same values to the same keys and changes nothing.
void initTowerShowcaseCopies() {
    auto& t = towerShowcaseCopyTable();
    // Argument order differs from the struct: both emotions come first here, last in
    // TowerShowcaseCopy. The three strings are intro, play hint and tip; swapping two would still
    // compile.
    auto add = [&](const char* id, int64_t intro, int64_t tip, const char* i, const char* h, const char* p) {
        // Assignment through the key means a repeated ID replaces the earlier entry. The casts are
        // unchecked, so the numbers in the rows must match AriaEmotion.
        t[id] = TowerShowcaseCopy{i, h, p, static_cast<AriaEmotion>(intro), static_cast<AriaEmotion>(tip)};
    };
    // Read as a pattern for the rows: intro emotion 1, tip emotion 15, then the three texts.
    // Renumbering AriaEmotion would change the emotions without a compile error.
    add("pulse", 1, 15, "Pulse Emitter online, Conductor. Steady damage, good range, any lane.",
        "Watch it pick off drones and runners.", "Build it at bends, where it sees the route twice.");
    add("splash", 1, 15, "Blast Tower online. Every shell bursts and hits the whole pack around it.",
        "Watch one shell clear the swarm.", "Place it where the route bunches enemies up.");
    add("beam", 16, 15, "Beam Cannon online. It locks on and ramps damage on one heavy target.",
        "Watch the beam grow on each Heavy.", "Give it a long straight where big targets stay in range.");
    add("rapid", 1, 15, "Rapid Fire online. Small shots, huge speed: nothing quick gets past it.",
        "Watch it shred the Overlord, then the runners.", "Pair it with slower towers to cover the fast ones.");
    // The tip emotion is 7 here, where most rows use 15; both numbers are set per tower.
    add("slowing", 1, 7, "Cryo Star online. Chilled enemies stay longer in range of every tower.",
        "Watch the runners crawl once frozen.", "Put it in front of your damage, not behind it.");
    add("poison", 1, 15, "Venom Spire online. Its poison keeps working long after the hit lands.",
        "Watch the poison eat through shields.", "Build it early on the route so poison has time to work.");
    add("sniper", 16, 15, "Rail Cannon online. The longest reach and the hardest hit on the grid.",
        "Watch it drop Commanders from afar.", "Place it centrally so its range covers many lanes.");
    add("tesla", 8, 15, "Tesla Coil online. Its lightning arcs through enemies walking close together.",
        "Watch the arcs jump through the crowd.", "Build it where enemies bunch up at corners.");
    add("disruptor", 1, 15, "Phase Disruptor online. It strips shields and makes enemies take more damage.",
        "Watch shields fall, then hits land harder.", "Put it beside your heavy hitters to amplify them.");
    add("gravity", 16, 15, "Gravity Well online. Its singularities pierce a whole line and slow it down.",
        "Watch one singularity drag a line along.", "Aim it down your longest straight lane.");
    add("drone", 7, 15, "Drone Nexus online. Its drones hunt anything nearby, ground or air.",
        "Watch the drones chase down the Hive.", "Place it mid-field so drones reach every lane.");
    add("prism", 1, 7, "Prism Splitter online. Shots through its field come out stronger and pierce.",
        "Watch Pulse shots power up in the prism.", "Set it between your towers and their targets.");
    add("sentinel", 16, 15, "Sentinel Array online. Its beam sweeps an arc and pins the first enemy in it.",
        "Watch it pin the Corruptor in place.", "Face its arc along the route toward incoming enemies.");
    add("nexus", 1, 7, "Signal Nexus online. It boosts damage, range and fire rate of towers nearby.",
        "Watch both Pulse towers fire faster.", "Surround it with your best towers to stack the buffs.");
    // The rows add nothing for "missile" or the hero towers. A lookup for those gives nullptr
    // unless other code fills the entry, and applyTowerShowcaseCopy then returns without touching
    // the showcase.
    add("tempo", 1, 8, "Tempo Relay online. It pulses on the beat and cuts nearby tower cooldowns.",
        "Watch Rapid Fire speed up on each pulse.", "Keep it close to fast-firing towers for the biggest gain.");
}

}  // namespace hw::data
