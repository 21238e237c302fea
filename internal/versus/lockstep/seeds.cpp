#include "internal/versus/lockstep/seeds.hpp"

#include "internal/multiplayer/random.hpp"

namespace hw::versus {

VersusSeedSource::VersusSeedSource(Draw d) : draw(d ? std::move(d) : Draw(multiplayer::cryptoRandom)) {}

Result<uint64_t> VersusSeedSource::Next() {
    // A good source repeats or gives 0 with negligible odds; a few tries
    // bound a broken one.
    for (int attempt = 0; attempt < 16; ++attempt) {
        uint8_t b[8];
        if (auto r = draw(b); !r) return Fail(r.error());
        uint64_t seed = 0;
        for (int i = 0; i < 8; ++i) seed |= uint64_t(b[i]) << (8 * i);
        if (seed == 0 || used.contains(seed)) continue;
        used.insert(seed);
        return seed;
    }
    return Fail(Error("versus match seed source gives no fresh seed"));
}

}  // namespace hw::versus
