#include "internal/clipboard/clipboard.hpp"

#include <gtest/gtest.h>

#include <map>

namespace hw::clipboard {
namespace {

const std::vector<candidate> windowsList = {
    {"clip", {}},
    {"powershell", {"-NoProfile", "-NonInteractive", "-Command", "Set-Clipboard"}},
    {"pwsh", {"-NoProfile", "-NonInteractive", "-Command", "Set-Clipboard"}},
};

struct fakeShell {
    std::map<std::string, int> exitStatus;  // found programs and how they end
    std::vector<std::string> started;
    std::string input;
    commandRunner runner() {
        return {[this](const std::string& p) -> std::optional<std::string> {
                    if (!exitStatus.contains(p)) return std::nullopt;
                    return "/bin/" + p;
                },
                [this](const std::string& path, const std::vector<std::string>&, std::string_view in) -> Result<void> {
                    std::string name = path.substr(5);
                    started.push_back(name);
                    input = std::string(in);
                    if (int s = exitStatus[name]; s != 0) return Fail(Error("exit status " + std::to_string(s)));
                    return Ok();
                }};
    }
};

TEST(Clipboard, FirstWorkingCommandWins) {
    fakeShell sh;
    sh.exitStatus = {{"clip", 0}, {"powershell", 0}};
    ASSERT_TRUE(runWriteCommand(windowsList, sh.runner(), "SEED-42"));
    EXPECT_EQ(sh.started, (std::vector<std::string>{"clip"}));
    EXPECT_EQ(sh.input, "SEED-42");
}

TEST(Clipboard, FailuresAreJoinedInOrder) {
    fakeShell sh;
    sh.exitStatus = {{"powershell", 1}};
    auto r = runWriteCommand(windowsList, sh.runner(), "");
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().Message(), "clip not found; powershell: exit status 1; pwsh not found");
    EXPECT_EQ(sh.input, "");  // an empty text is handed over like any other
}

}  // namespace
}  // namespace hw::clipboard
