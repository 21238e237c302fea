#pragma once

// The phone skills page: one branch of a tower's skill tree as a list, the
// selected skill's detail column, and a cost line with the buy, refund and
// firing-mode buttons. Rectangles are in reference pixels.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "fork/drovik/image.hpp"
#include "internal/game/layout.hpp"

namespace hw::data {
struct SkillDef;
}

namespace hw::stageselect {

struct phoneSkillRow {
    int node = 0;
    game::UIRect rect, title, meta;
    std::string titleText, metaText;
};

struct phoneSkillText {
    game::UIRect rect;
    std::string text;
    double size = 0;
    bool heading = false;
};

struct phoneSkillsLayout {
    game::UIRect panel, back, title, crystals, list, detail, cost, action, mode;
    std::array<game::UIRect, 4> branches{};
    std::vector<phoneSkillRow> rows;
    std::vector<phoneSkillText> texts;
    double unit = 1, titleFont = 18, bodyFont = 15, labelFont = 12, buttonFont = 15, listMax = 0, detailMax = 0;
    std::string actionText, modeText, costText, titleText, crystalText;
    bool actionEnabled = false;
};

// The tree layout counts by identity: its address and the build it came from.
struct phoneSkillsPresentationKey {
    const void* layout = nullptr;
    uint64_t build = 0;
    std::string tower;
    int branch = 0, selected = 0;
    std::string refund, tutorial;
    uint64_t revision = 0;
    bool operator==(const phoneSkillsPresentationKey&) const = default;
};

struct phoneSkillsPresentation {
    bool valid = false;
    phoneSkillsPresentationKey key;
    phoneSkillsLayout layout;
    double listScroll = 0, detailScroll = 0;
};

struct phoneSkillsState {
    int branch = 0;
    int focus = 0;  // 0 the list, 1 the action button, 2 the mode button
    bool scrollPane = false;  // true: the pointer scrolls the detail column
    double detailScroll = 0;
    std::string refundConfirm;
    phoneSkillsPresentation presentation;
};

class hubServices;
class skillsPage;
struct skillTreeLayout;

// The page's own state; the tree, its selection and its purchases are the
// skills panel's.
class phoneSkillsPage {
public:
    explicit phoneSkillsPage(skillsPage& panel) : panel(panel) {}
    // Whether the layout shows this page in place of the skill tree panel.
    static bool active();
    const phoneSkillsState& state() const { return sk; }
    uint64_t builds() const { return buildCount; }

    // The shown branch's layout, rebuilt only when what it shows changed.
    const phoneSkillsLayout* current(hubServices& hub);
    void select(hubServices& hub, int node);
    void activate(hubServices& hub, const phoneSkillsLayout& l);
    // How many upgrades a refund of s removes, and the crystals it returns.
    std::pair<int64_t, int64_t> refundSummary(hubServices& hub, const data::SkillDef& s);
    void update(hubServices& hub);
    void draw(hubServices& hub, drovik::Image* dst);

private:
    phoneSkillsLayout build(hubServices& hub, skillTreeLayout& tree);
    void reveal(hubServices& hub, int node);
    void toggleMode(hubServices& hub, const phoneSkillsLayout& l);
    bool tap(hubServices& hub, const phoneSkillsLayout& l, double x, double y);
    void drawRows(hubServices& hub, drovik::Image* dst, const phoneSkillsLayout& l);

    skillsPage& panel;
    phoneSkillsState sk;
    uint64_t buildCount = 0;
    drovik::ImageView view;
};

// The stat line with its abbreviations spelt out.
std::string phoneSkillStatsLabel(std::string_view text);

}  // namespace hw::stageselect
