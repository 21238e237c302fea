#pragma once

// The whole UI toolkit: text, the crisp layer, surfaces, widgets, toasts and
// tooltips, heading text, the spotlight, ARIA's text viewport and carousels.

#include "internal/ui/aria_text.hpp"
#include "internal/ui/carousel.hpp"
#include "internal/ui/crisp.hpp"
#include "internal/ui/spotlight.hpp"
#include "internal/ui/surface.hpp"
#include "internal/ui/text.hpp"
#include "internal/ui/toast.hpp"
#include "internal/ui/vave.hpp"
#include "internal/ui/widgets.hpp"
