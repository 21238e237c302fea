#pragma once

// The GLOSSARY's section pages: a scrollable grid of item cards beside (or
// above) a detail pane for the selected item. The glossary's landing grid and
// the phone's codex form of a section are the hub's.

#include <string>
#include <string_view>

#include "fork/drovik/image.hpp"
#include "internal/game/layout.hpp"
#include "internal/scenes/stageselect/codex/glossary.hpp"

namespace hw::stageselect {

class hubServices;

class glossaryPage {
public:
    // The section pages' one layout, in the phone's form or the desktop's.
    static glossaryCardLayout layout(hubServices& hub);
    // Whether an enemy shows as itself: met in battle, or shown from the start.
    static bool enemyRevealed(hubServices& hub, std::string_view id);
    // Whether a corruption, by name, has struck the player's towers.
    static bool corruptionSeen(hubServices& hub, std::string_view name);

    int section() const { return st.glossarySection; }
    int selectedSynergy() const { return st.selectedGlossarySynergy; }
    // Into a section from the landing grid: both panes back at their tops.
    void openSection(int section);
    // Opened afresh: every section's first item, the cards at their top.
    void opened() {
        st.selectedEnemy = st.selectedGlossaryTower = st.selectedGlossaryCorruption = st.selectedGlossarySynergy = 0;
        st.glossaryScrollOffset = 0;
    }
    // The phone codex's pick of an item of the open section.
    void selectItem(int index);

    void update(hubServices& hub);
    void draw(drovik::Image* dst, hubServices& hub);

private:
    using cardPainter = void (glossaryPage::*)(drovik::Image*, hubServices&, int, const game::UIRect&);
    using detailPainter = void (glossaryPage::*)(drovik::Image*, hubServices&, double x, double w, double y, double h,
                                                 double L);

    int itemCount() const;
    int* selection();
    void clampSelection();
    void scrollCardToIndex(int columns, int index, int items, const glossaryCardLayout& l);
    void updateCards(hubServices& hub, int items, int& selection);
    void drawCardPage(drovik::Image* dst, hubServices& hub, int items, cardPainter card, detailPainter detail,
                      double L);
    // A hidden item's detail: its grey art, "???" and the hint; the content's end.
    double drawHiddenDetail(drovik::Image* dst, double time, int shape, std::string_view hint, double x, double w,
                            double y, double h, double top, double NH);

    void drawEnemyCard(drovik::Image* dst, hubServices& hub, int index, const game::UIRect& r);
    void drawEnemyDetail(drovik::Image* dst, hubServices& hub, double x, double w, double y, double h, double L);

    void drawTowerCard(drovik::Image* dst, hubServices& hub, int index, const game::UIRect& r);
    void layoutTowerDetail(const data::TowerDef& d, double x, double w, double L);
    void drawTowerDetail(drovik::Image* dst, hubServices& hub, double x, double w, double y, double h, double L);

    void drawCorruptionCard(drovik::Image* dst, hubServices& hub, int index, const game::UIRect& r);
    void drawSelectedCorruptionDetail(drovik::Image* dst, hubServices& hub, double x, double w, double y, double h,
                                      double L);
    void drawCorruptionDetail(drovik::Image* dst, hubServices& hub, int row, double x, double w, double y, double h,
                              double L);

    void drawSynergyContent(drovik::Image* dst, hubServices& hub, double L);
    void drawSynergyCardAt(drovik::Image* dst, hubServices& hub, int index, const game::UIRect& r);
    void drawSynergyCard(drovik::Image* dst, hubServices& hub, const data::SynergyDef& s, int index, double x,
                         double y, double w, double h);
    void drawSynergyDetail(drovik::Image* dst, hubServices& hub, double x, double w, double y, double visibleH,
                           double L);
    double drawSynergyDetailTowerIcons(drovik::Image* dst, double time, const data::SynergyDef& s, bool locked,
                                       double paneTop, double visibleH, double x, double y, double w);

    glossaryTabState st;
    wrapScratch wrap;
    drovik::ImageView gridView;  // the card grid, cut at its pane
    glossaryTowerDetailLines towerLines;
    std::string statBuf[3];  // a card's or detail's stat texts

    friend struct hubTestAccess;
};

}  // namespace hw::stageselect
