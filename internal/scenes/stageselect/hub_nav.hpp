#pragma once

// Where the hub stands: the page shown with its sub-tab, the group it
// belongs to, the fade of a page just switched to, the cancel a page took
// this tick, and each page's list scroll kept between visits.

#include <unordered_map>
#include <vector>

#include "internal/scenes/stageselect/hub_tabs.hpp"

namespace hw::stageselect {

class hubNav {
public:
    hubNav() { saved.reserve(32); }

    Tab tab() const { return active; }
    // The STAGES and the OPTIONS page's sub-tab.
    int stagesSub() const { return stagesPage; }
    int optionsSub() const { return optionsPage; }
    // The group of the page shown (EVOLUTION is ARSENAL's), and the page's entry in it.
    TabGroup group() const;
    int entryIndex() const;
    // The groups the sidebar offers (credits: CREDITS is open), and the one
    // step away from current among them.
    static std::vector<TabGroup> groups(bool credits);
    static TabGroup cycle(TabGroup current, int step, bool credits);

    // What a switch changed: nothing (the page already shows), the sub-tab
    // of the page shown, or the page.
    enum class moved { none, sub, page };
    // Shows tab (sub: its sub-tab, -1 for none), keeping the scroll offset of
    // the page left.
    moved select(Tab tab, int sub, double offset);
    // Shows tab at once, as a shortcut or a page giving way does.
    void jump(Tab tab) { active = tab; }
    // A page's key for its kept scroll, and the scroll kept under it.
    static int keyOf(Tab tab, int sub);
    int key() const;
    void saveScroll(double offset) { saved[key()] = offset; }
    double savedScroll(int key) const;

    // The page's fade-in: 0 just switched, 1 settled.
    double fade() const { return fadeIn; }
    void restartFade() { fadeIn = 0; }
    void settleFade() { fadeIn = 1; }
    // One tick's step of the fade, a quarter second in all.
    void stepFade();

    // Whether a page answered this tick's cancel, so the hub does not go back on it.
    bool cancelClaimed() const { return cancelTaken; }
    void claimCancel() { cancelTaken = true; }
    void newTick() { cancelTaken = false; }

private:
    friend struct hubTestAccess;
    friend struct lobbyTabAccess;
    friend struct optionsTestAccess;
    friend struct codexTestAccess;
    Tab active = TabStages;
    int stagesPage = 0, optionsPage = 0;
    double fadeIn = 1;
    bool cancelTaken = false;
    std::unordered_map<int, double> saved;  // by page key
};

}  // namespace hw::stageselect
