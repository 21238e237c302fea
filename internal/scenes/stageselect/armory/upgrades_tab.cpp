/*
 * Runs and draws the upgrade sections of the hub: it scrolls them, turns keys, pad and taps into
 * purchases and refunds, and paints the star tracks with the ARIA slots above them. Each update
 * scrolls first, then moves the focus, runs down the equip notice, and last looks at the refund
 * key and the pointer tap, where an earlier match ends the frame. Ownership and star counts are
 * read from the store whenever they are needed, while the section, scroll, focus and notice live
 * in the tab state. Drawing, taps, node lookup and the report each work out positions anew from
 * the same geometry, loadout height and track metrics, so a layout change has to reach all of
 * them.
 */
#include <algorithm>
#include <cmath>

#include "internal/core/format.hpp"
#include "internal/data/mastery.hpp"
#include "internal/data/star_upgrades.hpp"
#include "internal/game/scene.hpp"
#include "internal/input/actions.hpp"
#include "internal/input/gamepad.hpp"
#include "internal/draw/primitives.hpp"
#include "internal/scenes/stageselect/play/aria_picker.hpp"
#include "internal/scenes/stageselect/deps.hpp"
#include "internal/scenes/stageselect/hub_services.hpp"
#include "internal/scenes/stageselect/page_kit.hpp"
#include "internal/scenes/stageselect/armory/upgrades_page.hpp"
#include "internal/ui/prompts/prompts.hpp"
#include "internal/ui/surface.hpp"
#include "internal/ui/text.hpp"
#include "internal/ui/widgets.hpp"

