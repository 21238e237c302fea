// The display copy of the tutorial and hero challenges. Generated copy table.
#include "internal/data/challenges.hpp"
#include "internal/data/levels_startup.hpp"

namespace hw::data {

// Fills the table that GetChallengeCopy reads, keyed by the challenge IDs used in initChallenges.
// It should run before initChallenges, which takes each challenge name from here and falls back to
// the bare ID when there is no entry. Running it again rewrites the same entries.
void initChallengeCopies() {
    auto& t = challengeCopyTable();
    // The arguments are the ID, name, description and ARIA's line. All four have the same type, so
    // two swapped texts still compile. A repeated ID replaces the earlier entry without notice.
    auto add = [&](const char* id, const char* name, const char* desc, const char* aria) {
        t[id] = ChallengeCopy{name, desc, aria};
    };
    add("c1a", "Sell Protocol", "Sell your hero tower and place it somewhere better before the waves end.",
        "Towers aren't permanent, Conductor. Selling one gives back part of its cost. Move your hero to a stronger spot.");
    add("c2a", "First Recruit", "Build a Pulse tower and stop the runners.",
        "The Pulse Emitter is your first recruit. Put one beside the route and let it work.");
    // From here on many texts name towers and enemies that the definition must contain: c3a offers
    // a Splash tower and sends only swarms.
    add("c3a", "Area Denial", "Add a Splash tower and clear the swarms.",
        "Swarmers come in packs, Conductor. A Splash tower hits the whole crowd at once. Deny them the road.");
    add("c4a", "Power Investment", "Upgrade the Beam tower before the Heavies arrive.",
        "Sometimes one strong tower beats two weak ones. Upgrade the Beam Cannon and watch it melt armor.");
    add("c5a", "Shield Break", "Build a Rapid tower to tear through Guardian shields.",
        "Guardians carry shields that soak up big hits. Rapid Fire chips them away fast. Break those shields.");
    add("c7a", "Skywatch", "Place a Missile tower before the flyers reach the core.",
        "Flyers ignore the route, Conductor. Missile Launchers only shoot at air, and they don't miss. Keep watch on the sky.");
    add("c9a", "Kill Zone", "Add a Slowing tower in front of the Rapid tower.",
        "The Cryo Star slows everything it hits. Put it before your Rapid tower and build a kill zone.");
    // The three towers named are the whole roster of c10a.
    add("c10a", "Dual Front", "Hold both cores with Pulse, Splash and Slowing towers.",
        "Two cores, two fronts. Split your towers wisely, Conductor. Pulse, Splash and Slowing are all yours.");
    add("c12a", "Toxic Counter", "Place a Poison tower and stop the Menders from healing the wave.",
        "Menders heal their friends. Poison keeps hurting after the hit, so their healing can't keep up. Counter them.");
    // The promise that nothing can be built rests on the NoPlacement flag of c14a.
    add("c14a", "ARIA Awakens", "No building this time. Use an ARIA ability to hold the line.",
        "You can't place towers here, Conductor, but you have me. Call on one of my abilities and we'll hold together.");
    // The limit of two is also set in the MaxTowers constraint of c15a and in the label and value
    // of its objective, so all of these change together.
    add("c15a", "Resonance", "Win with no more than two towers and activate a synergy between them.",
        "Some towers resonate together. Pair Splash and Slowing and you'll feel the synergy. Two towers are enough.");
    add("c21a", "Chain Reaction", "Build a Tesla tower and chain its lightning through the crowd.",
        "The Tesla Coil's lightning jumps from enemy to enemy. The tighter they walk, the better. Start a chain reaction.");
    add("c25a", "Disruption Field", "Place a Disruptor and strip the Wardens' shields.",
        "Wardens shield their neighbours, Conductor. A Phase Disruptor strips those shields away. Open the field.");
    // Both waves of c25a contain a warden; without it the advice would have no target.
    add("c31a", "Singularity", "Build a Gravity tower and drag the lines of enemies down.",
        "The Gravity Well fires singularities that pierce and slow a whole line. Aim it down the longest lane.");
    add("c34a", "Drone Patrol", "Place a Drone tower and let its drones hunt the wave.",
        "The Drone Nexus sends out hunters on their own. Place it where the drones can reach every lane.");
    add("c37a", "Refraction", "Build a Prism and a Sentinel and make the Rail Cannon stronger.",
        "Shots through a Prism come out stronger, and a Sentinel pins targets in place. Together they make the Rail Cannon shine.");
    // The four towers are those placed in advance in c41a.
    add("c41a", "Force Multiplier", "Place a Nexus tower among your four towers.",
        "The Signal Nexus doesn't attack, Conductor. It makes every tower around it better. Multiply your force.");
    add("c45a", "Tempo", "Build a Tempo tower beside the Pulse and Beam towers.",
        "The Tempo Relay pulses on the beat and speeds up nearby towers. Find the rhythm.");
    // As with c14a, placement is switched off in the definition, and the four towers are its
    // pre-placed ones.
    add("c54a", "Full Orchestra", "No building. Use ARIA abilities with four towers already in place.",
        "Every section of the orchestra is already on stage, Conductor. Your part is mine: call my abilities at the right moment.");
    // Three towers, three waves and ten lives repeat the numbers of c59a, which is the only
    // tutorial with three waves besides c1a.
    add("c59a", "Mastery Protocol", "Survive three waves with no more than three towers.",
        "Three towers, three waves, ten lives. This is everything you've learned, Conductor. Show me mastery.");
    // Hero entries use the hero's ID, which is also the ID of the challenge. The Cryo Star is the
    // Slowing tower, the only one in this roster.
    add("hero_overture", "The Conductor", "Lead with Overture and stop the Heavies.",
        "Overture sets the tempo, Conductor. Let her strike first and the Cryo Star will do the rest.");
    add("hero_adagio", "The Glacier", "Hold back the swarms with Adagio's slowing field.",
        "Adagio slows the whole world around her. With a Pulse tower beside her, no swarm gets through.");
    add("hero_staccato", "The Sharpshooter", "Use Staccato's precise shots to stop the fast runners.",
        "Staccato never wastes a shot. Pair her with a Splash tower and pick the runners off one by one.");
    // This challenge has an empty roster and two pre-placed towers, which are the ones the text
    // refers to.
    add("hero_crescendo", "The Amplifier", "Let Crescendo power up the towers already on the field.",
        "Crescendo grows stronger with time and lifts the towers beside her. Keep her in the fight, Conductor.");
    // Both waves of this challenge include shielded enemies, as the text says.
    add("hero_cacophony", "The Maelstrom", "Break the shielded waves apart with Cacophony.",
        "Cacophony is a storm of noise. Shields and crowds break apart around her. Unleash the maelstrom.");
}

}  // namespace hw::data
