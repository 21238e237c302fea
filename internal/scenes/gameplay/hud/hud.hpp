#pragma once

// The desktop and tablet heads-up display of a running encounter: the top bar
// with its zones, the wave title, status and pips, the WAVE and AUTO buttons,
// the economy, score and lives readouts, the FPS overlay and the footer. It
// reads the scene through its const views and writes only its own caches and
// the hit rectangles that input reads back; clicks become hudActions.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "fork/drovik/image.hpp"
#include "internal/scenes/gameplay/hud/boss_bar.hpp"
#include "internal/scenes/gameplay/hud/frame_text.hpp"
#include "internal/scenes/gameplay/hud/layout.hpp"
#include "internal/scenes/gameplay/hud/multi_panel.hpp"
#include "internal/scenes/gameplay/hud/phone_draw.hpp"
#include "internal/scenes/gameplay/hud/delta_box.hpp"
#include "internal/scenes/gameplay/hud/enemy_panel.hpp"
#include "internal/scenes/gameplay/hud/tower_panel.hpp"
#include "internal/scenes/gameplay/hud/targeting_modal.hpp"
#include "internal/scenes/gameplay/hud/threat_roster.hpp"
#include "internal/scenes/gameplay/hud/tooltips.hpp"
#include "internal/scenes/gameplay/hud/tower_info.hpp"
#include "internal/scenes/gameplay/hud/upgrade_panel.hpp"
#include "internal/scenes/gameplay/hud/wave_preview.hpp"
#include "internal/ui/surface.hpp"

namespace hw::gameplay {
struct replayHUDView;
class sceneView;
class sceneOverlayView;
struct Tower;
struct Enemy;
struct ARIAAbility;
}  // namespace hw::gameplay