namespace hw::stageselect {
namespace {

constexpr int keyR = 17;

RGBA sectionAccent(int section) { return section == upgradeSectionARIA ? magenta : cyan; }
// Clamps before narrowing to a byte, so an alpha of 300 becomes 255 instead of wrapping to 44.
RGBA withAlpha(RGBA c, int a) { return {c.R, c.G, c.B, uint8_t(std::clamp(a, 0, 255))}; }
// Darkens a colour into a card fill by integer division: a channel of 255 with d 6 becomes 42.
// Alpha is not clamped here, so callers must pass 0 to 255, and d must not be 0.
RGBA upgradesTabDivided(RGBA c, int d, int a) { return {uint8_t(c.R / d), uint8_t(c.G / d), uint8_t(c.B / d), uint8_t(a)}; }

}  // namespace

// The well's contents are cut at its edges.
drovik::Image* upgradeViewportTarget(drovik::Image* dst, const UIRect& r) {
    if (dst == nullptr) return nullptr;
    double s = game::LayoutScale();
    // Rounds outward so that a pixel the rectangle covers in part is kept: at scale 1.5 an X of
    // 10.5 gives 15.75 and starts at 15, and a right edge of 101 gives 151.5 and ends at 152.
    int l = int(std::floor(s * r.X)), t = int(std::floor(s * r.Y));
    int rt = int(std::ceil(s * r.Right())), b = int(std::ceil(s * r.Bottom()));
    auto bounds = dst->Bounds();
    l = std::max(l, bounds.Min.X), t = std::max(t, bounds.Min.Y);
    rt = std::min(rt, bounds.Max.X), b = std::min(b, bounds.Max.Y);
    // An empty cut hands back the uncut target, so callers cannot rely on it to hide content;
    // draw() tests the loadout block and each track against the well itself.
    if (l >= rt || t >= b) return dst;
    return dst->SubImage(decltype(bounds)::Rect(l, t, rt, b));
}

// Null both when there is no save and when the save does not offer the star operations, so callers
// have to check the result even after checking hub.save().
starUpgradeStore* upgradesPage::starStore(hubServices& hub) { return dynamic_cast<starUpgradeStore*>(hub.save()); }

// Worked out from the current panel on each call and not cached, so a resized panel takes effect
// at once.
upgradeSectionGeometry upgradesPage::geometry(hubServices& hub) {
    const UIRect panel = hub.contentPanel();
    return upgradeGeometry(panel.X, panel.Y, screenW(), isTablet() ? 16 : 20, panel.H);
}

// Clearing focusDirty drops a pending request from the earlier section, which would otherwise let
// ensureFocusVisible() change the fresh scroll position.
void upgradesPage::openSection(int section) {
    tab.subSection = section;
    tab.scrollOffset = 0;
    tab.focusCat = tab.focusNode = 0;
    tab.focusDirty = false;
}

// A new notice replaces the old one and restarts the time. update() takes off 1/60 per call, so
// 8.0 lasts about 480 updates.
void upgradesPage::showEquipNotice(std::string text) {
    tab.ariaEquipNotice = std::move(text);
    tab.ariaEquipNoticeTimer = 8.0;
}

// A live notice is measured and passed to the loadout layout, so the tracks below must be placed
// with this height and not a fixed one. The block is laid out at 0, 0 because its height alone is
// used.
double upgradesPage::loadoutBlockHeight(hubServices& hub) const {
    const auto& upg = tab;
    if (upg.subSection != upgradeSectionARIA) return 0;
    double w = geometry(hub).contentW;
    double m = 0;
    // The wrap width is w - 12, so a narrower section skips the measurement instead of passing
    // zero or a negative width.
    if (upg.ariaEquipNoticeTimer > 0 && !upg.ariaEquipNotice.empty() && w > 12)
        m = ui::MeasureUITextWrapped(upg.ariaEquipNotice, w - 12, 15);
    return computeARIALoadoutLayout(0, 0, w, m, ui::UIScalePercent()).blockRect.H;
}

// How far the content can move, not how tall it is: mastery rows of 900 in a well of 500 give 400,
// and rows that fit give 0.
double upgradesPage::scrollLimit(hubServices& hub) const {
    const auto& upg = tab;
    if (upg.subSection == upgradeSectionMastery)
        return std::max(0.0, double(masteryCategories.size()) * masteryCategoryStride() - geometry(hub).well.H);
    starUpgradeStore* s = starStore(hub);
    bool reprise = s != nullptr && s->IsTransmissionSeen(repriseIntroMarker);
    return upgradeContentHeight(geometry(hub), upg.subSection, reprise, loadoutBlockHeight(hub),
                                upgradeTrackMetricsAt(ui::UIScalePercent()));
}

void upgradesPage::update(hubServices& hub) {
    auto& upg = tab;
    double limit = scrollLimit(hub);
    // A wheel step of 1 moves the content by 40, clamped at once to the limit.
    if (double wy = hub.wheelY(); wy != 0) upg.scrollOffset = std::clamp(upg.scrollOffset - 40 * wy, 0.0, limit);
    // A full deflection of 1 adds 600 / 60 = 10 per update. Nothing is clamped on this line; the
    // offset goes on by reference, with the limit, to dragScroll().
    if (const double padY = hub.padScrollY(); padY != 0) upg.scrollOffset += 600 * padY / 60;
    const UIRect panel = hub.contentPanel();
    hub.dragScroll(upg.scrollOffset, limit, 50, panel.Y, screenW(), panel.Y + panel.H);
    // The pad's confirm over the virtual cursor is a tap, taken by the
    // navigation below; the tap handling at the end must not take it again.
    const bool padConfirm = hub.padConfirmIsTap();
    // Navigation comes before ensureFocusVisible() because it sets the focusDirty flag which that
    // call consumes; the other way round, the scroll would follow the focus one frame late.
    panelNav(hub);
    ensureFocusVisible(hub);
    // Text and timer are cleared together, and the timer is set to exactly 0 because the
    // subtraction can overshoot below it.
    if (upg.ariaEquipNoticeTimer > 0) {
        upg.ariaEquipNoticeTimer -= 1.0 / 60;
        if (upg.ariaEquipNoticeTimer <= 0) upg.ariaEquipNotice.clear(), upg.ariaEquipNoticeTimer = 0;
    }
    starUpgradeStore* store = starStore(hub);
    SaveManager* save = hub.save();
    if (save == nullptr) return;
    // Runs on the first visit alone: the marker is stored before the achievement is reported, so
    // later frames fail the first test. It needs the star store, since marking goes through it.
    if (!save->IsTransmissionSeen(upgradesIntroMarker) && store != nullptr) {
        store->MarkTransmissionSeen(upgradesIntroMarker);
        if (auto* sink = hub.upgradeAchievements()) sink->OnTransmissionViewed();
    }
    // The pad's button is the one the "upgrade" action is bound to.
    const input::Actions* bound = hub.liveActions();
    // Returns whether or not anything was refunded, so a tap in the same frame cannot buy a node
    // right after the refund.
    if (hub.keyJustPressed(keyR) || (bound != nullptr && bound->GamepadJustPressed(input::ActionUpgrade))) {
        refundAllCurrent(hub);
        return;
    }
    if (padConfirm) return;
    const auto t = hub.pageTap();
    // The refund button gets the tap before the nodes do, and a hit on it ends the handling even
    // when the button is disabled.
    if (!t.happened || refundAt(hub, t.x, t.y)) return;
    if (upg.subSection == upgradeSectionMastery) {
        masteryPerkTapAt(hub, t.x, t.y);
    } else {
        trackTapAt(hub, t.x, t.y);
    }
}

upgradeTapContext upgradesPage::tapContext(hubServices& hub, starUpgradeStore& store) {
    // The context keeps references to these two members, so they cannot be locals of this
    // function: those would be gone once it returns. Each call overwrites them, so a context
    // should be used at once and not kept.
    tapGeometry = geometry(hub);
    tapMetrics = upgradeTrackMetricsAt(ui::UIScalePercent());
    upgradeTapContext c{store, hub.upgradeAchievements(), tab, tapGeometry, tapMetrics,
                        loadoutBlockHeight(hub), stageSelectUsesPhoneLayout() || isTablet()};
    // The labels are views into keycaps or into fixed text, and stay valid until the label of the
    // same slot is built again.
    for (int i = 0; i < 4; ++i) c.hotkeyLabels[i] = slotHotkeyLabel(hub, i);
    // The prompt is filled in just while the pad's cursor is shown. A label of A becomes [A];
    // without bindings, or with an empty label, the generic [CONFIRM] stands in, so the prompt is
    // not empty in that state.
    if (const input::Gamepad* pad = hub.gamepad(); pad != nullptr && pad->Connected && pad->CursorActive) {
        const input::Actions* a = hub.liveActions();
        const std::string label = a != nullptr ? a->ActionButtonLabel(input::ActionConfirm, pad->Family) : std::string();
        c.padConfirm = label.empty() ? "[CONFIRM]" : "[" + label + "]";
    }
    return c;
}

void upgradesPage::trackTapAt(hubServices& hub, double x, double y) {
    const auto& upg = tab;
    starUpgradeStore* store = starStore(hub);
    if (store == nullptr || upg.subSection == upgradeSectionMastery) return;
    const auto g = geometry(hub);
    if (upg.subSection == upgradeSectionARIA) {
        // The layout is placed at the scrolled top of the well, as in draw(). The notice height is
        // passed as 0 here, while draw() passes the measured one, so the slot row must not depend
        // on it for taps to land on the drawn slots.
        auto l = computeARIALoadoutLayout(g.contentX, g.well.Y - upg.scrollOffset, g.contentW, 0, ui::UIScalePercent());
        // The well's edges go along as the clip, so a slot scrolled under the header cannot be
        // tapped.
        if (int slot = ariaSlotAt(l, x, y, g.well.Y, g.well.Bottom()); slot >= 0) hub.openAriaPicker(slot);
    }
    const data::StarUpgradeDef* hit = nullptr;
    // The handler reports the node through hit, which is read for a purchase alone; a refund or a
    // miss does not touch it.
    if (handleUpgradeTrackTap(tapContext(hub, *store), x, y, &hit) == upgradeTapResult::Bought)
        hub.starUpgradeBought(hit->ID);
}

// Mastery stars are counted apart from the star upgrades, so each section asks its own store. A
// true result also means that store exists, which refundAllCurrent() relies on when it
// dereferences it without another check.
bool upgradesPage::refundEnabled(hubServices& hub) {
    if (tab.subSection == upgradeSectionMastery) {
        auto* m = masteryStore(hub);
        return m != nullptr && m->GetSpentMasteryStars() > 0;
    }
    auto* s = starStore(hub);
    return s != nullptr && s->GetSpentStars() > 0;
}

bool upgradesPage::refundAllCurrent(hubServices& hub) {
    if (!refundEnabled(hub)) return false;
    if (tab.subSection == upgradeSectionMastery) {
        // Mastery refunds must first pass the evolution capacity check; a refusal leaves the perks
        // as they are and plays no sound.
        if (!evolutionCapacityAllowsRefund(hub, "")) return false;
        masteryStore(hub)->RefundAllMasteryPerks();
    } else if (!refundAllStarUpgrades(*starStore(hub))) {
        return false;
    }
    hub.playSound(SoundCancel);
    return true;
}

// Tells whether the point was on the button, not whether stars came back, so callers can treat the
// tap as used up.
bool upgradesPage::refundAt(hubServices& hub, double x, double y) {
    const auto g = geometry(hub);
    // drawHeader() builds the painted button from a height of 44, while this uses the header's own
    // height; the two have to agree for the button to react where it is seen.
    const UIRect r = computeUpgradeHeaderLayout(g.header.X, g.header.Y, g.header.W, g.header.H).refundRect;
    if (!(x >= r.X && x < r.Right() && y >= r.Y && y < r.Bottom())) return false;
    refundAllCurrent(hub);
    return true;
}

// Returns a view into this slot's keycap or into fixed text. The view ends with the next call for
// the same slot, which rewrites the string, while views for other slots are unaffected.
std::string_view upgradesPage::slotHotkeyLabel(hubServices& hub, int slot) {
    static constexpr std::string_view keys[] = {"Q", "W", "E", "R"};
    if (slot < 0 || slot > 3) return "Q/W/E/R";
    input::Actions* bindings = hub.liveActions();
    if (bindings == nullptr) return keys[slot];
    // The pad's button while its cursor drives the hub; else every bound key,
    // so a rebind shows as bound.
    const auto [src, family] = prompts::SourceFamily(hub.gamepad());
    // Relies on the four ARIA actions being numbered in a row: slot 2 is ActionAria1 + 2 and falls
    // back to the key E.
    const input::GameAction a = input::ActionAria1 + slot;
    std::string& cap = keycaps[size_t(slot)];
    // Three choices in order: the pad's button when the pad is the source, then the bound keys,
    // then the default letter. An action with no pad button therefore still shows a key.
    cap = src == prompts::SourceGamepad ? bindings->ActionButtonLabel(a, family) : std::string();
    if (cap.empty()) cap = bindings->ActionKeyLabel(a);
    return cap.empty() ? keys[slot] : std::string_view(cap);
}

void upgradesPage::drawHeader(drovik::Image* dst, hubServices& hub, std::string_view title, int64_t spent,
                              int64_t total, int64_t available, bool refundEnabled, double x, double y, double w,
                              RGBA a, RGBA availableColor) {
    auto& upg = tab;
    const double time = hub.clock();
    auto hs = ui::DrawSurface(dst, x, y, w, 44,
                              {withAlpha(a, 190), {10, 15, 25, 228}, ui::SurfaceRaised, ui::StateIdle, ui::AccentNone, 4,
                               time});
    auto hl = computeUpgradeHeaderLayout(hs.X, hs.Y, hs.W, hs.H);
    // Shrinks the text from the start size, with 9 as the lower bound, to fit the box less 8; the
    // max keeps a very narrow box from giving a negative width.
    auto boxText = [&](std::string_view s, const UIRect& b, RGBA c, double start) {
        double size = ui::FitUIFontSize(s, std::max(0.0, b.W - 8), start, 9);
        ui::DrawUITextInBoxSized(dst, s, c, b.X, b.Y, b.W, b.H, size);
    };
    boxText(title, hl.titleBox, a, 18);
    // One buffer serves all header texts, so each has to be drawn before the buffer is cleared for
    // the next.
    upg.textBuf.clear();
    AppendSprintf(upg.textBuf, "STARS: %d / %d", spent, total);
    boxText(upg.textBuf, hl.starsBox, white, 17);
    upg.textBuf.clear();
    AppendSprintf(upg.textBuf, "AVAILABLE: %d", available);
    boxText(upg.textBuf, hl.availableBox, availableColor, 17);
    // Taken from the outer header rectangle, unlike the text boxes, which follow the inset one
    // that DrawSurface() returned. refundAt() measures from the outer header as well.
    const auto rr = computeUpgradeHeaderLayout(x, y, w, 44).refundRect;
    // The button's own top and bottom serve as the clip, since the header does not scroll with the
    // well.
    const bool hov = controlHovered(hub, rr.X, rr.Y, rr.W, rr.H, rr.Y, rr.Bottom());
    const bool pressed = controlPressed(hub, hov, rr.X, rr.Y, rr.W, rr.H, rr.Y, rr.Bottom());
    // Disabled is tested first, so a button with nothing to refund does not light up under the
    // pointer.
    const uint8_t state = !refundEnabled ? ui::StateDisabled : pressed ? ui::StatePressed : hov ? ui::StateHover : ui::StateIdle;
    auto rs = ui::DrawSurface(dst, rr.X, rr.Y, rr.W, rr.H, {a, {}, ui::SurfaceRaised, state, ui::AccentNone, 0, time});
    double size = ui::FitUIFontSize("REFUND ALL", std::max(0.0, rs.W - 10), 17, 9);
    ui::DrawUITextInBoxSized(dst, "REFUND ALL", refundEnabled ? a : white, rs.X, rs.Y, rs.W, rs.H, size);
}

void upgradesPage::draw(drovik::Image* dst, hubServices& hub) {
    auto& upg = tab;
    if (hub.save() == nullptr) return;
    if (upg.subSection == upgradeSectionMastery) {
        drawMasteryPerks(dst, hub);
        return;
    }
    starUpgradeStore* store = starStore(hub);
    if (store == nullptr) return;
    const double time = hub.clock();
    const int section = upg.subSection;
    const RGBA a = sectionAccent(section);
    const auto g = geometry(hub);
    const auto m = upgradeTrackMetricsAt(ui::UIScalePercent());
    const int64_t total = store->GetTotalStars(), available = store->GetAvailableStars(), spent = store->GetSpentStars();

    drawHeader(dst, hub, section == upgradeSectionARIA ? "ARIA ABILITIES" : "TOWER BUFFS", spent, total, available,
                      spent > 0, g.header.X, g.header.Y, g.header.W, a, available != 0 ? amber : white);

    // Well and scrollbar.
    const UIRect& well = g.well;
    ui::DrawSurface(dst, well.X, well.Y, well.W, well.H,
                    {withAlpha(a, 105), {10, 15, 25, 150}, ui::SurfaceRecessed, ui::StateIdle, ui::AccentNone, 3, time});
    const double limit = scrollLimit(hub);
    // The limit is the hidden part, so the full content height is the limit plus the well: 400 +
    // 500 = 900.
    ui::DrawScrollbar(dst, well.X + well.W + 4, well.Y, 6, well.H, upg.scrollOffset, limit, limit + well.H, well.H);
    drovik::Image* view = upgradeViewportTarget(dst, well);
    const bool focusShown = focusVisible(hub);

    // Loadout block, then the tracks.
    double top = well.Y - upg.scrollOffset;
    if (section == upgradeSectionARIA) {
        double block = loadoutBlockHeight(hub);
        // Drawn just when it overlaps the well: with a well from 100 to 500, a block from -80 to
        // 60 is skipped. Its height is still added to top afterwards, so the tracks keep their
        // place.
        if (well.Y < top + block && well.Bottom() > top) {
            const bool notice = upg.ariaEquipNoticeTimer > 0 && !upg.ariaEquipNotice.empty();
            // Has to match the measurement in loadoutBlockHeight(), the same width less 12 and the
            // same size 15; otherwise the text would not fit the block reserved for it.
            double nm = notice && g.contentW > 12 ? ui::MeasureUITextWrapped(upg.ariaEquipNotice, g.contentW - 12, 15) : 0;
            auto l = computeARIALoadoutLayout(g.contentX, top, g.contentW, nm, ui::UIScalePercent());
            ui::DrawSurface(view, l.blockRect.X, l.blockRect.Y, l.blockRect.W, block,
                            {notice ? withAlpha(amber, 210) : withAlpha(magenta, 165), {10, 15, 25, 218},
                             ui::SurfaceRaised, notice ? ui::StateSelected : ui::StateIdle, ui::AccentNone, 0, time});
            if (notice) {
                const UIRect& nr = l.noticeRect;
                auto ni = ui::DrawInsetSurface(view, nr.X, nr.Y, nr.W, std::max(nm + 4, ui::TextHeight(15) + 4),
                                               withAlpha(amber, 125));
                // Full strength until the last unit of the timer, then a linear fade: 0.5 left
                // gives an alpha of 127.
                int alpha = upg.ariaEquipNoticeTimer >= 1 ? 255 : int(255 * upg.ariaEquipNoticeTimer);
                ui::DrawUITextWrapped(view, upg.ariaEquipNotice, withAlpha(amber, alpha), ni.X + 3, ni.Y + 2,
                                      std::max(0.0, ni.W - 6), 15);
            }
            ui::DrawUITextSized(view, "COMBAT ABILITIES", int(l.headerRect.X), int(l.headerRect.Y + 2), 17, magenta);
            auto slots = store->GetARIASlots();
            // A slot value of 0 means empty, here and in the tests on t below.
            int equipped = int(std::count_if(slots.begin(), slots.end(), [](int64_t t) { return t != 0; }));
            upg.textBuf.clear();
            AppendSprintf(upg.textBuf, "EQUIPPED: %d/4", equipped);
            double tw = ui::MeasureText(upg.textBuf, 15).first;
            ui::DrawUITextSized(view, upg.textBuf, int(l.headerRect.Right() - tw), int(l.headerRect.Y + 3), 15, magenta);
            for (int i = 0; i < 4; ++i) {
                UIRect sb = l.slotBounds(i);
                int64_t t = slots[size_t(i)];
                const bool hov = controlHovered(hub, sb.X, sb.Y, sb.W, sb.H, well.Y, well.Bottom());
                const bool focused = focusShown && upg.focusCat == -1 && upg.focusNode == i;
                const bool pressed = controlPressed(hub, hov, sb.X, sb.Y, sb.W, sb.H, well.Y, well.Bottom());
                // The first match wins: pressed, focused, hovered, then filled. This sets the look
                // alone; opening the picker is done by trackTapAt() and activateFocused().
                const uint8_t state = pressed   ? ui::StatePressed
                                      : focused ? ui::StateFocused
                                      : hov     ? ui::StateHover
                                      : t       ? ui::StateSelected
                                                : ui::StateIdle;
                auto in = ui::DrawSurface(view, sb.X, sb.Y, sb.W, sb.H,
                                          {t ? magenta : withAlpha(magenta, 90),
                                           t ? RGBA{36, 0, 36, 225} : RGBA{10, 15, 25, 170}, ui::SurfaceRaised, state,
                                           ui::AccentNone, 0, time});
                const std::string_view key = slotHotkeyLabel(hub, i);
                // The keycap grows with its label but stays at least 18 wide, so a rebound key
                // with a long name takes room from the ability name instead of overlapping it.
                double kw = std::max(18.0, ui::MeasureText(key, 12).first + 8);
                double kh = std::min(in.H - 8, ui::TextHeight(12) + 6);
                auto kin = ui::DrawInsetSurface(view, in.X + 4, in.Y + (in.H - kh) / 2, kw, kh, withAlpha(magenta, 125));
                ui::DrawUITextInBoxSized(view, key, withAlpha(magenta, t || focused ? 255 : 150), kin.X, kin.Y, kin.W,
                                         kin.H, 12);
                // What is left for the name: with in.X 100, in.W 120 and kw 18, bx is 128 and bw
                // is 220 - 5 - 128 = 87. The max guards against a long keycap using up the slot.
                double bx = in.X + 4 + kw + 6, bw = std::max(0.0, in.X + in.W - 5 - bx);
                if (t != 0) {
                    const auto* hi = highestUnlockedARIAUpgrade(store, t);
                    // A slotted type with no owned tier passes tier 0, for which the label
                    // function decides the text.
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
    // Swings between 0.4 and 1.0 to make affordable cards pulse: their border alpha runs from 164
    // to 200 and their fill alpha from 164 to 185.
    const double s = 0.7 + 0.3 * std::sin(3 * time);
    // Counts shown tracks alone, the same numbering focusTrack() uses, so the highlighted card is
    // the one a confirm acts on.
    int row = -1;
    for (const auto& track : upgradeSectionTracks(section)) {
        if (!starUpgradeCategoryVisible(track.category, reprise)) continue;
        ++row;
        // Tracks wholly outside the well are skipped; one that is partly visible is drawn in full
        // and cut by view.
        if (top < well.Bottom() && top + m.blockH() > well.Y) {
            std::string_view title = data::StarUpgradeCategoryName(track.category);
            ui::DrawUITextSized(view, title, int(g.contentX + 4), int(top + m.titleY), 18, a);
            double lx = g.contentX + 8 + ui::MeasureText(title, 18).first;
            shapes::DrawLine(view, withAlpha(a, 70), lx, top + m.headerH / 2, g.contentX + g.contentW, top + m.headerH / 2, 1);
            int n = int(track.ids.size());
            for (int i = 0; i < n; ++i) {
                UIRect r = upgradeTrackNodeBounds(n, i, g.contentX, g.contentW, top + m.headerH, 400, m.nodeH);
                if (i > 0) {
                    // The connector runs from the right edge of the node before to the left edge
                    // of this one, and is brighter once that earlier tier is owned.
                    UIRect p = upgradeTrackNodeBounds(n, i - 1, g.contentX, g.contentW, top + m.headerH, 400, m.nodeH);
                    bool prevOwned = store->IsStarUpgradeUnlocked(track.ids[size_t(i - 1)]);
                    shapes::DrawLine(view, withAlpha(a, prevOwned ? 150 : 60), p.Right(), r.Y + r.H / 2, r.X,
                                     r.Y + r.H / 2, 2);
                }
                const auto* d = data::GetStarUpgrade(track.ids[size_t(i)]);
                if (d == nullptr) continue;
                // The first Reprise node counts as owned as soon as the introduction is marked
                // seen, whatever the store says about it, and shows GRANTED instead of UNLOCKED.
                bool granted = reprise && track.ids[size_t(i)] == "star_rp_1";
                bool owned = granted || store->IsStarUpgradeUnlocked(d->ID);
                // Asked for unowned nodes alone, so a node is never both owned and affordable and
                // the two style changes below cannot overwrite each other.
                bool affordable = !owned && store->CanUnlockStarUpgrade(d->ID);
                ui::SurfaceStyle st{{40, 60, 90, 150}, {15, 25, 40, 225}, ui::SurfaceRaised, ui::StateLocked,
                                    ui::AccentNone, 0, time};
                if (owned) st.Accent = a, st.Fill = upgradesTabDivided(a, 6, 224), st.State = ui::StateSelected;
                if (affordable)
                    st.Accent = withAlpha(a, int(140 + 60 * s)), st.Fill = upgradesTabDivided(a, 8, int(150 + 35 * s)),
                    st.State = ui::StateIdle;
                const bool hov = controlHovered(hub, r.X, r.Y, r.W, r.H, well.Y, well.Bottom());
                // Pressed beats focused, and focused beats hovered. Only the state changes, so the
                // border and fill still show whether the node is owned, affordable or locked.
                if (controlPressed(hub, hov, r.X, r.Y, r.W, r.H, well.Y, well.Bottom())) {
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
                    AppendSprintf(upg.textBuf, "%d ★", d->Cost);
                    rc = affordable ? amber : white, rsz = 17;
                }
                // Measured first so that the text ends 10 from the right edge, whatever the number
                // of digits in the cost.
                double rw = ui::MeasureText(upg.textBuf, rsz).first;
                ui::DrawUITextSized(view, upg.textBuf, int(in.X + in.W - 10 - rw), int(in.Y + m.tierY), rsz, rc);
                double ns = ui::FitUIFontSize(d->Name, std::max(0.0, in.W - 20), 18, 9);
                ui::DrawUITextSized(view, d->Name, int(in.X + 10), int(in.Y + m.nameY), ns, white);
                ui::DrawUITextWrappedMaxLines(view, d->Description, owned ? RGBA{180, 180, 200, 180} : white, 2,
                                              in.X + 10, in.Y + m.descY, std::max(0.0, in.W - 20), 16);
            }
        }
        // Added for skipped tracks too, since every later row is placed from this running
        // position.
        top += m.stride();
    }
}

// Walks the rows just as draw() does and stops at the id. The rectangle is not cut to the well, so
// it can lie outside the visible area. An unknown id, a hidden track or a node of the other star
// section gives nullopt.
std::optional<UIRect> upgradesPage::starNodeRect(hubServices& hub, std::string_view id) const {
    if (data::GetStarUpgrade(id) == nullptr) return std::nullopt;
    auto* store = starStore(hub);
    const auto g = geometry(hub);
    const auto m = upgradeTrackMetricsAt(ui::UIScalePercent());
    const bool reprise = store != nullptr && store->IsTransmissionSeen(repriseIntroMarker);
    const int shown = section() == upgradeSectionARIA ? upgradeSectionARIA : upgradeSectionTowerBuffs;
    // With the mastery section showing, the lookup falls back to TOWER BUFFS, whose tracks start
    // at the top without a loadout block.
    double top = g.well.Y - scroll() + (shown == upgradeSectionARIA ? loadoutBlockHeight(hub) : 0);
    for (const auto& t : upgradeSectionTracks(shown)) {
        if (!starUpgradeCategoryVisible(t.category, reprise)) continue;
        const int n = int(t.ids.size());
        for (int i = 0; i < n; ++i)
            if (t.ids[size_t(i)] == id) return upgradeTrackNodeBounds(n, i, g.contentX, g.contentW, top + m.headerH, 400, m.nodeH);
        top += m.stride();
    }
    return std::nullopt;
}

// Searches all categories and returns the position at the current scroll, visible or not; nullopt
// means that no category lists the id.
std::optional<UIRect> upgradesPage::perkNodeRect(hubServices& hub, std::string_view id) const {
    const auto l = masteryLayout(hub);
    for (int i = 0; i < int(masteryCategories.size()); ++i) {
        const auto& perks = data::GetMasteryPerksByCategory(masteryCategories[size_t(i)]);
        for (int j = 0; j < int(perks.size()); ++j)
            if (perks[size_t(j)]->ID == id) return masteryNodeBounds(i, j, int(perks.size()), l, scroll());
    }
    return std::nullopt;
}

void upgradesPage::report(hubServices& hub, game::MCPUIState& s) const {
    auto item = [&](std::string_view label, std::string_view kind, const UIRect& r, bool focused) {
        reportItem(s, label, kind, r, focused);
    };
    static constexpr std::string_view sections[] = {"TOWER BUFFS", "ARIA ABILITIES", "MASTERY PERKS"};
    // Appended to the view name the caller has already set. The clamp keeps the index inside the
    // three names even if the section number is out of range.
    s.View += "/" + std::string(sections[size_t(std::clamp(section(), 0, 2))]);
    if (section() == upgradeSectionARIA) {
        const auto g = geometry(hub);
        const auto l = computeARIALoadoutLayout(g.contentX, g.well.Y - scroll(), g.contentW, 0, ui::UIScalePercent());
        // Slots are labelled from 1 while their indexes start at 0, and they are listed even when
        // scrolled out of the well, unlike the star nodes below.
        for (int i = 0; i < 4; ++i) item("SLOT " + std::to_string(i + 1), "aria_slot", l.slotBounds(i), false);
    }
    // The star nodes inside the well, by id; the kind tells an owned one.
    if (auto* store = starStore(hub); store != nullptr && section() != upgradeSectionMastery) {
        const auto g = geometry(hub);
        const auto m = upgradeTrackMetricsAt(ui::UIScalePercent());
        const bool reprise = store->IsTransmissionSeen(repriseIntroMarker);
        double top = g.well.Y - scroll() + loadoutBlockHeight(hub);
        for (const auto& t : upgradeSectionTracks(section())) {
            if (!starUpgradeCategoryVisible(t.category, reprise)) continue;
            const int n = int(t.ids.size());
            for (int i = 0; i < n; ++i) {
                const UIRect r = upgradeTrackNodeBounds(n, i, g.contentX, g.contentW, top + m.headerH, 400, m.nodeH);
                // A node must lie wholly inside: in a well from 100 to 500, one from 480 to 540 is
                // left out although its top is visible.
                if (r.Y < g.well.Y || r.Bottom() > g.well.Bottom()) continue;
                item(t.ids[size_t(i)], store->IsStarUpgradeUnlocked(t.ids[size_t(i)]) ? "star_node_owned" : "star_node",
                     r, false);
            }
            top += m.stride();
        }
    }
}

}  // namespace hw::stageselect
