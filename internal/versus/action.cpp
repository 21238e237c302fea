/*
 * Converts replay actions into a canonical command, and that command to and from a little-endian
 * byte form. CanonicalizeVersusAction rounds positions to Q8 and sorts ids, DecodeVersusAction
 * parses bytes, and both finish in Validate, so neither returns an action the rules reject.
 * Validate requires the fields a type does not use to be zero or empty, which keeps leftovers from
 * changing the encoding. Marshalling checks sizes alone, so canonical bytes need a validated
 * action first.
 */
#include "internal/versus/action.hpp"

#include <algorithm>
#include <cmath>

#include "internal/core/format.hpp"

namespace hw::versus {

namespace {

// The playable area in Q8, both ends included.
constexpr int64_t minXQ8 = 300 * 256, maxXQ8 = 1900 * 256;
constexpr int64_t minYQ8 = 70 * 256, maxYQ8 = 1060 * 256;

std::unexpected<Error> invalid() { return Fail(Error(ErrInvalidVersusAction)); }

// Takes int64 so int32 positions widen without loss. x = 1900.0 is 486400 and passes; 486401, one
// 1/256 step further, fails.
bool inPlayableArea(int64_t x, int64_t y) { return x >= minXQ8 && x <= maxXQ8 && y >= minYQ8 && y <= maxYQ8; }

// Lowest byte first whatever the host order: 0x01020304 is stored as 04 03 02 01.
void putU32(std::vector<uint8_t>& b, uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// The caller must have checked that at + 3 is inside b. Each byte is widened to uint32_t before
// shifting, since a top byte of 128 or more would not fit a signed int.
uint32_t getU32(std::span<const uint8_t> b, size_t at) {
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}

}  // namespace

bool versusActionTypeAllowed(replay::ActionType t) {
    return t == replay::ActionPlace || t == replay::ActionSell || t == replay::ActionUpgrade ||
           t == replay::ActionUndo || t == replay::ActionTargeting;
}

bool coreSetContains(const VersusRules& r, std::string_view tower) {
    return std::find(r.CoreSet.begin(), r.CoreSet.end(), tower) != r.CoreSet.end();
}

bool finiteArenaFloat(double v) { return std::isfinite(v); }

// Rounds to the nearest 1/256: 300.3 * 256 = 76876.8 becomes 76877, which decodes to 300.30078125.
// NaN, infinities and results outside int32 give nullopt.
std::optional<int32_t> encodeVersusPosition(double v) {
    if (!finiteArenaFloat(v)) return std::nullopt;
    const double q = std::round(v * 256.0);
    // Has to come before the cast, because converting an out-of-range double to an integer is
    // undefined.
    if (!(q >= -2147483648.0 && q <= 2147483647.0)) return std::nullopt;
    return static_cast<int32_t>(q);
}

// The factor is 1/256, a power of two, so an int32 Q8 value converts exactly and encodes back to
// itself.
double decodeVersusPosition(int64_t q8) { return static_cast<double>(q8) * 0.00390625; }

Result<void> VersusAction::Validate(const VersusRules& r) const {
    if (!versusActionTypeAllowed(Type) || TowerIDs.size() > maxVersusActionTowerIDs) return invalid();
    const bool noPos = PosXQ8 == 0 && PosYQ8 == 0;
    const bool noTargeting = TargetingMode == 0 && TargetingFilter == 0;
    switch (Type) {
        case replay::ActionPlace:
            // An unset position of 0,0 lies outside the area, so it needs no test of its own.
            if (!coreSetContains(r, TowerDefID) || TowerDefID.size() > maxVersusTowerDefIDBytes || TowerID != 0 ||
                !TowerIDs.empty() || !noTargeting || !inPlayableArea(PosXQ8, PosYQ8))
                return invalid();
            return Ok();
        case replay::ActionUpgrade: {
            // An upgrade may name a single tower, a list, or both, but not neither.
            if (!TowerDefID.empty() || !noPos || (TowerID == 0 && TowerIDs.empty()) || !noTargeting) return invalid();
            for (size_t i = 0; i < TowerIDs.size(); ++i) {
                // Strictly ascending order gives a set of ids one spelling: {3, 7} passes, {7, 3}
                // and {3, 3} fail.
                if (TowerIDs[i] == 0 || (i > 0 && TowerIDs[i] <= TowerIDs[i - 1])) return invalid();
            }
            return Ok();
        }
        case replay::ActionTargeting:
            // The unsigned casts fold negatives into the upper check: -1 becomes 255 and fails.
            if (!TowerDefID.empty() || !noPos || TowerID == 0 || !TowerIDs.empty() ||
                static_cast<uint8_t>(TargetingMode) > 8 || static_cast<uint8_t>(TargetingFilter) > 3)
                return invalid();
            return Ok();
        default:  // sell, undo
            if (!TowerDefID.empty() || !noPos || TowerID == 0 || !TowerIDs.empty() || !noTargeting) return invalid();
            return Ok();
    }
}

Result<VersusAction> CanonicalizeVersusAction(const replay::Action& a, const VersusRules& r) {
    if (!r.Validate() || !versusActionTypeAllowed(a.Type)) return invalid();
    // Starts empty, and each case copies just the fields its type uses, so a stray position on a
    // sell is dropped, while a stray id list on a place or sell is rejected.
    VersusAction v;
    v.Type = a.Type;
    switch (a.Type) {
        case replay::ActionPlace: {
            if (!coreSetContains(r, a.TowerDefID) || !a.TowerIDs.empty()) return invalid();
            auto x = encodeVersusPosition(a.PosX), y = encodeVersusPosition(a.PosY);
            if (!x || !y || !inPlayableArea(*x, *y)) return invalid();
            v.TowerDefID = a.TowerDefID;
            v.PosXQ8 = *x, v.PosYQ8 = *y;
            break;
        }
        case replay::ActionUpgrade:
            if ((a.TowerID == 0 && a.TowerIDs.empty()) || a.TowerIDs.size() > maxVersusActionTowerIDs) return invalid();
            v.TowerID = a.TowerID;
            v.TowerIDs = a.TowerIDs;
            std::sort(v.TowerIDs.begin(), v.TowerIDs.end());
            // After sorting, a zero can only be in front and duplicates are neighbours. Duplicates
            // are refused, not merged.
            if ((!v.TowerIDs.empty() && v.TowerIDs.front() == 0) ||
                std::adjacent_find(v.TowerIDs.begin(), v.TowerIDs.end()) != v.TowerIDs.end())
                return invalid();
            break;
        case replay::ActionTargeting:
            // Compared at full width before narrowing to int8_t; otherwise a mode of 256 would
            // turn into 0 and pass.
            if (a.TowerID == 0 || static_cast<uint64_t>(a.TargetingMode) > 8 ||
                static_cast<uint8_t>(a.TargetingFilter) > 3)
                return invalid();
            v.TowerID = a.TowerID;
            v.TargetingMode = static_cast<int8_t>(a.TargetingMode);
            v.TargetingFilter = a.TargetingFilter;
            break;
        default:  // sell, undo
            if (a.TowerID == 0 || !a.TowerIDs.empty()) return invalid();
            v.TowerID = a.TowerID;
            break;
    }
    // Applies the remaining rules, such as the tower name's length limit, which the cases above do
    // not test.
    if (!v.Validate(r)) return invalid();
    return v;
}

bool VersusAction::appendBinary(std::vector<uint8_t>& b) const {
    // Checked before the first write, and also what lets both lengths fit in one byte.
    if (TowerDefID.size() > maxVersusTowerDefIDBytes || TowerIDs.size() > maxVersusActionTowerIDs) return false;
    b.push_back(1), b.push_back(0);
    b.push_back(Type);
    b.push_back(static_cast<uint8_t>(TowerDefID.size()));
    b.insert(b.end(), TowerDefID.begin(), TowerDefID.end());
    putU32(b, static_cast<uint32_t>(PosXQ8));
    putU32(b, static_cast<uint32_t>(PosYQ8));
    putU32(b, TowerID);
    b.push_back(static_cast<uint8_t>(TowerIDs.size()));
    for (uint32_t id : TowerIDs) putU32(b, id);
    b.push_back(static_cast<uint8_t>(TargetingMode));
    b.push_back(static_cast<uint8_t>(TargetingFilter));
    return true;
}

Result<std::vector<uint8_t>> VersusAction::MarshalBinary() const {
    std::vector<uint8_t> b;
    // The exact final size: a 4-byte name and two ids take 19 + 4 + 8 = 31 bytes.
    b.reserve(minVersusActionBytes + TowerDefID.size() + 4 * TowerIDs.size());
    if (!appendBinary(b)) return invalid();
    return b;
}

Result<VersusAction> DecodeVersusAction(std::span<const uint8_t> b, const VersusRules& r) {
    // The minimum size makes the fixed reads of b[0] to b[3] valid.
    if (b.size() < minVersusActionBytes || (b[0] | b[1] << 8) != 1) return invalid();
    const size_t l = b[3];
    // The name shifts everything after it, so l + 17 bytes are needed before the id count at 16 +
    // l can be read.
    if (l > maxVersusTowerDefIDBytes || b.size() < l + 17) return invalid();
    VersusAction v;
    v.Type = b[2];
    v.TowerDefID.assign(reinterpret_cast<const char*>(b.data() + 4), l);
    v.PosXQ8 = static_cast<int32_t>(getU32(b, 4 + l));
    v.PosYQ8 = static_cast<int32_t>(getU32(b, 8 + l));
    v.TowerID = getU32(b, 12 + l);
    const size_t n = b[16 + l];
    // Bounds n before the resize and covers the ids plus the two targeting bytes read below.
    if (n > maxVersusActionTowerIDs || b.size() < 17 + l + 4 * n + 2) return invalid();
    v.TowerIDs.resize(n);
    for (size_t i = 0; i < n; ++i) v.TowerIDs[i] = getU32(b, 17 + l + 4 * i);
    v.TargetingMode = static_cast<int8_t>(b[17 + l + 4 * n]);
    v.TargetingFilter = static_cast<int8_t>(b[18 + l + 4 * n]);
    // The length must match exactly, so trailing bytes are refused.
    if (b.size() != minVersusActionBytes + l + 4 * n || !v.Validate(r)) return invalid();
    return v;
}

replay::Action VersusAction::LegacyAction() const {
    replay::Action a;
    a.Type = Type;
    a.TowerDefID = TowerDefID;
    a.TowerID = TowerID;
    a.TowerIDs = TowerIDs;
    a.PosX = decodeVersusPosition(PosXQ8);
    a.PosY = decodeVersusPosition(PosYQ8);
    a.TargetingMode = static_cast<data::TargetMode>(TargetingMode);
    a.TargetingFilter = TargetingFilter;
    return a;
}

// Prints the number of listed ids, not the ids, and omits position and targeting, so different
// actions can give the same text.
std::string VersusAction::String() const {
    return Sprintf("type=%d tower=%s id=%d ids=%d", Type, TowerDefID, TowerID, TowerIDs.size());
}

}  // namespace hw::versus
