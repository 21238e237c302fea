#pragma once

// The hub's pages of nothing but text: CREDITS, and the page of a tab this
// build has no page for. They take only the sidebar's clicks.

#include <string_view>

#include "internal/draw/primitives.hpp"

namespace drovik {
class Image;
}

namespace hw::stageselect {

class hubServices;

struct textPages {
    // A tick of a text page: a click goes to the sidebar.
    static void update(hubServices& hub);
    // A tick of CREDITS, whose opening counts its track as heard.
    static void updateCredits(hubServices& hub);
    static void drawCredits(drovik::Image* dst, hubServices& hub);
    // The page says it is not in this build under the entry's label; the
    // sidebar and BACK stay live around it.
    static void drawPlaceholder(drovik::Image* dst, hubServices& hub, std::string_view label, shapes::RGBA accent);
};

}  // namespace hw::stageselect
