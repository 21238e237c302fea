#include <algorithm>
#include <cmath>

#include "fmt/format.h"
#include "internal/core/panic.hpp"
#include "internal/data/levels.hpp"
#include "internal/input/gamepad.hpp"
#include "internal/rogue/meta.hpp"
#include "internal/scenes/stageselect/icons.hpp"
#include "internal/scenes/stageselect/internal.hpp"
#include "internal/scenes/stageselect/rogue_tables.hpp"

namespace hw::stageselect {

void initGroupGrids();
void initGlossaryCards();

namespace {

// The product mode catalogue's labels and summaries of the hub's cards. The
// campaign has layouts for fewer levels than its wave plans run to; its
// card tells of the levels that can be played.
struct modeCopy {
    const char* id;
    const char* label;
    const char* summary;
};
constexpr modeCopy modeCatalogue[] = {
    {"campaign", "CAMPAIGN", ""},
    {"daily", "DAILY TRIAL", "A new seeded challenge every day with a shared map and a changing set of modifiers."},
    {"endless", "ENDLESS",
     "Climb five escalating gates, bank first-clear rewards, and resume saved runs as the waves intensify."},
    {"custom", "CUSTOM", "Create, share, and play handcrafted or procedural levels with the built-in editor."},
    {"gauntlet", "GAUNTLET",
     "Multi-stage endurance challenges that apply fixed restrictions and modifier stacks to every fresh battle."},
    {"rogue", "ROGUE",
     "Four-act roguelike runs with deck drafting, branching maps, relics, contracts, and meta-progression."},
    {"escalation", "ESCALATION",
     "Choose one of three stackable modifiers each wave, survive wave 20, then keep pushing for score."},
    {"maze", "MAZE",
     "Place towers on an open grid and force ground enemies to recalculate their path around your defense."},
    {"synesthesia", "SYNESTHESIA", "Import a song and generate a level from its tempo, key, sections, and energy."},
    {"multiplayer", "MULTIPLAYER",
     "Two-player LAN play spanning the RAZU VOZEDAVE co-op campaign and competitive Mirror Warde versus."},
};

const modeCopy& findMode(std::string_view id) {
    for (const auto& m : modeCatalogue) {
        if (id == m.id) return m;
    }
    panicf("missing product mode catalog entry: %s", std::string(id).c_str());
}

gridCardDef card(std::string_view id, Tab tab, int sub, std::function<std::string(Scene&)> status,
                 void (*icon)(drovik::Image*, double, double, double, double, RGBA)) {
    const auto& m = findMode(id);
    gridCardDef c;
    c.Tab = tab, c.SubIndex = sub;
    c.Label = m.label, c.Description = m.summary;
    c.StatusFunc = std::move(status);
    c.IconFunc = icon;
    return c;
}

// "n/total" for every count of cleared levels, made once.
const std::vector<std::string>& campaignLabels() {
    static const std::vector<std::string> labels = [] {
        std::vector<std::string> out;
        int64_t total = data::TotalLevels();
        for (int64_t n = 0; n <= total; ++n) out.push_back(fmt::format("{}/{}", n, total));
        return out;
    }();
    return labels;
}

const std::vector<std::string>& endlessLabels() {
    static const std::vector<std::string> labels = [] {
        std::vector<std::string> out;
        for (int n = 0; n <= 5; ++n) out.push_back(fmt::format("{}/5", n));
        return out;
    }();
    return labels;
}

std::string campaignStatus(Scene& s) {
    int64_t n = 0, total = data::TotalLevels();
    for (int64_t l = 1; l <= total; ++l) n += s.saveView()->IsLevelCompleted(l) ? 1 : 0;
    return campaignLabels()[size_t(std::clamp<int64_t>(n, 0, total))];
}

// The ROGUE tab's upgrade categories by upgrade ID; an ID named by none is
// listed under ALL SYSTEMS only.
std::array<rogueUpgradeCategory, 6> buildRogueCategories() {
    std::array<rogueUpgradeCategory, 6> rogueCategories;
    struct category {
        std::string_view label, shortLabel, description;
        RGBA color;
        std::vector<std::string_view> ids;
    };
    const category categories[6] = {
        {"ALL SYSTEMS", "ALL", "Every permanent rogue upgrade.", {255, 190, 60, 255}, {}},
        {"RUN SETUP", "RUN", "Drafts, starts, rests, and run preparation.", {0, 255, 255, 255},
         {"rest_heal", "wider_draft", "draft_reroll", "starter_reroll", "starting_skill", "skill_draft_pool",
          "arsenal_expansion", "wave_intel"}},
        {"COMBAT", "COMBAT", "Tower stats and direct encounter strength.", {255, 50, 50, 255},
         {"overclock", "precision_optics", "critical_systems", "armor_piercing", "ground_fire_training"}},
        {"ECONOMY", "ECO", "Credits, shops, shards, and reward control.", {255, 0, 255, 255},
         {"scavenger", "combat_pay", "free_reroll", "shard_bonus", "deep_pockets", "event_reroll", "shop_discount",
          "veteran_bonus", "relic_magnetism", "starting_currency"}},
        {"SURVIVAL", "DEFENSE", "Core protection, ARIA uptime, and recovery.", {0, 255, 100, 255},
         {"bonus_life", "aria_tuning", "second_wind", "extra_reprise", "fortified_core", "emergency_shield"}},
        {"LEGACY", "LEGACY", "High-cost systems that reshape complete rogue runs.", {180, 100, 255, 255},
         {"ouroboros", "seed_memory", "relic_library", "relic_affinity", "redundant_systems", "archetype_crossover"}},
    };
    auto upgrades = rogue::AllUpgrades();
    for (size_t c = 0; c < 6; ++c) {
        auto& out = rogueCategories[c];
        out.Label = categories[c].label;
        out.ShortLabel = categories[c].shortLabel;
        out.Description = categories[c].description;
        out.Color = categories[c].color;
        out.Upgrades.clear();
        for (size_t i = 0; i < upgrades.size(); ++i) {
            const auto& ids = categories[c].ids;
            if (c == 0 || std::find(ids.begin(), ids.end(), upgrades[i].ID) != ids.end()) out.Upgrades.push_back(i);
        }
    }
    return rogueCategories;
}

std::array<std::string, 14> buildRogueNextWins() {
    std::array<std::string, 14> rogueNextWins;
    rogueNextWins[1] = "NEXT: 1 WIN";
    for (int n = 2; n <= 13; ++n) rogueNextWins[size_t(n)] = fmt::format("NEXT: {} WINS", n);
    return rogueNextWins;
}

std::string endlessStatus(Scene& s) {
    int64_t n = std::min<int64_t>(s.saveView()->GetEndlessGateHighestUnlocked() + 1, 5);
    if (n < 0) return fmt::format("{}/5", n);
    return endlessLabels()[size_t(n)];
}

}  // namespace

const std::vector<gridCardDef>& playGridCards() {
    static const std::vector<gridCardDef> cards = [] {
        std::vector<gridCardDef> playCards;
        playCards.push_back(card("campaign", TabStages, 0, campaignStatus, iconCampaign));
        playCards.back().Description = fmt::format(
            "{} levels of tower defense. Unlock towers, defeat bosses, and save the grid.", data::TotalLevels());
        playCards.push_back(card("daily", TabDaily, -1, [](Scene&) { return std::string("Today"); }, iconDaily));
        playCards.push_back(card("endless", TabEndless, -1, endlessStatus, iconEndless));
        playCards.push_back(card("custom", TabCustom, -1, nullptr, iconCustom));
        playCards.push_back(card("gauntlet", TabStages, 1, nullptr, iconGauntlet));
        playCards.push_back(card("rogue", TabRogue, -1, nullptr, iconRogue));
        playCards.push_back(card("multiplayer", TabMultiplayer, -1,
                                 [](Scene&) { return std::string("CO-OP · VS"); }, iconMultiplayer));
        return playCards;
    }();
    return cards;
}

const std::array<rogueUpgradeCategory, 6>& rogueUpgradeCategories() {
    static const std::array<rogueUpgradeCategory, 6> categories = buildRogueCategories();
    return categories;
}

const std::array<std::string, 14>& rogueNextWinLabels() {
    static const std::array<std::string, 14> labels = buildRogueNextWins();
    return labels;
}

const std::vector<gridCardDef>& experimentalGridCards() {
    static const std::vector<gridCardDef> cards = {
        card("escalation", TabEscalation, -1, nullptr, iconEscalation),
        card("maze", TabMaze, -1, nullptr, iconMaze),
        card("synesthesia", TabSynesthesia, -1, nullptr, iconSynesthesia),
    };
    return cards;
}

// Builds every table of the hub at start-up, so that no frame pays for it.
void InitPackage() {
    modeGates::init();
    initGroupGrids();
    initGlossaryCards();
    (void)experimentalGridCards();
    (void)campaignLabels();
    (void)endlessLabels();
    (void)playGridCards();
    (void)rogueUpgradeCategories();
    (void)rogueNextWinLabels();
    (void)tabGroups();
}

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
    return statusLines.line(tab, sub, rev, [&] { return c.StatusFunc(*this); });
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
        selectedLevel = 0;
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
