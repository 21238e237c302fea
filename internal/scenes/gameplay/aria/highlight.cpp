/*
 * Builds the guided highlights of the tower showcase, the missile tutorial, the step tutorial and
 * the ability training: rectangles to point at, a hint, a caption and dimming flags. Each builder
 * resets the caller's guidedHighlight, returns false with show still false when it has nothing to
 * point out or an overlay is open, and otherwise fills it and returns true. The step tutorial
 * takes its words from tutorialHintText, and an empty hint suppresses its highlight. Wording
 * depends on tutorialHintDevice, which reads the pad cursor, the screen class and the
 * keyboardHints flag that updateTouchHintSource maintains.
 */
#include "internal/scenes/gameplay/aria/highlight.hpp"

#include <algorithm>

#include "internal/data/towers.hpp"
#include "internal/scenes/gameplay/aria/aria.hpp"
#include "internal/scenes/gameplay/aria/highlight_layout.hpp"
#include "internal/scenes/gameplay/aria/missile_tutorial.hpp"
#include "internal/scenes/gameplay/aria/training.hpp"
#include "internal/scenes/gameplay/aria/room.hpp"
#include "internal/scenes/gameplay/world/world.hpp"
#include "internal/scenes/gameplay/waves/director.hpp"
#include "internal/scenes/gameplay/parts/host_services.hpp"
#include "internal/scenes/gameplay/parts/presentation.hpp"
#include "internal/scenes/gameplay/parts/input_state.hpp"
#include "internal/scenes/gameplay/towers/tower.hpp"

