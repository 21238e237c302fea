# Authored ARIA copy: python3 tools/copygen/narrative_copy.py > internal/data/narrative_gen.cpp
import json, sys

names = {1:"GRID ALPHA",2:"NEON CIRCUIT",3:"CYBER MAZE",4:"THE CRUCIBLE",5:"DUAL ASSAULT",6:"FIREWALL",7:"TRI-FORCE",
8:"SINGULARITY",9:"DATA STREAM",10:"BINARY FORK",11:"PACKET STORM",12:"OVERFLOW",13:"CACHE MISS",14:"DEADLOCK",15:"MEMORY LEAK",
16:"PROTOCOL SHIFT",17:"IRON LINE",18:"BROOD TIDE",19:"FIELD TRIAGE",20:"ATTRITION",21:"CARRIER WAKE",22:"STATIC BLOOM",
23:"GROUND ZERO",24:"BULWARK GATE",25:"CORRODED LINKS",26:"RELAY STORM",27:"SIEGE LINES",28:"SHADOW STEP",29:"AIR SUPREMACY",
30:"TITAN FALL",31:"OPEN GROUND",32:"SKYFORGE",33:"PHASE DRIFT",34:"PHANTOM SIGNAL",35:"MIRAGE FIELD",36:"NET DECAY",
37:"FORTIFIED",38:"CORRUPTION",39:"NIGHT CIRCUIT",40:"LEECH TIDE",41:"SLOW BURN",42:"SHIELD WALL",43:"MIXED SIGNALS",
44:"HIVE MIND",45:"NEXUS",46:"BOMBING RUN",47:"IRON RAIN",48:"INTERDICTION",49:"CROSSCURRENT",50:"HALFWAY HOUSE",
51:"DEEP STATIC",52:"COUNTERVOICE",53:"LOW TIDE",54:"FULL ORCHESTRA",55:"STORM WING",56:"FLAK CURTAIN",57:"GHOST NOTES",
58:"DRAIN",59:"LAST LINE",60:"VOID",61:"ECHO CHAMBER",62:"UNDERTOW",63:"SKYBREAK",64:"WEAR AND TEAR",65:"DREAD SWARM",
66:"DOCTRINE",67:"PHASE LOCK",68:"PHASE NET",69:"GRINDSTONE",70:"HIGH WATER",71:"PRESSURE",72:"SABOTAGE",73:"SIEGE",
74:"CROSSFIRE",75:"OMEGA"}

briefings = {
1:(4,"Welcome, Conductor. I'm ARIA, and this grid is where we learn to keep the signal alive.\n\nEnemies walk the lit route toward our core. Place towers beside the path, let them fire, and spend what each wave pays you on the next line of defense.\n\nTake your time. I'll be right here."),
2:(4,"Good work on Grid Alpha, Conductor. The circuit ahead winds back on itself, which means every tower you place can cover more than one stretch of road.\n\nLook for the bends. A tower at a corner sees the same enemy twice."),
12:(15,"This is where the marathon starts, Conductor. Overflow runs long, and the waves get heavier toward the end.\n\nDon't spend everything on the first few waves. Build a spine of towers you can upgrade, and trust it."),
15:(11,"Conductor, something is wrong with the memory banks. I keep finding fragments of a process that shouldn't exist.\n\nIt calls itself HELIX-7. It's coming through the central nexus, and I don't think it will stop at the core.\n\nBuild deep. Please be careful."),
22:(3,"We've held the line longer than I ever calculated, Conductor. The static out there is blooming into something new, but so are we.\n\nTesla coils are online. Their arcs jump between enemies that walk close together, so let the crowd do the work."),
45:(13,"NEXUS-PRIME is not like the others, Conductor. It learns. Every tower pattern we used before is in its memory now.\n\nMix your defense. Give it something it hasn't seen, and hit it from more than one angle at once."),
52:(6,"I've been hearing a second voice in the signal, Conductor. It sounds like our doctrine, but turned around, answering everything I say.\n\n[HERO_COUNTERVOICE]\n\nWhatever it is, it's using our own frequencies. Stay close to the core tonight."),
60:(12,"The void is where signals go when no one is listening, Conductor. VOID-KEEPER lives there.\n\n[HERO_COUNTERVOICE]\n\nIf I go quiet during this fight, keep playing. I'll find my way back to your rhythm."),
61:(6,"The echoes are getting louder, Conductor. Your doctrine wants to talk.\n[HERO]: The chamber repeats every move we make. We should stop repeating ourselves.\nARIA: Then we change the pattern every wave.\n[HERO]: Then I'll lead, and you keep time.\n\nBuild something new here, Conductor. The echoes can only copy what they've already heard."),
66:(16,"This is the doctrine stage, Conductor. Everything we've learned comes down to how we answer.\n[HERO]: I'm ready to hold the front.\nARIA: And I'm ready to hold you.\n\nNo more rehearsal. Let's play it for real."),
75:(16,"OMEGA-CORE is the source, Conductor. Every enemy we ever faced was a note in its song.\n\n[HERO_COUNTERVOICE]\n\nThis is the last movement. Whatever happens, I'm glad it was you conducting."),
}

