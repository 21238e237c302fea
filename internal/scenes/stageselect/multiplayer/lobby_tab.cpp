// The MULTIPLAYER tab as the hub shows and drives it: the landing buttons,
// the network choice, hosting, the discovery list, the address and code
// entry with its keypad, and the hand-off of a finished hand-shake.

#include <algorithm>
#include <cmath>

#include "fork/drovik/keys.hpp"
#include "internal/core/log.hpp"
#include "internal/input/gamepad.hpp"
#include "internal/multiplayer/conn.hpp"
#include "internal/draw/catalogue.hpp"
#include "internal/draw/primitives.hpp"
#include "internal/scenes/stageselect/deps.hpp"
#include "internal/scenes/stageselect/hub_services.hpp"
#include "internal/ui/text_growth.hpp"
#include "internal/scenes/stageselect/multiplayer/lobby.hpp"
#include "internal/scenes/stageselect/multiplayer/lobby_page.hpp"
#include "internal/scenes/stageselect/page_kit.hpp"
#include "internal/ui/ui.hpp"

namespace hw::stageselect {

namespace {

// Runs and paints the multiplayer lobby from one set of state flags held by the lobby object. On
// desktop, a frame's update polls the link first, then offers the tap and keys to one screen after
// another until one takes them; drawing tests the same flags in a matching order. Both sides work
// out their rectangles separately from multiplayerLayout, so an offset changed in a draw method
// must also change in its tap test. When poll yields a finished hand-shake, handoffToGameplay
// passes the connection and match settings to the gameplay scene and starts the level.
constexpr RGBA accent{0, 200, 255, 255}, lobbyTabMuted{60, 100, 140, 255}, lobbyTabPanelFill{20, 35, 55, 200},
    primary{255, 255, 255, 255}, lobbyTabSecondary{255, 255, 255, 255};
// Stored row by row for a grid three wide, so row 3, column 1 is index 10, the "0". A tap types a
// label's first character, so each label must stay a single ASCII character.
constexpr std::string_view keypadLabels[12] = {"1", "2", "3", "4", "5", "6", "7", "8", "9", ".", "0", ":"};

// Darkens a colour by whole division and sets its own alpha: accent over 4 gives 0, 50, 63. The
// divisor must not be zero.
RGBA face(RGBA a, int k, uint8_t alpha) { return {uint8_t(a.R / k), uint8_t(a.G / k), uint8_t(a.B / k), alpha}; }

// Edges are cut to whole pixels and both ends count as inside: x 10.7 with width 20 accepts 10 to
// 30. Where two boxes share an edge, the one tested first wins.
bool lobbyTabHit(int px, int py, double x, double y, double w, double h) {
    return int(x) <= px && px <= int(x + w) && int(y) <= py && py <= int(y + h);
}

// Adds a dot each half second and starts again every two seconds: 1.6 gives three dots, 2.0 gives
// none. The time must not be negative, or the remainder would turn into a huge length.
std::string dots(double t) { return std::string(size_t(int64_t(std::floor(2 * t)) % 4), '.'); }

}  // namespace

// Gives the box and text size for a line that should grow with the UI scale even if its box at 100
// % was tight. A size of 0 means no growth is needed and the caller should use the ordinary fitted
// draw.
lobbyLine lobbyLineBox(std::string_view text, double x, double y, double w, double h) {
    const double k = ui::EffectiveTextSize(18) / 18;
    if (!(k > 1) || text.empty()) return {{x, y, w, h}, 0};
    // The line's measure at 100 % is this one's over the scale.
    const auto [tw, th] = ui::MeasureText(text, 18);
    // f is the shrink the line would need at 100 % to fit the box less 4 pixels. With k 1.5, a
    // measure of 450 and a width of 204, the line is 300 wide at 100 % against 200 of room, so f
    // is 2/3 and the base size 12.
    double f = 1;
    if (w - 4 > 0 && tw / k > w - 4) f = (w - 4) / (tw / k);
    // Tested with the width's shrink already applied, so f is replaced only when the height asks
    // for a smaller one.
    if (h - 4 > 0 && f * th / k > h - 4) f = (h - 4) / (th / k);
    const double s = ui::ReadableBaseSize(18 * f), bh = std::max(h, ui::MeasureText(text, s).second + 4);
    // The box grows equally up and down about its old middle: a height of 20 that becomes 32
    // starts 6 pixels higher. Neighbours above and below need room for that.
    return {{x, y + (h - bh) / 2, w, bh}, s};
}

void drawLobbyLine(drovik::Image* dst, std::string_view text, RGBA c, double x, double y, double w, double h) {
    const lobbyLine l = lobbyLineBox(text, x, y, w, h);
    if (l.size > 0) return ui::DrawUITextInBoxSized(dst, text, c, l.box.X, l.box.Y, l.box.W, l.box.H, l.size);
    ui::DrawUITextInBox(dst, text, c, x, y, w, h);
}

// Adds the hub's mouse-button state and clock to the shared control surface. Callers put their
// label in the rectangle it returns, not in the one they passed.
ui::SurfaceRect lobbyPage::drawStagePanelControlSurface(drovik::Image* dst, hubServices& hub, RGBA accent,
                                                        bool enabled, bool selected, bool active, double x, double y,
                                                        double w, double h, RGBA face, uint8_t trim) {
    return drawPanelControlSurface(dst, hub.leftDown(), hub.clock(), accent, enabled, selected, active, x, y, w, h,
                                   face, trim);
}

lobbyPage::lobbyPage(seatProfiles saved) : saved(std::move(saved)) {}

lobbyPage::~lobbyPage() = default;

// Creates the lobby on first use with an empty environment. The reference lasts only until the
// next setEnvironment, which replaces the object.
lanLobby& lobbyPage::lobby() {
    if (!lan) setEnvironment({});
    return *lan;
}

void lobbyPage::setEnvironment(const lobbyEnv& env) {
    // The old lobby is cancelled before it is replaced; whatever state it held does not carry over
    // to the new one.
    if (lan) lan->cancelMultiplayer();
    lobbyEnv e = env;
    // Without a test's source the snapshot comes from this player's save.
    if (!e.profileForSeat) e.profileForSeat = saved;
    lan = std::make_unique<lanLobby>(std::move(e));
}

// ---- Geometry ----

lobbyPage::layout lobbyPage::multiplayerLayout(hubServices& hub) const {
    // Pure arithmetic on the panel, the labels and the UI scale, recomputed on each call, so input
    // and drawing agree as long as none of these changes between them.
    layout l;
    const UIRect panel = hub.contentPanel();
    const double m = panel.X;
    l.W = panel.W;
    l.cx = m + l.W / 2;
    // The landing buttons grow by what their widest label grows past 100 %,
    // so a larger text scale keeps their labels at one size.
    double widest = 0;
    // Measured at the current scale; the growth below is the part beyond 100 %. At 150 %, a label
    // 400 wide adds 400 * (1 - 100/150), about 133, before the side margins.
    for (std::string_view label : landingLabels()) widest = std::max(widest, ui::MeasureText(label, 18).first);
    // Their side margins grow with the line too, so the widest label keeps clear of the edges.
    const double grown = widest * (1 - 100.0 / std::max(100, ui::UIScalePercent())) + 2 * ui::TextGrowth(18);
    // In a window smaller than the reference they widen so the widest keeps 4 window pixels from each edge.
    const double L = shapes::WindowScale(), edge = L > 0 ? widest + 2 * 4.5 / L : 0;
    // The upper bound is itself held at 300 or more, because std::clamp needs its bounds in order
    // even when the panel is narrower than 340.
    l.bw = std::clamp(std::max(300 + grown, edge), 300.0, std::max(300.0, l.W - 40));
    l.x = l.cx - l.bw / 2;
    l.h = std::max(50.0, double(game::Layout().MinTouchSize));
    // Below the title, the subtitle and a step's own title, each grown with its line at a larger UI scale.
    l.y1 = panel.Y + 90 + 3 * ui::TextGrowth(18);
    l.y2 = l.y1 + l.h + 10;
    l.y3 = l.y2 + l.h + 10;
    // Never below 1, so a text scale under 100 % leaves the lists and the keypad at their base
    // size.
    l.k = std::max(1.0, ui::EffectiveTextSize(18) / 18);
    // Half the keypad's width: three keys of 60 at a step of 66 span 192.
    l.kx = l.cx - 96 * l.k;
    // The entry field above is 40 high, which leaves a gap of 10 before the keys, both scaled by
    // k.
    l.ky = l.y1 + 50 * l.k;
    return l;
}

// A discovered host's two lines: its name and map, then its mode and address.
std::pair<std::string, std::string> lobbyPage::hostEntryLines(const multiplayer::DiscoveredHost& h) {
    std::string top = h.MapName.empty() ? h.HostName : h.HostName + " — " + h.MapName;
    // The unavailable-versus notice is tested first and replaces the host's mode text; a host
    // without a mode shows its address alone.
    std::string low = lanMapModeOf(h.MapMode) == lanMapMode::versus && !lobby().versusAvailable()
                          ? "VERSUS UNAVAILABLE IN THIS BUILD  ·  " + h.Addr
                      : h.MapMode.empty() ? h.Addr
                                          : h.MapMode + "  ·  " + h.Addr;
    return {std::move(top), std::move(low)};
}

// The discovery list's entries: 340 wide, or as wide as their longest line
// at its size with its room, up to the panel's width less 40.
double lobbyPage::hostEntryW(const layout& l, const std::vector<multiplayer::DiscoveredHost>& hosts) {
    double w = 340 * l.k;
    for (const auto& h : hosts) {
        const auto [top, low] = hostEntryLines(h);
        w = std::max({w, ui::MeasureText(top, 18).first + 24, ui::MeasureText(low, 18).first + 24});
    }
    // The cap is never less than the base width, so a narrow panel cannot squeeze an entry below
    // 340 * k. In a panel 1000 wide at k 1, the cap is 960.
    return std::min(w, std::max(340 * l.k, l.W - 40));
}

// Reads lan directly because a const method cannot create the lobby through lobby(); until one
// exists, versus is labelled unavailable. The button width follows these labels.
std::array<std::string_view, 3> lobbyPage::landingLabels() const {
    const bool versus = lan != nullptr && lan->versusAvailable();
    return {"HOST CO-OP // RAZU VOZEDAVE", versus ? "MIRROR WARDE // VERSUS" : "VERSUS UNAVAILABLE IN THIS BUILD",
            "JOIN LAN SESSION"};
}

std::string_view lobbyPage::multiplayerSubtitle() {
    return lobby().versusAvailable() ? "RAZU VOZEDAVE CO-OP  ·  MIRROR WARDE VERSUS  ·  LOCAL NETWORK"
                                     : "RAZU VOZEDAVE CO-OP  ·  VERSUS REQUIRES A DETERMINISTIC BUILD";
}

// Keeps the given box unless its centred text would start less than 2 pixels under the subtitle's
// text. Otherwise the box moves down to the subtitle's lower edge and is shortened to end 2 pixels
// above T.
UIRect lobbyPage::multiplayerTitleBox(hubServices& hub, std::string_view title, double x, double y, double w, double h,
                                      double T) {
    // Both texts are fitted and centred in their boxes, as DrawUITextInBox draws them.
    const std::string_view sub = multiplayerSubtitle();
    const double subH =
        ui::MeasureText(sub, ui::fitUITextSize(sub, multiplayerLayout(hub).W, 25 + ui::TextGrowth(18), 18)).second;
    // Repeats the subtitle box that draw uses, so the two must change together. With the panel at
    // 100, no growth and a text height of 21, the text ends at 100 + 40 + (25 + 21) / 2 = 163.
    const double subBottom = hub.contentPanel().Y + 40 + ui::TextGrowth(18) + (25 + ui::TextGrowth(18) + subH) / 2;
    const double titleH = ui::MeasureText(title, ui::fitUITextSize(title, w, h, 18)).second;
    if (y + (h - titleH) / 2 >= subBottom + 2) return {x, y, w, h};
    // The box's own 2-pixel margin keeps the text that far from the subtitle and from T.
    const double top = subBottom;
    // If T leaves too little room the height stops at 8 and may run past T. h must be at least 8
    // to keep the clamp's bounds in order.
    return {x, top, w, std::clamp(T - 2 - top, 8.0, h)};
}

// ---- Every tick ----

bool lobbyPage::poll(hubServices& hub) {
    // Does not create a lobby just to poll it.
    if (!lan) return false;
    auto h = lan->poll();
    if (h) handoffToGameplay(hub, *h);
    // True means a hand-shake finished, even if the gameplay scene then refused it.
    return h.has_value();
}

void lobbyPage::handoffToGameplay(hubServices& hub, lobbyHandoff& h) {
    // A cross-cast from the scene's own interface: a null scene and one without LAN support both
    // give null and take the refusal path.
    auto* match = dynamic_cast<multiplayerMatchSetter*>(hub.encounter());
    if (match == nullptr) {
        // The gameplay scene cannot hold a LAN match in this build: a level
        // started here would play on a closed link as though the match ran.
        if (h.conn) h.conn->Close();
        log::Print("[MP] gameplay scene cannot take the LAN connection; match not started");
        lobby().st.status = "LAN matches are not available in this build";
        return;
    }
    // The connection, seed and seat go in first, then the kind and map mode, and all of them
    // before either start call below.
    match->SetMultiplayerConn(h.conn, h.isHost, h.seed, h.localSeat);
    match->SetMultiplayerMatchKind(h.matchKind);
    match->SetMultiplayerMapMode(h.mapMode);
    // Profiles belong to match kind 0 only. A scene that does not implement the profile interface
    // still gets the match, without them.
    if (h.matchKind == 0 && h.profiles) {
        if (auto* p = dynamic_cast<multiplayerProfileSetter*>(hub.encounter())) p->SetMultiplayerProfiles(*h.profiles);
    }
    // Mode 16, which the versus matches use, starts without a difficulty; other modes pass theirs
    // on.
    if (h.mode == 16) return hub.startLevel(h.level, 16);
    hub.startLevelWithDifficulty(h.level, h.mode, h.difficulty);
}

// ---- Input ----

bool lobbyPage::update(hubServices& hub) {
    // The training screen takes nothing while the bot's link joins.
    if (lobby().st.versusTrainingJoining) {
        finishVersusTraining(hub);
        return true;
    }
    if (game::IsPhone()) {
        (void)poll(hub);
        // The phone path ignores poll's result and reports false, while the desktop path reports
        // true even in a frame where nothing was pressed.
        return false;
    }
    updateDesktop(hub);
    return true;
}

// The order of the tests decides which screen gets a tap or key, and the first that takes it ends
// the frame. A new screen must be placed here and in draw at matching positions.
void lobbyPage::updateDesktop(hubServices& hub) {
    auto& L = lobby();
    auto& st = L.st;
    auto l = multiplayerLayout(hub);
    const double k = l.k;
    auto just = [&](int a) { return hub.justPressed(a); };
    auto t = hub.overlayTap(nullptr);
    // While either versus screen is open the tab bar is not offered the tap, so it cannot switch
    // tabs beneath them.
    bool versusOpen = st.reviewingVersus || st.selectingVersusTraining;
    // A tap the tab bar takes ends the frame, the polling with it.
    if (t.happened && !stageSelectUsesPhoneLayout() && !versusOpen && hub.controlsTake(t.x, t.y)) return;
    // After a hand-off the frame ends at once, so a tap or key from the same frame cannot act on
    // the lobby as well.
    if (poll(hub)) return;
    bool cancel = just(ActionCancel);
    // The suite screen takes the whole frame, whatever updateDuetScreens returns, so the versus
    // screens are not asked.
    if (st.selectingDuetSuite) return (void)updateDuetScreens(hub, t.happened, t.x, t.y, cancel);
    if (updateVersusScreens(hub, t.happened, t.x, t.y, cancel)) return;
    if (updateDuetScreens(hub, t.happened, t.x, t.y, cancel)) return;
    if (st.selectingIP) {
        if (t.happened) {
            for (size_t i = 0; i < st.availableIPs.size(); ++i) {
                if (!lobbyTabHit(t.x, t.y, l.cx - 170 * k, l.y1 + 52 * k * double(i), 340 * k, 44 * k)) continue;
                // Keeps the part before the first space; without a space, find returns npos and
                // the whole text is kept. The copy must be made before the list is cleared.
                std::string ip = st.availableIPs[i].substr(0, st.availableIPs[i].find(' '));
                st.selectingIP = false;
                st.availableIPs.clear();
                L.completeHostNetworkSelection(ip);
                return;
            }
            double n = double(st.availableIPs.size());
            // A tap on CANCEL joins the key's path below. With three addresses the button starts
            // (52 * 3 + 8) * k = 164 * k under y1.
            if (lobbyTabHit(t.x, t.y, l.cx - 100 * k, l.y1 + (52 * n + 8) * k, 200 * k, 44 * k)) cancel = true;
        }
        if (cancel) {
            hub.claimCancel();
            st.selectingIP = false;
            st.availableIPs.clear();
            st.status.clear();
        }
        // The network choice swallows the frame even when nothing was hit, so the landing
        // shortcuts stay off beneath it.
        return;
    }
    // An attempt counts as connecting from the dial until the client exists and after. An open
    // entry field takes precedence, as it does in draw.
    bool connecting = st.joining && (st.mpClient || st.dialing) && !st.inputFocus;
    // Matches the CANCEL button that statusPanel draws, whose 200 by 40 does not scale with k.
    if (t.happened && (st.hosting || connecting) && lobbyTabHit(t.x, t.y, l.cx - 100, l.y1 + l.h + 10, 200, 40)) {
        return L.cancelMultiplayer();
    }
    if (t.happened && st.inputFocus && handleKeypadTap(hub, t.x, t.y)) return;
    if (t.happened && st.joining && !st.inputFocus && !st.mpClient && !st.dialing &&
        handleDiscoveryTap(hub, t.x, t.y)) {
        return;
    }
    if (!st.hosting && !st.joining) {
        // Seat 0 leads to hosting and seat 1 to joining; the H and J keys below open the same two.
        if (t.happened && lobbyTabHit(t.x, t.y, l.x, l.y1, l.bw, l.h)) return openDuetSeat(0);
        if (t.happened && lobbyTabHit(t.x, t.y, l.x, l.y2, l.bw, l.h)) return openVersusReview();
        if (t.happened && lobbyTabHit(t.x, t.y, l.x, l.y3, l.bw, l.h)) return openDuetSeat(1);
        if (!st.inputFocus) {
            if (hub.keyJustPressed(drovik::KeyH)) return openDuetSeat(0);
            if (hub.keyJustPressed(drovik::KeyV)) return openVersusReview();
            if (hub.keyJustPressed(drovik::KeyJ)) return openDuetSeat(1);
        }
    }
    // While a field has focus its keys are handled here and the frame ends, so typed characters
    // reach no other shortcut of this page.
    if (st.inputFocus) {
        if (hub.keyJustPressed(keyEscape)) {
            hub.claimCancel();
            return L.cancelMultiplayer();
        }
        if (hub.keyJustPressed(keyEnter)) {
            if (L.entryComplete()) L.submitJoinInput();
            // Enter ends the frame even when the entry is incomplete; characters typed in that
            // same frame are dropped.
            return;
        }
        typeLobbyField(hub);
        return;
    }
    if ((st.hosting || st.joining) && cancel) {
        hub.claimCancel();
        L.cancelMultiplayer();
    }
}

// This frame's backspace and typed characters into the address or join-code field.
void lobbyPage::typeLobbyField(hubServices& hub) {
    auto& st = lobby().st;
    std::string& field = st.enteringJoinCode ? st.joinCodeInput : st.addrInput;
    // Backspace runs before the typed text: with "12" in the field, a backspace and a "3" in one
    // frame give "13".
    if (hub.keyJustPressed(drovik::KeyBackspace) && !field.empty()) field.pop_back();
    typedBuf.clear();
    hub.typedText(typedBuf);
    for (char32_t c : typedBuf) appendLobbyChar(c);
}

void lobbyPage::appendLobbyChar(char32_t c) {
    auto& st = lobby().st;
    bool digit = c >= U'0' && c <= U'9';
    if (st.enteringJoinCode) {
        if (digit && st.joinCodeInput.size() < 6) st.joinCodeInput += char(c);
        return;
    }
    if (!digit && c != U'.' && c != U':') return;
    if (st.addrInput.size() < lobbyAddrMax) st.addrInput += char(c);
}

// Returns true when a key was hit, even if it changed nothing, such as "." during code entry or
// DEL on an empty field.
bool lobbyPage::handleKeypadTap(hubServices& hub, int x, int y) {
    auto& L = lobby();
    auto& st = L.st;
    auto l = multiplayerLayout(hub);
    const double k = l.k;
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 3; ++c) {
            // Keys of 60 by 44 stand at steps of 66 by 50, the same grid as drawKeypad; a tap in a
            // gap falls through.
            if (!lobbyTabHit(x, y, l.kx + 66 * k * c, l.ky + 50 * k * r, 60 * k, 44 * k)) continue;
            appendLobbyChar(char32_t(keypadLabels[3 * r + c][0]));
            return true;
        }
    }
    if (lobbyTabHit(x, y, l.kx, l.ky + 200 * k, 93 * k, 44 * k)) {
        std::string& field = st.enteringJoinCode ? st.joinCodeInput : st.addrInput;
        if (!field.empty()) field.pop_back();
        return true;
    }
    // The two buttons share the keypad's width: 93, a gap of 6, then 93 make 192.
    if (lobbyTabHit(x, y, l.kx + 99 * k, l.ky + 200 * k, 93 * k, 44 * k)) {
        L.submitJoinInput();
        return true;
    }
    if (lobbyTabHit(x, y, l.kx, l.ky + 250 * k, 192 * k, 44 * k)) {
        // Leaves the join flow alone: the bot choice, bind address and match kind survive, whereas
        // Escape goes through cancelMultiplayer.
        L.leaveJoinFlow();
        return true;
    }
    return false;
}

