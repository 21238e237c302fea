/*
 * Builds the table of twelve cooperative operations and answers lookups on it. The first four are
 * written out in full by one builder function each, while operations 5 to 12 come from rows of
 * text that coopMissionStub turns into shorter definitions. initCoopMissions puts them all into
 * one static table in ID order, and GetCoopMission depends on that order because it finds an
 * operation at index ID - 1. Until that has run, the mission lookups find nothing; the XP,
 * next-operation and path-number functions are plain arithmetic and work at any time.
 */
#include <initializer_list>

#include "internal/core/format.hpp"
#include "internal/data/coop.hpp"
#include "internal/data/coop_startup.hpp"

namespace hw::data {

namespace {

// Has to equal the number of rows that initCoopMissions adds, four full operations and eight
// stubs. NextCoopOperation and CoopOperationBaseXP trust this number without looking at the table.
constexpr CoopOperationID coopOperationCount = 12;

// The table is a local static, so it is constructed on first use and does not depend on the order
// in which other global objects are initialised. It starts empty and is filled by
// initCoopMissions.
std::vector<CoopMissionDef>& missionTable() {
    static std::vector<CoopMissionDef> t;
    return t;
}

PathPoint pt(double x, double y) { return PathPoint{.X = x, .Y = y}; }

// Points are listed in travel order. In the levels below, each route ends exactly on the level's
// CorePosition, so moving a core means changing the last point of every route too.
EnemyPath route(std::initializer_list<PathPoint> points) { return EnemyPath{.Points = points}; }

// Kind says which kind of event fires the trigger, and only the field belonging to that kind is
// given a real value by these three helpers.
CoopPhaseTrigger atStart() { return CoopPhaseTrigger{.Kind = "operation_start", .ObjectiveID = {}}; }
// The number is the one waveList assigns, counted from 1. Adding or removing a row in a wave list
// therefore shifts what the triggers refer to.
CoopPhaseTrigger afterWave(int64_t wave) {
    return CoopPhaseTrigger{.Kind = "wave_complete", .Wave = wave, .ObjectiveID = {}};
}
// The ID has to match an entry in the same mission's Objectives. It is a plain string, so a
// misspelling compiles.
CoopPhaseTrigger onObjective(std::string_view id) {
    return CoopPhaseTrigger{.Kind = "objective_complete", .ObjectiveID = std::string(id)};
}

// Waves are numbered from 1 in list order.
std::vector<WaveDef> waveList(std::initializer_list<std::pair<int64_t, std::vector<WaveSpawn>>> rows) {
    std::vector<WaveDef> waves;
    waves.reserve(rows.size());
    for (const auto& [bonus, spawns] : rows) {
        // The size is read before the new wave is added, so the first row gets 0 + 1 = 1. The
        // first member of each pair is the bonus paid for that wave.
        waves.push_back(WaveDef{.Number = int64_t(waves.size()) + 1, .Spawns = spawns, .BonusCurrency = bonus});
    }
    return waves;
}

// Padded to two digits: operation 4 gives coop_op04_briefing and operation 12 gives
// coop_op12_briefing.
std::string briefingID(CoopOperationID id) { return Sprintf("coop_op%02d_briefing", id); }
std::string outroID(CoopOperationID id) { return Sprintf("coop_op%02d_outro", id); }

// Both payouts grow linearly with the ID: operation 1 gives 1000 XP and 25 * 1 + 100 = 125
// currency, and operation 12 gives 3750 XP and 400 currency. The token is unique per operation
// because it contains the ID.
CoopRewardDef rewardFor(CoopOperationID id) {
    return CoopRewardDef{
        .BaseXP = CoopOperationBaseXP(id), .Currency = 25 * id + 100, .FirstClearToken = Sprintf("coop_op%02d_clear", id)};
}

// The fields every authored operation shares.
CoopMissionDef authoredBase(CoopOperationID id, int64_t act, std::string_view name) {
    // Fields not set here are left for the calling builder. Waves, difficulty rows and medals are
    // added later still for operations 1 to 3.
    CoopMissionDef m;
    m.Version = 1;
    m.ID = id;
    m.Ordinal = id;
    m.Act = act;
    m.Name = name;
    m.BriefingID = briefingID(id);
    m.OutroID = outroID(id);
    // Set only on this path; coopMissionStub leaves the flag at its default, which is how the two
    // sorts of operation can be told apart.
    m.FullyAuthored = true;
    m.Rewards = rewardFor(id);
    m.Checkpoint = "none";
    return m;
}

// Ties the suite to its own hero so that a mission can't pair them wrongly. The kits below name
// three towers each, all from the suite's rank-one roster, which fits the three slots available at
// rank 1.
CoopQuickKit overtureKit(std::vector<TowerID> towers, std::vector<ARIAAbilityType> aria) {
    return CoopQuickKit{.SuiteID = "overture", .HeroID = "hero_overture", .Towers = std::move(towers), .ARIA = std::move(aria)};
}

// The Adagio counterpart, used as the second kit in each mission and so offered to seat 1.
CoopQuickKit adagioKit(std::vector<TowerID> towers, std::vector<ARIAAbilityType> aria) {
    return CoopQuickKit{.SuiteID = "adagio", .HeroID = "hero_adagio", .Towers = std::move(towers), .ARIA = std::move(aria)};
}

// Copies the text arguments into owned strings, so the result does not depend on the lifetime of
// what was passed in.
CoopMissionReserve reserve(std::string_view id, std::string_view tower, std::vector<CoopCapability> caps,
                           std::string_view label) {
    return CoopMissionReserve{
        .ID = std::string(id), .TowerID = std::string(tower), .Capabilities = std::move(caps), .Label = std::string(label)};
}

CoopResonanceDef resonance(bool unison, int64_t handoff, int64_t requestWindow, int64_t unisonTicks) {
    // Only the four arguments differ between operations; the meter size, damage share and tag
    // duration are common to all. The 1000 in EqualDamageMinimumBPS is in basis points, so it
    // means 10 percent. Against a meter of 1000, a Handoff value of 125 is one eighth.
    return CoopResonanceDef{.Enabled = true,
                            .UnisonEnabled = unison,
                            .MeterMax = 1000,
                            .HandoffValue = handoff,
                            .EqualDamageMinimumBPS = 1000,
                            .SetupTagDurationTicks = 480,
                            .RequestWindowTicks = requestWindow,
                            .UnisonDurationTicks = unisonTicks};
}

// Listed first among the objectives of all four full operations, so its ID and wording stay the
// same in each.
const CoopObjectiveDef defendCore{"defend_core", "defend", "Keep the shared core online.", 1, true};

// Short names for the enumerators, to keep the kit lines below readable.
constexpr auto fortissimo = ARIAAbilityType::Fortissimo;
constexpr auto sforzando = ARIAAbilityType::Sforzando;
constexpr auto daCapo = ARIAAbilityType::DaCapo;
constexpr auto dissonance = ARIAAbilityType::Dissonance;

// Operation 1 without its waves, difficulty rows and medals.
CoopMissionDef coopOpenChannelMission() {
    CoopMissionDef m = authoredBase(1, 1, "Open Channel");
    m.Description = "Two independent defenses learn to cover one shared signal.";
    m.CooperativeLesson = "Separate ownership, two heroes, contextual pings, and both-ready waves.";
    m.Climax = "Cover the partner's lane through the shared center.";
    m.Scope = "M";
    m.LayoutID = "coop_open_channel_v1";
    // The two routes mirror each other about y = 540: 250 pairs with 830 and 400 with 680, each
    // pair adding up to 1080. Changing one route without the other gives the seats unequal lanes.
    m.Level = LevelDef{
        .ID = 1,
        .Name = "Open Channel",
        .Description = "Two broad outer lanes converge on one shared core.",
        .Paths = {route({pt(320, 250), pt(700, 250), pt(980, 400), pt(1260, 400), pt(1500, 540), pt(1780, 540)}),
                  route({pt(320, 830), pt(700, 830), pt(980, 680), pt(1260, 680), pt(1500, 540), pt(1780, 540)})},
        .CorePosition = pt(1780, 540),
        .CorePositions = {},
        .StartingCurrency = 700,
        .StartingLives = 20,
        .DifficultyMult = 1,
        .Hazards = {},
    };
    // One purse per seat. They add up to the level's own StartingCurrency, 350 + 350 = 700, and
    // the later operations keep the same relation, so both places change together.
    m.StartingCurrency = {350, 350};
    // Each row gives the ID, the owning seat, then x, y, width and height. Seat -1 marks ground
    // that belongs to neither player. The home zones are mirrored like the routes: y 80 to 470 for
    // seat 0 and 610 to 1000 for seat 1.
    m.BuildZones = {
        {"seat0_home", 0, 360, 80, 900, 390},
        {"seat1_home", 1, 360, 610, 900, 390},
        {"shared_center", -1, 900, 440, 420, 200},
    };
    m.Objectives = {
        defendCore,
        {"cross_cover", "cover_partner", "Damage the final elite from both networks.", 1, false},
    };
    // The phases form a chain: each starts on the trigger that ends the one before, at waves 3 and
    // 7, and the last ends on an objective. The role pair is in seat order, so setup and finisher
    // change hands between the second and third phase.
    m.Phases = {
        {"home_channels", "Separate Channels", "Build in your patterned home sector.", atStart(), afterWave(3),
         {"defender", "defender"}, {"owner_build_zones", "both_ready_wave"}},
        {"relay_exchange", "Cross Traffic", "Use a contextual ping and cover the packet entering your sector.",
         afterWave(3), afterWave(7), {"setup", "finisher"}, {"context_pings", "role_swap"}},
        {"shared_elite", "Open Center", "Both networks damage the elite in the neutral center.", afterWave(7),
         onObjective("cross_cover"), {"finisher", "setup"}, {"handoff"}},
    };
    // The last field names the partner object, and the two relays name each other, so renaming one
    // means editing both rows. Each relay stands on a bend of its own seat's route.
    m.Interactables = {
        {"relay_top", "relay", 0, pt(980, 400), 70, 1, "relay_bottom"},
        {"relay_bottom", "relay", 1, pt(980, 680), 70, 1, "relay_top"},
        {"shared_core", "objective_core", -1, pt(1780, 540), 80, 0, ""},
    };
    // Covers every rule that a phase above names. A rule added to a phase has to be added here as
    // well.
    m.Rules = {"owner_build_zones", "both_ready_wave", "context_pings", "role_swap", "handoff"};
    // Seat 0 comes first and seat 1 second, as in the other per-seat pairs.
    m.RecommendedKits = {overtureKit({"pulse", "drone", "tempo"}, {fortissimo}),
                         adagioKit({"beam", "slowing", "missile"}, {dissonance})};
    // One list per seat. The element type is deduced from the reserve inside the braces, so each
    // seat gets a list of one.
    m.MissionReserves = {std::vector{reserve("op01_air_reserve", "missile", {"air"}, "Air Intercept")},
                         std::vector{reserve("op01_armor_reserve", "disruptor", {"armor", "control"}, "Armor Break")}};
    // Unison is off in this operation, and both of its time values are therefore zero.
    m.Resonance = resonance(false, 125, 0, 0);
    return m;
}

std::vector<WaveDef> coopOpenChannelWaves() {
    // Eight waves. The phase triggers after waves 3 and 7 count these rows, leaving the boss row,
    // wave 8, alone in the last phase. Inserting a row means adjusting those triggers.
    return waveList({
        {40, {{"basic", 8, 1.1, 0}}},
        {45, {{"basic", 10, 0.9, 0}, {"fast", 4, 0.7, 4}}},
        {50, {{"tank", 3, 2.5, 0}, {"basic", 8, 0.8, 3}}},
        {55, {{"flying", 5, 1.8, 0}, {"fast", 8, 0.55, 3}}},
        {60, {{"shielded", 4, 2, 0}, {"swarm", 18, 0.28, 4}}},
        {70, {{"tank", 5, 1.8, 0}, {"flying", 6, 1.5, 4}}},
        {80, {{"commander", 2, 4, 0}, {"basic", 18, 0.5, 2}}},
        {110, {{"shielded", 2, 2.5, 0}, {"boss", 1, 1, 5}}},
    });
}

// Operation 2 without its waves, difficulty rows and medals.
CoopMissionDef coopRelayRaceMission() {
    CoopMissionDef m = authoredBase(2, 1, "Relay Race");
    m.Description = "Enemy packets cross alternating owner sectors and carry their strongest setup forward.";
    m.CooperativeLesson = "Handoffs, setup attribution, and equal team economy.";
    m.Climax = "Strip the convoy escort, then let the partner execute the payload.";
    m.Scope = "M";
    m.LayoutID = "coop_relay_race_v1";
    // Both routes share the stretch from (760, 540) to (1110, 540), which lies inside seat 1's
    // middle zone, then part again and meet at the core.
    m.Level = LevelDef{
        .ID = 2,
        .Name = "Relay Race",
        .Description = "Two signal routes alternate A-B-A and B-A-B sectors.",
        .Paths = {route({pt(320, 250), pt(650, 250), pt(760, 540), pt(1110, 540), pt(1240, 300), pt(1550, 300),
                         pt(1780, 540)}),
                  route({pt(320, 830), pt(650, 830), pt(760, 540), pt(1110, 540), pt(1240, 780), pt(1550, 780),
                         pt(1780, 540)})},
        .CorePosition = pt(1780, 540),
        .CorePositions = {},
        .StartingCurrency = 800,
        .StartingLives = 20,
        .DifficultyMult = 1.05,
        .Hazards = {},
    };
    m.StartingCurrency = {400, 400};
    m.BuildZones = {
        {"seat0_outer", 0, 340, 100, 410, 880},   {"seat1_middle", 1, 760, 220, 360, 640},
        {"seat0_finish", 0, 1230, 100, 420, 390}, {"seat1_finish", 1, 1230, 590, 420, 390},
        {"emergency_pad", -1, 1080, 430, 180, 220},
    };
    // The Handoff target is 4 because two players each owe one setup and one finish. The duet
    // medal set in initCoopMissions uses the same 4.
    m.Objectives = {
        defendCore,
        {"two_way_handoffs", "handoffs", "Each player completes at least one setup and one finish Handoff.", 4, false},
        {"convoy", "cover_partner", "Strip the escort and execute the payload across the ownership boundary.", 1, true},
    };
    // The roles reverse after wave 4 and again after wave 9, so each seat plays both parts before
    // the convoy arrives in wave 10.
    m.Phases = {
        {"a_to_b", "Pass the Signal", "Set up targets that leave your sector; finish the partner's setup.", atStart(),
         afterWave(4), {"setup", "finisher"}, {"handoff"}},
        {"b_to_a", "Return the Signal", "Roles reverse: the previous finisher now creates the setup.", afterWave(4),
         afterWave(9), {"finisher", "setup"}, {"handoff", "role_swap"}},
        {"convoy", "Relay Convoy", "Strip or control the escort, then hand the payload to the partner network.",
         afterWave(9), onObjective("convoy"), {"setup", "finisher"}, {"handoff", "boss_job"}},
    };
    // The transfer pad sits at the centre of the emergency_pad build zone: 1080 + 180 / 2 = 1170
    // and 430 + 220 / 2 = 540. Move the two together.
    m.Interactables = {
        {"relay_a", "relay", 0, pt(650, 250), 75, 0, "relay_b"},
        {"relay_b", "relay", 1, pt(1110, 540), 75, 0, "relay_a"},
        {"emergency_pad", "transfer_pad", -1, pt(1170, 540), 85, 1, ""},
        {"shared_core", "objective_core", -1, pt(1780, 540), 80, 0, ""},
    };
    m.Rules = {"owner_build_zones", "both_ready_wave", "context_pings", "handoff", "role_swap", "boss_job"};
    m.RecommendedKits = {overtureKit({"pulse", "drone", "sentinel"}, {fortissimo, sforzando}),
                         adagioKit({"slowing", "beam", "gravity"}, {daCapo, dissonance})};
    m.MissionReserves = {
        std::vector{reserve("op02_control_reserve", "slowing", {"control"}, "Convoy Control")},
        std::vector{reserve("op02_break_reserve", "disruptor", {"armor", "boss_break"}, "Escort Break")}};
    // Each name joins the two abilities of one recommended kit: Da Capo with Dissonance for
    // Adagio, Fortissimo with Sforzando for Overture.
    m.AllowedDuets = {"da_capo_dissonance", "fortissimo_sforzando"};
    m.Resonance = resonance(false, 140, 0, 0);
    m.BossRemixID = "coop_relay_convoy_v1";
    return m;
}

std::vector<WaveDef> coopRelayRaceWaves() {
    // Ten waves, with the convoy as the last. The final phase starts after wave 9, so the length
    // of this list and that trigger depend on each other.
    return waveList({
        {45, {{"basic", 12, 0.8, 0}}},
        {50, {{"fast", 10, 0.5, 0}, {"basic", 8, 0.75, 3}}},
        {55, {{"tank", 4, 2, 0}, {"basic", 10, 0.7, 3}}},
        {60, {{"shielded", 5, 1.7, 0}, {"swarm", 20, 0.25, 4}}},
        {70, {{"warden", 2, 4, 0}, {"basic", 16, 0.5, 2}}},
        {75, {{"flying", 7, 1.4, 0}, {"fast", 14, 0.4, 4}}},
        {80, {{"mender", 3, 3, 0}, {"tank", 5, 1.7, 2}}},
        {90, {{"shielded", 7, 1.4, 0}, {"swarm", 25, 0.22, 5}}},
        {100, {{"commander", 2, 3.5, 0}, {"warden", 2, 3.5, 2}, {"fast", 18, 0.35, 4}}},
        {140, {{"warden", 2, 3, 0}, {"tank", 8, 1.4, 2}, {"boss", 1, 1, 8}}},
    });
}

// Operation 3 without its waves, difficulty rows and medals.
CoopMissionDef coopCrossfadeMission() {
    CoopMissionDef m = authoredBase(3, 1, "Crossfade");
    m.Description = "Mirrored routes overlap where cross-owner tower Links become the strongest part of the board.";
    m.CooperativeLesson = "Resonance Links, Unison proposals, and a synchronized boss finish.";
    m.Climax = "Defeat both HELIX-7 halves inside one recovery window.";
    m.Scope = "L";
    m.LayoutID = "coop_crossfade_v1";
    // The routes cross at (1120, 540), inside the shared duet_chamber zone, before parting again
    // towards the core.
    m.Level = LevelDef{
        .ID = 3,
        .Name = "Crossfade",
        .Description = "Mirrored routes overlap in a central duet chamber.",
        .Paths = {route({pt(320, 260), pt(700, 260), pt(920, 440), pt(1120, 540), pt(1400, 360), pt(1780, 540)}),
                  route({pt(320, 820), pt(700, 820), pt(920, 640), pt(1120, 540), pt(1400, 720), pt(1780, 540)})},
        .CorePosition = pt(1780, 540),
        .CorePositions = {},
        .StartingCurrency = 900,
        .StartingLives = 20,
        .DifficultyMult = 1.1,
        .Hazards = {},
    };
    m.StartingCurrency = {450, 450};
    // Two of the four zones belong to neither seat. They give both players common ground, which
    // the cross-owner Links of the first objective need.
    m.BuildZones = {
        {"seat0_mirror", 0, 360, 90, 760, 400},
        {"seat1_mirror", 1, 360, 590, 760, 400},
        {"duet_chamber", -1, 900, 390, 470, 300},
        {"crossfade_exit", -1, 1330, 250, 300, 580},
    };
    m.Objectives = {
        defendCore,
        {"build_links", "links", "Build at least two active cross-owner Resonance Links.", 2, false},
        {"teach_unison", "dual_consent", "Request and accept Unison during the safe pressure wave.", 1, false},
        {"helix_window", "boss_window", "Defeat both HELIX-7 halves inside one recovery window.", 1, true},
    };
    // The first two phases advance on objectives, not waves, so their length depends on the
    // players. The boss phase starts after wave 11 whatever the state of the Unison lesson, so
    // here the chain of triggers is not continuous.
    m.Phases = {
        {"link_geometry", "Braided Grid", "Preview and build two cross-owner Links in the duet chamber.", atStart(),
         onObjective("build_links"), {"defender", "defender"}, {"resonance_links"}},
        {"unison_lesson", "Same Window", "Fill Resonance, request Unison, and accept the exact proposal.",
         onObjective("build_links"), onObjective("teach_unison"), {"setup", "finisher"}, {"handoff", "unison"}},
        {"helix_twins", "Crossfade", "Bring both halves low, then finish them inside one recovery window.",
         afterWave(11), onObjective("helix_window"), {"finisher", "finisher"}, {"boss_job", "unison", "dual_consent"}},
    };
    // The two nodes mirror each other about y = 540 and both lie inside the duet_chamber zone.
    m.Interactables = {
        {"link_node_top", "relay", 0, pt(1030, 470), 80, 0, "link_node_bottom"},
        {"link_node_bottom", "relay", 1, pt(1030, 610), 80, 0, "link_node_top"},
        {"shared_core", "objective_core", -1, pt(1780, 540), 80, 0, ""},
    };
    m.Rules = {"owner_build_zones", "both_ready_wave", "context_pings", "handoff",
               "resonance_links",   "unison",          "boss_job",      "dual_consent"};
    m.RecommendedKits = {overtureKit({"pulse", "drone", "sentinel"}, {fortissimo, sforzando}),
                         adagioKit({"slowing", "beam", "gravity"}, {daCapo, dissonance})};
    m.MissionReserves = {
        std::vector{reserve("op03_beam_reserve", "beam", {"armor", "boss_break"}, "HELIX Focus")},
        std::vector{reserve("op03_slow_reserve", "slowing", {"control", "boss_break"}, "HELIX Control")}};
    m.AllowedDuets = {"da_capo_dissonance", "fortissimo_sforzando", "double_fermata", "reprise_echo"};
    // Here Unison is on, so the request window and the duration need real values: 600 and 480
    // ticks.
    m.Resonance = resonance(true, 125, 600, 480);
    m.BossRemixID = "coop_helix_twins_v1";
    return m;
}

std::vector<WaveDef> coopCrossfadeWaves() {
    // Twelve waves. The two boss_helix7 in the last row are the halves that the helix_window
    // objective wants defeated together, so their count is part of the objective. The boss phase
    // trigger expects this row to be wave 12.
    return waveList({
        {50, {{"basic", 14, 0.7, 0}}},
        {55, {{"fast", 12, 0.45, 0}, {"tank", 3, 2.2, 3}}},
        {60, {{"shielded", 5, 1.6, 0}, {"swarm", 22, 0.24, 4}}},
        {70, {{"flying", 8, 1.3, 0}, {"basic", 16, 0.5, 3}}},
        {75, {{"commander", 2, 3.5, 0}, {"tank", 6, 1.6, 2}}},
        {80, {{"warden", 3, 3, 0}, {"fast", 18, 0.35, 3}}},
        {90, {{"spawner", 4, 2, 0}, {"shielded", 6, 1.5, 4}}},
        {95, {{"flying", 10, 1.1, 0}, {"swarm", 30, 0.2, 4}}},
        {105, {{"mender", 3, 2.8, 0}, {"tank", 7, 1.4, 2}, {"fast", 16, 0.35, 5}}},
        {115, {{"shielded", 8, 1.3, 0}, {"commander", 3, 3, 3}}},
        {125, {{"tank", 9, 1.25, 0}, {"flying", 10, 1, 5}}},
        {220, {{"boss_helix7", 2, 5, 0}, {"warden", 4, 2.5, 4}}},
    });
}

// Twelve waves in stretches that end at waves 4, 8, 10 and 12, the points where the operation's
// phases turn over. The bonus peaks there and drops back afterwards, as from 85 at wave 4 to 75 at
// wave 5.
std::vector<WaveDef> coopSwitchyardWaves() {
    return waveList({
        {55, {{"basic", 12, 1, 0}}},
        {60, {{"fast", 10, 0.7, 0}, {"basic", 10, 0.8, 5}}},
        {70, {{"tank", 4, 2.3, 0}, {"swarm", 18, 0.35, 5}}},
        {85, {{"shielded", 5, 1.8, 0}, {"commander", 1, 1, 3}, {"basic", 14, 0.65, 5}}},
        {75, {{"basic", 18, 0.7, 0}, {"fast", 8, 0.6, 6}}},
        {85, {{"tank", 5, 2, 0}, {"warden", 2, 3, 2}, {"fast", 10, 0.6, 6}}},
        {90, {{"spawner", 3, 3, 0}, {"swarm", 22, 0.3, 4}}},
        {110, {{"shielded", 6, 1.6, 0}, {"mender", 2, 3, 2}, {"tank", 5, 2, 6}}},
        {100, {{"warden", 2, 3, 0}, {"shielded", 5, 1.7, 2}, {"fast", 12, 0.5, 7}}},
        // The eastbound payload behind its escort.
        {150, {{"warden", 2, 2, 0}, {"shielded", 4, 1.6, 2}, {"boss", 1, 1, 12}}},
        {115, {{"commander", 2, 3, 0}, {"tank", 6, 1.8, 2}, {"swarm", 24, 0.28, 7}}},
        // The westbound payload.
        {180, {{"warden", 2, 2, 0}, {"shielded", 5, 1.6, 2}, {"boss", 1, 1, 13}}},
    });
}

// One of the operations 5 to 12: the arguments of its stub.
struct stubRow {
    CoopOperationID ID;
    int64_t Act;
    // Plain pointers are enough because the rows hold string literals; coopMissionStub copies the
    // text into the mission.
    const char* Name;
    const char* Description;
    const char* Lesson;
    // Holds, in order, the climax, scope, layout ID, rules and boss remix ID. The rows fill it by
    // position, so the order matters.
    coopStubDetails Details;
};

}  // namespace

std::string_view String(CoopDifficulty d) {
    switch (d) {
        case CoopDifficulty::Easy: return "Easy";
        case CoopDifficulty::Normal: return "Normal";
        case CoopDifficulty::Hard: return "Hard";
        case CoopDifficulty::Extreme: return "Extreme";
    }
    // Reached only when the value is none of the enumerators, for instance after a cast from a
    // stored number. With no default label in the switch, compilers can warn when a new enumerator
    // has no case.
    return "Unknown";
}

// Meant for values that may have come from a cast: 0 and 5 are both refused. A further difficulty
// needs this upper bound raised as well as a case in String.
bool Valid(CoopDifficulty d) {
    auto v = static_cast<uint8_t>(d);
    return v >= 1 && v <= 4;
}

// Normal holds 10000 in all four scale columns, the neutral value, and the other rows move around
// it. The first two columns rise with difficulty and the last two fall. Read in ten-thousandths,
// Easy's 8500 is a factor of 0.85.
std::vector<CoopDifficultyOverride> standardCoopDifficultyOverrides() {
    return {
        {CoopDifficulty::Easy, "", 8500, 9000, 11500, 13000, false},
        {CoopDifficulty::Normal, "", 10000, 10000, 10000, 10000, false},
        {CoopDifficulty::Hard, "", 11000, 10500, 9250, 8500, false},
        {CoopDifficulty::Extreme, "", 12000, 11000, 8500, 7000, false},
    };
}

// Only the duet medal varies between operations. The integrity target of 15 follows from the 20
// starting lives of the full operations less the five that may be lost, so a mission with other
// starting lives would not match it.
std::array<CoopMedalDef, 3> standardCoopMedals(std::string_view duetText, int64_t duetTarget) {
    return {
        CoopMedalDef{"clear", "Clear", "Complete the operation.", 1},
        CoopMedalDef{"integrity", "Integrity", "Finish without losing more than five core integrity.", 15},
        CoopMedalDef{"duet", "Duet", std::string(duetText), duetTarget},
    };
}

// The order is a contract with CoopSwitchyardPathID: indexes 0 to 2 are eastbound and 3 to 5
// westbound, each group in the order north, south, centre. Within a direction the first two points
// are the same, so the three routes part only at that side's gate.
std::vector<EnemyPath> coopSwitchyardPaths() {
    return {
        // Eastbound, entering at the west gate.
        route({pt(320, 540), pt(650, 540), pt(810, 330), pt(1290, 330), pt(1420, 540), pt(1490, 890), pt(1050, 970)}),
        route({pt(320, 540), pt(650, 540), pt(810, 750), pt(1290, 750), pt(1360, 850), pt(1210, 930), pt(1050, 970)}),
        route({pt(320, 540), pt(650, 540), pt(900, 540), pt(1050, 620), pt(1050, 760), pt(1050, 880), pt(1050, 970)}),
        // Westbound, entering at the east gate: the mirror images about x = 1050.
        route({pt(1780, 540), pt(1450, 540), pt(1290, 330), pt(810, 330), pt(680, 540), pt(610, 890), pt(1050, 970)}),
        route({pt(1780, 540), pt(1450, 540), pt(1290, 750), pt(810, 750), pt(740, 850), pt(890, 930), pt(1050, 970)}),
        route({pt(1780, 540), pt(1450, 540), pt(1200, 540), pt(1050, 620), pt(1050, 760), pt(1050, 880), pt(1050, 970)}),
    };
}

// Unlike the other three builders, this one also sets the waves, difficulty rows and medals, so
// its result goes into the table as it is.
CoopMissionDef coopSwitchyardMission() {
    CoopMissionDef m = authoredBase(4, 2, "Switchyard");
    m.Description =
        "One conductor routes the traffic while the other prepares its destination. Then the jobs reverse.";
    m.CooperativeLesson =
        "Preview routes, spend routing charges, and exchange Architect and Gunner jobs at intermission.";
    m.Climax = "Separate the escorts from two protected payloads, first eastbound and then westbound.";
    m.Scope = "L";
    m.LayoutID = "coop_switchyard_v1";
    // The core lies at x = 1050, the axis about which the two directions are mirrored, so neither
    // direction has the shorter way.
    m.Level = LevelDef{
        .ID = 4,
        .Name = "Switchyard",
        .Description = "Two direction gates feed a North kill box, a South kill box, and a shared emergency lane.",
        .Paths = coopSwitchyardPaths(),
        .CorePosition = pt(1050, 970),
        .CorePositions = {},
        .StartingCurrency = 1000,
        .StartingLives = 20,
        .DifficultyMult = 1.1,
        .Hazards = {},
    };
    m.Waves = coopSwitchyardWaves();
    m.StartingCurrency = {500, 500};
    // The approach zones mirror each other about x = 1050: seat 0's runs from 350 to 620 and seat
    // 1's from 1480 to 1750.
    m.BuildZones = {
        {"seat0_north", 0, 700, 180, 720, 300},     {"seat1_south", 1, 700, 640, 720, 250},
        {"seat0_approach", 0, 350, 350, 270, 350},  {"seat1_approach", 1, 1480, 350, 270, 350},
        {"shared_emergency", -1, 820, 470, 460, 160},
    };
    // The wave numbers in these texts are written by hand and have to agree with the rows holding
    // the payloads in coopSwitchyardWaves.
    m.Objectives = {
        defendCore,
        {"convoy_outbound", "cover_partner", "Destroy the eastbound payload on wave 10.", 1, true},
        {"convoy_return", "cover_partner", "Destroy the westbound payload on wave 12.", 1, true},
    };
    // The job pair is in seat order, with P1 as seat 0, and it flips at every phase. The outbound
    // phase ends when its payload is destroyed, while the return phase waits for wave 10 to be
    // complete, so the two triggers are different events.
    m.Phases = {
        {"eastbound_practice", "Eastbound Practice", "P1 routes traffic. P2 prepares South.", atStart(), afterWave(4),
         {"architect", "gunner"}, {"route_gate", "handoff"}},
        {"westbound_practice", "Reverse the Jobs", "P2 routes traffic. P1 prepares North.", afterWave(4), afterWave(8),
         {"gunner", "architect"}, {"route_gate", "role_swap", "handoff"}},
        {"outbound_convoy", "Outbound Convoy", "P1 separates escorts. P2 destroys the payload.", afterWave(8),
         onObjective("convoy_outbound"), {"architect", "gunner"}, {"route_gate", "role_swap", "boss_job"}},
        {"return_convoy", "Return Convoy", "P2 separates escorts. P1 destroys the payload.", afterWave(10),
         onObjective("convoy_return"), {"gunner", "architect"}, {"route_gate", "role_swap", "boss_job"}},
    };
    // Both gates have seat -1, so neither is tied to one player while the architect's job passes
    // back and forth. Each stands where its side's three routes part, at x = 650 and x = 1450.
    m.Interactables = {
        {"gate_west", "route_gate", -1, pt(650, 540), 65, 4, "gate_east"},
        {"gate_east", "route_gate", -1, pt(1450, 540), 65, 4, "gate_west"},
        {"shared_core", "objective_core", -1, pt(1050, 970), 65, 0, ""},
    };
    m.Rules = {"owner_build_zones", "both_ready_wave", "context_pings", "route_gate", "role_swap",
               "handoff",           "resonance_links", "unison",        "boss_job"};
    m.RecommendedKits = {overtureKit({"pulse", "drone", "sentinel"}, {fortissimo, sforzando}),
                         adagioKit({"slowing", "beam", "gravity"}, {daCapo, dissonance})};
    // Both seats get the same tower with the same capabilities, since each of them has to destroy
    // one of the two payloads.
    m.MissionReserves = {
        std::vector{reserve("op04_escort_break", "disruptor", {"armor", "boss_break"}, "Escort Break")},
        std::vector{reserve("op04_payload_break", "disruptor", {"armor", "boss_break"}, "Payload Break")}};
    m.AllowedDuets = {"da_capo_dissonance", "fortissimo_sforzando"};
    m.Resonance = resonance(true, 125, 600, 480);
    m.BossRemixID = "coop_protected_train_v1";
    m.DifficultyOverrides = standardCoopDifficultyOverrides();
    m.Medals = standardCoopMedals("Both players reroute traffic and destroy both payloads.", 1);
    return m;
}

// Makes a shorter definition for an operation that has only text and rules. Level, waves, phases,
// kits and Resonance are not set, so code that reads a mission has to cope with their defaults.
CoopMissionDef coopMissionStub(CoopOperationID id, int64_t act, std::string_view name, std::string_view description,
                               std::string_view lesson, const coopStubDetails& details) {
    CoopMissionDef m;
    m.Version = 1;
    m.ID = id;
    m.Ordinal = id;
    m.Act = act;
    m.Name = name;
    m.Description = description;
    m.BriefingID = briefingID(id);
    m.OutroID = outroID(id);
    m.CooperativeLesson = lesson;
    m.Climax = details.Climax;
    m.Scope = details.Scope;
    m.LayoutID = details.LayoutID;
    // The climax text serves twice, as Climax and as the wording of this single objective, so the
    // two can't drift apart.
    m.Objectives = {CoopObjectiveDef{"complete", "defend", details.Climax, 1, true}};
    m.Rules = details.Rules;
    m.BossRemixID = details.BossRemixID;
    m.Medals = standardCoopMedals("Complete the operation's cooperative objective.", 1);
    m.Rewards = rewardFor(id);
    m.Checkpoint = "none";
    return m;
}

// Builds the whole table and must run before GetCoopMission or AllCoopMissions can find anything.
// Operations have to be added in ID order with no gaps, because the lookup computes the index from
// the ID.
void initCoopMissions() {
    auto& t = missionTable();
    // Makes a repeated call harmless to the count: without it a second run would leave 24 entries
    // instead of 12.
    t.clear();
    t.reserve(coopOperationCount);

    // Operations 1 to 3 are put together here from a builder, a wave list and the shared
    // difficulty and medal helpers, then moved into the table to avoid copying their lists.
    CoopMissionDef op1 = coopOpenChannelMission();
    op1.Waves = coopOpenChannelWaves();
    op1.DifficultyOverrides = standardCoopDifficultyOverrides();
    op1.Medals = standardCoopMedals("Use a contextual ping and complete the shared elite Handoff.", 1);
    t.push_back(std::move(op1));

    CoopMissionDef op2 = coopRelayRaceMission();
    op2.Waves = coopRelayRaceWaves();
    op2.DifficultyOverrides = standardCoopDifficultyOverrides();
    // The target of 4 repeats that of the two_way_handoffs objective.
    op2.Medals = standardCoopMedals("Record setup and finish Handoffs for both players.", 4);
    t.push_back(std::move(op2));

    CoopMissionDef op3 = coopCrossfadeMission();
    op3.Waves = coopCrossfadeWaves();
    op3.DifficultyOverrides = standardCoopDifficultyOverrides();
    op3.Medals = standardCoopMedals("Activate Unison and defeat the twins without a full recovery.", 1);
    t.push_back(std::move(op3));

    t.push_back(coopSwitchyardMission());

    // These rows continue at ID 5, directly after the four operations above. Their order is the
    // table order, so a row out of place would be returned for the wrong ID.
    const stubRow stubs[] = {
        {5, 2, "Brownout", "Alternating power loss turns ARIA responses into the active player's weapon.",
         "Temporary asymmetry and ARIA duets.",
         {"Survive shortening brownouts, then choose one full-power Unison.", "M/L", "coop_brownout_v1",
          {"owner_brownout", "role_swap", "unison"}, ""}},
        {6, 2, "Fault Tolerance", "The team accepts a paired burden and boon before TITAN-X tests both seats.",
         "Team-selected tradeoffs followed by a role exchange.",
         {"Break seismic anchors while TITAN-X disables alternating sectors.", "L", "coop_fault_tolerance_v1",
          {"burden_boon", "boss_job", "role_swap", "unison"}, "coop_titan_seismic_v1"}},
        {7, 3, "Moving Target", "The core transfers among three anchors while selected towers cross control boundaries.",
         "Core relocation and voluntary control leases.",
         {"Escort the core while VOID pressure rewrites routes.", "XL / gated", "coop_moving_target_v1",
          {"core_transfer", "tower_control_lease", "role_swap"}, "coop_void_transfer_v1"}},
        {8, 3, "Parallax", "Interleaved channel phases make one player expose what only the other can kill.",
         "Phase exposure without voice dependency.",
         {"Destroy NEXUS portals to open the partner's boss window.", "L", "coop_parallax_v1",
          {"phase_exposure", "role_swap", "boss_job"}, "coop_nexus_parallax_v1"}},
        {9, 3, "Reprise Relay", "Lane-local checkpoints and delayed combat echoes reunify two apparent histories.",
         "Lane-local rewind and delayed combat echoes.",
         {"Collide two lethal zizidues inside one shared kill window.", "XL / gated", "coop_reprise_relay_v1",
          {"lane_checkpoint", "handoff", "dual_consent"}, "coop_reprise_echo_v1"}},
        {10, 4, "Broken Choir", "Threat rotates among two home cores and one shared center core.",
         "Three-core triage using the full cooperative grammar.",
         {"Route DREAD-SWARM drones into the partner network before recombination.", "L", "coop_broken_choir_v1",
          {"route_gate", "phase_exposure", "handoff", "unison", "boss_job"}, "coop_dread_swarm_v1"}},
        {11, 4, "Last Handoff", "Two mature prebuilt networks exchange selected responsibility across a central seam.",
         "Responsibility exchange for mature defenses.",
         {"Keep one accepted lease from the partner's network for the climax.", "XL / gated", "coop_last_handoff_v1",
          {"tower_control_lease", "role_swap", "handoff"}, "coop_permission_merge_v1"}},
        {12, 4, "Two Voices", "Two distinct networks reject CONCORDANCE's attempt to make them one authority.",
         "Dual consent under pressure.",
         {"Break mirrored processes and complete a forgiving shared final Reprise.", "XL", "coop_two_voices_v1",
          {"route_gate", "role_swap", "boss_job", "unison", "dual_consent"}, "coop_concordance_v1"}},
    };
    for (const auto& s : stubs) {
        t.push_back(coopMissionStub(s.ID, s.Act, s.Name, s.Description, s.Lesson, s.Details));
    }
}

// Returns a copy, so a caller may change the result or keep it across another initCoopMissions
// call without touching the table.
std::optional<CoopMissionDef> GetCoopMission(CoopOperationID id) {
    const auto& t = missionTable();
    // The upper bound is the real table size, so before initialisation every ID is refused instead
    // of reading an empty vector. With twelve entries, 0 and 13 both give no mission.
    if (id < 1 || id > CoopOperationID(t.size())) return std::nullopt;
    return t[size_t(id - 1)];
}

// Gives copies in ID order. IDs that are not found are skipped, so before initialisation the
// result is empty.
std::vector<CoopMissionDef> AllCoopMissions() {
    std::vector<CoopMissionDef> out;
    out.reserve(coopOperationCount);
    for (CoopOperationID id = 1; id <= coopOperationCount; ++id) {
        // GetCoopMission has already made a copy, so moving out of it saves a second one.
        if (auto m = GetCoopMission(id)) out.push_back(std::move(*m));
    }
    return out;
}

// Returns nothing after the last operation: 11 leads to 12, and 12 leads nowhere. An ID of 0 is
// refused too, so this can't be used to find the first operation.
std::optional<CoopOperationID> NextCoopOperation(CoopOperationID id) {
    if (id < 1 || id >= coopOperationCount) return std::nullopt;
    return id + 1;
}

// Linear from 1000 for operation 1 in steps of 250: operation 4 gives 250 * 4 + 750 = 1750.
// Unknown IDs give 0 and not an extrapolated value.
int64_t CoopOperationBaseXP(CoopOperationID id) {
    if (id < 1 || id > coopOperationCount) return 0;
    return 250 * id + 750;
}

// Turns a route choice and a direction into an index into coopSwitchyardPaths. Without the range
// check, route 3 eastbound would name the first westbound path.
int64_t CoopSwitchyardPathID(int64_t route, bool westbound) {
    // A negative route would otherwise land on a path of the other direction.
    if (route < 0 || route >= 3) return -1;
    // Adding 3 skips the eastbound group: route 1 gives path 1 eastbound and path 4, its mirror
    // image, westbound.
    return westbound ? route + 3 : route;
}

}  // namespace hw::data
