/*
 * Reduces what a build knows about itself to an ordered list of texts and hashes them into one
 * 32-byte digest. VersusBuildHash drives this: versusBuildIdentity chooses the texts and
 * hashVersusBuildIdentity joins and digests them. A digest of the sources comes in through a
 * function pointer, so the cost of reading a tree is paid only when the identity needs it;
 * hashVersusDevelopmentSources has the matching signature. The spelling and order of the texts
 * feed the digest, so changing either changes the build's identity.
 */
#include "internal/multiplayer/buildhash.hpp"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "internal/digest/sha256.hpp"
#include "internal/multiplayer/exepath.hpp"
#include "internal/multiplayer/random.hpp"
#include "internal/replay/floatkernel.hpp"

namespace hw::multiplayer {

namespace {

// The build records no module information; a release build may fix its
// identifier through the compiler's command line.
#ifndef HW_VERSUS_RELEASE_ID
#define HW_VERSUS_RELEASE_ID ""
#endif

// Fills the sourceDigest parameter for VersusBuildHash, which passes no recorded module, so
// versusBuildIdentity returns before it would call this.
const std::array<uint8_t, 32>& noSourceDigest() {
    static const std::array<uint8_t, 32> none{};
    return none;
}

}  // namespace

// The high four bits come first and each byte gives two digits: 0xab becomes "ab" and 0x01 becomes
// "01", keeping its leading zero.
std::string hexDigest(const std::array<uint8_t, 32>& d) {
    static constexpr char digits[] = "0123456789abcdef";
    std::string out;
    for (uint8_t b : d) {
        out += digits[b >> 4];
        out += digits[b & 15];
    }
    return out;
}

std::vector<std::string> versusBuildIdentity(const VersusBuildInfo& info, uint64_t floatKernelBits,
                                             const std::array<uint8_t, 32>& (*sourceDigest)()) {
    std::vector<std::string> texts{"halcyonwarde-mirror-warde-sim-v1",
                                   floatKernelBits == replay::canonicalFloatKernel
                                       ? "float-semantics=canonical-unfused"
                                       : "float-semantics=noncanonical"};
    // A release identifier settles the identity: the recorded module is ignored, even one marked
    // modified.
    if (!info.Release.empty()) {
        texts.push_back("release=" + info.Release);
        return texts;
    }
    if (!info.Recorded) return texts;
    texts.push_back("module=" + info.Recorded->Name);
    texts.push_back("version=" + info.Recorded->Version);
    std::vector<std::string> vcs;
    // A setting that was not recorded adds no text, which keeps it distinct from one recorded as
    // empty.
    for (const char* key : {"vcs.modified", "vcs.revision"}) {
        auto it = info.Recorded->Settings.find(key);
        if (it != info.Recorded->Settings.end()) vcs.push_back(std::string(key) + "=" + it->second);
    }
    // Sorted so that the order of the keys in the loop does not reach the digest.
    std::sort(vcs.begin(), vcs.end());
    texts.insert(texts.end(), vcs.begin(), vcs.end());
    auto modified = info.Recorded->Settings.find("vcs.modified");
    // A revision names only the committed state, so without this text two differently edited trees
    // at one revision would share an identity.
    if (modified != info.Recorded->Settings.end() && modified->second == "true")
        texts.push_back("dirty-source=" + hexDigest(sourceDigest()));
    return texts;
}

std::array<uint8_t, 32> hashVersusBuildIdentity(const std::vector<std::string>& texts) {
    std::string joined;
    for (size_t i = 0; i < texts.size(); ++i) {
        // The separator keeps the split between texts visible: {"a", "bc"} and {"ab", "c"} would
        // otherwise both hash "abc".
        if (i > 0) joined += '\0';
        joined += texts[i];
    }
    std::array<uint8_t, 32> out{};
    digest::SHA256({reinterpret_cast<const uint8_t*>(joined.data()), joined.size()}, out.data());
    return out;
}

std::array<uint8_t, 32> VersusBuildHash() {
    const VersusBuildInfo info{HW_VERSUS_RELEASE_ID, std::nullopt};
    return hashVersusBuildIdentity(versusBuildIdentity(info, replay::FloatKernel(), noSourceDigest));
}

namespace {

std::array<uint8_t, 32> sha256Of(std::string_view bytes) {
    std::array<uint8_t, 32> out{};
    digest::SHA256({reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()}, out.data());
    return out;
}

// An empty file gives an empty string; nullopt marks a file that did not open or a stream gone
// bad.
std::optional<std::string> readWhole(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) return std::nullopt;
    return bytes;
}

// The tree's build manifest, and the packages whose sources decide what a
// versus simulation computes. The build takes its dependencies from the
// system's packages, so there is no dependency checksum file to add.
constexpr const char* sourceManifest = "CMakeLists.txt";
// Each folder must exist under the root, even if empty: a missing one makes hashVersusSourceRoot
// answer nullopt.
constexpr const char* sourceDirectories[] = {"internal/data", "internal/input", "internal/multiplayer",
                                             "internal/scenes/gameplay"};

bool isSourceFile(const std::filesystem::path& p) {
    const std::string ext = p.extension().string();
    return ext == ".cpp" || ext == ".hpp";
}

}  // namespace

