#include "internal/scenes/stageselect/internal.hpp"

namespace hw::stageselect {

// The hub's screen as the development server reads it. The group row is a
// row of tabs along the top, as the agents address it, not the sidebar as
// drawn.
game::MCPUIState Scene::MCPUIState() {
    double W = screenW(), H = screenH();
    game::MCPUIState s;
    s.Scene = "stage_select";
    TabGroup active = activeGroup();
    const auto& g = tabGroups()[size_t(active)];
    s.View = g.name;
    s.Focus = g.name;
    auto groupsShown = availableGroups();
    for (size_t i = 0; i < groupsShown.size(); ++i) {
        TabGroup id = groupsShown[i];
        s.Items.push_back({tabGroups()[size_t(id)].name, "group_tab", (150.0 * double(i) + 50) / W, 50 / H, 140 / W,
                           35 / H, id == active});
    }
    if (g.entries.size() > 1) {
        double slot = (W - 100) / double(g.entries.size());
        for (size_t i = 0; i < g.entries.size(); ++i) {
            const auto& e = g.entries[i];
            bool focused = e.tab == activeTab && (e.tab == TabStages   ? e.sub == stagesSubTab
                                                  : e.tab == TabOptions ? e.sub == optionsSubTab
                                                                        : true);
            if (focused) {
                s.View = std::string(g.name) + "/" + e.label;
                s.Focus = e.label;
            }
            s.Items.push_back({e.label, "sub_tab", (slot * double(i) + 50) / W, contentTop / H, slot / W,
                               (stageSelectUsesPhoneLayout() ? 48 : 35) / H, focused});
        }
    }
    s.Hint = "tab cycles groups, q/e cycle sub-tabs, arrows + enter drive tab content (grids/rows); use screenshot "
             "for content cards";
    return s;
}

}  // namespace hw::stageselect