bool lobbyPage::handleDiscoveryTap(hubServices& hub, int x, int y) {
    auto& L = lobby();
    auto l = multiplayerLayout(hub);
    const double k = l.k;
    // One copy of the list serves both the entry width and the rows, so they cannot disagree
    // within this call.
    auto hosts = L.hosts();
    const double ew = hostEntryW(l, hosts);
    for (size_t i = 0; i < hosts.size(); ++i) {
        if (!lobbyTabHit(x, y, l.cx - ew / 2, l.y1 + 68 * k * double(i), ew, 60 * k)) continue;
        L.pickDiscoveredHost(hosts[i]);
        return true;
    }
    // With no hosts, 38 leaves room for the "No hosts found yet" line; two hosts give 68 * 2 + 8 =
    // 144. draw repeats this formula for the same buttons.
    double b = l.y1 + (hosts.empty() ? 38 : 68 * double(hosts.size()) + 8) * k;
    if (lobbyTabHit(x, y, l.cx - 120 * k, b, 240 * k, 44 * k)) {
        L.openAddressEntry();
        return true;
    }
    if (lobbyTabHit(x, y, l.cx - 100 * k, b + 52 * k, 200 * k, 44 * k)) {
        L.cancelMultiplayer();
        return true;
    }
    return false;
}