intro_emotions = {1:15,2:2,3:1,4:1,5:1,6:1,7:4,8:13,9:1,10:1,11:1,13:1,14:13,16:1,17:1,18:3,19:1,20:1,21:1,23:1,24:1,25:15,26:1,27:1,28:13,29:15,30:12,31:12,32:1,33:3,34:1,35:1,36:13,37:1,38:13,39:3,40:13,41:1,42:1,43:6,44:13,46:1,47:15,48:3,49:13,50:13,51:6,53:12,54:14,55:12,56:3,57:3,58:16,59:13,62:12,63:15,64:3,65:16,67:3,68:3,69:7,70:15,71:7,72:12,73:3,74:16}

intros = {
1:"You've got this, Conductor. One route, one core, and all the time you need to learn.",
2:"Runners incoming! They're fast and fragile, so put something quick on the long straights.",
3:"The maze doubles back on itself. Swarmers travel in packs here, and splash damage loves a crowd.",
4:"Heavies on the crucible route, Conductor. Their armor shrugs off small hits, so bring something that hits hard.",
5:"Two routes this time, and Guardians carry shields. Split your defense, then meet them where the roads join.",
6:"Spawners split into smaller units when they fall. Keep a second line behind the first.",
7:"Three paths converge on the core. Let's make the meeting point the most dangerous place on the grid.",
8:"Six paths and flyers that ignore the roads. I'm not going to pretend this one is easy.",
9:"The core sits at the top of the field now. Both routes climb toward it, so guard the last corners.",
10:"Two data centers, two cores. Lose either one and we lose lives, so don't leave one bare.",
11:"The southern hub pulls enemies from the top and the right. Find the stretch where both routes are in reach.",
13:"Poison towers are online. The central nexus pulls three short routes together, so every tower counts.",
14:"Deadlock has two long approaches to the eastern archives. Use the length, Conductor.",
16:"New protocols: Harriers in the air, Commanders on the ground. Take the Commanders first.",
17:"Wardens shield their neighbours. Break the Warden and the line behind it goes soft.",
18:"The brood is surging. Swarms and spawners, so splash towers earn their keep today.",
19:"Menders heal whatever walks beside them. A Rail Cannon can end that conversation early.",
20:"This one is about attrition, Conductor. Every leak costs more than the last.",
21:"Carriers are slow, armored flyers that launch escorts. Meet them early with anti-air.",
23:"Ground forces only, but lots of them. Keep your lines clean and your upgrades steady.",
24:"Heavy armor all day. Beam Cannons ramp up on a single target, which is exactly what we need.",
25:"The links are corroding under our feet. Disruptors strip shields, so put one where the shielded ones walk.",
26:"Relays boost the units around them. Priority target, Conductor, before they link up.",
27:"Siege lines from the air and the ground. Watch both layers.",
28:"Shades blink forward along the path. Layer the route so a blink never skips the whole defense.",
29:"Air supremacy. Nearly everything out there flies, so this is a test of anti-air.",
30:"TITAN-X is close. I can feel the ground shaking in the data.",
31:"Open ground with long sight lines. Your Rail Cannons will love it here.",
32:"Gravity Wells are online. Their singularities pierce and slow, so aim them down the longest lane.",
33:"The phase drift is calm for now. Use the quiet to build the defense you want.",
34:"Phantoms slip out of phase. Fast-firing towers catch them the moment they're solid.",
35:"Mirages project decoys. Chain and splash damage find the real one.",
36:"The net is decaying at the edges. Prisms can sharpen whatever fires through them.",
37:"Fortified waves ahead: tanks, shields and Wardens. Patience and heavy hitters.",
38:"Corruptors disable the towers they pass. Hit them from outside their reach.",
39:"Night circuit. Quiet lanes, loud waves. Let's keep it that way.",
40:"Leeches drain the towers they pass. Burst them before they reach your kill zone.",
41:"A slow burn, Conductor. The pressure builds wave by wave, so build for the end.",
42:"A shield wall in the sky. Bulwarks protect what flies behind them.",
43:"Mixed signals everywhere. I can't tell which faction leads next, and that worries me.",
44:"Hives keep spawning as they fly. Kill them early and keep splash ready.",
46:"Bombers drop payloads that knock towers offline. Tempo Relays are online to keep your rhythm.",
47:"Iron rain from above. Stack your anti-air where the flyers cross.",
48:"Interdiction: air and ground together. Don't let either layer slip through.",
49:"Crosscurrents pull waves from every side. Think about where they meet.",
50:"Halfway through the long campaign, Conductor. Look how far we've come.",
51:"Deep static. I can't see as far ahead as I'd like. Build for surprises.",
53:"Low tide. The waves pull back before they crash, so use the lull.",
54:"You have the full orchestra now. Every tower, every ability. Let's hear it.",
55:"STORM-WING is in the air. I can hear the wind in the signal.",
56:"A flak curtain of flyers. Spread your anti-air so nothing slips through a gap.",
57:"Ghost notes: enemies you hear before you see. Keep watching the edges.",
58:"Something is draining the grid. Hold on, Conductor. We can't lose this one.",
59:"The last line before the void. Few towers, well placed, will carry us.",
62:"The undertow pulls at every lane. Let the currents bring them to you.",
63:"The sky is breaking open. Bring everything that can shoot up.",
64:"Wear and tear. Every tower has been through a lot. So have we.",
65:"DREAD-SWARM is forming. I've never seen so many signals move as one.",
67:"Phase lock. The shadows hold their shape here, and that's our chance.",
68:"A phase net in the sky. Mirages and harriers, woven together.",
69:"The grindstone. We've sharpened everything on it. One more turn.",
70:"High water. The waves rise higher than ever, but so do we.",
71:"Convergence begins. Every faction is in the signal now.",
72:"Sabotage. They'll try to turn our own rhythm against us.",
73:"The siege is here. Hold every lane, Conductor.",
74:"Crossfire from every direction. One more stage before the source.",
}

