/*
 * Looks up ARIA's messages in one shared set of tables, and lists or counts them. The tables start
 * empty, so the lookups give nullptr until start-up code has filled them. Results point into the
 * maps: they survive the insertion of other entries, but not the removal of their own.
 */
#include "internal/data/narrative.hpp"

#include "internal/data/coop.hpp"
#include "internal/data/levels_startup.hpp"

namespace hw::data {

namespace {

// One-time markers and spare room that live in the same seen set.
constexpr int64_t seenSetSlack = 6;

template <class M, class K>
const Transmission* find(const M& m, const K& key) {
    // The string tables compare with std::less<>, so a string_view key is found without building a
    // std::string.
    auto it = m.find(key);
    return it == m.end() ? nullptr : &it->second;
}

}  // namespace

transmissionTables& narrativeTables() {
    static transmissionTables t;
    return t;
}

const Transmission* GetBriefing(int64_t stage) { return find(narrativeTables().briefings, stage); }
const Transmission* GetStageIntro(int64_t stage) { return find(narrativeTables().intros, stage); }
const Transmission* GetBossIntro(std::string_view boss) { return find(narrativeTables().bossIntros, boss); }
const Transmission* GetBossDefeat(std::string_view boss) { return find(narrativeTables().bossDefeats, boss); }
const Transmission* GetOmegaPhase(int64_t phase) { return find(narrativeTables().phases, phase); }
// Only two keys are asked for: level 44 reads entry 0, level 45 and above read entry 45.
const Transmission* GetDefeatText(int64_t level) { return find(narrativeTables().defeats, level < 45 ? 0 : 45); }
const Transmission* GetCrescendoTransmission(std::string_view id) { return find(narrativeTables().crescendo, id); }
const Transmission* GetRepriseTransmission(std::string_view id) { return find(narrativeTables().reprise, id); }
const Transmission* GetOverlayTransmission(std::string_view id) { return find(narrativeTables().overlays, id); }

std::string_view GetMusicDescription(int64_t track) {
    const auto& m = narrativeTables().music;
    auto it = m.find(track);
    return it == m.end() ? std::string_view{} : std::string_view(it->second);
}

const std::vector<const Transmission*>& RepriseActivationLines() { return narrativeTables().repriseActivation; }

// Must run after the reprise table is filled, since an ID that is not found is skipped and leaves
// the list shorter. Clearing first lets it run again without duplicates.
void initRepriseActivationList() {
    auto& t = narrativeTables();
    t.repriseActivation.clear();
    for (const char* id : {"reprise_activate_0", "reprise_activate_1", "reprise_activate_2", "reprise_activate_3"}) {
        if (const Transmission* r = GetRepriseTransmission(id)) t.repriseActivation.push_back(r);
    }
}

std::vector<const Transmission*> AllTransmissions() {
    const auto& t = narrativeTables();
    std::vector<const Transmission*> out;
    out.reserve(100);
    for (int64_t s = 1; s <= 75; ++s) {
        if (auto* b = GetBriefing(s)) out.push_back(b);
        if (auto* i = GetStageIntro(s)) out.push_back(i);
        // Bosses are keyed by ID, not by stage, so each stage scans the whole table; two bosses of
        // one stage come out in ID order.
        for (const auto& [id, r] : t.bossIntros)
            if (r.Stage == s) out.push_back(&r);
        for (const auto& [id, r] : t.bossDefeats)
            if (r.Stage == s) out.push_back(&r);
        if (s == 75) {
            // The phases must be numbered from 1 without gaps: with keys 1, 2 and 4 the size is 3,
            // and phase 4 would be left out.
            for (int64_t p = 1; p <= static_cast<int64_t>(t.phases.size()); ++p)
                if (auto* r = GetOmegaPhase(p)) out.push_back(r);
        }
    }
    out.push_back(&Victory75());
    if (auto* d = find(t.defeats, 0)) out.push_back(d);
    if (auto* d = find(t.defeats, 45)) out.push_back(d);
    out.push_back(&UpgradesTabIntro());
    out.push_back(&AriaAbilityFirstUnlock());
    return out;
}

int64_t TransmissionDiscoveryCapacity() {
    const auto& t = narrativeTables();
    auto n = [](const auto& m) { return static_cast<int64_t>(m.size()); };
    // repriseActivation points into reprise, so its records count twice, which only loosens the
    // bound.
    return n(t.briefings) + n(t.intros) + n(t.bossIntros) + n(t.bossDefeats) + n(t.phases) + n(t.defeats) +
           n(t.crescendo) + n(t.reprise) + n(t.overlays) +
           static_cast<int64_t>(AllCoopTransmissions().size()) + n(t.repriseActivation) +
           seenSetSlack;
}

}  // namespace hw::data
