/*
 * Updates and draws the upgrades tab, which shows either a grid of three cards or the section
 * picked from it. In a section, an update scrolls, moves the focus, counts down the notice, then
 * handles refunds and taps. Drawing and hit testing each rebuild their rectangles from the same
 * layout helpers and the scroll offset in upg, so a change to one side must be matched in the
 * other. The mastery section shares this scrolling and refund flow but has its own drawing and
 * click routines.
 */
#include <algorithm>
#include <cmath>

#include "internal/core/format.hpp"
#include "internal/render/shapes/primitives.hpp"
#include "internal/input/gamepad.hpp"
#include "internal/scenes/stageselect/icons.hpp"
#include "internal/scenes/stageselect/internal.hpp"
#include "internal/scenes/stageselect/mastery_perks.hpp"
#include "internal/scenes/stageselect/scene.hpp"
#include "internal/ui/prompts/prompts.hpp"
#include "internal/ui/surface.hpp"
#include "internal/ui/text.hpp"
#include "internal/ui/widgets.hpp"

namespace hw::stageselect {
namespace {

constexpr int keyR = 17;

// Built once and kept. The index of a picked card becomes upg.subSection in updateUpgradesTab, so
// the order here must agree with the section constants.
const std::vector<gridCardDef>& upgradeCards() {
    static const std::vector<gridCardDef> cards = [] {
        std::vector<gridCardDef> c(3);
        c[0] = {TabUpgrades, 0, "TOWER BUFFS",
                "Spend stars on permanent tower stat upgrades. Damage, range, fire rate, and more.", nullptr, cyan};
        c[0].IconFunc = iconTowerBuffs;
        c[1] = {TabUpgrades, 1, "ARIA ABILITIES",
                "Unlock and upgrade ARIA's combat abilities. Equip up to four at a time; Reprise always stays on T.",
                nullptr, magenta};
        c[1].IconFunc = iconAriaAbilities;
        c[2] = {TabUpgrades, 2, "MASTERY PERKS",
                "Purchase powerful perks using mastery stars earned from campaign challenges.", nullptr, lavender};
        c[2].IconFunc = iconMasteryPerks;
        return c;
    }();
    return cards;
}

RGBA sectionAccent(int section) { return section == upgradeSectionARIA ? magenta : cyan; }
// The clamp lets callers pass a computed alpha without it wrapping around in the byte cast.
RGBA withAlpha(RGBA c, int a) { return {c.R, c.G, c.B, uint8_t(std::clamp(a, 0, 255))}; }
// Darkens an accent into a fill colour: a channel of 255 divided by 6 gives 42. Unlike withAlpha
// it does not clamp, so the alpha must already lie in 0 to 255, and d must not be zero.
RGBA upgradesTabDivided(RGBA c, int d, int a) { return {uint8_t(c.R / d), uint8_t(c.G / d), uint8_t(c.B / d), uint8_t(a)}; }

}  // namespace

// Null both when there is no save manager and when the one present does not implement the star
// store, so callers have to test the result.
starUpgradeStore* Scene::starStore() const { return dynamic_cast<starUpgradeStore*>(saveManager); }

upgradeSectionGeometry Scene::upgradeSectionLayout() const {
    return upgradeGeometry(desktopContentMargin(), contentTop, screenW(), isTablet() ? 16 : 20, getLevelListHeight());
}

// Zero outside the ARIA section, which makes the tracks start at the top of the well. A showing
// notice makes the block taller, so its text is measured with the same width and font size that
// drawUpgradesContent uses; if the two differed, the tracks would be placed wrongly under the
// block.
double Scene::upgradeLoadoutBlockHeight() const {
    if (upg.subSection != upgradeSectionARIA) return 0;
    double w = upgradeSectionLayout().contentW;
    double m = 0;
    if (upg.ariaEquipNoticeTimer > 0 && !upg.ariaEquipNotice.empty() && w > 12)
        m = ui::MeasureUITextWrapped(upg.ariaEquipNotice, w - 12, 15);
    // Only the height is wanted, so the layout is computed at the origin.
    return computeARIALoadoutLayout(0, 0, w, m, ui::UIScalePercent()).blockRect.H;
}

// Gives the largest scroll offset, not the content size. Mastery content of 900 in a well of 600
// gives 300; content shorter than the well gives 0, which means no scrolling.
double Scene::upgradeScrollLimit() const {
    if (upg.subSection == upgradeSectionMastery)
        return std::max(0.0, double(masteryCategories.size()) * masteryCategoryStride() - upgradeSectionLayout().well.H);
    starUpgradeStore* s = starStore();
    bool reprise = s != nullptr && s->IsTransmissionSeen(repriseIntroMarker);
    return upgradeContentHeight(upgradeSectionLayout(), upg.subSection, reprise, upgradeLoadoutBlockHeight(),
                                upgradeTrackMetricsAt(ui::UIScalePercent()));
}

void Scene::updateUpgradesTab() {
    if (upgradeGridMode) {
        auto& cards = upgradeCards();
        computeGridLayoutInto(modeGridRects, cards, 3);
        int i = updateModeGrid(cards, modeGridRects, upgradeGridHover);
        if (i >= 0) {
            playSound(SoundConfirm);
            // The index is captured by value, so the callback does not depend on this call's
            // locals. Scroll and focus start afresh because the previous section's values mean
            // nothing in the new one. Focus begins on row 0, which in the ARIA section is the
            // first track and not the slot row, and the cleared dirty flag stops an old focus move
            // from scrolling the new section.
            armDrill([this, i] {
                upgradeGridMode = false;
                upg.subSection = i;
                upg.scrollOffset = 0;
                tabFadeAlpha = 0;
                upg.focusCat = upg.focusNode = 0;
                upg.focusDirty = false;
            });
        }
        return;
    }
    double limit = upgradeScrollLimit();
    // A positive wheel step moves towards the top: from offset 30, one step gives -10, which is
    // clamped to 0.
    if (double wy = in->WheelY(); wy != 0) upg.scrollOffset = std::clamp(upg.scrollOffset - 40 * wy, 0.0, limit);
    applyRightStickScroll(upg.scrollOffset);
    handleDragScrollInRect(upg.scrollOffset, limit, 50, contentTop, screenW(), contentTop + getLevelListHeight());
    // The pad's confirm over the virtual cursor is a tap, taken by the
    // navigation below; the tap handling at the end must not take it again.
    const bool padConfirm = padCursorActive() && gamepad->Confirm && actions != nullptr && actions->JustPressed(ActionConfirm);
    // Navigation sets the dirty flag that the next call consumes, so this order scrolls to a newly
    // focused row in the same update.
    handleUpgradePanelNav();
    ensureUpgradeFocusVisible();
    // Each update takes off a sixtieth, so a timer of 3 lasts about 180 updates. When it runs out
    // the text is cleared too, and the loadout block shrinks back to its height without a notice.
    if (upg.ariaEquipNoticeTimer > 0) {
        upg.ariaEquipNoticeTimer -= 1.0 / 60;
        if (upg.ariaEquipNoticeTimer <= 0) upg.ariaEquipNotice.clear(), upg.ariaEquipNoticeTimer = 0;
    }
    starUpgradeStore* store = starStore();
    if (saveManager == nullptr) return;
    // The first visit to a section records the intro as seen and reports it to the achievements.
    // The marker then keeps later updates from reporting it again.
    if (!saveManager->IsTransmissionSeen(upgradesIntroMarker) && store != nullptr) {
        store->MarkTransmissionSeen(upgradesIntroMarker);
        if (auto* sink = dynamic_cast<upgradeAchievementSink*>(achievementMgr)) sink->OnTransmissionViewed();
    }
    // Returning here keeps a tap in the same update from buying something straight after the
    // refund.
    if (in->KeyJustPressed(keyR) || (gamepad != nullptr && gamepad->Connected && gamepad->ActionX)) {
        refundAllCurrentUpgrades();
        return;
    }
    if (padConfirm) return;
    const tap t = justTapped();
    // The order decides who gets the tap: the tab strip, then the refund button, then the
    // section's own content. The first one that takes it ends the update.
    if (!t.happened || handleTabClick(t.x, t.y) || handleUpgradeRefundAt(t.x, t.y)) return;
    if (upg.subSection == upgradeSectionMastery) {
        handleMasteryPerkClicks(t.x, t.y);
    } else {
        handleUpgradeTrackClickAt(t.x, t.y);
    }
}

// Geometry and metrics are stored in members, so they still exist after this function returns. The
// next call overwrites them, so a context is best used at once and not kept.
upgradeTapContext Scene::upgradeTapContextFor(starUpgradeStore& store) {
    upgTapGeometry = upgradeSectionLayout();
    upgTapMetrics = upgradeTrackMetricsAt(ui::UIScalePercent());
    upgradeTapContext c{store, dynamic_cast<upgradeAchievementSink*>(achievementMgr), upg, upgTapGeometry, upgTapMetrics,
                        upgradeLoadoutBlockHeight(), stageSelectUsesPhoneLayout() || isTablet()};
    for (int i = 0; i < 4; ++i) c.hotkeyLabels[i] = ariaSlotHotkeyLabel(i);
    return c;
}

void Scene::handleUpgradeTrackClickAt(double x, double y) {
    starUpgradeStore* store = starStore();
    if (store == nullptr || upg.subSection == upgradeSectionMastery) return;
    const auto g = upgradeSectionLayout();
    if (upg.subSection == upgradeSectionARIA) {
        // The block is placed at the well's top minus the scroll offset, as in drawing, and the
        // well's edges are passed along so that slots can be limited to the visible part.
        auto l = computeARIALoadoutLayout(g.contentX, g.well.Y - upg.scrollOffset, g.contentW, 0, ui::UIScalePercent());
        if (int slot = ariaSlotAt(l, x, y, g.well.Y, g.well.Bottom()); slot >= 0) openARIAPicker(slot);
    }
    const data::StarUpgradeDef* hit = nullptr;
    // hit is filled in by the tap handler and is read only after a Bought result.
    if (handleUpgradeTrackTap(upgradeTapContextFor(*store), x, y, &hit) == upgradeTapResult::Bought) onStarUpgradeBought(hit->ID);
}

// The mastery section looks at mastery stars, the other two at one shared star total. The button
// can therefore be enabled under TOWER BUFFS when the stars were spent on ARIA abilities.
bool Scene::upgradeRefundEnabled() {
    if (upg.subSection == upgradeSectionMastery) {
        auto* m = masteryStore();
        return m != nullptr && m->GetSpentMasteryStars() > 0;
    }
    auto* s = starStore();
    return s != nullptr && s->GetSpentStars() > 0;
}

// Returns true only when a refund went through, and only then plays the sound. The enabled check
// comes first because it also proves that the section's store exists; the calls below dereference
// it without another test.
bool Scene::refundAllCurrentUpgrades() {
    if (!upgradeRefundEnabled()) return false;
    if (upg.subSection == upgradeSectionMastery) {
        // A refusal returns before any perk is touched.
        if (!checkEvolutionCapacityRefund("")) return false;
        masteryStore()->RefundAllMasteryPerks();
    } else if (!refundAllStarUpgrades(*starStore())) {
        return false;
    }
    playSound(SoundCancel);
    return true;
}

bool Scene::handleUpgradeRefundAt(double x, double y) {
    const auto g = upgradeSectionLayout();
    const UIRect r = computeUpgradeHeaderLayout(g.header.X, g.header.Y, g.header.W, g.header.H).refundRect;
    // A hit counts as handled even if the refund is disabled or refused, so the tap does not pass
    // on to the content.
    if (!(x >= r.X && x < r.Right() && y >= r.Y && y < r.Bottom())) return false;
    refundAllCurrentUpgrades();
    return true;
}

// The result may be a view into ariaKeycaps, and asking for the same slot again rewrites that
// string. Each slot has its own string, so the labels of all four can be held together, as
// upgradeTapContextFor does. Without bindings, or when the bound action has no keycap text, the
// fixed letter is used; a slot outside 0 to 3 gets the combined label.
std::string_view Scene::ariaSlotHotkeyLabel(int slot) {
    static constexpr std::string_view keys[] = {"Q", "W", "E", "R"};
    if (slot < 0 || slot > 3) return "Q/W/E/R";
    if (bindActions == nullptr) return keys[slot];
    const auto [src, family] = prompts::SourceFamily(gamepad);
    std::string& cap = ariaKeycaps[size_t(slot)];
    cap = prompts::ActionKeycap(*bindActions, input::ActionAria1 + slot, src, family);
    return cap.empty() ? keys[slot] : std::string_view(cap);
}

void Scene::drawUpgradeHeader(drovik::Image* dst, std::string_view title, int64_t spent, int64_t total,
                              int64_t available, bool refundEnabled, double x, double y, double w, RGBA a,
                              RGBA availableColor) {
    auto hs = ui::DrawSurface(dst, x, y, w, 44,
                              {withAlpha(a, 190), {10, 15, 25, 228}, ui::SurfaceRaised, ui::StateIdle, ui::AccentNone, 4,
                               time});
    auto hl = computeUpgradeHeaderLayout(hs.X, hs.Y, hs.W, hs.H);
    // Starts at the given size and lets the text shrink down to 9 to fit the box less 8 units of
    // padding. The max keeps a very narrow box from asking for a negative width.
    auto boxText = [&](std::string_view s, const UIRect& b, RGBA c, double start) {
        double size = ui::FitUIFontSize(s, std::max(0.0, b.W - 8), start, 9);
        ui::DrawUITextInBoxSized(dst, s, c, b.X, b.Y, b.W, b.H, size);
    };
    boxText(title, hl.titleBox, a, 18);
    // The one buffer serves both labels, so each must be drawn before the next clear.
    upg.textBuf.clear();
    AppendSprintf(upg.textBuf, "STARS: %d / %d", spent, total);
    boxText(upg.textBuf, hl.starsBox, white, 17);
    upg.textBuf.clear();
    AppendSprintf(upg.textBuf, "AVAILABLE: %d", available);
    boxText(upg.textBuf, hl.availableBox, availableColor, 17);
    // Laid out from the outer header rectangle, as handleUpgradeRefundAt does, while the text
    // boxes above use the inner rectangle of the drawn surface.
    const auto rr = computeUpgradeHeaderLayout(x, y, w, 44).refundRect;
    const bool hov = upgradeControlHovered(rr.X, rr.Y, rr.W, rr.H, rr.Y, rr.Bottom());
    const bool pressed = upgradeControlPressed(hov, rr.X, rr.Y, rr.W, rr.H, rr.Y, rr.Bottom());
    // Disabled outranks pressed and hover, so a button with nothing to refund shows no reaction to
    // the pointer.
    const uint8_t state = !refundEnabled ? ui::StateDisabled : pressed ? ui::StatePressed : hov ? ui::StateHover : ui::StateIdle;
    auto rs = ui::DrawSurface(dst, rr.X, rr.Y, rr.W, rr.H, {a, {}, ui::SurfaceRaised, state, ui::AccentNone, 0, time});
    double size = ui::FitUIFontSize("REFUND ALL", std::max(0.0, rs.W - 10), 17, 9);
    ui::DrawUITextInBoxSized(dst, "REFUND ALL", refundEnabled ? a : white, rs.X, rs.Y, rs.W, rs.H, size);
}

void Scene::drawUpgradesContent(drovik::Image* dst) {
    if (upgradeGridMode) {
        auto& cards = upgradeCards();
        // Refills the same rectangles that updateUpgradesTab uses for picking a card.
        double ty = computeGridLayoutInto(modeGridRects, cards, 3);
        drawModeGrid(dst, "UPGRADES", amber, upgradeGridHover, ty, cards, modeGridRects);
        return;
    }
    if (saveManager == nullptr) return;
    if (upg.subSection == upgradeSectionMastery) {
        drawMasteryPerksContent(dst);
        return;
    }
    starUpgradeStore* store = starStore();
    if (store == nullptr) return;
    const int section = upg.subSection;
    const RGBA a = sectionAccent(section);
    const auto g = upgradeSectionLayout();
    const auto m = upgradeTrackMetricsAt(ui::UIScalePercent());
    const int64_t total = store->GetTotalStars(), available = store->GetAvailableStars(), spent = store->GetSpentStars();

    drawUpgradeHeader(dst, section == upgradeSectionARIA ? "ARIA ABILITIES" : "TOWER BUFFS", spent, total, available,
                      spent > 0, g.header.X, g.header.Y, g.header.W, a, available != 0 ? amber : white);

    // Well and scrollbar.
    const UIRect& well = g.well;
    ui::DrawSurface(dst, well.X, well.Y, well.W, well.H,
                    {withAlpha(a, 105), {10, 15, 25, 150}, ui::SurfaceRecessed, ui::StateIdle, ui::AccentNone, 3, time});
    const double limit = upgradeScrollLimit();
    // The scrollbar wants the whole content height, which is the limit plus the visible part: 300
    // + 600 = 900 for a well of 600.
    ui::DrawScrollbar(dst, well.X + well.W + 4, well.Y, 6, well.H, upg.scrollOffset, limit, limit + well.H, well.H);
    // Scrolling content is drawn into view, which cuts it off at the well's edges; the frame and
    // scrollbar go straight to dst.
    drovik::Image* view = upgradeViewportTarget(dst, well);
    const bool focusShown = upgradeFocusVisible();

    // Loadout block, then the tracks.
    double top = well.Y - upg.scrollOffset;
    if (section == upgradeSectionARIA) {
        double block = upgradeLoadoutBlockHeight();
        // Skips the drawing when the block lies wholly outside the well. Its height is still added
        // to top further down, or the tracks would jump as it scrolled away.
        if (well.Y < top + block && well.Bottom() > top) {
            const bool notice = upg.ariaEquipNoticeTimer > 0 && !upg.ariaEquipNotice.empty();
            double nm = notice && g.contentW > 12 ? ui::MeasureUITextWrapped(upg.ariaEquipNotice, g.contentW - 12, 15) : 0;
            auto l = computeARIALoadoutLayout(g.contentX, top, g.contentW, nm, ui::UIScalePercent());
            ui::DrawSurface(view, l.blockRect.X, l.blockRect.Y, l.blockRect.W, block,
                            {notice ? withAlpha(amber, 210) : withAlpha(magenta, 165), {10, 15, 25, 218},
                             ui::SurfaceRaised, notice ? ui::StateSelected : ui::StateIdle, ui::AccentNone, 0, time});
            if (notice) {
                const UIRect& nr = l.noticeRect;
                auto ni = ui::DrawInsetSurface(view, nr.X, nr.Y, nr.W, std::max(nm + 4, ui::TextHeight(15) + 4),
                                               withAlpha(amber, 125));
                // Stays opaque until the last second and then fades in step with the timer: 0.5
                // left gives an alpha of 127.
                int alpha = upg.ariaEquipNoticeTimer >= 1 ? 255 : int(255 * upg.ariaEquipNoticeTimer);
                ui::DrawUITextWrapped(view, upg.ariaEquipNotice, withAlpha(amber, alpha), ni.X + 3, ni.Y + 2,
                                      std::max(0.0, ni.W - 6), 15);
            }
            ui::DrawUITextSized(view, "COMBAT ABILITIES", int(l.headerRect.X), int(l.headerRect.Y + 2), 17, magenta);
            auto slots = store->GetARIASlots();
            // A slot value of 0 means empty, so the non-zero ones are the equipped abilities.
            int equipped = int(std::count_if(slots.begin(), slots.end(), [](int64_t t) { return t != 0; }));
            upg.textBuf.clear();
            AppendSprintf(upg.textBuf, "EQUIPPED: %d/4", equipped);
            double tw = ui::MeasureText(upg.textBuf, 15).first;
            ui::DrawUITextSized(view, upg.textBuf, int(l.headerRect.Right() - tw), int(l.headerRect.Y + 3), 15, magenta);
            for (int i = 0; i < 4; ++i) {
                UIRect sb = l.slotBounds(i);
                int64_t t = slots[size_t(i)];
                const bool hov = upgradeControlHovered(sb.X, sb.Y, sb.W, sb.H, well.Y, well.Bottom());
                const bool focused = focusShown && upg.focusCat == -1 && upg.focusNode == i;
                const bool pressed = upgradeControlPressed(hov, sb.X, sb.Y, sb.W, sb.H, well.Y, well.Bottom());
                // One state is shown at a time, strongest first: pressed, focused, hover, then
                // filled. A filled slot keeps its magenta colours in each of them.
                const uint8_t state = pressed   ? ui::StatePressed
                                      : focused ? ui::StateFocused
                                      : hov     ? ui::StateHover
                                      : t       ? ui::StateSelected
                                                : ui::StateIdle;
                auto in = ui::DrawSurface(view, sb.X, sb.Y, sb.W, sb.H,
                                          {t ? magenta : withAlpha(magenta, 90),
                                           t ? RGBA{36, 0, 36, 225} : RGBA{10, 15, 25, 170}, ui::SurfaceRaised, state,
                                           ui::AccentNone, 0, time});
                const std::string_view key = ariaSlotHotkeyLabel(i);
                // The keycap widens for longer key names but never goes below 18, and its height
                // is held to the slot less 8. The ability name gets whatever width remains.
                double kw = std::max(18.0, ui::MeasureText(key, 12).first + 8);
                double kh = std::min(in.H - 8, ui::TextHeight(12) + 6);
                auto kin = ui::DrawInsetSurface(view, in.X + 4, in.Y + (in.H - kh) / 2, kw, kh, withAlpha(magenta, 125));
                ui::DrawUITextInBoxSized(view, key, withAlpha(magenta, t || focused ? 255 : 150), kin.X, kin.Y, kin.W,
                                         kin.H, 12);
                double bx = in.X + 4 + kw + 6, bw = std::max(0.0, in.X + in.W - 5 - bx);
                if (t != 0) {
                    // The name follows the highest unlocked tier of the ability, with tier 0
                    // standing in when none is found.
                    const auto* hi = highestUnlockedARIAUpgrade(store, t);
                    std::string_view name = ariaSlotLabel(t, hi ? hi->Tier : 0);
                    double size = ui::FitUIFontSize(name, bw, 14, 8);
                    ui::DrawUITextInBoxSized(view, name, magenta, bx, in.Y, bw, in.H, size);
                } else {
                    ui::DrawUITextInBoxSized(view, "EMPTY", {40, 60, 90, 155}, bx, in.Y, bw, in.H, 14);
                }
            }
        }
        top += block;
    }
    const bool reprise = store->IsTransmissionSeen(repriseIntroMarker);
    // A pulse between 0.4 and 1.0 that makes affordable nodes glow: their border alpha runs from
    // 164 to 200 and their fill alpha from 164 to 185.
    const double s = 0.7 + 0.3 * std::sin(3 * time);
    // Only visible tracks are counted, as in upgradeFocusTrack, and they are counted before the
    // off-screen test. Otherwise the highlight would land on a different track from the one that a
    // confirm acts on.
    int row = -1;
    for (const auto& track : upgradeSectionTracks(section)) {
        if (!starUpgradeCategoryVisible(track.category, reprise)) continue;
        ++row;
        if (top < well.Bottom() && top + m.blockH() > well.Y) {
            std::string_view title = data::StarUpgradeCategoryName(track.category);
            ui::DrawUITextSized(view, title, int(g.contentX + 4), int(top + m.titleY), 18, a);
            double lx = g.contentX + 8 + ui::MeasureText(title, 18).first;
            shapes::DrawLine(view, withAlpha(a, 70), lx, top + m.headerH / 2, g.contentX + g.contentW, top + m.headerH / 2, 1);
            int n = int(track.ids.size());
            for (int i = 0; i < n; ++i) {
                UIRect r = upgradeTrackNodeBounds(n, i, g.contentX, g.contentW, top + m.headerH, 400, m.nodeH);
                // Joins this node to the one before it, brighter once that one is owned, so the
                // lit part of the line shows progress along the track.
                if (i > 0) {
                    UIRect p = upgradeTrackNodeBounds(n, i - 1, g.contentX, g.contentW, top + m.headerH, 400, m.nodeH);
                    bool prevOwned = store->IsStarUpgradeUnlocked(track.ids[size_t(i - 1)]);
                    shapes::DrawLine(view, withAlpha(a, prevOwned ? 150 : 60), p.Right(), r.Y + r.H / 2, r.X,
                                     r.Y + r.H / 2, 2);
                }
                const auto* d = data::GetStarUpgrade(track.ids[size_t(i)]);
                // An id without a definition leaves its place empty; the nodes after it keep their
                // index and position.
                if (d == nullptr) continue;
                // Once the reprise intro has been seen, this upgrade counts as owned even if it
                // was not bought, and is labelled GRANTED instead of UNLOCKED.
                bool granted = reprise && track.ids[size_t(i)] == "star_rp_1";
                bool owned = granted || store->IsStarUpgradeUnlocked(d->ID);
                bool affordable = !owned && store->CanUnlockStarUpgrade(d->ID);
                // Starts as locked and is then overridden. Owned and affordable exclude each
                // other, since affordable is only asked for nodes that are not owned.
                ui::SurfaceStyle st{{40, 60, 90, 150}, {15, 25, 40, 225}, ui::SurfaceRaised, ui::StateLocked,
                                    ui::AccentNone, 0, time};
                if (owned) st.Accent = a, st.Fill = upgradesTabDivided(a, 6, 224), st.State = ui::StateSelected;
                if (affordable)
                    st.Accent = withAlpha(a, int(140 + 60 * s)), st.Fill = upgradesTabDivided(a, 8, int(150 + 35 * s)),
                    st.State = ui::StateIdle;
                const bool hov = upgradeControlHovered(r.X, r.Y, r.W, r.H, well.Y, well.Bottom());
                // These replace only the state, so the accent and fill still tell whether the node
                // is owned, affordable or locked.
                if (upgradeControlPressed(hov, r.X, r.Y, r.W, r.H, well.Y, well.Bottom())) {
                    st.State = ui::StatePressed;
                } else if (focusShown && upg.focusCat == row && upg.focusNode == i) {
                    st.State = ui::StateFocused;
                } else if (hov) {
                    st.State = ui::StateHover;
                }
                auto in = ui::DrawSurface(view, r.X, r.Y, r.W, r.H, st);
                upg.textBuf.clear();
                AppendSprintf(upg.textBuf, "T%d", d->Tier);
                ui::DrawUITextSized(view, upg.textBuf, int(in.X + 10), int(in.Y + m.tierY), 16, owned || affordable ? a : white);
                upg.textBuf.clear();
                RGBA rc = a;
                double rsz = 16;
                if (granted || owned) {
                    upg.textBuf = granted ? "GRANTED" : "UNLOCKED";
                } else {
                    AppendSprintf(upg.textBuf, "%d \u2605", d->Cost);
                    rc = affordable ? amber : white, rsz = 17;
                }
                // Measured at the size it is drawn with, so the text ends 10 units from the inner
                // right edge whatever its length.
                double rw = ui::MeasureText(upg.textBuf, rsz).first;
                ui::DrawUITextSized(view, upg.textBuf, int(in.X + in.W - 10 - rw), int(in.Y + m.tierY), rsz, rc);
                double ns = ui::FitUIFontSize(d->Name, std::max(0.0, in.W - 20), 18, 9);
                ui::DrawUITextSized(view, d->Name, int(in.X + 10), int(in.Y + m.nameY), ns, white);
                ui::DrawUITextWrappedMaxLines(view, d->Description, owned ? RGBA{180, 180, 200, 180} : white, 2,
                                              in.X + 10, in.Y + m.descY, std::max(0.0, in.W - 20), 16);
            }
        }
        // Outside the visibility test, so skipped tracks still take up their space.
        top += m.stride();
    }
}

// Converts the rectangle from layout units to pixels. Left and top round down, right and bottom
// round up, so partly covered edge pixels stay in: at scale 1.5, edges 11 and 101 become 16 and
// 152.
drovik::Image* Scene::upgradeViewportTarget(drovik::Image* dst, const UIRect& r) const {
    if (dst == nullptr) return nullptr;
    double s = game::LayoutScale();
    int l = int(std::floor(s * r.X)), t = int(std::floor(s * r.Y));
    int rt = int(std::ceil(s * r.Right())), b = int(std::ceil(s * r.Bottom()));
    auto bounds = dst->Bounds();
    l = std::max(l, bounds.Min.X), t = std::max(t, bounds.Min.Y);
    rt = std::min(rt, bounds.Max.X), b = std::min(b, bounds.Max.Y);
    // With no overlap the whole target is returned instead of an empty image, so callers still get
    // something to draw on, but without clipping.
    if (l >= rt || t >= b) return dst;
    return dst->SubImage(decltype(bounds)::Rect(l, t, rt, b));
}

}  // namespace hw::stageselect
