// The compact layout's ARMORY overlays: the tower preview over the TOWERS
// list and the hero detail over the HEROES list. Both cover the content
// panel, take every tick's input while open and close on BACK, Escape,
// cancel or a tap outside.

#include <algorithm>
#include <cmath>

#include "internal/data/challenges.hpp"
#include "internal/data/heroes.hpp"
#include "internal/data/synergies.hpp"
#include "internal/data/towers.hpp"
#include "internal/draw/catalogue.hpp"
#include "internal/draw/primitives.hpp"
#include "internal/render/shapes/wireframe_shaders.hpp"
#include "internal/scenes/gameplay/ariadraw/tower_preview_draw.hpp"
#include "internal/scenes/stageselect/phone/armory_phone.hpp"
#include "internal/scenes/stageselect/deps.hpp"
#include "internal/scenes/stageselect/armory/heroes_page.hpp"
#include "internal/scenes/stageselect/hub_services.hpp"
#include "internal/scenes/stageselect/page_kit.hpp"
#include "internal/scenes/stageselect/phone/phone_overlay.hpp"
#include "internal/scenes/stageselect/armory/progression_controls.hpp"
#include "internal/scenes/stageselect/armory/skills.hpp"
#include "internal/scenes/stageselect/armory/towers_page.hpp"
#include "internal/ui/surface.hpp"
#include "internal/ui/text.hpp"
#include "internal/ui/widgets.hpp"

