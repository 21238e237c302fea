#include "internal/multiplayer/buildhash.hpp"

#include <algorithm>

#include "internal/digest/sha256.hpp"
#include "internal/replay/floatkernel.hpp"

namespace hw::multiplayer {

namespace {

// The build records no module information; a release build may fix its
// identifier through the compiler's command line.
#ifndef HW_VERSUS_RELEASE_ID
#define HW_VERSUS_RELEASE_ID ""
#endif

const std::array<uint8_t, 32>& noSourceDigest() {
    static const std::array<uint8_t, 32> none{};
    return none;
}

}  // namespace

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
    if (!info.Release.empty()) {
        texts.push_back("release=" + info.Release);
        return texts;
    }
    if (!info.Recorded) return texts;
    texts.push_back("module=" + info.Recorded->Name);
    texts.push_back("version=" + info.Recorded->Version);
    std::vector<std::string> vcs;
    for (const char* key : {"vcs.modified", "vcs.revision"}) {
        auto it = info.Recorded->Settings.find(key);
        if (it != info.Recorded->Settings.end()) vcs.push_back(std::string(key) + "=" + it->second);
    }
    std::sort(vcs.begin(), vcs.end());
    texts.insert(texts.end(), vcs.begin(), vcs.end());
    auto modified = info.Recorded->Settings.find("vcs.modified");
    if (modified != info.Recorded->Settings.end() && modified->second == "true")
        texts.push_back("dirty-source=" + hexDigest(sourceDigest()));
    return texts;
}

std::array<uint8_t, 32> hashVersusBuildIdentity(const std::vector<std::string>& texts) {
    std::string joined;
    for (size_t i = 0; i < texts.size(); ++i) {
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

}  // namespace hw::multiplayer