bosses = [
("boss_helix7","helix7","HELIX-7",15,13,12,
 "HELIX-7 is here, Conductor. It splits when it's hurt, so keep damage on every copy.",
 "HELIX-7 is gone. I feel lighter already, but I don't think it was alone."),
("boss_titanx","titanx","TITAN-X",30,10,5,
 "TITAN-X! Its armor is enormous and its slam can stagger our towers. Hit it with everything.",
 "TITAN-X has fallen. The ground is quiet again. Well conducted."),
("boss_nexusprime","nexusprime","NEXUS-PRIME",45,10,12,
 "NEXUS-PRIME is adapting to us as we fight. Switch your targets and keep it guessing.",
 "NEXUS-PRIME is offline. It learned so much, and still it couldn't learn you."),
("boss_stormwing","stormwing","STORM-WING",55,13,5,
 "STORM-WING dives at the core from the air. Every anti-air tower you have, on it now.",
 "STORM-WING is down. The sky is ours again, Conductor."),
("boss_voidkeeper","voidkeeper","VOID-KEEPER",60,9,11,
 "VOID-KEEPER erodes everything it touches. Don't let it reach the core.",
 "VOID-KEEPER is gone. The silence it left behind feels almost sad."),
("boss_dreadswarm","dreadswarm","DREAD-SWARM",65,10,12,
 "DREAD-SWARM is a thousand signals pretending to be one. Splash and chain, Conductor.",
 "DREAD-SWARM scattered. Every last fragment of it. We did it."),
("boss_omegacore","omegacore","OMEGA-CORE",75,9,3,
 "OMEGA-CORE. The source of everything. This is the song we came to finish.",
 "OMEGA-CORE is silent. The signal is ours, Conductor. It's finally ours."),
]