namespace hw::gameplay::hud {

// What the HUD's buttons ask of the player-input commands. The commands
// layer implements it (offline and host apply, a guest sends the action).
class hudActions {
public:
    virtual ~hudActions() = default;
    virtual void SendWave() = 0;
    virtual void ToggleAutoSend() = 0;
    virtual void RequestGameSpeedIndex(int64_t index) = 0;
    virtual void OpenControlsHelp() = 0;
    virtual void UpgradeTower(const Tower* t) = 0;
    virtual void SellTower(const Tower* t) = 0;
    virtual void CycleTowerMode(const Tower* t) = 0;
    virtual void SetTargetMode(const Tower* t, int64_t mode) = 0;
};

// Per-frame values the host supplies: the pointer and the two HUD settings.
struct hudInputs {
    double cursorX = -1e9, cursorY = -1e9;  // reference pixels
    bool leftHeld = false;
    bool showFPS = false;      // the save's IsShowFPS
    bool groupedBars = false;  // the save's AreHUDBarsGrouped
    double fps = 0;            // the engine's ActualFPS
    std::string_view scoreMultText;  // the score multiplier label, when one shows
    bool pauseMenuOpen = false;
    bool photosensitive = false;  // the save's IsPhotosensitiveMode
    bool padCursor = false;       // a gamepad is connected and its cursor is active
    std::string_view waveKeycap;  // the start-wave binding of the device in use; empty: "SPACE"
    // The two-click sell: the tower whose sell is armed and when (scene time).
    const Tower* sellArmedTower = nullptr;
    double sellArmedAt = 0;
    // Co-op and versus with seats: each seat's credits. Absent while the
    // encounter has no seats; the top bar then shows the one-seat rows.
    std::optional<twoSeatReadouts> seats;
    // A roguelike run's heat, wave shields and wave intelligence; absent
    // outside a run.
    std::optional<rogueHUDReadouts> rogue;
    // Two-seat co-op: the Command Suite rank and claimed XP of a seat's hero,
    // shown on its upgrade panel's track. Absent outside co-op.
    struct coopSuiteReadout {
        uint32_t towerID = 0;  // the hero tower's ID
        int64_t rank = 0, claimedXP = 0;
    };
    std::optional<coopSuiteReadout> coopSuite;
};

// The Command Suite track of a co-op hero: its label appended to out, its
// progress (0..1) returned.
double appendCoopSuiteTrack(std::string& out, int64_t rank, int64_t claimedXP);

void drawControlProgressOverlay(drovik::Image* dst, ui::RGBA c, double x, double y, double w, double h,
                                double progress);

ui::SurfaceRect drawTopHUDMaterial(drovik::Image* dst, ui::RGBA accent, uint8_t state, bool noLift, bool grouped,
                                   bool control, double x, double y, double w, double h);
ui::SurfaceRect drawHUDControlSurface(drovik::Image* dst, ui::RGBA accent, uint8_t state, bool grouped, double x,
                                      double y, double w, double h, double time);
void drawHUDGroupedChassis(drovik::Image* dst, ui::RGBA accent, uint8_t accentEdge, double x, double y, double w,
                           double h, double time);

// The wave rules the HUD reads of the scene.
bool isTutorialBlockingEarlyWave(const sceneView& s);
bool isAutoSendBlocked(const sceneView& s);
// The maze mode marked endless.
bool isEndlessMaze(const sceneView& s);
// Whether the wave preview lists a next wave: one remains in the list, or the
// mode generates them (endless, daily, an endless maze).
bool hasMoreWavesForPreview(const sceneView& s);

// The footer's two lines of a section.
struct footerTextLines {
    ui::FrameText primary, secondary;
    ui::RGBA color;
};
const char* targetModeLabel(int64_t mode);
// The ARIA deck's (x, width) while the desktop footer holds it; none elsewhere.
std::optional<std::pair<double, double>> footerAriaDeck(const sceneView& s, const hudMetrics& m);

// The first flyers' alert, and the stacked panels that introduce new enemy
// kinds, while their timers run.
std::string_view flyingAlertSubtitle(const sceneView& s);
void drawFlyingAlert(drovik::Image* dst, const sceneView& s, const hudMetrics& m);
void drawHiveSplitAlert(drovik::Image* dst, const sceneView& s, const hudMetrics& m);
void drawSupportAlerts(drovik::Image* dst, const sceneView& s, const hudMetrics& m);

// Where ARIA's transmissions wrap: a text width and size.
struct transmissionViewport {
    double width = 0, size = 0;
};

// What the encounter's text prewarm needs of ARIA's drawing, which is drawn
// over the HUD and built on it: her own texts and the two places a
// transmission is shown in. ARIA's overlay drawer implements it; the host
// hands it to the prewarm.
class transmissionTextSource {
public:
    virtual ~transmissionTextSource() = default;
    // The overlay's objective lines and labels, warmed by the overlay itself.
    virtual void PrewarmOverlayTexts(const sceneView& s) = 0;
    // The compact bark's text and the full overlay's text viewport, at rest.
    virtual transmissionViewport BarkTextViewport(const hudMetrics& m) = 0;
    virtual transmissionViewport OverlayTextViewport(const sceneView& s, const hudMetrics& m) = 0;
};

// ARIA's hint panel, which the phone frame draws with the rest of its panels. ARIA's
// guidance drawer implements it; the host installs it in gameplayHUD::hintPanel.
class ariaHintPanel {
public:
    virtual ~ariaHintPanel() = default;
    virtual void DrawARIAHintPanel(drovik::Image* dst, const sceneView& s, const hudMetrics& m) = 0;
    // An ability's tooltip above the anchor (x, y, width); a.Def is set.
    virtual void DrawARIATooltip(drovik::Image* dst, const ARIAAbility& a, double ax, double ay, double aw,
                                 double screenW, double time) = 0;
};

// ARIA's deck with its card tooltip, then her hint panel: the desktop and
// tablet HUD's last layer, under the mode layers the host draws after it.
// The host installs it in gameplayHUD::ariaDeck.
class ariaDeckLayer {
public:
    virtual ~ariaDeckLayer() = default;
    virtual void DrawARIADeck(drovik::Image* dst, const sceneView& s) = 0;
};

// Fills the toolkit's text caches with the encounter's numbers, status words,
// boss names, companion labels and the level's transmissions before its first
// frame, so play does not stall on shaping them. Once per encounter set-up,
// before the first frame: it empties the caches first, then lets the Reprise
// presentation (prepareReprise) and ARIA warm their own texts. Replay: the
// replay bar's readings when one is played. Without a transmission source
// ARIA's texts are left to the first frames that show them.
void prewarmEncounterUIText(const sceneView& s, const replayHUDView& replay, transmissionTextSource* transmissions,
                            const std::function<void()>& prepareReprise);
// The heading sizes whose numeric glyphs that prewarm builds: the headings'
// own, and the sizes the HUD's other numbers are drawn at.
std::span<const double> encounterNumericPrewarmSizes();

// One pip of the wave queue: its surface colour and the part of it filled
// (0 to 1, from the bottom) with the fill's colour.
struct wavePipLook {
    ui::RGBA surface;
    double fill = 0;
    ui::RGBA fillColor, outline;
};
struct wavePipRowLook {
    std::array<wavePipLook, 6> pips;
    bool blockedRing = false;  // waves run but no further one may be sent
};
// A live wave's pip shows the share of its enemies still to go; while the
// next wave's cool-down runs the reachable empty pips fill from the left.
wavePipRowLook wavePipLooks(const sceneView& s, bool moreWaves);

// Six slots, one per wave that may run at once; returns the row's width.
double drawWaveQueuePips(drovik::Image* dst, const sceneView& s, bool moreWaves, double x, double y, double size,
                         double gap);

// The key-binding card over a dimmed screen, while the scene's flag is set.
void drawKeybindHelp(drovik::Image* dst, const sceneView& s);

class gameplayHUD {
public:
    gameplayHUD() { towerPanelRects.reserve(4); }
    // The tower panels the frame drew (a panel, its upgrade preview), which
    // ARIA's bark keeps clear of; each draw of a panel replaces them, and the
    // host forgets them in a frame that draws none.
    std::span<const UIRect> drawnTowerPanels() const { return towerPanelRects; }
    void forgetTowerPanels() { towerPanelRects.clear(); }
    // Sizes the label lists for every tower type, once per encounter entry.
    void prepareEncounter();
    // Empties the label lists, maps and text caches at the encounter's
    // release, their storage kept; the next use rebuilds them.
    void releaseEncounter();
    // Keeps the upgrade panel's image of at least 600 by 900 reference pixels
    // at the layout's scale; the panel itself draws straight onto the frame.
    void ensureUpgradePanelBuf();
    std::unique_ptr<drovik::Image> upgradePanelBuf;
    drovik::DrawImageOptions upgradePanelOp;

