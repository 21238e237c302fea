#pragma once

// This executable's identity as a versus simulator: a domain text, whether
// its floating-point arithmetic is canonical, and what it was built from.

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace hw::multiplayer {

// What a build recorded about itself. Ordinary builds record nothing: no
// release identifier and no module information.
struct VersusBuildInfo {
    std::string Release;
    struct Module {
        std::string Name;
        std::string Version;
        // Recorded settings; only "vcs.modified" and "vcs.revision" count.
        std::map<std::string, std::string> Settings;
    };
    std::optional<Module> Recorded;
};

// The texts the build digest joins, in order. sourceDigest is asked only
// for a build whose recorded "vcs.modified" is exactly "true".
std::vector<std::string> versusBuildIdentity(const VersusBuildInfo& info, uint64_t floatKernelBits,
                                             const std::array<uint8_t, 32>& (*sourceDigest)());
// The texts joined with single zero bytes, hashed.
std::array<uint8_t, 32> hashVersusBuildIdentity(const std::vector<std::string>& texts);

// A digest as 64 lower-case hexadecimal digits.
std::string hexDigest(const std::array<uint8_t, 32>& d);

// This build's digest; the float kernel runs on every call.
std::array<uint8_t, 32> VersusBuildHash();

// What a modified build was made from, for its identity: the source tree
// this file was compiled in, else the running executable's bytes, else a
// text with random bytes (or a fixed text) that matches no other build.
// Computed once, on the first call.
const std::array<uint8_t, 32>& hashVersusDevelopmentSources();

// The digest of the tree's build manifest and the sources of the packages
// that decide a versus simulation; nullopt when the root holds no manifest
// or any of them cannot be walked or read.
std::optional<std::array<uint8_t, 32>> hashVersusSourceRoot(const std::string& root);

}  // namespace hw::multiplayer