namespace hw::stageselect {
namespace {

constexpr RGBA armorySecondary{150, 160, 180, 255}, armoryTrack{15, 25, 40, 200};

// Clamped before the narrowing to eight bits, where 300 would otherwise wrap to 44 instead of
// giving 255.
RGBA armoryAlpha(RGBA c, int a) { return {c.R, c.G, c.B, uint8_t(std::clamp(a, 0, 255))}; }
// All four edges count as inside.
bool armoryInRect(const UIRect& r, double x, double y) { return x >= r.X && x <= r.X + r.W && y >= r.Y && y <= r.Y + r.H; }

}  // namespace

// The full width of the panel, 8 pixels short at top and bottom: a panel at Y 60 and 600 high
// gives an overlay from 68 to 652. Those two strips lie outside it, so a tap there closes. The
// height never goes below 0, even on a panel under 16 high.
UIRect phoneArmoryOverlays::overlay(hubServices& hub) const {
    auto P = hub.phonePanel();
    return {P.X, P.Y + 8, P.W, std::max(0.0, P.H - 16)};
}

// Half of a row for two equal buttons: 44 is a margin of 16 on each side plus a gap of 12. On a
// panel 400 wide the button is 178, the other half starts at 206 and ends at 384, again 16 from
// the edge. The height is at least 40 and at least the minimum touch size.
UIRect phoneArmoryOverlays::towerSkillsButton(hubServices& hub) const {
    auto P = hub.phonePanel();
    double b = std::max(40.0, minTouch());
    return {P.X + 16, overlay(hub).Bottom() - 16 - b, (P.W - 44) / 2, b};
}

// Both updates ask this before looking at their own buttons, so closing wins wherever the two
// would overlap.
bool phoneArmoryOverlays::tapCloses(hubServices& hub, double x, double y) const {
    return armoryInRect(phoneOverlayBack(hub.phonePanel()), x, y) || !overlay(hub).Contains(x, y);
}

// Shared by both overlays, so it clears the flags and scrolls of both. The cancel is claimed here
// as well, so that the press which shuts the overlay does not also leave the tab.
void phoneArmoryOverlays::close(hubServices& hub) {
    towerShown = heroShown = false;
    hub.claimCancel();
    towerScroll = towerMaxScroll = heroScroll = 0;
    // The press that closed the overlay is no tap on the list when it is released.
    hub.cancelPress();
}

// Draws what both overlays have in common, from back to front: backing, dark wash, raised surface,
// then BACK on top. It has to run before an overlay's own content, which it would otherwise cover.
void phoneArmoryOverlays::drawFrame(hubServices& hub, drovik::Image* dst, RGBA accent) {
    const UIRect o = overlay(hub);
    // The list stays hidden in the margins around the overlay too.
    drawPhoneOverlayBacking(dst, hub.phonePanel());
    shapes::DrawRect(dst, {0, 0, 0, 180}, o.X, o.Y, o.W, o.H);
    ui::SurfaceStyle st;
    st.Accent = accent, st.Fill = {10, 15, 25, 240}, st.Elevation = ui::SurfaceRaised, st.State = ui::StateIdle;
    st.Time = hub.clock();
    ui::DrawSurface(dst, o.X, o.Y, o.W, o.H, st);
    const UIRect b = phoneOverlayBack(hub.phonePanel());
    auto bi = ui::DrawControlSurface(dst, b.X, b.Y, b.W, b.H, {150, 150, 150, 255},
                                     phonePointerState(hub.leftDown(), b), hub.clock());
    ui::DrawUITextInBoxSized(dst, "BACK", white, bi.X, bi.Y, bi.W, bi.H, 16);
}

// ---- The tower preview ----

void phoneArmoryOverlays::enteredCompact() {
    // A negative selection means no tower, and the preview stays shut. The scroll limit is 0 until
    // drawTower has measured the text at the new size.
    towerShown = towersTab.selected() >= 0, towerMaxScroll = 0;
}

// Returns false only in another layout or with the preview shut. In every other case it returns
// true, even on a tick without input, which keeps the list underneath from acting. Keys that close
// come first, then scrolling, then a tap, and confirm last.
bool phoneArmoryOverlays::updateTower(hubServices& hub) {
    if (!stageSelectUsesPhoneLayout() || !towerShown) return false;
    // Claimed on every open tick, before any key is read, not just when cancel is pressed.
    hub.claimCancel();
    if (hub.keyJustPressed(keyEscape) || hub.justPressed(ActionCancel)) {
        close(hub);
        return true;
    }
    // A wheel step of 1 moves the content 40 pixels back towards its top. The result may pass
    // either end for now; drawTower clamps it before using it.
    if (double wheel = hub.wheelY(); wheel != 0) towerScroll -= 40 * wheel;
    const UIRect body = phoneOverlayBody(hub.phonePanel());
    hub.dragScroll(towerScroll, towerMaxScroll, body.X, body.Y, body.Right(), body.Bottom());
    const auto& towers = towersTab.visibleTowers(hub);
    const int selectedTower = towersTab.selected();
    // The selection is an index into a list that is fetched anew each time, so it is checked
    // against the current size before it is used.
    bool valid = selectedTower >= 0 && selectedTower < int(towers.size());
    auto t = hub.overlayTap(nullptr);
    if (t.happened) {
        if (tapCloses(hub, t.x, t.y)) {
            close(hub);
        } else if (valid && armoryInRect(towerSkillsButton(hub), t.x, t.y)) {
            // The preview's flag stays set, so closing the skills page leads back to the preview.
            hub.openSkills(towers[size_t(selectedTower)]);
        }
        // Any tap uses up the tick, also one on plain text. Confirm in the same tick therefore
        // cannot open the skills a second time.
        return true;
    }
    if (valid && hub.justPressed(ActionConfirm)) hub.openSkills(towers[size_t(selectedTower)]);
    return true;
}

// Measures the whole content, derives the scroll range from it, then draws the part that fits
// between the fixed controls. Input depends on this: updateTower drags within the limit stored by
// the last frame drawn. Without a valid tower it returns before the frame, so not even an empty
// box appears.
void phoneArmoryOverlays::drawTower(hubServices& hub, drovik::Image* dst) {
    if (!stageSelectUsesPhoneLayout() || !towerShown) return;
    const auto& towers = towersTab.visibleTowers(hub);
    const int selectedTower = towersTab.selected();
    if (selectedTower < 0 || selectedTower >= int(towers.size())) return;
    std::string_view id = towers[size_t(selectedTower)];
    const data::TowerDef* def = data::GetTower(id);
    if (def == nullptr) return;
    RGBA tc = toRGBA(def->Color);
    drawFrame(hub, dst, tc);
    const UIRect o = overlay(hub), B = phoneOverlayBody(hub.phonePanel()), sk = towerSkillsButton(hub);
    hub.drawActionButton(dst, "SKILLS", divided(cyan, 4, 200), sk, cyan, white, false);

    // With no save at hand the tower counts as locked.
    const bool unlocked = hub.save() != nullptr && hub.save()->IsTowerUnlocked(id);
    const auto& found = hub.towerSkills(id).synergies;
    // Heights first: the demo box takes what the texts below it leave.
    const double nameH = ui::MeasureUITextWrapped(def->Name, B.W, 16), chipH = ui::TextHeight(11) + 10;
    const double descH = ui::MeasureUITextWrapped(def->Description, B.W, 12), line11 = ui::TextHeight(11) + 6;
    // Room for the gap, the heading and four small rows: up to three names and the line that
    // counts the rest. All four are reserved even for a single synergy, so the height depends only
    // on whether there are any.
    const double synH = found.empty() ? 0 : 8 + ui::TextHeight(11) + 4 + 4 * (ui::TextHeight(9) + 4);
    const double below = 10 + descH + 10 + 2 * line11 + synH;
    const double aboveDemo = nameH + 8 + chipH + 10;
    const double room = (sk.Y - 12) - (B.Y + aboveDemo) - below;
    // At least 150 high, but the cap of 52% of the overlay wins over that. In an overlay 600 high
    // the cap is 312: a room of 90 gives 150, a room of 400 gives 312. In one 250 high the result
    // is 130.
    const double demoH = std::min(0.52 * o.H, std::max(150.0, room));
    towerMaxScroll = std::max(0.0, aboveDemo + demoH + below - B.H);
    // Clamped on each frame because another tower or a new window size can shorten the content
    // while it is scrolled down.
    towerScroll = std::clamp(towerScroll, 0.0, towerMaxScroll);

    drovik::ImageView bodyView;
    drovik::Image* v = clipPhoneContent(dst, B, bodyView);
    if (v == nullptr) return;
    // From here y runs down in the panel's own coordinates, and each step adds the height measured
    // above. Changing a gap here without its term there makes the scroll end too early or too
    // late.
    double y = B.Y - towerScroll;
    ui::DrawUITextWrapped(v, def->Name, white, B.X, y, B.W, 16);
    y += nameH + 8;
    textBuf = unlocked ? "UNLOCKED L" : "UNLOCKS AT L";
    appendFixed(textBuf, double(def->UnlockLevel), 0);
    RGBA chip = unlocked ? RGBA{60, 80, 100, 255} : RGBA{80, 40, 40, 255};
    // 8 pixels of padding on either side of the text.
    double cw = ui::MeasureText(textBuf, 11).first + 16;
    shapes::DrawRect(v, divided(chip, 4, 200), B.X, y, cw, chipH);
    shapes::DrawRectOutline(v, chip, B.X, y, cw, chipH, 1);
    ui::DrawUITextInBoxSized(v, textBuf, white, B.X, y, cw, chipH, 11);
    y += chipH + 10;
    const UIRect demo{B.X, y, B.W, demoH};
    // The box moves with the scroll and changes with the texts, so the demo is given its place
    // again before each draw.
    towersTab.updateDemo(id, demo);
    towersTab.demo()->draw(v);
    y += demoH + 10;
    ui::DrawUITextWrapped(v, def->Description, white, B.X, y, B.W, 12);
    y += descH + 10;
    textBuf = "DMG: ", appendFixed(textBuf, def->Damage, 0);
    textBuf += "   RNG: ", appendFixed(textBuf, def->Range, 0);
    ui::drawUITextTwinned(v, textBuf, white, B.X, y, 11);
    y += line11;
    textBuf = "RATE: ", appendFixed(textBuf, def->FireRate, 1);
    textBuf += "/s   COST: $", appendFixed(textBuf, double(def->Cost), 0);
    ui::drawUITextTwinned(v, textBuf, white, B.X, y, 11);
    y += line11;
    if (found.empty()) return;
    y += 8;
    ui::drawUITextTwinned(v, "SYNERGIES", cyan, B.X, y, 11);
    y += ui::TextHeight(11) + 4;
    // Five synergies give three names and "+2 more"; exactly three give no extra line.
    const size_t shown = std::min<size_t>(3, found.size());
    for (size_t i = 0; i < shown; ++i) {
        ui::drawUITextTwinned(v, ui::TruncateUIText(found[i]->Name, B.W, 9), toRGBA(found[i]->Color), B.X, y, 9);
        y += ui::TextHeight(9) + 4;
    }
    if (found.size() > shown) {
        textBuf = "+", appendFixed(textBuf, double(found.size() - shown), 0), textBuf += " more";
        ui::drawUITextTwinned(v, textBuf, armorySecondary, B.X, y, 9);
    }
}

// ---- The hero detail ----

UIRect phoneArmoryOverlays::heroButton(hubServices& hub, int k) const {
    auto P = hub.phonePanel();
    // A quarter of the panel after two margins of 16 and three gaps of 6, at most 110 wide but
    // never under the touch size. A panel 400 wide gives 87.5 and the row starts at 16; one 600
    // wide is held to 110, and the row of 458 is centred with 71 on each side.
    double w = std::max(std::min((P.W - 50) / 4, 110.0), minTouch()), h = std::max(40.0, minTouch());
    double total = 4 * w + 3 * 6, x0 = P.X + (P.W - total) / 2;
    return {x0 + k * (w + 6), overlay(hub).Bottom() - 16 - h, w, h};
}

// Follows the same pattern as updateTower, but acts on taps alone: there is no scrolling, and
// confirm is swallowed. heroCount bounds the selection before it indexes the hero list.
bool phoneArmoryOverlays::updateHero(hubServices& hub, int heroCount) {
    if (!stageSelectUsesPhoneLayout() || !heroShown) return false;
    hub.claimCancel();
    if (hub.keyJustPressed(keyEscape) || hub.justPressed(ActionCancel)) {
        close(hub);
        return true;
    }
    auto t = hub.overlayTap(nullptr);
    if (!t.happened) return true;
    if (tapCloses(hub, t.x, t.y)) {
        close(hub);
        return true;
    }
    const int hero = heroesTab.selected();
    if (hero < 0 || hero >= heroCount) return true;
    for (int k = 0; k < 4; ++k) {
        // The button's place in the row is also the action number given to runAction, so the two
        // orders must change together. The gaps keep a tap from matching two buttons.
        if (!armoryInRect(heroButton(hub, k), t.x, t.y)) continue;
        heroesTab.runAction(hub, hubHeroIDs[hero], k);
        break;
    }
    return true;
}

// The button row is drawn straight onto the target and the body afterwards through a clipped view.
// saved is the id of the profile's chosen hero and only decides how the shown hero is marked.
void phoneArmoryOverlays::drawHero(hubServices& hub, drovik::Image* dst, std::string_view saved) {
    const int hero = heroesTab.selected();
    // The upper bound keeps the index within the hero list.
    if (!stageSelectUsesPhoneLayout() || !heroShown || hero < 0 || hero >= 5) return;
    std::string_view id = hubHeroIDs[hero];
    const data::TowerDef* d = data::GetTower(id);
    const data::HeroDef* h = data::GetHero(id);
    // Name, colour and shape come from the tower table and the mechanic from the hero table, so
    // the hero must be in both.
    if (d == nullptr || h == nullptr) return;
    RGBA c = toRGBA(d->Color);
    drawFrame(hub, dst, c);
    const UIRect o = overlay(hub);
    const bool active = id == saved;

    // The bottom row, as the desktop row draws it.
    UIRect b0 = heroButton(hub, 0), b1 = heroButton(hub, 1), b2 = heroButton(hub, 2);
    drawProgressionControl(
        dst, hub.clock(), c, active ? divided(c, 3, 200) : divided(c, 4, 200), b0, 12,
        progressionSurfaceState(hub.leftDown(), true, false, active, false, ui::IsHovered(b0.X, b0.Y, b0.W, b0.H)),
        active ? "ACTIVE" : "SELECT", active ? c : white);
    bool lit = hub.tutorialLightsHeroSkills(id);
    drawProgressionControl(
        dst, hub.clock(), cyan,
        lit ? divided(cyan, 2, uint8_t(150 + int(105 * ui::GlowPulse(hub.tutorialPulse(), 1)))) : divided(cyan, 4, 200),
        b1, 12,
        lit ? ui::StateFocused
            : progressionSurfaceState(hub.leftDown(), true, false, false, false, ui::IsHovered(b1.X, b1.Y, b1.W, b1.H)),
        "SKILLS", white);
    constexpr RGBA teal{80, 200, 180, 255};
    // A hero without a trial still gets the button, drawn as disabled, so the row keeps its four
    // places.
    if (auto trial = data::HeroChallengeForHero(id)) {
        bool done = hub.save() != nullptr && hub.save()->IsChallengeCompleted(trial->ID);
        drawProgressionControl(
            dst, hub.clock(), teal, {20, 50, 45, 200}, b2, 12,
            progressionSurfaceState(hub.leftDown(), true, false, false, false, ui::IsHovered(b2.X, b2.Y, b2.W, b2.H)),
            done ? "TUTORIAL ★" : "TUTORIAL", done ? teal : white);
    } else {
        drawProgressionControl(dst, hub.clock(), teal, {15, 15, 20, 180}, b2, 12, ui::StateDisabled, "TUTORIAL",
                               armorySecondary);
    }
    // Drawn as disabled whatever the hero's state.
    drawProgressionControl(dst, hub.clock(), {180, 80, 80, 255}, {15, 15, 20, 180}, heroButton(hub, 3), 12,
                           ui::StateDisabled, "DESELECT", armorySecondary);

    // The body, between BACK and the row.
    const UIRect back = phoneOverlayBack(hub.phonePanel());
    const double top = back.Bottom() + 10, bottom = b0.Y - 10;
    // On a low panel BACK and the row can meet; the height then stops at 0 instead of turning
    // negative.
    const UIRect B{o.X + 16, top, std::max(0.0, o.W - 32), std::max(0.0, bottom - top)};
    drovik::ImageView bodyView;
    drovik::Image* v = clipPhoneContent(dst, B, bodyView);
    if (v == nullptr) return;
    // With reduced motion the time is held at 0, which stops the figure's turning.
    const double mid = B.X + B.W / 2, t = ui::ReducedMotion() ? 0 : hub.clock();
    auto centred = [&](std::string_view s, RGBA col, double y, double size) {
        // Cut to whole pixels: a text 75 wide around a middle of 200 starts at 162, not 162.5.
        ui::drawUITextTwinned(v, s, col, std::trunc(mid - ui::MeasureText(s, size).first / 2), std::trunc(y), size);
    };
    double y = B.Y - heroScroll;
    centred(d->Name, white, y, 18);
    y += ui::TextHeight(18) + 12;
    const double icon = active ? 25 + 6 * ui::GlowPulse(hub.clock(), 2) : 28;
    const double iy = y + 60;
    // The flat glowing shape stands in when the 3D figure cannot be drawn. Both are centred in the
    // same band of 120 pixels, so the texts below do not shift.
    if (!shapes::TryDrawHero3D(v, id, mid, iy, t, c, 96))
        shapes::DrawGlowShape(v, int(d->Shape), c, false, mid, iy, icon, 0.5 * t, toRGBA(d->GlowColor));
    y = iy + 60;
    if (active) {
        centred("ACTIVE HERO", c, y, 13);
        y += ui::TextHeight(13) + 6;
    }
    // The cast gives null both for a missing save and for one without progression, and the hero
    // then shows 0 XP.
    progressionStore* p = dynamic_cast<progressionStore*>(hub.save());
    int64_t xp = p != nullptr ? p->GetHeroXP(id) : 0, level = data::HeroLevelFromXP(xp);
    textBuf = "LEVEL ";
    appendFixed(textBuf, double(level), 0);
    if (level >= 20) textBuf += " (MAX)";
    centred(textBuf, c, y, 13);
    y += ui::TextHeight(13) + 6;
    double ww = std::min(0.6 * B.W, 300.0), frac = 1;
    if (level < 20) {
        double a = double(data::HeroXPForLevel(level)), b = double(data::HeroXPForLevel(level + 1));
        // The bar fills from this level's threshold to the next. With thresholds 100 and 300, 150
        // XP fills a quarter, though the text below reads the totals "150 / 300 XP". The
        // comparison avoids dividing by zero, and at level 20 the bar simply stays full.
        frac = b > a ? (double(xp) - a) / (b - a) : 0;
    }
    drawProgressWell(v, hub.clock(), armoryTrack, c, {mid - ww / 2, y, ww, 12}, frac);
    y += 18;
    textBuf.clear();
    appendFixed(textBuf, double(xp), 0);
    if (level >= 20) {
        textBuf += " XP (MAX LEVEL)";
    } else {
        textBuf += " / ";
        appendFixed(textBuf, double(data::HeroXPForLevel(level + 1)), 0);
        textBuf += " XP";
    }
    centred(textBuf, white, y, 11);
    y += ui::TextHeight(11) + 14;
    shapes::DrawLine(v, armoryAlpha(c, 60), B.X, y, B.X + B.W, y, 1);
    ui::drawUITextTwinned(v, "UNIQUE MECHANIC", c, B.X, y + 12, 12);
    ui::DrawUITextWrapped(v, h->UniqueMechanic, white, B.X, y + 32, B.W, 12);
}

}  // namespace hw::stageselect