// ---- Drawing ----

void lobbyPage::draw(drovik::Image* dst, hubServices& hub) {
    auto& L = lobby();
    auto& st = L.st;
    auto l = multiplayerLayout(hub);
    // Above 100 % the network choice, the discovery list and the entry grow
    // with the text about the panel's centre, under y1.
    const double k = l.k;
    const UIRect panel = hub.contentPanel();
    const double m = panel.X, H = panel.H, contentTop = panel.Y;
    ui::SurfaceStyle s;
    s.Accent = accent, s.Time = hub.clock();
    ui::DrawSurface(dst, m, contentTop, l.W, H, s);
    // The title's and the subtitle's boxes grow with their line at a larger UI scale.
    const double g = ui::TextGrowth(18);
    ui::DrawUITextInBox(dst, "MULTIPLAYER", primary, m, contentTop + 10, l.W, 30 + g);
    ui::DrawUITextInBox(dst, multiplayerSubtitle(), lobbyTabSecondary, m, contentTop + 40 + g, l.W, 25 + g);
    // Toasts go down the panel's right under the subtitle, clear of the header;
    // the versus review names its own room.
    hub.setToastRoom({m + l.W - 12, contentTop + 65 + 2 * g + 8, m + 12});
    shapes::DrawGlowShape(dst, shapes::ShapeType(7), accent, false, m + 100, contentTop + 35, 16, 0.5 * hub.clock(),
                          cyan);
    shapes::DrawGlowShape(dst, shapes::ShapeType(7), accent, false, m + l.W - 100, contentTop + 35, 16,
                          -0.5 * hub.clock(), cyan);
    auto control = [&](RGBA a, bool enabled, double x, double y, double w, double h, RGBA f, uint8_t trim,
                       std::string_view label, RGBA text) {
        auto r = drawStagePanelControlSurface(dst, hub, a, enabled, false, false, x, y, w, h, f, trim);
        ui::DrawUITextInBox(dst, label, text, r.X, r.Y, r.W, r.H);
    };
    auto cancelButton = [&](double x, double y, double w, double h) {
        control(lobbyTabMuted, true, x, y, w, h, lobbyTabPanelFill, ui::AccentBottom, "CANCEL", lobbyTabSecondary);
    };
    // Reuses the first landing button's rectangle for the message and puts CANCEL 10 pixels below
    // it.
    auto statusPanel = [&](std::string_view text) {
        ui::SurfaceStyle p;
        p.Accent = accent, p.Time = hub.clock();
        auto f = ui::DrawSurface(dst, l.x, l.y1, l.bw, l.h, p);
        ui::DrawUITextInBox(dst, text, primary, f.X, f.Y, f.W, f.H);
        cancelButton(l.cx - 100, l.y1 + l.h + 10, 200, 40);
    };
    // The first flag that is set picks the screen, so these branches must rank the states as
    // updateDesktop does; otherwise a visible screen would not receive its own taps.
    if (st.selectingDuetSuite) {
        drawDuetSuiteSelection(dst, hub, accent, l.cx, l.y1);
    } else if (st.selectingVersusTraining) {
        drawVersusTrainingSelection(dst, hub, accent, l.cx, l.y1);
    } else if (st.reviewingVersus) {
        drawVersusReview(dst, hub, accent, l.cx, l.y1);
    } else if (st.selectingDuetActivity) {
        drawDuetActivitySelection(dst, hub, accent, l.cx, l.y1);
    } else if (st.selectingIP) {
        drawLobbyLine(dst, "SELECT NETWORK", primary, l.cx - 170, l.y1 - 30, 340, 20);
        for (size_t i = 0; i < st.availableIPs.size(); ++i) {
            control(accent, true, l.cx - 170 * k, l.y1 + 52 * k * double(i), 340 * k, 44 * k, face(accent, 4, 200),
                    ui::AccentLeft,
                    st.availableIPs[i], primary);
        }
        cancelButton(l.cx - 100 * k, l.y1 + (52 * double(st.availableIPs.size()) + 8) * k, 200 * k, 44 * k);
    } else if (st.hosting) {
        // Until the server exists there is no code to show, so the animated "HOSTING" stands in.
        statusPanel(st.mpServer ? "JOIN CODE  " + L.joinCode() : "HOSTING" + dots(hub.clock()));
    } else if (st.joining && st.inputFocus) {
        ui::SurfaceStyle p;
        p.Accent = cyan, p.Time = hub.clock();
        auto f = ui::DrawSurface(dst, l.kx, l.y1, 192 * l.k, 40 * l.k, p);
        // The caption stands higher by what its line grows from its own size,
        // clear of the field, and grows by the scale from what it reads at 100 %.
        ui::drawUITextTwinned(dst, st.enteringJoinCode ? "6-DIGIT JOIN CODE" : "HOST ADDRESS (IP:PORT)", lobbyTabSecondary,
                              l.cx - 80 * l.k, l.y1 - 18 - ui::ReadableBaseGrowth(12), ui::ReadableBaseSize(12));
        const std::string& text = st.enteringJoinCode ? st.joinCodeInput : st.addrInput;
        std::string_view ph = st.enteringJoinCode ? "000000" : "192.168.x.x:port";
        // The cursor shows for half a second and hides for the next: at 0.6 the floor is 1 and it
        // is hidden, at 1.0 it is 2 and it shows.
        bool cursor = int64_t(std::floor(2 * hub.clock())) % 2 == 0;
        // The placeholder is only drawn and never enters the field, so an empty entry stays empty
        // when submitted.
        if (text.empty()) {
            ui::DrawUITextInBox(dst, cursor ? std::string(ph) + "_" : std::string(ph), lobbyTabSecondary, f.X, f.Y, f.W, f.H);
        } else {
            ui::DrawUITextInBox(dst, cursor ? text + "_" : text, primary, f.X, f.Y, f.W, f.H);
        }
        drawKeypad(dst, hub);
    } else if (st.joining && (st.mpClient || st.dialing)) {
        statusPanel("CONNECTING" + dots(hub.clock()));
    } else if (st.joining) {
        drawLobbyLine(dst, "SCANNING LAN" + dots(hub.clock()), lobbyTabSecondary, l.cx - 170, l.y1 - 28, 340, 20);
        auto hosts = L.hosts();
        const double ew = hostEntryW(l, hosts);
        for (size_t i = 0; i < hosts.size(); ++i) {
            const auto& h = hosts[i];
            double y = l.y1 + 68 * k * double(i);
            auto r = drawStagePanelControlSurface(dst, hub, accent, true, false, false, l.cx - ew / 2, y, ew, 60 * k,
                                                  face(accent, 3, 220), ui::AccentLeft);
            const auto [top, low] = hostEntryLines(h);
            ui::DrawUITextInBox(dst, top, primary, r.X, r.Y, r.W, r.H / 2);
            ui::DrawUITextInBox(dst, low, lobbyTabSecondary, r.X, r.Y + r.H / 2, r.W, r.H / 2);
        }
        if (hosts.empty()) drawLobbyLine(dst, "No hosts found yet", lobbyTabSecondary, l.cx - 170, l.y1, 340, 25);
        double b = l.y1 + (hosts.empty() ? 38 : 68 * double(hosts.size()) + 8) * k;
        control(cyan, true, l.cx - 120 * k, b, 240 * k, 44 * k, lobbyTabPanelFill, ui::AccentBottom, "ENTER IP MANUALLY",
                lobbyTabSecondary);
        cancelButton(l.cx - 100 * k, b + 52 * k, 200 * k, 44 * k);
    } else {
        const auto labels = landingLabels();
        control(accent, true, l.x, l.y1, l.bw, l.h, face(accent, 4, 200), ui::AccentBottom, labels[0], primary);
        if (L.versusAvailable()) {
            control(orange, true, l.x, l.y2, l.bw, l.h, face(orange, 4, 200), ui::AccentBottom, labels[1], primary);
        } else {
            control(lobbyTabMuted, false, l.x, l.y2, l.bw, l.h, lobbyTabPanelFill, ui::AccentBottom, labels[1],
                    lobbyTabSecondary);
        }
        control(accent, true, l.x, l.y3, l.bw, l.h, face(accent, 4, 200), ui::AccentBottom, labels[2], primary);
    }
    // Drawn last and outside the branches, so whichever screen is open shows the status at the
    // panel's foot.
    if (!st.status.empty()) drawLobbyLine(dst, st.status, lobbyTabSecondary, m, contentTop + H - 60, l.W, 20);
}