phases = [(1,"omega_phase_1",1,"OMEGA-CORE: PHASE SHIFT","It's changing its phase! The routes are rewriting themselves, so watch where the enemies go next."),
          (2,"omega_phase_2",16,"OMEGA-CORE: FINAL PHASE","This is its final phase, Conductor. Everything it has left is coming at us.")]

defeats = [(0,"defeat_early",0,10,"DEFEAT: SIGNAL LOST","The signal is lost, Conductor. We can try again. I know where we went wrong."),
           (45,"defeat_late",45,11,"DEFEAT: SIGNAL INTERRUPTED","The signal broke, but it isn't gone. Rest, then we go again, together.")]

crescendo = [
("crescendo_cycle_0",13,"CRESCENDO: BEGINS","It's invulnerable! Something is feeding it. Hold the lanes while I find the source."),
("crescendo_cycle_1",6,"CRESCENDO: CYCLE ONE","The first cycle is starting. Keep every tower firing, Conductor."),
("crescendo_cycle_2",10,"CRESCENDO: CYCLE TWO","It's pushing harder. Don't give it a single lane."),
("crescendo_cycle_3",9,"CRESCENDO: CYCLE THREE","The third cycle! I've never seen power like this."),
("crescendo_cycle_4",11,"CRESCENDO: LAST CYCLE","One cycle left. I'm running out of time, and so is it."),
("crescendo_choice_intro",12,"CRESCENDO: THE CHOICE","I can use the last Reprise to break it, Conductor, but it will cost me. Do you want me to try?"),
("crescendo_heal_yes_0",7,"CRESCENDO: MENDING","You trusted me. I'm mending the towers it broke."),
("crescendo_heal_yes_1",8,"CRESCENDO: RISING","It's working! Another wave of repairs is going out."),
("crescendo_heal_yes_2",8,"CRESCENDO: FULL VOICE","Everything I have, Conductor. Every tower, at full strength."),
("crescendo_heal_no_0",12,"CRESCENDO: HOLDING","All right. We'll do it your way. I'll mend what I can."),
("crescendo_heal_no_1",16,"CRESCENDO: STANDING","Still standing. Still fighting. Keep the rhythm."),
("crescendo_heal_no_2",16,"CRESCENDO: RESOLVE","No shortcuts. Just us and the song."),
("crescendo_break_yes",8,"CRESCENDO: BREAK","Now! I'm pulling the whole field back to the moment before it rose."),
("crescendo_break_no",12,"CRESCENDO: LONG WAY","We did it the long way, Conductor. And it's breaking anyway."),
]

reprise = [
("reprise_surprise",8,2,"REPRISE: SURPRISE","Flyers?! They're ignoring the routes completely. That wasn't in any of my models."),
("reprise_brace",8,16,"REPRISE: BRACE","Brace yourself, Conductor. If they break through, I have one trick left."),
("reprise_explain",8,1,"REPRISE: EXPLAINED","This is Reprise. I can rewind the field a few seconds and let you play it again. Use it well."),
("reprise_warning",8,13,"REPRISE: WARNING","Every rewind leaves a mark. Towers can come back a little corrupted, so don't lean on it too often."),
("reprise_activate_0",0,14,"REPRISE: REWIND","Rewinding. Take a breath, Conductor, and play it again."),
("reprise_activate_1",0,14,"REPRISE: AGAIN","Back a few seconds. You know what's coming this time."),
("reprise_activate_2",0,14,"REPRISE: ECHO","The field remembers. Let's give it a better ending."),
("reprise_activate_3",0,14,"REPRISE: ONE MORE TIME","One more time, from the top of the phrase."),
("reprise_last",0,13,"REPRISE: LAST USE","That's the last rewind I have. From here on, every move is final."),
]

