/*
 * Derives the configuration a manifest implies and uses it both to build an engine and to judge an
 * existing one, so the two paths cannot disagree. Failures wrap ErrInvalidVersusLockstepConfig.
 */
#include "internal/versus/lockstep/manifest.hpp"

#include "internal/core/format.hpp"
#include "internal/versus/lockstep/binding.hpp"

namespace hw::versus {

VersusMatchConfig versusMatchConfigForManifest(const multiplayer::MatchManifest& m) {
    // The cast keeps the seed's bits, so -1 becomes 2^64 - 1.
    return {static_cast<uint64_t>(m.Seed), "mirror_warde_v1", m.Fingerprint.ContentHash, DefaultVersusRules()};
}

Result<VersusEngine> NewVersusEngineForManifest(const multiplayer::MatchManifest& m) {
    const Error config(ErrInvalidVersusLockstepConfig);
    if (auto v = m.Validate(); !v) return Fail(Errorf("%w: %v", config, v.error()));
    auto e = NewVersusEngine(versusMatchConfigForManifest(m));
    if (!e) return Fail(Errorf("%w: %v", config, e.error()));
    return e;
}

Result<void> validateVersusLockstepEngine(const VersusEngine* e, const multiplayer::MatchManifest& m) {
    const Error config(ErrInvalidVersusLockstepConfig);
    // The null tests must come before the engine is used below.
    if (!m.Validate() || e == nullptr || e->Match() == nullptr) return Fail(config);
    if (m.ActionListSchema != 1 || m.ActionSchema != 1 || m.SnapshotSchema != 1 || m.PRNGSchema != 1)
        return Fail(Errorf("%w: gameplay schema contract mismatch", config));
    if (auto v = e->Validate(); !v) return Fail(Errorf("%w: %v", config, v.error()));
    // The current tick is not compared here, so an engine that has already advanced can still
    // belong to the manifest.
    if (!(e->Match()->Config() == versusMatchConfigForManifest(m)))
        return Fail(Errorf("%w: engine does not match manifest", config));
    return Ok();
}

}  // namespace hw::versus
