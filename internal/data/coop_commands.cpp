/*
 * Builds the five Command Suites from constant tables and answers look-ups on suites, ranks,
 * unlocks and variations. initCoopCommandSuites joins each row of suiteRows with the shared rank
 * pattern in skeleton, passes the fourteen results through buildCoopRanks and stores the finished
 * suite in suiteTable. That table is the one piece of mutable state and the look-ups only read it,
 * so the build has to finish before the first look-up and must not run beside one. Until then
 * suite look-ups find nothing, while the XP and suite ID functions already work because they read
 * constants.
 */
#include <algorithm>
#include <map>

#include "internal/core/format.hpp"
#include "internal/data/coop.hpp"
#include "internal/data/coop_startup.hpp"

namespace hw::data {

namespace {

// Fixes the order in which the suites are listed and searched, since the map behind them sorts by
// ID and would put adagio first. Each entry must match an ID in suiteRows: a suite left out here
// could still be fetched by GetCoopCommandDef, but the listings, the hero search and the variation
// search would pass it by.
constexpr std::string_view suiteOrder[] = {"overture", "adagio", "staccato", "crescendo", "cacophony"};

// Every suite claims all eight at rank 1, in this order.
constexpr std::string_view rankOneCapabilities[] = {"air",           "armor",   "control",   "duet_setup",
                                                     "duet_response", "handoff", "resonance", "unison"};

// The cycle XP of ranks 1 to 15.
constexpr int64_t rankXP[15] = {0,     1000,  2200,  3600,  5200,  7000,  9100, 11500,
                                14200, 17200, 20500, 24100, 28000, 32200, 36700};

// The rank pattern every suite shares for ranks 2 to 15; the budgets add up to 2600.
struct rankSkeleton {
    // Copied into the package; the value "link_technique" also makes the build fill the link
    // modifier list.
    const char* Kind;
    // A total, not an increment: rank 1 gives 3, rank 4 gives 4 and rank 10 gives 5.
    int64_t LoadoutSlots;
    int64_t BudgetBPS;
};
// Entry i belongs to rank i + 2, because buildCoopRanks makes rank 1 separately. So entry 2, the
// first field_capacity, is rank 4, and entry 13, the capstone, is rank 15. Reordering entries
// shifts the kind, slots and budget in every suite at once, while the names and texts stay with
// their rows.
constexpr rankSkeleton skeleton[14] = {
    {"roster_package", 0, 100},     {"link_technique", 0, 150}, {"field_capacity", 4, 0},
    {"hero_system", 0, 300},        {"aria_modulation", 0, 100}, {"roster_package", 0, 100},
    {"operating_doctrine", 0, 250}, {"link_technique", 0, 150}, {"field_capacity", 5, 0},
    {"hero_system", 0, 300},        {"roster_package", 0, 100}, {"team_doctrine", 0, 250},
    {"unison_signature", 0, 300},   {"capstone", 0, 500},
};

// What one suite's rank says beyond the shared pattern. A link technique's
// one link modifier is its modifier ID.
struct rankRow {
    const char* Name;
    const char* Tower;  // "" unlocks none
    // Holds none when the rank unlocks no ability.
    ARIAAbilityType ARIA;
    // May be "", as in the field capacity rows, but not in a link technique row, where the build
    // copies it into the link list without testing it.
    const char* ModifierID;
    const char* Description;
};

// One suite as written in the table: literals that initCoopCommandSuites converts into the owning
// strings and vectors of a CoopCommandDef. The initialisers are positional and many fields are C
// strings, so two swapped texts still compile.
struct suiteRow {
    const char* ID;
    const char* HeroID;
    const char* Name;
    const char* Identity;
    const char* BasePassive;
    // The rank 1 towers. Their order is kept, and they come first in CoopCommandUnlockedTowers.
    std::array<const char*, 4> Roster;
    std::array<ARIAAbilityType, 2> ARIA;
    // Lists the roster and then the towers of the rank rows in unlock order, so it equals what
    // CoopCommandUnlockedTowers gives at rank 15. It is written by hand and not derived, so a
    // tower added to a rank row has to be added here too.
    std::vector<TowerID> Spine;
    const char* OpeningName;
    const char* OpeningDescription;
    // Row i is rank i + 2 and pairs with skeleton[i]. A shorter initialiser would still compile
    // and leave null pointers in the last rows, which the build dereferences, so each suite needs
    // all fourteen.
    rankRow Ranks[14];
    // Starts the fields of the suite's single variation, which the build ties to the suite through
    // the row's ID.
    const char* VariationID;
    const char* VariationName;
    const char* Advantage;
    const char* Drawback;
    const char* VariationModifierID;
};

// The short names keep the rows below readable. This one also marks a row without an ability, and
// the build tests for it.
constexpr auto none = ARIAAbilityType::None;
constexpr auto daCapo = ARIAAbilityType::DaCapo;
constexpr auto dissonance = ARIAAbilityType::Dissonance;
constexpr auto fortissimo = ARIAAbilityType::Fortissimo;
constexpr auto reprise = ARIAAbilityType::Reprise;
constexpr auto fermata = ARIAAbilityType::Fermata;
constexpr auto sforzando = ARIAAbilityType::Sforzando;

// Used by the rank 4 row of each suite, as the next text is by the rank 10 row. The wording
// follows the slot counts 4 and 5 in skeleton, so the two have to change together.
constexpr const char* fourthFamily = "Equip a fourth regular tower family.";
constexpr const char* fifthFamily = "Equip a fifth regular tower family.";

// Makes a fresh list on each call; it is needed only during the build. Towers come in the roster
// package rows, at ranks 2, 7 and 12, and the one extra ability in the row for rank 6. Rank 12
// need not carry a tower: Overture, Staccato and Cacophony have targeting or selection modes
// there, so they end with six towers where Adagio and Crescendo reach seven.
std::vector<suiteRow> suiteRows() {
    return {
        {"overture", "hero_overture", "Overture Command Suite", "Momentum, formation, and projectile relays",
         "Shared Cadence: completing a partner setup preserves Overture momentum between linked sectors.",
         {"pulse", "drone", "tempo", "sentinel"}, {fortissimo, sforzando},
         {"pulse", "drone", "tempo", "sentinel", "rapid", "prism"},
         "Opening Phrase", "Deploy Overture, four core families, Fortissimo, Sforzando, and three loadout slots.",
         {
             {"Attack Section", "rapid", none, "overture_rapid_modes",
              "Add Rapid Fire to Overture's selectable co-op roster."},
             {"Passing Tone", "", none, "overture_passing_tone",
              "Linked Pulse and Drone endpoints owned by Overture fire 5% faster."},
             {"Fourth Chair", "", none, "", fourthFamily},
             {"Orbit Relay", "", none, "overture_orbit_relay",
              "Partner Handoffs immediately launch Overture's oldest orbital."},
             {"Reprise Modulation", "", reprise, "", "Unlock Reprise for Overture's co-op ARIA loadout."},
             {"Refraction Section", "prism", none, "", "Add Prism Splitter to Overture's selectable co-op roster."},
             {"No Break in Tempo", "", none, "overture_no_break",
              "A successful Handoff pauses momentum decay for both linked sectors."},
             {"Countermelody", "", none, "overture_countermelody",
              "A partner projectile crossing Overture's Link adds a weaker return shot."},
             {"Full Ensemble", "", none, "", fifthFamily},
             {"Standing Relay", "", none, "overture_standing_relay",
              "Overture's ultimate marks its target for the partner's next volley."},
             {"Formation Modes", "", none, "overture_formation_modes",
              "Unlock coordinated targeting modes for Pulse, Rapid, and Sentinel."},
             {"Pick Up the Phrase", "", none, "overture_pick_up_phrase",
              "Partner Handoffs inherit a bounded share of Overture's current momentum."},
             {"Allegro Con Brio", "", none, "overture_unison_allegro",
              "Unison launches stored orbitals through every active cross-owner Link."},
             {"Continuous Motion", "", none, "overture_continuous_motion",
              "Momentum propagates through active Links and the partner can complete the growing attack phrase."},
         },
         "overture_v1_divided_baton", "Divided Baton", "Partner completions build substantially more momentum.",
         "Overture's own kills build less momentum.", "overture_variation_divided_baton"},

        {"adagio", "hero_adagio", "Adagio Command Suite", "Slow, freeze, shatter, and deliberate control",
         "Held Note: control applied in one sector remains eligible for a partner Handoff after crossing a relay.",
         {"slowing", "beam", "missile", "gravity"}, {daCapo, dissonance},
         {"slowing", "beam", "missile", "gravity", "poison", "nexus", "prism"},
         "Opening Stillness", "Deploy Adagio, four core families, Da Capo, Dissonance, and three loadout slots.",
         {
             {"Lingering Section", "poison", none, "adagio_poison_modes",
              "Add Venom Spire to Adagio's selectable co-op roster."},
             {"Cold Conduction", "", none, "adagio_cold_conduction",
              "Every linked endpoint owned by Adagio gains 5% range."},
             {"Fourth Movement", "", none, "", fourthFamily},
             {"Shared Permafrost", "", none, "adagio_shared_permafrost",
              "Partner control effects refresh the oldest Adagio frost stack."},
             {"Fermata Modulation", "", fermata, "", "Unlock Fermata for Adagio's co-op ARIA loadout."},
             {"Sustain Section", "nexus", none, "", "Add Signal Nexus to Adagio's selectable co-op roster."},
             {"Measured Response", "", none, "adagio_measured_response",
              "Do not consume the strongest setup tag until the partner meaningfully damages its target."},
             {"Ice Bridge", "", none, "adagio_ice_bridge",
              "Frozen targets expose nearby enemies to the partner's linked tower."},
             {"Full Movement", "", none, "", fifthFamily},
             {"Fracture Point", "", none, "adagio_fracture_point",
              "Adagio's ultimate creates a partner-owned shatter marker on the strongest target."},
             {"Refraction Section", "prism", none, "adagio_prism_modes",
              "Unlock Prism Splitter and frozen-projectile modes."},
             {"Leave It Brittle", "", none, "adagio_leave_it_brittle",
              "Adagio setups make the partner's first armor break more effective."},
             {"Absolute Interval", "", none, "adagio_unison_absolute_interval",
              "Unison banks control that would be resisted and releases it as shield-break damage."},
             {"Shatter Across", "", none, "adagio_shatter_across",
              "A partner Handoff shatters stored control damage across both linked lanes."},
         },
         "adagio_v1_thin_ice", "Thin Ice", "Freeze thresholds are lower on partner-tagged enemies.",
         "Unassisted freezes expire sooner.", "adagio_variation_thin_ice"},

        {"staccato", "hero_staccato", "Staccato Command Suite", "Precision, suppression, marks, and execution",
         "Spotter's Measure: partner setup tags remain visible to Staccato's precision towers at any range.",
         {"rapid", "sniper", "sentinel", "disruptor"}, {sforzando, fermata},
         {"rapid", "sniper", "sentinel", "disruptor", "missile", "drone"},
         "Opening Shot", "Deploy Staccato, four core families, Sforzando, Fermata, and three loadout slots.",
         {
             {"Interception Section", "missile", none, "staccato_missile_modes",
              "Unlock Missile Launcher and its priority-intercept mode."},
             {"Spotter Line", "", none, "staccato_spotter_line",
              "A partner-linked tower shares its strongest marked target with Staccato precision towers."},
             {"Fourth Position", "", none, "", fourthFamily},
             {"Crossfire Suppression", "", none, "staccato_crossfire_suppression",
              "Staccato suppression counts enemies inside the partner's linked firing zone."},
             {"Called Reprise", "", reprise, "staccato_called_reprise",
              "Unlock Reprise; Sforzando displays the partner's projected focus volley."},
             {"Recon Section", "drone", none, "staccato_drone_modes",
              "Unlock Drone Nexus and its persistent-spotter mode."},
             {"One Target", "", none, "staccato_one_target",
              "Repeated cross-owner hits improve suppression against the selected marked target."},
             {"Execution Lane", "", none, "staccato_execution_lane",
              "Breaking a setup tag queues one bounded linked follow-up volley."},
             {"Full Position", "", none, "", fifthFamily},
             {"Designated Finale", "", none, "staccato_designated_finale",
              "Staccato's ultimate offers its target to the partner as a high-value execution Handoff."},
             {"Fire-Control Modes", "", none, "staccato_fire_control_modes",
              "Unlock coordinated target locks for Rapid, Sniper, and Sentinel."},
             {"Confirm the Mark", "", none, "staccato_confirm_mark",
              "A partner cashing out suppression grants both heroes bounded ultimate charge."},
             {"Perfect Volley", "", none, "staccato_unison_perfect_volley",
              "Unison lets the partner designate one synchronized controlled volley."},
             {"Team Fire Mission", "", none, "staccato_team_fire_mission",
              "Suppression marks become a shared volley score the partner can cash out on a chosen target."},
         },
         "staccato_v1_single_measure", "Single Measure", "Marked boss executions store a much larger team volley.",
         "Unmarked crowd damage is reduced.", "staccato_variation_single_measure"},

        {"crescendo", "hero_crescendo", "Crescendo Command Suite",
         "Scaling support and increasingly dense Link networks",
         "Added Voice: the first distinct cross-owner Link in each sector strengthens Crescendo's next pulse.",
         {"tempo", "nexus", "drone", "sentinel"}, {fortissimo, fermata},
         {"tempo", "nexus", "drone", "sentinel", "beam", "prism", "tesla"},
         "Opening Pulse", "Deploy Crescendo, four core families, Fortissimo, Fermata, and three loadout slots.",
         {
             {"Lead Section", "beam", none, "crescendo_beam_modes", "Unlock Beam Cannon and its pulse-sustain mode."},
             {"Added Voice", "", none, "crescendo_added_voice",
              "Each distinct partner tower family linked to Crescendo adds bounded pulse charge."},
             {"Fourth Voice", "", none, "", fourthFamily},
             {"Conducted Pulse", "", none, "crescendo_conducted_pulse",
              "The partner may complete a Crescendo pulse by hitting its highlighted target."},
             {"Sforzando Build", "", sforzando, "crescendo_sforzando_build",
              "Unlock Sforzando; Fortissimo responses add one pulse step."},
             {"Refraction Section", "prism", none, "crescendo_prism_modes",
              "Unlock Prism Splitter and its Link-density mode."},
             {"Always Building", "", none, "crescendo_always_building",
              "A new cross-owner Link preserves one bounded step of pulse growth between waves."},
             {"Polyphonic Bus", "", none, "crescendo_polyphonic_bus",
              "Tempo pulses traverse one additional participant-scoped Link endpoint."},
             {"Full Choir", "", none, "", fifthFamily},
             {"Partner's Downbeat", "", none, "crescendo_partner_downbeat",
              "Crescendo's ultimate creates a response beat that the partner can trigger early."},
             {"Voltage Section", "tesla", none, "crescendo_tesla_modes", "Unlock Tesla Coil and its rhythm-chain mode."},
             {"Make Room", "", none, "crescendo_make_room",
              "The partner's newly completed Link receives Crescendo's current tower buff."},
             {"Full Score", "", none, "crescendo_unison_full_score",
              "Each distinct live cross-owner Link adds one capped pulse to Unison."},
             {"No Final Measure", "", none, "crescendo_no_final_measure",
              "Link diversity continuously writes a safe capped phrase that both networks perform in Unison."},
         },
         "crescendo_v1_chamber_score", "Chamber Score", "Fewer distinct Links reach peak pulse quality faster.",
         "Maximum active Link contribution is lower.", "crescendo_variation_chamber_score"},

        {"cacophony", "hero_cacophony", "Cacophony Command Suite",
         "Volatile area damage, corruption, and controlled chaos",
         "Useful Noise: the first partner response to a corruption effect is guaranteed to create a Handoff tag.",
         {"splash", "poison", "missile", "gravity"}, {daCapo, reprise},
         {"splash", "poison", "missile", "gravity", "tesla", "disruptor"},
         "Opening Noise", "Deploy Cacophony, four core families, Da Capo, Reprise, and three loadout slots.",
         {
             {"Voltage Noise", "tesla", none, "cacophony_tesla_modes", "Unlock Tesla Coil and its volatile-chain mode."},
             {"Feedback Path", "", none, "cacophony_feedback_path",
              "A partner response carries a weakened selected corruption through one Link."},
             {"Fourth Variable", "", none, "", fourthFamily},
             {"Bounded Entropy", "", none, "cacophony_bounded_entropy",
              "Cacophony never repeats the same chaos outcome twice when a partner setup is pending."},
             {"Discordant Line", "", dissonance, "cacophony_discordant_line",
              "Unlock Dissonance; Reprise echoes preserve only the intentionally selected corruption."},
             {"Disruption Noise", "disruptor", none, "cacophony_disruptor_modes",
              "Unlock Phase Disruptor and its corruption-control mode."},
             {"Productive Accident", "", none, "cacophony_productive_accident",
              "The first different corruption response each wave grants small shared salvage."},
             {"Cross Contamination", "", none, "cacophony_cross_contamination",
              "A completed Handoff propagates one weakened selected effect along its participant Link."},
             {"Full Variable Set", "", none, "", fifthFamily},
             {"Named Chaos", "", none, "cacophony_named_chaos",
              "Cacophony's ultimate lets the partner choose which visible corruption it cashes out."},
             {"Controlled Chaos Modes", "", none, "cacophony_controlled_modes",
              "Unlock selection modes for Splash, Poison, and Gravity propagation."},
             {"Share the Mess", "", none, "cacophony_share_the_mess",
              "Partner responses refresh one weakened pack effect instead of stacking raw damage."},
             {"Curated Disaster", "", none, "cacophony_unison_curated_disaster",
              "Unison locks one selected corruption while other chaos outcomes remain random."},
             {"Beautiful Failure", "", none, "cacophony_beautiful_failure",
              "Handoffs propagate a weakened selected corruption through a pack with deterministic bounds."},
         },
         "cacophony_v1_loaded_dice", "Loaded Dice", "Choose two favored chaos outcomes before an operation.",
         "Unfavored outcomes are weaker when they occur.", "cacophony_variation_loaded_dice"},
    };
}

// The map is a function-local static, constructed on first use, so a call during start-up can't
// meet an unconstructed table. std::less<> lets find take a string_view without building a string.
std::map<std::string, CoopCommandDef, std::less<>>& suiteTable() {
    static std::map<std::string, CoopCommandDef, std::less<>> t;
    return t;
}

// Points into the table and copies nothing. The pointer holds only until another build clears the
// table, so the callers below use it at once and return copies of what they read.
const CoopCommandDef* findSuite(std::string_view id) {
    const auto& t = suiteTable();
    auto it = t.find(id);
    return it == t.end() ? nullptr : &it->second;
}

// Keeps the rank usable as a loop bound over Ranks: 0 and -3 become 1, and 99 becomes 15. The
// unlock look-ups therefore never reject a rank, only a suite.
int64_t clampRank(int64_t rank) { return std::clamp<int64_t>(rank, 1, 15); }

}  // namespace

// Unlike the unlock look-ups this does not clamp: rank 16 gives 0, not 36700. Rank 1 also gives 0,
// so the result alone does not tell an invalid rank from the first one.
int64_t CoopCommandXPForRank(int64_t rank) {
    if (rank < 1 || rank > 15) return 0;
    // Ranks count from 1 and the array from 0: rank 4 reads entry 3, which is 3600.
    return rankXP[rank - 1];
}

// Packs the parts of one rank into a description, copying the texts and moving the lists, so a
// caller that passes a list with std::move gives it up. The package ID, rank number and XP are
// left to buildCoopRanks, which derives them from the position.
coopRankPackageDescription rs(std::string_view kind, std::string_view name, std::string_view description,
                       std::vector<TowerID> towers, std::vector<ARIAAbilityType> aria, std::vector<std::string> links,
                       std::string_view modifier, int64_t slots, int64_t budget) {
    return coopRankPackageDescription{
        .Kind = std::string(kind),
        .Name = std::string(name),
        .Description = std::string(description),
        .TowerUnlocks = std::move(towers),
        .ARIAUnlocks = std::move(aria),
        .LinkModifierIDs = std::move(links),
        .ModifierID = std::string(modifier),
        .LoadoutSlots = slots,
        .PowerBudgetBPS = budget,
    };
}

// Turns fourteen descriptions into the fifteen ranks of a suite. The span has a fixed size, so an
// array of another length does not compile, and the position alone decides which rank a package
// gets.
std::array<CoopCommandRankDef, 15> buildCoopRanks(std::string_view suite, std::string_view rankOneName,
                                                  std::string_view rankOneDescription,
                                                  std::span<const coopRankPackageDescription, 14> packages) {
    std::array<CoopCommandRankDef, 15> ranks;
    // Rank 1 is not among the packages. Its unlock lists stay empty because the starting towers
    // and abilities are in RankOneRoster and RankOneARIA, which the unlock look-ups read first.
    // PowerBudgetBPS is not set here and keeps its default of 0.
    ranks[0] = CoopCommandRankDef{
        .Rank = 1,
        .RequiredXP = CoopCommandXPForRank(1),
        .Package =
            CoopUnlockPackage{
                .ID = Sprintf("%s-r%02d", suite, 1),
                .Kind = "base_kit",
                .Name = std::string(rankOneName),
                .Description = std::string(rankOneDescription),
                .TowerUnlocks = {},
                .ARIAUnlocks = {},
                .LinkModifierIDs = {},
                .ModifierID = {},
                .LoadoutSlots = 3,
                .VisibleChange = true,
            },
    };
    for (size_t i = 0; i < packages.size(); ++i) {
        const auto& p = packages[i];
        // The first package is rank 2, so i = 8 gives rank 10, stored in ranks[9]. For the suite
        // "overture" its ID is "overture-r10"; padding to two digits makes rank 2 "overture-r02",
        // so the IDs sort in rank order.
        const int64_t rank = int64_t(i) + 2;
        ranks[i + 1] = CoopCommandRankDef{
            .Rank = rank,
            .RequiredXP = CoopCommandXPForRank(rank),
            .Package =
                CoopUnlockPackage{
                    .ID = Sprintf("%s-r%02d", suite, rank),
                    .Kind = p.Kind,
                    .Name = p.Name,
                    .Description = p.Description,
                    .TowerUnlocks = p.TowerUnlocks,
                    .ARIAUnlocks = p.ARIAUnlocks,
                    .LinkModifierIDs = p.LinkModifierIDs,
                    .ModifierID = p.ModifierID,
                    .LoadoutSlots = p.LoadoutSlots,
                    .PowerBudgetBPS = p.PowerBudgetBPS,
                    .VisibleChange = true,
                },
        };
    }
    return ranks;
}

// Copies the texts into a new variation. All arguments but one are string views, so only their
// order at the call keeps name, advantage and drawback apart.
CoopVariationDef coopVariation(std::string_view id, std::string_view suite, int64_t recommissions,
                               std::string_view name, std::string_view advantage, std::string_view drawback,
                               std::string_view modifier) {
    CoopVariationDef v;
    v.ID = id;
    v.SuiteID = suite;
    v.RecommissionRequired = recommissions;
    v.Name = name;
    v.Advantage = advantage;
    v.Drawback = drawback;
    v.ModifierID = modifier;
    return v;
}

// Rebuilds the whole table, so a second call gives the same content but ends the life of the
// entries findSuite pointed to. Each suite is put together in a local and moved in as the last
// step.
void initCoopCommandSuites() {
    auto& t = suiteTable();
    t.clear();
    for (const auto& s : suiteRows()) {
        CoopCommandDef d;
        d.Version = 2;
        d.ID = s.ID;
        d.HeroID = s.HeroID;
        d.Name = s.Name;
        d.Identity = s.Identity;
        d.BasePassive = s.BasePassive;
        // Converted one by one, as the row holds C strings and the definition holds TowerID
        // values.
        for (size_t i = 0; i < s.Roster.size(); ++i) d.RankOneRoster[i] = s.Roster[i];
        d.RankOneARIA = s.ARIA;
        d.RosterSpine = s.Spine;
        d.CoreCapabilities.assign(std::begin(rankOneCapabilities), std::end(rankOneCapabilities));

        // Merges row i of the suite with entry i of the shared pattern. For Overture, i = 2 joins
        // "Fourth Chair" with field_capacity, 4 slots and a budget of 0, which becomes rank 4.
        std::array<coopRankPackageDescription, 14> descriptions;
        for (size_t i = 0; i < descriptions.size(); ++i) {
            const rankRow& r = s.Ranks[i];
            const rankSkeleton& k = skeleton[i];
            std::vector<TowerID> towers;
            // An empty name means no tower, and leaving the list empty keeps a blank ID out of the
            // unlocked roster. The pointer is read without a null test, so rows must write "" for
            // none.
            if (*r.Tower != '\0') towers.emplace_back(r.Tower);
            std::vector<ARIAAbilityType> aria;
            // The marker must not reach the list, or CoopCommandUnlockedARIA would return it as an
            // ability.
            if (r.ARIA != none) aria.push_back(r.ARIA);
            std::vector<std::string> links;
            // Compared as a string_view, because == on two C strings compares addresses. The
            // modifier ID goes into the list and is also passed on as ModifierID below; other
            // kinds, such as hero_system, keep it only there.
            if (std::string_view(k.Kind) == "link_technique") links.emplace_back(r.ModifierID);
            descriptions[i] = rs(k.Kind, r.Name, r.Description, std::move(towers), std::move(aria), std::move(links),
                          r.ModifierID, k.LoadoutSlots, k.BudgetBPS);
        }
        // Uses d.ID as the prefix of the package IDs, so the ID has to be set before this call.
        d.Ranks = buildCoopRanks(d.ID, s.OpeningName, s.OpeningDescription, descriptions);
        // The 1 is the number of recommissions the variation requires, the same for each suite.
        d.Variations = {coopVariation(s.VariationID, s.ID, 1, s.VariationName, s.Advantage, s.Drawback,
                                      s.VariationModifierID)};
        // The subscript copies d.ID into the key before the assignment moves d, so the key is
        // intact. A repeated suite ID would replace the earlier entry.
        t[d.ID] = std::move(d);
    }
}

// An unknown ID and a table not yet built look the same to the caller: both give nothing.
std::optional<CoopCommandDef> GetCoopCommandDef(std::string_view suite) {
    if (const CoopCommandDef* d = findSuite(suite)) return *d;
    return std::nullopt;
}

// Walks suiteOrder and not the map, so Overture comes first. A suite missing from the table is
// left out, which makes the list shorter, and empty before the build.
std::vector<CoopCommandDef> AllCoopCommandDefs() {
    std::vector<CoopCommandDef> out;
    out.reserve(std::size(suiteOrder));
    for (auto id : suiteOrder) {
        // The optional already holds a separate copy, so moving from it leaves the table
        // untouched.
        if (auto d = GetCoopCommandDef(id)) out.push_back(std::move(*d));
    }
    return out;
}

// Gives the five IDs even before the table is built, when AllCoopCommandDefs is still empty.
std::vector<CoopCommandSuiteID> AllCoopCommandSuiteIDs() {
    return std::vector<CoopCommandSuiteID>(std::begin(suiteOrder), std::end(suiteOrder));
}

// Matches the hero's tower ID and not the suite ID: "hero_adagio" gives "adagio", while "adagio"
// gives nothing.
std::optional<CoopCommandSuiteID> CoopCommandSuiteForHero(std::string_view hero) {
    for (auto id : suiteOrder) {
        const CoopCommandDef* d = findSuite(id);
        if (d != nullptr && d->HeroID == hero) return d->ID;
    }
    return std::nullopt;
}

// Returns one package for each rank from 1 to the given one, without merging them. At rank 4 the
// slot counts read 3, 0, 0, 4, so a reader has to pass over the zeros to find the count in force.
std::optional<std::vector<CoopUnlockPackage>> CoopCommandUnlockedPackages(std::string_view suite, int64_t rank) {
    const CoopCommandDef* d = findSuite(suite);
    if (d == nullptr) return std::nullopt;
    std::vector<CoopUnlockPackage> out;
    const int64_t r = clampRank(rank);
    // The clamped rank keeps the index within 0 to 14 and means that the base kit is always
    // included.
    for (int64_t i = 0; i < r; ++i) out.push_back(d->Ranks[size_t(i)].Package);
    return out;
}

// Collects the towers of all ranks so far: Overture at rank 6 has its four starting towers and
// rapid, and prism joins at rank 7.
std::optional<std::vector<TowerID>> CoopCommandUnlockedTowers(std::string_view suite, int64_t rank) {
    const CoopCommandDef* d = findSuite(suite);
    if (d == nullptr) return std::nullopt;
    std::vector<TowerID> out(d->RankOneRoster.begin(), d->RankOneRoster.end());
    const int64_t r = clampRank(rank);
    // Starts at index 1, which is rank 2, because the rank 1 towers came from RankOneRoster and
    // the rank 1 package lists none.
    for (int64_t i = 1; i < r; ++i) {
        for (const auto& t : d->Ranks[size_t(i)].Package.TowerUnlocks) {
            // A tower in both the roster and a package appears once, at its first place. A linear
            // search is enough for a list of at most seven and keeps the unlock order.
            if (std::find(out.begin(), out.end(), t) == out.end()) out.push_back(t);
        }
    }
    return out;
}

// Follows the same steps as CoopCommandUnlockedTowers, for abilities: Adagio starts with Da Capo
// and Dissonance, and from rank 6 on Fermata follows as the third.
std::optional<std::vector<ARIAAbilityType>> CoopCommandUnlockedARIA(std::string_view suite, int64_t rank) {
    const CoopCommandDef* d = findSuite(suite);
    if (d == nullptr) return std::nullopt;
    std::vector<ARIAAbilityType> out(d->RankOneARIA.begin(), d->RankOneARIA.end());
    const int64_t r = clampRank(rank);
    for (int64_t i = 1; i < r; ++i) {
        for (auto a : d->Ranks[size_t(i)].Package.ARIAUnlocks) {
            if (std::find(out.begin(), out.end(), a) == out.end()) out.push_back(a);
        }
    }
    return out;
}

// Searches suite by suite, as variations are stored inside their suites and have no index of their
// own. The first match wins, so a variation ID has to be unique across all suites and not just
// within one.
std::optional<CoopVariationDef> GetCoopVariation(std::string_view id) {
    for (auto s : suiteOrder) {
        const CoopCommandDef* d = findSuite(s);
        // Passes over an ID with no entry, which also covers a call made before the build.
        if (d == nullptr) continue;
        for (const auto& v : d->Variations) {
            if (v.ID == id) return v;
        }
    }
    return std::nullopt;
}

// An unknown ID counts as locked, whatever the number of recommissions.
bool CoopVariationUnlocked(std::string_view id, int64_t recommissions) {
    auto v = GetCoopVariation(id);
    // The bound is inclusive: the variations built here require 1, so 0 recommissions leave them
    // locked and 1 unlocks them. The has_value test comes first because it guards the dereference.
    return v.has_value() && v->RecommissionRequired <= recommissions;
}

}  // namespace hw::data
