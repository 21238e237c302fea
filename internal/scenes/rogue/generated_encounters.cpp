// The encounter generator behind the scene's fights.

#include "internal/rogue/encounter/bosses.hpp"
#include "internal/rogue/encounter/selection.hpp"
#include "internal/rogue/encounter/waves.hpp"
#include "internal/scenes/rogue/deps.hpp"

namespace hw::roguescene {

namespace {

// Passes the scene's requests for levels, waves, difficulty and bosses on to the free functions of
// rogue::encounter, adapting argument order and turning references into pointers. It has no
// fields, so one shared instance can answer every caller.
class generatedEncounters final : public EncounterSource {
public:
    data::LevelDef GenerateLevel(data::RandomSource& rng, int64_t act, rogue::NodeType kind, rogue::RunState& run,
                                 double progress, std::string_view role) override {
        return rogue::encounter::GenerateLevel(rng, act, kind, &run, progress, role);
    }
    std::vector<data::WaveDef> GenerateWaves(data::RandomSource& rng, int64_t act, rogue::NodeType kind,
                                             std::string_view role, double progress, int64_t ascension) override {
        // Ascension goes before progress here, the reverse of this method's own order; a swap
        // would still compile, since int64_t and double convert implicitly.
        return rogue::encounter::GenerateWavesForPathRole(rng, act, kind, role, ascension, progress);
    }
    void ShapeEliteWaves(std::vector<data::WaveDef>& waves, int64_t act,
                         const rogue::EliteDirectiveInstance& d) override {
        rogue::encounter::ApplyEliteDirectiveWaves(waves, act, &d);
    }
    double WaveDifficultyPerWave(int64_t act, rogue::NodeType kind, std::string_view role, double progress) override {
        return rogue::encounter::EncounterWaveDifficultyPerWaveForPathRole(act, kind, role, progress);
    }
    std::optional<data::EnemyDef> Boss(data::RandomSource& rng, rogue::ArchetypeID a, int64_t act,
                                       int64_t runSeed) override {
        // Act 3 takes its boss from the archetype and the run seed and leaves rng alone; other
        // acts ignore the archetype.
        if (act == 3) return rogue::encounter::GenerateArchetypeBoss(a, runSeed);
        return rogue::encounter::GenerateRogueBoss(rng, act, runSeed);
    }
};

}  // namespace

// Built on the first call and kept until the program ends, so the pointer the Scene constructor
// takes stays valid.
EncounterSource& GeneratedEncounters() {
    static generatedEncounters s;  // holds nothing
    return s;
}

}  // namespace hw::roguescene
