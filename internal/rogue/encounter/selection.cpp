/*
 * Picks a template for a fight and turns it into a level. GenerateLevel settles the role, takes an
 * arena or calls selectLevelTemplate, records the choice in the run, then runs the template's
 * generator and scales the result. Tags link the steps: levelTemplateTags builds them,
 * weightOfTags turns them into a weight, and rememberLevelTemplate stores them in the run, where
 * the next pick reads them back as a penalty. Run memory and random draws carry over from step to
 * step, so the order pick, remember, generate, scale matters.
 */
#include "internal/rogue/encounter/selection.hpp"

#include <algorithm>
#include <array>
#include <span>

#include "internal/rogue/encounter/waves.hpp"

namespace hw::rogue::encounter {
namespace {

using namespace std::string_view_literals;

// One row of the tag table. Rows with fewer than four tags leave the spare entries as empty views,
// which levelTemplateTags filters out. The name has to equal LevelTemplate::Name exactly, since a
// template without a matching row gets no listed tags.
struct listedTags {
    std::string_view name;
    std::array<std::string_view, 4> tags;
};

// The layout tags of all 57 templates (catalogue rows, then the arenas).
constexpr std::array<listedTags, 57> kLayoutTags = {{
    {"flowing_river", {"long_lane", "wide_coverage"}},
    {"switchback_trail", {"long_lane", "chokepoint"}},
    {"converging_arcs", {"multi_path", "wide_coverage"}},
    {"split_stream", {"multi_path", "multi_core", "split", "anti_chokepoint"}},
    {"triple_helix", {"multi_path", "braid", "wide_coverage"}},
    {"coiled_spring", {"loop", "chokepoint"}},
    {"pinch_points", {"multi_path", "chokepoint"}},
    {"scenic_route", {"long_lane", "wide_coverage"}},
    {"figure_eight", {"loop", "chokepoint"}},
    {"cascade_falls", {"multi_path", "wide_coverage"}},
    {"orbital", {"multi_path", "loop"}},
    {"pinball", {"short_lane", "anti_chokepoint"}},
    {"gentle_bend", {"single_lane", "wide_coverage"}},
    {"zigzag", {"single_lane", "long_lane"}},
    {"twin_rivers", {"multi_path", "multi_core", "wide_coverage"}},
    {"horseshoe", {"single_lane", "loop"}},
    {"diamond", {"multi_path", "split", "chokepoint"}},
    {"lazy_loop", {"single_lane", "loop"}},
    {"crossroads", {"multi_path", "multi_core", "chokepoint"}},
    {"waterfall", {"single_lane", "short_lane"}},
    {"double_spiral", {"multi_path", "loop", "braid"}},
    {"trident", {"multi_path", "split", "wide_coverage"}},
    {"butterfly", {"multi_path", "loop", "wide_coverage"}},
    {"serpentine", {"single_lane", "long_lane"}},
    {"funnel", {"multi_path", "multi_core", "chokepoint"}},
    {"infinity", {"single_lane", "loop"}},
    {"delta", {"multi_path", "split", "wide_coverage"}},
    {"bowtie", {"multi_path", "multi_core", "chokepoint"}},
    {"wave_pool", {"multi_path", "wide_coverage"}},
    {"corkscrew", {"single_lane", "loop", "long_lane"}},
    {"triple_cross", {"multi_path", "chokepoint", "wide_coverage"}},
    {"labyrinth", {"single_lane", "long_lane", "anti_chokepoint"}},
    {"hurricane", {"multi_path", "loop", "wide_coverage"}},
    {"constellation", {"multi_path", "multi_core", "anti_chokepoint"}},
    {"whirlpool", {"multi_path", "loop", "chokepoint"}},
    {"fracture", {"multi_path", "multi_core", "split", "anti_chokepoint"}},
    {"orbit_decay", {"multi_path", "loop"}},
    {"nested_loops", {"single_lane", "loop", "long_lane"}},
    {"braided", {"multi_path", "braid", "chokepoint"}},
    {"starburst", {"multi_path", "split", "wide_coverage"}},
    {"grand_concourse", {"multi_path", "expanded", "wide_coverage", "long_lane"}},
    {"overflow_grid", {"multi_path", "expanded", "split", "wide_coverage"}},
    {"maelstrom", {"multi_path", "loop", "anti_chokepoint"}},
    {"shattered", {"multi_path", "multi_core", "anti_chokepoint"}},
    {"double_helix", {"multi_path", "braid", "long_lane"}},
    {"vortex", {"multi_path", "loop", "chokepoint"}},
    {"gauntlet", {"single_lane", "short_lane", "anti_chokepoint"}},
    {"split_helix", {"multi_path", "split", "braid"}},
    {"chaos_web", {"multi_path", "multi_core", "braid", "anti_chokepoint"}},
    {"resonance", {"multi_path", "wide_coverage"}},
    {"aurora_braid", {"multi_path", "expanded", "braid", "long_lane"}},
    {"pressure_well", {"multi_path", "expanded", "loop", "anti_chokepoint"}},
    {"boss_overture_assault", {"boss_arena", "multi_path", "short_lane"}},
    {"boss_adagio_labyrinth", {"boss_arena", "single_lane", "long_lane"}},
    {"boss_crescendo_expansion", {"boss_arena", "multi_path", "multi_core"}},
    {"boss_staccato_jagged", {"boss_arena", "multi_path", "anti_chokepoint"}},
    {"boss_cacophony_chaos", {"boss_arena", "multi_path", "braid"}},
}};

bool has(const std::vector<LevelLayoutTag>& tags, std::string_view tag) {
    return std::find(tags.begin(), tags.end(), tag) != tags.end();
}

double weightOfTags(const std::vector<LevelLayoutTag>& T, int64_t act, NodeType kind, std::string_view role,
                    const RunState* run);

}  // namespace

std::vector<LevelLayoutTag> levelTemplateTags(const LevelTemplate& t) {
    std::vector<LevelLayoutTag> raw;
    raw.emplace_back(t.NumPaths > 1 ? "multi_path" : "single_lane");
    raw.insert(raw.end(), t.Tags.begin(), t.Tags.end());
    for (const auto& row : kLayoutTags) {
        if (row.name != t.Name) continue;
        for (std::string_view tag : row.tags) raw.emplace_back(tag);
        break;
    }
    // Keeps first occurrences in order: pinball, with one path, goes in as single_lane,
    // short_lane, anti_chokepoint and one empty view, and comes out as three tags. weightOfTags
    // relies on the uniqueness, because a tag held twice would take the recent-layout penalty
    // twice.
    std::vector<LevelLayoutTag> out;
    for (auto& tag : raw)
        if (!tag.empty() && !has(out, tag)) out.push_back(std::move(tag));
    return out;
}

double templateSelectionWeight(const LevelTemplate& t, int64_t act, NodeType kind, std::string_view role,
                               const RunState* run) {
    return weightOfTags(levelTemplateTags(t), act, kind, role, run);
}

namespace {

// Starts from 100 and multiplies in a factor for each rule that holds, so the rules stack. A flood
// fight in act 2 on pinball, without run memory, gives 100 x 1.22 x 0.78 = 95.16: anti_chokepoint
// earns the act bonus and cancels the act's single_lane cut, but the flood cut still applies.
double weightOfTags(const std::vector<LevelLayoutTag>& T, int64_t act, NodeType kind, std::string_view role,
                    const RunState* run) {
    auto is = [&](std::string_view tag) { return has(T, tag); };
    double w = 100;
    if (run) {
        // Repeats in the memory count separately: a tag stored three times costs 0.58 x 0.58 x
        // 0.58, about 0.195.
        for (const auto& tag : T)
            for (const auto& seen : run->RecentLayoutTags)
                if (seen == tag) w *= 0.58;
    }
    if (act >= 2) {
        if (is("expanded")) w *= 1.12;
        if (is("multi_path")) w *= 1.15;
        if (is("anti_chokepoint")) w *= 1.22;
        // selectLevelTemplate already drops multi_core templates outside boss fights, so in its
        // picks this cut matters only when the fallback brings them back.
        if (is("multi_core") && kind != NodeType::BOSS) w *= 0.18;
        if (is("single_lane") && !is("anti_chokepoint")) w *= 0.78;
    }
    if (act >= 3) {
        if (is("expanded")) w *= 1.22;
        if (is("braid") || is("split")) w *= 1.2;
        if (is("wide_coverage")) w *= 1.12;
        if (is("chokepoint") && !is("anti_chokepoint")) w *= 0.82;
    }
    if (kind == NodeType::ELITE) {
        if (is("expanded")) w *= 1.1;
        if (is("anti_chokepoint")) w *= 1.18;
    } else if (kind == NodeType::BOSS) {
        if (is("boss_arena") || is("wide_coverage")) w *= 1.25;
    }
    // Roles are compared as exact text, and one that matches no branch adds no factor.
    if (role == RoleAir) {
        if (is("expanded")) w *= 1.12;
        if (is("wide_coverage") || is("anti_chokepoint")) w *= 1.26;
        if (is("multi_path")) w *= 1.12;
        if (is("chokepoint") && !is("wide_coverage")) w *= 0.72;
    } else if (role == RoleElite) {
        if (is("expanded")) w *= 1.12;
        if (is("braid") || is("anti_chokepoint") || is("boss_arena")) w *= 1.18;
    } else if (role == RoleFlood) {
        if (is("expanded")) w *= 1.16;
        if (is("multi_path") || is("split")) w *= 1.28;
        if (is("wide_coverage") || is("braid")) w *= 1.16;
        if (is("single_lane") && !is("split")) w *= 0.78;
    } else if (role == RoleZizidu) {
        if (is("short_lane") || is("anti_chokepoint")) w *= 1.3;
        if (is("chokepoint") && !is("anti_chokepoint")) w *= 0.76;
        if (is("long_lane")) w *= 0.82;
    }
    return w;
}

}  // namespace

const LevelTemplate& selectLevelTemplate(data::RandomSource& rng, int64_t act, NodeType kind, std::string_view role,
                                         const RunState* run) {
    // This is a view of a static vector, so the pointers kept in candidate and the returned
    // reference outlive the call.
    const auto catalogue = LevelTemplates();
    struct candidate {
        const LevelTemplate* t;
        std::vector<LevelLayoutTag> tags;
    };
    std::vector<candidate> all, candidates;
    for (const auto& t : catalogue)
        if (t.MinAct <= act) all.push_back({&t, levelTemplateTags(t)});
    for (const auto& c : all) {
        if (kind != NodeType::BOSS && has(c.tags, "multi_core")) continue;
        if (run && c.t->Name == run->LastTemplateName) continue;
        candidates.push_back(c);
    }
    // When the two filters leave nothing, both are lifted together, and multi_core templates and
    // the last one become eligible again. Both lists are empty only if the act allows no template;
    // the first catalogue row is then returned before any draw.
    if (candidates.empty()) candidates = std::move(all);
    if (candidates.empty()) return catalogue.front();

    std::vector<double> weights;
    weights.reserve(candidates.size());
    double sum = 0;
    for (const auto& c : candidates) {
        // The floor keeps a heavily penalised template reachable and the sum positive; nine
        // matches in the memory would bring 100 down to about 0.74.
        weights.push_back(std::max(1.0, weightOfTags(c.tags, act, kind, role, run)));
        sum += weights.back();
    }
    // Spends the drawn amount along the candidates. With weights 100, 50, 50 and a draw of 0.6,
    // the target 120 becomes 20, then -30, so the second is taken.
    double target = sum * rng.Float64();
    for (size_t i = 0; i < candidates.size(); i++) {
        target -= weights[i];
        if (target <= 0) return *candidates[i].t;
    }
    // Covers rounding in the subtractions that leaves a sliver above zero after the last weight.
    return *candidates.back().t;
}

void rememberLevelTemplate(RunState* run, const LevelTemplate& t) {
    if (!run) return;
    for (auto& tag : levelTemplateTags(t)) run->RecentLayoutTags.push_back(std::move(tag));
    constexpr size_t keep = 14;
    auto& m = run->RecentLayoutTags;
    // New tags go in at the back, so the oldest fall off the front, and the cut can land in the
    // middle of one template's tags.
    if (m.size() > keep) m.erase(m.begin(), m.end() - std::ptrdiff_t(keep));
}

data::LevelDef GenerateLevel(data::RandomSource& rng, int64_t act, NodeType kind, RunState* run, double progress,
                             std::optional<std::string_view> pathRole) {
    const std::string role = NormalizePathRole(kind, pathRole.value_or(RoleStandard));
    const LevelTemplate* chosen = nullptr;
    // An archetype without an arena yields null and falls through to the weighted pick.
    if (kind == NodeType::BOSS && act == 3 && run) chosen = FindBossArena(run->Archetype);
    if (!chosen) chosen = &selectLevelTemplate(rng, act, kind, role, run);
    // Stored after the pick, which has to see the previous fight's name and tags, not this one's.
    // Arenas are remembered too.
    if (run) {
        run->LastTemplateName = chosen->Name;
        rememberLevelTemplate(run, *chosen);
    }
    // The generator runs as an argument, so its draws are finished before applyLevelScaling makes
    // its own.
    return applyLevelScaling(chosen->Generator(rng), rng, act, kind, role, chosen->Name, progress);
}

}  // namespace hw::rogue::encounter
