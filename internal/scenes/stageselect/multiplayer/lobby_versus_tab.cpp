// The MULTIPLAYER tab's versus steps: the review of Mirror Warde's rules and
// the bot training screen, with their taps, pad navigation and drawing.

#include "internal/scenes/stageselect/multiplayer/lobby_versus.hpp"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "internal/core/format.hpp"
#include "internal/data/towers.hpp"
#include "internal/input/gamepad.hpp"
#include "internal/multiplayer/lobby.hpp"
#include "internal/scenes/stageselect/deps.hpp"
#include "internal/scenes/stageselect/hub_services.hpp"
#include "internal/scenes/stageselect/multiplayer/lobby.hpp"
#include "internal/scenes/stageselect/multiplayer/lobby_page.hpp"
#include "internal/scenes/stageselect/page_kit.hpp"
#include "internal/ui/text_growth.hpp"
#include "internal/ui/ui.hpp"
#include "internal/versusrules/career.hpp"
#include "internal/versusrules/content.hpp"
#include "internal/versusrules/rules.hpp"

namespace hw::stageselect {

namespace {

constexpr RGBA lobbyVersusTabMuted{60, 100, 140, 255}, lobbyVersusTabPanelFill{20, 35, 55, 200}, lobbyVersusTabPrimary{255, 255, 255, 255},
    lobbyVersusTabSecondary{255 / 2, 255 / 2, 255 / 2, 255},
    // A control's label not chosen: half white is too faint on the control's face.
    lobbyVersusTabIdleLabel{190, 190, 190, 255};
// Shown as the status when versusAvailable() is false, in the three places that check it: opening
// the review, hosting a match and starting training.
constexpr std::string_view unavailable = "Versus is unavailable because the multiplayer compatibility check failed";

// Truncates each edge to a whole pixel and counts both ends as inside, so a rect with X 10.5 and W
// 20 takes x from 10 to 30. Rects sharing an edge would both claim it; the buttons here stand at
// least 6 apart, and the tap handlers stop at the first hit.
bool lobbyVersusTabWithin(int px, int py, const UIRect& r) {
    return int(r.X) <= px && px <= int(r.X + r.W) && int(r.Y) <= py && py <= int(r.Y + r.H);
}

// Maps 0 and anything above 5 to 2, and keeps 1 to 5. Callers rely on that range when they turn a
// difficulty into a card index with d - 1.
uint8_t normalBot(uint8_t d) { return d == 0 || d > 5 ? 2 : d; }

// Works byte by byte. The cast to unsigned char is needed because toupper has undefined behaviour
// for negative values, which the bytes of a non-ASCII character can be where char is signed.
std::string lobbyVersusTabUpper(std::string s) {
    for (char& c : s) c = char(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// The review's buttons, whose widths follow their labels.
constexpr std::string_view hostLabel = "HOST LAN MATCH", trainLabel = "TRAIN AGAINST BOT", backLabel = "BACK";

// Does not normalise d, so callers pass 1 to 5: a card's index plus one, or a value already
// through normalBot.
std::string botName(uint8_t d) { return lobbyVersusTabUpper(versus::VersusBotDifficulty{d}.String()); }

// The review grows with the text scale: every box, and its distance from the
// title, by the UI face's growth, so each line keeps its 100 % fit and draws larger.
double versusReviewGrowth() {
    // TextGrowth is the part of the height that the text scale added, so h - g is the height at
    // 100 %. A height of 27 with a growth of 9 gives 27 / 18 = 1.5. The h > g test keeps the
    // divisor above zero; without growth the factor is exactly 1.
    const double h = ui::TextHeight(18), g = ui::TextGrowth(18);
    return g > 0 && h > g ? h / (h - g) : 1;
}

// A review line's top below y1, grown with the text scale (the title stays put).
double versusReviewLineY(double dy) { return (dy + 30) * versusReviewGrowth() - 30; }

// Above 100 % a review line's box holds its text at its size: the grown box,
// taller where the fit's margin needs it (centred on the grown box), and the
// panel's width (W) wide.
bool versusReviewGrown() { return ui::TextGrowth(18) > 0; }

double versusReviewLineH(double h) {
    // With a growth of 1.5 and a text height of 27, a line of 18 grows to 27 but gets 31, since
    // the text needs its height plus 4; a line of 24 grows to 36 and keeps that.
    const double grown = h * versusReviewGrowth();
    return versusReviewGrown() ? std::max(grown, ui::TextHeight(18) + 4) : grown;
}

// At 100 % the width is 1120 whatever the panel's, and the text is fitted into it. Above that the
// box may widen to leave 20 free on each side of the panel, but it never drops below 1120.
double versusReviewLineW(double W) { return versusReviewGrown() ? std::max(1120.0, W - 40) : 1120; }

// The Core Set's names split at the separators nearest to even shares, in n rows.
std::vector<std::string> versusRosterSplit(const std::string& one, size_t n) {
    // Must be the same text that versusRosterLabel puts between names, or no cut is found and the
    // roster stays on one row.
    constexpr std::string_view sep = "  ·  ";
    std::vector<size_t> at;
    for (size_t i = one.find(sep); i != std::string::npos; i = one.find(sep, i + 1)) at.push_back(i);
    std::vector<std::string> rows;
    size_t from = 0;
    for (size_t k = 1; k < n && !at.empty(); ++k) {
        // Shares are counted in bytes, not drawn width: for 90 bytes in 3 rows the cuts aim at
        // bytes 30 and 60.
        const double aim = double(one.size()) * double(k) / double(n);
        size_t cut = std::string::npos;
        // Only separators past the current row's start qualify, so no cut is used twice and no row
        // comes out empty between two cuts. On a tie the earlier separator stays, because the
        // comparison is strict.
        for (size_t a : at)
            if (a > from && (cut == std::string::npos || std::abs(double(a) - aim) < std::abs(double(cut) - aim))) cut = a;
        // With fewer separators than cuts wanted, the result has fewer than n rows rather than
        // empty ones.
        if (cut == std::string::npos) break;
        rows.push_back(one.substr(from, cut - from));
        from = cut + sep.size();
    }
    // The remainder is added without a condition, so the result has at least one row even for an
    // empty roster. versusRosterExtra depends on this when it subtracts 1 from the unsigned size.
    rows.push_back(one.substr(from));
    return rows;
}

// The Core Set's names on one row; at 100 %, where the readable least size
// would draw one row wider than the panel (W), on two rows split at the middle
// name; above 100 % on as few rows as hold the names at their size.
std::vector<std::string> versusRosterRows(double W) {
    std::string one = versusRosterLabel();
    if (versusReviewGrown()) {
        // The 4 taken off is a margin inside the box, so a row that passes the measurement is not
        // shrunk by the fit when it is drawn.
        const double room = versusReviewLineW(W) - 4;
        for (size_t n = 2; n < 4; ++n) {
            auto rows = versusRosterSplit(one, n);
            bool fit = true;
            for (const auto& r : rows) fit = fit && ui::MeasureText(r, 18).first <= room;
            if (fit) return rows;
        }
        // Four rows is the last resort and is not measured; a row still too wide is left to the
        // text box's own fitting.
        return versusRosterSplit(one, 4);
    }
    // Measures the label at the size the 1120 box would give it, not at 18, since the fit may
    // already have shrunk it. A W of zero or less counts as unknown and keeps one row.
    const bool wide = W > 0 && ui::MeasureText(one, ui::FitUIFontSize(one, 1120, 18, 1)).first > W - 40;
    return versusRosterSplit(one, wide ? 2 : 1);
}

// One roster row's height, grown with its line.
double versusRosterRowH() { return versusReviewLineH(22); }

// What the rows after the first add below it, which the buttons make room for.
double versusRosterExtra(double W) { return double(versusRosterRows(W).size() - 1) * versusRosterRowH(); }

}  // namespace

// ---- Package-level pieces ----

// Above 100 % each button widens by what its label widens and deepens by what
// its line grows, so the labels keep their 100 % margins inside their faces.
std::array<UIRect, 3> versusReviewButtonRects(double cx, double y1, double t, double W) {
    // Follows the roster downwards: its line at 218, one row, a gap of 20, then any further rows.
    // At 100 % with one row the buttons start at y1 + 218 + 22 + 20 = y1 + 260, with two rows at
    // y1 + 282. drawVersusReview places the rows with the same terms, so a change here must be
    // made there too.
    double hb = std::max(48.0, t), top = y1 + versusReviewLineY(218) + versusRosterRowH() + 20 + versusRosterExtra(W);
    double hostW = 300, trainW = 300, backW = 200, backH = std::max(40.0, t);
    if (versusReviewGrown()) {
        hostW += ui::TextWidthGrowth(hostLabel, 18), trainW += ui::TextWidthGrowth(trainLabel, 18);
        backW += ui::TextWidthGrowth(backLabel, 18);
        hb += ui::TextGrowth(18), backH += ui::TextGrowth(18);
    }
    // The order is host, train, back, and the same indices serve as versusReviewFocus values. The
    // upper two meet around cx with a gap of 10, so when one widens it grows outwards and the gap
    // stays centred.
    return {UIRect{cx - 5 - hostW, top, hostW, hb}, UIRect{cx + 5, top, trainW, hb},
            UIRect{cx - backW / 2, top + hb + 6, backW, backH}};
}

// The training screen's lines grow as the review's do; the cards and the
// buttons move down by what the lines above them grow.
std::array<UIRect, 5> versusTrainingDifficultyRects(double cx, double y1, double W, double t) {
    // Five cards and four gaps of 10 fill b exactly. For W 1080, b is 1000 and each card 192 wide:
    // 5 * 192 + 40 = 1000. For W 680, b is 600 and a card 112.
    double b = std::min(W - 80, 1000.0), g = (b - 40) / 5;
    std::array<UIRect, 5> out;
    for (int i = 0; i < 5; ++i)
        out[size_t(i)] = {cx - b / 2 + (g + 10) * i, y1 + versusReviewLineY(64), g, std::max(52.0, t)};
    return out;
}

std::array<UIRect, 2> versusTrainingActionRects(double cx, double y1, double W, double t) {
    // The cards share one Y and one height, so the first stands for the row.
    auto card = versusTrainingDifficultyRects(cx, y1, W, t)[0];
    // The 118 leaves room for the two lines drawn under the cards; the lower one ends at 46 + 30 =
    // 76, both scaled by the same growth. The buttons then span cx - 265 to cx + 265 with a gap of
    // 10.
    double ya = card.Y + card.H + 118 * versusReviewGrowth(), h = std::max(48.0, t);
    return {UIRect{cx - 265, ya, 320, h}, UIRect{cx + 65, ya, 200, h}};
}

std::string versusBotTrainingDescription(uint8_t d) {
    return "SAME RULES AND RESOURCES // " + lobbyVersusTabUpper(versus::VersusBotDifficulty{normalBot(d)}.Description());
}

std::string versusRosterLabel() {
    std::string out;
    for (const auto& id : versus::DefaultProductionVersusRules().TowerRoster) {
        const auto* t = data::GetTower(id);
        // A roster id with no tower data is left out. The separator is added only before a later
        // name, so a skipped one leaves no stray dot.
        if (t == nullptr) continue;
        if (!out.empty()) out += "  ·  ";
        out += t->Name;
    }
    return out;
}

std::string versusReadinessLabel() {
    auto c = multiplayer::LocalVersusLobbyContract();
    // Taking substr from position 0 cannot throw, so a hash shorter than 12 characters is shown
    // whole.
    return Sprintf("LOCAL READY  ·  WIRE v%d  ·  RULES v%d %s  ·  CONTENT %s", c.WireVersion, c.RulesVersion,
                   c.RulesHash.substr(0, 12), c.ContentHash.substr(0, 12));
}

std::array<std::string, 2> versusCareerLines(const save::VersusCareerProgress* p) {
    // Without a career record the lines read as those of a new player, with fixed texts for the
    // first reward.
    if (p == nullptr) return {"MIRROR CAREER // RANK 1  ·  0 XP", "NEXT // RANK 2  ·  DELTA DECK INSIGNIA  ·  TOWER MASTERY 0"};
    int r = 1;
    if (p->XP > 0) {
        // Searches from the top rank down, so the first threshold met is the highest rank earned.
        // If none is met, or XP is zero or negative, the rank stays 1.
        for (int k = versus::VersusMaxCareerRank; k >= 2; --k) {
            if (p->XP >= versus::VersusCareerXPForRank(k)) {
                r = k;
                break;
            }
        }
    }
    int64_t rewards = 0, mastery = 0;
    if (p->CosmeticUnlocks) {
        // An entry can be present but switched off, so the flags are counted, not the map's size.
        for (const auto& [id, on] : *p->CosmeticUnlocks) rewards += on ? 1 : 0;
    }
    if (p->TowerMastery) {
        // A negative mastery value counts as 0 and cannot lower the total.
        for (const auto& [id, v] : *p->TowerMastery) mastery += std::max<int64_t>(0, v);
    }
    std::array<std::string, 2> out;
    out[0] = Sprintf("MIRROR CAREER // RANK %d  ·  %d XP  ·  %d MATCHES", r, p->XP, p->Matches);
    // The lookup runs only below the top rank, so it is never asked for a rank past the last. If
    // the next rank has no unlock, neither branch applies and the second line stays empty.
    if (auto u = r < versus::VersusMaxCareerRank ? versus::VersusCareerUnlockForRank(r + 1) : std::nullopt) {
        out[1] = Sprintf("NEXT // RANK %d  ·  %s  ·  %d REWARDS  ·  TOWER MASTERY %d", r + 1, lobbyVersusTabUpper(u->Name), rewards,
                         mastery);
    } else if (r == versus::VersusMaxCareerRank) {
        out[1] = Sprintf("MAX RANK  ·  %d PRESENTATION REWARDS  ·  TOWER MASTERY %d", rewards, mastery);
    }
    return out;
}

// ---- Input ----

bool lobbyPage::padNavigating(hubServices& hub) {
    // While this is true, taps are ignored on the versus screens and the focused control is
    // marked; otherwise the focus is kept but not drawn.
    const auto* pad = hub.gamepad();
    return pad != nullptr && pad->Connected && pad->NavMode;
}

void lobbyPage::openVersusReview() {
    auto& L = lobby();
    if (!L.versusAvailable()) {
        L.st.status = std::string(unavailable);
        return;
    }
    L.st.reviewingVersus = true;
    L.st.versusReviewFocus = 0;
    L.st.status.clear();
}

void lobbyPage::beginVersusHostFlow() {
    auto& L = lobby();
    // Cleared before the availability check, so the review closes even when hosting is refused and
    // only the status explains why.
    L.st.reviewingVersus = false;
    if (!L.versusAvailable()) {
        L.st.status = std::string(unavailable);
        return;
    }
    L.beginHostFlowForKind(1);
}

void lobbyPage::openVersusTraining() {
    auto& st = lobby().st;
    st.reviewingVersus = false;
    st.selectingVersusTraining = true;
    // Normalised before the focus is derived, which keeps the focus on a card: a stored 0 becomes
    // 2 and focuses index 1.
    st.selectedVersusBot = normalBot(st.selectedVersusBot);
    st.versusTrainingFocus = st.selectedVersusBot - 1;
    st.status.clear();
}

void lobbyPage::backToVersusReview() {
    auto& st = lobby().st;
    st.selectingVersusTraining = false;
    st.reviewingVersus = true;
    // Focus 1 is the training button, so going back lands on the control that led here.
    st.versusReviewFocus = 1;
    st.status.clear();
}

// The review's and the training screen's input; true when one is open.
bool lobbyPage::updateVersusScreens(hubServices& hub, bool tapped, int x, int y, bool cancel) {
    auto& st = lobby().st;
    // Training is tested first, and each branch returns without running the other. A press that
    // switches screens therefore cannot also act on the screen it opened in the same call.
    if (st.selectingVersusTraining) {
        if (tapped && !padNavigating(hub)) handleVersusTrainingTap(hub, x, y);
        // The flag is read again after each step because a tap or confirm may have closed the
        // screen; navigation or cancel would then act on a screen that is gone.
        if (st.selectingVersusTraining) updateVersusTrainingNavigation(hub);
        if (cancel && st.selectingVersusTraining) {
            // The cancel is claimed only when this screen uses it to step back.
            hub.claimCancel();
            backToVersusReview();
        }
        return true;
    }
    if (!st.reviewingVersus) return false;
    if (tapped && !padNavigating(hub)) handleVersusReviewTap(hub, x, y);
    if (st.reviewingVersus) updateVersusReviewNavigation(hub);
    if (cancel && st.reviewingVersus) {
        hub.claimCancel();
        st.reviewingVersus = false;
        st.status.clear();
    }
    return true;
}

void lobbyPage::handleVersusReviewTap(hubServices& hub, int x, int y) {
    auto& st = lobby().st;
    auto l = multiplayerLayout(hub);
    // Takes the same layout values as the drawing code, so the tap areas match the buttons shown.
    auto r = versusReviewButtonRects(l.cx, l.y1, minTouch(), l.W);
    if (lobbyVersusTabWithin(x, y, r[0])) {
        st.versusReviewFocus = 0;
        return beginVersusHostFlow();
    }
    if (lobbyVersusTabWithin(x, y, r[1])) {
        st.versusReviewFocus = 1;
        return openVersusTraining();
    }
    if (lobbyVersusTabWithin(x, y, r[2])) {
        st.versusReviewFocus = 2;
        st.reviewingVersus = false;
        st.status.clear();
    }
}

void lobbyPage::updateVersusReviewNavigation(hubServices& hub) {
    auto& st = lobby().st;
    auto just = [&](int a) { return hub.justPressed(a); };
    int& f = st.versusReviewFocus;
    // Left and right both swap the two upper buttons, and do nothing on BACK. Up from BACK goes to
    // HOST whichever button was left before.
    if ((just(ActionNavLeft) || just(ActionNavRight)) && (f == 0 || f == 1)) {
        f = 1 - f;
    } else if (just(ActionNavDown) && (f == 0 || f == 1)) {
        f = 2;
    } else if (just(ActionNavUp) && f == 2) {
        f = 0;
    }
    // The focus is a reference into the state, so a confirm in the same call as a move acts on the
    // new focus.
    if (just(ActionConfirm)) activateVersusReviewFocus();
}

void lobbyPage::activateVersusReviewFocus() {
    auto& st = lobby().st;
    if (st.versusReviewFocus == 0) return beginVersusHostFlow();
    if (st.versusReviewFocus == 1) return openVersusTraining();
    // Any focus other than 0 or 1 counts as BACK.
    st.reviewingVersus = false;
    st.status.clear();
}

void lobbyPage::handleVersusTrainingTap(hubServices& hub, int x, int y) {
    auto& st = lobby().st;
    auto l = multiplayerLayout(hub);
    auto cards = versusTrainingDifficultyRects(l.cx, l.y1, l.W, minTouch());
    for (int i = 0; i < 5; ++i) {
        if (!lobbyVersusTabWithin(x, y, cards[size_t(i)])) continue;
        // A tap on a card only selects: the third card, i = 2, gives difficulty 3 and focus 2. The
        // match starts from the action button alone.
        st.selectedVersusBot = uint8_t(i + 1);
        st.versusTrainingFocus = i;
        st.status.clear();
        return;
    }
    auto a = versusTrainingActionRects(l.cx, l.y1, l.W, minTouch());
    if (lobbyVersusTabWithin(x, y, a[0])) {
        st.versusTrainingFocus = 5;
        return startVersusTraining(hub);
    }
    if (lobbyVersusTabWithin(x, y, a[1])) {
        st.versusTrainingFocus = 6;
        backToVersusReview();
    }
}

void lobbyPage::updateVersusTrainingNavigation(hubServices& hub) {
    auto& st = lobby().st;
    auto just = [&](int a) { return hub.justPressed(a); };
    // Values 0 to 4 are the difficulty cards, 5 is START TRAINING and 6 is BACK.
    int& f = st.versusTrainingFocus;
    bool left = just(ActionNavLeft), right = just(ActionNavRight);
    if (f < 5 && (left || right)) {
        // Adding 4 modulo 5 steps left without going negative: from 0 it wraps to 4, and right
        // from 4 wraps to 0. The selection moves along with the focus.
        f = left ? (f + 4) % 5 : (f + 1) % 5;
        st.selectedVersusBot = uint8_t(f + 1);
    } else if (f < 5 && just(ActionNavDown)) {
        f = 5;
    } else if (f >= 5 && just(ActionNavUp)) {
        // Returns to the card of the selected difficulty, not to a fixed one.
        f = normalBot(st.selectedVersusBot) - 1;
    } else if (f >= 5 && (left || right)) {
        f = f == 5 ? 6 : 5;
    }
    if (!just(ActionConfirm)) return;
    if (f == 5) return startVersusTraining(hub);
    if (f == 6) return backToVersusReview();
    // Only cards are left here, so a confirm on one selects it and starts nothing.
    st.selectedVersusBot = uint8_t(f + 1);
}

void lobbyPage::startVersusTraining(hubServices& hub) {
    auto& L = lobby();
    auto& st = L.st;
    if (!L.versusAvailable()) {
        st.status = std::string(unavailable);
        return;
    }
    auto* bot = dynamic_cast<versusBotMatchSetter*>(hub.encounter());
    auto* match = dynamic_cast<multiplayerMatchSetter*>(hub.encounter());
    // Either route will do: a trainer from the hub, or an encounter that implements both setters.
    // A dynamic_cast of a null pointer gives null, so a missing encounter ends here too.
    if (hub.versusTrainer() == nullptr && (bot == nullptr || match == nullptr)) {
        st.status = "Versus training is unavailable in this build";
        return;
    }
    uint8_t d = normalBot(st.selectedVersusBot);
    // A bot match plays on this machine alone: the clock mixed with the difficulty is seed enough.
    const int64_t k = (200 + int64_t(d)) * 1000007;
    int64_t s = L.clockNanos() ^ k;
    // The XOR is zero only when the clock equals k, and the replacement keeps the seed non-zero.
    // For difficulty 2, k is 202 * 1000007 = 202001414 and the replacement 202001415.
    if (s == 0) s = k + 1;
    if (hub.versusTrainer() != nullptr) {
        // The training scene records the match; the gameplay scene stays for LAN.
        if (auto r = hub.versusTrainer()->SetVersusBotMatch(d, s); !r) {
            st.status = "Versus training is unavailable: " + Sprintf("%v", r.error());
            return;
        }
        // The choice is recorded only after the trainer accepts the match; on a refusal the screen
        // stays open with its selection as it was.
        st.selectedVersusBot = d;
        st.selectedMatchKind = 1;
        st.selectedLevelID = 200;
        st.selectedMapMode = lanMapModeName(lanMapMode::versus);
        st.reviewingVersus = st.selectingVersusTraining = false;
        hub.enterVersusTraining();
        return;
    }
    match->SetMultiplayerConn(nullptr, true, s, 0);
    if (auto r = bot->SetVersusBotMatch(d, s); !r) {
        st.status = "Versus training is unavailable: " + Sprintf("%v", r.error());
        return;
    }
    // Set before the call below, which clears it once the link has a result. If the link has
    // already joined, the match starts within this call; otherwise the flag stays set and marks
    // the join as pending.
    st.versusTrainingJoining = true;
    finishVersusTraining(hub);
}

// The match starts once the bot's link has joined; a join that failed is
// reported as a failed set-up, the screen staying open.
void lobbyPage::finishVersusTraining(hubServices& hub) {
    auto& st = lobby().st;
    // The setters are looked up afresh on each call, not kept while the join is pending. If either
    // is gone, the wait ends without starting a match.
    auto* bot = dynamic_cast<versusBotMatchSetter*>(hub.encounter());
    auto* match = dynamic_cast<multiplayerMatchSetter*>(hub.encounter());
    if (bot == nullptr || match == nullptr) {
        st.versusTrainingJoining = false;
        return;
    }
    const auto joined = bot->VersusBotLinkResult();
    // An empty result means the join is still under way: the flag stays set and a later call asks
    // again. A result that is present holds either success or the error.
    if (!joined) return;
    st.versusTrainingJoining = false;
    if (!*joined) {
        st.status = "Versus training is unavailable: " + Sprintf("%v", joined->error());
        return;
    }
    const uint8_t d = normalBot(st.selectedVersusBot);
    match->SetMultiplayerMatchKind(1);
    match->SetMultiplayerMapMode(std::string(lanMapModeName(lanMapMode::versus)));
    st.selectedVersusBot = d;
    st.selectedMatchKind = 1;
    st.selectedLevelID = 200;
    st.selectedMapMode = lanMapModeName(lanMapMode::versus);
    // Both screens are closed before the level starts, so neither is still open on a return to the
    // tab. Level 200 and mode 16 are also what a LAN versus match hands over.
    st.reviewingVersus = st.selectingVersusTraining = false;
    hub.startLevel(200, 16);
}

// ---- Drawing ----

void lobbyPage::drawVersusReview(drovik::Image* dst, hubServices& hub, RGBA tab, double cx, double y1) {
    auto rules = versus::DefaultProductionVersusRules();
    const double grow = versusReviewGrowth(), W = multiplayerLayout(hub).W;
    const double lw = versusReviewLineW(W);
    auto line = [&](std::string_view text, RGBA c, double dy, double h) {
        // When the text needs more than the grown box, bh is the larger and the offset turns
        // negative, lifting the box by half the excess. A box of 27 that needs 31 moves up by 2
        // and stays centred on its place.
        const double bh = versusReviewLineH(h);
        ui::DrawUITextInBox(dst, text, c, cx - lw / 2, y1 + versusReviewLineY(dy) + (h * grow - bh) / 2, lw, bh);
    };
    // The title stands 3 lower than its step's line of 30 above: at 30 its letters met the subtitle's.
    line(Sprintf("MIRROR WARDE // RULES v%d", rules.Version), lobbyVersusTabPrimary, -27, 24);
    line(versusReadinessLabel(), cyan, 0, 22);
    line(Sprintf("TWO ISOLATED ARENAS  ·  PRODUCTION HALCYON WARDE COMBAT  ·  FIXED %d Hz", rules.TickRate), lobbyVersusTabPrimary,
         34, 20);
    // The figures in this line and the next are plain text; only the version and the tick rate are
    // read from the rules. A change to the rules' values does not reach them.
    line("450 CURRENCY  ·  20 CORE  ·  20s BUILD  ·  8s INTERMISSIONS", lobbyVersusTabPrimary, 62, 20);
    line("15 AUTHORED WAVES + SUDDEN DEATH  ·  FIRST CORE ZIZIDU LOSES  ·  SAME-TICK DRAW", lobbyVersusTabPrimary, 90, 20);
    line("SYMMETRIC TOWER MODES + ULTIMATES  ·  SIGNAL COMMANDS  ·  NO PROFILE STAT ADVANTAGE", lobbyVersusTabSecondary, 118, 20);
    std::optional<save::VersusCareerProgress> p;
    // A save without a versus career leaves p empty, and the lines for a missing record are shown.
    // The copy in p outlives the call that takes its address.
    if (auto* src = dynamic_cast<versusCareerProgressSource*>(hub.save())) p = src->GetVersusCareerProgress();
    auto career = versusCareerLines(p ? &*p : nullptr);
    line(career[0], magenta, 146, 20);
    line(career[1], lobbyVersusTabSecondary, 170, 18);
    line("CORE SET", tab, 194, 18);
    auto roster = versusRosterRows(W);
    if (roster.size() == 1) {
        line(roster[0], lobbyVersusTabPrimary, 218, 22);
    } else {
        // The rows take the panel's width, so they draw as large as the lines above.
        const double rw = std::max(1120.0, W - 40);
        // The last row ends 20 above the buttons, as versusReviewButtonRects counts the same rows
        // at the same height.
        for (size_t i = 0; i < roster.size(); ++i)
            ui::DrawUITextInBox(dst, roster[i], lobbyVersusTabPrimary, cx - rw / 2,
                                y1 + versusReviewLineY(218) + double(i) * versusRosterRowH(), rw, versusRosterRowH());
    }
    auto r = versusReviewButtonRects(cx, y1, minTouch(), W);
    int focus = lobby().st.versusReviewFocus;
    bool nav = padNavigating(hub);
    // The index picks both the rect and the focus value, so it must follow the order of
    // versusReviewButtonRects. The label goes into the face the control returns, not into the
    // outer rect.
    auto button = [&](int i, std::string_view label, RGBA accent, RGBA face, RGBA text) {
        const auto& b = r[size_t(i)];
        auto f = drawStagePanelControlSurface(dst, hub, accent, true, false, nav && focus == i, b.X, b.Y, b.W, b.H,
                                              face, ui::AccentBottom);
        ui::DrawUITextInBox(dst, label, text, f.X, f.Y, f.W, f.H);
    };
    button(0, hostLabel, tab, divided(tab, 3, 220), lobbyVersusTabPrimary);
    button(1, trainLabel, orange, divided(orange, 3, 220), lobbyVersusTabPrimary);
    button(2, backLabel, lobbyVersusTabMuted, lobbyVersusTabPanelFill, lobbyVersusTabIdleLabel);
    // The rules' lines run across the top right: toasts go down from under BACK.
    const auto panel = hub.contentPanel();
    // The strip is inset 12 from either side of the panel and starts 16 below BACK, so it moves
    // down with the buttons when the text grows.
    hub.setToastRoom({panel.X + panel.W - 12, r[2].Y + r[2].H + 16, panel.X + 12});
}

void lobbyPage::drawVersusTrainingSelection(drovik::Image* dst, hubServices& hub, RGBA tab, double cx, double y1) {
    const auto& st = lobby().st;
    auto l = multiplayerLayout(hub);
    uint8_t d = normalBot(st.selectedVersusBot);
    bool nav = padNavigating(hub);
    const double grow = versusReviewGrowth(), lw = versusReviewLineW(l.W);
    // A line's box from its top at y, grown and centred as the review's are.
    auto line = [&](std::string_view text, RGBA c, double y, double h) {
        const double bh = versusReviewLineH(h);
        ui::DrawUITextInBox(dst, text, c, cx - lw / 2, y + (h * grow - bh) / 2, lw, bh);
    };
    line("MIRROR WARDE // TRAINING", lobbyVersusTabPrimary, y1 - 27, 24);  // as the review's title
    line("CHOOSE AN OPPONENT  ·  ISOLATED ARENAS  ·  NO LAN REQUIRED", cyan, y1 + versusReviewLineY(0), 20);
    auto cards = versusTrainingDifficultyRects(cx, y1, l.W, minTouch());
    for (int i = 0; i < 5; ++i) {
        const auto& c = cards[size_t(i)];
        // Selection and focus are separate: the chosen card stays orange while the pad's focus is
        // on the action buttons, which shows what START TRAINING will use.
        bool sel = d == i + 1;
        auto f = drawStagePanelControlSurface(
            dst, hub, sel ? orange : lobbyVersusTabMuted, true, sel, nav && st.versusTrainingFocus == i, c.X, c.Y, c.W,
            c.H, sel ? divided(orange, 4, 210) : lobbyVersusTabPanelFill, ui::AccentBottom);
        ui::DrawUITextInBox(dst, botName(uint8_t(i + 1)), sel ? lobbyVersusTabPrimary : lobbyVersusTabIdleLabel, f.X, f.Y, f.W, f.H);
    }
    double below = cards[0].Y + cards[0].H;
    // Both branches use offsets 20 and 46 below the cards. Above 100 % these scale with the
    // growth, as the 118 in versusTrainingActionRects does, so the description cannot run into the
    // buttons.
    if (versusReviewGrown()) {
        line(botName(d) + " BOT", orange, below + 20 * grow, 20);
        line(versusBotTrainingDescription(d), lobbyVersusTabPrimary, below + 46 * grow, 30);
    } else {
        ui::DrawUITextInBox(dst, botName(d) + " BOT", orange, cx - 500, below + 20, 1000, 20);
        ui::DrawUITextInBox(dst, versusBotTrainingDescription(d), lobbyVersusTabPrimary, cx - 500, below + 46, 1000, 30);
    }
    auto a = versusTrainingActionRects(cx, y1, l.W, minTouch());
    auto f = drawStagePanelControlSurface(dst, hub, tab, true, false, nav && st.versusTrainingFocus == 5, a[0].X,
                                          a[0].Y, a[0].W, a[0].H, divided(tab, 3, 220), ui::AccentBottom);
    ui::DrawUITextInBox(dst, "START TRAINING", lobbyVersusTabPrimary, f.X, f.Y, f.W, f.H);
    f = drawStagePanelControlSurface(dst, hub, lobbyVersusTabMuted, true, false, nav && st.versusTrainingFocus == 6,
                                     a[1].X, a[1].Y, a[1].W, a[1].H, lobbyVersusTabPanelFill, ui::AccentBottom);
    ui::DrawUITextInBox(dst, "BACK", lobbyVersusTabIdleLabel, f.X, f.Y, f.W, f.H);
}

}  // namespace hw::stageselect