overlays = [
("tutorial_postshowcase_welcome",1,1,"TUTORIAL: WELCOME BACK","Now you've seen a tower in action, Conductor. Let's build a defense of our own."),
("tutorial_welcome",1,7,"TUTORIAL: WELCOME","Welcome to the grid! Enemies follow the glowing route, and our job is to stop them before the core."),
("tutorial_select",1,1,"TUTORIAL: SELECT","Pick the Pulse tower from the sidebar with [PULSE_SELECT_INPUT]."),
("tutorial_place",1,1,"TUTORIAL: PLACE","Now [PLACE_ACTION] beside the route to build it. Close to a bend covers more road."),
("tutorial_combat",1,1,"TUTORIAL: COMBAT","Your tower fires on its own at anything in range. Watch it work."),
("tutorial_clicktower",1,7,"TUTORIAL: INSPECT","[TOWER_SELECT_ACTION] on your tower to see its stats and options."),
("tutorial_upgrade",1,1,"TUTORIAL: UPGRADE","Upgrades make a tower stronger. Press [UPGRADE_INPUT] while it's selected."),
("tutorial_placesecond",1,1,"TUTORIAL: SECOND TOWER","One tower won't hold forever. Place a second one further along the route."),
("tutorial_placesecond_postshowcase",1,1,"TUTORIAL: SECOND TOWER","Let's add another. [PLACE_ACTION] where it can cover the first tower's blind spot."),
("tutorial_drag_intro",1,1,"TUTORIAL: GROUPS","You can command several towers at once. [DRAG_SELECT_INPUT] to select a group."),
("tutorial_drag_instruct",1,1,"TUTORIAL: SELECT A GROUP","[DRAG_SELECT_INPUT] across both towers to select them together."),
("tutorial_multi_done",1,7,"TUTORIAL: GROUP READY","Perfect! Whatever you order now applies to the whole group."),
("tutorial_earlywave",1,1,"TUTORIAL: EARLY WAVES","Feeling confident? Call the next wave early with [EARLY_WAVE_INPUT] for a bonus."),
("tutorial_wave_done",1,7,"TUTORIAL: WAVE CLEAR","Wave cleared! Every wave pays out currency for more towers."),
("tutorial_auto",1,1,"TUTORIAL: AUTO SEND","Waves also start on their own when the timer runs out, so keep building between them."),
("tutorial_speed",1,1,"TUTORIAL: SPEED","You can speed the battle up or slow it down with [SPEED_CONTROL_INPUT]."),
("tutorial_freeplay",1,7,"TUTORIAL: FREE PLAY","That's everything, Conductor. The rest of the grid is yours."),
("upgrade_tut_tower_skills",2,7,"UPGRADE TUTORIAL: TOWER SKILLS","Towers earn skills between stages. Open a tower's tree in the hub and spend your points."),
("upgrade_tut_hero_skills",3,7,"UPGRADE TUTORIAL: HERO SKILLS","Your doctrine grows too. Hero skills unlock new tricks for the hero on the field."),
("upgrade_tut_tower_buffs",4,1,"UPGRADE TUTORIAL: TOWER BUFFS","Star upgrades raise every tower of a kind. They stay with you from stage to stage."),
("upgrade_tut_aria_abilities",5,16,"UPGRADE TUTORIAL: ARIA ABILITIES","My abilities can join the fight now. Equip them in the hub and call on me in combat."),
("upgrade_tut_mastery_perks",6,15,"UPGRADE TUTORIAL: MASTERY PERKS","Master a stage and you earn perks that bend the rules in your favor."),
("missile_tutorial_intro",8,16,"MISSILE TUTORIAL: AIR DEFENSE","Flyers ignore the route. Missile Launchers only shoot at air, and they never miss a flyer they lock."),
("missile_tutorial_tip",8,15,"MISSILE TUTORIAL: PLACEMENT","Put Missile Launchers near the core, where every flyer has to pass."),
("hs_aria_hello",0,0,"ARIA HELLO","Hi! I'm ARIA. Before we start, let me show you the doctrines I can fight with."),
("hs_intro",0,4,"HERO SHOWCASE: DOCTRINES","Each hero is a combat doctrine: a way of playing the battle. Watch them, then choose one."),
("hs_overture",0,16,"HERO SHOWCASE: OVERTURE","Overture opens the fight. She hits hard and sets the tempo for every tower near her."),
("hs_adagio",0,1,"HERO SHOWCASE: ADAGIO","Adagio slows the world down. Enemies near her crawl while your towers catch up."),
("hs_staccato",0,15,"HERO SHOWCASE: STACCATO","Staccato is precision. Short, sharp, deadly shots at whatever matters most."),
("hs_crescendo",0,7,"HERO SHOWCASE: CRESCENDO","Crescendo builds. The longer the fight runs, the stronger every tower around her gets."),
("hs_cacophony",0,8,"HERO SHOWCASE: CACOPHONY","Cacophony is chaos on purpose. Noise that tears through crowds of enemies."),
("hs_tutorial_offer",0,1,"HERO SHOWCASE: TRAINING","Want a short lesson with your new doctrine? You can find it in the training tab any time."),
("first_flyer_onboarding",0,16,"THREAT ALERT: FLYERS","Flyers incoming! They ignore the route, so only towers that can hit air will stop them."),
("first_flyer_onboarding_locked",0,16,"THREAT ALERT: FLYERS","Flyers incoming, and we don't have anti-air yet! Hold them with what can reach and protect the core."),
("omega_splice",75,10,"OMEGA-CORE: PATH SPLICE","It's splicing the routes together! Enemies are jumping lanes."),
("omega_merge",75,10,"OMEGA-CORE: PATH MERGE","The paths are merging into one. Everything is coming down a single lane."),
("omega_fracture",75,10,"OMEGA-CORE: PATH FRACTURE","The route just fractured into pieces. Watch every new branch."),
("boss_dreadswarm_found",65,16,"DREAD-SWARM: FOUND","There it is. The heart of the swarm. Focus everything on it."),
("boss_dreadswarm_reform",65,13,"DREAD-SWARM: REFORM","It's pulling its fragments back together. Break them before they merge."),
("boss_dreadswarm_cascade",65,10,"DREAD-SWARM: CASCADE","A cascade! It's releasing everything at once."),
("boss_stormwing_coredive",55,10,"STORM-WING: CORE DIVE","It's diving straight at the core! All anti-air, now!"),
("boss_voidkeeper_erosion",60,6,"VOID-KEEPER: EROSION","Our towers are eroding near it. Keep it moving, keep it away from them."),
("boss_voidkeeper_displace",60,9,"VOID-KEEPER: DISPLACE","It just moved our towers! Check your lines, Conductor."),
("boss_nexusprime_zizidu",45,10,"NEXUS-PRIME: ZIZIDU","It's rewriting itself mid-fight. Whatever worked a moment ago, change it."),
("boss_titanx_slam",30,13,"TITAN-X: SLAM","That slam stunned our towers. They'll recover, but it will slam again."),
("boss_helix7_mitosis_1",15,13,"HELIX-7: MITOSIS","It split in two! Each half is weaker, but there are more of them."),
("boss_helix7_mitosis_2",15,10,"HELIX-7: MITOSIS","It's splitting again. Keep your damage spread across every copy."),
("boss_helix7_mitosis_3",15,16,"HELIX-7: MITOSIS","The last split. Finish every fragment, Conductor!"),
]

