#pragma once

// The MULTIPLAYER tab on the desktop: the LAN lobby's screens (hosting,
// joining, the DUET suite and activity steps, the versus review and bot
// training) over the lobby it owns. The phone page drives the same lobby.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "fork/drovik/image.hpp"
#include "internal/core/error.hpp"
#include "internal/game/layout.hpp"
#include "internal/multiplayer/discovery.hpp"
#include "internal/multiplayer/payloads.hpp"
#include "internal/draw/primitives.hpp"
#include "internal/ui/surface.hpp"

namespace hw::stageselect {

class hubServices;
class lanLobby;
class SaveManager;
class coopCommandProfileSource;
class coopCampaignProgressSource;
struct lobbyEnv;
struct lobbyHandoff;

// The profile's DUET sides; null when the save manager does not keep them.
coopCommandProfileSource* duetCommandSource(SaveManager* save);
coopCampaignProgressSource* duetCampaignSource(SaveManager* save);

// A line the lobby fits into a short box. Above 100 % it grows by the text
// scale from the size it reads at 100 %: drawn at that size in the box its
// line then needs, centred on the short one; at 100 % it is the box's fit.
struct lobbyLine {
    game::UIRect box;
    double size = 0;  // 0: the short box's own fit
};
lobbyLine lobbyLineBox(std::string_view text, double x, double y, double w, double h);
void drawLobbyLine(drovik::Image* dst, std::string_view text, shapes::RGBA c, double x, double y, double w, double h);

class lobbyPage {
public:
    using seatProfiles = std::function<Result<multiplayer::ProfileSnapshot>(uint8_t seat)>;
    // saved: a seat's DUET snapshot from this player's save, for a lobby
    // whose surroundings bring none.
    explicit lobbyPage(seatProfiles saved);
    ~lobbyPage();
    lobbyPage(const lobbyPage&) = delete;
    lobbyPage& operator=(const lobbyPage&) = delete;

    // The lobby, made on first use; a new environment closes the old lobby.
    lanLobby& lobby();
    lanLobby* existing() const { return lan.get(); }
    void setEnvironment(const lobbyEnv& env);

    // The panel's width and centre, the landing buttons' left edge, width and
    // rows, the keypad's corner, and the scale the network choice, the
    // discovery list, the entry field and the keypad grow by above 100 %, so
    // their labels keep their fit.
    struct layout {
        double W = 0, cx = 0, x = 0, bw = 300, h = 0, y1 = 0, y2 = 0, y3 = 0, kx = 0, ky = 0, k = 1;
    };
    layout multiplayerLayout(hubServices& hub) const;
    // The landing buttons' labels, top to bottom.
    std::array<std::string_view, 3> landingLabels() const;
    // A discovered host's entry: its two lines and the entries' width.
    std::pair<std::string, std::string> hostEntryLines(const multiplayer::DiscoveredHost& h);
    double hostEntryW(const layout& l, const std::vector<multiplayer::DiscoveredHost>& hosts);

    // The host's and the guest's look at their links, from the tab's update
    // only: a finished hand-shake starts its match. True when one did.
    bool poll(hubServices& hub);
    // The tab's input and drawing, with the polling; false when the phone page
    // is to take the rest.
    bool update(hubServices& hub);
    void draw(drovik::Image* dst, hubServices& hub);

    // The steps the phone page shares.
    Result<multiplayer::ProfileSnapshot> multiplayerProfileSnapshotForSeat(SaveManager* save, uint8_t seat);
    Result<multiplayer::ProfileSnapshot> multiplayerProfileSnapshotForSuite(SaveManager* save,
                                                                            const std::string& suite);
    void openDuetSeat(uint8_t seat);
    void continueDuetSuiteSelection(SaveManager* save);
    void openVersusReview();
    void beginVersusHostFlow();
    void openVersusTraining();
    void backToVersusReview();
    void startVersusTraining(hubServices& hub);
    // This frame's backspace and typed characters into the address or join-code field.
    void typeLobbyField(hubServices& hub);

private:
    static ui::SurfaceRect drawStagePanelControlSurface(drovik::Image* dst, hubServices& hub, shapes::RGBA accent,
                                                        bool enabled, bool selected, bool active, double x, double y,
                                                        double w, double h, shapes::RGBA face, uint8_t trim);
    // The lobby's subtitle under its heading, and where a screen's title box goes
    // below it: at (y, h) when its text clears the subtitle's, else moved down
    // into the room left above T.
    std::string_view multiplayerSubtitle();
    game::UIRect multiplayerTitleBox(hubServices& hub, std::string_view title, double x, double y, double w,
                                     double h, double T);
    void handoffToGameplay(hubServices& hub, lobbyHandoff& h);
    void updateDesktop(hubServices& hub);
    bool updateDuetScreens(hubServices& hub, bool tapped, int x, int y, bool cancel);
    void handleDuetSuiteTap(hubServices& hub, int x, int y);
    void handleDuetActivityTap(hubServices& hub, int x, int y);
    void drawDuetSuiteSelection(drovik::Image* dst, hubServices& hub, shapes::RGBA tab, double cx, double T);
    void drawDuetActivitySelection(drovik::Image* dst, hubServices& hub, shapes::RGBA tab, double cx, double T);
    // Versus review and bot training.
    bool updateVersusScreens(hubServices& hub, bool tapped, int x, int y, bool cancel);
    void handleVersusReviewTap(hubServices& hub, int x, int y);
    void updateVersusReviewNavigation(hubServices& hub);
    void activateVersusReviewFocus();
    void handleVersusTrainingTap(hubServices& hub, int x, int y);
    void updateVersusTrainingNavigation(hubServices& hub);
    void finishVersusTraining(hubServices& hub);
    static bool padNavigating(hubServices& hub);
    void drawVersusReview(drovik::Image* dst, hubServices& hub, shapes::RGBA tab, double cx, double y1);
    void drawVersusTrainingSelection(drovik::Image* dst, hubServices& hub, shapes::RGBA tab, double cx, double y1);
    void appendLobbyChar(char32_t c);
    bool handleKeypadTap(hubServices& hub, int x, int y);
    bool handleDiscoveryTap(hubServices& hub, int x, int y);
    void drawKeypad(drovik::Image* dst, hubServices& hub);

    seatProfiles saved;
    std::unique_ptr<lanLobby> lan;
    std::vector<char32_t> typedBuf;
};

}  // namespace hw::stageselect
