// The archetype selection screen: the five archetypes in a carousel, the
// centred one's description, abilities, mastery, statistics, story progress
// and the ascension level, and START PROTOCOL.

#include <algorithm>

#include "internal/data/towers.hpp"
#include "internal/input/actions.hpp"
#include "internal/render/roguescreens/painters.hpp"
#include "internal/draw/catalogue.hpp"
#include "internal/rogue/archetypes.hpp"
#include "internal/rogue/events/story.hpp"
#include "internal/rogue/meta.hpp"
#include "internal/game/layout.hpp"
#include "internal/scenes/rogue/layout.hpp"
#include "internal/scenes/rogue/scene.hpp"
#include "internal/scenes/rogue/screen_shared.hpp"
#include "internal/ui/surface.hpp"
#include "internal/ui/text.hpp"
#include "internal/ui/text_growth.hpp"
#include "internal/ui/vave.hpp"
#include "internal/ui/widgets.hpp"

namespace hw::roguescene {

namespace rs = roguescreens;

namespace {

// Steps and paints one screen through two Scene methods that compute the same card geometry afresh
// on each call, so taps land on what is drawn. The update method reads keys, wheel and taps, turns
// the carousel, changes the ascension level and hands the chosen archetype to startRun. The draw
// method paints the carousel and, as it goes, stores the ascension button rectangles and the
// height of the centre card's content in the scene. The next update relies on both for its hit
// tests and its scroll limit, so a change to what is drawn also changes what can be tapped or
// scrolled.
constexpr std::string_view startLabel = "START PROTOCOL";
// The room beside START PROTOCOL's label, 10 on either side at 100 %, grows
// with the scale as the label does.
double startLabelRoom() { return 20 * ui::EffectiveTextSize(20) / ui::ReadableBaseSize(20); }
// Played on each of the three ways to start a run: the confirm key, a digit and a tap on the start
// button.
constexpr int64_t screenArchetypeSoundConfirm = 11;

// The screen's frame on the current layout: the safe area, the start
// button's height T, the unit C and the centre card with its centre line and
// the start button's top. A UI scale above 100 % grows the card with its
// text, up to the room the title and the start button leave; at 100 % it
// keeps its size.
struct cardGeometry {
    // left, top and right are insets of the safe area, not coordinates: the right limit of the
    // usable width is screenW - right.
    double screenW = 0, left = 0, top = 0, right = 0, safeW = 0, safeH = 0, cx = 0, T = 0, C = 0;
    double cardW = 0, cardH = 0, centerY = 0, startY = 0;
};
cardGeometry archetypeCardGeometry() {
    const rogueScreen sc = currentRogueScreen();
    cardGeometry g;
    g.screenW = sc.W, g.left = sc.L, g.top = sc.T, g.right = sc.R;
    g.safeW = sc.usableW(), g.safeH = sc.A(), g.cx = sc.cx();
    g.T = std::max(sc.touch, 54.0);
    g.C = g.safeW < 1400 ? 16 : 20;
    // Takes 38 % of the safe width, held between 300 and 600, but the outer min wins so that 20
    // stays free on each side. A safe width of 1000 gives 380, 1920 gives 600, and 320 gives 280
    // although the clamp asks for 300.
    g.cardW = std::min(std::max(g.safeW - 40, 0.0), std::clamp(0.38 * g.safeW, 300.0, 600.0));
    const double k = std::max(1.0, double(ui::UIScalePercent()) / 100);
    // The 144 is the 80 kept above the card plus the 64 kept below the start button's height, as
    // used for centerY. With safeH 1080 and T 54 the room is 882: at 100 % the card is 720 high,
    // at 150 % it would be 1080 and is cut to 882.
    g.cardH = std::min(std::max(g.safeH - 144 - g.T, 0.0), k * std::clamp(0.72 * g.safeH, 400.0, 720.0));
    // Aims at 45 % of the safe height, then pushes the card up from the start button or down from
    // the title. Because cardH is limited to the room between them, both limits can hold at once.
    // With top 0, safeH 1080, T 54 and cardH 720 the limits are 440 and 602, so the centre stays
    // at 486.
    g.centerY = std::max(g.top + 80 + g.cardH / 2,
                         std::min(g.top + 0.45 * g.safeH, g.top + g.safeH - g.T - 64 - g.cardH / 2));
    // Of the 64 kept free below the card, 20 is this gap; the other 44 lies under the button and
    // holds the hint line, which starts 12 below it.
    g.startY = g.centerY + g.cardH / 2 + 20;
    return g;
}
// 290 wide at 100 %; a larger UI scale widens it by what its label and the
// room beside it grow.
double startButtonW(const cardGeometry& g) {
    // The 290 already includes the label's room of 20 at 100 %, so 20 is taken off again and only
    // the growth is added.
    return std::min(g.screenW - 40, 290 + rs::vaveWidthGrowth(startLabel, 20) + startLabelRoom() - 20);
}

// Level l needs 50 * l * l points: 50 for level 1, 200 for 2, 450 for 3 and 5000 for 10, which is
// the cap. The loop keeps the last level reached, so 449 points give 2, and anything below 50
// gives 0.
int64_t masteryLevelFromXP(int64_t xp) {
    int64_t level = 0;
    for (int64_t l = 1; l <= 10; ++l)
        if (xp >= 50 * l * l) level = l;
    return level;
}

// Borrows both the key text and the ability. The archetype and the key set it was built from must
// outlive the entry.
struct abilityEntry {
    std::string_view key;
    const rogue::RogueARIAAbility* ability;
};

// The Reprise ability first, then the others in the order of the fight's slots,
// with the keys bound to them: a fixed letter would name a key a rebind moved.
std::vector<abilityEntry> rogueArchetypeAbilityEntries(const rogue::Archetype& a, const rs::ariaAbilityKeys& keys) {
    std::vector<abilityEntry> out;
    for (const auto& ab : a.Abilities)
        if (ab.Type == 4) out.push_back({keys.reprise, &ab});
    // Counts only the abilities that take a slot key, so the Reprise does not shift the others.
    // Once the bound keys run out, the remaining abilities show "?".
    size_t k = 0;
    for (const auto& ab : a.Abilities)
        if (ab.Type != 4) out.push_back({k < keys.slots.size() ? std::string_view(keys.slots[k++]) : "?", &ab});
    return out;
}

struct chip {
    std::string label;
    ui::RGBA color;
};

std::vector<chip> rogueAscensionEffectChips(const rogue::AscensionMods& m) {
    // Rounds to the nearest whole number. Plain truncation would show a multiplier of 1.15 as 14,
    // since 1.15 - 1 times 100 comes out just under 15 in floating point.
    auto r = [](double v) { return std::to_string(int64_t(v + 0.5)); };
    // Level 0 returns early with one chip, so the caller has something to draw at every level.
    if (m.Level == 0) return {{"NO MODIFIERS", rs::white}};
    std::vector<chip> out;
    out.push_back({"HP +" + r((m.EnemyHPMult - 1) * 100) + "%", rs::red});
    out.push_back({"SPD +" + r((m.EnemySpeedMult - 1) * 100) + "%", rs::red});
    // From here to the shards, a modifier gets a chip only when it departs from its neutral value,
    // while health, speed and shards show at every level but 0. Income is given as the share that
    // remains: 0.9 reads "INCOME 90%", not a loss of 10.
    if (m.EnemyArmorFlat > 0) out.push_back({"ARMOR +" + r(m.EnemyArmorFlat), rs::amber});
    if (m.IncomeMult < 1) out.push_back({"INCOME " + r(m.IncomeMult * 100) + "%", rs::amber});
    if (m.TowerCostMult > 1) out.push_back({"COST +" + r((m.TowerCostMult - 1) * 100) + "%", rs::amber});
    if (m.EnemyShieldChance > 0) out.push_back({"SHIELDS " + r(m.EnemyShieldChance * 100) + "%", rs::amber});
    out.push_back({"SHARDS +" + r((m.ShardBonusMult - 1) * 100) + "%", rs::green});
    return out;
}

// Lays the chips out from left to right, wraps them within mw and returns the height used, which
// the caller adds to its pen. Without chips or width it draws nothing and returns 0.
double drawRogueAscensionEffectChips(drovik::Image* dst, const std::vector<chip>& chips, double x, double y,
                                     double mw, double z) {
    if (chips.empty() || mw <= 0) return 0;
    const double ch = 1.2 * ui::EffectiveTextSize(z) + 7;
    double px = x, py = y;
    bool first = true;
    for (const chip& c : chips) {
        // 16 of the width is padding, 8 on each side of the label. Under 40 the label is fitted to
        // the full width instead, as little would be left after the padding.
        const double f = ui::FitUIFontSize(c.label, mw >= 40 ? mw - 16 : mw, z, std::min(z, 7.0));
        const double w = std::min(ui::MeasureText(c.label, f).first + 16, mw);
        // The first chip never wraps, which would leave an empty row above it. With mw 300 and
        // chips 100 wide, the third would start at 212 and end at 312, so it moves to the next
        // row.
        if (!first && px + w > x + mw) px = x, py += ch + 5;
        shapes::DrawRect(dst, rs::withAlpha(rs::dimColor(c.color, 8), 125), px, py, w, ch);
        shapes::DrawRectOutline(dst, rs::withAlpha(c.color, 180), px, py, w, ch, 1);
        ui::DrawUITextInBoxSized(dst, c.label, c.color, px, py, w, ch, f);
        px += w + 6;
        first = false;
    }
    // Counts the last row in full but no gap after it.
    return py + ch - y;
}

ui::RGBA ascensionTierColor(int64_t level) {
    if (level <= 0) return rs::white;
    if (level <= 4) return rs::green;
    if (level <= 9) return rs::amber;
    if (level <= 14) return {255, 120, 40, 255};
    if (level <= 19) return {255, 60, 60, 255};
    return rs::magenta;
}

// An archetype borrows the shape of its hero tower; if no such tower is found, shape 0 stands in.
shapetype::ShapeType archetypeShape(const rogue::Archetype& a) {
    const data::TowerDef* t = data::GetTower(rogue::ArchetypeHeroTower(a.ID));
    return t ? shapetype::ShapeType(t->Shape) : 0;
}

}  // namespace

void Scene::updateArchetypeSelect() {
    const cardGeometry geo = archetypeCardGeometry();
    const double cardH = geo.cardH, centerY = geo.centerY, startY = geo.startY;
    const double cx = geo.cx, cardW = geo.cardW, T = geo.T, safeH = geo.safeH;
    updateTooltipState(1.0 / 60);
    // The limit uses the content height measured by the last draw. The 36 is the card's padding of
    // 18 at top and bottom, which must match p in the draw method. Content of 700 in a card 600
    // high can scroll by 136; content that fits gives a limit of 0.
    archetypeScrollY = std::clamp(archetypeScrollY - 30 * wheelY(), 0.0, std::max(0.0, archetypeContentH - (cardH - 36)));
    // Advances by a fixed sixtieth of a second per call, so the speed of the slide follows the
    // rate at which this method is called.
    archetypeCarousel.Update(1.0 / 60);
    // A newly centred card starts at its top. Clearing the content height as well keeps the scroll
    // at 0 until a draw has measured the new card.
    if (archetypeSelected != archetypeCarousel.SelectedIndex) {
        archetypeScrollY = archetypeContentH = 0;
        archetypeSelected = archetypeCarousel.SelectedIndex;
    }
    const bool left =
        keyPressed(keyCode.arrowLeft) || keyPressed(keyCode.keyA) || actionsJustPressed(input::ActionNavLeft);
    // A press during a slide is dropped, not queued.
    if (left && !archetypeCarousel.IsAnimating()) archetypeCarousel.Navigate(-1);
    const bool right =
        keyPressed(keyCode.arrowRight) || keyPressed(keyCode.keyD) || actionsJustPressed(input::ActionNavRight);
    if (right && !archetypeCarousel.IsAnimating()) archetypeCarousel.Navigate(1);
    // Starts the archetype in archetypeSelected, which was brought in line with the carousel
    // above. The clamp keeps the cast to an archetype id within 0 to 4.
    if (keyPressed(keyCode.enter) || actionsJustPressed(input::ActionConfirm)) {
        playSound(screenArchetypeSoundConfirm);
        startRun(rogue::ArchetypeID(std::clamp<int64_t>(archetypeSelected, 0, 4)));
        return;
    }
    // A digit both picks and starts an archetype, with no second confirmation; a negative result
    // means that no digit was pressed.
    if (const int64_t d = digitPressed(5); d >= 0) {
        if (!archetypeCarousel.IsAnimating() && d != archetypeCarousel.SelectedIndex) {
            // Finds the shorter way round the ring of five. From 4 to 1 is 2 steps ahead, so it
            // slides forward; from 0 to 3 is 3 ahead, so it slides backward. Anim is written after
            // JumpTo so that this direction is the one that stands.
            const int64_t ahead = (d - archetypeCarousel.SelectedIndex + 5) % 5;
            archetypeCarousel.JumpTo(int(d));
            archetypeCarousel.Anim = ahead <= 2 ? 1 : -1;
        }
        // Set directly, because this path returns before the comparison with the carousel above
        // can run again.
        archetypeSelected = d;
        playSound(screenArchetypeSoundConfirm);
        startRun(rogue::ArchetypeID(d));
        return;
    }
    // Stores the level in the scene and, if there is a save manager, in the save at once. It does
    // no range check: each caller tests against 0 or maxAscension first.
    auto setAscension = [&](int64_t level) {
        selectedAscension = level;
        if (saveManager != nullptr) saveManager->SetRogueSelectedAscension(level);
    };
    if (maxAscension > 0) {
        const bool down = keyPressed(keyCode.bracketLeft) || actionsJustPressed(input::ActionSubtabPrev);
        const bool up = keyPressed(keyCode.bracketRight) || actionsJustPressed(input::ActionSubtabNext);
        if (down && selectedAscension > 0) setAscension(selectedAscension - 1);
        if (up && selectedAscension < maxAscension) setAscension(selectedAscension + 1);
    }
    double x = 0, y = 0;
    if (!justTapped(x, y)) return;
    // Must stay the same rectangle as the one drawn for the start button. It is tested first, so a
    // tap there cannot also turn the carousel.
    if (const double startW = startButtonW(geo); rect{cx - startW / 2, startY, startW, T}.contains(x, y)) {
        playSound(screenArchetypeSoundConfirm);
        startRun(rogue::ArchetypeID(std::clamp<int64_t>(archetypeSelected, 0, 4)));
        return;
    }
    // The ascension buttons scroll with the card's content and are clipped to its inner area, but
    // their stored rectangles are not. Testing the inner area first stops a button that has
    // scrolled out of view from taking a tap.
    if (maxAscension > 0 &&
        rect{cx - cardW / 2 + 18, centerY - cardH / 2 + 18, cardW - 36, cardH - 36}.contains(x, y)) {
        // The tap ends here even at the lowest level, where nothing changes.
        if (ascLeftBtnRect.contains(x, y)) {
            if (selectedAscension >= 1) setAscension(selectedAscension - 1);
            return;
        }
        if (ascRightBtnRect.contains(x, y)) {
            if (selectedAscension < maxAscension) setAscension(selectedAscension + 1);
            return;
        }
    }
    // A tap beside the card turns the carousel towards that side, and this is also how a tap on
    // PREV or NEXT works here, as neither rectangle is tested on its own. The limits on y leave
    // out the title and the strip at the bottom.
    if (!archetypeCarousel.IsAnimating() && !rect{cx - cardW / 2, centerY - cardH / 2, cardW, cardH}.contains(x, y) &&
        y > 60 && y < safeH - 100)
        archetypeCarousel.Navigate(x < cx ? -1 : 1);
}

void Scene::drawArchetypeSelect(drovik::Image* dst) {
    const cardGeometry geo = archetypeCardGeometry();
    const double cardH = geo.cardH, centerY = geo.centerY, startY = geo.startY;
    const double cx = geo.cx, cardW = geo.cardW, T = geo.T;
    // Drops the hover areas of the previous frame before the side cards below add their own.
    resetTooltipHitRects();
    // The index is used to look up an archetype for the start button's colour, so it is brought
    // into range before anything is drawn.
    if (archetypeSelected < 0 || archetypeSelected > 4) archetypeSelected = 0;
    constexpr std::string_view title = "CHOOSE YOUR PROTOCOL";
    const double ts = rs::fitVaveSize(title, geo.safeW - 80, 24);
    ui::DrawVaveText(dst, title, rs::cyan, cx - ui::MeasureVaveText(title, ts) / 2, geo.top + 14, ts, 2);
    // A tablet's fingers need each side of a control to be a touch target.
    const bool tablet = game::IsTablet();
    // Off a tablet this is 0, which leaves the max calls below without effect.
    const double touch = tablet ? double(game::Layout().MinTouchSize) : 0;
    // The labels stand at 0.55 x C; a button whose inner box is narrower than
    // its label at that size widens by as much, so the label is never cut
    // nor shrunk below it (at the reference "PREV" is wider than 20 + C).
    const double C = geo.C;
    const double labelS = 0.55 * C;
    const double bw0 = std::max(20 + C, touch), bh = std::max(30 + C, touch);
    // Serves only for measuring: resolveSurface uses it to tell how much of a button is left
    // inside its frame.
    ui::SurfaceStyle idle;
    idle.Elevation = ui::SurfaceRaised;
    idle.AccentSide = ui::AccentBottom;
    idle.Depth = 4;
    const bool scaled = ui::UIScalePercent() > 100;
    // Two pixels each side of a label at the reference; in a smaller window
    // or above 100 %, where the buttons widen, four window pixels, so it
    // reads as set in its button.
    const double ws = shapes::WindowScale();
    // Dividing by the window scale turns window pixels into layout units: at a scale of 0.5 the
    // margin is 8. The floor of 1e-3 prevents a division by zero.
    const double margin = ws < 1 || scaled ? std::max(2.0, 4 / std::max(ws, 1e-3)) : 2;
    const double inner0 = ui::resolveSurface(0, 0, bw0, bh, idle, true).W - 2 * margin;
    // Takes the larger overshoot of the two labels, so both buttons get the same width. If one
    // label is 7 too wide and the other fits, both widen by 9, the last 2 being spare.
    double past = 0;
    for (std::string_view label : {std::string_view("PREV"), std::string_view("NEXT")})
        past = std::max(past, ui::MeasureVaveText(label, labelS) - inner0);
    const double bw = past > 0 ? bw0 + past + 2 : bw0;
    // Stores the button's rectangle and draws it from the same numbers. The label text also
    // decides which member is written, so it must be exactly "PREV" for the left one.
    auto sideButton = [&](double x, std::string_view label) {
        (label == "PREV" ? archPrevBtnRect : archNextBtnRect) = {x, centerY - bh / 2, bw, bh};
        const ui::SurfaceRect in = ui::DrawControlSurface(dst, x, centerY - bh / 2, bw, bh, rs::cyan,
                                                          surfaceState(true, false, hovered(x, centerY - bh / 2, bw, bh)), time);
        ui::DrawVaveTextInBox(dst, label, rs::cyan, in.X, in.Y, in.W, in.H, rs::fitVaveSize(label, in.W - 2 * margin, labelS), 2);
    };
    // Each button stands 8 outside the card but stays 8 within the safe area, so in a narrow
    // window it moves over the card rather than off the screen.
    sideButton(std::max(cx - cardW / 2 - 8 - bw, geo.left + 8), "PREV");
    sideButton(std::min(geo.screenW - geo.right - bw - 8, cx + cardW / 2 + 8), "NEXT");
    // Must live through the loop below, as the ability entries only view its key texts.
    const rs::ariaAbilityKeys keys = abilityKeys();
    // The fixed gaps below are those of 100 %; a larger UI scale widens them
    // with the text, so a centred line keeps clear of the line above.
    const double k = std::max(1.0, double(ui::UIScalePercent()) / 100);
    // The side cards stand off by what the buttons widened, so a widened
    // button keeps the gap to them it has at its own width.
    const double spacing = 35 + C + (bw - bw0);
    for (const ui::CarouselSlot& s : archetypeCarousel.ComputeSlots(cx, centerY, cardW, cardH, 0.5, spacing)) {
        // Faded-out slots and indices outside the five are skipped before the index is used for a
        // lookup.
        if (s.Alpha <= 0 || s.ItemIndex >= 5 || s.ItemIndex < 0) continue;
        const rogue::Archetype& a = rogue::GetArchetype(rogue::ArchetypeID(s.ItemIndex));
        const ui::RGBA A = rs::toRGBA(a.Color);
        const int alpha = int(255 * s.Alpha);
        if (!s.IsCenter) {
            // The side cards have no room for details, so the tooltip carries them: the
            // description and up to three ability names, leaving out the Reprise. The heading is
            // added with the first name, so an archetype without such abilities gets none.
            std::string body(a.Description);
            bool first = true;
            int listed = 0;
            for (const auto& ab : a.Abilities) {
                if (ab.Type == 4 || listed == 3) continue;
                if (first) body += std::string(a.Description.empty() ? "" : "\n\n") + "ABILITIES:", first = false;
                body += "\n• " + ab.Name;
                ++listed;
            }
            addTooltipHitRect("arch-" + std::to_string(s.ItemIndex), s.X, s.Y, s.W, s.H, a.Name, body, a.Subtitle, A);
            ui::SurfaceStyle st;
            st.Accent = rs::withAlpha(rs::dimColor(A, 2), alpha);
            // Multiplies before dividing, as these are integers: a full 255 gives 178.
            st.Fill = rs::withAlpha(rs::dimColor(A, 10), alpha * 7 / 10);
            st.Elevation = ui::SurfaceRaised;
            st.AccentSide = ui::AccentLeft;
            st.Depth = 4;
            st.State = surfaceState(true, false, hovered(s.X, s.Y, s.W, s.H));
            st.Time = time;
            const ui::SurfaceRect in = ui::DrawSurface(dst, s.X, s.Y, s.W, s.H, st);
            const double e = in.W > 200 ? 28 : 22;
            const double ey = in.Y + 0.3 * in.H;
            shapes::DrawGlowShape(dst, archetypeShape(a), rs::withAlpha(A, alpha), true, in.X + in.W / 2, ey, e, 0, A);
            const double n = in.W < 200 ? 16 : 18;
            const double nameTop = ey + e / 2 + 16;
            ui::DrawUITextSized(dst, a.Name, int(in.X + (in.W - ui::MeasureText(a.Name, n).first) / 2), int(nameTop), n,
                                rs::withAlpha(A, alpha));
            ui::DrawUITextCenteredSized(dst, a.Subtitle, int(in.X + in.W / 2),
                                        int(nameTop + 1.2 * ui::EffectiveTextSize(n) + 6 + 12 * (k - 1)), rs::withAlpha(rs::white, alpha),
                                        ui::FitUIFontSize(a.Subtitle, in.W - 16, in.W < 200 ? 15 : 16, 8));
            continue;
        }
        // The centre card.
        const double x = s.X, y = s.Y, w = s.W, h = s.H, p = 18, sz = 18;
        ui::DrawNeonPanel(dst, x, y, w, h, A, time);
        const double ix = x + p, iw = w - 2 * p;
        // Everything in the card's body is drawn through this clip, so scrolled text is cut at the
        // padding and not painted over the frame.
        drovik::Image* clip = inventoryClipImage(dst, ix, y + p, iw, h - 2 * p);
        // Each part of the body draws at pen and moves it down. Starting it higher by the scroll
        // offset shifts the whole body, including the button rectangles stored from it.
        double pen = y + p - archetypeScrollY;
        if (clip != nullptr) {
            const double D = w < 400 ? 28 : 36;
            shapes::DrawGlowShape(clip, archetypeShape(a), A, true, x + w / 2, pen + D / 2, D,
                                  ui::ReducedMotion() ? 0 : 0.5 * time, A);
            const double ns = rs::fitVaveSize(a.Name, iw, sz + 4);
            const double nameTop = pen + D + 12;
            ui::DrawVaveText(clip, a.Name, A, x + w / 2 - ui::MeasureVaveText(a.Name, ns) / 2, nameTop, ns, 2);
            const double subS = ui::FitUIFontSize(a.Subtitle, iw, sz - 1, 9);
            // Centred below the name by half its own height and a gap, so its
            // capitals keep clear of the name's feet, which 10 below the line met.
            const double subY = nameTop + 1.35 * ui::EffectiveTextSize(ns) + std::max(10.0, ui::TextHeight(subS) / 2 + 8) +
                                12 * (k - 1);
            ui::DrawUITextCenteredSized(clip, a.Subtitle, int(x + w / 2), int(subY), rs::white, subS);
            const double descY = subY + 1.2 * ui::EffectiveTextSize(subS) + 14;
            // The wrapped text returns its height, so everything below follows the length of the
            // description.
            pen = descY + ui::DrawUITextWrapped(clip, a.Description, rs::white, int(ix), int(descY), iw, sz - 2) + 14;
            shapes::DrawRect(clip, rs::dimColor(A, 3), ix, pen, x + w - p - ix, 1);
            ui::DrawUITextSized(clip, "ABILITIES", int(ix), int(pen + 12), sz - 1, A);
            double row = pen + 12 + 1.2 * ui::EffectiveTextSize(sz - 1) + 8;
            for (const abilityEntry& e : rogueArchetypeAbilityEntries(a, keys)) {
                ui::SurfaceStyle st;
                st.Accent = A;
                st.Fill = rs::withAlpha(rs::dimColor(A, 6), 210);
                st.Elevation = ui::SurfaceRaised;
                st.AccentSide = ui::AccentBottom;
                st.Depth = 3;
                const ui::SurfaceRect kb = ui::DrawSurface(clip, ix, row, 24 * k, 20 * k, st);
                ui::DrawUITextInBoxSized(clip, e.key, rs::white, kb.X, kb.Y, kb.W, kb.H, sz - 2);
                // The key cap is 24 wide at 100 % and grows by k, so the text column moves with it
                // and stays 8 away: at k 1.5 the cap is 36 and the text starts at 44.
                const double tx = ix + 32 + 24 * (k - 1);
                ui::DrawUITextSized(clip, e.ability->Name, int(tx), int(row + 1),
                                    ui::FitUIFontSize(e.ability->Name, ix + iw - 4 - tx, sz, 8), A);
                const double dh = ui::DrawUITextWrapped(clip, e.ability->Description, rs::white, int(tx),
                                                        int(row + 22 * k), ix + iw - 4 - tx, sz - 3);
                row += 22 * k + dh + 10;
            }
            pen = row;
            shapes::DrawRect(clip, rs::dimColor(A, 3), ix, pen, x + w - p - ix, 1);
            const int64_t id = int64_t(a.ID);
            // Without a save manager the card still draws, with mastery level 0 and story step 0.
            const int64_t level = saveManager ? masteryLevelFromXP(saveManager->GetRogueArchetypeMastery(id)) : 0;
            const auto stat = archetypeStat(id);
            const int64_t wins = stat && stat->Runs > 0 ? stat->Wins : 0;
            const int64_t step = saveManager ? saveManager->GetRogueArchetypeStoryStep(id) : 0;
            const std::string mastery = level >= 10 ? "MASTERY MAX" : "MASTERY Lv " + std::to_string(level);
            const std::string stats = stat && stat->Runs > 0
                                          ? std::to_string(stat->Wins) + " WINS / " + std::to_string(stat->Runs) + " RUNS"
                                          : "NO DATA";
            // The two texts share a line, one at each end. Fitting them joined by a space gives
            // one size at which they do not meet, unless the floor of 8 is reached. The story line
            // below does the same.
            const double s1 = ui::FitUIFontSize(mastery + " " + stats, iw, sz - 2, 8);
            double ly = pen + 10;
            ui::DrawUITextSized(clip, mastery, int(ix), int(ly), s1, rs::amber);
            ui::DrawUITextSized(clip, stats, int(x + w - p - ui::MeasureText(stats, s1).first), int(ly), s1,
                                {127, 127, 127, 255});
            ly += 1.2 * ui::EffectiveTextSize(s1) + 2;
            // Only the figure shown is capped at 13; the unlock text gets the step as saved.
            const std::string memory = "ARIA MEMORY " + std::to_string(std::min<int64_t>(step, 13)) + " / 13";
            const std::string unlock = rogue::events::RogueStoryNextUnlockText(step, wins);
            const double s2 = ui::FitUIFontSize(memory + " " + unlock, iw, sz - 3, 8);
            ui::DrawUITextSized(clip, memory, int(ix), int(ly), s2, rs::cyan);
            ui::DrawUITextSized(clip, unlock, int(x + w - p - ui::MeasureText(unlock, s2).first), int(ly), s2, A);
            pen = ly + 1.2 * ui::EffectiveTextSize(s2) + 2;
            if (level >= 1) {
                const std::string bonus = rogue::GetMasteryMods(a.ID, level).FormatBonusSummary();
                const double s3 = ui::FitUIFontSize(bonus, iw, sz - 3, 8);
                ui::DrawUITextSized(clip, bonus, int(ix), int(pen), s3, A);
                pen += 1.2 * ui::EffectiveTextSize(s3) + 4;
            }
            // The button rectangles are written only here, and the update method reads them under
            // the same condition.
            if (maxAscension > 0) {
                const rogue::AscensionMods mods = rogue::GetAscensionMods(selectedAscension);
                pen += 4;
                ui::DrawUITextSized(clip, "ASCENSION", int(ix), int(pen), sz - 2, rs::amber);
                // 22 x 18 at 100 %; where the scale or a small window's floor
                // grows their signs the buttons take them whole.
                double abw = tablet ? touch : 22, abh = tablet ? touch : 18;
                const bool grown = ui::TextGrowth(sz - 1) > 0;
                if (grown) {
                    // What the frame takes from the button's height. Adding it back to the text
                    // height plus 4 leaves the sign room inside the frame; the width then stays at
                    // least 4 more than the height.
                    const double pad = abh - ui::resolveSurface(0, 0, abw, abh, idle, true).H;
                    abh = std::max(abh, ui::TextHeight(sz - 1) + 4 + pad);
                    abw = std::max(abw, abh + 4);
                }
                // At either end of the range the button stays in place but turns white and is
                // drawn as disabled.
                const bool canDown = selectedAscension > 0, canUp = selectedAscension < maxAscension;
                // The buttons start clear of the label, which a larger text scale widens.
                const double lbx = ix + std::max(90.0, ui::MeasureText("ASCENSION", sz - 2).first + 8);
                ascLeftBtnRect = {lbx, pen, abw, abh};
                const ui::RGBA lc = canDown ? rs::cyan : rs::white;
                const ui::SurfaceRect lb = ui::DrawControlSurface(
                    clip, lbx, pen, abw, abh, lc, surfaceState(canDown, false, hovered(lbx, pen, abw, abh)), time);
                ui::DrawUITextInBoxSized(clip, "-", lc, lb.X, lb.Y, lb.W, lb.H, sz - 1);
                const std::string lvl = std::to_string(selectedAscension) + " / " + std::to_string(maxAscension);
                const double lx = lbx + abw + 8;
                ui::DrawUITextSized(clip, lvl, int(lx), int(pen + 1), sz - 2, rs::white);
                // The plus button follows the width of the level text, so going from "9 / 20" to
                // "10 / 20" moves it; its rectangle is therefore stored anew on each draw.
                const double rx = lx + ui::MeasureText(lvl, sz - 2).first + 8;
                ascRightBtnRect = {rx, pen, abw, abh};
                const ui::RGBA rc = canUp ? rs::cyan : rs::white;
                const ui::SurfaceRect rb = ui::DrawControlSurface(
                    clip, rx, pen, abw, abh, rc, surfaceState(canUp, false, hovered(rx, pen, abw, abh)), time);
                ui::DrawUITextInBoxSized(clip, "+", rc, rb.X, rb.Y, rb.W, rb.H, sz - 1);
                if (!mods.TierName.empty())
                    ui::DrawUITextSized(clip, mods.TierName, int(rx + abw + 12), int(pen + 1), sz - 2,
                                        ascensionTierColor(selectedAscension));
                pen += (grown ? std::max(abh, ui::TextHeight(sz - 2)) : abh) + 2;
                pen += drawRogueAscensionEffectChips(clip, rogueAscensionEffectChips(mods), ix, pen, iw, sz - 4);
            }
        }
        // Adding the scroll back makes the height independent of the scroll position. If the body
        // starts at 100 and is scrolled by 50, a pen ending at 650 gives 612, with 12 of space at
        // the end. Without a clip image the result is just 12.
        archetypeContentH = (pen + archetypeScrollY) - (y + p) + 12;
        // Drawn on dst and not on the clip, because the bar stands in the right padding, outside
        // the clipped area.
        if (archetypeContentH > h - 2 * p)
            ui::DrawScrollbar(dst, x + w - 9, y + p, 4, h - 2 * p, archetypeScrollY, archetypeContentH - (h - 2 * p),
                              archetypeContentH, h - 2 * p);
    }
    const rogue::Archetype& sel = rogue::GetArchetype(rogue::ArchetypeID(archetypeSelected));
    const double startW = startButtonW(geo);
    const double sx = cx - startW / 2;
    const ui::SurfaceRect in = ui::DrawControlSurface(dst, sx, startY, startW, T, rs::toRGBA(sel.Color),
                                                      surfaceState(true, false, hovered(sx, startY, startW, T)), time);
    ui::DrawVaveTextInBox(dst, startLabel, rs::white, in.X, in.Y, in.W, in.H, rs::fitVaveSize(startLabel, startW - startLabelRoom(), 20), 2);
    const std::string_view hint = tablet ? "Tap PREV / NEXT to browse"
                                         : "[A/D] or [LEFT/RIGHT] to browse  |  ENTER start  |  [ or ] ascension";
    ui::DrawUITextSized(dst, hint, int(cx - ui::MeasureText(hint, 15).first / 2), int(startY + T + 12), 15,
                        {127, 127, 127, 255});
    // Comes last so that the tooltip lies over the cards and buttons.
    drawHoverTooltip(dst);
}

// Gives the chips' texts without their colours, built by the same function as the drawn ones, so
// the wording cannot drift apart. The labels are moved out, as the chip list is a temporary.
std::vector<std::string> rogueAscensionEffectLabels(const rogue::AscensionMods& m) {
    std::vector<std::string> out;
    for (chip& c : rogueAscensionEffectChips(m)) out.push_back(std::move(c.label));
    return out;
}

}  // namespace hw::roguescene