    // Brings the wave preview's lists up to date: the waves in play (rebuilt by
    // the wave side when they changed) and the next wave. Called by the host
    // each frame before drawUI while hover is not suppressed; it may generate
    // the next endless wave, so it takes the scene itself. intelRange: the
    // waves after the next that a roguelike run's intelligence reveals.
    void refreshWavePreviewEntries(const sceneOverlayView& s, int64_t intelRange = 0);

    // Draws the whole HUD over the battlefield frame; on the phone class it
    // hands the frame to the phone's own HUD.
    void drawUI(drovik::Image* dst, const sceneView& s, const hudInputs& in);
    // The phone class's frame: the band, the rail's drawer, the details, the
    // action bar, the group panel or the chips' tooltip, the alerts, the threat
    // roster, ARIA's hint panel and the boss bar, in that order.
    void drawPhoneUI(drovik::Image* dst, const sceneView& s, const hudInputs& in, const hudMetrics& m);
    // The phone's long-press tower facts, then its match dialog: drawn after
    // the mode HUDs (co-op, Switchyard, versus, the roguelike badge), which
    // would otherwise cover the facts.
    void drawPhoneOverModeHUDs(drovik::Image* dst, const sceneView& s, const hudInputs& in);

    // Where the single-tower upgrade panel of a tower sits; input hit-tests it.
    upgradePanelLayout upgradePanelPlace(const sceneView& s, const Tower& t);
    // The single-tower panel's span as drawn, which the targeting modal sits beside.
    hud::targetingPanelSpan targetingPanelBeside(const sceneView& s, const Tower& t);
    // The frame's upgrade panel: the group panel for several selected towers,
    // the single panel for one, and with none the closing panel while it slides.
    void drawUpgradeUI(drovik::Image* dst, const sceneView& s, const hudInputs& in);
    // The single-tower upgrade panel of a placed tower at its opening slide (0..1).
    void drawSingleUpgradeUI(drovik::Image* dst, const sceneView& s, const hudInputs& in, const Tower& t, double slide);

