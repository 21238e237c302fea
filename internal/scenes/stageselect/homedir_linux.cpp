#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

#include "internal/scenes/stageselect/options/options.hpp"
#include "internal/scenes/stageselect/experimental/synesthesia_page.hpp"

namespace hw::stageselect {

std::string userHomeDir() {
    const char* h = std::getenv("HOME");
    return h == nullptr ? std::string() : std::string(h);
}

std::optional<std::string> osAccountName() {
    long n = sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buf(size_t(n > 0 && n < (1 << 20) ? n : 16384));
    passwd pw{};
    passwd* out = nullptr;
    if (getpwuid_r(geteuid(), &pw, buf.data(), buf.size(), &out) != 0 || out == nullptr || out->pw_name == nullptr)
        return std::nullopt;
    return std::string(out->pw_name);
}

}  // namespace hw::stageselect
