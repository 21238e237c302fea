/*
 * Tests the life of a full sync: sealing and opening it, acknowledging it, and the checks made
 * before it is installed. Every case starts from sample(), a small record that passes, and spoils
 * one thing, so the expected message shows which check caught it. The seal tests go through
 * errorOf and the tower tests through towersError, which both turn a result into a string, with
 * "ok" for success. Several tests rely on sealFullSyncPayload writing the length and digest back
 * into the record it is given.
 */
#include <gtest/gtest.h>

#include <string>

#include "internal/digest/sha256.hpp"
#include "internal/multiplayer/match/fullsync.hpp"
#include "internal/multiplayer/match/install.hpp"

namespace hw::multiplayer::match {
namespace {

FullSyncPayload sample() {
    FullSyncPayload f;
    f.Start.ProtocolVersion = 8, f.Start.ContentHash = "hash", f.Start.LevelID = 1, f.Start.MapMode = "campaign";
    f.TransferID = 3, f.ResumeEpoch = 2, f.SeatID = 1, f.StateFrame = 40, f.StateData = {1, 2, 3, 4};
    // One above the only tower's ID, 7. The install checks refuse a next ID below the highest live
    // one.
    f.NextTowerID = 8;
    TowerSync t;
    t.ID = 7, t.DefID = "pulse", t.PosX = 640, t.PosY = 360, t.XPLevel = 1;
    f.Towers.emplace().push_back(t);
    // Seat 0 may undo tower 7, at cost 100 with 2 seconds remaining. The entry holds only while
    // that tower is in the list at level 0, so changing the tower can break the undo check as
    // well.
    f.Undo[0] = {7, 100, 2};
    // Revision 0 is never a valid ARIA state, so the sample starts at 1.
    f.ARIA.Revision = 1;
    f.ARIA.TargetingSlots = {-1, -1};
    return f;
}

std::string errorOf(std::string_view bytes) {
    auto r = decodeSealedFullSync(bytes);
    return r ? std::string("ok") : r.error().Message();
}

TEST(FullSyncSeal, SealedBytesDeclareTheirLengthAndDigest) {
    auto f = sample();
    auto sealed = sealFullSyncPayload(f);
    ASSERT_TRUE(sealed.has_value()) << sealed.error().Message();
    EXPECT_EQ(f.SnapshotBytes, sealed->size());
    // The digest covers the bytes with the placeholder in its place.
    std::string identity = *sealed;
    // Digest and placeholder are both 64 characters, so the swap restores the hashed bytes without
    // shifting anything.
    identity.replace(identity.find(f.SnapshotHash), 64, fullSyncHashPlaceholder);
    EXPECT_EQ(f.SnapshotHash, digest::SHA256Hex({reinterpret_cast<const uint8_t*>(identity.data()), identity.size()}));
    auto back = decodeSealedFullSync(*sealed);
    ASSERT_TRUE(back.has_value()) << back.error().Message();
    // Sealing updated f itself, so the decoded record must equal it in length and digest too.
    EXPECT_EQ(*back, f);
}

TEST(FullSyncSeal, LengthThatGainsADigitSettles) {
    // Grow the record until its first encoding sits just below 1,000 bytes,
    // where declaring the length adds a digit.
    for (size_t pad = 0; pad < 1200; ++pad) {
        auto f = sample();
        // The seal does not judge the map mode, so a run of letters can pad the record one byte at
        // a time.
        f.Start.MapMode = std::string(pad, 'm');
        f.SnapshotBytes = 0;
        f.SnapshotHash = std::string(fullSyncHashPlaceholder);
        // With length 0 and the placeholder set, this is the same encoding that the first round of
        // sealing makes.
        const size_t first = EncodePayload(f)->size();
        // From 999 bytes, declaring 999 in place of 0 adds two digits and gives 1001, and
        // declaring that adds one more and gives 1002. Sealing must follow these steps until the
        // length stops moving.
        if (first < 998 || first > 999) continue;
        auto sealed = sealFullSyncPayload(f);
        ASSERT_TRUE(sealed.has_value());
        EXPECT_EQ(f.SnapshotBytes, sealed->size());
        EXPECT_GE(sealed->size(), 1000u);
        EXPECT_EQ(errorOf(*sealed), "ok");
        return;
    }
    // Without this the test would pass silently if no padding ever reached 998 or 999 bytes.
    FAIL() << "no padding reached the boundary";
}

TEST(FullSyncSeal, Refusals) {
    auto f = sample();
    // Sealing fills in f.SnapshotHash, which the replacements below search for in the text.
    const std::string sealed = *sealFullSyncPayload(f);
    // Replaces the first match only. The text looked for must occur, because replace throws when
    // find has returned npos.
    auto with = [&](std::string_view from, std::string_view to) {
        std::string s = sealed;
        s.replace(s.find(from), from.size(), to);
        return s;
    };
    EXPECT_EQ(errorOf(""), "full sync payload size out of bounds");
    EXPECT_EQ(errorOf(std::string(FullSyncPayloadLimit + 1, ' ')), "full sync payload size out of bounds");
    // Trailing white space is not trailing JSON, so it is the declared length that refuses it,
    // while the extra object on the next line already fails in decoding.
    EXPECT_EQ(errorOf(sealed + " "), "full sync snapshot size mismatch");
    EXPECT_EQ(errorOf(sealed + "{}"), "full sync contains trailing JSON");
    EXPECT_EQ(errorOf(with("\"seed\":0,", "\"seed\": 0,")), "full sync snapshot size mismatch");
    // Same length, another order: not what the writer makes.
    EXPECT_EQ(errorOf(with("\"seed\":0,\"level\":1", "\"level\":1,\"seed\":0")), "full sync is not canonical");
    // Field names are matched by case, so this fails in decoding, before any test of the seal.
    EXPECT_EQ(errorOf(with("\"xp\":0", "\"Xp\":0")), "json: unknown field \"Xp\"");
    // The digest is carried as a string and encodes again just as it came, so upper case keeps the
    // bytes canonical. The decoded record must still hold the lower-case form.
    const std::string upper = with(f.SnapshotHash, [&] {
        std::string u = f.SnapshotHash;
        for (auto& c : u) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        return u;
    }());
    auto back = decodeSealedFullSync(upper);
    ASSERT_TRUE(back.has_value()) << back.error().Message();
    EXPECT_EQ(back->SnapshotHash, f.SnapshotHash);
    EXPECT_EQ(errorOf(with(f.SnapshotHash.substr(0, 2), "zz")), "full sync snapshot hash is malformed");
    // Two digits replace two digits, so length and canonical form both hold and only the digest
    // can reveal the change.
    EXPECT_EQ(errorOf(with("\"state_frame\":40", "\"state_frame\":41")), "full sync snapshot hash mismatch");
}

// A list that is absent is written as null and an empty one as [], and the two must not merge on
// the way through the seal.
TEST(FullSyncSeal, AbsentAndEmptyTowerListsStayApart) {
    auto absent = sample();
    absent.Towers.reset();
    // The sample's undo names tower 7, so it goes together with the list.
    absent.Undo[0] = {};
    auto sealed = *sealFullSyncPayload(absent);
    EXPECT_NE(sealed.find("\"towers\":null"), std::string::npos);
    EXPECT_EQ(errorOf(sealed), "ok");
    auto empty = absent;
    empty.Towers.emplace();
    sealed = *sealFullSyncPayload(empty);
    EXPECT_NE(sealed.find("\"towers\":[]"), std::string::npos);
    EXPECT_FALSE(decodeSealedFullSync(sealed)->Towers->size());
}

// JSON has no form for infinity, so the encoding fails and sealing passes that failure on.
TEST(FullSyncSeal, NonFiniteValuesCannotBeSealed) {
    auto f = sample();
    (*f.Towers)[0].SentinelFacing = std::numeric_limits<double>::infinity();
    EXPECT_FALSE(sealFullSyncPayload(f).has_value());
}

TEST(FullSyncAck, MatchesOnlyTheAwaitedTransfer) {
    auto f = sample();
    (void)sealFullSyncPayload(f);
    // The identity is taken after sealing; before it the length and digest would not yet be those
    // of the sent bytes.
    const FullSyncIdentity want{f.TransferID, f.ResumeEpoch, f.StateFrame, f.SnapshotBytes, f.SnapshotHash};
    auto ack = fullSyncAckOf(f);
    EXPECT_TRUE(fullSyncAckMatches(ack, want, 2, 1));
    EXPECT_FALSE(fullSyncAckMatches(ack, want, 3, 1));  // the link moved on
    EXPECT_FALSE(fullSyncAckMatches(ack, want, 2, 0));
    // Flipping one bit of the first character leaves every other field matching, so the digest
    // alone must refuse it.
    ack.SnapshotHash[0] ^= 1;
    EXPECT_FALSE(fullSyncAckMatches(ack, want, 2, 1));
    EXPECT_EQ(nextFullSyncTransferID(0), 1u);
    EXPECT_EQ(nextFullSyncTransferID(UINT64_MAX), 1u);
}

// rosterAllows is left unset, and the sample passes that way: without the callback no roster is
// enforced. The tests below set it when they need it.
TowerCheckContext context() {
    TowerCheckContext c;
    c.knownTower = [](std::string_view d) { return d == "pulse" || d == "sentinel" || d == "vex"; };
    c.isHero = [](std::string_view d) { return d == "vex"; };
    c.isModeName = [](std::string_view m) { return m.empty() || m == "overdrive"; };
    c.usesMissionReserve = [](uint8_t, std::string_view) { return false; };
    return c;
}

std::string towersError(const FullSyncPayload& f, const TowerCheckContext& c = context()) {
    auto r = checkFullSyncTowers(f, c);
    return r ? std::string("ok") : r.error().Message();
}

TEST(FullSyncInstall, TowerAndUndoChecks) {
    auto f = sample();
    EXPECT_EQ(towersError(f), "ok");
    // A reference into f, so the change to TargetFilter further down alters the record that is
    // checked again there.
    auto& t = (*f.Towers)[0];
    const struct {
        // Each change breaks one rule, several just past its limit: a position of 2177 where 1920
        // + 256 is the last allowed, or an undo with slightly more than 3 seconds left.
        std::function<void(FullSyncPayload&)> change;
        const char* want;
    } cases[] = {
        {[](auto& p) { (*p.Towers)[0].OwnerID = 2; }, "[MP Client] rejected full sync tower 7 with owner 2"},
        {[](auto& p) { (*p.Towers)[0].ID = 2147483648u; }, "[MP Client] rejected malformed full sync tower 2147483648"},
        {[](auto& p) { p.Towers->push_back((*p.Towers)[0]); }, "[MP Client] rejected malformed full sync tower 7"},
        {[](auto& p) { (*p.Towers)[0].TargetFilter = 3; }, "[MP Client] rejected malformed full sync tower 7"},
        {[](auto& p) { (*p.Towers)[0].PosX = 1920 + 257; }, "[MP Client] rejected malformed full sync tower 7"},
        {[](auto& p) { (*p.Towers)[0].AvailableModes = {"warp"}; },
         "[MP Client] rejected full sync tower 7 with invalid mode"},
        {[](auto& p) { (*p.Towers)[0].HeroLevel = 2; }, "[MP Client] rejected hero progress on non-hero tower 7"},
        {[](auto& p) { (*p.Towers)[0].DefID = "vex"; }, "[MP Client] rejected malformed hero progress for tower 7"},
        {[](auto& p) { (*p.Towers)[0].MissionReserve = true; },
         "[MP Client] rejected full sync tower 7 with mismatched mission-reserve provenance"},
        {[](auto& p) { p.Undo[0].Remaining = 3.0000001; }, "[MP Client] rejected malformed undo for seat 0"},
        {[](auto& p) { p.Undo[0].Cost = -1; }, "[MP Client] rejected malformed undo for seat 0"},
        {[](auto& p) { (*p.Towers)[0].Level = 1; }, "[MP Client] rejected malformed undo for seat 0"},
        {[](auto& p) { p.Undo[1].Cost = 5; }, "[MP Client] rejected empty undo with state for seat 1"},
        {[](auto& p) { p.NextTowerID = 6; }, "[MP Client] rejected full sync next tower ID 6 below live maximum 7"},
        {[](auto& p) { p.NextTowerID = 2147483647; },
         "[MP Client] rejected full sync next tower ID 2147483647 below live maximum 7"},
    };
    for (const auto& c : cases) {
        // A fresh sample for each case keeps one change from hiding or causing the next error.
        auto g = sample();
        c.change(g);
        EXPECT_EQ(towersError(g), c.want) << c.want;
    }
    // The largest next ID that passes; one more, 2147483647, is refused in the table above.
    f.NextTowerID = 2147483646;
    EXPECT_EQ(towersError(f), "ok");
    // Filter 3 is refused in the default context but accepted once gameMode is 8.
    t.TargetFilter = 3;
    auto roguelike = context();
    roguelike.gameMode = 8;
    EXPECT_EQ(towersError(f, roguelike), "ok");
    roguelike.rosterAllows = [](uint8_t, std::string_view) { return false; };
    EXPECT_EQ(towersError(f, roguelike), "[MP Client] rejected full sync tower 7 outside owner roster");
    // The refusing roster is removed so that the capacity error is tested on its own. A capacity
    // of 0 is a real limit, which one tower already exceeds.
    roguelike.rosterAllows = nullptr;
    roguelike.frozenTowerCapacity = 0;
    EXPECT_EQ(towersError(f, roguelike), "[MP Client] rejected oversized full sync tower set: 1");
}

// The sample carries transfer 3, epoch 2 and seat 1, and each binding is set against those. Every
// refusal gives the same message, so it does not tell which part failed.
TEST(FullSyncInstall, Binding) {
    auto f = sample();
    auto err = [&](const FullSyncBinding& b) {
        auto r = checkFullSyncBinding(f, b);
        return r ? std::string("ok") : r.error().Message();
    };
    EXPECT_EQ(err({2, 1, 0, 0}), "ok");
    // A first value of 0 lets epoch 2 through where 3 refuses it, and transfer 3 is newer than the
    // installed 2.
    EXPECT_EQ(err({0, 1, 2, 2}), "ok");
    const std::string stale = "[MP Client] rejected stale or misbound full sync transfer=3 epoch=2 seat=1";
    EXPECT_EQ(err({3, 1, 0, 0}), stale);
    EXPECT_EQ(err({2, 0, 0, 0}), stale);
    EXPECT_EQ(err({2, 1, 3, 0}), stale);  // transfer 3 already installed
    EXPECT_EQ(err({2, 1, 0, 3}), stale);  // an older epoch
}

}  // namespace
}  // namespace hw::multiplayer::match
