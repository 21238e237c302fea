/*
 * Draws the hub's campaign list and preview, and turns taps, drags, the stick and keys into
 * selection, scrolling and level starts. The list is one column of equal rows, each level followed
 * by its challenge cards; drawing and hit testing both work from that row order and from
 * lists.offset, so a change to one must be made in the other. campaign.selected and
 * campaign.challengeID share the preview, and a tap that picks one clears the other. The GAUNTLET
 * sub-tab and much of the phone layout are handed to their own pages, which is why each method
 * starts with early returns.
 */
#include <algorithm>
#include <cmath>

#include "internal/data/gauntlet.hpp"
#include "internal/input/gamepad.hpp"
#include "internal/draw/catalogue.hpp"
#include "internal/data/challenges.hpp"
#include "internal/scenes/stageselect/play/campaign_page.hpp"
#include "internal/scenes/stageselect/hub_pages.hpp"
#include "internal/scenes/stageselect/hub_services.hpp"
#include "internal/scenes/stageselect/internal.hpp"
#include "internal/scenes/stageselect/phone/phone_overlay.hpp"
#include "internal/scenes/stageselect/phone/phone_shell.hpp"
#include "internal/scenes/stageselect/play/stage_services.hpp"
#include "internal/scenes/stageselect/play/stage_overlays.hpp"

