#pragma once

// The desktop STAGES tab's campaign list and the selected level's preview
// pane: the level cards with their launch and difficulty controls, and the
// map a level's routes and cores draw. The list's scroll and selection are
// the hub's, reached through its services.

#include <array>
#include <cstdint>
#include <span>

#include "internal/game/layout.hpp"
#include "internal/scenes/stageselect/palette.hpp"
#include "internal/scenes/stageselect/play/level_rows.hpp"
#include "internal/scenes/stageselect/play/stage_overlays.hpp"

namespace drovik {
class Image;
}

namespace hw::stageselect {

class hubServices;
class stageServices;

class campaignPage {
public:
    // A card's launch buttons and, on an unlocked level, its four difficulty tiers.
    struct cardButtons {
        UIRect start, endless;
        bool hasEndless = false;
        std::array<UIRect, 4> tiers;
        bool hasTiers = false;
    };
    // A desktop card's width for the level's title and wave line.
    static double desktopCardWidth(const levelPresentation& p);
    // The card's width in the list: its own at 100 %; where the text scale
    // grows, every card takes the widest card's, so the column keeps one edge.
    static double listCardWidth(std::span<const levelPresentation> all, const levelPresentation& p);
    static cardButtons buttons(stageServices& stages, const LevelInfo& l, double y);
    // The card's surface and its level icon, which the phone layout's card shares.
    struct cardLook {
        RGBA surface;
        int style = 0;
        RGBA icon, glow;
        double iconSize = 22;
    };
    static cardLook look(const LevelInfo& l, bool selected, bool hovered, double time);
    // viewTop and viewBottom: the list's visible band; a line not whole inside it is not drawn.
    static void drawCard(drovik::Image* dst, hubServices& hub, stageServices& stages, int index, double y,
                         const LevelInfo& l, double viewTop, double viewBottom);
    // locked: drawn disabled whatever the save says (a locked stage's card).
    static void drawDifficultyButton(drovik::Image* dst, hubServices& hub, int tier, const UIRect& r,
                                     int64_t levelID, int64_t chosen, double size, bool locked, bool label);
    // A release over the card of an unlocked level whose top is at cardY:
    // the launch it pressed, else none after choosing any tier the profile opened.
    enum class press { none, start, endless };
    static press release(hubServices& hub, stageServices& stages, const LevelInfo& l, double cardY, double x,
                         double y);

    // The preview pane; levelOneLit: the first visit lights level 1's START.
    static stagePreviewLayout previewLayout(hubServices& hub, stageServices& stages, const LevelInfo& l);
    static void drawPreview(drovik::Image* dst, hubServices& hub, stageServices& stages, const LevelInfo& l,
                            const levelPresentation& p, const stagePreviewLayout& o, bool levelOneLit);
    // A tap on the preview's START or ENDLESS starts the level; true when it did.
    static bool tapPreview(hubServices& hub, stageServices& stages, const LevelInfo& l, double x, double y);

    // A level's routes and cores fitted into a rectangle; and drawn at scale
    // s with the map's corner at (ox, oy), the cores turning at coreSpin
    // on the hub's clock.
    static void drawMiniMap(drovik::Image* dst, const levelPresentation& p, const UIRect& r, double clock);
    static void drawRoutes(drovik::Image* dst, const levelPresentation& p, double ox, double oy, double s,
                           double lineW, double spawnR, double coreR, double coreSpin, double clock);
};

}  // namespace hw::stageselect