    // The selected tower's chip column at (x, y), drawn within the band
    // [bt, bb); returns the y below it. A hovered chip becomes the tooltip
    // unless one is pinned.
    double drawTowerInfoChips(drovik::Image* dst, const sceneView& s, const hudInputs& in, const Tower& t, double x,
                              double y, double w, double bt, double bb);
    // Before the upgrade panel: drops a pinned tooltip whose tower is no
    // longer the one selected, and forgets last frame's hover.
    void beginTowerInfoFrame(const sceneView& s);
    // The tooltip of the chip or button hovered or pinned; after the panel.
    void drawTowerInfoTooltip(drovik::Image* dst, const sceneView& s);
    towerInfoTarget towerInfoTargetUnderPoint(const sceneView& s, const Tower* t, double x, double y);
    towerInfoTarget desktopTowerInfoTargetUnderPoint(const sceneView& s, const Tower& t, double x, double y);
    // The tablet and phone classes: the docked touch panel's chips and its locked ultimate button.
    towerInfoTarget touchTowerInfoTargetUnderPoint(const sceneView& s, const Tower& t, const hudMetrics& m, double x,
                                                   double y);
    void setStickyTowerInfoTooltip(towerInfoKind kind, const Tower* t, std::string_view synergy, int64_t corrupt,
                                   const UIRect& anchor);
    // A click on the panel goes here first: a chip pins its tooltip, a miss
    // unpins. True: the click is taken.
    bool handleTowerInfoTooltipTap(const sceneView& s, const Tower* t, double x, double y);

    // The group panel of a selection of several towers, with their rings.
    void drawMultiUpgradeUI(drovik::Image* dst, const sceneView& s, const hudInputs& in);

    // The selected enemy's information panel at its fade (0..1).
    void drawEnemyInfoPanel(drovik::Image* dst, const sceneView& s, const Enemy& e, double slide);

    // The targeting modal of a placed tower at its opening slide (0..1).
    void drawTargetingModal(drovik::Image* dst, const sceneView& s, const hudInputs& in, const Tower& t, double slide);

    // Clicks on the HUD's own buttons, from the input step; true: consumed.
    bool handleDesktopWaveButtonInput(const sceneView& s, double x, double y, hudActions& act) const;
    bool handleAutoSendButtonInput(const sceneView& s, double x, double y, hudActions& act) const;
    bool handleDesktopSpeedControlsInput(const sceneView& s, const hudInputs& in, double x, double y,
                                         hudActions& act) const;

    footerTextLines desktopFooterStatusLines(const sceneView& s, const hudInputs& in);
    // pad: the pad drives the pointer, so the keys are named as its buttons.
    footerTextLines desktopFooterContextLines(const sceneView& s);

    // Brings the build panel's price and stat labels up to date for the roster.
    void syncTowerSidebarCache(const sceneView& s, std::span<const std::string> roster);
    void formatTowerSidebarLabels(const sceneView& s, const std::string& id, const data::TowerDef& def,
                                  std::string& cost, std::string& stat);

