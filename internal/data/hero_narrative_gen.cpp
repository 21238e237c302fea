// Authored hero lines by context and hero. Generated copy table.
#include "internal/data/hero_narrative.hpp"
#include "internal/data/levels_startup.hpp"

namespace hw::data {

// Fills the table that GetHeroNarrative reads. Until this has run, lookups give empty views and
// briefings lose their countervoice placeholder. Entries are assigned by key, so a second run
// writes the same lines again without duplicates, but views handed out earlier should not be kept
// across it.
void initHeroNarrative() {
    // The reference matters: plain auto would fill a local copy and leave the shared table empty.
    auto& t = heroLines();
    const char* opening = "Welcome back, Conductor. Your doctrine is already chosen, and I have kept it tuned for every stage ahead. ";
    // Indexing creates the context on first use. Adding further contexts later does not invalidate
    // this reference, because map nodes stay in place.
    auto& a = t["already_selected_briefing"];
    // The std::string wrapper is needed, as two C strings cannot be joined with +.
    a["hero_overture"] = std::string(opening) + "OVERTURE leads from the front, striking first and setting the tempo for the towers near her.";
    a["hero_adagio"] = std::string(opening) + "ADAGIO slows the field around her, so every tower gets more time with every enemy.";
    a["hero_staccato"] = std::string(opening) + "STACCATO fires short, precise shots at the targets that matter most, from far away.";
    a["hero_crescendo"] = std::string(opening) + "CRESCENDO grows stronger as the fight goes on and lifts the towers standing beside her.";
    a["hero_cacophony"] = std::string(opening) + "CACOPHONY tears through crowds with noise, turning packed waves into scattered ones.";

    // The key must be spelled exactly as in GetHeroPickQuote. A mismatch raises no error; the
    // quote just comes back empty. The same holds for the other contexts and their getters.
    auto& q = t["pick_quote"];
    q["hero_overture"] = "Overture opens every fight. If you like to strike first, she's yours.";
    q["hero_adagio"] = "Adagio is patience made into a weapon. Nothing rushes past her.";
    q["hero_staccato"] = "Staccato never wastes a shot. Point her at the one enemy that matters.";
    q["hero_crescendo"] = "Crescendo starts quiet and ends loud. Give her time and she'll carry the field.";
    q["hero_cacophony"] = "Cacophony is chaos with a purpose. Crowds don't survive her.";

    auto& c = t["pick_confirm"];
    c["hero_overture"] = "Overture it is. Let's open strong!";
    c["hero_adagio"] = "Adagio. Good choice. We'll take this one slowly and surely.";
    c["hero_staccato"] = "Staccato. Sharp and precise. I like it.";
    c["hero_crescendo"] = "Crescendo! We'll build up to something big together.";
    c["hero_cacophony"] = "Cacophony. Let's make some noise, Conductor.";

    // These lines name the HEROES tab in plain text, so renaming that tab means editing all five.
    auto& s = t["showcase_confirm"];
    s["hero_overture"] = "Overture is on the field. You can switch doctrines any time from the HEROES tab.";
    s["hero_adagio"] = "Adagio is on the field. You can switch doctrines any time from the HEROES tab.";
    s["hero_staccato"] = "Staccato is on the field. You can switch doctrines any time from the HEROES tab.";
    s["hero_crescendo"] = "Crescendo is on the field. You can switch doctrines any time from the HEROES tab.";
    s["hero_cacophony"] = "Cacophony is on the field. You can switch doctrines any time from the HEROES tab.";

    // This key is what countervoiceContextForStage returns for stage 52. A countervoice for
    // another stage needs both a case there and a block of lines here.
    auto& v52 = t["countervoice_52"];
    // The speaker names and line breaks are part of the text, since RenderBriefingForHero inserts
    // the line as it stands and adds no prefix.
    v52["hero_overture"] = "OVERTURE: That voice is mine, played backwards.\nARIA: Then it knows how you strike.\nOVERTURE: It knows how I struck. Not how I'll strike next.\nARIA: Then lead, and I'll follow the new tempo.";
    v52["hero_adagio"] = "ADAGIO: It's rushing, ARIA. It always rushes.\nARIA: It sounds like you, though.\nADAGIO: It sounds like me in a hurry. That's how we'll beat it.\nARIA: Slow and certain, then.";
    v52["hero_staccato"] = "STACCATO: I count three notes in that echo. All of them miss.\nARIA: It's aiming where we used to stand.\nSTACCATO: Then we stand somewhere else.\nARIA: Moving the line now.";
    v52["hero_crescendo"] = "CRESCENDO: It's loud already. It has nowhere left to grow.\nARIA: And you do?\nCRESCENDO: I always do.\nARIA: Then start quiet for me, just this once.";
    v52["hero_cacophony"] = "CACOPHONY: Finally, something as noisy as me.\nARIA: It's copying you.\nCACOPHONY: Nobody copies noise. I'll just get louder.\nARIA: Please don't break my speakers.";

    // Each entry here is a two-line exchange in which the hero speaks first and ARIA answers.
    auto& v60 = t["countervoice_60"];
    v60["hero_overture"] = "OVERTURE: If you go quiet, I'll keep the tempo until you're back.\nARIA: I know you will.";
    v60["hero_adagio"] = "ADAGIO: The void is only a long rest. I'm good at those.\nARIA: Then hold it for me.";
    v60["hero_staccato"] = "STACCATO: Silence makes every shot easier to hear.\nARIA: Make each one count.";
    v60["hero_crescendo"] = "CRESCENDO: Everything starts from silence. So do I.\nARIA: Then let's build from here.";
    v60["hero_cacophony"] = "CACOPHONY: A void? I'll fill it.\nARIA: I was counting on that.";

    // Here only the hero speaks, in a single line without a break. A hero left out of this block
    // would have the placeholder removed from the stage 75 briefing, not replaced by another
    // hero's line.
    auto& v75 = t["countervoice_75"];
    v75["hero_overture"] = "OVERTURE: We opened this together, ARIA. Let's close it together.";
    v75["hero_adagio"] = "ADAGIO: No need to rush the ending. We'll play every note.";
    v75["hero_staccato"] = "STACCATO: One target left. I won't miss.";
    v75["hero_crescendo"] = "CRESCENDO: This is the loudest part. I've been waiting for it.";
    v75["hero_cacophony"] = "CACOPHONY: Let's give the source the worst noise it has ever heard.";
}

}  // namespace hw::data
