#pragma once

// The OPTIONS pages as drawn and driven: the option cards, the size and
// display lists over them, the progress reset dialog and the remote log
// target dialog. They reach the hub only through its services.

#include <string_view>
#include <utility>
#include <vector>

#include "fork/drovik/image.hpp"
#include "internal/scenes/stageselect/options/options_controls.hpp"
#include "internal/scenes/stageselect/palette.hpp"
#include "internal/scenes/stageselect/options/remotelog.hpp"

namespace hw::stageselect {

class hubServices;

class optionsPage : public optionsControls {
public:
    // Null: the process's own log sink.
    void setLogSink(remoteLogSink* s) { logSink = s; }

    // This tick's input on page `page`; bindings when the key bindings panel
    // is to open.
    optionsRequest update(hubServices& hub, int page);
    void draw(drovik::Image* dst, hubServices& hub, int page);
    // The progress reset dialog: drawn over the whole hub, its input taken
    // before any tab's.
    bool resetConfirmOpen() const { return opts.showResetConfirm; }
    // A drop-down list, the reset dialog or the remote-log editor.
    bool overlayOpen() const { return listOpen() || opts.showResetConfirm || opts.showRemoteLogEditor; }
    void drawResetConfirm(drovik::Image* dst, hubServices& hub);
    bool updateResetConfirmDialog(hubServices& hub);
    // Activates an option; the remote log dialog opens here, the key bindings
    // panel is asked of the caller.
    optionsRequest activateOption(Option o);

private:
    friend struct optionsTestAccess;
    friend struct remoteLogTestAccess;

    std::pair<double, double> desktopColumn(hubServices& hub);
    std::pair<double, double> layout(hubServices& hub, int page);
    std::pair<double, double> descPaneGrowth(hubServices& hub, int page);  // up, down
    void drawCard(drovik::Image* dst, hubServices& hub, Option o, double x, double y, double w, double r, double k);
    void drawHeading(drovik::Image* dst, hubServices& hub, const optionsCategory& c, double x, double y, double w);
    void drawDescPane(drovik::Image* dst, hubServices& hub, Option o, double x, double y, double w, double h);
    void drawDesktop(drovik::Image* dst, hubServices& hub, int page);
    optionsRequest clickDesktop(hubServices& hub, int page, int px, int py);
    // The compact form: one scrolled list over the panel, for tablets and phones.
    static bool compact();
    static double compactRow();
    static double compactContentHeight(int page);
    void drawCompact(drovik::Image* dst, hubServices& hub, int page);
    optionsRequest clickCompact(hubServices& hub, int page, int px, int py);
    optionsRequest clickOption(Option o, int px, double x, double w, double k, optionsVolume* vol);

    // The size and display lists.
    dropdownRect dropdownControlRect(hubServices& hub, int page, Option o);
    void drawResDropdown(drovik::Image* dst, hubServices& hub, int page);
    void drawMonitorDropdown(drovik::Image* dst, hubServices& hub, int page);
    void tapResDropdown(hubServices& hub, int page, double x, double y);
    void tapMonitorDropdown(hubServices& hub, int page, double x, double y);
    void scrollMonitorDropdown(double d);

    // The progress reset dialog.
    void updateResetConfirm(hubServices& hub);
    void confirmProgressReset(hubServices& hub);

    // The remote log target dialog.
    void openRemoteLogEditor();
    void closeRemoteLogEditor();
    void updateRemoteLogEditor(hubServices& hub);
    void applyRemoteLogTarget(std::string_view text);
    void appendRemoteLogRune(char32_t c);
    void deleteRemoteLogRune();
    void tapRemoteLogDialog(int x, int y);
    bool tapRemoteLogKeypad(int x, int y, const remoteLogDialogGeometry& g);
    void drawRemoteLogDialog(drovik::Image* dst, hubServices& hub);
    void drawRemoteLogKeypad(drovik::Image* dst, const remoteLogDialogGeometry& g);
    static void drawRemoteLogButton(drovik::Image* dst, RGBA accent, std::string_view label, const game::UIRect& r,
                                    RGBA text);

    remoteLogSink* logSink = nullptr;
    std::vector<char32_t> typedBuf;
    drovik::ImageView listView;
};

}  // namespace hw::stageselect