    // The AUTO button as last drawn; zero width when it was not drawn.
    UIRect autoSendBtn;
    // The enemy panel as last drawn this frame (input keeps clicks inside it); empty when not drawn.
    ui::SurfaceRect enemyInfoPanelRect;
    frameTextBuilder text;
    phoneHUDDrawer phone;  // the phone class's band, drawer and action bar
    ariaHintPanel* hintPanel = nullptr;  // none: the phone frame shows no hint panel
    ariaDeckLayer* ariaDeck = nullptr;   // none: the desktop and tablet HUD draw no deck
    // The build panel: its scroll (input's wheel and drag write it through
    // clampTowerPanelScroll), the roster entry under the pointer this frame.
    double panelScroll = 0;
    int64_t hoveredPanelIndex = -1;
    double hoveredPanelY = 0;
    bool towerSidebarDirty = true;
    uint64_t seenSidebarRevision = 0;  // the scene's label revision the cache was made at
    std::vector<std::string> towerSidebarIDs, towerSidebarCosts, towerSidebarStats;
    // A roguelike fight's price label and stat line of every tower as it began.
    std::unordered_map<std::string, std::string> towerSidebarCostByID, towerSidebarStatByID;
    wavePreviewCache preview;
    towerInfoTextCaches infoText;
    towerInfoTooltipState towerInfoTip;
    threatRosterCache threats;
    // The group panel's type counts and prices, reserved per encounter.
    std::vector<std::pair<std::string_view, int64_t>> multiTypeCounts;
    std::vector<int64_t> multiPrices;

private:
    void drawDesktopHUDZones(drovik::Image* dst, const sceneView& s, const hudInputs& in, const hudMetrics& m,
                             bool wavesRemain);
    void drawDesktopTopControlButton(drovik::Image* dst, const sceneView& s, const hudInputs& in,
                                     std::string_view label, std::string_view hint, bool enabled, bool on,
                                     ui::RGBA accent, const UIRect& r);
    void drawDesktopControlButtonMaterial(drovik::Image* dst, const sceneView& s, const hudInputs& in,
                                          std::string_view label, std::string_view second, bool enabled,
                                          bool active, bool topBar, const UIRect& r, ui::RGBA accent);
    void drawWavePreview(drovik::Image* dst, const sceneView& s, const hudInputs& in, const hudMetrics& m);
    // The phone's wave preview, under its wave zone while a tap keeps it open.
    void drawPhoneWavePreview(drovik::Image* dst, const sceneView& s, const hudMetrics& m);
    // The docked panel's chips in its content area, moved by its scroll.
    void drawPhoneUpgradeChips(drovik::Image* dst, const sceneView& s, const hudInputs& in, const hudMetrics& m);
    double drawEconomyScoreLives(drovik::Image* dst, const sceneView& s, const hudInputs& in, const hudMetrics& m);
    double drawTwoSeatEconomyScoreLives(drovik::Image* dst, const sceneView& s, const twoSeatReadouts& seats,
                                        const hudMetrics& m);
    void drawGauntletPlate(drovik::Image* dst, const sceneView& s, const hudInputs& in, const hudMetrics& m,
                           double livesEnd);
    void drawFPS(drovik::Image* dst, const sceneView& s, const hudInputs& in, const hudMetrics& m);
    void drawDesktopFooter(drovik::Image* dst, const sceneView& s, const hudInputs& in, const hudMetrics& m);
    void drawFooterText(drovik::Image* dst, const footerTextLines& l, double x, double y, double w, bool right);
    void drawTowerPanel(drovik::Image* dst, const sceneView& s, const hudInputs& in, const hudMetrics& m);
    void drawTowerGridCell(drovik::Image* dst, const sceneView& s, const hudInputs& in, int64_t index, bool heroCell,
                           const UIRect& r);
    void drawTowerHoverTooltip(drovik::Image* dst, const sceneView& s, const hudMetrics& m, const towerGridLayout& g);
    bool hovered(const hudInputs& in, const UIRect& r) const;
    void drawChip(drovik::Image* dst, const sceneView& s, std::string_view label, ui::RGBA c, bool hovered, double x,
                  double y, double w, double h);
    void drawTowerXPPerkInfoCard(drovik::Image* dst, const sceneView& s, bool hovered, double x, double y, double w,
                                 double h, double bt, double bb, const towerXPPerkCard& card, int lines);
    // The card with the endless growth text added to a level 5 card.
    bool sceneTowerPerkCard(const Tower& t, towerXPPerkCard& card);
    void drawUpgradeProgressTrack(drovik::Image* dst, const sceneView& s, const hudInputs& in, const Tower& t, double x,
                                  double y, double w);
    drovik::ImageView clipView;
    std::vector<UIRect> towerPanelRects;
    towerNameCache names;
    upgradeDeltaMetrics deltaMetrics;
};

}  // namespace hw::gameplay::hud
