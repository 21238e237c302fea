#include "internal/clipboard/clipboard.hpp"

#include <gtest/gtest.h>

#include <map>
#include <thread>

namespace hw::clipboard {
namespace {

// The list the Windows build tries, not a copy of it.
const std::vector<candidate> windowsList = windowsClipboardCandidates();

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

// Each write runs on the caller's thread before Write returns, so two quick
// copies both reach the clipboard, in order.
TEST(Clipboard, QuickCopiesAreAllWrittenInOrder) {
    std::vector<std::string> written;
    std::vector<std::thread::id> threads;
    auto write = [&](std::string_view t) -> Result<void> {
        written.emplace_back(t);
        threads.push_back(std::this_thread::get_id());
        return Ok();
    };
    writeWith("SEED-1", write);
    writeWith("SEED-2", write);
    EXPECT_EQ(written, (std::vector<std::string>{"SEED-1", "SEED-2"}));
    EXPECT_EQ(threads, (std::vector<std::thread::id>{std::this_thread::get_id(), std::this_thread::get_id()}));
}

}  // namespace
}  // namespace hw::clipboard