namespace hw::gameplay {

namespace {

constexpr std::array<uint8_t, 4> ariaHighlightCyan{0, 255, 255, 255};

std::array<uint8_t, 4> colorOf(const data::Color& c) { return {c.R, c.G, c.B, c.A}; }

// The size argument is half the side: a centre at x = 100 with half = 40 gives X = 60 and W = 80.
// The pulse argument is stored inverted, because the rectangle carries a flag for having no pulse
// circle.
guidedRect ariaHighlightSquare(double cx, double cy, double half, std::array<uint8_t, 4> border, bool pulse = true) {
    guidedRect r;
    r.X = cx - half, r.Y = cy - half, r.W = r.H = 2 * half;
    r.Border = border;
    r.NoPulseCircle = !pulse;
    return r;
}

// Takes the rectangle by value, so setting the flag leaves the caller's HUD layout untouched.
guidedRect withPulse(guidedRect r, bool pulse) {
    r.NoPulseCircle = !pulse;
    return r;
}


bool overlayShown(ariaRoomView s) { return s.run().aria.overlayActive; }

// True while there is something the player must be able to see. Enemies marked Dead may still be
// in the list and are skipped, and a wave counts as live through either its active flag or a
// nonzero activeCount, even with no living enemy on the field.
bool anyLiveEnemyOrWave(ariaRoomView s) {
    for (const Enemy* e : s.world().enemies)
        if (!e->Dead) return true;
    return s.waves().waveMgr.isActive || s.waves().waveMgr.activeCount > 0;
}

// Adds one square per tower whose definition is found. The margin of 15 goes on each side, so a
// Size of 20 gives a half side of 35 and a square 70 wide.
void towerSquares(ariaRoomView s, guidedHighlight& out, bool ownColour) {
    for (const Tower* t : s.world().towers) {
        const data::TowerDef* d = towerDef(t);
        if (d == nullptr) continue;
        out.rects.push_back(ariaHighlightSquare(t->Pos.X, t->Pos.Y, d->Size + 15, ownColour ? colorOf(d->Color) : ariaHighlightCyan));
    }
}


}  // namespace

// The caller reuses the same object, so every builder starts here; otherwise rectangles or text
// from another guide would remain. captionColor and captionSize are not reset, so code that sets a
// caption has to set both with it.
void beginHighlight(guidedHighlight& out) {
    out.show = false;
    out.rects.clear();
    out.text.clear();
    out.caption.clear();
    out.subCaption.clear();
    out.emotion = 1;
    out.noDim = false;
    out.avoidTop = false;
    out.framesOnly = false;
}

namespace {

// Button names are an optional interface of the input view. The cast yields null both when there
// is no input view and when the view does not offer names, so callers need just one check.
padButtonNames* namesOf(ariaRoomView s) { return dynamic_cast<padButtonNames*>(s.host().input); }

std::string_view padLabelOf(ariaRoomView s, std::string_view action) {
    padButtonNames* names = namesOf(s);
    return names != nullptr ? names->PadButtonLabel(action) : std::string_view();
}

// Brackets go around a real label only: "LB" becomes "[LB]". The fallback is appended as it stands
// and has to carry its own brackets, as in "[CONFIRM]".
void appendBracketed(std::string& out, std::string_view label, std::string_view fallback) {
    if (label.empty()) {
        out += fallback;
        return;
    }
    out += '[';
    out += label;
    out += ']';
}

}  // namespace

// Adds no brackets, unlike appendPadLabel, so the caller writes them around the call if it wants
// them. Returns out to allow chaining.
std::string& appendGamepadActionLabel(ariaRoomView s, std::string& out, std::string_view action,
                                      std::string_view fallback) {
    const std::string_view label = padLabelOf(s, action);
    out += label.empty() ? fallback : label;
    return out;
}

void appendPadLabel(ariaRoomView s, std::string& out, std::string_view action, std::string_view fallback) {
    appendBracketed(out, padLabelOf(s, action), fallback);
}

// Works like appendPadLabel, but asks for the keyboard binding of the action instead of the pad
// button.
void appendKeyLabel(ariaRoomView s, std::string& out, std::string_view action, std::string_view fallback) {
    padButtonNames* names = namesOf(s);
    appendBracketed(out, names != nullptr ? names->ActionKeyLabel(action) : std::string_view(), fallback);
}

bool gamepadCursorInUse(ariaRoomView s) {
    InputView* in = s.host().input;
    return in != nullptr && in->VirtualCursorActive();
}

// An active pad cursor wins over everything else. Without it, screen classes 1 and 2 mean touch
// unless keyboardHints is set, and any other class means mouse. A class 2 screen therefore reads
// as gamepad, touch or mouse depending on these two inputs.
hintDevice tutorialHintDevice(ariaRoomView s) {
    if (gamepadCursorInUse(s)) return hintDevice::gamepad;
    const int64_t cls = s.host().screenClass;
    if ((cls == 1 || cls == 2) && !s.presentation().pause.keyboardHints) return hintDevice::touch;
    return hintDevice::mouse;
}

// Remembers whether the player last used keys and mouse or touch. When nothing happened, or there
// is no input view, the flag keeps its value, so the wording does not flip back between two
// inputs.
void updateTouchHintSource(ariaRoom s) {
    InputView* in = s.host().input;
    if (in == nullptr) return;
    bool& keys = s.presentation().pause.keyboardHints;
    auto* activity = dynamic_cast<keyActivity*>(in);
    // The key report is optional, so a view without keyActivity can still set the flag through
    // either mouse button.
    if ((activity != nullptr && activity->AnyKeyJustPressed()) || in->MouseJustPressed() || in->RightMouseJustPressed())
        keys = true;
    // Tested last on purpose: when a touch and a press arrive in the same update, touch wins.
    // Swapping the two steps would show mouse wording to a player with a finger on the screen.
    if (in->TouchCount() > 0) keys = false;
}

// Replaces out with the hint for the current step. An empty result means there is no hint, and
// tutorialHighlight then draws nothing.
void tutorialHintText(ariaRoomView s, std::string& out) {
    out.clear();
    const tutorialState& t = s.run().tutorial;
    // While a step is pending in the tutorial mode, the hint stays blank. The mode test limits
    // this to that mode, so pendingStep has no effect in others.
    if (s.world().gameMode == ModeTutorial && t.pendingStep != 0) return;
    // Hints exist for steps 2 to 13 only.
    if (t.step < 2 || t.step >= 14) return;
    const hintDevice dev = tutorialHintDevice(s);
    // A step opens with a short goal and switches to the full instruction for the device once
    // stepElapsed reaches 7. In step 3, for example, 6.9 gives "Place near the marker" and 7 gives
    // the text about the pulsing circle.
    const bool shortForm = t.stepElapsed < 7;
    const selectionState& sel = s.inputView().sel;
    // Picks the text for the device: touch, gamepad (with a label to append), mouse.
    auto pick = [&](std::string_view shortText, std::string_view touch, std::string_view pad, std::string_view padAction,
                    std::string_view mouse) {
        if (shortForm) {
            out = shortText;
            return;
        }
        switch (dev) {
            case hintDevice::touch: out = touch; break;
            case hintDevice::gamepad:
                out = pad;
                // The label looked up is that of "confirm"; padAction supplies only the fallback,
                // brackets included. An empty padAction means the pad text is complete as it
                // stands.
                if (!padAction.empty()) appendPadLabel(s, out, "confirm", padAction);
                break;
            case hintDevice::mouse: out = mouse; break;
        }
    };
    switch (t.step) {
        case 2:
            pick("Select Pulse Emitter. Credits buy towers for this stage.", "Tap the Pulse Emitter in the tower panel",
                 "Move the cursor to the Pulse Emitter and press ", "[CONFIRM]",
                 "Press [1] or click Pulse Emitter in the tower panel");
            return;
        case 3:
            pick("Place near the marker", "Tap near the pulsing circle to place your tower",
                 "Move the cursor near the pulsing circle and press ", "[CONFIRM]",
                 "Click near the pulsing circle to place your tower");
            return;
        case 4: out = "Watch the lane"; return;
        // This step has three stages: open the wave info, read it, then continue. It keeps its
        // short text until stepElapsed reaches 11 instead of 7, so at 8 the player still sees
        // "Inspect wave info".
        case 5:
            if (!t.waveInfoSeen) {
                if (t.stepElapsed < 11) {
                    out = "Inspect wave info";
                    return;
                }
                out = dev == hintDevice::touch     ? "Tap the wave info in the top bar to inspect current and next waves"
                      : dev == hintDevice::gamepad ? "Move the cursor over the wave info in the top bar to inspect current "
                                                     "and next waves"
                                                   : "Hover the wave info in the top bar to inspect current and next waves";
                return;
            }
            // Once the info has been seen, the prompt to continue is held back until the timer
            // reaches 2.5.
            if (t.timer < 2.5) {
                out = "Read the next wave";
                return;
            }
            out = dev == hintDevice::touch ? "Tap to continue" : "Click or press confirm to continue";
            return;
        case 6:
            pick("Select your tower", "Tap on your placed tower to select it", "Move the cursor to your placed tower and press ",
                 "[CONFIRM]", "Click on your placed tower to select it");
            return;
        case 7:
            // Both conditions are needed for the upgrade hint. If the player closes the panel or
            // loses the selection, the hint goes back to selecting the tower.
            if (sel.showingUpgradeUI && bool(sel.placed)) {
                // The pad label sits in the middle of this sentence, while pick can append one
                // only at the end, so the long pad form is built here. The pick call below is then
                // reached on a pad only with the short form, and its pad text goes unused.
                if (!shortForm && dev == hintDevice::gamepad) {
                    out = "Press ";
                    appendPadLabel(s, out, "upgrade", "[UPGRADE]");
                    out += " to upgrade";
                    return;
                }
                pick("Upgrade the tower", "Tap UPGRADE to improve your tower", "", "", "Press [U] or click UPGRADE");
                return;
            }
            pick("Select your tower", "Tap your tower to open upgrades", "Move the cursor to your tower and press ",
                 "[CONFIRM]", "Click your tower to open upgrades");
            return;
        case 8:
            // After the showcase no tower type may be chosen yet, and then the hint asks for that
            // before it asks for a placement.
            if (t.postShowcase && sel.tower.empty()) {
                pick("Select a tower", "Tap a tower in the panel to select it", "Select a tower from the panel", "",
                     "Select a tower from the panel");
                return;
            }
            pick("Place a second tower", "Tap near the path to place another tower",
                 "Move the cursor near the path and press ", "[CONFIRM]", "Click near the path to place another tower");
            return;
        case 9:
            // Group selection needs a tower to practise with first. This detour ignores the device
            // and the short form; it depends only on whether "pulse" is the type now chosen for
            // placement.
            if (tutorialNeedsControllerPracticeTower(s)) {
                out = sel.tower == "pulse"
                          ? "Place another Pulse Emitter near the path, then select both with SELECT SAME TYPE"
                          : "Select Pulse Emitter from the tower panel to practice group control";
                return;
            }
            if (!shortForm && dev == hintDevice::gamepad) {
                out = "Select one tower, then press ";
                appendPadLabel(s, out, "select_same", "[SELECT SAME TYPE]");
                out += " to select both";
                return;
            }
            pick("Select both towers", "Drag across both towers to select them", "", "", "Click and drag around both towers");
            return;
        case 10:
            if (!shortForm && dev == hintDevice::gamepad) {
                out = "Press ";
                appendPadLabel(s, out, "upgrade", "[UPGRADE]");
                out += " to upgrade both towers";
                return;
            }
            pick("Upgrade both towers", "Tap UPGRADE ALL to upgrade both towers", "", "", "Press [U] or click UPGRADE ALL");
            return;
        case 11:
            if (!shortForm && dev == hintDevice::gamepad) {
                out = "Press ";
                appendPadLabel(s, out, "start_wave", "[WAVE]");
                out += " to summon the next wave early";
                return;
            }
            pick("Call the next wave", "Tap the WAVE button to summon the next wave early", "", "",
                 "Click WAVE or press [SPACE]");
            return;
        case 12:
            pick("Enable AUTO", "Tap AUTO to send waves when ready", "Move the cursor to AUTO and press ", "[CONFIRM]",
                 "Click AUTO to keep waves coming");
            return;
        case 13:
            // Two actions need two labels, so each is looked up on its own, and one may show its
            // fallback while the other shows a real button.
            if (!shortForm && dev == hintDevice::gamepad) {
                out = "Press ";
                appendPadLabel(s, out, "speed_up", "[SPEED UP]");
                out += " or ";
                appendPadLabel(s, out, "speed_down", "[SPEED DOWN]");
                out += " to change game speed";
                return;
            }
            pick("Change speed", "Tap the speed button to change game speed", "", "", "Click + or - to change game speed");
            return;
        default: return;
    }
}

// Marks the towers on show and adds the showcase text. It produces a highlight in steps 3 and 4
// only, and only when the showcase has a definition.
bool towerShowcaseHighlight(ariaRoomView s, guidedHighlight& out) {
    beginHighlight(out);
    const towerShowcaseState& ts = s.run().towerShowcase;
    const data::TowerShowcaseDef* D = ts.def();
    if (ts.step == 0 || D == nullptr || overlayShown(s) || (ts.step != 3 && ts.step != 4)) return false;
    for (const Tower* t : ts.towers) {
        const data::TowerDef* d = towerDef(t);
        if (d == nullptr) continue;
        // The margin of 12 is added to twice the tower's Size, and the result is still a half
        // side: a Size of 20 gives 52, so the square is 104 wide. Its border is switched off,
        // while the pulse circle stays enabled.
        guidedRect r = ariaHighlightSquare(t->Pos.X, t->Pos.Y, 2 * d->Size + 12, colorOf(d->Color));
        r.NoBorderRect = true;
        out.rects.push_back(r);
    }
    // Phase 0 shows the introduction and phase 2 the tip, each with its own emotion. Every other
    // phase shows the play hint with emotion 1.
    if (ts.textPhase == 0) {
        out.text = D->IntroText;
        out.emotion = int64_t(D->IntroEmotion);
    } else if (ts.textPhase == 2) {
        out.text = D->TipText;
        out.emotion = int64_t(D->TipEmotion);
    } else {
        out.text = D->PlayHint;
        out.emotion = 1;
    }
    out.noDim = true;
    // The two flags are opposites here: text asks for the top to be kept clear, and without text
    // just the frames are wanted.
    out.avoidTop = !out.text.empty();
    out.framesOnly = out.text.empty();
    // The caption is optional. If the tower id is not found, the highlight is still shown without
    // a name.
    if (const data::TowerDef* d = data::GetTower(D->TowerID)) {
        out.caption = d->Name;
        out.captionColor = {d->Color.R, d->Color.G, d->Color.B, 255};
        out.captionSize = 18;
    }
    out.show = true;
    return true;
}

bool missileTutorialHighlight(ariaRoomView s, guidedHighlight& out) {
    beginHighlight(out);
    const missileTutorialState& m = s.run().missileTutorial;
    if (!m.active || m.step != 1 || overlayShown(s)) return false;
    // Finds the first position not yet filled and stops there: with the first of three placed,
    // next is 1. It stays at -1 when all are filled, and then there is nothing to highlight.
    int64_t next = -1;
    for (int64_t i = 0; i < m.numPositions && next < 0; ++i)
        if (!m.placed[size_t(i)]) next = i;
    if (next < 0) return false;
    const data::TowerDef* d = data::GetTower("missile");
    const geom::Vec2 p = m.positions[size_t(next)];
    out.rects.push_back(ariaHighlightSquare(p.X, p.Y, 35, d != nullptr ? colorOf(d->Color) : ariaHighlightCyan));
    missileTutorialPanelText(m, out.text);
    out.emotion = 16;
    // Dimming is dropped while a wave runs or an enemy lives, so the fight stays visible.
    out.noDim = anyLiveEnemyOrWave(s);
    out.show = true;
    return true;
}

// The ability lesson is left out because trainingAbilityHighlight covers it. The rectangles come
// from the HUD layout in hud or from tower positions, chosen to match the branch that
// tutorialHintText took for the same step.
bool tutorialHighlight(ariaRoomView s, const tutorialHudRects& hud, guidedHighlight& out) {
    beginHighlight(out);
    const tutorialState& t = s.run().tutorial;
    if (trainingLessonKindIs(s, "ability") || s.world().gameMode != ModeTutorial || t.step == 0 ||
        t.step == 15 || overlayShown(s))
        return false;
    tutorialHintText(s, out.text);
    // Also covers the steps without words, such as 1 and 14, and a pending step, so no frame
    // appears without an instruction.
    if (out.text.empty()) return false;
    const selectionState& sel = s.inputView().sel;
    const guidedArea area = guidedGameArea(guidedMetrics(s));
    guidedRect game;
    game.X = area.X, game.Y = area.Y, game.W = area.W, game.H = area.H;
    game.NoPulseCircle = true;
    // A control that is not on screen has no rectangle and is skipped; the hint text is still
    // shown.
    auto addOpt = [&](const std::optional<guidedRect>& r, bool pulse) {
        if (r) out.rects.push_back(withPulse(*r, pulse));
    };
    switch (t.step) {
        case 2: addOpt(hud.towerPanel, true); break;
        case 3: out.rects.push_back(ariaHighlightSquare(t.targetPos.X, t.targetPos.Y, 40, ariaHighlightCyan)); break;
        case 4: towerSquares(s, out, true); break;
        case 5:
            // Once the preview is open the frame moves from the top bar's wave data to the preview
            // itself.
            if (hud.waveInfoVisible) {
                addOpt(hud.wavePreviewTip, false);
            } else {
                addOpt(hud.waveTelemetry, false);
            }
            break;
        case 6: towerSquares(s, out, false); break;
        case 7:
            // Repeats the hint's conditions and also needs the button's rectangle. Without it the
            // frames fall back to the towers.
            if (sel.showingUpgradeUI && bool(sel.placed) && hud.upgradeButton) {
                addOpt(hud.upgradeButton, false);
            } else {
                towerSquares(s, out, false);
            }
            break;
        case 8:
            if (t.postShowcase && sel.tower.empty()) {
                addOpt(hud.towerPanel, false);
            } else {
                // The second tower may go anywhere near the path, so the whole game area is
                // framed, without a pulse circle.
                out.rects.push_back(game);
            }
            break;
        case 9:
            if (tutorialNeedsControllerPracticeTower(s)) {
                if (sel.tower == "pulse") {
                    out.rects.push_back(game);
                } else {
                    addOpt(hud.towerPanel, true);
                }
            } else {
                towerSquares(s, out, false);
            }
            break;
        case 10:
            // Needs at least two selected towers. With fewer, the step adds no rectangle and the
            // text stands alone.
            if (sel.showingUpgradeUI && sel.towers.size() >= 2) addOpt(hud.upgradeAll, false);
            break;
        case 11:
            if (hud.waveButton) {
                addOpt(hud.waveButton, false);
            } else {
                // Used when the layout supplies no wave button: a fixed strip along the top edge
                // from x = 305 to 655, 60 high.
                guidedRect r;
                r.X = 305, r.Y = 0, r.W = 350, r.H = 60;
                out.rects.push_back(withPulse(r, false));
            }
            break;
        case 12: addOpt(hud.autoButton, false); break;
        case 13:
            // The two speed buttons are framed separately only if both are present; otherwise one
            // rectangle covers the speed area.
            if (hud.speedSlower && hud.speedFaster) {
                addOpt(hud.speedSlower, false);
                addOpt(hud.speedFaster, false);
            } else {
                addOpt(hud.speedArea, false);
            }
            break;
        default: break;
    }
    if (t.step == 4) {
        // Frames alone, no dimming: the hint stands under the top bar.
        out.caption.assign(out.text);
        out.text.clear();
        out.captionColor = {0, 255, 255, 220};
        out.captionSize = 16;
        out.noDim = true;
        out.framesOnly = true;
        out.show = true;
        return true;
    }
    // In these steps the player works among the towers, so dimming is lifted when enemies or a
    // wave are live. The remaining steps leave noDim false and dim even then.
    const bool liveDim = t.step == 3 || t.step == 6 || t.step == 7 || t.step == 8 || t.step == 9;
    out.noDim = liveDim && anyLiveEnemyOrWave(s);
    out.emotion = 1;
    out.show = true;
    return true;
}

// The checks run from the furthest progress back to the start: boost seen, boost running, aiming,
// then choosing the ability. Order matters, since a later state has to win over an aiming flag
// that is still set.
bool trainingAbilityHighlight(ariaRoomView s, const tutorialHudRects& hud, guidedHighlight& out) {
    beginHighlight(out);
    const trainingState& tr = s.run().training;
    if (!trainingLessonKindIs(s, "ability") || tr.complete || overlayShown(s)) return false;
    const ariaState& a = s.run().aria;
    const bool pad = tutorialHintDevice(s) == hintDevice::gamepad;
    // The lesson uses the first deck slot, so aiming with any other slot does not count.
    const bool aiming = a.targetingSlot == 0;
    bool chosen = false;
    if (tr.boostObserved) {
        out.text = "Boost applied: +30% damage and +20% fire rate for six seconds.";
    } else if (tr.boostActive) {
        out.text = "Watch the Pulse fire inside the boost.";
    } else if (aiming) {
        out.text = "Aim around the Pulse, then cast. Keep the tower inside the circle.";
    } else if (hud.phone) {
        // With the ability fan open, its first entry is the target; otherwise the button that
        // opens it. The text makes the same choice, so words and frame agree.
        const std::optional<guidedRect>& r = hud.ariaFanFirst ? hud.ariaFanFirst : hud.phoneAriaButton;
        out.text = hud.ariaFanFirst ? "Touch and drag FORTISSIMO onto the Pulse, then release to cast."
                                    : "Open ARIA to find your equipped combat ability.";
        if (r) {
            out.rects.push_back(*r);
            chosen = true;
        }
    } else {
        out.text = pad ? "Activate FORTISSIMO with [ABILITY 1], then aim around the Pulse."
                       : "Select FORTISSIMO, then cast its circle around the Pulse for a temporary boost.";
        if (hud.deckSlot0) {
            out.rects.push_back(*hud.deckSlot0);
            chosen = true;
        }
    }
    // Runs when no control was framed, either because the lesson is past that point or because the
    // layout has no rectangle for it. The first tower is framed instead; with no towers the text
    // stands alone.
    if (!chosen && !s.world().towers.empty()) {
        const Tower* t = s.world().towers.front();
        out.rects.push_back(ariaHighlightSquare(t->Pos.X, t->Pos.Y, 45, ariaHighlightCyan));
    }
    // Replaces the text chosen above with one that names the player's real pad buttons. The two
    // boost messages ask for no input and are left as they are.
    if (pad && !tr.boostObserved && !tr.boostActive) {
        if (aiming) {
            out.text = "Aim around the Pulse, then press ";
            appendPadLabel(s, out.text, "confirm", "[CONFIRM]");
            out.text += " to cast.";
        } else {
            out.text = "Activate FORTISSIMO with ";
            appendPadLabel(s, out.text, "aria_1", "[ABILITY 1]");
            out.text += ", then aim around the Pulse.";
        }
    }
    // HUD rectangles bring their own border colour, so all are set to cyan here, after the last
    // one has been added.
    for (guidedRect& r : out.rects) r.Border = ariaHighlightCyan;
    out.noDim = true;
    out.emotion = 1;
    out.show = true;
    return true;
}

}  // namespace hw::gameplay
