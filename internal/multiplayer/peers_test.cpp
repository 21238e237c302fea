// Real peers read what the codecs write: a state-frame reader that flatc
// generates for Python from the schema, with Python's LZ4 binding.

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <unistd.h>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "internal/multiplayer/statesync.hpp"
#include "internal/multiplayer/v3frame.hpp"
#include "internal/multiplayer/statesync_fixture.hpp"

namespace hw::multiplayer {
namespace {

// An absolute path, so PATH does not decide which interpreter runs; flatc, in contrast, is found
// through PATH.
const std::string python = "/usr/bin/python3";

// The argument is pasted after "import", so several modules are given as one comma-separated list.
// A single failed import makes the whole command fail, and flatc must also run.
bool pythonHas(const char* modules) {
    return std::system((python + " -c 'import " + modules + "' >/dev/null 2>&1").c_str()) == 0 &&
           std::system("flatc --version >/dev/null 2>&1") == 0;
}

// A temporary folder that goes away with the test.
struct tempDir {
    // Stays empty when the folder could not be created, which callers and the destructor can test.
    std::filesystem::path path;
    tempDir() {
        // mkdtemp overwrites the six trailing X characters in place, so it needs a writable
        // buffer. The path is taken over only after success.
        std::string tmpl = (std::filesystem::temp_directory_path() / "hw_mp_peers_XXXXXX").string();
        if (::mkdtemp(tmpl.data()) != nullptr) path = tmpl;
    }
    ~tempDir() {
        // The guard keeps a failed creation from turning into a removal of an empty path. Being a
        // destructor, this also runs when an ASSERT leaves the test early.
        if (!path.empty()) std::filesystem::remove_all(path);
    }
};

// Hands the payload to the Python reader as a file and returns the JSON it prints. The checks are
// EXPECT because gtest's ASSERT macros need a function returning void; callers therefore test
// is_object() before going on.
nlohmann::json readWithPython(std::span<const uint8_t> payload) {
    tempDir dir;
    EXPECT_FALSE(dir.path.empty());
    const auto frame = dir.path / "frame.bin";
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // the child process opens the file.
    std::ofstream(frame, std::ios::binary).write(reinterpret_cast<const char*>(payload.data()), std::streamsize(payload.size()));
    const auto out = dir.path / "out.json";
    // HW_MP_PEERS and HW_MP_SCHEMA must be string literals, since they are joined to their
    // neighbours at compile time. Standard error goes into the same output file, so a Python
    // traceback appears in the failure message.
    const std::string cmd = python + " " HW_MP_PEERS "/read_frame.py " HW_MP_SCHEMA " " + frame.string() + " " +
                            (dir.path / "gen").string() + " > " + out.string() + " 2>&1";
    const int rc = std::system(cmd.c_str());
    std::ifstream in(out);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(rc, 0) << text;
    // With exceptions switched off, bad JSON gives a discarded value, which the next check reports
    // together with the raw text.
    auto j = nlohmann::json::parse(text, nullptr, false);
    EXPECT_FALSE(j.is_discarded()) << text;
    return j;
}

// The field name serves as member, JSON key and failure label, which is why this is a macro. Both
// sides become double, which holds 32-bit integers and floats exactly, so one macro fits both
// kinds.
#define EXPECT_FIELD(obj, rec, name) EXPECT_EQ((obj)[#name].get<double>(), double((rec).name)) << #name

TEST(StateFramePeers, FlatcPythonReaderDecodesEveryField) {
    // A machine without the tools reports a skip rather than a failure.
    if (!pythonHas("flatbuffers, lz4.block")) GTEST_SKIP() << "python3-flatbuffers, python3-lz4 or flatc missing";
    const FrameFixture f = FrameFixture::AtCaps();
    FrameBuilder b;
    const auto raw = SerializeFrame(b, f.header, f.enemies, f.projectiles, f.towers, f.clouds, f.events);
    // The buffer has the largest permitted size; only the first *n bytes are the frame, and only
    // those go to the reader.
    std::vector<uint8_t> packed(MaxCompressedFrameBytes);
    auto n = CompressFrame(packed, raw);
    ASSERT_TRUE(n.has_value());
    // The uncompressed form would take a 4-byte length plus the raw bytes, so a smaller result
    // proves that compression took place.
    ASSERT_LT(*n, raw.size() + 4);  // a real LZ4 block
    const nlohmann::json j = readWithPython(std::span(packed).first(*n));
    ASSERT_TRUE(j.is_object());
    // Pins the uncompressed size as the reader reports it, so a change in the fixture's contents
    // or the record layout shows up here.
    EXPECT_EQ(j["rawLength"], 118000);

    const auto& h = j["header"];
    const FrameHeader& w = f.header;
    EXPECT_FIELD(h, w, FrameNumber); EXPECT_FIELD(h, w, GameState); EXPECT_FIELD(h, w, GameSpeedIndex);
    EXPECT_FIELD(h, w, WaveNumber); EXPECT_FIELD(h, w, Lives); EXPECT_FIELD(h, w, P0Currency);
    EXPECT_FIELD(h, w, P1Currency); EXPECT_FIELD(h, w, Score); EXPECT_FIELD(h, w, EarlyWaveBonus);
    EXPECT_FIELD(h, w, WaveCooldown); EXPECT_FIELD(h, w, Flags); EXPECT_FIELD(h, w, BossEntranceTimer);
    EXPECT_FIELD(h, w, CrescendoChoice); EXPECT_FIELD(h, w, CrescendoCycle); EXPECT_FIELD(h, w, RepriseUsesP0);
    EXPECT_FIELD(h, w, RepriseUsesP1); EXPECT_FIELD(h, w, RepriseCooldownP0); EXPECT_FIELD(h, w, RepriseCooldownP1);
    EXPECT_FIELD(h, w, RepriseSnapCount); EXPECT_FIELD(h, w, BossMaxHealth); EXPECT_FIELD(h, w, MusicTrack);
    EXPECT_FIELD(h, w, MusicPositionSec); EXPECT_FIELD(h, w, P0Score); EXPECT_FIELD(h, w, P1Score);
    EXPECT_FIELD(h, w, VersusResult); EXPECT_FIELD(h, w, BossEntranceDefIndex);
    EXPECT_FIELD(h, w, BossEntranceFlashTimer);

    // This must be fatal: operator[] on a const nlohmann array does not check the index, so a
    // short array would be read past its end. The same holds for the size checks below.
    ASSERT_EQ(j["Enemies"].size(), f.enemies.size());
    for (size_t i = 0; i < f.enemies.size(); ++i) {
        const auto& o = j["Enemies"][i];
        const EnemyWire& e = f.enemies[i];
        EXPECT_FIELD(o, e, PosX); EXPECT_FIELD(o, e, PosY); EXPECT_FIELD(o, e, MaxHealth);
        EXPECT_FIELD(o, e, MaxShield); EXPECT_FIELD(o, e, DefIndex); EXPECT_FIELD(o, e, HealthPct);
        EXPECT_FIELD(o, e, ShieldPct); EXPECT_FIELD(o, e, SlowPct); EXPECT_FIELD(o, e, PathID);
        EXPECT_FIELD(o, e, Flags); EXPECT_FIELD(o, e, BossPhase); EXPECT_FIELD(o, e, ResonanceStacks);
        EXPECT_FIELD(o, e, Armor); EXPECT_FIELD(o, e, VulnerabilityTimer); EXPECT_FIELD(o, e, VulnerabilityMult);
        EXPECT_FIELD(o, e, SlowTimer); EXPECT_FIELD(o, e, TeslaStunTimer);
        EXPECT_FIELD(o, e, SentinelPinnedByTowerRef); EXPECT_FIELD(o, e, SentinelPinTimer);
        // Padding has no source field to compare with, so it is checked against zero directly.
        EXPECT_EQ(o["Pad0"], 0); EXPECT_EQ(o["Pad1"], 0); EXPECT_EQ(o["Pad2"], 0);
    }
    ASSERT_EQ(j["Projectiles"].size(), f.projectiles.size());
    for (size_t i = 0; i < f.projectiles.size(); ++i) {
        const auto& o = j["Projectiles"][i];
        const ProjWire& p = f.projectiles[i];
        EXPECT_FIELD(o, p, PosX); EXPECT_FIELD(o, p, PosY); EXPECT_FIELD(o, p, VelX); EXPECT_FIELD(o, p, VelY);
        EXPECT_FIELD(o, p, DefIndex); EXPECT_FIELD(o, p, Flags); EXPECT_FIELD(o, p, PrismR);
        EXPECT_FIELD(o, p, PrismG); EXPECT_FIELD(o, p, PrismB); EXPECT_FIELD(o, p, PrismA);
    }
    ASSERT_EQ(j["Towers"].size(), f.towers.size());
    for (size_t i = 0; i < f.towers.size(); ++i) {
        const auto& o = j["Towers"][i];
        const TowerVisWire& t = f.towers[i];
        EXPECT_FIELD(o, t, TowerID); EXPECT_FIELD(o, t, Rotation); EXPECT_FIELD(o, t, CooldownPct);
        EXPECT_FIELD(o, t, TargetEnemyIdx); EXPECT_FIELD(o, t, Flags); EXPECT_FIELD(o, t, CorruptionEffect);
        EXPECT_FIELD(o, t, XPLevel); EXPECT_FIELD(o, t, Level); EXPECT_FIELD(o, t, UltChargePct);
        EXPECT_FIELD(o, t, CorruptionDepth); EXPECT_FIELD(o, t, TeslaChainCount); EXPECT_FIELD(o, t, TeslaTimerPct);
        EXPECT_FIELD(o, t, TempoPulsePct); EXPECT_FIELD(o, t, TempoBeatPct); EXPECT_FIELD(o, t, PulseChargePct);
        EXPECT_FIELD(o, t, BeamRampPct); EXPECT_FIELD(o, t, XP); EXPECT_FIELD(o, t, BeamChainCount);
        EXPECT_FIELD(o, t, DisruptChainTimerPct); EXPECT_FIELD(o, t, DisruptChainFromX);
        EXPECT_FIELD(o, t, DisruptChainFromY); EXPECT_FIELD(o, t, DisruptChainToX); EXPECT_FIELD(o, t, DisruptChainToY);
        // Four values share one word, eight bits each, lowest first: slots 1 and 2, percentage 3
        // and duration 4 give 0x04030201. The casts come before the shifts because 128 or more
        // shifted left by 24 does not fit in a signed 32-bit int.
        const uint32_t mode = uint32_t(t.ActiveModeSlot) | uint32_t(t.ReconfigureModeSlot) << 8 |
                              uint32_t(t.ReconfigureRemainingPct) << 16 | uint32_t(t.UltDurationDeci) << 24;
        EXPECT_EQ(o["ModeWord"], mode);
        // The schema spells arrays as numbered fields, so TeslaPosX[3] is read back as "TeslaX3".
        for (int k = 0; k < 8; ++k) {
            EXPECT_EQ(o["TeslaX" + std::to_string(k)], t.TeslaPosX[k]);
            EXPECT_EQ(o["TeslaY" + std::to_string(k)], t.TeslaPosY[k]);
        }
        for (int k = 0; k < 4; ++k) EXPECT_EQ(o["TempoMask" + std::to_string(k)], t.TempoTargetMasks[k]);
        for (int k = 0; k < 5; ++k) EXPECT_EQ(o["BeamChain" + std::to_string(k)], t.BeamChainTargets[k]);
        EXPECT_EQ(o["Pad0"], 0);
    }
    ASSERT_EQ(j["Clouds"].size(), f.clouds.size());
    for (size_t i = 0; i < f.clouds.size(); ++i) {
        const auto& o = j["Clouds"][i];
        const CloudWire& c = f.clouds[i];
        EXPECT_FIELD(o, c, PosX); EXPECT_FIELD(o, c, PosY); EXPECT_FIELD(o, c, Radius); EXPECT_FIELD(o, c, Duration);
    }
    ASSERT_EQ(j["Events"].size(), f.events.size());
    for (size_t i = 0; i < f.events.size(); ++i) {
        const auto& o = j["Events"][i];
        const EventWire& e = f.events[i];
        EXPECT_FIELD(o, e, Type); EXPECT_FIELD(o, e, Data); EXPECT_FIELD(o, e, Extra); EXPECT_FIELD(o, e, X);
        EXPECT_FIELD(o, e, Y); EXPECT_FIELD(o, e, R); EXPECT_FIELD(o, e, G); EXPECT_FIELD(o, e, B);
        EXPECT_EQ(o["Pad"], 0);
    }
}

TEST(StateFramePeers, RawFormReadsTheSame) {
    if (!pythonHas("flatbuffers, lz4.block")) GTEST_SKIP() << "python3-flatbuffers, python3-lz4 or flatc missing";
    FrameFixture f;
    // The top bit is set here and in the 0xFFFF below, so a reader that took either field as
    // signed would return a negative number.
    f.header.FrameNumber = 0xDEADBEEF;
    f.header.BossEntranceDefIndex = 0xFFFF;
    f.events = {EventWire{.Type = 3, .X = 1.5f, .Y = -2.5f}};
    FrameBuilder b;
    const auto raw = SerializeFrame(b, f.header, f.enemies, f.projectiles, f.towers, f.clouds, f.events);
    // The form CompressFrame stores when a block gains nothing.
    std::vector<uint8_t> packed(4);
    const uint32_t len = static_cast<uint32_t>(raw.size());
    // The length prefix is copied in the host's byte order and counts the raw bytes without
    // itself: a frame of 100 bytes gives a payload of 104.
    std::memcpy(packed.data(), &len, 4);
    packed.insert(packed.end(), raw.begin(), raw.end());
    const nlohmann::json j = readWithPython(packed);
    ASSERT_TRUE(j.is_object());
    EXPECT_EQ(j["header"]["FrameNumber"], 0xDEADBEEFu);
    EXPECT_EQ(j["header"]["BossEntranceDefIndex"], 0xFFFF);
    ASSERT_EQ(j["Events"].size(), 1u);
    EXPECT_EQ(j["Events"][0]["Type"], 3);
    EXPECT_EQ(j["Events"][0]["Y"], -2.5);
}

// Returns standard output and standard error together and checks the exit status itself, so
// callers may ignore the result. If popen fails, the answer is an empty string.
std::string run(const std::string& cmd) {
    std::string out;
    if (FILE* f = ::popen((cmd + " 2>&1").c_str(), "r")) {
        // A line longer than the buffer arrives in several pieces, which the appending loop joins
        // again.
        char buf[4096];
        while (std::fgets(buf, sizeof buf, f) != nullptr) out += buf;
        EXPECT_EQ(::pclose(f), 0) << out;
    }
    return out;
}

TEST(V3FramePeers, PythonReadsAndWritesHWL3) {
    if (!pythonHas("hashlib, struct")) GTEST_SKIP() << "python3 missing";
    tempDir dir;
    // The trailing zero byte shows that the body is carried by length and not cut at a zero; it
    // must come back as the final "00".
    const std::vector<uint8_t> body = {0xde, 0xad, 0xbe, 0xef, 0};
    auto ours = EncodeV3Frame(V3SnapshotAck, body);
    ASSERT_TRUE(ours.has_value());
    const auto path = dir.path / "ours.bin";
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(ours->data()), std::streamsize(ours->size()));
    EXPECT_EQ(run(python + " " HW_MP_PEERS "/hwl3.py read " + path.string()), "3204 deadbeef00\n");

    const auto theirs = dir.path / "theirs.bin";
    // The opposite direction: Python builds the frame and our decoder must name its type 3202 as
    // V3SnapshotChunk and return the same five bytes.
    run(python + " " HW_MP_PEERS "/hwl3.py write 3202 0102030405 " + theirs.string());
    std::ifstream in(theirs, std::ios::binary);
    const std::vector<uint8_t> frame((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto d = DecodeV3Frame(frame);
    ASSERT_TRUE(d.has_value()) << d.error().Message();
    EXPECT_EQ(d->first, V3SnapshotChunk);
    EXPECT_EQ(d->second, (std::vector<uint8_t>{1, 2, 3, 4, 5}));
}

}  // namespace
}  // namespace hw::multiplayer
