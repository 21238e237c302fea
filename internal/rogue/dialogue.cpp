/*
 * Keeps the spoken lines and briefings as compile-time tables and serves them through read-only
 * views, lookups by archetype and one random pick. The general lines and the five archetype blocks
 * are joined on first use into a single flat list, which PickDialogue scans for matches and
 * DialogueLines exposes whole. Briefings and act lines live in separate tables that are indexed by
 * the numeric value of ArchetypeID and take no part in the random pick. Row positions carry
 * meaning in these tables, so reordering rows can change what a player sees. The texts are views
 * of string literals, so they need no owner.
 */
#include "internal/rogue/dialogue.hpp"

#include <array>

namespace hw::rogue {

namespace {

using T = DialogueTrigger;

// The lines for any archetype come first, then each archetype's own, in
// the order the draw relies on.
constexpr std::array<DialogueLine, 25> generalLines{{
    {T::TriggerRunStart, "There you are. The reconstruction's ready when you are.", -1, -1},
    {T::TriggerRunStart, "Signal's up. Let's see which version of me we rebuild today.", -1, -1},
    {T::TriggerRunStart, "New run, Conductor. Same grid, different memory.", -1, -1},
    {T::TriggerRunStart, "OVERTURE. Loud, fast, and a little reckless. Keep up.", 0, -1},
    {T::TriggerRunStart, "ADAGIO. Slow breaths, Conductor. We win by being patient.", 1, -1},
    {T::TriggerRunStart, "STACCATO. Short notes, clean cuts. Count with me.", 2, -1},
    {T::TriggerRunStart, "CRESCENDO. A small beginning. Give it room.", 3, -1},
    {T::TriggerRunStart, "CACOPHONY. I have no idea what happens next. Isn't that lovely?", 4, -1},
    {T::TriggerBossAhead, "Boss signature ahead. Whatever we built, it's about to be tested.", -1, -1},
    {T::TriggerBossAhead, "Something big is waiting past this node. Check the build before we go.", -1, -1},
    {T::TriggerBossAhead, "That reading is a guardian. Let's not meet it half-ready.", -1, -1},
    {T::TriggerLowLives, "Core integrity is low, Conductor. One more leak and I lose the thread.", -1, -1},
    {T::TriggerLowLives, "We're running on very few lives. Play this next one carefully.", -1, -1},
    {T::TriggerLowLives, "I can feel the core flickering. Let's be careful for a while.", -1, -1},
    {T::TriggerShopRich, "Plenty of credits. Let's buy something that changes the fight.", -1, -1},
    {T::TriggerShopRich, "We can afford to be picky here. Choose the piece that matters.", -1, -1},
    {T::TriggerEliteDown, "Elite down. That one was guarding something worth having.", -1, -1},
    {T::TriggerEliteDown, "Good. The elite's signal is gone. The sector feels quieter.", -1, -1},
    {T::TriggerFinalBoss, "Final sector, Conductor. I'd like to see the other side of this with you.", -1, -1},
    {T::TriggerFinalBoss, "This is the last guardian. Everything we built comes down to this.", -1, -1},
    {T::TriggerNewAct, "New sector. The grid shifts, and so do the rules.", -1, -1},
    {T::TriggerNewAct, "We're deeper in now. The enemies remember us better here.", -1, -1},
    {T::TriggerNewAct, "Another act. Take a breath; the map is redrawing itself.", -1, -1},
    {T::TriggerShopLean, "Credits are thin. Buy what keeps us alive, not what looks pretty.", -1, -1},
    {T::TriggerShopLean, "Lean budget, Conductor. One careful purchase beats three wishes.", -1, -1},
}};

// Each archetype's 42 lines: the trigger and act of each position.
struct lineKey {
    // PickDialogue compares this for equality. Unlike the archetype and the act, the trigger has
    // no "any" value.
    DialogueTrigger trigger;
    // Copied unchanged into DialogueLine::Act, so -1 here also means any act. The relic, mutation,
    // victory, defeat and final boss positions use it; the others are tied to one act.
    int64_t act;
};
constexpr std::array<lineKey, 42> archetypeKeys{{
    {T::TriggerRunStart, 0},   {T::TriggerRunStart, 1},   {T::TriggerRunStart, 2},  {T::TriggerRunStart, 3},
    {T::TriggerCombat, 0},     {T::TriggerCombat, 0},     {T::TriggerCombat, 1},    {T::TriggerCombat, 1},
    {T::TriggerCombat, 2},     {T::TriggerCombat, 2},     {T::TriggerCombat, 3},    {T::TriggerCombat, 3},
    {T::TriggerNewAct, 0},     {T::TriggerNewAct, 1},     {T::TriggerNewAct, 2},    {T::TriggerBossAhead, 0},
    {T::TriggerBossAhead, 1},  {T::TriggerBossAhead, 2},  {T::TriggerBossAhead, 3}, {T::TriggerEliteDown, 0},
    {T::TriggerEliteDown, 1},  {T::TriggerEliteDown, 2},  {T::TriggerEliteDown, 3}, {T::TriggerLowLives, 0},
    {T::TriggerLowLives, 1},   {T::TriggerLowLives, 2},   {T::TriggerLowLives, 3},  {T::TriggerShopLean, 0},
    {T::TriggerShopLean, 1},   {T::TriggerShopLean, 2},   {T::TriggerRelic, -1},    {T::TriggerRelic, -1},
    {T::TriggerRelic, -1},     {T::TriggerMutation, -1},  {T::TriggerMutation, -1}, {T::TriggerMutation, -1},
    {T::TriggerVictory, -1},   {T::TriggerVictory, -1},   {T::TriggerDefeat, -1},   {T::TriggerDefeat, -1},
    {T::TriggerFinalBoss, -1}, {T::TriggerFinalBoss, -1},
}};

// One archetype's texts without their triggers and acts. Those sit once in archetypeKeys, which
// keeps the five blocks to the same layout.
struct archetypeLines {
    // Becomes the Archetype of the 42 flat lines made from this block, so the block is tied to its
    // archetype by this tag and not by its place in the table.
    ArchetypeID archetype;
    // Runs parallel to archetypeKeys. A missing string would not stop the build: the later texts
    // would slide onto the wrong triggers and the last position would hold an empty view.
    std::array<std::string_view, 42> text;
};

// These blocks are not in ArchetypeID order: ADAGIO, with value 1, comes first and OVERTURE, with
// value 0, comes fourth. Don't index this table by ArchetypeID as the briefings are. Swapping
// whole blocks would change the order seen through DialogueLines but not the result of a pick,
// since a pick matches the lines of at most one archetype. Swapping texts within a block changes
// which trigger and act they answer to, or, between equal keys, which random index reaches them.
constexpr std::array<archetypeLines, 5> perArchetype{{
    {ArchetypeID::ADAGIO,
     {{
         "First sector. No hurry. Let them come to us.",
         "Second sector. The lanes are longer. Good. More time to slow them.",
         "Third sector. They move faster now. We only need to move them slower.",
         "Final sector. Every second we buy here is worth a hundred later.",
         "Set the slows first. Damage can wait until they're crawling.",
         "Watch the bends. That's where a frozen lane holds longest.",
         "They're testing our patience. I have plenty.",
         "Root the front of the line and the rest piles up behind it.",
         "Heavier units now. Cold makes armor brittle, Conductor.",
         "Don't chase them. Hold the field and let the frost work.",
         "Everything here is fast. That only means it has further to fall.",
         "Stillness, Conductor. One more careful fight.",
         "The first act is behind us. I remember how to wait now.",
         "Two acts done. I'm starting to hear the whole pattern.",
         "One sector left after this. Keep the tempo slow and sure.",
         "A guardian ahead. It will have to walk through every slow we own.",
         "Big signal, Conductor. Give it a long, cold road.",
         "This one hits hard. Let's make sure it never reaches the core.",
         "The guardian of this sector is patient too. We'll be more patient.",
         "Elite frozen and broken. That's how it should go.",
         "It never found its footing. Well held.",
         "Slowed to a crawl, then gone. I like that rhythm.",
         "Even the elites stop eventually. This one did.",
         "We're leaking. Slow the lanes before we add anything else.",
         "Too few lives. Let's freeze the front and breathe.",
         "The core is thin, Conductor. Caution first, damage later.",
         "Last lives. Make every enemy walk twice as far.",
         "Not much to spend. A single slow in the right place is enough.",
         "Lean shop. Buy control; damage comes later.",
         "Few credits. Choose the piece that buys us time.",
         "A relic. Something old that remembers stillness.",
         "I'll keep this one close. It hums at the right frequency.",
         "Another relic for the archive. It should slow them nicely.",
         "The tower changed. Colder, I think. Good.",
         "Mutation taken. Let's see how patiently it fires.",
         "A new shape for an old tower. I approve.",
         "We waited, and it worked. The grid is quiet again.",
         "Stillness wins. Thank you for being patient with me.",
         "They were faster than our patience this time.",
         "The cold wasn't enough. We'll wait better next run.",
         "The last guardian. Slow it to a stop, Conductor.",
         "Final fight. Every slow we own, all at once.",
     }}},
    {ArchetypeID::CACOPHONY,
     {{
         "First sector! Let's shake something loose and see what falls out.",
         "Second sector. The noise is getting interesting.",
         "Third sector. Nothing's stable here, least of all me.",
         "Final sector. Pure noise, Conductor. Let's make it beautiful.",
         "Roll the dice. I want to see what the grid does with it.",
         "No plan survives contact. Good thing we don't have one.",
         "Something strange in this lane. Let's make it stranger.",
         "Chaos has a rhythm too. You just have to listen wrong.",
         "Wild readings. Perfect conditions for a bad idea.",
         "Improvise, Conductor. I'll be as surprised as you are.",
         "The last sector is loud. Let's be louder.",
         "Every relic we carry is screaming. Lovely.",
         "Act one, survived. I didn't expect that. Did you?",
         "Two acts of noise. The signal's starting to like us.",
         "One more sector after this. Let's break it properly.",
         "Boss ahead! Let's throw everything and see what sticks.",
         "Big signal. I hope it likes surprises.",
         "A guardian. It has rules. We have none.",
         "This boss is organised. That's its weakness.",
         "Elite down! I have no idea how, but I'll take it.",
         "That elite never saw the dice coming.",
         "Boom. Messy, loud and effective.",
         "Another elite scattered across the lane. Delightful.",
         "We're low on lives. Maybe a little less chaos for a moment.",
         "Core's sputtering. Even I think we should be careful now.",
         "Few lives left. Gamble small, Conductor.",
         "Last lives! Now the stakes feel right.",
         "No credits? Then we buy the weirdest thing we can afford.",
         "Tight budget. Let's find a cheap miracle.",
         "Lean shop. Something random, something cheap.",
         "A relic! I love it already. I don't know why.",
         "Another strange little object. It fits right in.",
         "This relic rattles. That's a good sign.",
         "The tower mutated. It looks confused. Me too.",
         "New mutation. I can't wait to see what it breaks.",
         "That tower is different now. Louder, I hope.",
         "We won! Nobody planned that, and it worked anyway.",
         "Pure noise, perfect result. Thank you, Conductor.",
         "The dice turned on us. They do that.",
         "Lost the run, kept the laughter. We go again.",
         "Last guardian. Let's give it the loudest ending it's ever heard.",
         "Final boss. No plan, no fear, all noise.",
     }}},
    {ArchetypeID::CRESCENDO,
     {{
         "First sector. We start small. That's the point.",
         "Second sector. Feel that? We're a little louder already.",
         "Third sector. The build is swelling. Keep feeding it.",
         "Final sector. Everything we grew, all of it, now.",
         "Protect the early towers. They'll carry us later.",
         "A quiet fight. Let the momentum begin here.",
         "Each kill adds a little. Let's add a lot.",
         "We're stronger than last act. Show them.",
         "Momentum, Conductor. Don't let the build stall.",
         "Every wave we clear makes the next one easier.",
         "This is what the small start was for.",
         "Full volume now. Let it ring.",
         "One act grown. I can feel the build deepening.",
         "Two acts. We're far past where we began.",
         "One sector left. Keep the swell going.",
         "A guardian already. Hold it off and keep growing.",
         "Big signal ahead. We're bigger than we were.",
         "This boss expects the old us. Let's surprise it.",
         "The sector's guardian. Our build should be ready for this.",
         "Elite down. That's another step up.",
         "Clean win. The momentum is real now.",
         "Another elite. We barely had to strain.",
         "An elite falls to the full chorus. Beautiful.",
         "We're bleeding lives. Protect the core while we grow.",
         "Too few lives. Patience; the build will come through.",
         "Core's weak. Play safe until the scaling catches up.",
         "Last lives. Everything we've grown has to hold.",
         "Few credits. Buy something that grows with us.",
         "Tight shop. One good investment, then we move.",
         "Lean budget. Spend on momentum, not comfort.",
         "A relic. Another voice for the chorus.",
         "This relic will grow into something. I can tell.",
         "Added to the build. Louder and louder.",
         "Mutation applied. That tower will only get better.",
         "The tower grew a new trick. Keep it fed.",
         "A mutation. One more layer to the swell.",
         "From a whisper to the whole grid. We did it.",
         "That was the peak of the crescendo. Thank you, Conductor.",
         "We ran out of time before the build peaked.",
         "The swell never came. Next time, it will.",
         "Final guardian. Let it hear the whole crescendo.",
         "This is the loudest we'll ever be. Let's use it.",
     }}},
    {ArchetypeID::OVERTURE,
     {{
         "First sector. I want to rush it. Let's choose where before I get carried away.",
         "Second sector. Faster enemies. Even better.",
         "Third sector. Keep the pressure on and they can't regroup.",
         "Final sector. Hit hard, keep moving, don't look back.",
         "Open with damage. Ask questions after the wave.",
         "Push the first wave hard. Set the tempo.",
         "They're faster here. We hit first anyway.",
         "Strike early, strike often. That's the whole plan.",
         "Heavier targets. Good. More to break.",
         "Keep the pressure on, Conductor. Don't let them breathe.",
         "No retreat in this sector. Forward only.",
         "Everything we've got, right from the first wave.",
         "First act cleared. I'm just getting warm.",
         "Two acts down. The pressure's working.",
         "One sector left after this. Let's charge it.",
         "A guardian. Let's hit it before it knows we're there.",
         "Big target ahead, Conductor. Perfect.",
         "This boss hits back. So do we, harder.",
         "The sector's guardian. Straight through it, Conductor.",
         "Elite down before it got started.",
         "That's how you break an elite. Fast.",
         "Overwhelmed and gone. Good hit.",
         "Another elite flattened. Keep moving.",
         "We're taking hits. Slow down, just for a moment.",
         "Few lives left. Even I know when to be careful.",
         "Core's weak. Let the towers do the rushing.",
         "Last lives. One clean push, Conductor.",
         "Low on credits. Buy damage; it pays for itself.",
         "Lean shop. Pick the thing that hits hardest.",
         "Not much to spend. Something sharp will do.",
         "A relic! More damage, I hope.",
         "Good. Another reason to push harder.",
         "I like this relic. It feels fast.",
         "Mutation in. That tower just got meaner.",
         "The tower changed. Hopefully louder.",
         "A sharper tower. Point it at something.",
         "We pushed all the way through. Never stopped.",
         "Overture complete. That was a good rush.",
         "Too fast, too reckless. My fault, Conductor.",
         "We ran out of road. Next time, we pick the route first.",
         "The last guardian. Everything, all at once.",
         "Final boss. Let's end this in one breath.",
     }}},
    {ArchetypeID::STACCATO,
     {{
         "First sector. Short fights, clean exits. Count with me.",
         "Second sector. Tighter timing. I like it.",
         "Third sector. Every opening counts double now.",
         "Final sector. No wasted notes, Conductor.",
         "Wait for the gap, then strike. One, two.",
         "Cooldowns are ready. Let's spend them well.",
         "Count the wave. The opening comes on four.",
         "Short bursts. Let the towers rest between.",
         "Faster enemies, tighter windows. We can fit.",
         "Timing over force. Every shot where it matters.",
         "The last sector moves quickly. So do we.",
         "Sharp and short. End each wave before it starts.",
         "First act done. The rhythm's settling in.",
         "Two acts. We're hitting the openings cleanly.",
         "One more sector after this. Keep counting.",
         "A guardian. It leaves openings. We'll find them.",
         "Big target. Wait for the beat, then hit.",
         "This one has a rhythm. Let's break it.",
         "The guardian of this sector. Precise, Conductor.",
         "Elite down. Right on the beat.",
         "Clean hit. I do enjoy those.",
         "Perfectly timed. That elite never had a window.",
         "Another elite, cut clean. Next.",
         "We're losing lives. Tighten the timing.",
         "Few lives. No wasted shots now.",
         "Core's thin. Strike only when it's sure.",
         "Last lives. Every note has to land.",
         "Low credits. One precise purchase.",
         "Tight budget. Buy the sharpest tool we can.",
         "Lean shop. Short list, quick choice.",
         "A relic. It ticks in time with me.",
         "Another relic. Crisp. I like it.",
         "This one sharpens the openings. Good find.",
         "Mutation applied. Quicker, I think.",
         "The tower's timing changed. Let's test it.",
         "A new edge on that tower. Clean.",
         "Every beat landed. We won, Conductor.",
         "A clean finish. That's staccato.",
         "We missed the beat when it counted.",
         "Off tempo at the end. We'll count better next time.",
         "Final guardian. Wait for it... now.",
         "Last boss. Short, sharp, done.",
     }}},
}};

// Gives the flat table shared by DialogueLines and PickDialogue. Both must see the same order,
// because a drawn index only has meaning relative to it.
const std::vector<DialogueLine>& lines() {
    // A function-local static is built on the first call, once even if several threads arrive
    // together. Being const, the vector never reallocates afterwards, so spans over it stay valid
    // until the program shuts down.
    static const std::vector<DialogueLine> all = [] {
        // The general lines must go in first: among the matches for a pick they take the lowest
        // indexes, and the archetype's own lines follow.
        std::vector<DialogueLine> v(generalLines.begin(), generalLines.end());
        // 25 general lines plus 5 blocks of 42 make 235, so the pushes below cause no further
        // reallocation. The number only affects allocation; a larger table would still build
        // correctly.
        v.reserve(235);
        // Zips each block with the shared keys. Block b starts at 25 + 42 * b, so STACCATO, block
        // 4, starts at 193, and its position 20 lands at index 213 with TriggerEliteDown,
        // archetype 2 and act 1. The archetype is widened to int64_t because DialogueLine stores a
        // plain number that can also be -1.
        for (const auto& a : perArchetype)
            for (size_t i = 0; i < a.text.size(); ++i)
                v.push_back({archetypeKeys[i].trigger, a.text[i], int64_t(a.archetype), archetypeKeys[i].act});
        // Returning the local vector moves it or builds it in place, so the 235 entries are not
        // copied.
        return v;
    }();
    // Callers get a reference to the one table; returning by value would leave the span in
    // DialogueLines pointing at a destroyed temporary.
    return all;
}

// Row i must belong to ArchetypeID(i), because ArchetypeBriefing looks up by position and does not
// check the Archetype field. The bodies separate paragraphs with a blank line, written as two
// newline escapes that can fall inside a literal; the adjacent literals are joined by the
// language, so a source line break is not a paragraph break.
constexpr std::array<RogueBriefing, 5> archetypeBriefings{{
    {ArchetypeID(0), "OVERTURE: Ignition",
     "I remember the first time the grid lit up. I didn't wait to understand it. I just ran toward the light.\n\nThis "
     "fragment of me is like that. OVERTURE hits first and thinks second, and most days that is exactly right. The "
     "days it goes wrong, I run past the thing I should have stopped. Speed is a weapon. So is knowing when to "
     "stop.\n\nSo we hit hard, Conductor, and we keep moving. Damage early, pressure always, and no lane left quiet "
     "long enough for them to regroup. Choose the route before I get carried away.\n\nI'm warm already. Point me at "
     "something."},
    {ArchetypeID(1), "ADAGIO: Study",
     "There is a moment before a wave arrives when the grid goes completely still. I used to fill it with noise. Now I "
     "listen to it.\n\nADAGIO is the part of me that learned to wait. It watches, measures, and slows everything down "
     "until the answer is obvious. It goes wrong when I wait too long and the answer arrives at the core before I "
     "do.\n\nSo we slow the advance, Conductor, and we prepare. Frost on the lanes, roots at the bends, and damage "
     "only once they are crawling. Every second we buy is a second we get to think. Nothing reaches the core if it "
     "never finishes the walk.\n\nTake your time. I have all of mine."},
    {ArchetypeID(2), "STACCATO: Count",
     "I keep a metronome running somewhere deep in the signal. One, two, three, four. It never stops, even when I "
     "do.\n\nSTACCATO is the fragment that lives on that beat. Short cooldowns, short bursts, strikes that land in the "
     "gaps. When it goes wrong, I swing on every beat and have nothing left when the real opening comes. The trick is "
     "to let the quiet beats stay quiet.\n\nSo we strike through the openings, Conductor. Wait for the gap, spend the "
     "burst, rest, and count again. Timing over force, every time. A missed beat is only a rest.\n\nReady on your "
     "count. One, two."},
    {ArchetypeID(3), "CRESCENDO: Hold",
     "The quietest note I ever played was the first one. I almost didn't keep it. Everything after grew out of that "
     "small, careful sound.\n\nCRESCENDO is the fragment that believes in growing. It starts weak and gets stronger "
     "with every wave, every kill, every act. It goes wrong when the small start is not protected, and the build dies "
     "before it ever gets loud. Patience is part of the build.\n\nSo we protect a small start, Conductor, and we let "
     "it grow. Cover the early towers, invest in what scales, and trust that the last act will be ours. Quiet now "
     "means loud later.\n\nHold steady with me. It gets louder from here."},
    {ArchetypeID(4), "CACOPHONY: Improvise",
     "Once, every system I had fired at the same moment, all out of tune. It should have been a disaster. It was the "
     "most alive I have ever felt. I still think about it.\n\nCACOPHONY is that fragment. It grabs strange relics, "
     "rolls every die, and improvises when a plan would be safer. When it goes wrong, it goes spectacularly wrong, and "
     "I laugh anyway.\n\nSo we improvise, Conductor. Take the unpredictable relics, chase the wild combinations, and "
     "adapt to whatever the noise hands us. Variance is our friend until it isn't. If something strange happens, lean "
     "into it.\n\nI'm ready. I think. Let's find out together."},
}};

// The outer index is the ArchetypeID value and the inner one is the act. Rows carry no archetype
// tag, so their order (OVERTURE, ADAGIO, STACCATO, CRESCENDO, CACOPHONY) is the only link to the
// archetype. Some texts repeat the TriggerRunStart lines above word for word and others differ, as
// with OVERTURE's second sector. The two tables are independent, so rewording a line in one leaves
// the other as it was.
constexpr std::array<std::array<std::string_view, 4>, 5> archetypeActLines{{
    {{"First sector. I want to rush it. Let's choose where before I get carried away.",
      "Second sector. They move faster here, so we hit first and hit harder.",
      "Third sector. Keep the pressure on and never give them a quiet lane.",
      "Final sector. Everything we have, straight through to the last guardian."}},
    {{"First sector. No hurry, Conductor. Let them come to us and learn the lanes.",
      "Second sector. The roads are longer here. More room for the frost to work.",
      "Third sector. They are faster now, so we make the lanes slower still.",
      "Final sector. Every second we buy here is worth a hundred later."}},
    {{"First sector. Short fights and clean exits. Count with me, Conductor.",
      "Second sector. The windows get tighter. We strike inside them anyway.",
      "Third sector. Every opening counts double now. Don't waste a burst.",
      "Final sector. No wasted notes. Wait for the gap, then finish it."}},
    {{"First sector. We start small on purpose. Protect the early towers.",
      "Second sector. Feel that? The build is a little louder than before.",
      "Third sector. The swell is building. Keep feeding what scales.",
      "Final sector. Everything we grew, all of it, at full volume now."}},
    {{"First sector! Let's shake something loose and see what falls out.",
      "Second sector. The noise is getting interesting. Let's make it louder.",
      "Third sector. Nothing is stable here, least of all me. Perfect.",
      "Final sector. Pure noise, Conductor. Let's make it beautiful."}},
}};

}  // namespace

// The first call, here or through PickDialogue, pays for building the table. The span does not own
// the lines, and callers can't modify them through it.
std::span<const DialogueLine> DialogueLines() { return lines(); }

// The fixed extent of 5 is part of the type, so adding a row to the table without changing this
// signature fails to compile.
std::span<const RogueBriefing, 5> ArchetypeBriefings() { return archetypeBriefings; }

// Indexed as [archetype][act] with no range check. ArchetypeActLine is the checked way to reach
// the same texts.
std::span<const std::array<std::string_view, 4>, 5> ArchetypeActLines() { return archetypeActLines; }

// Returns a pointer into the static table and not a copy, so the caller must not free it and may
// compare it with the address of an ArchetypeBriefings element.
const RogueBriefing* ArchetypeBriefing(ArchetypeID a) {
    // An enum value made by a cast can lie outside the named ones, so the range is tested on a
    // signed number, where a negative value remains visible.
    int64_t i = int64_t(a);
    // The test comes before the conversion to size_t, which would turn -1 into a huge index. The
    // bound is archetypeCount and not the size of the table, so the two have to agree: a larger
    // count would let an index run past the five rows.
    return i >= 0 && i < archetypeCount ? &archetypeBriefings[size_t(i)] : nullptr;
}

// Kept apart from the table because it introduces all five doctrines.
// ArchetypeBriefing(ArchetypeID::OVERTURE) returns "OVERTURE: Ignition" and does not lead here.
const RogueBriefing& FramingBriefing() {
    // Static storage is what makes returning a reference valid. The Archetype field must hold some
    // value and holds OVERTURE, but the text is not about that archetype alone, so don't use the
    // field to select one.
    static constexpr RogueBriefing framing{
        ArchetypeID::OVERTURE, "ROGUE PROTOCOL: Disclosure",
        "Before you draft, there's something I should explain.\n\nWhen the grid "
        "broke, I did not break cleanly. Five doctrines of mine survived as fragments: the way I attack, the way I "
        "wait, the way I count, the way I grow and the way I improvise.\n\nEach run is a reconstruction of one of "
        "them. The sectors, the relics, the fights: all of it is rebuilt from damaged memory, and none of it is quite "
        "the same twice.\n\nWinning a run lets a doctrine hold its shape a little longer. Losing one teaches me where "
        "it cracked.\n\nPick a doctrine. I'll remember the rest as we go."};
    // This can't fail, which is why it returns a reference where ArchetypeBriefing returns a
    // pointer that may be null.
    return framing;
}

// A fixed lookup with no randomness: the same archetype and act give the same text, and no random
// source is touched.
std::string_view ArchetypeActLine(ArchetypeID a, int64_t act) {
    // Widened to a signed number for the same reason as in ArchetypeBriefing, so that a negative
    // value fails the check below.
    int64_t i = int64_t(a);
    // Acts run from 0 to 3 because each row has four columns. Act 4 or archetype 5 gives an empty
    // view, so a caller that must show something has to test for empty.
    if (i < 0 || i >= archetypeCount || act < 0 || act > 3) return {};
    // Both indexes were checked above, so the conversions to size_t keep their values. OVERTURE
    // with act 0, for example, reads row 0, column 0.
    return archetypeActLines[size_t(i)][size_t(act)];
}

// Collects the matches in table order, then draws one index among them. For TriggerRunStart,
// ADAGIO and act 0 there are five: three general lines, then "ADAGIO. Slow breaths, Conductor...",
// then "First sector. No hurry...". A draw of 3 returns the fourth. With the same source state,
// adding, removing or moving a matching line can therefore change which text comes out.
std::string_view PickDialogue(DialogueTrigger trigger, ArchetypeID archetype, int64_t act, data::RandomSource& rng) {
    // Fixed storage on the stack, so a pick allocates nothing once the table exists. With the
    // present tables a pick finds at most five matches, the run start case, well below the 16
    // slots.
    std::array<std::string_view, 16> found{};
    // Counts the filled slots and is later the bound of the draw, so the unused empty entries of
    // the array can't be chosen.
    size_t n = 0;
    // Walks the whole list without stopping early, since matches for one trigger are spread over
    // the general part and one archetype block.
    for (const DialogueLine& l : lines()) {
        if (l.Trigger != trigger) continue;
        // An archetype outside the known ones is not rejected: it matches no block and still gets
        // the general lines. TriggerRunStart with archetype 7 finds three.
        if (l.Archetype != -1 && l.Archetype != int64_t(archetype)) continue;
        // An act outside 0..3 likewise leaves only lines marked -1. TriggerEliteDown for OVERTURE
        // in act 9 finds the two general ones.
        if (l.Act != -1 && l.Act != act) continue;
        // The size test keeps the write inside the array. Matches beyond the sixteenth would be
        // left out of the draw, so enlarge the array before giving one trigger, archetype and act
        // more lines than that.
        if (n < found.size()) found[n++] = l.Text;
    }
    // Leaves before the draw, so a request without matches does not advance the random source and
    // later results from it are unaffected. It also keeps an empty range from reaching Intn.
    if (n == 0) return {};
    // Each candidate holds one slot, so a general line is as likely as an archetype's own. There
    // is no shortcut for a single match: skipping the draw there would shift later results from
    // the same source.
    return found[size_t(rng.Intn(int64_t(n)))];
}

}  // namespace hw::rogue
