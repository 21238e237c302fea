#pragma once

// ARIA's text viewport: a fixed box that scrolls or pages a text that may
// not fit, with its wrapped lines cached per box.

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "fork/drovik/image.hpp"
#include "internal/ui/text.hpp"

namespace hw::ui {

struct ARIATextViewportState {
    ARIATextViewportState() = default;
    // A copy keeps the position; its cached lines would point into the
    // original's text, so it starts without a cache.
    ARIATextViewportState(const ARIATextViewportState& o) : ScrollOffset(o.ScrollOffset), Page(o.Page) {}
    ARIATextViewportState& operator=(const ARIATextViewportState& o) {
        ScrollOffset = o.ScrollOffset, Page = o.Page;
        layoutText.clear();
        layoutWidth = layoutSize = layoutScale = 0;
        layoutLines.clear();
        layout = {};
        return *this;
    }

    double ScrollOffset = 0;
    int Page = 0;
    std::string layoutText;
    int layoutWidth = 0, layoutSize = 0, layoutScale = 0;
    std::vector<std::string_view> layoutLines;  // room for 2,048 lines, made on first use
    wrappedTextLayout layout;
};

struct ARIATextStyle {
    RGBA TextColor;    // alpha 0: white
    RGBA AccentColor;  // alpha 0: cyan
    double Size = 0;   // 0 or less: 18
    bool ShowScrollbar = false;
    bool ShowPageIndicator = false;
};

struct ARIATextViewportMetrics {
    int PageCount = 1;
    int Page = 0;
    bool Overflow = false;
    double ContentHeight = 0, ViewportHeight = 0, ScrollOffset = 0, MaxScroll = 0;
};

ARIATextStyle normalizeARIATextStyle(ARIATextStyle s);
ARIATextViewportMetrics MeasureARIATextViewport(std::string_view text, ARIATextViewportState* state, bool paged,
                                                double w, double h, ARIATextStyle style);
ARIATextViewportMetrics DrawARIATextViewport(drovik::Image* dst, std::string_view text, ARIATextViewportState* state,
                                             bool paged, double x, double y, double w, double h, ARIATextStyle style);
bool AdvanceARIATextPage(std::string_view text, ARIATextViewportState* state, double w, double h,
                         ARIATextStyle style);
bool ARIATextHasNextPage(std::string_view text, ARIATextViewportState* state, double w, double h,
                         ARIATextStyle style);
void ScrollARIATextViewport(std::string_view text, ARIATextViewportState* state, double w, double h,
                            ARIATextStyle style, double delta);
double ariaTextPageTextHeight(double h, const ARIATextStyle& style);
FrameText ariaPageIndicatorLabel(int page, int count);

}  // namespace hw::ui