// Gives up on the first error, so a digest never stands for a partly read tree.
std::optional<std::array<uint8_t, 32>> hashVersusSourceRoot(const std::string& rootText) {
    namespace fs = std::filesystem;
    const fs::path root(rootText);
    std::error_code ec;
    if (!fs::is_regular_file(root / sourceManifest, ec)) return std::nullopt;
    std::vector<std::string> files{sourceManifest};
    for (const char* dir : sourceDirectories) {
        fs::recursive_directory_iterator it(root / fs::path(dir), ec), end;
        if (ec) return std::nullopt;
        for (; it != end; it.increment(ec)) {
            if (ec) return std::nullopt;
            if (it->is_directory(ec) || ec) {
                if (ec) return std::nullopt;
                continue;
            }
            if (!isSourceFile(it->path())) continue;
            // Relative paths with forward slashes keep the tree's location and the platform's
            // separator out of the digest.
            files.push_back(fs::relative(it->path(), root, ec).generic_string());
            if (ec) return std::nullopt;
        }
        // A failed increment leaves the iterator equal to end, so the loop stops without testing
        // the error; this catches it.
        if (ec) return std::nullopt;
    }
    // Directory iteration has no specified order, so the digest would vary between machines
    // without this.
    std::sort(files.begin(), files.end());
    std::string fed;
    for (const std::string& f : files) {
        auto bytes = readWhole(root / fs::path(f));
        if (!bytes) return std::nullopt;
        // The path is hashed along with the bytes, so renaming or moving a file changes the digest
        // too.
        fed += f;
        fed += '\0';
        fed += *bytes;
        fed += '\0';
    }
    return sha256Of(fed);
}

const std::array<uint8_t, 32>& hashVersusDevelopmentSources() {
    static const std::array<uint8_t, 32> digest = [] {
        namespace fs = std::filesystem;
        // This file sits two folders below the source root; a relative
        // recorded path is taken from the working directory.
        std::error_code ec;
        // The three parent_path calls below strip the file name, then multiplayer, then internal:
        // /src/internal/multiplayer/buildhash.cpp leads to /src.
        const fs::path here = fs::absolute(fs::path(__FILE__), ec).lexically_normal();
        if (!ec) {
            if (auto d = hashVersusSourceRoot(here.parent_path().parent_path().parent_path().string())) return *d;
        }
        if (const fs::path exe = runningExecutablePath(); !exe.empty()) {
            if (auto bytes = readWhole(exe)) return sha256Of(*bytes);
        }
        // Drawn once per process, so even the same executable gets another digest on its next run.
        std::array<uint8_t, 32> noise{};
        if (cryptoRandom(noise)) {
            std::string fed("unresolved-dirty-versus-build");
            fed += '\0';
            // Appended with its length, because the random bytes may include zeros.
            fed.append(reinterpret_cast<const char*>(noise.data()), noise.size());
            return sha256Of(fed);
        }
        return sha256Of("unresolved-dirty-versus-build-fail-closed");
    }();
    return digest;
}

}  // namespace hw::multiplayer
