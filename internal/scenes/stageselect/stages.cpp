/*
 * Lays out, draws and handles input for the scrolling list of stages, with its start, endless and
 * difficulty buttons. The card geometry comes from shared helpers that both drawing and hit
 * testing call, so a button is pressed where it is seen. Each update runs overlays, tabs and
 * preview buttons first, then dragging, then keys, and last the release that counts as a tap on a
 * card. The two sides share the scroll offset, the selected level and the drag start. Phone
 * layouts branch off early to their own list, card and overlay code.
 */
#include <algorithm>
#include <cmath>

#include "internal/data/gauntlet.hpp"
#include "internal/input/gamepad.hpp"
#include "internal/render/shapes/catalogue.hpp"
#include "internal/scenes/stageselect/internal.hpp"
#include "internal/scenes/stageselect/stage_overlays.hpp"

namespace hw::stageselect {
namespace {

// Padding around a button label. On a tablet it grows until the 16-unit label, taken as 1.2 lines
// high, fills a touch target: with minTouch() at 44 and a 100 percent scale it is (44 - 19.2) / 2
// = 12.4. At 200 percent the same sum gives 2.8, and the floor of 6 applies.
double actionInset() {
    if (!isTablet()) return 6;
    return std::max(6.0, (minTouch() - 1.2 * 16 * ui::UIScalePercent() / 100) / 2);
}


// Height of the band at the foot of an unlocked card that holds the difficulty buttons. A tablet
// leaves 16 units around a touch-sized button, so a minTouch() of 44 gives 60.
double difficultyStrip() { return isTablet() ? std::max(40.0, 16 + minTouch()) : 40; }

// Size of one difficulty button, the space between two of them, and the text size of their labels.
struct diffMetrics {
    double w, h, gap, size;
};
// The sizes follow the device and not the column width. Off a tablet the four buttons take 4 * 80
// + 3 * 8 = 344 units, which the column has to hold.
diffMetrics difficultyLayout(double) {
    if (isTablet()) return {std::max(80.0, minTouch()), minTouch(), 8, 18};
    return {80, 24, 8, 18};
}

}  // namespace

// Takes the level's ID, not its index in the list. The IDs follow no regular step, so a new danger
// stage has to be added here by hand.
bool isDangerStage(int64_t id) {
    return id == 15 || id == 30 || id == 45 || id == 55 || id == 60 || id == 65 || id == 75;
}

// Width kept free at the right of a card for both buttons. The six insets are two inside each
// button, one between them and one at the card's edge. It is reserved even when ENDLESS is not
// shown, so completing a stage does not shift its text.
double actionReservation(double inset) {
    return ui::MeasureText("START", 16).first + ui::MeasureText("ENDLESS", 16).first + 6 * inset;
}

// Places a button by its right edge and centres it in the band. A 50 by 20 label with inset 6,
// right edge 600 and a band from 100 of height 60 gives a 62 by 32 button at 538, 114.
UIRect buttonAt(std::string_view label, double right, double bandY, double bandH, double size, double inset) {
    auto [w, h] = ui::MeasureText(label, size);
    double bw = w + 2 * inset, bh = h + 2 * inset;
    return {right - bw, bandY + (bandH - bh) / 2, bw, bh};
}

void drawMiniStars(drovik::Image* dst, int64_t earned, int64_t total, double cx, double y) {
    // Centres the row on cx with 14 units between stars: three stars around 100 stand at 86, 100
    // and 114.
    double x0 = cx - double(total - 1) * 14 / 2;
    for (int64_t i = 0; i < total; ++i) {
        double x = x0 + double(i) * 14;
        if (i < earned) {
            shapes::DrawGlowShape(dst, 5, palette::yellow, true, x, y, 6, 0, palette::orange);
        } else {
            shapes::DrawShape(dst, 5, {60, 60, 80, 180}, false, x, y, 4.8, 0, 1);
        }
    }
}

UIRect Scene::stageListBounds() const {
    // The phone list's own viewport is used only while its cache is valid; until then the whole
    // content panel stands in for it.
    if (phoneStageListShown() && phoneStageListCacheValid) return phoneStageListCache.viewport;
    if (stageSelectUsesPhoneLayout()) return phoneContentPanelBounds();
    auto t = computeDesktopTwoPaneLayout(isTablet() ? 560 : 620);
    return t.list;
}

double Scene::stageCardX() const {
    return stageSelectUsesPhoneLayout() ? phoneContentPanelBounds().X + 6 : desktopContentMargin();
}

double Scene::calculateLevelCardWidth(const LevelInfo& l) const {
    if (stageSelectUsesPhoneLayout()) return stageCardMaxWidth();
    // Level IDs start at 1 and presentations at 0. This lookup goes by ID while drawLevelCard goes
    // by list index, so levels and presentations must both stay in ID order.
    const auto& p = presentations[size_t(l.ID - 1)];
    double tw = ui::MeasureText(p.title, 18).first, ww = ui::MeasureText(p.waveLine, 16).first;
    // No wider than the list: a scaled font's title is fitted to the card instead.
    return std::min(620.0, std::max(580.0, std::max(tw, ww) + 80 + actionReservation(actionInset()) + 20));
}

// Top of a card before scrolling; callers subtract the scroll offset themselves. The 4 is the gap
// between cards and has to match the pitch used for the scrollbar and for finding the tapped card.
double Scene::virtualCardY(int index, double top) const { return top + index * (getActualCardHeight() + 4); }

// Button rectangles for a card whose top is at y. Drawing passes the scrolled position and the tap
// code must pass the same one. A locked card gets no rectangles, so callers check Unlocked before
// they use the result.
Scene::cardButtons Scene::levelCardButtons(const LevelInfo& l, double y) const {
    cardButtons b;
    double x = stageCardX(), w = calculateLevelCardWidth(l), h = getActualCardHeight();
    double strip = l.Unlocked ? difficultyStrip() : 0, band = h - strip, inset = actionInset();
    if (l.Unlocked) {
        b.hasEndless = l.Completed;
        double right = x + w - inset;
        if (b.hasEndless) {
            // ENDLESS takes the right edge and START moves to its left; without ENDLESS, START
            // stands at the edge itself.
            b.endless = buttonAt("ENDLESS", right, y, band, 16, inset);
            right = b.endless.X - inset;
        }
        b.start = buttonAt("START", right, y, band, 16, inset);
        // The first 80 units belong to the icon. The tiers are centred in what is left before the
        // reserved button width, which is the same column the title and wave line use.
        double colX = x + 80, colW = w - 80 - actionReservation(inset);
        auto m = difficultyLayout(colW);
        double rowW = 4 * m.w + 3 * m.gap;
        double rx = colX + (colW - rowW) / 2, ry = y + band + (strip - m.h) / 2;
        for (int t = 0; t < 4; ++t) b.tiers[size_t(t)] = {rx + t * (m.w + m.gap), ry, m.w, m.h};
        b.hasTiers = true;
    }
    return b;
}

// Draws one desktop or tablet card from back to front: the panel, the icon with its stars, the
// text, then the buttons. The index picks the presentation and icon, while the level's ID picks
// saved progress and the danger colour. The view edges serve only to leave out text and labels
// that would be cut.
void Scene::drawLevelCard(drovik::Image* dst, int index, double y, const LevelInfo& l, double viewTop,
                          double viewBottom) {
    // A card at the list's edge shows only its lines that fit whole: no half-cut line.
    const auto whole = [&](double top, double height) { return top >= viewTop - 1 && top + height <= viewBottom + 1; };
    const auto& p = presentations[size_t(index)];
    double x = stageCardX(), w = calculateLevelCardWidth(l), h = getActualCardHeight();
    bool selected = index == selectedLevel, danger = isDangerStage(l.ID);
    bool hov = ui::IsHovered(x, y, w, h);
    RGBA c;
    int style;
    if (danger) {
        c = selected ? RGBA{255, 50, 50, 255} : RGBA{180, 50, 50, 255};
        // Selection comes before the lock, so a selected locked card still shows as selected;
        // hover counts only for an unlocked card that is not selected.
        style = selected ? 2 : !l.Unlocked ? 3 : hov ? 1 : 0;
    } else if (selected) {
        c = l.Unlocked ? palette::cyan : palette::yellow;
        style = 2;
    } else if (!l.Unlocked) {
        c = {60, 60, 70, 255}, style = 3;
    } else {
        c = {60, 100, 140, 255}, style = hov ? 1 : 0;
    }
    ui::DrawCardAnimated(dst, x, y, w, h, c, style, time);

    double strip = l.Unlocked ? difficultyStrip() : 0, band = h - strip;
    double iconY = y + band / 2;
    bool selUnlocked = selected && l.Unlocked;
    // Only the selected, unlocked stage pulses. The star row below is placed from this size, so it
    // moves with the pulse.
    double isz = selUnlocked ? 20 + 4 * ui::GlowPulse(time, 3) : 22;
    double rot = ui::ReducedMotion() ? 0 : 0.3 * time;
    RGBA ic = !l.Unlocked ? RGBA{50, 50, 60, 255} : l.Completed ? RGBA{0, 255, 100, 255} : RGBA{0, 220, 255, 255};
    RGBA ig = !l.Unlocked ? RGBA{40, 40, 50, 255} : l.Completed ? RGBA{50, 255, 150, 255} : RGBA{0, 180, 255, 255};
    static constexpr int iconShapes[7] = {0, 1, 2, 3, 4, 5, 6};
    // The seven shapes repeat down the list: index 8 gets shape 1 again.
    shapes::DrawGlowShape(dst, iconShapes[index % 7], ic, false, x + 40, iconY, isz, rot, ig);
    if (l.Completed) {
        double ry = iconY + isz + 8;
        drawMiniStars(dst, l.StarRating, 3, x + 40, ry);
        double mx = x + 72;
        if (p.hasMastery) {
            if (l.MasteryCompleted) {
                shapes::DrawGlowShape(dst, 5, {255, 90, 0, 255}, true, mx, ry, 5,
                                      ui::ReducedMotion() ? 0 : 0.5 * time, {255, 150, 0, 255});
            } else {
                shapes::DrawShape(dst, 5, {60, 60, 80, 180}, false, mx, ry, 4, 0, 1);
            }
            mx += 16;
        }
        // With no save manager the badge falls back to the colour of tier 1.
        int64_t top = saveManager != nullptr ? saveManager->GetHighestCompletedDifficulty(l.ID) : 1;
        RGBA tc = tierColor(top);
        shapes::DrawGlowShape(dst, 7, tc, true, mx, ry, 4, 0, {uint8_t(tc.R / 2), uint8_t(tc.G / 2), uint8_t(tc.B / 2), 255});
    }
    double inset = actionInset();
    double colX = x + 80, colW = w - 80 - actionReservation(inset);
    // Title and wave line each own half of the band and are tested on their own, so a card sliding
    // off the top loses its title first and keeps the wave line until that too would be cut.
    if (whole(y, band / 2)) ui::DrawUITextInBoxSized(dst, p.title, palette::text, colX, y, colW, band / 2, 18);
    if (whole(y + band / 2, band / 2))
        ui::DrawUITextInBoxSized(dst, p.waveLine, palette::text, colX, y + band / 2, colW, band / 2, 16);
    if (danger) {
        auto [ww, wh] = ui::MeasureText(p.waveLine, 16);
        // The tag goes 8 units right of the wave line, reckoned as centred in the column at size
        // 16. A change to that line's size or box has to be repeated here.
        double wx = colX + (colW - ww) / 2 + ww + 8, wy = y + band / 2 + (band / 2 - wh) / 2 - 2;
        if (whole(wy, ui::MeasureButtonSized("DANGER", 14, 3).second))
            ui::DrawTextButtonSized(dst, "DANGER", palette::red, wx, wy, 14, 3, palette::red, {80, 20, 20, 220});
    }
    // A locked card ends here with its tag centred on the full height, since it has no difficulty
    // strip and levelCardButtons gives it no rectangles.
    if (!l.Unlocked) {
        auto [bw, bh] = ui::MeasureButtonSized("LOCKED", 16, inset);
        if (whole(y + (h - bh) / 2, bh))
            ui::DrawTextButtonSized(dst, "LOCKED", {60, 60, 70, 255}, x + w - inset - bw, y + (h - bh) / 2, 16, inset,
                                    palette::muted, {30, 30, 40, 200});
        return;
    }
    auto b = levelCardButtons(l, y);
    int64_t chosen = chosenDifficulty(l.ID);
    // START wears the colour of the chosen tier, so the button shows at which difficulty the stage
    // will begin.
    RGBA tc = tierColor(chosen);
    if (whole(b.start.Y, b.start.H))
        ui::DrawTextButtonSized(dst, "START", tc, b.start.X, b.start.Y, 16, inset, palette::text, divided(tc, 6, 180));
    if (b.hasEndless && whole(b.endless.Y, b.endless.H)) {
        bool eh = ui::IsHovered(b.endless.X, b.endless.Y, b.endless.W, b.endless.H);
        ui::DrawTextButtonSized(dst, "ENDLESS", eh ? raised(palette::magenta, 40) : palette::magenta, b.endless.X,
                                b.endless.Y, 16, inset, palette::text,
                                eh ? divided(palette::magenta, 3, 220) : divided(palette::magenta, 6, 180));
    }
    auto m = difficultyLayout(colW);
    for (int t = 0; t < 4; ++t) {
        const UIRect& r = b.tiers[size_t(t)];
        // The button face is drawn even when partly outside the list, where the clipped view cuts
        // it; only its label waits until the whole button fits.
        drawStageDifficultyButton(dst, t, r, l.ID, chosen, m.size, false, whole(r.Y, r.H));
    }
}

// Draws one tier button in one of three looks: chosen, available or locked. The locked argument
// overrides the saved state, and without a save manager a tier that is not chosen counts as
// locked. The chosen look is tested before availability, so the current choice stays marked
// whatever the save says.
void Scene::drawStageDifficultyButton(drovik::Image* dst, int t, const UIRect& r, int64_t levelID, int64_t chosen,
                                      double size, bool locked, bool label) {
    bool unlocked = !locked && saveManager != nullptr && saveManager->IsDifficultyUnlocked(levelID, t);
    bool isChosen = !locked && chosen == t;
    RGBA col = tierColor(t);
    uint8_t state;
    RGBA face, labelColor;
    // Hover needs an unlocked tier, so a locked button does not react to the pointer.
    bool th = unlocked && ui::IsHovered(r.X, r.Y, r.W, r.H);
    if (isChosen) {
        face = divided(col, 3, 215), labelColor = col;
        state = th && in->LeftDown() ? ui::StatePressed : ui::StateSelected;
    } else if (unlocked) {
        face = divided(col, 8, 170), labelColor = rgb(col, 190);
        state = th ? (in->LeftDown() ? ui::StatePressed : ui::StateHover) : ui::StateIdle;
    } else {
        face = {20, 20, 30, 150}, labelColor = palette::muted;
        state = ui::StateLocked;
    }
    ui::SurfaceStyle st;
    st.Accent = col;
    st.Fill = face;
    st.Elevation = ui::SurfaceRaised;
    st.State = state;
    st.Time = time;
    ui::DrawSurface(dst, r.X, r.Y, r.W, r.H, st);
    if (label) ui::DrawUITextInBoxSized(dst, tierName(t), labelColor, r.X, r.Y + 1, r.W, r.H, size);
}

// Chooses what fills the list area. An open phone preview covers it, so nothing is drawn; next
// come the gauntlet page and the phone's own list, and only then the general card list with its
// scrollbar.
void Scene::drawStagesContent(drovik::Image* dst) {
    bool phone = stageSelectUsesPhoneLayout();
    if (phone && (phoneStagePreviewOpen || phoneChallengePreviewOpen || phoneGauntletPreviewOpen)) return;
    if (stagesSubTab == 1) {
        drawGauntletContent(dst);
        return;
    }
    if (phoneStageListShown()) {
        drawPhoneStageList(dst);
        return;
    }
    auto lb = stageListBounds();
    if (phone) {
        shapes::DrawRect(dst, {15, 25, 40, 220}, lb.X, lb.Y, lb.W, lb.H);
        shapes::DrawRectOutline(dst, palette::cyan, lb.X, lb.Y, lb.W, lb.H, 1);
    }
    double h = getActualCardHeight(), top = lb.Y + 4, usable = lb.H - 4;
    double maxScroll = getMaxScroll();
    // Besides hiding a bar that is not needed, this keeps maxScroll from being zero where the
    // thumb position divides by it.
    if (maxScroll > 0) {
        // Outside phones the bar stands 4 units to the right of a card of the greatest width, 620,
        // so it stays in place when cards are narrower.
        double bw = phone ? 4 : 6, tx = phone ? lb.Right() - 6 : stageCardX() + 620 + 4;
        shapes::DrawRect(dst, {30, 40, 55, 200}, tx, top, bw, usable);
        // The thumb is to the track as the track is to the whole list. A track of 600 and 30 cards
        // with a pitch of 100 give 600 * 600 / 3000 = 120, and the thumb then travels over the
        // remaining 480. The minimum of 30 keeps it easy to see in a very long list.
        double th = std::max(30.0, usable * usable / ((h + 4) * double(levels.size())));
        double ty = top + (usable - th) * scrollOffset / maxScroll;
        shapes::DrawRect(dst, isDragging ? palette::cyan : RGBA{80, 120, 160, 255}, tx, ty, bw, th);
    }
    // Cards scrolled partly out of the list are cut at its edges.
    drovik::Image* view = clipPhoneContent(dst, lb, listView);
    if (view == nullptr) return;
    for (size_t i = 0; i < levels.size(); ++i) {
        double y = virtualCardY(int(i), top) - scrollOffset;
        // Skips cards wholly above or below the list; those that only touch an edge are still
        // drawn and clipped.
        if (y + h + 4 < top || y > top + usable) continue;
        if (phone) {
            drawPhoneStageCard(view, int(i), y, levels[i]);
        } else {
            drawLevelCard(view, int(i), y, levels[i], lb.Y, lb.Y + lb.H);
        }
    }
}

// Tests the buttons of the preview pane, not those on the list's cards, and returns true when it
// has started a level. It does not look at Unlocked, so the caller must.
bool Scene::tapStageButtons(const LevelInfo& l, double x, double y) {
    // A rectangle without width is one that was not laid out; without this test a tap exactly on
    // its corner would count as a hit.
    auto contains = [&](const UIRect& r) { return r.W > 0 && x >= r.X && x <= r.X + r.W && y >= r.Y && y <= r.Y + r.H; };
    auto lay = computeDesktopStagePreviewLayout(l);
    if (contains(lay.start)) {
        startLevel(l.ID, ModeCampaign);
        return true;
    }
    if (l.Completed && contains(lay.endless)) {
        startLevel(l.ID, ModeEndless);
        return true;
    }
    return false;
}

// One frame of input for the stage list. The steps run from the topmost layer down, and each one
// that takes the input returns, so a single tap cannot both press a button and select the card
// behind it.
void Scene::updateStagesTab() {
    if (stagesSubTab == 1 && phoneModesPageActive()) {
        updatePhoneModeTab(TabStages);
        return;
    }
    // The overlay is asked first, and when it takes the input the list is not asked at all.
    if (handlePhoneStageOverlayInput() || handlePhoneStageListInput()) return;
    bool phone = stageSelectUsesPhoneLayout();
    scrollListByWheelAndStick();
    auto t = justTapped();
    // The selection can be out of range, for instance when there are no levels, so both the
    // preview buttons and the keys depend on this test.
    bool validSel = selectedLevel >= 0 && selectedLevel < int(levels.size());
    if (t.happened) {
        if (handleTabClick(t.x, t.y)) return;
        if (stagesSubTab == 1) {
            if (gauntletTab.tap(pageHub(), stages(), t.x, t.y, phone)) return;
        }
        if (!phone && stagesSubTab == 0 && validSel && levels[size_t(selectedLevel)].Unlocked &&
            tapStageButtons(levels[size_t(selectedLevel)], t.x, t.y))
            return;
    }
    auto lb = stageListBounds();
    auto [mx, my] = in->CursorRef();
    // A drag can begin only inside the list, but once begun it goes on while the button is held,
    // even outside.
    if (in->LeftJustPressed() && my >= listTop + 4 && my <= listTop + lb.H && mx >= lb.X && mx <= lb.X + lb.W) {
        isDragging = true;
        dragStartY = lastMouseY = int(my);
        dragStartScroll = scrollOffset;
    }
    if (isDragging && in->LeftDown()) {
        scrollVelocity = lastMouseY - my;
        lastMouseY = int(my);
        // The offset is worked out from where the press began and not added up frame by frame, so
        // rounding does not build up. A press at 400 with offset 100, now at 350, gives 150.
        scrollOffset = dragStartY - my + dragStartScroll;
        clampScroll();
    } else {
        if (isDragging && !in->LeftDown()) isDragging = false;
        // After a release the list glides on and loses 8 percent of its speed each frame: 10, then
        // 9.2, then 8.46. At 0.5 or below it stops dead instead of creeping.
        if (std::abs(scrollVelocity) > 0.5) {
            scrollOffset += scrollVelocity;
            scrollVelocity *= 0.92;
            clampScroll();
        } else {
            scrollVelocity = 0;
        }
    }
    // A valid selection means n is at least 1, which the modulo below needs.
    if (stagesSubTab == 0 && validSel) {
        int n = int(levels.size());
        bool moved = false;
        bool up = actions != nullptr && actions->JustPressed(ActionNavUp);
        bool down = actions != nullptr && actions->JustPressed(ActionNavDown);
        if (gamepad != nullptr && gamepad->CursorActive) {
            // The repeat timer is fed a fixed sixtieth of a second per update, so its pace follows
            // the update rate. The stick must also be pushed past half way before a step counts.
            auto [step, dir] = gamepad->NavVertical.Update(gamepad->LeftY, 1.0 / 60);
            if (step && std::abs(gamepad->LeftY) > 0.5) {
                up = up || dir < 0;
                down = down || dir > 0;
            }
        }
        // Single steps wrap around: with 75 levels, up from 0 gives (0 - 1 + 75) % 75 = 74. Adding
        // n keeps the left side from being negative. The page keys stop at the ends instead, so 3
        // goes to 0.
        if (up) selectedLevel = (selectedLevel - 1 + n) % n, moved = true;
        if (down) selectedLevel = (selectedLevel + 1) % n, moved = true;
        if (in->KeyJustPressed(keyPageUp)) selectedLevel = std::max(0, selectedLevel - 10), moved = true;
        if (in->KeyJustPressed(keyPageDown)) selectedLevel = std::min(n - 1, selectedLevel + 10), moved = true;
        if (moved) ensureSelectedVisible();
        // Read after the moves above, so a confirm in the same frame starts the level just
        // selected.
        const auto& l = levels[size_t(selectedLevel)];
        if (actions != nullptr && actions->JustPressed(ActionConfirm) && l.Unlocked) {
            startLevel(l.ID, ModeCampaign);
            return;
        }
        if (in->KeyJustPressed(keyE) && l.Unlocked && l.Completed) {
            startLevel(l.ID, ModeEndless);
            return;
        }
    }
    // A release counts as a tap when the press began in the list and the pointer ended less than
    // 10 units above or below it; anything longer was a scroll. The test uses dragStartY because
    // isDragging may already have been cleared above.
    if (in->LeftJustReleased()) {
        double top = listTop + 4;
        if (stagesSubTab == 0 && dragStartY >= top && std::abs(my - dragStartY) < 10 && my >= top &&
            my <= listTop + lb.H) {
            double pitch = getActualCardHeight() + 4;
            // Floor keeps a position above the first card negative, where plain truncation would
            // make it card 0. With top 150, offset 250 and pitch 100, a tap at 350 gives 4.5, so
            // card 4. The gap under a card counts as part of that card.
            int i = int(std::floor((my - top + scrollOffset) / pitch));
            if (i >= 0 && i < int(levels.size())) {
                const auto& l = levels[size_t(i)];
                double cx = stageCardX();
                if (mx >= cx && mx <= cx + calculateLevelCardWidth(l)) {
                    // Selecting works on locked cards too, so they can be previewed, and it drops
                    // any selected challenge.
                    selectedLevel = i;
                    selectedChallengeID.clear();
                    if (phone) {
                        if (tapPhoneStageCard(l, virtualCardY(i, top) - scrollOffset, mx, my)) {
                            isDragging = false;
                            return;
                        }
                    } else if (l.Unlocked) {
                        // The card's scrolled position is rebuilt with the same formula as in
                        // drawing, so the rectangles match what is on screen.
                        auto b = levelCardButtons(l, virtualCardY(i, top) - scrollOffset);
                        auto hit = [&](const UIRect& r) { return mx >= r.X && mx <= r.X + r.W && my >= r.Y && my <= r.Y + r.H; };
                        if (b.hasEndless && hit(b.endless)) {
                            isDragging = false;
                            startLevel(l.ID, ModeEndless);
                            return;
                        }
                        if (hit(b.start)) {
                            isDragging = false;
                            startLevel(l.ID, ModeCampaign);
                            return;
                        }
                        for (int tr = 0; tr < 4; ++tr) {
                            // A tier tap only stores the choice for this level and starts nothing;
                            // a tier that is still locked is ignored.
                            if (hit(b.tiers[size_t(tr)]) && saveManager != nullptr &&
                                saveManager->IsDifficultyUnlocked(l.ID, tr)) {
                                selectedDifficulty[l.ID] = tr;
                            }
                        }
                    }
                }
            }
        }
        isDragging = false;
    }
}

}  // namespace hw::stageselect
