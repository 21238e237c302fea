#pragma once

// The marks that tell the player which key or button to press, drawn for the
// current input source (keyboard, Xbox-style pad, PlayStation pad, touch),
// and the YES / NO buttons of confirmation dialogs.

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "fork/drovik/image.hpp"
#include "internal/input/actions.hpp"
#include "internal/ui/vave2/rgba.hpp"

namespace hw::input {
class Gamepad;
}

namespace hw::prompts {

using hw::ui::RGBA;
using input::ControllerFamily;

using Action = int;
inline constexpr Action ActionConfirm = 0, ActionCancel = 1, ActionBack = 2, ActionBegin = 3, ActionContinue = 4,
                        ActionInventory = 5, ActionReprise = 6, ActionRetry = 7, ActionNext = 8, ActionPause = 9,
                        ActionSpace = 10, ActionTab = 11, ActionAria1 = 12, ActionAria2 = 13, ActionAria3 = 14,
                        ActionAria4 = 15, ActionUp = 16, ActionDown = 17, ActionLeft = 18, ActionRight = 19,
                        ActionSelect = 20, ActionYes = 21, ActionNo = 22;

using Source = int;
inline constexpr Source SourceKeyboard = 0, SourceGamepad = 1, SourceTouch = 2;

using ConfirmationChoice = uint8_t;
inline constexpr ConfirmationChoice ConfirmationNo = 0, ConfirmationYes = 1;

void InitIcons();
// The icon image by name (without ".png"), or nullptr.
drovik::Image* iconByName(std::string_view name);
std::string_view iconNameFor(Action a, Source s, ControllerFamily f);
std::string_view textFallback(Action a, Source s, ControllerFamily f);
// How tall the letters a key or button icon carries stand per unit of its
// side; 0 for an icon whose letters are not known.
double CapLetterHeight(std::string_view icon);

Source SourceFromGamepad(const input::Gamepad* pad);
// The keycap an action shows for the source in use: the pad's label of its
// button, or its first key's name in capitals; empty when it has none.
std::string ActionKeycap(const input::Actions& actions, input::GameAction a, Source s, ControllerFamily f);
std::pair<Source, ControllerFamily> SourceFamily(const input::Gamepad* pad);

// How much larger than a one-letter key's an action's icon must stand for the
// shortest letters its keyboard and pad icons carry to stand as tall: 1 where
// they are one letter's height or the icons carry none (ESC's three letters
// stand three quarters of an R's).
double CapLetterLift(Action a);
// Whether DrawPrompt sets a cap's letters as text at the readable floor, asked
// of the cap as it stands at 100 % at this size: such letters grow with the UI
// scale as text, and need no lift.
bool CapLettersSetAsText(Action a, Source s, ControllerFamily f, double size);

// The width DrawPrompt's cap takes at size: size, or wider where the icon's
// letters would stand under the window's readable floor and are set as text
// at it on a cap of the same height.
double PromptWidth(Action a, Source s, ControllerFamily f, double size);

// DrawPrompt and DrawReadablePromptWithAlpha keep the cap's letters at the
// window's readable floor (PromptWidth wide); DrawPromptWithAlpha draws the
// icon at the side given, for a caller that sizes its cap to the floor itself.
// Each returns the width drawn.
double DrawPrompt(drovik::Image* dst, Action a, Source s, ControllerFamily f, double x, double y, double size);
double DrawReadablePromptWithAlpha(drovik::Image* dst, Action a, Source s, ControllerFamily f, double x, double y,
                                   double size, double alpha);
double DrawPromptWithAlpha(drovik::Image* dst, Action a, Source s, ControllerFamily f, double x, double y,
                           double size, double alpha);
double DrawInline(drovik::Image* dst, Action a, std::string_view label, Source s, ControllerFamily f, double x,
                  double y, double size, RGBA labelColor);
double InlineWidth(Action a, std::string_view label, Source s, ControllerFamily f, double size);
// The height DrawInline's line takes at size: its key cap grows with the UI
// scale as the label beside it does, about the middle of the line it is
// given, so a caller keeps its neighbours clear of the grown cap.
double InlineHeight(double size);

Action ConfirmationAction(ConfirmationChoice c);
// The glyph a confirmation button shows, and whether it shows one.
std::pair<Action, bool> confirmationPromptAction(ConfirmationChoice c, Source s, bool focused);
void DrawConfirmationButton(drovik::Image* dst, ConfirmationChoice choice, Source s, ControllerFamily f, double x,
                            double y, double w, double h, RGBA face, uint8_t state, RGBA accent, RGBA labelColor,
                            bool focused);

}  // namespace hw::prompts