namespace hw::stageselect {
// Counts the challenge cards listed under the levels above index, which is how far they push that
// level down in rows. An index past the end counts them all. The walk starts at the first level on
// each call.
int Scene::challengeCardsBefore(int index) const {
    int n = 0;
    for (int i = 0; i < index && i < int(campaign.levels.size()); ++i) {
        auto it = campaign.challengeCards.find(campaign.levels[size_t(i)].ID);
        if (it != campaign.challengeCards.end()) n += int(it->second.size());
    }
    return n;
}

// Gives a level card's top before scrolling; callers subtract lists.offset for the screen
// position. With two challenge cards under level 0, index 1 lands on row 3, at top plus three
// pitches.
double Scene::virtualCardY(int index, double top) {
    return top + (index + challengeCardsBefore(index)) * (stages().cardHeight() + 4);
}

void Scene::drawStagePreview(drovik::Image* dst) {
    if (nav.stagesSub() != 0) return;
    bool phone = stageSelectUsesPhoneLayout();
    // A chosen challenge is tested before the level range, because choosing one by tap sets
    // campaign.selected to -1 and the check below would leave the preview empty.
    if (!campaign.challengeID.empty()) {
        drawChallengePreview(dst);
        return;
    }
    if (campaign.selected < 0 || campaign.selected >= int(campaign.levels.size())) return;
    const auto& l = campaign.levels[size_t(campaign.selected)];
    if (phone) {
        auto& overlays = this->phone().stageOverlays();
        // The presentations are indexed by the level's own index, so that list must run parallel
        // to campaign.levels.
        if (overlays.stageOpen())
            overlays.drawStage(dst, pageHub(), stages(), l, campaign.presentations[size_t(campaign.selected)]);
        return;
    }
    const stagePreviewLayout o = campaignPage::previewLayout(pageHub(), stages(), l);
    campaignPage::drawPreview(dst, pageHub(), stages(), l, campaign.presentations[size_t(campaign.selected)], o,
                              pages->firstVisit.levelOneStartLit());
    // A toast goes down the map's top right, under the preview's title.
    toastRoom = {o.map.X + o.map.W - 8, o.map.Y + 8, o.map.X + 8};
}


void Scene::drawStagesContent(drovik::Image* dst) {
    bool phone = stageSelectUsesPhoneLayout();
    // An open phone overlay takes the list's place; drawStagePreview paints the stage one.
    if (phone && this->phone().stageOverlays().anyOpen()) return;
    if (nav.stagesSub() == 1) {
        pages->gauntletTab.drawList(dst, pageHub(), stages());
        return;
    }
    if (this->phone().stageListShown()) {
        this->phone().stageList().draw(dst, pageHub(), stages());
        return;
    }
    auto lb = stages().listBounds();
    if (phone) {
        shapes::DrawRect(dst, {15, 25, 40, 220}, lb.X, lb.Y, lb.W, lb.H);
        shapes::DrawRectOutline(dst, palette::cyan, lb.X, lb.Y, lb.W, lb.H, 1);
    }
    double h = getActualCardHeight(), top = lb.Y + 4, usable = lb.H - 4;
    double maxScroll = getMaxScroll();
    // Without overflow there is no bar, and the thumb's position below can divide by maxScroll.
    if (maxScroll > 0) {
        // Beside the first card (its width is every card's here).
        const double first = campaign.levels.empty() ? 580 : stages().cardWidth(campaign.levels.front());
        double bw = phone ? 4 : 6, tx = phone ? lb.Right() - 6 : stages().cardX() + first + 4;
        shapes::DrawRect(dst, {30, 40, 55, 200}, tx, top, bw, usable);
        // The thumb shrinks as the list grows but stays at least 30 high, so it can still be seen
        // in a long list.
        double th = std::max(30.0, usable * usable / ((h + 4) * double(campaign.levels.size())));
        // The thumb travels only the height it does not fill: with usable 600 and a thumb of 60,
        // half the scroll puts it 270 below top, and the full scroll sets its bottom on the
        // track's end.
        double ty = top + (usable - th) * lists.offset / maxScroll;
        shapes::DrawRect(dst, lists.dragging ? palette::cyan : RGBA{80, 120, 160, 255}, tx, ty, bw, th);
    }
    // Cards scrolled partly out of the list are cut at its edges.
    drovik::Image* view = clipPhoneContent(dst, lb, listView);
    if (view == nullptr) return;
    for (size_t i = 0; i < campaign.levels.size(); ++i) {
        double y = virtualCardY(int(i), top) - lists.offset;
        // Skips cards wholly outside the list; one that is partly visible passes and is cut by the
        // clipped view.
        if (y + h + 4 >= top && y <= top + usable) {
            if (phone) {
                this->phone().stageOverlays().drawCard(view, pageHub(), stages(), int(i), y, campaign.levels[i]);
            } else {
                campaignPage::drawCard(view, pageHub(), stages(), int(i), y, campaign.levels[i], lb.Y, lb.Y + lb.H);
            }
        }
        // The level's challenge cards follow it.
        auto it = campaign.challengeCards.find(campaign.levels[i].ID);
        if (it == campaign.challengeCards.end()) continue;
        for (const challengeCardInfo& c : it->second) {
            // Steps one pitch per challenge card, the same count challengeCardsBefore adds for the
            // next level, so the two never overlap.
            y += h + 4;
            if (y + h + 4 >= top && y <= top + usable) drawChallengeCard(view, y, c);
        }
    }
}

void Scene::updateStagesTab() {
    if (nav.stagesSub() == 1 && phone().modesPageActive()) {
        phone().modes().update(TabStages, pageHub(), stages());
        return;
    }
    if (phone().stagesInput()) return;
    // Declared only after the calls above: from here the name hides the member function, which is
    // then reached as this->phone().
    bool phone = stageSelectUsesPhoneLayout();
    scrollListByWheelAndStick();
    auto t = justTapped();
    // Guards each index by campaign.selected below, and also implies at least one level, so the
    // modulo by n cannot divide by zero.
    bool validSel = campaign.selected >= 0 && campaign.selected < int(campaign.levels.size());
    if (t.happened) {
        // A handled tap ends the tick, so it cannot also begin a drag or reach the release code
        // below.
        if (handleTabClick(t.x, t.y)) return;
        if (nav.stagesSub() == 1) {
            if (pages->gauntletTab.tap(pageHub(), stages(), t.x, t.y, phone)) return;
        }
        if (!phone && nav.stagesSub() == 0 && validSel && campaign.levels[size_t(campaign.selected)].Unlocked &&
            campaignPage::tapPreview(pageHub(), stages(), campaign.levels[size_t(campaign.selected)], t.x, t.y))
            return;
    }
    auto lb = stages().listBounds();
    auto [mx, my] = in->CursorRef();
    if (in->LeftJustPressed() && my >= listTop + 4 && my <= listTop + lb.H && mx >= lb.X && mx <= lb.X + lb.W) {
        lists.dragging = true;
        lists.dragStartY = lists.lastMouseY = int(my);
        lists.dragStartOffset = lists.offset;
    }
    if (lists.dragging && in->LeftDown()) {
        lists.velocity = lists.lastMouseY - my;
        lists.lastMouseY = int(my);
        // Measured from where the press began rather than added up tick by tick, so rounding does
        // not build up: pressed at 500 with offset 100, a pointer at 480 gives 120.
        lists.offset = lists.dragStartY - my + lists.dragStartOffset;
        clampScroll();
    } else {
        if (lists.dragging && !in->LeftDown()) lists.dragging = false;
        // Coasting starts on the release tick with the last drag step as speed. From 20 the list
        // moves 20, then 18.4, and so on until the speed is 0.5 or less.
        if (std::abs(lists.velocity) > 0.5) {
            lists.offset += lists.velocity;
            lists.velocity *= 0.92;
            clampScroll();
        } else {
            lists.velocity = 0;
        }
    }
    if (nav.stagesSub() == 0 && validSel) {
        int n = int(campaign.levels.size());
        bool moved = false;
        bool up = actions != nullptr && actions->JustPressed(ActionNavUp);
        bool down = actions != nullptr && actions->JustPressed(ActionNavDown);
        if (gamepad != nullptr && gamepad->CursorActive) {
            auto [step, dir] = gamepad->NavVertical.Update(gamepad->LeftY, 1.0 / 60);
            // A stick step counts only beyond half deflection; negative is up.
            if (step && std::abs(gamepad->LeftY) > 0.5) {
                up = up || dir < 0;
                down = down || dir > 0;
            }
        }
        // Adding n first keeps the remainder from going negative: from 0 of 15 levels, up gives
        // 14. Page keys stop at the ends instead.
        if (up) campaign.selected = (campaign.selected - 1 + n) % n, moved = true;
        if (down) campaign.selected = (campaign.selected + 1) % n, moved = true;
        if (in->KeyJustPressed(keyPageUp)) campaign.selected = std::max(0, campaign.selected - 10), moved = true;
        if (in->KeyJustPressed(keyPageDown)) campaign.selected = std::min(n - 1, campaign.selected + 10), moved = true;
        if (moved) ensureSelectedVisible();
        // Read after the move, so a confirm in the same tick starts the newly selected level.
        const auto& l = campaign.levels[size_t(campaign.selected)];
        if (actions != nullptr && actions->JustPressed(ActionConfirm) && l.Unlocked) {
            startLevel(l.ID, ModeCampaign);
            return;
        }
        if (in->KeyJustPressed(keyE) && l.Unlocked && l.EndlessOpen) {
            startLevel(l.ID, ModeEndless);
            return;
        }
    }
    if (in->LeftJustReleased()) {
        // Only where the preview is drawn: the GAUNTLET sub-tab shows its own START there.
        if (!phone && nav.stagesSub() == 0 && !campaign.challengeID.empty() && handleChallengePreviewClick(mx, my))
            return;
        double top = listTop + 4;
        // A release counts as a tap only within 10 of where the last drag began; a longer pull was
        // a scroll.
        if (nav.stagesSub() == 0 && lists.dragStartY >= top && std::abs(my - lists.dragStartY) < 10 && my >= top &&
            my <= listTop + lb.H) {
            double pitch = getActualCardHeight() + 4;
            // The gap under a card belongs to that card's row. At pitch 127.2 and offset 300, a
            // point 100 below top gives 400 / 127.2, so row 3. The pitch must equal the one in
            // virtualCardY, or taps would pick another row than the one drawn.
            const int row = int(std::floor((my - top + lists.offset) / pitch));
            // The row's level, or the challenge card listed there under one.
            int i = -1;
            const challengeCardInfo* card = nullptr;
            // Walks the levels with r as the row of level j. If level 0 has two challenge cards,
            // rows 1 and 2 are those cards and row 3 is level 1. A row past the end leaves both i
            // and card unset.
            for (int j = 0, r = 0; j < int(campaign.levels.size()) && row >= r; ++j, ++r) {
                if (row == r) {
                    i = j;
                    break;
                }
                auto it = campaign.challengeCards.find(campaign.levels[size_t(j)].ID);
                if (it == campaign.challengeCards.end()) continue;
                const int n = int(it->second.size());
                if (row <= r + n) {
                    card = &it->second[size_t(row - r - 1)];
                    break;
                }
                r += n;
            }
            const double cx = stages().cardX();
            const double cw = phone && !campaign.levels.empty() ? stages().cardWidth(campaign.levels.front()) : 580;
            if (card != nullptr && mx >= cx && mx <= cx + cw) {
                // A locked challenge card still uses up the release but leaves the selection as it
                // was.
                if (card->Unlocked) {
                    campaign.challengeID = card->ID;
                    campaign.selected = -1;
                    if (phone) {
                        this->phone().stageOverlays().reset(pageHub());
                        this->phone().stageOverlays().reopen(false, true, false);
                    }
                }
                lists.dragging = false;
                return;
            }
            if (i >= 0 && i < int(campaign.levels.size())) {
                const auto& l = campaign.levels[size_t(i)];
                double cx = stages().cardX();
                if (mx >= cx && mx <= cx + stages().cardWidth(l)) {
                    campaign.selected = i;
                    campaign.challengeID.clear();
                    if (phone) {
                        if (this->phone().stageOverlays().tapCard(pageHub(), stages(), l,
                                                                  virtualCardY(i, top) - lists.offset, mx, my)) {
                            lists.dragging = false;
                            return;
                        }
                    } else if (l.Unlocked) {
                        // Uses the same y as the drawing, so the buttons are tested where they
                        // appear. Locked levels are selected above but never get this far.
                        const auto p = campaignPage::release(pageHub(), stages(), l,
                                                             virtualCardY(i, top) - lists.offset, mx, my);
                        if (p != campaignPage::press::none) {
                            // Cleared here because the return skips the reset at the end.
                            lists.dragging = false;
                            startLevel(l.ID, p == campaignPage::press::endless ? ModeEndless : ModeCampaign);
                            return;
                        }
                    }
                }
            }
        }
        lists.dragging = false;
    }
}

}  // namespace hw::stageselect