void lobbyPage::drawKeypad(drovik::Image* dst, hubServices& hub) {
    auto& L = lobby();
    auto l = multiplayerLayout(hub);
    const double k = l.k;
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 3; ++c) {
            auto f = drawStagePanelControlSurface(dst, hub, accent, true, false, false, l.kx + 66 * k * c,
                                                  l.ky + 50 * k * r, 60 * k, 44 * k, face(accent, 6, 180),
                                                  ui::AccentBottom);
            ui::DrawUITextInBox(dst, keypadLabels[3 * r + c], primary, f.X, f.Y, f.W, f.H);
        }
    }
    // Here x and y arrive already scaled, while w is in unscaled units and is multiplied by k
    // inside.
    auto button = [&](RGBA a, bool enabled, double x, double y, double w, RGBA f, std::string_view label, RGBA text) {
        auto r = drawStagePanelControlSurface(dst, hub, a, enabled, false, false, x, y, w * k, 44 * k, f,
                                              ui::AccentBottom);
        ui::DrawUITextInBox(dst, label, text, r.X, r.Y, r.W, r.H);
    };
    button(red, true, l.kx, l.ky + 200 * k, 93, lobbyTabPanelFill, "DEL", primary);
    // Affects only how the button looks: draw dims it until the entry is complete, but
    // handleKeypadTap does not consult this value.
    bool ready = L.entryComplete();
    // Submitting an address leads on to the join code, hence NEXT; only the code step says
    // CONNECT.
    std::string_view next = L.st.enteringJoinCode ? "CONNECT" : "NEXT";
    if (ready) {
        button(accent, true, l.kx + 99 * k, l.ky + 200 * k, 93, face(accent, 3, 220), next, primary);
    } else {
        button(lobbyTabMuted, false, l.kx + 99 * k, l.ky + 200 * k, 93, lobbyTabPanelFill, next, lobbyTabSecondary);
    }
    button(lobbyTabMuted, true, l.kx, l.ky + 250 * k, 192, lobbyTabPanelFill, "CANCEL", lobbyTabSecondary);
}

}  // namespace hw::stageselect
