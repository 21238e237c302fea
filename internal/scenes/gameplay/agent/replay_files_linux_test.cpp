/*
 * Runs the replay export against real temporary folders: a headless campaign encounter is started,
 * an agent exports its recording, and the results are checked on disk. One test hands the folder
 * to the development bridge and checks both its listing and its loading, with the parser from
 * replay_files.hpp installed first. The other looks at the folder modes alone. Both skip the
 * briefing before entering the campaign and remove their folder at the end.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "internal/devserver/bridge/bridge.hpp"
#include "internal/devserver/bridge/still_engine.hpp"
#include "internal/game/host.hpp"
#include "internal/game/layout.hpp"
#include "internal/save/manager.hpp"
#include "internal/scenes/gameplay/agent/agent.hpp"
#include "internal/scenes/gameplay/agent/replay_files.hpp"
#include "internal/scenes/gameplay/headless.hpp"
#include "internal/scenes/gameplay/scene.hpp"

namespace hw::gameplay::agent {
namespace {

using json = nlohmann::ordered_json;

// The development server lists what the agent exported and what the game's
// replay browser keeps, read by the game's own replay reader.
TEST(ReplayTools, ServerListsExportedReplaysAndRefusesDamagedOnes) {
    // mkdtemp replaces the X's in place, so it needs a writable buffer, and dir may be taken from
    // it only after the call.
    std::string tmpl = (std::filesystem::temp_directory_path() / "hw_agent_replays_XXXXXX").string();
    ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
    const std::filesystem::path dir = tmpl;

    headlessEncounter enc;
    SceneDoor::ariaRun(enc.scene).aria.mcpSkipBriefing = true;
    enc.enterCampaign(1, 42, 1, 1);
    Agent a{enc.scene};
    a.SetDataDir(dir.string());
    ASSERT_TRUE(a.MCPExportReplay("run1"));
    // The same export is placed a second time, in the replays root, so that the listing has one
    // entry with the browser/ prefix beside those with mcp/.
    std::filesystem::copy_file(dir / "replays" / "mcp" / "run1.hwr", dir / "replays" / "replay_20260101_000000_level1.hwrp");
    std::ofstream(dir / "replays" / "mcp" / "bad.hwr") << "not a replay";

    game::Game g(devbridge::stillGameOptions((dir / "save").string()));
    devbridge::MCPBridge bridge(g, nullptr);
    bridge.SetReplaysDir((dir / "replays").string());
    bridge.SetReplayParser(ParseReplayInfo);
    const auto bg = devmcp::Context::Background();

    auto listed = bridge.ListReplays(bg);
    ASSERT_TRUE(listed) << listed.error().Message();
    const json list = json::parse(*listed);
    ASSERT_EQ(list.size(), 3u) << list.dump();
    const int64_t seed = SceneDoor::world(enc.scene).simRNGSeed;
    EXPECT_EQ(list[0]["file"], "browser/replay_20260101_000000_level1.hwrp");
    EXPECT_EQ(list[0]["level"], 1);
    EXPECT_EQ(list[0]["seed"], seed);
    EXPECT_FALSE(list[0].contains("error"));
    // A damaged file keeps its place in the listing, with an error instead of the level, so one
    // bad file does not hide the others.
    EXPECT_EQ(list[1]["file"], "mcp/bad.hwr");
    EXPECT_EQ(list[1]["error"], "gzip open: gzip: invalid header");
    EXPECT_FALSE(list[1].contains("level"));
    EXPECT_EQ(list[2]["file"], "mcp/run1.hwr");
    EXPECT_EQ(list[2]["level"], 1);

    auto bad = bridge.LoadReplay(bg, "mcp/bad.hwr");
    ASSERT_FALSE(bad);
    EXPECT_EQ(bad.error().Message(), "replay does not parse: gzip open: gzip: invalid header");
    bridge.Close();
    std::filesystem::remove_all(dir);
}

// The export's folders are made 0755 whatever the umask leaves.
TEST(ReplayTools, ExportFoldersAreMade0755) {
    std::string tmpl = (std::filesystem::temp_directory_path() / "hw_agent_export_XXXXXX").string();
    ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
    const std::filesystem::path dir = tmpl;
    headlessEncounter enc;
    SceneDoor::ariaRun(enc.scene).aria.mcpSkipBriefing = true;
    enc.enterCampaign(1, 42, 1, 1);
    Agent a{enc.scene};
    a.SetDataDir(dir.string());
    // A usual umask such as 022 would turn 0777 into 0755 and let a wrong mode pass. The mask
    // belongs to the whole process, so it is put back before the assertions, which can leave the
    // test early.
    const mode_t old = ::umask(0);
    auto r = a.MCPExportReplay("run1");
    ::umask(old);
    ASSERT_TRUE(r) << r.error().Message();
    for (const auto& p : {dir / "replays", dir / "replays" / "mcp"})
        EXPECT_EQ(std::filesystem::status(p).permissions() & std::filesystem::perms::all, std::filesystem::perms(0755))
            << p;
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace hw::gameplay::agent
