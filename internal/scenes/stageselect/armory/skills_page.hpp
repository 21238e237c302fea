#pragma once

// The skill tree panel over the TOWERS and HEROES pages: one tower's (or
// hero's) tree, bought and refunded by pointer, keys or pad, with its firing
// modes and the stat preview. The phone draws the same panel as a page of its
// own, over the state kept here.

#include <cstdint>
#include <deque>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "internal/game/layout.hpp"
#include "internal/scenes/stageselect/armory/skills.hpp"

namespace drovik {
class Image;
}

namespace hw::data {
struct TowerDef;
}

namespace hw::stageselect {

class hubServices;

// The panel's state, which the phone's skills page reads and moves as well.
struct skillsPanelState {
    bool shown = false;
    std::string tower;
    std::optional<skillTreeLayout> tree;
    int selectedNode = -1, hoveredNode = -1;
    bool detailOpen = false;
    int selectedPath = 0, selectedTier = 0;
    double scroll = 0;
    uint64_t treeBuilds = 0;  // counts every layout of the tree
};

class skillsPage {
public:
    bool isOpen() const { return st.shown; }
    // The tower whose tree is open (the last one once closed).
    const std::string& tower() const { return st.tower; }
    int selectedNode() const { return st.selectedNode; }
    // The tree as last laid out; null before one was.
    const skillTreeLayout* laidOut() const { return st.tree ? &*st.tree : nullptr; }
    skillsPanelState& state() { return st; }

    // The profile's view of a tree, read again only when the profile changed.
    const towerSkillsView& of(hubServices& hub, std::string_view tower);
    void open(std::string_view tower);
    void close();
    // The tree laid out again when the screen, the UI scale or the panel's
    // form changed since; null while closed.
    const skillTreeLayout* currentTree();
    // 0 locked, 1 unaffordable, 2 affordable, 3 owned.
    int nodeState(hubServices& hub, int node);
    void buyOrRefundSelected(hubServices& hub);
    void moveSelection(int dx, int dy);
    // The current stat line, and the one the skill in view would make when it differs.
    std::pair<std::string, std::string> statsText(hubServices& hub, const data::TowerDef& def);

    // The desktop panel.
    void update(hubServices& hub);
    void draw(drovik::Image* dst, hubServices& hub);

private:
    void cycleFiringMode(hubServices& hub);
    std::span<const std::string> ownedIDs(hubServices& hub, std::string_view tower);
    // The owned skills plus one, in previewIDs.
    std::span<const std::string> ownedWith(hubServices& hub, std::string_view tower, std::string_view extra);
    static game::UIRect backButton(const skillTreeLayout& l);
    // The name a firing mode shows: its first skill's, less a final " Mode".
    static std::string_view modeDisplayName(std::string_view tower, std::string_view mode);

    void drawStatsBar(drovik::Image* dst, hubServices& hub, const skillTreeLayout& l, const data::TowerDef& def);
    void drawCircuitTraces(drovik::Image* dst, hubServices& hub, const skillTreeLayout& l);
    void drawNode(drovik::Image* dst, hubServices& hub, int node, bool selected, bool hovered);
    void drawDetailPopup(drovik::Image* dst, hubServices& hub, const skillTreeLayout& l, const data::TowerDef& def,
                         int node);
    void drawPreviewBar(drovik::Image* dst, hubServices& hub, const skillTreeLayout& l, const data::TowerDef& def);
    double drawStatDiff(drovik::Image* dst, std::string_view label, double x, double y, double size, double before,
                        double after);

    skillsPanelState st;
    std::vector<std::string> previewIDs;
    std::deque<towerSkillsView> views;  // references stay valid as it grows
    std::string textBuf;  // short texts of a frame
};

}  // namespace hw::stageselect
