// The pre-combat screen: the coming encounter's threat, heat, route,
// directive, anomaly, optional contract, waves, enemies and the player's
// towers, with ENGAGE and BACK.

#include <algorithm>
#include <utility>

#include "internal/data/towers.hpp"
#include "internal/game/layout.hpp"
#include "internal/input/actions.hpp"
#include "internal/render/roguescreens/painters.hpp"
#include "internal/rogue/anomalies.hpp"
#include "internal/rogue/encounter/previews.hpp"
#include "internal/rogue/heat.hpp"
#include "internal/scenes/rogue/hud.hpp"
#include "internal/scenes/rogue/layout.hpp"
#include "internal/scenes/rogue/scene.hpp"
#include "internal/scenes/rogue/screen_shared.hpp"
#include "internal/ui/prompts/prompts.hpp"
#include "internal/ui/surface.hpp"
#include "internal/ui/text.hpp"
#include "internal/ui/text_growth.hpp"
#include "internal/ui/vave.hpp"
#include "internal/ui/widgets.hpp"

namespace hw::roguescene {

namespace rs = roguescreens;

namespace {

// The safe area, its centre line and the panel's top and height.
double screenPrecombatSafeW() { return currentRogueScreen().usableW(); }
double safeCX() { return currentRogueScreen().cx(); }
double screenPrecombatPanelY() { return 50 + currentRogueScreen().T; }
double screenPrecombatPanelH() { return currentRogueScreen().A() - 160; }

// The panel: 650 wide at 100 %; a larger UI scale widens it with its text, so
// the title, the names and the wrapped lines keep their sizes and rows.
double preCombatW() { return std::min(650.0 * ui::EffectiveTextSize(16) / 16, screenPrecombatSafeW() - 60); }
double preCombatX() { return safeCX() - preCombatW() / 2; }
double preCombatC() { return preCombatX() + 24; }  // content left, width and right
double preCombatO() { return preCombatW() - 48; }
double preCombatR() { return preCombatX() + preCombatW() - 24; }
constexpr int64_t screenPrecombatSoundConfirm = 11, soundCancel = 12;

using roguescreens::withAlpha;

// An inset of the panel: accent bar on the left, the colour an eighth bright.
void drawPreCombatInset(drovik::Image* dst, ui::RGBA c, double x, double y, double w, double h) {
    ui::SurfaceStyle st;
    st.Accent = c;
    st.Fill = withAlpha(rs::dimColor(c, 8), 210);
    st.Elevation = ui::SurfaceRecessed;
    st.AccentSide = ui::AccentLeft;
    st.Depth = 3;
    ui::DrawSurface(dst, x, y, w, h, st);
}

struct inset {
    std::string_view label;
    ui::RGBA color;
    std::string name, text;
};

// The information insets of a node, in the order they are drawn.
std::vector<inset> preCombatInsets(const rogue::Node& n) {
    std::vector<inset> out;
    const std::string role = rs::NormalizeNodePathRole(n);
    if (!role.empty())
        out.push_back({"ROUTE PRESSURE", rs::pathRoleColor(role), std::string(rs::PathRoleName(role)),
                       std::string(rs::PathRoleDescription(role))});
    if (const rogue::EliteDirectiveInstance* d = nodeEliteDirective(n))
        out.push_back({"ELITE DIRECTIVE", rs::eliteDirectiveColor(d->ID), std::string(rs::eliteDirectiveName(d->ID)),
                       std::string(rs::eliteDirectiveDetail(d->ID))});
    if (const rogue::AnomalyInstance* a = nodeFirstAnomaly(n))
        out.push_back({"ENCOUNTER ANOMALY", rs::anomalyColor(a->ID), std::string(rs::anomalyName(a->ID)),
                       rogue::AnomalyDetail(a->ID, a->Intensity)});
    return out;
}

std::string preCombatTitle(const rogue::RunState& run, const rogue::Node& n) {
    return "ACT " + std::to_string(run.Act + 1) + " — " + std::string(rs::RogueActName(run.Act)) + " — " +
           std::string(rs::nodeTypeLabel(n.Type));
}

constexpr std::string_view heatNote =
    "Gained from victories, clean clears, elites/bosses, elite directives, and strong builds. Rest/events can "
    "vent it.";

// The heat inset's rows below its top: at 100 % the fixed 29 in a 64-high
// inset; a larger UI scale moves them down by their own heights. A line too
// wide for the inset wraps at its own size rather than shrinking past reading.
struct heatRows {
    double impactY = 29, impactSize = 14, noteY = 47, noteSize = 13, height = 64;
    bool impactWraps = false, noteWraps = false;
};
// An inset's first line starts below the name at its top right, clear of
// its ink by a gap of 5 at 100 % that grows faster than the scale, so the
// room the names keep grows at least as the scale does.
double belowInsetName(double nameSize) {
    return 5 + ui::VaveTextHeight(nameSize) + 5 + 10 * (double(ui::UIScalePercent()) / 100 - 1);
}

// A wrapped line of the heat inset stands this far below the one above it:
// at the wrap's own line height their letters touch.
double insetLineStep(double size) {
    const double line = ui::TextHeight(size);
    return line + std::max(4.0, 0.3 * line);
}

// The lines' height: each line's own, and the steps between them.
double insetWrappedHeight(std::string_view text, double width, double size) {
    const ui::wrappedTextLayout lay = ui::getWrappedTextLayout(text, width, size);
    const size_t n = lay.lines.size();
    return n == 0 ? 0 : double(n - 1) * insetLineStep(size) + ui::TextHeight(size);
}

void drawInsetWrapped(drovik::Image* dst, std::string_view text, ui::RGBA c, double x, double y, double width,
                      double size) {
    const ui::wrappedTextLayout lay = ui::getWrappedTextLayout(text, width, size);
    for (const std::string_view line : lay.lines) {
        if (!line.empty()) ui::drawUITextTwinned(dst, line, c, std::trunc(x), std::trunc(y), size);
        y += insetLineStep(size);
    }
}

// At 100 % in a window where no text grows, the tower list keeps its fixed
// step; elsewhere the rows follow the grown lines.
bool preCombatAtOwnSize() {
    return ui::UIScalePercent() <= 100 && ui::TextGrowth(13) == 0 && ui::VaveTextGrowth(18) == 0;
}

heatRows heatInsetRows(const rogue::RunState& run) {
    heatRows r;
    const std::string impact = rogue::HeatImpactSummary(run.Heat);
    r.impactY = std::max(29.0, 8 + ui::TextHeight(15) + 3);
    // The line runs under the heat status at the inset's top right: it starts
    // clear of the status's ink at 100 % too, where the fixed 29 met it.
    {
        const std::string status = rogue::HeatShortStatus(run.Heat);
        r.impactY = std::max(r.impactY, belowInsetName(rs::fitVaveSize(status, preCombatO() / 2, 18)));
    }
    double impactH = ui::TextHeight(r.impactSize);
    if (ui::MeasureText(impact, r.impactSize).first > preCombatO() - 20) {
        r.impactWraps = true;
        impactH = insetWrappedHeight(impact, preCombatO() - 20, r.impactSize);
    }
    r.noteY = r.impactY + std::max(18.0, impactH + 1);
    double noteH = ui::TextHeight(r.noteSize);
    if (ui::MeasureText(heatNote, r.noteSize).first > preCombatO() - 20) {
        r.noteWraps = true;
        noteH = insetWrappedHeight(heatNote, preCombatO() - 20, r.noteSize);
    }
    r.height = std::max(64.0, r.noteY + noteH + (r.noteWraps ? 6 : 2));
    return r;
}

int sidesOf(data::ShapeType s) { return rs::towerShapeSides(int64_t(s)); }

// ENGAGE and BACK; a finger gets the layout's minimum touch size in height.
std::pair<rs::screenRect, rs::screenRect> preCombatButtons() {
    const game::UILayoutMetrics lm = game::CurrentLayoutMetrics();
    // 160 by 44 at 100 %; a larger UI scale widens both by what their labels
    // grow, and deepens them by the taller label's growth, up from their
    // bottom, which keeps its room above the panel's edge.
    const double grow = ui::VaveTextGrowth(20);
    const double h = (lm.Class == game::ScreenClassDesktop ? 44 : std::max(44.0, lm.TouchTarget)) + grow;
    const rogueScreen sc = currentRogueScreen();
    const double y = sc.H - sc.B - 164 - grow;
    const double w = 160 + std::max(rs::vaveWidthGrowth("ENGAGE", 20), rs::vaveWidthGrowth("BACK", 18));
    return {rs::screenRect{safeCX() + 10, y, w, h}, rs::screenRect{safeCX() - 10 - w, y, w, h}};
}

bool phoneClass() { return game::CurrentLayoutMetrics().Class == game::ScreenClassPhone; }

// An inset's text below its header: at least the fixed 30, below the label
// by its height and below the name as the heat inset's line stands below
// its status.
double insetTextTop(double nameSize) {
    // Below the name's ink at 100 % too: the fixed 30 left a wide line's
    // letters touching the name's feet.
    const double name = belowInsetName(nameSize);
    return std::max({30.0, name, 8 + ui::TextHeight(15) + 2});
}

// The name fits 0.45 of the inset at 100 %; above it, the room right of the
// inset's label, so it keeps its size.
double insetNameSize(std::string_view name, double w, std::string_view label) {
    const double room = ui::UIScalePercent() > 100 ? std::max(0.45 * w, w - 36 - ui::MeasureText(label, 15).first) : 0.45 * w;
    return rs::fitVaveSize(name, room, 18);
}

constexpr double insetGap = 16;
constexpr std::string_view contractLabel = "OPTIONAL CONTRACT";

std::string_view contractToggle(bool accepted) {
    return phoneClass() ? (accepted ? "ACCEPTED - TAP TO DECLINE" : "DECLINED - TAP TO ACCEPT")
                        : (accepted ? "ACCEPTED - CLICK / C TO DECLINE" : "DECLINED - CLICK / C TO ACCEPT");
}

std::string enemyList(const rogue::RunState& run, const std::string& role) {
    std::string enemies;
    for (const std::string& e : rogue::encounter::GetActEnemyNamesForPathRole(run.Act, role))
        enemies += (enemies.empty() ? "" : ", ") + e;
    return enemies;
}

// One of the panel's middle blocks: an inset, or the contract's box last.
struct preCombatBlock {
    int64_t inset = -1;  // -1 for the contract
    double y = 0, h = 0, textY = 0;
};

// Where the screen's parts go. The insets and the contract keep their fixed
// places while they fit above the waves and threats; where a larger UI scale
// leaves too little room, the ones that fit whole are shown from the first
// scrolled to, and those scrolled past and those still below summed up in a
// line below them.
struct preCombatLayout {
    double t = 24, titleY = 0, ty = 0, barY = 0, hy = 0;
    heatRows rows;
    std::vector<inset> insets;
    std::vector<preCombatBlock> shown;
    int64_t first = 0, lastFirst = 0, above = 0, below = 0;
    double summaryY = 0, H = 0;
};

preCombatLayout layPreCombat(const rogue::RunState& run, const rogue::Node& n, int64_t scroll) {
    preCombatLayout l;
    l.t = rs::fitVaveSize(preCombatTitle(run, n), preCombatO(), 24);
    // The title keeps clear of the run HUD's stats panel where a larger UI scale deepens it.
    l.titleY = std::max(screenPrecombatPanelY() + 24, runHUDStatsBottom(run) + 12);
    l.ty = l.titleY + ui::VaveTextHeight(l.t) + 16;
    l.barY = l.ty + ui::TextHeight(17) + 6;
    l.hy = l.barY + 24;
    l.rows = heatInsetRows(run);
    l.insets = preCombatInsets(n);
    std::vector<preCombatBlock> blocks;
    for (size_t i = 0; i < l.insets.size(); ++i) {
        const double top = insetTextTop(insetNameSize(l.insets[i].name, preCombatO(), l.insets[i].label));
        blocks.push_back({int64_t(i), 0, top + ui::MeasureUITextWrapped(l.insets[i].text, preCombatO() - 20, 16) + 14, top});
    }
    if (!n.Contracts.empty()) {
        const double top = insetTextTop(insetNameSize(rs::contractName(n.Contracts[0].ID), preCombatO(), contractLabel));
        // The toggle line below the text; a phone's box is 8 taller, its toggle the tap target's caption.
        const double toggle = std::max(34.0, 1.2 * ui::EffectiveTextSize(15) + 16);
        blocks.push_back({-1, 0,
                          top + ui::MeasureUITextWrapped(rs::contractRewardDetail(n.Contracts[0]), preCombatO() - 20, 16) + toggle +
                              (phoneClass() ? 8 : 0),
                          top});
    }
    const double start = l.hy + l.rows.height + insetGap;
    // The waves and threats below keep clear of the prompts above ENGAGE.
    const double promptY = preCombatButtons().first.y - 28.8 - 14;
    const std::string role = rs::NormalizeNodePathRole(n);
    const double below = ui::TextHeight(18) + 16 + 14 + ui::TextHeight(17) + 8 +
                         ui::MeasureUITextWrapped(enemyList(run, role), preCombatO(), 16) + 8;
    const double end = promptY - below;
    double total = 0;
    for (const preCombatBlock& b : blocks) total += b.h + insetGap;
    if (start + total <= end) {
        double y = start;
        for (preCombatBlock b : blocks) b.y = y, y += b.h + insetGap, l.shown.push_back(b);
        l.H = y;
        return l;
    }
    const double summaryH = ui::TextHeight(16) + insetGap;
    const double room = end - start - summaryH;
    // The last first block that still leaves no room unused at the end.
    l.lastFirst = int64_t(blocks.size()) - 1;
    for (double tail = 0; l.lastFirst >= 0; --l.lastFirst) {
        tail += blocks[size_t(l.lastFirst)].h + insetGap;
        if (tail > room) break;
    }
    l.lastFirst = std::clamp<int64_t>(l.lastFirst + 1, 0, std::max<int64_t>(0, int64_t(blocks.size()) - 1));
    l.first = std::clamp<int64_t>(scroll, 0, l.lastFirst);
    double y = start;
    for (size_t i = size_t(l.first); i < blocks.size() && y + blocks[i].h + insetGap - start <= room; ++i) {
        preCombatBlock b = blocks[i];
        b.y = y, y += b.h + insetGap;
        l.shown.push_back(b);
    }
    l.above = l.first;
    l.below = int64_t(blocks.size() - l.shown.size()) - l.above;
    l.summaryY = y;
    l.H = y + summaryH;
    return l;
}

// The summary of the insets out of view: those scrolled past, those below.
std::string preCombatMoreLine(int64_t above, int64_t below) {
    if (above <= 0 && below <= 0) return "";
    if (above <= 0) return "+" + std::to_string(below) + " MORE - SCROLL";
    if (below <= 0) return "+" + std::to_string(above) + " ABOVE - SCROLL UP";
    return "+" + std::to_string(above) + " ABOVE, +" + std::to_string(below) + " MORE - SCROLL";
}

}  // namespace

bool Scene::preCombatContractBounds(const rogue::Node& n, rect& out) {
    if (!runState || n.Contracts.empty()) return false;
    for (const preCombatBlock& b : layPreCombat(*runState, n, preCombatFirstInset).shown)
        if (b.inset < 0) {
            out = {preCombatC(), b.y, preCombatO(), b.h};
            return true;
        }
    return false;
}

void Scene::leavePreCombat() {
    state = StateMap;
    if (runState) runState->ActiveContract.reset();
    playSound(soundCancel);
    persistRun();
}

void Scene::togglePreCombatContract(const rogue::Node* n) {
    if (n == nullptr || n->Contracts.empty()) return;
    playSound(preCombatContractAccepted ? soundCancel : screenPrecombatSoundConfirm);
    preCombatContractAccepted = !preCombatContractAccepted;
    persistRun();
}

void Scene::updatePreCombat() {
    const rogue::Node* n = runState && runState->Map ? runState->Map->Find(preCombatNodeID) : nullptr;
    const auto [engage, back] = preCombatButtons();
    if (keyPressed(keyCode.escape) || actionsJustPressed(input::ActionCancel)) return leavePreCombat();
    if (n != nullptr && keyPressed(keyCode.keyC)) return togglePreCombatContract(n);
    if (keyPressed(keyCode.enter) || keyPressed(keyCode.space) || actionsJustPressed(input::ActionConfirm))
        return engagePreCombat();
    if (n != nullptr) {
        const double d = wheelY();
        const int64_t step = (d < 0 || keyPressed(keyCode.arrowDown) ? 1 : 0) - (d > 0 || keyPressed(keyCode.arrowUp) ? 1 : 0);
        if (step != 0) {
            const preCombatLayout l = layPreCombat(*runState, *n, preCombatFirstInset);
            preCombatFirstInset = std::clamp<int64_t>(l.first + step, 0, l.lastFirst);
        }
    }
    double x = 0, y = 0;
    if (!justTapped(x, y)) return;
    rect box;
    if (n != nullptr && preCombatContractBounds(*n, box) && box.contains(x, y)) return togglePreCombatContract(n);
    if (engage.contains(x, y)) return engagePreCombat();
    if (back.contains(x, y)) leavePreCombat();
}

void Scene::drawPreCombat(drovik::Image* dst) {
    if (!runState || !runState->Map) return;
    const rogue::Node* np = runState->Map->Find(preCombatNodeID);
    if (np == nullptr) return;
    const rogue::Node& n = *np;
    const rogue::RunState& run = *runState;
    const ui::RGBA N = rs::nodeTypeColor(n.Type);
    shapes::DrawRect(dst, {10, 15, 25, 235}, 0, 0, currentRogueScreen().W, currentRogueScreen().H);
    {
        ui::SurfaceStyle st;
        st.Accent = withAlpha(N, 150);
        st.Fill = withAlpha(rs::dimColor(N, 12), 230);
        st.Elevation = ui::SurfaceRaised;
        st.AccentSide = ui::AccentTop;
        st.Depth = 5;
        st.Time = time;
        ui::DrawSurface(dst, preCombatX(), screenPrecombatPanelY(), preCombatW(), screenPrecombatPanelH(), st);
    }
    const preCombatLayout l = layPreCombat(run, n, preCombatFirstInset);
    const std::string title = preCombatTitle(run, n);
    const double t = l.t;
    ui::DrawVaveText(dst, title, N, int(safeCX() - ui::MeasureVaveText(title, t) / 2), l.titleY, t, 2);
    // Threat.
    const std::string role = rs::NormalizeNodePathRole(n);
    double est = rogue::encounter::EstimateDifficultyForPathRole(run.Act, n.Type, role, n.Progress);
    if (run.Heat > 0) est *= rogue::GetHeatMods(run.Heat).EnemyHPMult;
    const std::string_view rating = rs::DifficultyRating(est);
    const ui::RGBA rc = rs::difficultyColor(rating);
    const double ty = l.ty;
    ui::DrawUITextSized(dst, "THREAT LEVEL", int(preCombatC()), int(ty), 17, rs::amber);
    // At 60 from the right edge, or nearer the left where a larger scale makes it wider.
    const double rx = std::min(preCombatR() - 60, preCombatR() - ui::MeasureText(rating, 17).first);
    ui::DrawUITextSized(dst, rating, int(rx), int(ty), 17, rc);
    const double barY = l.barY;
    ui::DrawProgressBar(dst, rc, preCombatC(), barY, preCombatO(), 8, std::min(0.5 * est, 1.0));
    // Heat.
    const double hy = l.hy;
    const ui::RGBA hc = rs::heatColor(run.Heat);
    const heatRows& rows = l.rows;
    drawPreCombatInset(dst, hc, preCombatC(), hy, preCombatO(), rows.height);
    ui::DrawUITextSized(dst, "RUN HEAT", int(preCombatC() + 10), int(hy + 8), 15, rs::amber);
    const std::string status = rogue::HeatShortStatus(run.Heat);
    const double ss = rs::fitVaveSize(status, preCombatO() / 2, 18);
    ui::DrawVaveText(dst, status, hc, int(preCombatR() - 10 - ui::MeasureVaveText(status, ss)), int(hy + 5), ss, 1.5);
    const std::string impact = rogue::HeatImpactSummary(run.Heat);
    if (rows.impactWraps)
        drawInsetWrapped(dst, impact, rs::white, int(preCombatC() + 10), int(hy + rows.impactY), preCombatO() - 20,
                         rows.impactSize);
    else
        ui::DrawUITextSized(dst, impact, int(preCombatC() + 10), int(hy + rows.impactY), rows.impactSize, rs::white);
    if (rows.noteWraps)
        drawInsetWrapped(dst, heatNote, rs::dimColor(rs::white, 2), int(preCombatC() + 10), int(hy + rows.noteY),
                         preCombatO() - 20, rows.noteSize);
    else
        ui::DrawUITextSized(dst, heatNote, int(preCombatC() + 10), int(hy + rows.noteY), rows.noteSize,
                            rs::dimColor(rs::white, 2));
    for (const preCombatBlock& b : l.shown) {
        if (b.inset < 0) continue;
        const inset& i = l.insets[size_t(b.inset)];
        const double H = b.y;
        drawPreCombatInset(dst, i.color, preCombatC(), H, preCombatO(), b.h);
        ui::DrawUITextSized(dst, i.label, int(preCombatC() + 10), int(H + 8), 15, rs::amber);
        const double ns = insetNameSize(i.name, preCombatO(), i.label);
        ui::DrawVaveText(dst, i.name, i.color, int(preCombatR() - 10 - ui::MeasureVaveText(i.name, ns)), int(H + 5), ns, 1.5);
        ui::DrawUITextWrapped(dst, i.text, rs::white, int(preCombatC() + 10), int(H + b.textY), preCombatO() - 20, 16);
    }
    if (rect box; preCombatContractBounds(n, box)) {
        const ui::RGBA K = preCombatContractAccepted ? rs::green : rs::amber;
        const bool hot = hovered(box.x, box.y, box.w, box.h);
        ui::SurfaceStyle st;
        st.Accent = K;
        st.Fill = withAlpha(rs::dimColor(K, 8), 210);
        st.Elevation = ui::SurfaceRaised;
        st.AccentSide = ui::AccentLeft;
        st.Depth = 4;
        st.State = hot && leftHeld()             ? ui::StatePressed
                   : preCombatContractAccepted ? ui::StateSelected
                   : hot                       ? ui::StateHover
                                               : ui::StateIdle;
        st.Time = time;
        const ui::SurfaceRect in = ui::DrawSurface(dst, box.x, box.y, box.w, box.h, st);
        ui::DrawUITextSized(dst, contractLabel, int(in.X + 10), int(in.Y + 8), 15, rs::amber);
        const std::string_view name = rs::contractName(n.Contracts[0].ID);
        const double ns = insetNameSize(name, in.W, contractLabel);
        ui::DrawVaveText(dst, name, K, int(in.X + in.W - 10 - ui::MeasureVaveText(name, ns)), int(in.Y + 5), ns, 1.5);
        ui::DrawUITextWrapped(dst, rs::contractRewardDetail(n.Contracts[0]), rs::white, int(in.X + 10),
                              int(in.Y + insetTextTop(ns)), in.W - 20, 16);
        const std::string_view toggle = contractToggle(preCombatContractAccepted);
        const double s = ui::FitUIFontSize(toggle, in.W - 20, 15, 8);
        ui::DrawUITextSized(dst, toggle, int(in.X + 10), int(in.Y + in.H - 1.2 * ui::EffectiveTextSize(s) - 8), s, K);
    }
    if (const std::string more = preCombatMoreLine(l.above, l.below); !more.empty())
        ui::DrawUITextSized(dst, more, int(preCombatC() + 10), int(l.summaryY), 16, rs::dimColor(rs::white, 2));
    const double H = l.H;
    const std::string waves = rogue::encounter::EstimateWaveCountForPathRole(run.Act, n.Type, role);
    ui::DrawUITextSized(dst, waves, int(safeCX() - ui::MeasureText(waves, 18).first / 2), int(H), 18, rs::white);
    double v = H + ui::TextHeight(18) + 16;
    shapes::DrawLine(dst, withAlpha(N, 50), preCombatC(), v, preCombatR(), v, 1);
    ui::DrawUITextSized(dst, "EXPECTED THREATS", int(preCombatC()), int(v + 14), 17, rs::amber);
    const std::string enemies = enemyList(run, role);
    const double ey = v + 14 + ui::TextHeight(17) + 8;
    const double eh = ui::DrawUITextWrapped(dst, enemies, rs::white, int(preCombatC()), int(ey), preCombatO(), 16);
    v = ey + eh + 16;
    shapes::DrawLine(dst, withAlpha(N, 50), preCombatC(), v, preCombatR(), v, 1);
    // The tower list stops above the prompts: past six, or where a larger UI
    // scale leaves no room for another row and the summary, the rest is summed
    // up. The summary never stands alone under the heading: with no room for a
    // row and, where more follow, the summary, the list is left out (the run
    // HUD names them).
    const double rowStep = preCombatAtOwnSize() ? 22 : std::max(22.0, ui::TextHeight(17) + 2);
    const double rowsEnd = preCombatButtons().first.y - 28.8 - 14 - 4;
    double y = v + 14 + ui::TextHeight(17) + 10;
    size_t firstRow = run.Towers.size(), lastRow = run.Towers.size();
    for (size_t i = 0; i < run.Towers.size(); ++i)
        if (data::GetTower(run.Towers[i]) != nullptr) {
            if (firstRow == run.Towers.size()) firstRow = i;
            lastRow = i;
        }
    const bool listFits = y + (firstRow < lastRow ? 2 : 1) * rowStep <= rowsEnd;
    if (listFits) ui::DrawUITextSized(dst, "YOUR TOWERS", int(preCombatC()), int(v + 14), 17, rs::magenta);
    auto summary = [&](size_t from) {
        const std::string more = "+" + std::to_string(run.Towers.size() - from) + " MORE TOWERS";
        ui::DrawUITextSized(dst, more, int(preCombatC() + 28), int(y), 16, rs::dimColor(rs::white, 2));
    };
    for (size_t i = 0; listFits && i < run.Towers.size(); ++i) {
        if (i == 6) {
            summary(i);
            break;
        }
        const data::TowerDef* d = data::GetTower(run.Towers[i]);
        if (d == nullptr) continue;
        if (y + (i == lastRow ? 1 : 2) * rowStep > rowsEnd) {
            summary(i);
            break;
        }
        const ui::RGBA tc = rs::toRGBA(d->Color);
        // Level with its name's middle where a larger UI scale deepens the name's line.
        shapes::DrawFilledPolygon(dst, tc, preCombatC() + 12, y + 8 + ui::TextGrowth(17) / 2, 6, sidesOf(d->Shape), time * 0.3);
        ui::DrawUITextSized(dst, d->Name, int(preCombatC() + 28), int(y), ui::FitUIFontSize(d->Name, preCombatR() - (preCombatC() + 28), 17, 8), tc);
        y += rowStep;
    }
    const auto [engage, back] = preCombatButtons();
    auto button = [&](const rect& b, ui::RGBA accent, std::string_view label, double size, double stroke) {
        const bool hot = hovered(b.x, b.y, b.w, b.h);
        const uint8_t st = hot && leftHeld() ? ui::StatePressed : hot ? ui::StateHover : ui::StateIdle;
        const ui::SurfaceRect in = ui::DrawControlSurface(dst, b.x, b.y, b.w, b.h, accent, st, time);
        // A larger UI scale shrinks the label to its button's width.
        ui::DrawVaveTextInBox(dst, label, rs::white, in.X, in.Y, in.W, in.H, rs::fitVaveSize(label, in.W - 8, size), stroke);
    };
    button(back, rs::dimColor(rs::white, 2), "BACK", 18, 1.5);
    button(engage, N, "ENGAGE", 20, 2);
    const ui::RGBA pc = rs::dimColor(rs::white, 3);
    const double py = engage.y - 28.8 - 14;
    const double w1 = prompts::InlineWidth(prompts::ActionBegin, "Engage", promptSource().first, promptSource().second, 28.8);
    const double w2 = prompts::InlineWidth(prompts::ActionBack, "Back", promptSource().first, promptSource().second, 28.8);
    const double px = safeCX() - (w1 + 48 + w2) / 2;
    prompts::DrawInline(dst, prompts::ActionBegin, "Engage", promptSource().first, promptSource().second, px, py, 28.8, pc);
    prompts::DrawInline(dst, prompts::ActionBack, "Back", promptSource().first, promptSource().second, px + w1 + 48, py, 28.8, pc);
}

}  // namespace hw::roguescene
