#include <algorithm>
#include <cmath>

#include "internal/data/towers.hpp"
#include "internal/draw/catalogue.hpp"
#include "internal/draw/primitives.hpp"
#include "internal/render/shapes/wireframe_shaders.hpp"
#include "internal/scenes/stageselect/deps.hpp"
#include "internal/scenes/stageselect/hub_services.hpp"
#include "internal/scenes/stageselect/page_kit.hpp"
#include "internal/scenes/stageselect/armory/skills.hpp"
#include "internal/scenes/stageselect/armory/towers_page.hpp"
#include "internal/ui/text.hpp"
#include "internal/ui/text_growth.hpp"
#include "internal/ui/widgets.hpp"

namespace hw::stageselect {
namespace {

constexpr std::string_view towerRoster[21] = {
    "pulse",  "splash",   "beam",   "rapid",         "missile",     "slowing",       "poison",
    "sniper", "tesla",    "disruptor", "gravity",    "drone",       "prism",         "sentinel",
    "nexus",  "tempo",    "hero_overture", "hero_adagio", "hero_staccato", "hero_crescendo", "hero_cacophony"};

// Where the text grows, a card holds a third line of its description (the
// heroes' run that long) between its name and its stats; none at 100 %.
double descriptionRoom() { return ui::TextGrowth(16) > 0 ? ui::TextHeight(16) : 0; }

}  // namespace

double towersPage::listWidth() { return isTablet() ? 620 : 700; }
double towersPage::getActualTowerCardHeight() { return ui::UIScalePercent() * 18.0 / 100 * 1.2 * 3 + 20 + 30 + descriptionRoom(); }

const std::vector<std::string>& towersPage::visibleTowers(hubServices& hub) {
    if (cachedVisibleTowers) return *cachedVisibleTowers;
    progressionStore* p = progressionOf(hub);
    bool flying = p != nullptr && p->HasSeenFlyingEnemies();
    auto& list = cachedVisibleTowers.emplace();
    list.reserve(21);
    for (auto id : towerRoster) {
        if (id == "missile" && !flying) continue;
        list.emplace_back(id);
    }
    return list;
}

UIRect towersPage::cardBounds(hubServices& hub, int i) {
    double h = getActualTowerCardHeight(), y = hub.listTop() + i * (h + 4) - hub.listScroll();
    if (stageSelectUsesPhoneLayout()) {
        UIRect P = hub.phonePanel();
        return {P.X + 6, y, P.W - 12, h};
    }
    return {hub.contentPanel().X, y, listWidth(), h};
}

void towersPage::update(hubServices& hub) {
    const auto& towers = visibleTowers(hub);
    int n = int(towers.size());
    const double listTop = hub.listTop();
    double h = getActualTowerCardHeight(), lh = hub.contentPanel().H;
    hub.scrollListByWheelAndStick();
    hub.dragScroll(hub.listScroll(), hub.listScrollLimit(), 50, listTop, screenW(), listTop + lh);
    if (n > 0) {
        const int stick = hub.stickNavStep();
        if (hub.justPressed(ActionNavUp) || stick < 0) {
            selectedTower = selectedTower <= 0 ? n - 1 : selectedTower - 1;
            ensureSelectedVisible(hub);
        } else if (hub.justPressed(ActionNavDown) || stick > 0) {
            selectedTower = selectedTower >= n - 1 ? 0 : selectedTower + 1;
            ensureSelectedVisible(hub);
        }
    }
    bool valid = selectedTower >= 0 && selectedTower < n;
    // With the pad's cursor shown its confirm is the tap below, and acts once:
    // on what the cursor hits, else on the selected tower.
    const bool padTap = hub.padConfirmIsTap();
    if (hub.justPressed(ActionConfirm) && valid && !padTap) {
        hub.openSkills(towers[size_t(selectedTower)]);
        return;
    }
    auto tp = hub.pageTap();
    if (tp.left) return;
    bool tapActed = false;
    if (tp.happened) {
        auto [bw, bh] = ui::MeasureText("UNLOCKS AT L99", 16);
        for (int i = 0; i < n; ++i) {
            if (data::GetTower(towers[size_t(i)]) == nullptr) continue;
            UIRect c = cardBounds(hub, i);
            double cy = std::floor(c.Y);
            // A card takes taps while it reaches into the viewport; its SKILLS
            // zone only while the card shows whole, as only then it is drawn.
            bool inView = tp.y >= listTop && tp.y < listTop + lh && c.Y + h > listTop && c.Y < listTop + lh;
            if (!inView || tp.y < cy || tp.y >= cy + std::floor(h + 4)) continue;
            if (tp.x < c.X || tp.x > c.X + c.W) continue;
            const bool whole = c.Y >= listTop - 1 && c.Y + h <= listTop + lh + 1;
            if (whole && tp.x >= c.X + c.W - (bw + 20) - 10 && tp.y >= c.Y + h / 2 + 2 &&
                tp.y < c.Y + h / 2 + 2 + bh + 20) {
                hub.openSkills(towers[size_t(i)]);
                return;
            }
            selectedTower = i;
            tapActed = true;
            if (stageSelectUsesPhoneLayout()) {
                hub.openTowerOverlay();
                return;
            }
            auto now = clickClock ? clickClock() : std::chrono::steady_clock::now();
            if (lastClickedTower == i && now - lastTowerClickTime < std::chrono::milliseconds(400)) {
                hub.openSkills(towers[size_t(i)]);
            }
            lastTowerClickTime = now, lastClickedTower = i;
            break;
        }
        if (hub.skillsOpen()) return;
        valid = selectedTower >= 0 && selectedTower < n;
        if (!stageSelectUsesPhoneLayout() && valid) {
            UIRect b = desktopSkillsButton(hub);
            if (tp.x >= b.X && tp.x <= b.X + b.W && tp.y >= b.Y && tp.y <= b.Y + b.H) {
                hub.openSkills(towers[size_t(selectedTower)]);
                return;
            }
        }
        if (padTap && !tapActed && valid) {
            hub.openSkills(towers[size_t(selectedTower)]);
            return;
        }
    }
    if (!stageSelectUsesPhoneLayout() && valid)
        updateDemo(towers[size_t(selectedTower)], desktopPreviewLayout(hub).Demo);
}

void towersPage::ensureSelectedVisible(hubServices& hub) {
    double& scrollOffset = hub.listScroll();
    double pitch = getActualTowerCardHeight() + 4, top = selectedTower * pitch, lh = hub.contentPanel().H;
    if (scrollOffset > top) {
        scrollOffset = top;
    } else if (top > lh + scrollOffset - pitch) {
        scrollOffset = top + pitch - lh;
    }
    hub.clampListScroll();
}

void towersPage::draw(drovik::Image* dst, hubServices& hub) {
    const auto& towers = visibleTowers(hub);
    const double listTop = hub.listTop(), scrollOffset = hub.listScroll();
    double h = getActualTowerCardHeight(), lh = hub.contentPanel().H;
    bool phone = stageSelectUsesPhoneLayout();
    UIRect pane = phone ? hub.phonePanel() : UIRect{hub.contentPanel().X, listTop, listWidth(), lh};
    if (phone) {
        shapes::DrawRect(dst, {15, 25, 40, 220}, pane.X, pane.Y, pane.W, pane.H);
        shapes::DrawRectOutline(dst, palette::magenta, pane.X, pane.Y, pane.W, pane.H, 1);
    } else {
        ui::DrawScrollbar(dst, pane.X + pane.W + 4, listTop, 6, lh, scrollOffset, hub.listScrollLimit(),
                          double(towers.size()) * (h + 4), lh);
    }
    drovik::Image* view = clipPhoneContent(dst, pane, listView);
    for (int i = 0; i < int(towers.size()); ++i) {
        double y = listTop + i * (h + 4) - scrollOffset;
        if (y + h <= listTop || y >= listTop + lh) continue;
        drawCard(view, hub, i, towers[size_t(i)], y);
    }
    if (!phone) drawPreviewPanel(dst, hub);
}

void towersPage::drawCard(drovik::Image* dst, hubServices& hub, int i, std::string_view tower, double y) {
    const data::TowerDef* def = data::GetTower(tower);
    if (def == nullptr) return;
    const double listTop = hub.listTop(), time = hub.clock();
    double h = getActualTowerCardHeight(), lh = hub.contentPanel().H;
    progressionStore* p = progressionOf(hub);
    bool unlocked = hub.save() != nullptr && hub.save()->IsTowerUnlocked(tower);
    RGBA labelColor = unlocked ? RGBA{60, 80, 100, 255} : RGBA{80, 40, 40, 255};
    textBuf = unlocked ? "UNLOCKED L" : "UNLOCKS AT L";
    appendFixed(textBuf, double(def->UnlockLevel), 0);
    double dmg = def->Damage, rng = def->Range, rate = def->FireRate;
    if (p != nullptr) {
        const auto& v = hub.towerSkills(tower);
        skillBonusTotals t = calculateAllSkillBonuses(v.owned, v.mode);
        dmg *= t.DamageMult, rng *= t.RangeMult, rate *= t.FireRateMult;
    }
    UIRect c = cardBounds(hub, i);
    c.Y = y;
    if (y + h <= listTop || y >= listTop + lh) return;
    // A card at the list's edge shows its face and icon; its lines and
    // buttons only once it shows whole, none cut by the clip.
    const bool whole = y >= listTop - 1 && y + h <= listTop + lh + 1;
    bool selected = i == selectedTower;
    bool hovered = ui::IsHovered(c.X, c.Y, c.W, c.H);
    int style = selected ? 2 : !unlocked ? 3 : hovered ? 1 : 0;
    RGBA tc = toRGBA(def->Color);
    // A locked card's description runs through its middle: no seal across it.
    // The face lets the waveform through behind the white text: the page's ground under it.
    drawCardGround(dst, c.X, c.Y, c.W, c.H);
    ui::DrawCardAnimatedUnsealed(dst, c.X, c.Y, c.W, c.H, tc, style, time);
    double cx = c.X + 45, cy = c.Y + h / 2;
    if (!(def->IsHero && shapes::TryDrawHero3D(dst, tower, cx, cy, time, tc, 100))) {
        RGBA core = unlocked ? tc : RGBA{60, 60, 70, 255}, glow = unlocked ? toRGBA(def->GlowColor) : RGBA{50, 50, 60, 255};
        double size = 28 + (selected ? 3 * std::sin(3 * time) : 0);
        shapes::DrawGlowShape(dst, int(def->Shape), core, false, cx, cy, size, 0.3 * time, glow);
    }
    if (!whole) return;
    auto [lw, lhgt] = ui::MeasureText(textBuf, 16);
    auto [bw, bh] = ui::MeasureText("UNLOCKS AT L99", 16);
    // The name and the stats keep their thirds of the card's own height; the
    // description has the middle and the room a grown card adds.
    const double extra = descriptionRoom(), h0 = h - extra;
    double tx = c.X + 90, tw = c.W - 90 - (lw + 40), third = h0 / 3;
    // The texts stop short of the buttons, which are sized for the longest label.
    const double room = std::min(tw, c.X + c.W - (bw + 20) - 10 - 10 - tx);
    double ns = ui::FitUIFontSize(def->Name, room, 18, 8);
    ui::drawUITextTwinned(dst, def->Name, white, tx, std::trunc(c.Y + (third - ui::TextHeight(ns)) / 2), ns);
    // At a larger UI scale a description wider than its room keeps its size on
    // up to three lines, between the name and the stats; one that needs more
    // is cut at the third (the preview's LOADOUT shows it whole).
    const double nameBottom = c.Y + (third - ui::TextHeight(ns)) / 2 + ui::TextHeight(ns);
    const double wrappedH = std::min(ui::MeasureUITextWrapped(def->Description, room, 16), 3 * ui::TextHeight(16));
    const bool wrap = ui::TextGrowth(16) > 0 && ui::MeasureText(def->Description, 16).first > room;
    if (wrap) {
        const double wy = std::trunc(std::max(nameBottom + 2, c.Y + third + (third + extra - wrappedH) / 2));
        ui::DrawUITextWrappedMaxLines(dst, def->Description, white, 3, tx, wy, room, 16);
    } else if (const double ds = ui::FitUIFontSize(def->Description, room, 16, 8),
               dy = std::trunc(c.Y + third + (third + extra - ui::TextHeight(ds)) / 2);
               ui::MeasureText(def->Description, ds).first > room) {
        ui::drawUITextTwinned(dst, ui::TruncateUIText(def->Description, room, ds), white, tx, dy, ds);
    } else {
        ui::drawUITextTwinned(dst, def->Description, white, tx, dy, ds);
    }
    statBuf[0] = "DMG: ", appendFixed(statBuf[0], dmg, 0);
    statBuf[1] = "RNG: ", appendFixed(statBuf[1], rng, 0);
    statBuf[2] = "RATE: ", appendFixed(statBuf[2], rate, 1);
    statBuf[3] = "COST: $", appendFixed(statBuf[3], double(def->Cost), 0);
    bool phone = stageSelectUsesPhoneLayout();
    // Each column keeps its place unless the one before it would run into it.
    // A row that then reaches the buttons packs its columns, and is set
    // smaller until it fits.
    // Above 100 % the taller card has room for the row under the SKILLS
    // button: there it has the card's width past the buttons too.
    const double skillsBottom = c.Y + h / 2 + 2 + ui::MeasureText("SKILLS", 16).second + 20;
    auto centredTop = [&](double size) {
        return std::trunc(c.Y + 2 * h0 / 3 + extra + (h0 / 3 - ui::MeasureText("DMG", size).second) / 2);
    };
    auto below = [&](double size) {
        return !phone && ui::TextGrowth(16) > 0 &&
               std::max(centredTop(size), std::ceil(skillsBottom + 2)) + ui::MeasureText("DMG", size).second <= c.Y + h - 4;
    };
    auto rowTop = [&](double size) {
        return below(size) ? std::max(centredTop(size), std::ceil(skillsBottom + 2)) : centredTop(size);
    };
    auto rowRoom = [&](double size) { return below(size) ? c.X + c.W - 10 - tx : room; };
    double columns[4] = {}, ss = 16;
    for (bool packed = false;;) {
        double ox = 0;
        for (int k = 0; k < 4; ++k) {
            double at = packed ? 0 : phone ? k * tw / 5 : 105.0 * k;
            if (k > 0) ox = std::max(at, ox + ui::MeasureText(statBuf[k - 1], ss).first + 12);
            columns[k] = ox;
        }
        if (ss <= 8 || columns[3] + ui::MeasureText(statBuf[3], ss).first <= rowRoom(ss)) break;
        if (packed) ss -= 1;
        packed = true;
    }
    double sy = rowTop(ss);
    for (int k = 0; k < 4; ++k) ui::drawUITextTwinned(dst, statBuf[k], white, tx + columns[k], sy, ss);
    double bx = c.X + c.W - (bw + 20) - 10;
    ui::DrawTextButtonSizedWithMinWidth(dst, textBuf, labelColor, bx, c.Y + h / 2 - (20 + lhgt) - 2, 16, 10, white,
                                        divided(labelColor, 4, 200), bw + 20);
    double sby = c.Y + h / 2 + 2;
    RGBA fill = divided(cyan, 4, 200), accent = cyan;
    if (ui::IsHovered(bx, sby, bw + 20, 28)) fill = divided(cyan, 2, 230), accent = raised(cyan, 40);
    if (hub.tutorialHighlightTower() == tower) {
        fill = divided(cyan, 2, uint8_t(150 + int(105 * (0.5 + 0.5 * std::sin(hub.tutorialPulse())))));
        accent = cyan;
    }
    ui::DrawTextButtonSizedWithMinWidth(dst, "SKILLS", accent, bx, sby, 16, 10, white, fill, bw + 20);
}

}  // namespace hw::stageselect