music = [
"A bright synth pulse that feels like the first morning on the grid.",
"Driving bass and neon arpeggios for long, winding circuits.",
"A restless loop of data chimes, tangled and turning like a maze.",
"Heavy drums and steel pads for holding the line under pressure.",
"Two melodies chasing each other from opposite sides of the mix.",
"Warm, steady chords under a firewall of crackling percussion.",
"Three rising themes that climb apart and finally meet in one chorus.",
"A dark, wide soundscape for the moment everything converges.",
"Flowing pads and a steady beat, calm as a quiet data stream.",
"A forked melody that splits in two and rejoins across every bar.",
"Choppy rhythms and bursts of noise, like packets in a storm.",
"A marathon groove that keeps climbing without ever resting.",
"Glitchy textures and a soft lead searching for a lost signal.",
"Slow, heavy chords locked in a long and tense standstill.",
"An uneasy theme that grows louder as something approaches.",
"A soaring, defiant anthem for the last stand against the source.",
"A gentle piano reprise, for the quiet after the signal is saved.",
]

def cstr(s):
    return json.dumps(s, ensure_ascii=False)

out = []
w = out.append
w('// Authored ARIA copy: stage briefings and intros, boss lines, crescendo,')
w('// Reprise and overlay transmissions, the standalone records and the music')
w('// track lines. Generated by tools/copygen/narrative_copy.py; edit that and regenerate.')
w('#include "internal/data/levels_startup.hpp"')
w('#include "internal/data/narrative.hpp"')
w('')
w('namespace hw::data {')
w('')
w('namespace {')
w('')
w('using T = TransmissionType;')
w('using E = AriaEmotion;')
w('')
w('Transmission tx(const char* id, T type, int64_t stage, const char* label, const char* text, int64_t emotion) {')
w('    return Transmission{id, type, stage, label, text, static_cast<E>(emotion)};')
w('}')
w('')
w('}  // namespace')
w('')
w('void initTransmissions() {')
w('    auto& t = narrativeTables();')
for s,(em,body) in sorted(briefings.items()):
    w(f'    t.briefings[{s}] = tx("briefing_{s}", T::Briefing, {s}, {cstr("STAGE %d: %s" % (s, names[s]))},\n                          {cstr(body)}, {em});')
