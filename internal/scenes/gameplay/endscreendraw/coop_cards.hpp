#pragma once

// The end screen's two co-op cards: the overview tab's context card (the
// operation, the local suite's XP and rank, the medals, both seats' handoffs
// and the persistence line) and the progress tab's Command Suite card.

#include <optional>

#include "fork/drovik/image.hpp"
#include "internal/scenes/gameplay/parts/coop_result_view.hpp"
#include "internal/scenes/gameplay/parts/layout.hpp"

namespace hw::gameplay::endscreen {

// fade: the card's opacity, 0 to 1; time: the scene clock the surfaces animate on.
void drawCoopEndScreenContext(drovik::Image* dst, const coopResultViewModel& v, endScreenRect r, double fade,
                              double time);
void drawCoopProgressionCard(drovik::Image* dst, const std::optional<coopProgressFeedbackView>& f, endScreenRect r,
                             double fade, double time);

}  // namespace hw::gameplay::endscreen
