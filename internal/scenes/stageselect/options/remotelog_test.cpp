/*
 * Drives the dialog through a hub scene with typed text, keys, taps and pad input, then checks
 * what reaches the sink, the stored settings and the log. Most tests use a recording sink that
 * parses targets with the real parser but switches nothing, so the parse errors are genuine while
 * no log leaves the process. One test goes back to the process's own sink and has a Python script
 * receive the lines over UDP. The last one takes a picture of the dialog showing an error.
 */
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include <gtest/gtest.h>

#include <unistd.h>

#include "fork/drovik/keys.hpp"
#include "internal/core/log.hpp"
#include "internal/input/gamepad.hpp"
#include "internal/diagnostics/logsink/logsink.hpp"
#include "internal/render/testing/crisp_frame.hpp"
#include "internal/render/testing/golden.hpp"
#include "internal/save/ledger.hpp"
#include "internal/scenes/stageselect/hub_rig_test.hpp"
#include "internal/scenes/stageselect/options/options_rig_test.hpp"
#include "internal/scenes/stageselect/options/options_settings.hpp"

namespace hw::stageselect {

// The tests' way to the page's inner state and methods. state() returns a reference to the live
// options state, so a test can plant an input or an error directly and the next call or tick works
// on it.
struct remoteLogTestAccess {
    static optionsTabState& state(Scene& s) { return s.pages->optionsTab.opts; }
    static void open(Scene& s) { s.pages->optionsTab.openRemoteLogEditor(); }
    static void apply(Scene& s, std::string_view t) { s.pages->optionsTab.applyRemoteLogTarget(t); }
    static void append(Scene& s, char32_t c) { s.pages->optionsTab.appendRemoteLogRune(c); }
    static void openPage(Scene& s, int page) {
        s.grids.setShown(landing::options, false);
        s.activateSubTabInternal(TabOptions, page, "", true);
    }
};

namespace {

using namespace testing;
using R = remoteLogTestAccess;

// Takes over the log output for as long as it lives and sets it to null afterwards rather than to
// the earlier writer. Two of them must therefore not overlap: the end of one would also cut off
// the other.
class LogCapture : public log::Writer {
public:
    LogCapture() { log::SetOutput(this); }
    ~LogCapture() override { log::SetOutput(nullptr); }
    Result<size_t> Write(std::string_view line) override {
        text.append(line);
        return line.size();
    }
    bool Has(std::string_view s) const { return text.find(s) != std::string::npos; }

private:
    std::string text;
};

// Records what the dialog asks of the log sink.
struct recordingSink final : remoteLogSink {
    // Owned copies in the order of the calls, because the views passed to Apply need not outlive
    // the call.
    std::vector<std::string> applied;
    bool failApply = false;
    // Uses the real parser, so a target is refused here for the same reasons and with the same
    // message as by the process's sink.
    Result<void> Check(std::string_view t) override {
        auto r = logsink::ParseRemoteTarget(t);
        if (!r) return Fail(r.error());
        return Ok();
    }
    Result<void> Apply(std::string_view t) override {
        // Fails before recording, so applied lists only the targets that were accepted.
        if (failApply) return Fail(Error("log sink not initialized"));
        applied.emplace_back(t);
        return Ok();
    }
};

class RemoteLog : public HubTest {
public:
    void SetUp() override {
        HubTest::SetUp();
        // A skip in the base SetUp does not end this function by itself. The members then stay
        // null, which the resets in TearDown allow for.
        if (IsSkipped()) return;
        saved = std::make_unique<savedDir>("hw_remotelog_");
        dir = saved->dir, manager = saved->manager;
        manager->LoadProfileFixture(save::defaultPlayerData());
        view = std::make_unique<optionsSettingsView>(manager);
        hub = std::make_unique<Scene>(&setter, &level, &typing);
        hub->SetSaveManager(&save);
        hub->SetAudioManager(&audio);
        hub->SetActions(&actions);
        hub->SetOptionsServices(view.get(), nullptr, nullptr);
        // The scene gets a pointer to the fixture's own sink, so the tests can read sink.applied
        // after each step.
        hub->SetRemoteLogSink(&sink);
    }
    void TearDown() override {
        // Taken down against the order of building: the scene first, as it was handed the view and
        // the sink, then the view, then the manager it was made from, and the saved directory
        // last.
        hub.reset();
        HubTest::TearDown();
        view.reset();
        manager.reset();
        saved.reset();
    }
    void openDialog() {
        R::openPage(*hub, 5);
        tick(13);
        R::open(*hub);
    }
    // Feeds the whole string in a single tick, so it passes through the dialog's typed text loop
    // in one go.
    void type(std::u32string s) {
        typing.typed = std::move(s);
        tick();
    }
    std::unique_ptr<savedDir> saved;
    std::filesystem::path dir;
    std::shared_ptr<save::Manager> manager;
    std::unique_ptr<optionsSettingsView> view;
    typingInput typing{&input};
    recordingSink sink;
};

TEST_F(RemoteLog, OffByDefaultAndOnlyAConfirmedTargetIsApplied) {
    EXPECT_EQ(manager->GetRemoteLogTarget(), "");
    openDialog();
    type(U"tcp://127.0.0.1:9");
    EXPECT_TRUE(sink.applied.empty());  // typing sends nothing
    key(drovik::KeyEscape);
    EXPECT_FALSE(R::state(*hub).showRemoteLogEditor);
    EXPECT_TRUE(sink.applied.empty());
    EXPECT_EQ(manager->GetRemoteLogTarget(), "");
    // Opening again loads the stored target, which is still empty, so any leftover text could only
    // come from the cancelled edit.
    R::open(*hub);
    EXPECT_EQ(R::state(*hub).remoteLogInput, "");  // the discarded edit is gone

    LogCapture logs;
    // The spaces are accepted into the field and trimmed only on applying, which is why the sink
    // and the settings both see "AUTO".
    type(U"  AUTO ");
    key(drovik::KeyEnter);
    EXPECT_EQ(sink.applied, std::vector<std::string>{"AUTO"});
    EXPECT_EQ(manager->GetRemoteLogTarget(), "AUTO");
    EXPECT_TRUE(logs.Has("[LOG] remote log target set to explicit AUTO discovery"));
    EXPECT_FALSE(R::state(*hub).showRemoteLogEditor);
}

// A page change closes the lists and the reset dialog, never the dialog
// being typed in: the edit is still there on the new page.
TEST_F(RemoteLog, APageChangeKeepsTheDialogAndItsEdit) {
    openDialog();
    type(U"10.0.0.2:9001");
    // Set by hand so that the page change has something to close, next to the dialog that must
    // stay.
    R::state(*hub).showResetConfirm = true;
    R::openPage(*hub, 2);
    EXPECT_TRUE(R::state(*hub).showRemoteLogEditor);
    EXPECT_EQ(R::state(*hub).remoteLogInput, "10.0.0.2:9001");
    EXPECT_FALSE(R::state(*hub).showResetConfirm);
}

TEST_F(RemoteLog, ApplyOutcomes) {
    struct applyCase {
        const char* text;
        bool failApply;
        std::string error, stored, logLine;
    };
    // The first two targets fail in Check, the third parses but fails in Apply, and all three must
    // leave "before" stored. An empty target is a valid one that switches remote logging off, and
    // the last shows that the trimmed text is what gets stored and logged.
    const applyCase cases[] = {
        {"udp://", false, "empty remote log address", "before", ""},
        {"ftp://relay:1", false, "unsupported remote log scheme \"ftp\"", "before", ""},
        {"10.0.0.2:9001", true, "log sink not initialized", "before", ""},
        {"", false, "", "", "[LOG] remote logging disabled"},
        {" 127.0.0.1:9001 ", false, "", "127.0.0.1:9001", "[LOG] remote log manual override set to 127.0.0.1:9001"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // Set again for each case, since the successful ones overwrite it.
        manager->SetRemoteLogTarget("before");
        sink.failApply = c.failApply;
        // Made inside the loop so that each case sees only its own log lines.
        LogCapture logs;
        R::open(*hub);
        R::state(*hub).remoteLogInput = c.text;
        R::apply(*hub, R::state(*hub).remoteLogInput);
        EXPECT_EQ(R::state(*hub).remoteLogError, c.error);
        // The dialog stays open exactly when there is an error to show.
        EXPECT_EQ(R::state(*hub).showRemoteLogEditor, !c.error.empty());
        EXPECT_EQ(manager->GetRemoteLogTarget(), c.stored);
        if (!c.logLine.empty()) { EXPECT_TRUE(logs.Has(c.logLine)); }
    }
}

TEST_F(RemoteLog, EditingLimitsAndTaps) {
    openDialog();
    type(U"1.2.3.4:5\n\t\u200b");  // controls and format characters are dropped
    EXPECT_EQ(R::state(*hub).remoteLogInput, "1.2.3.4:5");
    type(U"é");
    key(drovik::KeyBackspace);  // the whole two-byte character
    EXPECT_EQ(R::state(*hub).remoteLogInput, "1.2.3.4:5");
    // Nine bytes are already in the field, so only 87 of the 100 letters fit: 9 + 87 = 96.
    type(std::u32string(100, U'a'));
    EXPECT_EQ(R::state(*hub).remoteLogInput.size(), 96u);
    R::state(*hub).remoteLogError = "x";
    R::append(*hub, U'b');  // full: ignored, and the error stays
    EXPECT_EQ(R::state(*hub).remoteLogError, "x");

    auto g = remoteLogDialogRect();
    // 200 down lies below the field, which ends at 130, and above the buttons, which start at 228.
    click(g.dialog.X + 20, g.dialog.Y + 200);  // the dialog's empty area
    EXPECT_TRUE(R::state(*hub).showRemoteLogEditor);
    click(g.clear.X + 5, g.clear.Y + 5);
    EXPECT_EQ(R::state(*hub).remoteLogInput, "");
    EXPECT_EQ(R::state(*hub).remoteLogError, "");
    click(g.dialog.X - 10, g.dialog.Y);  // outside
    EXPECT_FALSE(R::state(*hub).showRemoteLogEditor);
    EXPECT_TRUE(sink.applied.empty());
}

// The pad's confirm applies the text while its cursor shows too; it is not
// taken for a tap at the cursor, which rests outside the dialog here.
TEST_F(RemoteLog, ThePadsConfirmAppliesOverItsCursor) {
    openDialog();
    type(U"auto");
    input::Gamepad pad(1920, 1080, input::ProcessEngine());
    pad.Connected = pad.CursorActive = pad.Confirm = true;
    // If the confirm were taken for a tap at this spot, the dialog would close as cancelled and
    // the sink would record nothing.
    pad.CursorX = pad.CursorY = 2;
    hub->SetGamepad(&pad);
    press(ActionConfirm);
    // The pad is a local, so the scene must let go of its pointer before the test ends.
    hub->SetGamepad(nullptr);
    EXPECT_EQ(sink.applied, std::vector<std::string>{"auto"});
    EXPECT_FALSE(R::state(*hub).showRemoteLogEditor);
}

TEST_F(RemoteLog, ConfirmActionAppliesAndIsNotTyped) {
    openDialog();
    type(U"auto");
    // Confirm and a typed space arrive on the same tick; the update returns at the confirm, before
    // it reads the typed text.
    actions.pressed = {ActionConfirm};
    typing.typed = U" ";
    tick();
    EXPECT_EQ(sink.applied, std::vector<std::string>{"auto"});
    EXPECT_FALSE(R::state(*hub).showRemoteLogEditor);
}

TEST_F(RemoteLog, PhoneKeypadCutsAtNinetySixBytes) {
    usePhoneLayoutOnTablet();
    openDialog();
    auto g = remoteLogDialogRect();
    ASSERT_TRUE(g.phone);
    // One byte short of the limit: "0" fills the field to 96, and ":" makes 97 and is cut off
    // again.
    R::state(*hub).remoteLogInput = std::string(95, '1');
    click(g.keys[10].X + 5, g.keys[10].Y + 5);  // "0"
    click(g.keys[11].X + 5, g.keys[11].Y + 5);  // ":" is cut off
    EXPECT_EQ(R::state(*hub).remoteLogInput, std::string(95, '1') + "0");
    click(g.del.X + 5, g.del.Y + 5);
    EXPECT_EQ(R::state(*hub).remoteLogInput, std::string(95, '1'));
    restoreDesktopLayout();
}

// The real log sink sends the log to a listener on loopback once, and only
// once, the target is confirmed.
TEST_F(RemoteLog, ConfirmedUDPTargetDeliversLogLinesToAPythonListener) {
    auto logs = dir / "logs", portFile = dir / "port.txt", got = dir / "got.txt";
    ASSERT_TRUE(logsink::Init(logs.string()));
    // Binding to port 0 lets the system pick a free port. The number is written to a temporary
    // name and then renamed, so once port.txt exists it is complete. Each datagram is flushed to
    // the output so the test can read it while the script runs, and the script ends on the marker
    // or after 20 seconds without a datagram.
    std::string py = "import socket,sys\n"
                     "s=socket.socket(socket.AF_INET,socket.SOCK_DGRAM)\n"
                     "s.bind((\"127.0.0.1\",0))\n"
                     "s.settimeout(20)\n"
                     "open(sys.argv[1]+\".tmp\",\"w\").write(str(s.getsockname()[1]))\n"
                     "import os; os.rename(sys.argv[1]+\".tmp\",sys.argv[1])\n"
                     "out=open(sys.argv[2],\"w\")\n"
                     "try:\n"
                     "  while True:\n"
                     "    d=s.recv(65536).decode(\"utf-8\",\"replace\")\n"
                     "    out.write(d); out.flush()\n"
                     "    if \"relay-marker\" in d: break\n"
                     "except socket.timeout: pass\n";
    std::ofstream(dir / "listen.py") << py;
    std::string cmd = "python3 " + (dir / "listen.py").string() + " " + portFile.string() + " " + got.string();
    // std::system blocks until the script ends, so it gets a thread of its own, with the command
    // captured by copy.
    std::thread listener([cmd] { (void)std::system(cmd.c_str()); });
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!std::filesystem::exists(portFile) && std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    std::string port;
    std::ifstream(portFile) >> port;
    ASSERT_FALSE(port.empty());

    // With no sink set, applyRemoteLogTarget falls back to ProcessRemoteLogSink().
    hub->SetRemoteLogSink(nullptr);  // the process's own sink
    R::open(*hub);
    R::state(*hub).remoteLogInput = "udp://127.0.0.1:" + port;
    R::apply(*hub, R::state(*hub).remoteLogInput);
    EXPECT_EQ(R::state(*hub).remoteLogError, "");
    std::string text;
    // UDP may lose a datagram, so the marker is logged again on each pass, up to 200 times 50 ms
    // or about 10 seconds, and the output file is read anew each time.
    for (int i = 0; i < 200 && text.find("relay-marker") == std::string::npos; ++i) {
        log::Print("[TEST] relay-marker");
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        std::ifstream f(got);
        text.assign(std::istreambuf_iterator<char>(f), {});
    }
    // Waits for the script to end by marker or timeout. The target and the log output belong to
    // the whole process, so both are then reset to keep later tests from logging to a listener
    // that is gone.
    listener.join();
    (void)logsink::SetRemoteTarget("");
    log::SetOutput(nullptr);
    EXPECT_NE(text.find("[TEST] relay-marker"), std::string::npos) << text;
    // The stored target keeps its scheme as entered.
    EXPECT_EQ(manager->GetRemoteLogTarget(), "udp://127.0.0.1:" + port);
}

// A suite name of its own lets a test filter pick or leave out the picture test.
class RemoteLogPicture : public RemoteLog {};

TEST_F(RemoteLogPicture, DialogOverTheSystemPage) {
    // Puts the pointer off the screen, so it does not rest on any part of the dialog in the
    // picture.
    input.x = input.y = -100;
    openDialog();
    // A scheme without an address fails the check, so the dialog stays open with the message.
    R::state(*hub).remoteLogInput = "udp://";
    R::apply(*hub, R::state(*hub).remoteLogInput);  // shows its error under the field
    picture("options_remote_log");
}

}  // namespace
}  // namespace hw::stageselect
