#pragma once

// The running half of the phone page engine: the one measured page it keeps
// (built again only when the page's description changed), a frame of the
// page's input that yields at most one action id, and its drawing.

#include <string>
#include <vector>

#include "fork/drovik/image.hpp"
#include "internal/scenes/stageselect/phone/phone_page.hpp"

namespace hw::stageselect {

class hubServices;

class phonePageRunner {
public:
    // One measured page per frame: the result is the runner's own layout,
    // brought to the state's scroll and focus.
    const phonePageLayout& measure(const phonePageSpec& spec, const phonePageState& state);
    // A frame of the page's input on a layout; the action id it chose, empty for none.
    std::string update(hubServices& hub, phonePageState& state, const phonePageLayout& layout);
    void draw(hubServices& hub, drovik::Image* dst, const phonePageLayout& layout);
    // The rows the kept page was measured on were replaced: the next measure builds afresh.
    void invalidate() { valid = false; }

private:
    void remeasure(const phonePageState& state);

    bool valid = false;
    phonePagePresentationKey key;
    phonePageLayout kept;
    std::vector<phonePageFocusTarget> targets;
    drovik::ImageView view;
};

}  // namespace hw::stageselect
