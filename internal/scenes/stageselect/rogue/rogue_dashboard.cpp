// The ROGUE tab's desktop dashboard: the snapshot of the profile's texts,
// the two-column layout, its input and its drawing, and the routing of input
// to the one open overlay.

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "internal/rogue/archetypes.hpp"
#include "internal/rogue/relics.hpp"
#include "internal/scenes/stageselect/deps.hpp"
#include "internal/scenes/stageselect/rogue/rogue_draw.hpp"
#include "internal/ui/surface.hpp"
#include "internal/ui/text_growth.hpp"
#include "internal/ui/vave.hpp"

namespace hw::stageselect {
using namespace palette;

namespace {
constexpr int64_t milestoneLevels[4] = {5, 10, 15, 20};
constexpr const char* recordLabels[5] = {"RUNS", "WINS", "RATE", "BEST SCORE", "BEST ACT"};
constexpr RGBA tabFace{5, 10, 20, 218}, rogueDashboardSeparator{100, 150, 200, 120};

int64_t masteryLevelOf(int64_t xp) {
    int64_t level = 0;
    for (int64_t i = 1; i <= 10; ++i)
        if (xp >= 50 * i * i) level = i;
    return level;
}

std::string bestActText(int64_t act) {
    if (act >= 4) return "CLEARED";
    if (act >= 1) return "ACT " + std::to_string(act + 1);
    return "ACT 1";
}

using roguedraw::archetypeColor, roguedraw::dim, roguedraw::faint, roguedraw::textAt, roguedraw::textCentred;

ui::SurfaceRect block(drovik::Image* dst, const rogueRect& r, uint8_t kind, RGBA accent, RGBA face, double depth,
                      double time, uint8_t state = ui::StateIdle, uint8_t trim = ui::AccentLeft) {
    return roguedraw::surface(dst, r, kind, trim, depth, accent, face, state, time);
}

bool hoveredRect(const rogueRect& r, double cx, double cy) { return roguedraw::hovered(r, cx, cy); }
}  // namespace

rogueDashboardSnapshot buildRogueDashboardSnapshot(rogueProfileStore* store) {
    rogueDashboardSnapshot s;
    s.ascensionTitle = "ASCENSION";
    s.ascensionLevelText = "LEVEL 0 / " + std::to_string(rogue::maxAscension);
    s.seedReplayLine = "NO SEEDS YET";
    s.archetypeRecords.fill("NO DATA");
    s.masteryLabel.fill("Lv 0");
    rogueProfileStore::summary p;
    if (store != nullptr) {
        p = store->GetRogueSummary();
        s.ascensionLevel = p.Ascension;
        s.discoveredRelics = p.Relics;
        if (p.Seeds > 0) s.seedReplayLine = std::to_string(p.Seeds) + " / 5 SAVED";
        s.shardValue = store->GetRogueDataShards();
        for (int j = 0; j < 5; ++j) {
            const int64_t xp = store->GetRogueArchetypeMastery(j);
            s.masteryXP[size_t(j)] = xp;
            s.masteryLevel[size_t(j)] = masteryLevelOf(xp);
            s.masteryLabel[size_t(j)] =
                s.masteryLevel[size_t(j)] < 10 ? "Lv " + std::to_string(s.masteryLevel[size_t(j)]) : "MAX";
        }
        for (size_t i = 0; i < 4; ++i) s.milestoneClaimed[i] = store->HasRogueAscensionMilestone(milestoneLevels[i]);
    }
    for (size_t i = 0; i < 4; ++i)
        s.milestoneLabels[i] = std::string(s.milestoneClaimed[i] ? "●" : "○") + " " +
                               std::to_string(milestoneLevels[i]);
    s.recordValues = {std::to_string(p.Runs), std::to_string(p.Wins),
                      p.Runs > 0 ? std::to_string(p.Wins * 100 / p.Runs) + "%" : "0%", std::to_string(p.BestScore),
                      bestActText(p.BestAct)};
    for (const auto& [j, st] : p.Archetypes) {
        if (j < 0 || j > 4 || st.Runs <= 0) continue;
        std::string r = std::to_string(st.Wins) + "W / " + std::to_string(st.Runs) + "R";
        if (st.BestScore >= 1) r += "  BEST " + std::to_string(st.BestScore);
        s.archetypeRecords[size_t(j)] = std::move(r);
    }
    const std::string tier = rogue::GetAscensionMods(s.ascensionLevel).TierName;
    if (!tier.empty()) s.ascensionTitle = "ASCENSION — " + tier;
    s.ascensionLevelText = "LEVEL " + std::to_string(s.ascensionLevel) + " / " + std::to_string(rogue::maxAscension);
    for (const auto& [id, seen] : s.discoveredRelics)
        if (rogue::FindRelic(id) != nullptr) ++s.discoveredCount;
    const int64_t total = int64_t(rogue::AllRelics().size());
    s.relicHeader = "RELIC COLLECTION   " + std::to_string(s.discoveredCount) + " / " + std::to_string(total);
    s.relicLine = "RELICS " + std::to_string(s.discoveredCount) + " / " + std::to_string(total);
    s.relicPercentLine = std::to_string(total > 0 ? s.discoveredCount * 100 / total : 0) + "% discovered";
    s.shardText = "DATA SHARDS: " + std::to_string(s.shardValue);
    return s;
}

namespace {

constexpr std::string_view rogueTagline = "Draft towers, choose an archetype, survive 4 acts.";
constexpr std::string_view abandonHint = "Click abandon again to confirm";

// The confirm hint's lines in the column, inside the margins of the column's
// other hints: one line, unless a narrow panel keeps the column from widening
// to hold it, when it wraps rather than reach the column's frame.
constexpr double abandonHintMargins = 24;
ui::wrappedTextLayout abandonHintLines(double w) {
    return ui::getWrappedTextLayout(abandonHint, w - abandonHintMargins, 15);
}

// The command column's lines from its top, each below the one above at its measured height.
struct rogueCommandLines {
    double titleSize = 19, shards = 96, status = 126, confirm = 144, buttonsOffset = 0;
};
rogueCommandLines rogueCommandText(double w) {
    rogueCommandLines t;
    const std::string_view title = "ROGUE PROTOCOL";
    t.titleSize = 24;
    while (t.titleSize > 8 && ui::MeasureVaveText(title, t.titleSize) > w - 28) t.titleSize -= 1;
    auto lh = [](std::string_view s, double size) { return ui::MeasureText(s, size).second; };
    t.shards = std::max(96.0, 58 + ui::MeasureUITextWrapped(rogueTagline, w - 36, 17) + 2);
    t.status = std::max(126.0, t.shards + lh("DATA SHARDS: 0", 18) + 4);
    t.confirm = t.status + std::max(18.0, lh("NO ACTIVE RUN", 16) + 2);
    // Above 100 % the gap between the confirm hint and the first button grows
    // with the hint, so the grown hint does not sit on the button.
    const double hintLines = double(std::max<size_t>(1, abandonHintLines(w).lines.size()));
    t.buttonsOffset = t.confirm + hintLines * lh(abandonHint, 15) - 14 + ui::TextGrowth(15);
    return t;
}

// The legacy buttons' row of its own, from the block's top: under the milestone
// row and under the archive cards, each at its grown height.
double rogueLegacyRowTop() {
    const double ticks = std::max(82.0, 64 + ui::TextHeight(18)) + ui::TextHeight(15) + 4;
    return std::max(ticks, 30 + rogueMetaArchiveCardHeight(std::numeric_limits<double>::infinity())) + 6;
}

// 24 high at 100 %; above it tall enough for its label as it grows from what
// it reads at 100 %, with the margins it has there.
double rogueLegacyButtonHeight() {
    if (!(ui::TextGrowth(11) > 0)) return 24;
    return std::max(24.0, ui::TextHeight(ui::ReadableBaseSize(11)) + 10);
}

}  // namespace

rogueDesktopTabLayout computeRogueDesktopTabLayout(bool active, const rogueTabMetrics& m) {
    rogueDesktopTabLayout L;
    const bool p = m.phone;
    const double W = m.screenWidth - m.margin - (m.tablet ? 16 : 20), H = m.height;
    L.panelRect = {m.margin, m.contentTop, W, H};
    const double pad = p ? 12 : 18, gap = p ? 8 : 18;
    L.contentPad = pad, L.contentGap = gap;
    const double cw = std::max({240.0, std::min(0.28 * W, p ? 260.0 : 332.0), std::min(m.commandWidth, 0.4 * W)});
    const double bw = W - 2 * pad - cw - gap, ih = H - 2 * pad;
    L.commandRect = {m.margin + pad, m.contentTop + pad, cw, ih};
    L.boardRect = {L.commandRect.x + cw + gap, L.commandRect.y, bw, ih};
    L.statusOffset = std::max(p ? 128.0 : 162.0, m.statusOffset);
    const double bh = std::max(50.0, m.controlHeight), bx = L.commandRect.x + 14, bwid = cw - 28;
    const double y0 = L.commandRect.y + L.statusOffset + 18;
    L.resumeRect = {bx, y0, bwid, bh};
    L.abandonRect = {bx, y0 + bh + 12, bwid, bh};
    L.upgradesRect = {bx, active ? y0 + 2 * (bh + 12) : y0 + bh + 12, bwid, bh};
    L.historyRect = {bx, L.upgradesRect.y + bh + 12, bwid, bh};
    const double rh = p ? 80 : 96, sh = p ? 190 : 216;
    double mh = p ? 126 : 148;
    const double hr = p ? std::max(96.0, ih - 80 - 190 - 126 - 3 * gap) : 116;
    double hs;
    if (!p) {
        hs = ih - rh - sh - mh - hr - 4 * gap;
        if (hs < 180) {
            mh = std::max(128.0, mh - (180 - hs));
            hs = ih - rh - sh - mh - hr - 4 * gap;
        }
        // Above 100 % the legacy buttons take a row of their own across the
        // block, under the milestone row and the archive cards as they grow,
        // so they widen with their labels and leave the cards their width;
        // the showcase gives way.
        if (ui::TextGrowth(15) > 0) {
            const double need = rogueLegacyRowTop() + rogueLegacyButtonHeight() + 6;
            if (need > mh) {
                hs -= need - mh;
                mh = need;
            }
        }
        hs = std::max(hs, 120.0);
    } else {
        hs = hr;
    }
    const double bxx = L.boardRect.x, by = L.boardRect.y, half = (bw - gap) / 2;
    L.recordsRect = {bxx, by, bw, rh};
    L.statsRect = {bxx, by + rh + gap, half, sh};
    L.masteryRect = {bxx + half + gap, L.statsRect.y, half, sh};
    L.metaRect = {bxx, L.statsRect.y + sh + gap, bw, mh};
    L.recentRunsRect = {bxx, L.metaRect.y + mh + gap, p ? half : bw, hr};
    L.relicShowcaseRect = p ? rogueRect{bxx + half + gap, L.recentRunsRect.y, half, hs}
                            : rogueRect{bxx, L.recentRunsRect.y + hr + gap, bw, hs};
    L.legacyOwnRow = !p && ui::TextGrowth(15) > 0;
    const double lh = L.legacyOwnRow ? rogueLegacyButtonHeight() : 24;
    const double py = L.legacyOwnRow ? L.metaRect.y + rogueLegacyRowTop() : L.metaRect.y + mh - 30;
    // 148 wide at 100 %; at a larger UI scale each holds its label and a LOCKED
    // value at the sizes they grow to from what they read at 100 %.
    auto legacyW = [&](std::string_view label) {
        return L.legacyOwnRow ? rogueLegacyButtonWidth(label, ui::ReadableBaseSize(11), ui::ReadableBaseSize(10))
                              : rogueLegacyButtonWidth(label, 11, 10);
    };
    L.crossoverRect = {bxx + 12, py, legacyW("CROSSOVER"), lh};
    L.inheritanceRect = {L.crossoverRect.x + L.crossoverRect.w + 10, py, legacyW("INHERITANCE"), lh};
    L.seedMemoryRect = {L.inheritanceRect.x + L.inheritanceRect.w + 10, py, legacyW("REPLAY"), lh};
    return L;
}

rogueProfileStore* roguePage::rogueStore(hubServices& hub) { return dynamic_cast<rogueProfileStore*>(hub.save()); }

void roguePage::refreshRogueDashboardCache(hubServices& hub) {
    st.dashboard = buildRogueDashboardSnapshot(rogueStore(hub));
    st.dashboardReady = true;
    ++rebuilds;
}

const std::string& roguePage::rogueDashboardShardText(hubServices& hub) {
    if (!st.dashboardReady) refreshRogueDashboardCache(hub);
    auto* store = rogueStore(hub);
    const int64_t now = store != nullptr ? store->GetRogueDataShards() : 0;
    if (now != st.dashboard.shardValue) {
        st.dashboard.shardValue = now;
        st.dashboard.shardText = "DATA SHARDS: " + std::to_string(now);
    }
    return st.dashboard.shardText;
}

bool roguePage::rogueRunActive(hubServices& hub) {
    auto* run = hub.rogueRun();
    return run != nullptr && run->HasActiveRun();
}

rogueDesktopTabLayout roguePage::rogueTabLayout(hubServices& hub, bool active) const {
    rogueTabMetrics m;
    const UIRect panel = hub.contentPanel();
    m.margin = panel.X, m.contentTop = panel.Y, m.height = panel.H;
    m.screenWidth = screenW(), m.controlHeight = minTouch(), m.tablet = isTablet();
    m.phone = stageSelectUsesPhoneLayout();
    // Wide enough for the buttons' labels at their size and the text scale,
    // with the face's margins, which grow with the text: a larger scale widens
    // the column, not the label to the button's edges.
    if (!m.phone) {
        double widest = 0;
        for (std::string_view label : {"RESUME RUN", "NEW RUN", "ABANDON RUN", "UPGRADES", "HISTORY"})
            widest = std::max(widest, ui::MeasureVaveText(label, 20));
        m.commandWidth = widest + 28 + 24 + 2 * ui::TextGrowth(20);
        // Above 100 % also wide enough for the confirm hint on one line, so
        // no room for a second line waits above the buttons while the hint is
        // hidden; the room stays the same whether it shows or not, so the
        // buttons stay put between the two clicks.
        if (ui::TextGrowth(15) > 0)
            m.commandWidth = std::max(m.commandWidth, ui::MeasureText(abandonHint, 15).first + abandonHintMargins + 1);
    }
    rogueDesktopTabLayout L = computeRogueDesktopTabLayout(active, m);
    // The buttons go down as far as the command column's text needs at the current scale.
    const double need = rogueCommandText(L.commandRect.w).buttonsOffset;
    if (need > L.statusOffset) {
        m.statusOffset = need;
        L = computeRogueDesktopTabLayout(active, m);
    }
    return L;
}

void roguePage::update(hubServices& hub) {
    if (updateOverlay(hub)) return;
    const bool active = rogueRunActive(hub);
    const rogueDesktopTabLayout L = rogueTabLayout(hub, active);
    // Enter and a click on the primary button in one tick enter the run once.
    bool entering = false;
    auto enterRun = [&] {
        if (!entering) hub.enterRogueRun();
        entering = true;
    };
    if (hub.keyJustPressed(keyEnter)) enterRun();
    if (!hub.leftJustPressed()) return;
    const auto [cx, cy] = hub.cursor();
    if (hub.controlsTake(int(std::trunc(cx)), int(std::trunc(cy)))) return;
    if (active) {
        if (L.resumeRect.contains(cx, cy)) {
            enterRun();
            return;
        }
        if (L.abandonRect.contains(cx, cy)) {
            if (st.abandonConfirm) {
                hub.rogueRun()->AbandonRun();
                st.abandonConfirm = false;
            } else {
                st.abandonConfirm = true;
            }
            return;
        }
        st.abandonConfirm = false;
    } else {
        st.abandonConfirm = false;
        if (L.resumeRect.contains(cx, cy)) {
            enterRun();
            return;
        }
    }
    if (L.upgradesRect.contains(cx, cy)) {
        st.upgradeOpen = true, st.upgradeHover = -1, st.upgradeCategory = 0, st.upgradeScroll = 0;
        return;
    }
    if (L.historyRect.contains(cx, cy)) {
        refreshRogueHistoryCache(hub);
        st.historyOpen = true, st.historyScroll = 0, st.historySelected = -1;
        return;
    }
    if (rogueMetaArchiveButtonBounds(0, L).contains(cx, cy)) {
        refreshRogueCardArchiveCache(hub);
        st.cardOpen = true, st.cardScroll = 0;
        return;
    }
    if (rogueMetaArchiveButtonBounds(1, L).contains(cx, cy)) {
        refreshRogueStoryArchiveCache(hub);
        st.storyOpen = true, st.storyScroll = 0;
        return;
    }
    auto* store = rogueStore(hub);
    if (store == nullptr) return;
    // Levels come from the save on each click, not from the snapshot.
    if (L.crossoverRect.contains(cx, cy) && store->GetRogueUpgradeLevel("archetype_crossover") > 0) {
        refreshRogueCrossoverPickerCache(hub);
        st.crossoverOpen = true;
        st.crossoverScroll = 0;
        return;
    }
    if (L.inheritanceRect.contains(cx, cy) && store->GetRogueUpgradeLevel("redundant_systems") > 0) {
        refreshRogueInheritancePickerCache(hub);
        st.inheritanceOpen = true, st.inheritanceScroll = 0;
        return;
    }
    if (L.seedMemoryRect.contains(cx, cy) && store->GetRogueUpgradeLevel("seed_memory") > 0) {
        refreshRogueSeedReplayCache(hub);
        st.seedReplayOpen = true, st.seedReplayConfirm = -1;
    }
}

bool roguePage::pressed(hubServices& hub, bool hovered) {
    return hovered && !ui::HoverInteractionsSuppressed() && hub.leftDown();
}

void roguePage::refreshOnEntry(hubServices& hub) {
    refreshRogueCardArchiveCache(hub);
    refreshRogueStoryArchiveCache(hub);
    refreshRogueHistoryCache(hub);
    refreshRogueDashboardCache(hub);
    refreshRogueCrossoverPickerCache(hub);
}

bool roguePage::updateOverlay(hubServices& hub) {
    if (st.cardOpen) {
        updateRogueCardArchive(hub);
        return true;
    }
    if (st.storyOpen) {
        updateRogueStoryArchive(hub);
        return true;
    }
    if (st.historyOpen) {
        updateRogueHistory(hub);
        return true;
    }
    if (st.upgradeOpen) {
        updateRogueUpgrades(hub);
        return true;
    }
    if (st.crossoverOpen) {
        updateRogueCrossoverPicker(hub);
        return true;
    }
    if (st.inheritanceOpen) {
        updateRogueInheritancePicker(hub);
        return true;
    }
    if (st.seedReplayOpen) {
        updateRogueSeedReplay(hub);
        return true;
    }
    return false;
}

void roguePage::drawOverlays(drovik::Image* dst, hubServices& hub) {
    drawRogueUpgrades(dst, hub);
    drawRogueHistory(dst, hub);
    drawRogueCardArchive(dst, hub);
    drawRogueStoryArchive(dst, hub);
    drawRogueCrossoverPicker(dst, hub);
    drawRogueInheritancePicker(dst, hub);
    drawRogueSeedReplay(dst, hub);
}

void roguePage::drawRogueDesktopActionButton(drovik::Image* dst, hubServices& hub, std::string_view label, RGBA face,
                                             bool hovered, const rogueRect& r, RGBA accent) const {
    if (hovered) accent = raised(accent, 36), face = raised(face, 24);
    const auto f = block(dst, r, ui::SurfaceRaised, accent, face, 4, hub.clock(),
                         hovered ? ui::StateHover : ui::StateIdle, ui::AccentBottom);
    // The column is sized for the resting labels; the transient "CLICK TO
    // CONFIRM" is fitted down, only where it would reach the button's edges.
    const double size = roguedraw::fitVaveTextSize(label, r.w - ui::TextHeight(20), 20, 14);
    ui::DrawVaveTextInBox(dst, label, text, f.X, f.Y, f.W, f.H, size, 2);
}

void roguePage::draw(drovik::Image* dst, hubServices& hub) {
    if (!st.dashboardReady) refreshRogueDashboardCache(hub);
    const bool active = rogueRunActive(hub);
    const rogueDesktopTabLayout L = rogueTabLayout(hub, active);
    const auto [cx, cy] = hub.cursor();
    const RGBA tab = tabAccentColor(TabRogue);
    const auto& s = st.dashboard;

    block(dst, L.panelRect, ui::SurfaceRecessed, rgb(tab, 70), tabFace, 3, hub.clock(), ui::StateIdle, ui::AccentNone);
    const rogueRect& c = L.commandRect;
    block(dst, c, ui::SurfaceRecessed, rgb(tab, 155), {10, 15, 25, 220}, 3, hub.clock(), ui::StateIdle, ui::AccentTop);
    const std::string_view title = "ROGUE PROTOCOL";
    const rogueCommandLines lines = rogueCommandText(c.w);
    const double ts = lines.titleSize;
    ui::DrawVaveText(dst, title, tab, std::trunc(c.x + (c.w - ui::MeasureVaveText(title, ts)) / 2),
                     std::trunc(c.y + 16), ts, 2);
    ui::DrawUITextWrapped(dst, rogueTagline, text, std::trunc(c.x + 18), std::trunc(c.y + 58), c.w - 36, 17);
    const std::string& shards = rogueDashboardShardText(hub);
    textAt(dst, shards, magenta, c.x + (c.w - ui::MeasureText(shards, 18).first) / 2, c.y + lines.shards, 18);
    const double mid = c.x + c.w / 2;
    textCentred(dst, active ? "ACTIVE RUN READY" : "NO ACTIVE RUN", active ? green : dim(text), mid,
                c.y + lines.status, 16);
    if (st.abandonConfirm) {
        const ui::wrappedTextLayout hint = abandonHintLines(c.w);
        double y = c.y + lines.confirm;
        for (std::string_view line : hint.lines) {
            textCentred(dst, line, red, mid, y, 15);
            y += ui::MeasureText(abandonHint, 15).second;
        }
    }
    drawRogueDesktopActionButton(dst, hub, active ? "RESUME RUN" : "NEW RUN", divided(tab, 5, 200),
                                 hoveredRect(L.resumeRect, cx, cy), L.resumeRect, tab);
    if (active)
        drawRogueDesktopActionButton(dst, hub, st.abandonConfirm ? "CLICK TO CONFIRM" : "ABANDON RUN",
                                     divided(red, 6, 170), hoveredRect(L.abandonRect, cx, cy), L.abandonRect, red);
    drawRogueDesktopActionButton(dst, hub, "UPGRADES", divided(gold, 6, 170), hoveredRect(L.upgradesRect, cx, cy),
                                 L.upgradesRect, gold);
    drawRogueDesktopActionButton(dst, hub, "HISTORY", divided(cyan, 6, 170), hoveredRect(L.historyRect, cx, cy),
                                 L.historyRect, cyan);
    const std::string_view hint1 = "Enter starts or resumes your run",
                           hint2 = "Spend shards in upgrades, review archetype history, then commit.";
    // At a larger UI scale both hints keep their size and wrap when the column is narrower.
    // Both in the dimmed text colour: a third of white is too faint to read on the column.
    const bool grown = ui::TextGrowth(15) > 0;
    const bool wrap1 = grown && ui::MeasureText(hint1, 15).first > c.w - 24;
    const double s1 = wrap1 ? 15 : ui::FitUIFontSize(hint1, c.w - 24, 15, 9),
                 s2 = grown ? 15 : ui::FitUIFontSize(hint2, c.w - 24, 15, 8);
    // The second hint wraps where even its smallest size is wider than the column.
    const bool wrap2 = ui::MeasureText(hint2, s2).first > c.w - 24;
    const double h2 = wrap2 ? ui::MeasureUITextWrapped(hint2, c.w - 24, s2) : ui::MeasureText(hint2, s2).second;
    const double h1 = wrap1 ? ui::MeasureUITextWrapped(hint1, c.w - 24, s1) : ui::MeasureText(hint1, s1).second;
    const double hy = std::min(c.y + c.h - 44, c.y + c.h - 6 - h2 - std::max(16.0, h1 + 2));
    shapes::DrawLine(dst, divided(tab, 4, 255), c.x + 18, hy - 10, c.x + c.w - 18, hy - 10, 1);
    if (wrap1)
        ui::DrawUITextWrappedCentered(dst, hint1, dim(text), c.x + 12, hy, c.w - 24, h1, s1);
    else
        textCentred(dst, hint1, dim(text), mid, hy, s1);
    const double y2 = hy + std::max(16.0, h1 + 2);
    if (wrap2)
        ui::DrawUITextWrappedCentered(dst, hint2, dim(text), c.x + 12, y2, c.w - 24, h2, s2);
    else
        textCentred(dst, hint2, dim(text), mid, y2, s2);

    // RECORDS.
    const rogueRect& r = L.recordsRect;
    block(dst, r, ui::SurfaceRecessed, rgb(cyan, 125), {30, 40, 50, 180}, 3, hub.clock());
    textAt(dst, "RECORDS", text, r.x + 12, r.y + 10, 12);
    for (int i = 0; i < 5; ++i) {
        const double xi = r.x + i * r.w / 5;
        if (i > 0) shapes::DrawLine(dst, rogueDashboardSeparator, xi, r.y + 12, xi, r.y + r.h - 12, 1);
        // The small labels grow by the scale from what they read at 100 %, into the gap above the values.
        textAt(dst, recordLabels[i], text, xi + 12, r.y + 34, ui::ReadableBaseSize(10));
        textAt(dst, s.recordValues[size_t(i)], text, xi + 12, r.y + 60, 14);
    }
    // ARCHETYPE STATS and MASTERY.
    const rogueRect& st = L.statsRect;
    block(dst, st, ui::SurfaceRecessed, rgb(gold, 115), {40, 30, 20, 175}, 3, hub.clock());
    textAt(dst, "ARCHETYPE STATS", text, st.x + 12, st.y + 10, 12);
    const rogueRect& ms = L.masteryRect;
    block(dst, ms, ui::SurfaceRecessed, rgb(violet, 120), {25, 30, 35, 180}, 3, hub.clock());
    textAt(dst, "ARCHETYPE MASTERY", text, ms.x + 12, ms.y + 10, 12);
    // The level and its bar follow the widest name at the current scale.
    double lvX = 126, barX = 176;
    for (int j = 0; j < 5; ++j) {
        const auto& a = rogue::GetArchetype(rogue::ArchetypeID(j));
        lvX = std::max(lvX, 12 + ui::MeasureText(a.Name, 15).first + 8);
    }
    for (const auto& label : s.masteryLabel) barX = std::max(barX, lvX + ui::MeasureText(label, 15).first + 8);
    // So do the records beside the names.
    double recordX = 150;
    for (int j = 0; j < 5; ++j)
        recordX = std::max(recordX, 12 + ui::MeasureText(rogue::GetArchetype(rogue::ArchetypeID(j)).Name, 16).first + 12);
    for (int j = 0; j < 5; ++j) {
        const auto& a = rogue::GetArchetype(rogue::ArchetypeID(j));
        const RGBA ac = archetypeColor(j);
        const size_t k = size_t(j);
        textAt(dst, a.Name, ac, st.x + 12, st.y + 40 + 34 * j, 16);
        textAt(dst, s.archetypeRecords[k], text, st.x + recordX, st.y + 40 + 34 * j, 15);
        const double yk = ms.y + 40 + 34 * j;
        textAt(dst, a.Name, ac, ms.x + 12, yk, 15);
        textAt(dst, s.masteryLabel[k], gold, ms.x + lvX, yk, 15);
        const auto bar = block(dst, {ms.x + barX, yk + 3, ms.w - barX - 14, 8}, ui::SurfaceRecessed, rgb(ac, 105),
                               divided(tab, 8, 120), 3, hub.clock());
        const int64_t lv = s.masteryLevel[k];
        double f = 1;
        if (lv < 10) {
            const double lower = 50.0 * double(lv * lv), upper = 50.0 * double((lv + 1) * (lv + 1));
            f = std::clamp((double(s.masteryXP[k]) - lower) / (upper - lower), 0.0, 1.0);
        }
        const double fw = std::max(0.0, f * (bar.W - 1.5)), fh = std::max(0.0, bar.H - 1.5);
        if (fw > 0 && fh > 0) shapes::DrawRect(dst, lv >= 10 ? green : ac, bar.X + 0.75, bar.Y + 0.75, fw, fh);
    }
    // META PROGRESSION (left half).
    const rogueRect& mr = L.metaRect;
    block(dst, mr, ui::SurfaceRecessed, rgb(tab, 125), {30, 40, 50, 180}, 3, hub.clock());
    textAt(dst, "META PROGRESSION", text, mr.x + 12, mr.y + 10, 12);
    const double split = mr.x + rogueMetaSplit(L);
    // A row of legacy buttons across the block ends the line above it.
    const double splitEnd = L.legacyOwnRow ? L.crossoverRect.y - 6 : mr.y + mr.h - 12;
    shapes::DrawLine(dst, rogueDashboardSeparator, split, mr.y + 12, split, splitEnd, 1);
    textAt(dst, s.ascensionTitle, gold, mr.x + 18, mr.y + 34, 17);
    textAt(dst, s.ascensionLevelText, text, mr.x + 18, mr.y + 62, 18);
    double mx = mr.x + 18;
    const double my = std::max(mr.y + 82, mr.y + 62 + ui::MeasureText(s.ascensionLevelText, 18).second + 2);
    // A milestone not yet reached in dim text: faint, it sank into the block's face.
    for (size_t i = 0; i < 4; ++i) {
        const RGBA mc = s.milestoneClaimed[i]                       ? gold
                        : milestoneLevels[i] > s.ascensionLevel ? dim(text)
                                                                : dim(gold);
        textAt(dst, s.milestoneLabels[i], mc, mx, my, 15);
        mx += std::max(40.0, ui::MeasureText(s.milestoneLabels[i], 15).first + 6 + ui::TextGrowth(15));
    }
    // The right half's relic summary, when the archive buttons leave it room.
    const double sx = split + 18, room = rogueMetaArchiveButtonBounds(0, L).x - sx - 12;
    if (room >= 90) {
        textAt(dst, "COMPENDIUM", violet, sx, mr.y + 34, ui::FitUIFontSize("COMPENDIUM", room, 17, 8));
        textAt(dst, s.relicLine, text, sx, mr.y + 62, ui::FitUIFontSize(s.relicLine, room, 18, 8));
        textAt(dst, s.relicPercentLine, dim(text), sx, mr.y + 88, ui::FitUIFontSize(s.relicPercentLine, room, 16, 8));
    }
    const rogueRect cardButton = rogueMetaArchiveButtonBounds(0, L), storyButton = rogueMetaArchiveButtonBounds(1, L);
    drawRogueCardArchiveCard(dst, hub, hoveredRect(cardButton, cx, cy), cardButton, 18);
    drawRogueStoryArchiveCard(dst, hub, hoveredRect(storyButton, cx, cy), storyButton, 18);
    drawRogueLegacyPickerButtons(dst, hub, cx, cy, L);
    drawRogueRecentRuns(dst, hub, tab, L.recentRunsRect, 18);
    drawRogueRelicShowcase(dst, hub, tab, L.relicShowcaseRect, 18);
}

}  // namespace hw::stageselect
