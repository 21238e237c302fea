/*
 * Checks the build identity from its texts to its hash, the digest of a source tree, and the
 * versus content hash and lobby contract. The identity cases take a fixed digest in place of real
 * sources so that the expected texts can be written out, and the source root test builds its own
 * small tree in the temporary folder. The remaining tests run on the program's own defaults, so
 * they mostly compare results with each other instead of with stored values.
 */
#include <chrono>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "internal/digest/sha256.hpp"
#include "internal/multiplayer/buildhash.hpp"
#include "internal/multiplayer/contenthash.hpp"
#include "internal/multiplayer/lobby.hpp"
#include "internal/replay/floatkernel.hpp"

namespace hw::multiplayer {
namespace {

// Only the first and last bytes are set, so the text must be "ab", 60 zeros and "01"; swapped
// digits or a lost leading zero would show.
const std::array<uint8_t, 32>& fixedSource() {
    static const std::array<uint8_t, 32> d = [] {
        std::array<uint8_t, 32> x{};
        x[0] = 0xab, x[31] = 0x01;
        return x;
    }();
    return d;
}

TEST(VersusBuildHash, IdentityTextsByWhatTheBuildRecorded) {
    using Info = VersusBuildInfo;
    const uint64_t canon = replay::canonicalFloatKernel;
    const std::string domain = "halcyonwarde-mirror-warde-sim-v1", fl = "float-semantics=canonical-unfused";
    const std::string dirty = "dirty-source=ab" + std::string(60, '0') + "01";
    struct Case {
        const char* name;
        Info info;
        uint64_t bits;
        std::vector<std::string> want;
    };
    // The rows also carry data that must not show up: the release row has a modified module, and
    // "module only" has a setting that does not count. "noncanonical float" flips a single bit,
    // which is enough to lose the canonical text.
    const Case cases[] = {
        {"nothing recorded", Info{}, canon, {domain, fl}},
        {"noncanonical float", Info{}, canon ^ 1, {domain, "float-semantics=noncanonical"}},
        {"release", Info{"1.4.0", Info::Module{"hw", "v1", {{"vcs.modified", "true"}}}}, canon,
         {domain, fl, "release=1.4.0"}},
        {"module only", Info{"", Info::Module{"hw", "v1", {{"build.time", "x"}}}}, canon,
         {domain, fl, "module=hw", "version=v1"}},
        {"clean checkout", Info{"", Info::Module{"hw", "v1", {{"vcs.revision", "abc"}, {"vcs.modified", "false"}}}},
         canon, {domain, fl, "module=hw", "version=v1", "vcs.modified=false", "vcs.revision=abc"}},
        {"modified", Info{"", Info::Module{"hw", "v1", {{"vcs.modified", "true"}}}}, canon,
         {domain, fl, "module=hw", "version=v1", "vcs.modified=true", dirty}},
    };
    for (const auto& c : cases) {
        // Names the row in a failure, since the loop goes on to the later rows.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(versusBuildIdentity(c.info, c.bits, fixedSource), c.want);
    }
}

TEST(VersusBuildHash, JoinsWithSingleZeroBytes) {
    // The length is given because a plain C string would end at the zero byte and leave just "a".
    const std::string joined("a\0bc", 4);
    std::array<uint8_t, 32> want{};
    digest::SHA256({reinterpret_cast<const uint8_t*>(joined.data()), joined.size()}, want.data());
    EXPECT_EQ(hashVersusBuildIdentity({"a", "bc"}), want);
    EXPECT_NE(hashVersusBuildIdentity({"ab", "c"}), want);
    // The float kernel runs anew in both calls, so this also expects it to repeat its result.
    EXPECT_EQ(VersusBuildHash(), VersusBuildHash());
}

// A source tree of four files, one beside the sources that is not one,
// and a package folder with nothing in it; the digest was computed with
// Python's hashlib over path, zero byte, bytes, zero byte in path order.
TEST(VersusBuildHash, SourceRootDigestsTheManifestAndThePackagesSources) {
    namespace fs = std::filesystem;
    // Unique per run: the test runner may run this binary's tests side by side.
    const fs::path root =
        fs::temp_directory_path() /
        ("hw_source_root_" + std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
    fs::remove_all(root);
    // The temporary stream closes at the end of its statement, so the bytes are written before
    // anything reads them. Binary mode keeps "\n" as one byte, which the stored digest relies on.
    auto put = [&](const std::string& rel, const std::string& bytes) {
        fs::create_directories((root / rel).parent_path());
        std::ofstream(root / rel, std::ios::binary) << bytes;
    };
    put("internal/data/a.cpp", "int a;\n");
    put("internal/input/b.hpp", "#pragma once\n");
    put("internal/multiplayer/sub/c.cpp", "c\n");
    put("internal/multiplayer/notes.txt", "not a source\n");
    // Left empty but created, since a missing package folder would give no digest at all.
    fs::create_directories(root / "internal/scenes/gameplay");
    EXPECT_FALSE(hashVersusSourceRoot(root.string()));  // no manifest
    put("CMakeLists.txt", "project(x)\n");
    auto d = hashVersusSourceRoot(root.string());
    ASSERT_TRUE(d);
    // Covers, in this order, CMakeLists.txt, a.cpp, b.hpp and sub/c.cpp, so it also proves that
    // subfolders are walked and notes.txt is left out.
    EXPECT_EQ(hexDigest(*d), "fb2a50d2a8afd6a0b367043206d5b0dc46ec3481b78fecea5b0cb12e051db9b6");
    fs::remove_all(root / "internal/scenes");
    EXPECT_FALSE(hashVersusSourceRoot(root.string()));  // a package folder missing
    fs::remove_all(root);
}

TEST(VersusBuildHash, DevelopmentSourcesAreKeptForTheProcess) {
    const auto& d = hashVersusDevelopmentSources();
    // Compares addresses, not contents: equal digests could come from computing twice, the same
    // object cannot.
    EXPECT_EQ(&hashVersusDevelopmentSources(), &d);
    EXPECT_NE(d, (std::array<uint8_t, 32>{}));
}

TEST(VersusContentIdentity, ProductionManifestFollowsItsRules) {
    const auto production = ProductionVersusContentManifestHash();
    EXPECT_NE(production, VersusContentManifestHash());
    EXPECT_EQ(hashProductionVersusContent(versus::DefaultProductionVersusRules(),
                                          versus::DefaultProductionVersusDirectorRules()),
              production);
    auto director = versus::DefaultProductionVersusDirectorRules();
    // The smallest change to one director rule must reach the hash, or two builds with different
    // rules would look alike.
    director.RushCost += 1;
    EXPECT_NE(hashProductionVersusContent(versus::DefaultProductionVersusRules(), director), production);
}

TEST(VersusContentIdentity, LocalLobbyContractPassesItsOwnCheck) {
    const auto local = LocalVersusLobbyContract();
    // A literal on purpose of comparison: raising the wire version fails here until this number is
    // changed too.
    EXPECT_EQ(local.WireVersion, 8);
    EXPECT_EQ(local.RulesVersion, versus::DefaultProductionVersusRules().Version);
    EXPECT_EQ(local.RulesHash, hexDigest(versus::ProductionVersusRulesHash(versus::DefaultProductionVersusRules())));
    EXPECT_EQ(local.ContentHash, hexDigest(ProductionVersusContentManifestHash()));
    EXPECT_TRUE(ValidateVersusLobbyContract(local, LocalVersusLobbyContract()));
    auto upper = local;
    // The cast to unsigned char is needed because toupper is undefined for negative values.
    for (auto& ch : upper.ContentHash) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    // A digest made of decimal digits alone has no upper-case form, so there would be nothing to
    // tell apart. Otherwise the check must treat the same digest in capitals as a mismatch.
    if (upper.ContentHash != local.ContentHash) {
        auto r = ValidateVersusLobbyContract(upper, local);
        ASSERT_FALSE(r);
        EXPECT_EQ(r.error().Message(), "versus content fingerprint mismatch");
    }
}

}  // namespace
}  // namespace hw::multiplayer
