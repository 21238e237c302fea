#include <algorithm>
#include <cmath>

#include "internal/input/gamepad.hpp"
#include "internal/scenes/stageselect/internal.hpp"

namespace hw::stageselect {

double Scene::computeGridLayoutInto(std::vector<gridCardRect>& rects, const std::vector<gridCardDef>& cards,
                                    int cols) const {
    auto& l = game::Layout();
    double W = screenW(), p = ui::UIScalePercent();
    double left, width, header, titleY, top, height;
    left = desktopContentMargin();
    width = W - left - (isTablet() ? 16 : 20) - double(l.SafeInsetRight);
    header = p * 15 / 100 * 1.35 + 4 + 6;
    titleY = listTop + 4;
    top = listTop + header;
    height = getLevelListHeight() - header;
    size_t n = cards.size();
    int rows = int((n + size_t(cols) - 1) / size_t(cols));
    double cw = std::min(520.0, (width - (cols - 1) * 10) / cols);
    double ch = std::min(280.0, (height - (rows - 1) * 10) / rows);
    double voff = std::max(0.0, (height - (rows * ch + (rows - 1) * 10)) / 2);
    rects.clear();  // keeps its capacity
    for (size_t i = 0; i < n; ++i) {
        int r = int(i) / cols;
        size_t k = size_t(cols);
        if (r == rows - 1 && n % size_t(cols) != 0) k = n % size_t(cols);
        double x = left + (width - (double(k) * cw + double(k - 1) * 10)) / 2 + (cw + 10) * double(int(i) % cols);
        double y = top + voff + (ch + 10) * r;
        rects.push_back({x, y, cw, ch});
    }
    return titleY;
}

std::pair<double, double> modeGridLabelSize(std::string_view label, double w) {
    double size = 21, width = ui::MeasureVaveText(label, size);
    if (width > w) {
        size = 21 * w / width;
        width = ui::MeasureVaveText(label, size);
    }
    return {size, width};
}

bool Scene::isModeUnlocked(Tab tab, int sub) {
    return modeGates::unlocked(saveManager, tab, sub, [this] { return countTotalSkills(); });
}

bool Scene::checkGate(const ModeGate& g) {
    return modeGates::met(*saveManager, g, [this] { return countTotalSkills(); });
}

const ModeGate* Scene::getModeGate(Tab tab, int sub) const { return modeGates::presented(tab, sub); }

int64_t Scene::countTotalSkills() {
    if (!modeReaderReady) {
        modeRevisionReader = dynamic_cast<presentationRevisionReader*>(saveManager);
        modeSkillCounter = dynamic_cast<towerSkillCounter*>(saveManager);
        modeReaderReady = true, modeSkillCountValid = false;
    }
    uint64_t r = 0;
    if (modeRevisionReader != nullptr) {
        r = modeRevisionReader->PresentationRevision();
        if (modeSkillCountValid && modeSkillCountRevision == r) return modeSkillCount;
    }
    int64_t n = 0;
    if (modeSkillCounter != nullptr) {
        n = modeSkillCounter->CountUnlockedTowerSkills();
    } else {
        for (auto id : gateTowerIDs) n += saveManager->CountUnlockedSkillsForTower(id);
    }
    if (modeRevisionReader != nullptr) modeSkillCount = n, modeSkillCountRevision = r, modeSkillCountValid = true;
    return n;
}

const std::string& Scene::modeStatusText(Tab tab, int sub, const gridCardDef& c) {
    static const std::string empty;
    if (saveManager == nullptr) return empty;
    if (!c.StatusFunc) return empty;
    if (!modeReaderReady) {
        modeRevisionReader = dynamic_cast<presentationRevisionReader*>(saveManager);
        modeSkillCounter = dynamic_cast<towerSkillCounter*>(saveManager);
        modeReaderReady = true, modeSkillCountValid = false;
    }
    std::optional<uint64_t> rev;
    if (modeRevisionReader != nullptr) rev = modeRevisionReader->PresentationRevision();
    return statusLines.line(tab, sub, rev, [&] { return c.StatusFunc(*saveManager); });
}

void Scene::drawModeGrid(drovik::Image* dst, std::string_view title, RGBA titleColor, int hover, double titleY,
                         const std::vector<gridCardDef>& cards, const std::vector<gridCardRect>& rects) {
    double p = ui::UIScalePercent();
    double left = desktopContentMargin();
    double width = screenW() - left - (isTablet() ? 16 : 20) - double(game::Layout().SafeInsetRight);
    double tw = ui::MeasureVaveText(title, 15);
    ui::DrawVaveText(dst, title, titleColor, left + (width - tw) / 2, titleY, 15, 1.5);
    for (size_t i = 0; i < cards.size() && i < rects.size(); ++i) {
        const auto& c = cards[i];
        auto r = rects[i];
        double u = std::clamp((tabFadeAlpha - 0.06 * double(i)) / 0.3, 0.0, 1.0);
        double e = 1 - std::pow(1 - u, 3);
        if (e < 0.01) continue;
        RGBA col = c.Color.A != 0 ? c.Color : tabAccentColor(c.Tab);
        if (col.A == 0) col = palette::cyan;
        uint8_t a = e < 1 ? uint8_t(double(col.A) * e) : col.A;
        bool unlocked = isModeUnlocked(c.Tab, c.SubIndex);
        r.y += (1 - e) * 20;
        int style = !unlocked ? 3 : int(i) == hover ? 1 : 0;
        ui::DrawCardAnimated(dst, r.x, r.y, r.w, r.h, rgb(col, a), style, time);
        if (firstVisit.campaignCardLit() && c.Tab == TabStages && c.SubIndex == 0 && unlocked) {
            double q = ui::GlowPulse(time, 4);
            uint8_t k = uint8_t(int(155 * q) + 100);
            shapes::DrawRectOutline(dst, {0, 255, 255, k}, r.x - 2, r.y - 2, r.w + 4, r.h + 4, 3);
            double hw = ui::MeasureVaveText("START HERE", 11);
            ui::DrawVaveText(dst, "START HERE", {0, 255, 255, k}, r.x + (r.w - hw) / 2, r.y - 23, 11, 1.5);
        }
        auto [s, lw] = modeGridLabelSize(c.Label, r.w - 32);
        RGBA lc = unlocked ? rgb(col, a) : RGBA{uint8_t(col.R / 3), uint8_t(col.G / 3), uint8_t(col.B / 3), a};
        ui::DrawVaveText(dst, c.Label, lc, r.x + (r.w - lw) / 2, r.y + 24, s, 1.5);
        double y1 = r.y + 24 + 8 + 1.35 * s * p / 100;
        std::string_view line;
        RGBA lineColor = rgb(col, a);
        if (!unlocked) {
            if (const auto* g = getModeGate(c.Tab, c.SubIndex)) line = g->UnlockLabel;
            lineColor = {127, 127, 127, 255};
        } else {
            line = modeStatusText(c.Tab, c.SubIndex, c);
        }
        if (!line.empty()) {
            double f = ui::FitUIFontSize(line, r.w - 32, 14, 7);
            double h = ui::MeasureText(line, f).second;
            ui::DrawUITextCenteredSized(dst, line, int(r.x + r.w / 2), int(y1 + h / 2), lineColor, f);
            y1 += h + 4;
        }
        double hint = 14;
        char num[8];
        auto end = fmt::format_to_n(num, sizeof num, "[{}]", i + 1).out;
        const std::string_view key(num, size_t(end - num));
        // 24 from the right edge, or further when the scaled hint is wider than 20.
        const double kx = r.x + r.w - std::max(24.0, ui::MeasureText(key, 10).first + 4);
        ui::drawUITextTwinned(dst, key, rgb(col, unlocked ? 100 : 40), double(int(kx)), double(int(r.y + r.h - 30)), 10);
        double D = c.Description.empty() ? 0 : ui::MeasureUITextWrapped(c.Description, r.w - 32, 14);
        double t = std::max(y1 + 4, r.y + r.h - 16 - hint - 4 - D);
        if (c.IconFunc != nullptr) {
            double R = t - y1;
            double size = std::min(30.0, (R - 8) / 2);
            if (size > 6) c.IconFunc(dst, r.x + r.w / 2, y1 + R / 2, size, time, lc);
        }
        if (!c.Description.empty()) {
            RGBA dc = unlocked ? RGBA{255, 255, 255, 255} : RGBA{85, 85, 85, 255};
            ui::DrawUITextWrapped(dst, c.Description, dc, r.x + 16, t, r.w - 32, 14);
        }
    }
}

int Scene::updateModeGrid(const std::vector<gridCardDef>& cards, const std::vector<gridCardRect>& rects, int& hover) {
    int n = int(std::min(cards.size(), rects.size()));
    if (gamepad != nullptr && gamepad->NavMode) {
        if (hover < 0 || hover >= n) hover = 0;
    } else {
        auto [px, py] = gamepad != nullptr && gamepad->Connected && gamepad->CursorActive
                            ? std::pair{gamepad->CursorX, gamepad->CursorY}
                            : in->CursorRef();
        hover = -1;
        for (int i = 0; i < n; ++i) {
            if (rects[size_t(i)].contains(px, py)) {
                hover = i;
                break;
            }
        }
    }
    auto t = justTapped();
    if (t.happened) {
        if (handleTabClick(t.x, t.y)) return -1;
        for (int i = 0; i < n; ++i) {
            if (rects[size_t(i)].contains(t.x, t.y)) {
                return isModeUnlocked(cards[size_t(i)].Tab, cards[size_t(i)].SubIndex) ? i : -1;
            }
        }
    }
    for (int i = 0; i < n && i < 9; ++i) {
        if (in->KeyJustPressed(keyDigit1 + i) && isModeUnlocked(cards[size_t(i)].Tab, cards[size_t(i)].SubIndex))
            return i;
    }
    if (actions == nullptr || n == 0) return -1;
    bool r = actions->JustPressed(ActionNavRight), l = actions->JustPressed(ActionNavLeft),
         d = actions->JustPressed(ActionNavDown), u = actions->JustPressed(ActionNavUp);
    if ((r || l || d || u) && hover < 0) {
        hover = 0;
    } else {
        int cols = std::min(n, n > 4 ? 3 : 2);
        if (r) hover = (hover + 1) % n;
        if (l) hover = (hover - 1 + n) % n;
        if (d && hover + cols < n) hover += cols;
        if (u && hover - cols >= 0) hover -= cols;
    }
    if (actions->JustPressed(ActionConfirm) && hover >= 0 && hover < n &&
        isModeUnlocked(cards[size_t(hover)].Tab, cards[size_t(hover)].SubIndex))
        return hover;
    return -1;
}

void Scene::updatePlayGrid() {
    computeGridLayoutInto(modeGridRects, playGridCards(), playGridCards().size() > 4 ? 3 : 2);
    int i = updateModeGrid(playGridCards(), modeGridRects, playGridHover);
    if (i < 0) return;
    if (i == 0 && firstVisit.campaignCardLit()) {
        firstVisit.campaignOpened();
        campaign.selected = 0;
    }
    playGridDrillIn(i);
}

void Scene::drawPlayGrid(drovik::Image* dst) {
    double ty = computeGridLayoutInto(modeGridRects, playGridCards(), playGridCards().size() > 4 ? 3 : 2);
    drawModeGrid(dst, "SELECT MODE", palette::cyan, playGridHover, ty, playGridCards(), modeGridRects);
}

void Scene::playGridDrillIn(int i) {
    if (i < 0 || i >= int(playGridCards().size())) return;
    const auto& c = playGridCards()[size_t(i)];
    if (!isModeUnlocked(c.Tab, c.SubIndex)) return;
    playSound(SoundConfirm);
    Tab tab = c.Tab;
    int sub = c.SubIndex;
    drill.arm([this, tab, sub] {
        playGridMode = false;
        playDrilledTab = tab, playDrilledSub = sub;
        for (const auto& e : tabGroups()[GroupPlay].entries) {
            if (e.tab == tab && (tab != TabStages || e.sub == sub)) {
                activateSubTabInternal(e.tab, e.sub, e.label, true);
                break;
            }
        }
    });
}

void Scene::playGridDrillOut() {
    playSound(SoundCancel);
    drill.arm([this] {
        playGridMode = true;
        playGridHover = -1;
        tabFadeAlpha = 0;
    });
}

void Scene::updateExperimentalGrid() {
    computeGridLayoutInto(modeGridRects, experimentalGridCards(), experimentalGridCards().size() > 4 ? 3 : 2);
    int i = updateModeGrid(experimentalGridCards(), modeGridRects, experimentalGridHover);
    if (i >= 0) experimentalGridDrillIn(i);
}

void Scene::drawExperimentalGrid(drovik::Image* dst) {
    double ty = computeGridLayoutInto(modeGridRects, experimentalGridCards(), experimentalGridCards().size() > 4 ? 3 : 2);
    drawModeGrid(dst, "EXPERIMENTAL", {255, 50, 200, 255}, experimentalGridHover, ty, experimentalGridCards(),
                 modeGridRects);
    constexpr std::string_view notice = "These modes are not final. They can and will be changed or removed.";
    double m = desktopContentMargin();
    double x = m + 24;
    double w = screenW() - m - (isTablet() ? 16 : 20) - double(game::Layout().SafeInsetRight) - 48;
    double top = ty + ui::UIScalePercent() * 15.0 / 100 * 1.35 + 6;
    double size = ui::FitUIFontSize(notice, w, 13, 10);
    double nw = ui::MeasureText(notice, size).first;
    ui::drawUITextTwinned(dst, notice, {127, 127, 127, 255}, x + (w - nw) / 2, top, size);
}

void Scene::experimentalGridDrillIn(int i) {
    if (i < 0 || i >= int(experimentalGridCards().size())) return;
    playSound(SoundConfirm);
    Tab tab = experimentalGridCards()[size_t(i)].Tab;
    drill.arm([this, tab] {
        experimentalGridMode = false;
        for (const auto& e : tabGroups()[GroupExperimental].entries) {
            if (e.tab == tab) {
                activateSubTabInternal(e.tab, e.sub, e.label, true);
                break;
            }
        }
    });
}

void Scene::experimentalGridDrillOut() {
    playSound(SoundCancel);
    drill.arm([this] {
        experimentalGridMode = true;
        experimentalGridHover = -1;
        tabFadeAlpha = 0;
    });
}

void Scene::prewarmPlayGridText() {
    ui::PrewarmVaveText("SELECT MODE", 15);
    ui::PrewarmVaveText("START HERE", 11);
    computeGridLayoutInto(modeGridRects, playGridCards(), playGridCards().size() > 4 ? 3 : 2);
    for (size_t i = 0; i < playGridCards().size() && i < modeGridRects.size(); ++i) {
        const auto& c = playGridCards()[i];
        double w = modeGridRects[i].w;
        ui::PrewarmVaveText(c.Label, 21);
        ui::PrewarmVaveText(c.Label, modeGridLabelSize(c.Label, w - 32).first);
        if (const auto* g = getModeGate(c.Tab, c.SubIndex)) {
            ui::PrewarmUIText(g->UnlockLabel, ui::FitUIFontSize(g->UnlockLabel, w - 32, 14, 7));
        }
        if (saveManager != nullptr) {
            const auto& s = modeStatusText(c.Tab, c.SubIndex, c);
            if (!s.empty()) ui::PrewarmUIText(s, ui::FitUIFontSize(s, w - 32, 14, 7));
        }
    }
}

// The OPTIONS landing grid.
void Scene::updateOptionsGrid() {
    const auto& cards = optionsCards();
    computeGridLayoutInto(modeGridRects, cards, cards.size() > 4 ? 3 : 2);
    int i = updateModeGrid(cards, modeGridRects, optionsGridHover);
    if (i >= 0) optionsGridDrillIn(i);
}

void Scene::drawOptionsGrid(drovik::Image* dst) {
    const auto& cards = optionsCards();
    double ty = computeGridLayoutInto(modeGridRects, cards, cards.size() > 4 ? 3 : 2);
    drawModeGrid(dst, "OPTIONS", {255, 80, 80, 255}, optionsGridHover, ty, cards, modeGridRects);
}

void Scene::optionsGridDrillIn(int i) {
    const auto& cards = optionsCards();
    if (i < 0 || i >= int(cards.size())) return;
    playSound(SoundConfirm);
    int sub = cards[size_t(i)].SubIndex;
    drill.arm([this, sub] {
        optionsGridMode = false;
        for (const auto& e : tabGroups()[GroupOptions].entries) {
            if (e.tab == TabOptions && e.sub == sub) {
                activateSubTabInternal(e.tab, e.sub, e.label, true);
                break;
            }
        }
    });
}

void Scene::optionsGridDrillOut() {
    playSound(SoundCancel);
    drill.arm([this] {
        optionsGridMode = true;
        optionsGridHover = -1;
        tabFadeAlpha = 0;
    });
}

}  // namespace hw::stageselect