for s,body in sorted(intros.items()):
    em = intro_emotions[s]
    w(f'    t.intros[{s}] = tx("intro_{s}", T::Intro, {s}, {cstr("STAGE %d: %s" % (s, names[s]))},\n                       {cstr(body)}, {em});')
for key,short,name,stage,ie,de,itext,dtext in bosses:
    w(f'    t.bossIntros["{key}"] = tx("boss_intro_{short}", T::BossIntro, {stage}, {cstr("BOSS: "+name)},\n                               {cstr(itext)}, {ie});')
    w(f'    t.bossDefeats["{key}"] = tx("boss_defeat_{short}", T::BossDefeat, {stage}, {cstr("BOSS DEFEATED: "+name)},\n                                {cstr(dtext)}, {de});')
for k,id_,em,label,body in phases:
    w(f'    t.phases[{k}] = tx("{id_}", T::BossPhase, 75, {cstr(label)}, {cstr(body)}, {em});')
for k,id_,stage,em,label,body in defeats:
    w(f'    t.defeats[{k}] = tx("{id_}", T::Defeat, {stage}, {cstr(label)}, {cstr(body)}, {em});')
for id_,em,label,body in crescendo:
    w(f'    t.crescendo["{id_}"] = tx("{id_}", T::Crescendo, 75, {cstr(label)}, {cstr(body)}, {em});')
for id_,stage,em,label,body in reprise:
    w(f'    t.reprise["{id_}"] = tx("{id_}", T::Reprise, {stage}, {cstr(label)}, {cstr(body)}, {em});')
w('}')
w('')
w('void initOverlayTransmissions() {')
w('    auto& t = narrativeTables();')
for id_,stage,em,label,body in overlays:
    w(f'    t.overlays["{id_}"] = tx("{id_}", T::Overlay, {stage}, {cstr(label)},\n                             {cstr(body)}, {em});')
w('}')
w('')
w('void initMusicDescriptions() {')
w('    auto& t = narrativeTables();')
for i,m in enumerate(music):
    w(f'    t.music[{i+1}] = {cstr(m)};')
w('}')
w('')
w('const Transmission& Victory75() {')
w('    static const Transmission t = tx("victory_75", T::Victory, 75, "VICTORY: SIGNAL STABLE",')
w('        "The signal is stable, Conductor. For the first time since I woke up, the grid is quiet.\\n\\nThank you for playing it with me.", 8);')
w('    return t;')
w('}')
w('')
w('const Transmission& UpgradesTabIntro() {')
w('    static const Transmission t = tx("upgrades_tab_intro", T::Briefing, 0, "UPGRADES: ARIA PROTOCOL ACCESS",')
w('        "This is where I keep my protocols, Conductor. Spend stars here and every tower you build gets a little better.", 4);')
w('    return t;')
w('}')
w('')
w('const Transmission& AriaAbilityFirstUnlock() {')
w('    static const Transmission t = tx("aria_ability_first_unlock", T::Briefing, 0, "ARIA: FIRST ABILITY ONLINE",')
w('        "My first ability is online! Equip it to a slot and I can step into the fight when you call.", 7);')
w('    return t;')
w('}')
w('')
w('}  // namespace hw::data')
sys.stdout.write("\n".join(out) + "\n")
assert len(intros)==66 and len(overlays)==48 and len(music)==17 and len(crescendo)==14 and len(reprise)==9
