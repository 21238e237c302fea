// The MULTIPLAYER tab's DUET steps: the Command Suite screen and the host's
// activity screen, with their taps and drawing.

#include <algorithm>

#include "internal/core/format.hpp"
#include "internal/data/coop.hpp"
#include "internal/multiplayer/payloads.hpp"
#include "internal/scenes/stageselect/deps.hpp"
#include "internal/scenes/stageselect/hub_services.hpp"
#include "internal/scenes/stageselect/multiplayer/lobby.hpp"
#include "internal/scenes/stageselect/multiplayer/lobby_duet.hpp"
#include "internal/scenes/stageselect/multiplayer/lobby_page.hpp"
#include "internal/scenes/stageselect/page_kit.hpp"
#include "internal/ui/text_growth.hpp"
#include "internal/ui/ui.hpp"

namespace hw::stageselect {

namespace mp = multiplayer;

namespace {

constexpr RGBA lobbyDuetTabMuted{60, 100, 140, 255}, mutedFace{20, 35, 55, 200};

// The edges are cut to whole pixels and both ends count as inside: x of 10 with w of 20 accepts 10
// to 30.
bool lobbyDuetTabWithin(int px, int py, double x, double y, double w, double h) {
    return int(x) <= px && px <= int(x + w) && int(y) <= py && py <= int(y + h);
}

constexpr std::string_view difficultyCaption = "DIFFICULTY  ·  ◀ / ▶ TO CYCLE";

// The activity cards' inner offsets, height and pitch, and the difficulty
// row's top. A larger text scale moves each line below the measured one
// above it and grows the cards with them; where the lines fit the cards keep
// their fixed 82 by 92 rhythm. The row moves down by what its caption grows.
struct duetActivityGeometry {
    double titleY = 10, descY = 34, labelY = 56, cardH = 82, pitch = 92, D = 304;
};
// Drawing and tap handling both take their positions from here, so a card is hit where it is seen.
// Each offset is the larger of its fixed value and the measured end of the line above: a title 20
// high gives 10 + 20 + 4 = 34 and changes nothing, one 30 high moves the description to 44.
duetActivityGeometry duetActivityLayout(double cx, double T) {
    duetActivityGeometry g;
    constexpr double gap = 4;
    const double titleH = ui::MeasureText("CAMPAIGN", 17).second, descH = ui::MeasureText("Continue", 13).second,
                 labelH = ui::MeasureText("CONTINUE", 12).second;
    g.descY = std::max(g.descY, g.titleY + titleH + gap);
    g.labelY = std::max(g.labelY, g.descY + descH + gap);
    g.cardH = std::max(g.cardH, g.labelY + labelH + 8);
    g.pitch = g.cardH + 10;
    // At the fixed rhythm this is T + 3 * 92 + 28, or 304 below T. The default D in the struct is
    // only that distance; from here on D is a screen position.
    g.D = T + 3 * g.pitch + 28;
    g.D += lobbyLineBox(difficultyCaption, cx - 380, g.D - 22, 760, 18).box.H - 18;
    return g;
}

// The suite cards' meta and kit lines' offsets, the kit line's largest size,
// the cards' height and pitch. Above 100 % each line stands below the
// measured one above it and the card deepens for them, and the kit line grows
// from what it reads at 100 %; where the lines fit the cards keep their fixed
// 76 by 83 rhythm.
// The meta line grows by the scale from what it reads at 100 %.
double duetMetaSize() { return ui::ReadableBaseSize(12); }

// The kit line's size on a card: its grown size, stepped down where the
// card's width cannot hold it, never below its own.
double duetKitSize(std::string_view kit, double largest) {
    // Shrinks in half steps until the text fits 908, the card's 940 less 16 on each side. At 11 it
    // stops even if the line is still too wide.
    double s = largest;
    while (s > 11 && ui::MeasureText(kit, s).first > 940 - 32) s -= 0.5;
    return std::max(s, 11.0);
}

struct duetSuiteGeometry {
    double metaY = 34, kitY = 55, kitSize = 11, cardH = 76, pitch = 83;
};
duetSuiteGeometry duetSuiteLayout() {
    duetSuiteGeometry g;
    // Size 18 serves as a probe: if it comes out larger than asked, the text scale is above 100 %
    // and the kit line may start from its grown size.
    if (ui::EffectiveTextSize(18) > 18) g.kitSize = ui::ReadableBaseSize(11);
    constexpr double gap = 4;
    const double titleH = ui::MeasureText("Overture", 16).second,
                 metaH = ui::MeasureText("RANK", duetMetaSize()).second,
                 kitH = ui::MeasureText("TOWERS", g.kitSize).second;
    // The 8 is the offset at which drawDuetSuiteSelection puts the card's title, so the two have
    // to change together.
    g.metaY = std::max(g.metaY, 8 + titleH + gap);
    g.kitY = std::max(g.kitY, g.metaY + metaH + gap);
    g.cardH = std::max(g.cardH, g.kitY + kitH + 6);
    g.pitch = g.cardH + 7;
    return g;
}


constexpr std::array<std::string_view, 4> duetSuiteButtonLabels{"CYCLE EQUIPPED TOWERS", "CYCLE EQUIPPED ARIA",
                                                                "LOCK SUITE & CONTINUE", "BACK"};

}  // namespace

// Above 100 % a button grows with its label, keeping the room about it the
// label has at 100 % grown alike, as far as the cards' width holds the pair;
// each pair keeps its centre gap, and the lower row moves down by what the
// upper one grew.
std::array<game::UIRect, 4> duetSuiteButtonRects(double cx, double T) {
    // Entries 0 and 1 form the upper row, 2 and 3 the lower. Labels, accents, faces, trims and the
    // tap handler's tests all go by this order.
    constexpr double size = 18, widths[] = {300, 300, 260, 260}, heights[] = {36, 36, 44, 44};
    std::array<game::UIRect, 4> r;
    const double grow = ui::TextGrowth(size);
    // Starts 6 below the pitch of the second card, so the buttons move down as the cards deepen.
    // At the fixed rhythm that is T + 2 * 83 + 6, or 172 below T.
    double y = T + 2 * duetSuiteLayout().pitch + 6;
    for (size_t i = 0; i < 4; ++i) {
        double w = widths[i], h = heights[i];
        if (grow > 0) {
            const double tw = ui::MeasureText(duetSuiteButtonLabels[i], size).first,
                         base = tw - ui::TextWidthGrowth(duetSuiteButtonLabels[i], size);
            // base is the label's width without its growth, so tw / base is how much the label
            // itself grew. A 300 wide button whose label grew by 1.5 becomes 450; at 1.6 it would
            // be 480 and is held at 462, since two of 462 and the gap of 16 fill the cards' 940.
            // An unmeasurable label would divide by zero, hence the test.
            if (base > 0) w = std::clamp(w * tw / base, w, (940.0 - 16) / 2);
            h += grow;
        }
        // Even entries end 8 left of the centre and odd ones begin 8 right of it, so widening
        // pushes the buttons outward and leaves the gap alone.
        r[i] = {i % 2 == 0 ? cx - 8 - w : cx + 8, y, w, h};
        // Once the upper row is done, the lower one goes 8 below the taller of the two. With
        // nothing grown that is 172 + 36 + 8 = 216 below T.
        if (i == 1) y = std::max(r[0].Y + r[0].H, r[1].Y + r[1].H) + 8;
    }
    return r;
}

namespace {

std::string errorText(const Error& e) { return Sprintf("%v", e); }

std::string upperName(std::string_view s) {
    std::string out(s);
    // The cast matters because toupper is undefined for a negative char, which bytes outside ASCII
    // can be.
    for (char& c : out) c = char(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

}  // namespace

// Gives null when there is no save manager or it does not offer this interface. The snapshot
// builder accepts null and then works from an unstarted command.
coopCommandProfileSource* duetCommandSource(SaveManager* save) {
    return dynamic_cast<coopCommandProfileSource*>(save);
}

// Null here too means no campaign progress to read: the activity rules then take a frontier of 1
// and no cleared operations.
coopCampaignProgressSource* duetCampaignSource(SaveManager* save) {
    return dynamic_cast<coopCampaignProgressSource*>(save);
}

Result<mp::ProfileSnapshot> lobbyPage::multiplayerProfileSnapshotForSeat(SaveManager* save, uint8_t seat) {
    auto& st = lobby().st;
    // Asking for a snapshot can change the lobby's record: a suite that is not field-ready is
    // replaced by the seat's default, adagio for seat 1 and overture otherwise. A field-ready
    // choice is kept whatever the seat.
    if (!duetFieldReady(st.localDuetSuite))
        st.localDuetSuite = duetSuiteID(seat == 1 ? duetSuite::adagio : duetSuite::overture);
    return multiplayerProfileSnapshotForSuite(save, st.localDuetSuite);
}

Result<mp::ProfileSnapshot> lobbyPage::multiplayerProfileSnapshotForSuite(SaveManager* save, const std::string& suite) {
    auto def = data::GetCoopCommandDef(suite);
    // Unknown ids have to be turned away before duetSuiteIndex, which would map them to the first
    // suite and use its cycle offsets.
    if (!def) return Fail(Error(Sprintf("unknown Command Suite %q", suite)));
    auto& st = lobby().st;
    size_t i = duetSuiteIndex(suite);
    // Each suite has its own pair of offsets, so switching suites and back brings the earlier kit
    // back. The hero id goes along and takes precedence over the suite id in the builder.
    return duetProfileSnapshotFromSourceWithSelection(def->HeroID, duetCommandSource(save), suite, st.duetTowerCycle[i],
                                                      st.duetARIACycle[i]);
}

void lobbyPage::openDuetSeat(uint8_t seat) {
    auto& st = lobby().st;
    if (!duetFieldReady(st.localDuetSuite))
        st.localDuetSuite = duetSuiteID(seat == 0 ? duetSuite::overture : duetSuite::adagio);
    st.selectingDuetSuite = true;
    // Remembered for continueDuetSuiteSelection, which sends seat 1 on to discovery and any other
    // seat to the host flow.
    st.duetSuiteSeat = seat;
    st.status = "Choose a Command Suite and review its co-op kit";
}

void lobbyPage::continueDuetSuiteSelection(SaveManager* save) {
    auto& L = lobby();
    auto& st = L.st;
    if (!duetFieldReady(st.localDuetSuite)) {
        st.status = "That Command Suite is not field-ready for Act I";
        return;
    }
    // The snapshot is built only to learn whether it can be; the result is dropped. On failure the
    // suite step stays open with the reason in the status line.
    if (auto p = multiplayerProfileSnapshotForSuite(save, st.localDuetSuite); !p) {
        st.status = "Command Suite unavailable: " + errorText(p.error());
        return;
    }
    // The step is closed and its status cleared before the next flow starts, so that whatever the
    // flow writes to the status is not wiped here.
    st.selectingDuetSuite = false;
    st.status.clear();
    if (st.duetSuiteSeat == 1) return L.beginJoinDiscovery();
    L.beginHostFlowForKind(0);
}

// The suite and activity steps' input; true when one of them is open.
bool lobbyPage::updateDuetScreens(hubServices& hub, bool tapped, int x, int y, bool cancel) {
    auto& st = lobby().st;
    if (st.selectingDuetSuite) {
        if (tapped) handleDuetSuiteTap(hub, x, y);
        // The tap may already have closed the step, through BACK or by continuing. The flag is
        // read again so that a cancel in the same tick is claimed only while there is still
        // something to close.
        if (cancel && st.selectingDuetSuite) {
            hub.claimCancel();
            st.selectingDuetSuite = false;
            st.status.clear();
        }
        return true;
    }
    // The versus review and the training choice take precedence: while either is open this step
    // leaves the input to others, even with its own flag set.
    if (!st.selectingDuetActivity || st.reviewingVersus || st.selectingVersusTraining) return false;
    if (tapped) handleDuetActivityTap(hub, x, y);
    // A tap that started hosting or went back ends the handling here, before the keys can alter
    // the difficulty or close a step already left.
    if (!st.selectingDuetActivity) return true;
    bool left = hub.justPressed(ActionNavLeft);
    bool right = hub.justPressed(ActionNavRight);
    // Left and right pressed in the same tick cancel each other out.
    if (left != right) {
        int d = st.selectedDuetDifficulty == 0 || st.selectedDuetDifficulty > 4 ? 2 : st.selectedDuetDifficulty;
        // Both directions wrap within 1 to 4. Left from 1 gives (1 + 2) % 4 + 1 = 4 and from 3
        // gives 2; right from 4 gives 4 % 4 + 1 = 1.
        d = left ? (d + 2) % 4 + 1 : d % 4 + 1;
        st.selectedDuetDifficulty = uint8_t(d);
    }
    if (cancel) {
        hub.claimCancel();
        st.selectingDuetActivity = false;
        st.status.clear();
    }
    return true;
}

void lobbyPage::handleDuetSuiteTap(hubServices& hub, int x, int y) {
    auto& st = lobby().st;
    auto l = multiplayerLayout(hub);
    double cx = l.cx, T = l.y1;
    const duetSuiteGeometry g = duetSuiteLayout();
    for (int i = 0; i < 2; ++i) {
        if (!lobbyDuetTabWithin(x, y, cx - 470, T + g.pitch * i, 940, g.cardH)) continue;
        std::string suite(duetSuiteOrder[size_t(i)]);
        // The suite is recorded only after its snapshot could be built, so a failed tap keeps the
        // earlier choice.
        if (auto p = multiplayerProfileSnapshotForSuite(hub.save(), suite); !p) {
            st.status = "Command Suite unavailable: " + errorText(p.error());
            return;
        }
        st.localDuetSuite = suite;
        st.status = "Selected " + suite + " Command Suite";
        return;
    }
    size_t i = duetSuiteIndex(st.localDuetSuite);
    auto cycle = [&](std::array<int, 5>& offsets, std::string_view failed, std::string_view done, bool aria) {
        // The snapshot reads the offset from the lobby's record, so it is raised first and taken
        // back if the kit fails. It just counts upward; the builder's modulo wraps it, so with
        // five towers an offset of 5 equips the same ones as 0.
        ++offsets[i];
        auto p = multiplayerProfileSnapshotForSuite(hub.save(), st.localDuetSuite);
        auto s = p ? duetSuiteSummary(*p) : Result<duetSummary>(Fail(std::move(p.error())));
        if (!s) {
            --offsets[i];
            st.status = std::string(failed) + errorText(s.error());
            return;
        }
        st.status = std::string(done) + (aria ? s->aria : s->towers);
    };
    const auto b = duetSuiteButtonRects(cx, T);
    const auto on = [&](const game::UIRect& r) { return lobbyDuetTabWithin(x, y, r.X, r.Y, r.W, r.H); };
    if (on(b[0])) return cycle(st.duetTowerCycle, "Tower loadout unavailable: ", "Equipped towers · ", false);
    if (on(b[1])) return cycle(st.duetARIACycle, "ARIA loadout unavailable: ", "Equipped ARIA · ", true);
    if (on(b[2])) return continueDuetSuiteSelection(hub.save());
    if (on(b[3])) {
        st.selectingDuetSuite = false;
        st.status.clear();
    }
}

void lobbyPage::handleDuetActivityTap(hubServices& hub, int x, int y) {
    auto& L = lobby();
    auto& st = L.st;
    auto l = multiplayerLayout(hub);
    double cx = l.cx, T = l.y1;
    const duetActivityGeometry g = duetActivityLayout(cx, T);
    for (int i = 0; i < 3; ++i) {
        double cardX = cx - 380, cardY = T + g.pitch * i;
        if (!lobbyDuetTabWithin(x, y, cardX, cardY, 760, g.cardH)) continue;
        // Set before the availability test, so a locked card is highlighted too while the status
        // line tells why it cannot be hosted.
        st.selectedDuetActivity = uint8_t(i);
        auto a = duetActivityAvailability(i, st, duetCampaignSource(hub.save()));
        if (!a.available) {
            st.status = a.label;
            return;
        }
        if (i == 1) {
            auto cleared = clearedAuthoredCoopOperations(duetCampaignSource(hub.save()));
            // A step of 0 repairs a stale or unset choice first, so the side taps below move from
            // the operation that the card's label was showing.
            st.selectedReplayOp = cycleReplayOperation(st.selectedReplayOp, cleared, 0);
            // The marks lie at 24 % and 76 % of the card's 760. With the card at 120, a tap left
            // of 302.4 steps back, one right of 697.6 steps forward, and one between them goes on
            // to host.
            int step = double(x) < cardX + 182.4 ? -1 : double(x) > cardX + 577.6 ? 1 : 0;
            if (step != 0) {
                st.selectedReplayOp = cycleReplayOperation(st.selectedReplayOp, cleared, step);
                st.status = duetOperationLabel("Replay selected", st.selectedReplayOp);
                // A side tap ends here even when a single cleared operation leaves nothing to step
                // to, so only the middle of the replay card starts hosting.
                return;
            }
        }
        // Puts the operation, map name and match kind into the record before hosting starts, so
        // the host does not open with those of an earlier choice.
        configureSelectedDuetHostOperation(st, duetCampaignSource(hub.save()));
        st.selectingDuetActivity = false;
        return L.startHostingOnIP(st.hostBindIP);
    }
    double D = g.D;
    for (int j = 0; j < 4; ++j) {
        // The same numbers place the buttons in drawDuetActivitySelection: 170 wide at a pitch of
        // 180, spanning 355 either side of the centre. A tap in the 10 wide gaps selects nothing.
        if (!lobbyDuetTabWithin(x, y, cx - 355 + 180 * j, D, 170, 38)) continue;
        st.selectedDuetDifficulty = uint8_t(j + 1);
        st.status = "DUET difficulty · " + upperName(duetDifficultyName(uint8_t(j + 1)));
        return;
    }
    if (lobbyDuetTabWithin(x, y, cx - 100, D + 50, 200, 40)) {
        st.selectingDuetActivity = false;
        st.status.clear();
    }
}

// ---- Drawing ----

void lobbyPage::drawDuetSuiteSelection(drovik::Image* dst, hubServices& hub, RGBA tab, double cx, double T) {
    auto& st = lobby().st;
    const std::string_view title = st.duetSuiteSeat == 1 ? "GUEST COMMAND SUITE · ACT I FIELDS OVERTURE + ADAGIO"
                                                          : "HOST COMMAND SUITE · ACT I FIELDS OVERTURE + ADAGIO";
    // The growth is taken off the top and added to the height, so the box asked for keeps its foot
    // at T - 10 and grows upward, away from the cards.
    const double g = ui::TextGrowth(18);
    const UIRect tb = multiplayerTitleBox(hub, title, cx - 470, T - 34 - g, 940, 24 + g, T);
    ui::DrawUITextInBox(dst, title, white, tb.X, tb.Y, tb.W, tb.H);
    const duetSuiteGeometry cg = duetSuiteLayout();
    for (int i = 0; i < 2; ++i) {
        std::string suite(duetSuiteOrder[size_t(i)]);
        auto p = multiplayerProfileSnapshotForSuite(hub.save(), suite);
        // The snapshot's error text is dropped here because the card shows only a fixed notice;
        // the reason appears in the status line when the card is tapped.
        auto s = p ? duetSuiteSummary(*p) : Result<duetSummary>(Fail(Error("")));
        double y = T + cg.pitch * i;
        // An unavailable suite still fills its place at the same height, so the other card and the
        // tap areas do not shift.
        if (!s) {
            auto f = drawStagePanelControlSurface(dst, hub, lobbyDuetTabMuted, false, false, false, cx - 470, y, 940,
                                                  cg.cardH, mutedFace, ui::AccentLeft);
            auto def = data::GetCoopCommandDef(suite);
            ui::DrawUITextSized(dst, (def ? def->Name : suite) + " · PROFILE UNAVAILABLE", int(f.X + 16),
                                int(f.Y + 12), 15, white);
            continue;
        }
        bool selected = suite == st.localDuetSuite;
        RGBA accent = selected ? cyan : tab;
        RGBA face = selected ? divided(cyan, 4, 210) : divided(tab, 6, 180);
        auto f = drawStagePanelControlSurface(dst, hub, accent, true, selected, false, cx - 470, y, 940, cg.cardH,
                                              face, ui::AccentLeft);
        ui::DrawUITextSized(dst, s->title, int(f.X + 16), int(f.Y + 8), 16, white);
        // The identity line keeps its column unless a large text scale widens the name into it.
        const double bodyX = std::max(300.0, 16 + ui::MeasureText(s->title, 16).first + 16);
        ui::DrawUITextSized(dst, s->body, int(f.X + bodyX), int(f.Y + 10), 12, white);
        ui::DrawUITextSized(dst, s->meta, int(f.X + 16), int(f.Y + cg.metaY), duetMetaSize(), accent);
        std::string kit = "TOWERS  " + s->towers + "    ·    ARIA  " + s->aria;
        if (!s->variation.empty()) kit += "    ·    VARIATION  " + s->variation;
        ui::DrawUITextSized(dst, kit, int(f.X + 16), int(f.Y + cg.kitY), duetKitSize(kit, cg.kitSize), white);
    }
    auto button = [&](std::string_view label, RGBA accent, RGBA face, double x, double y, double w, double h,
                      uint8_t trim) {
        auto f = drawStagePanelControlSurface(dst, hub, accent, true, false, false, x, y, w, h, face, trim);
        ui::DrawUITextInBox(dst, label, white, f.X, f.Y, f.W, f.H);
    };
    const auto b = duetSuiteButtonRects(cx, T);
    const RGBA accents[] = {cyan, magenta, tab, lobbyDuetTabMuted},
               faces[] = {divided(cyan, 6, 180), divided(magenta, 6, 180), divided(tab, 4, 210), mutedFace};
    const uint8_t trims[] = {ui::AccentLeft, ui::AccentRight, ui::AccentBottom, ui::AccentBottom};
    // Walks the rectangles and the four parallel tables by one index, so a button added or moved
    // has to change in each of them.
    for (size_t i = 0; i < b.size(); ++i)
        button(duetSuiteButtonLabels[i], accents[i], faces[i], b[i].X, b[i].Y, b[i].W, b[i].H, trims[i]);
}

void lobbyPage::drawDuetActivitySelection(drovik::Image* dst, hubServices& hub, RGBA tab, double cx, double T) {
    auto& st = lobby().st;
    const double tg = ui::TextGrowth(18);
    const UIRect tb = multiplayerTitleBox(hub, "CHOOSE ACTIVITY", cx - 380, T - 32 - tg, 760, 24 + tg, T);
    ui::DrawUITextInBox(dst, "CHOOSE ACTIVITY", white, tb.X, tb.Y, tb.W, tb.H);
    const duetActivityGeometry g = duetActivityLayout(cx, T);
    for (int i = 0; i < 3; ++i) {
        const auto& def = duetActivities[size_t(i)];
        // Worked out anew on each draw, so the label follows the saved progress and the replay
        // operation as it is stepped.
        auto a = duetActivityAvailability(i, st, duetCampaignSource(hub.save()));
        RGBA accent = a.available ? tab : lobbyDuetTabMuted;
        RGBA face = a.available ? divided(tab, 4, 200) : divided(tab, 7, 125);
        auto f = drawStagePanelControlSurface(dst, hub, accent, a.available, i == st.selectedDuetActivity, false,
                                              cx - 380, T + g.pitch * i, 760, g.cardH, face, ui::AccentLeft);
        ui::DrawUITextSized(dst, def.title, int(f.X + 16), int(f.Y + g.titleY), 17, white);
        ui::DrawUITextSized(dst, def.description, int(f.X + 16), int(f.Y + g.descY), 13, white);
        ui::DrawUITextSized(dst, a.label, int(f.X + 16), int(f.Y + g.labelY), 12, accent);
    }
    double D = g.D;
    // The caption keeps its foot above the row, its grown line standing up from it.
    const lobbyLine caption = lobbyLineBox(difficultyCaption, cx - 380, D - 22, 760, 18);
    // A size above 0 means the line box supplies its own text size. Either way the foot is at D -
    // 4, as D - 22 + 18 shows for the fixed box.
    if (caption.size > 0) {
        ui::DrawUITextInBoxSized(dst, difficultyCaption, white, cx - 380, D - 4 - caption.box.H, 760, caption.box.H,
                                 caption.size);
    } else {
        ui::DrawUITextInBox(dst, difficultyCaption, white, cx - 380, D - 22, 760, 18);
    }
    // An unset or out-of-range difficulty is shown as 2, Normal, without being written back. The
    // arrow keys and the hosting step use the same default, so the highlighted button is the one
    // that would be hosted.
    uint8_t cur = st.selectedDuetDifficulty == 0 || st.selectedDuetDifficulty > 4 ? 2 : st.selectedDuetDifficulty;
    for (int j = 0; j < 4; ++j) {
        bool on = cur == j + 1;
        auto f =
            drawStagePanelControlSurface(dst, hub, on ? tab : lobbyDuetTabMuted, true, on, false, cx - 355 + 180 * j, D,
                                         170, 38, on ? divided(tab, 4, 200) : mutedFace, ui::AccentBottom);
        ui::DrawUITextInBox(dst, upperName(duetDifficultyName(uint8_t(j + 1))), white, f.X, f.Y, f.W, f.H);
    }
    // This rectangle is repeated by hand in handleDuetActivityTap, so a move here needs the same
    // move there.
    auto f = drawStagePanelControlSurface(dst, hub, lobbyDuetTabMuted, true, false, false, cx - 100, D + 50, 200, 40,
                                          mutedFace, ui::AccentBottom);
    ui::DrawUITextInBox(dst, "BACK", white, f.X, f.Y, f.W, f.H);
}

}  // namespace hw::stageselect
