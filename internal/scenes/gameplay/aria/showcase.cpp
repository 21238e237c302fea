/*
 * Runs the tower showcases that come before a level: a scripted wave against a tower set up for
 * the player, with texts around it. enterGuidedPlay gathers the chain, startChain saves the
 * level's difficulty, enemy health and waves, and initTowerShowcase stands up the towers and one
 * wave. updateTowerShowcase moves the step from 3 (wave) through 4 (tip) to 5 (finish), where 0
 * means none is running. completeTowerShowcase then starts the next of the chain or hands over to
 * startLevelAfterShowcase, which puts back what was saved. The geometry helpers between them
 * choose spots beside the route.
 */
#include "internal/scenes/gameplay/aria/showcase.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "internal/data/levels.hpp"
#include "internal/data/towers.hpp"
#include "internal/data/waves.hpp"
#include "internal/scenes/gameplay/aria/aria.hpp"
#include "internal/scenes/gameplay/aria/highlight_layout.hpp"
#include "internal/scenes/gameplay/aria/missile_tutorial.hpp"
#include "internal/scenes/gameplay/aria/showcase_hero.hpp"
#include "internal/scenes/gameplay/aria/training.hpp"
#include "internal/scenes/gameplay/aria/transmissions.hpp"
#include "internal/scenes/gameplay/handles/input_room.hpp"
#include "internal/scenes/gameplay/aria/room.hpp"
#include "internal/scenes/gameplay/host/deps.hpp"
#include "internal/scenes/gameplay/world/world.hpp"
#include "internal/scenes/gameplay/parts/host_services.hpp"
#include "internal/scenes/gameplay/parts/dev_hooks.hpp"
#include "internal/scenes/gameplay/waves/director.hpp"
#include "internal/scenes/gameplay/parts/mode_states.hpp"
#include "internal/scenes/gameplay/waves/waves.hpp"
#include "internal/scenes/gameplay/replay/state.hpp"
#include "internal/scenes/gameplay/parts/presentation.hpp"
#include "internal/scenes/gameplay/parts/shell_state.hpp"
#include "internal/scenes/gameplay/towers/tower.hpp"
#include "internal/scenes/gameplay/towers/tower_commands.hpp"
#include "internal/scenes/gameplay/towers/synergy.hpp"

namespace hw::gameplay {

namespace {

using geom::Vec2;

towerShowcaseState& sc(ariaRoom s) { return s.run().towerShowcase; }
const towerShowcaseState& sc(ariaRoomView s) { return s.run().towerShowcase; }

Vec2 add(Vec2 a, Vec2 b) { return {a.X + b.X, a.Y + b.Y}; }
Vec2 sub(Vec2 a, Vec2 b) { return {a.X - b.X, a.Y - b.Y}; }
Vec2 mul(Vec2 a, double k) { return {a.X * k, a.Y * k}; }
double dot(Vec2 a, Vec2 b) { return a.X * b.X + a.Y * b.Y; }
double len(Vec2 a) { return std::sqrt(dot(a, a)); }
// Turns a direction by a quarter, (1, 0) into (0, 1), and keeps its length, so a unit direction
// gives a unit normal.
Vec2 normal(Vec2 d) { return {-d.Y, d.X}; }

// The phone layout's world scale; 1 on every class this scene lays out.
double worldScaleOf(ariaRoomView s) {
    // A scale of 0 is read as 1; multiplying by it would put the towers on the route itself.
    const double w = s.world().worldScale;
    return w == 0 ? 1 : w;
}

bool towerAmong(std::string_view id, std::initializer_list<std::string_view> list) {
    return std::find(list.begin(), list.end(), id) != list.end();
}

// The clamp keeps the result between the end points, and a segment of no length gives its start
// instead of dividing by 0.
Vec2 closestOnSegment(Vec2 p, Vec2 a, Vec2 b) {
    const Vec2 ab = sub(b, a);
    const double l2 = dot(ab, ab);
    if (l2 == 0) return a;
    const double t = std::clamp(dot(sub(p, a), ab) / l2, 0.0, 1.0);
    return add(a, mul(ab, t));
}

// Passes no earlier markers and a spacing of 0, so the missile lesson's distance between markers
// plays no part here.
std::optional<Vec2> nearestValid(ariaRoom s, Vec2 p, double radius, double step) {
    return findValidPositionNear(s, {}, p.X, p.Y, radius, step, 0);
}

// The result points into the list, so it is valid only until the list changes.
const showcaseOverride* findOverride(const std::vector<showcaseOverride>& list, std::string_view role,
                                     std::string_view tower) {
    const showcaseOverride* hit = nullptr;
    for (const showcaseOverride& o : list)
        if (o.Role == role && o.TowerID == tower) hit = &o;  // the later entry of a key wins
    return hit;
}

// Gates the writing of a "seen" mark: it needs a save manager, and neither a performance test nor
// a versus or co-op match may leave one.
bool mayRecord(ariaRoomView s) {
    const World& w = s.world();
    return s.host().saveManager != nullptr && !s.dev().devConsolePerfTest &&
           w.gameMode != ModeVersus && w.gameMode != ModeCoop;
}

// Null when there is no save manager or when it does not implement the showcase marks; callers
// have to check.
towerShowcaseProfile* showcaseProfile(ariaRoomView s) {
    return dynamic_cast<towerShowcaseProfile*>(s.host().saveManager);
}

bool confirmPressed(ariaRoomView s) {
    InputView* in = s.host().input;
    return in != nullptr && in->ActionPressed("confirm");
}

bool anyEnemy(const World& w) { return !w.enemies.empty(); }

// The saving must come before initTowerShowcase, which overwrites the difficulty, the enemy health
// and the waves. Later showcases of the chain go straight to initTowerShowcase, so the level's own
// values are not replaced by a showcase's.
void startChain(ariaRoom s) {
    towerShowcaseState& t = sc(s);
    t.current = 0;
    t.savedDifficulty = s.waves().levelDifficulty;
    t.savedEnemyHealth = s.world().rules.mods.EnemyHealthMult;
    s.waves().heldWaves = cloneEncounterWaves(data::GetLevelWaves(s.world().levelNum));
    initTowerShowcase(s, 0);
}

}  // namespace

bool showcasePlaceable(ariaRoom s, Vec2 p) {
    return canPlaceTowerForPlayer(s.world(), uint8_t(s.modes().localPlayerID), p.X, p.Y);
}

// Distance from the route to the tower before world scaling; callers multiply it by worldScaleOf.
double showcaseOffset(std::string_view tower) {
    if (tower == "drone") return 60;
    if (tower == "prism") return 95;
    if (towerAmong(tower, {"nexus", "tempo", "sniper"})) return 110;
    if (tower == "sentinel") return 40;
    return 80;
}

// How far along the route the tower stands by default, as a share of the route's length: 0.28 is
// near the entry, 0.72 well towards the end.
double showcaseRouteFraction(std::string_view tower) {
    if (tower == "slowing") return 0.28;
    if (towerAmong(tower, {"pulse", "rapid", "poison"})) return 0.42;
    if (towerAmong(tower, {"beam", "disruptor"})) return 0.46;
    if (towerAmong(tower, {"prism", "tempo", "nexus"})) return 0.48;
    if (towerAmong(tower, {"tesla", "splash", "gravity"})) return 0.52;
    if (tower == "drone") return 0.55;
    if (towerAmong(tower, {"sniper", "sentinel"})) return 0.72;
    return 0.45;
}

// Gives a point on one segment with the segment's unit direction. From (0, 0) to (100, 0) with t =
// 0.5 that is (50, 0) and (1, 0). A bad index or a segment without length gives nothing, as there
// would be no direction to offset from.
std::optional<showcasePoint> showcaseBasePoint(std::span<const Vec2> route, int64_t seg, double t) {
    if (seg < 0 || seg + 1 >= int64_t(route.size())) return std::nullopt;
    t = std::clamp(t, 0.0, 1.0);
    const Vec2 a = route[size_t(seg)], b = route[size_t(seg + 1)];
    const Vec2 d = sub(b, a);
    const double l = len(d);
    if (l == 0) return std::nullopt;
    return showcasePoint{add(a, mul(d, t)), mul(d, 1 / l)};
}

// Walks the route by length, not by point count. For (0, 0), (100, 0), (100, 300) and f = 0.5 the
// total is 400 and the target 200: the first segment covers 100, the second is entered by 100 /
// 300, which gives (100, 100).
std::optional<showcasePoint> showcasePointAlongPath(std::span<const Vec2> route, double f) {
    if (route.size() < 2) return std::nullopt;
    double total = 0;
    for (size_t i = 0; i + 1 < route.size(); ++i) total += len(sub(route[i + 1], route[i]));
    if (!(total > 0)) return std::nullopt;
    f = std::clamp(f, 0.0, 1.0);
    const double want = f * total;
    double run = 0;
    int64_t last = -1;
    for (size_t i = 0; i + 1 < route.size(); ++i) {
        const double l = len(sub(route[i + 1], route[i]));
        // Repeated points have no direction and would divide by 0 below.
        if (l == 0) continue;
        last = int64_t(i);
        if (run + l >= want) return showcaseBasePoint(route, int64_t(i), std::clamp((want - run) / l, 0.0, 1.0));
        run += l;
    }
    // Reached when rounding leaves the summed length just short of the target; the end of the last
    // real segment is used.
    return last >= 0 ? showcaseBasePoint(route, last, 1) : std::nullopt;
}

// Tries both sides of the route at distance d and takes the first that is free as it is. Only if
// both are blocked does it search around each.
std::optional<Vec2> chooseShowcasePosition(ariaRoom s, Vec2 point, Vec2 dir, double d) {
    const Vec2 n = normal(dir);
    const std::array<Vec2, 2> cands{add(point, mul(n, d)), sub(point, mul(n, d))};
    for (const Vec2& c : cands)
        if (showcasePlaceable(s, c)) return c;
    std::optional<Vec2> best;
    double bestD = 0;
    for (const Vec2& c : cands) {
        std::optional<Vec2> v = nearestValid(s, c, 180, 18);
        if (!v) continue;
        const double dd = len(sub(*v, c));
        // The spot moved least from its candidate wins: a shift of 18 on the second side beats 36
        // on the first. On a tie the first side stays.
        if (!best || dd < bestD) best = v, bestD = dd;
    }
    return best;
}

// Turns a showcase's authored anchor into a free spot, or gives nothing so that the caller falls
// back to its default. A null anchor, an unknown path and a path of fewer than two points all
// count as no anchor.
std::optional<Vec2> resolveShowcaseAnchor(ariaRoom s, const data::ShowcaseAnchor* a, std::string_view tower) {
    if (a == nullptr) return std::nullopt;
    const auto& paths = s.world().paths;
    if (a->PathIndex < 0 || a->PathIndex >= int64_t(paths.size())) return std::nullopt;
    const std::vector<Vec2>& route = paths[size_t(a->PathIndex)];
    if (route.size() < 2) return std::nullopt;
    // A positive percentage takes precedence over the segment. For a segment, Along of 0 means
    // unset and becomes the middle, 0.5.
    const std::optional<showcasePoint> p = a->PathPercent > 0
                                               ? showcasePointAlongPath(route, a->PathPercent)
                                               : showcaseBasePoint(route, a->SegmentIndex, a->Along == 0 ? 0.5 : a->Along);
    if (!p) return std::nullopt;
    // An authored distance is used unscaled; only the per-tower default is multiplied by the world
    // scale.
    const double d = a->Distance != 0 ? a->Distance : showcaseOffset(tower) * worldScaleOf(s);
    if (a->Side == 0) return chooseShowcasePosition(s, p->p, p->dir, d);
    // The sign of Side picks the side of the route, and its size multiplies the distance, so 1 and
    // -1 give mirrored spots.
    const Vec2 q = add(p->p, mul(normal(p->dir), a->Side * d));
    if (showcasePlaceable(s, q)) return q;
    return nearestValid(s, q, 180, 18);
}

// Looks for a free spot near a bend of the route. A route with no inner point or no suitable bend
// gives nothing, and defaultShowcasePosition goes on with a point along the route.
std::optional<Vec2> defaultShowcaseTurnPosition(ariaRoom s, std::span<const Vec2> route, double f, double d) {
    if (route.size() < 3) return std::nullopt;
    double total = 0;
    for (size_t i = 0; i + 1 < route.size(); ++i) total += len(sub(route[i + 1], route[i]));
    if (!(total > 0)) return std::nullopt;
    std::optional<Vec2> best;
    double bestScore = 0;
    double run = 0;
    for (size_t j = 1; j + 1 < route.size(); ++j) {
        const Vec2 in = sub(route[j], route[j - 1]), out = sub(route[j + 1], route[j]);
        const double li = len(in), lo = len(out);
        if (li == 0 || lo == 0) continue;
        const double D = run;
        run += li;
        const Vec2 u = mul(in, 1 / li), w = mul(out, 1 / lo);
        // The dot product of unit directions is the cosine of the turn, so only turns of roughly
        // 75 to 105 degrees pass.
        if (std::abs(dot(u, w)) > 0.25) continue;
        const Vec2 bis = add(u, w);
        const double lb = len(bis);
        if (lb == 0) continue;
        const std::optional<Vec2> v = nearestValid(s, add(route[j], mul(bis, d / lb)), 140, 18);
        if (!v) continue;
        const double score = std::abs(D / total - f) - 0.08 * (li + lo) / 600;
        if (!best || score < bestScore) best = v, bestScore = score;
    }
    return best;
}

// Falls from one choice to the next and always returns a point: the middle of the guided game area
// without paths, then a bend, then beside the route, then the route point itself. The last ones
// may be unbuildable, which prePlaceShowcaseTowerAt handles with its own search.
Vec2 defaultShowcasePosition(ariaRoom s, std::string_view tower) {
    const auto& paths = s.world().paths;
    if (paths.empty()) {
        const guidedArea a = guidedGameArea(guidedMetrics(s));
        return {a.X + double(int64_t(a.W) / 2), a.Y + double(int64_t(a.H) / 2)};
    }
    const std::vector<Vec2>& route = paths[0];
    const double f = showcaseRouteFraction(tower);
    const double d = showcaseOffset(tower) * worldScaleOf(s);
    // The towers listed here skip the bend and are placed by their route fraction alone.
    const bool turnSearch = !towerAmong(tower, {"beam", "drone", "nexus", "prism", "tempo", "tesla", "poison",
                                                "splash", "sentinel", "disruptor"});
    if (turnSearch)
        if (std::optional<Vec2> v = defaultShowcaseTurnPosition(s, route, f, d)) return *v;
    if (std::optional<showcasePoint> p = showcasePointAlongPath(route, f)) {
        if (std::optional<Vec2> v = chooseShowcasePosition(s, p->p, p->dir, d)) return *v;
        return p->p;
    }
    // Reached when the route has fewer than two points or no length.
    return route.empty() ? Vec2{} : route[0];
}

namespace {

// The point of route 0 closest to p over its non-zero segments (the first of
// equals wins), with that segment's unit direction and length.
struct routeClosest {
    Vec2 point, dir;
    double length = 0;
};
std::optional<routeClosest> closestOnRouteZero(ariaRoomView s, Vec2 p) {
    const auto& paths = s.world().paths;
    if (paths.empty() || paths[0].size() < 2) return std::nullopt;
    const std::vector<Vec2>& r = paths[0];
    std::optional<routeClosest> best;
    double bestD = 0;
    for (size_t i = 0; i + 1 < r.size(); ++i) {
        const Vec2 d = sub(r[i + 1], r[i]);
        const double l = len(d);
        if (l == 0) continue;
        const Vec2 c = closestOnSegment(p, r[i], r[i + 1]);
        const double dd = len(sub(p, c));
        // The strict comparison keeps the earlier segment when two are equally near, as at a
        // shared corner.
        if (best && !(dd < bestD)) continue;
        best = routeClosest{c, mul(d, 1 / l), l}, bestD = dd;
    }
    return best;
}

}  // namespace

std::optional<showcaseLane> showcaseLaneFrame(ariaRoomView s, Vec2 p) {
    const std::optional<routeClosest> c = closestOnRouteZero(s, p);
    if (!c) return std::nullopt;
    showcaseLane lane;
    lane.closest = c->point;
    lane.t = c->dir;
    lane.n = normal(lane.t);
    // Side times the normal points from the route towards p; a point exactly on the route counts
    // as side 1.
    lane.side = dot(sub(p, c->point), lane.n) < 0 ? -1 : 1;
    return lane;
}

// Places support tower i of k around the primary. While a showcase is loaded and route 0 has a
// length, they stand in a row parallel to the route, behind the primary as seen from it; otherwise
// they fan out around the primary.
Vec2 defaultShowcaseSupportPosition(ariaRoom s, int64_t i, int64_t k, Vec2 primary) {
    if (k <= 0) k = 1;
    // The trailing underscore keeps this local from hiding the function sc, which is called just
    // below.
    const double sc_ = worldScaleOf(s);
    if (sc(s).def() != nullptr) {
        if (std::optional<showcaseLane> lane = showcaseLaneFrame(s, primary)) {
            // Shift along the route, centred on the primary: a single support gets 0, two get -60
            // and 60, three get -55, 0 and 55, each times the world scale.
            double e = 0;
            if (k == 2) e = i == 0 ? -60 * sc_ : 60 * sc_;
            if (k >= 3) e = (double(i) - 0.5 * double(k - 1)) * 55 * sc_;
            const Vec2 c = add(add(primary, mul(lane->t, e)), mul(lane->n, lane->side * 68 * sc_));
            if (std::optional<Vec2> v = nearestValid(s, c, 160, 18)) return *v;
        }
    }
    // Two supports stand at -45 and 45 degrees; otherwise they start at -60 degrees and go on in
    // steps of 60.
    const double a = k == 2 ? double(i) * std::numbers::pi / 2 - std::numbers::pi / 4
                            : double(i) * std::numbers::pi / 3 - std::numbers::pi / 3;
    const Vec2 c = add(primary, mul(Vec2{std::cos(a), std::sin(a)}, 95 * sc_));
    if (std::optional<Vec2> v = nearestValid(s, c, 160, 18)) return *v;
    // May be a blocked spot; the placing step checks it again.
    return c;
}

// Angle in radians from p to a point upstream on route 0, or 0 without a usable route. With the
// closest point at (100, 0), direction (1, 0) and a segment of 200, it steps back min(120, 150) =
// 120 and aims at (-20, 0).
double showcaseFacingAngle(ariaRoomView s, Vec2 p) {
    const std::optional<routeClosest> c = closestOnRouteZero(s, p);
    if (!c) return 0;
    // Up the route from the closest point, towards the oncoming enemies.
    const Vec2 aim = sub(c->point, mul(c->dir, std::min(120.0, 0.75 * c->length)));
    return std::atan2(aim.Y - p.Y, aim.X - p.X);
}

// Stands one tower at q, or at the nearest free spot within 200, and records it. Null means an
// unknown tower id, no free spot or a refused placement; initTowerShowcase ignores that and goes
// on without the tower.
Tower* prePlaceShowcaseTowerAt(ariaRoom s, std::string_view tower, Vec2 q) {
    const data::TowerDef* def = data::GetTower(tower);
    if (def == nullptr) return nullptr;
    if (!showcasePlaceable(s, q)) {
        std::optional<Vec2> v = nearestValid(s, q, 200, 20);
        if (!v) return nullptr;
        q = *v;
    }
    Tower* t = s.prePlaceTower(def, q.X, q.Y);
    if (t == nullptr) return nullptr;
    World& w = s.world();
    towerShowcaseState& ts = sc(s);
    // The pointer and the id are appended together, so both lists keep the same order.
    ts.towers.push_back(t);
    ts.towerIDs.push_back(t->ID);
    if (def->ID == "sentinel") {
        // The three maxima raise the sentinel to showcase strength but keep a value that is
        // already higher. The stats are recalculated after them, because the range multiplier has
        // just changed.
        t->SentinelArcWidth = std::max(t->SentinelArcWidth, 1.05);
        t->SentinelPinDuration = std::max(t->SentinelPinDuration, 3.0);
        t->SkillRangeMult = std::max(t->SkillRangeMult, 2.0);
        recalculateStats(*t, w.worldScale);
        t->SentinelFacing = showcaseFacingAngle(s, q);
    } else if (def->ID == "tempo") {
        // In the no-beat fallback from the start, 0.35 s short of its first pulse.
        t->LastBeatTime = w.tickTime - 3.01;
        // A fallback interval of 1 s starts at 0.65; one shorter than 0.35 s starts at 0 instead
        // of below it.
        t->FallbackTimer = std::max(0.0, t->FallbackInterval - 0.35);
    }
    return t;
}

// Seconds a text stays up: 3 plus 0.35 per word, held between 4.5 and 9. Ten words give 6.5 s,
// four or fewer give 4.5 and eighteen or more give 9. Words are counted at each change from white
// space to text, so double spaces add nothing.
double showcaseReadTime(std::string_view text) {
    int64_t words = 0;
    bool in = false;
    for (char c : text) {
        const bool space = c == ' ' || c == '\n' || c == '\t' || c == '\r' || c == '\f' || c == '\v';
        if (!space && !in) ++words;
        in = !space;
    }
    return std::min(9.0, std::max(4.5, 3 + 0.35 * double(words)));
}

// Prefers the hero standing on the field to the selected one; if neither has a definition, the
// colour stays as it was.
void updateSpotlightPanelColor(ariaRoom s) {
    const data::TowerDef* d = nullptr;
    if (const Tower* h = s.world().heroTower; h != nullptr) d = h->Def;
    if (d == nullptr) d = data::GetTower(s.modes().selectedHeroID);
    if (d != nullptr) s.run().guided.spotlightPanelColor = std::array<uint8_t, 4>{d->Color.R, d->Color.G, d->Color.B, d->Color.A};
}

// Resets the guided state on entering a level and decides whether a tower showcase runs first.
// True means a chain has started and the level's own start waits for startLevelAfterShowcase.
bool enterGuidedPlay(ariaRoom s, const std::function<void()>& beforeTowerShowcase) {
    s.run().missileTutorial = {};
    s.run().guided.spotlightActive = s.run().guided.spotlightPanelPending = false;
    s.run().guided.spotlightPanelColor.reset();
    s.run().guided.evolutionTutorialTimer = 0;

    if (s.world().gameMode == ModeHeroShowcase) {
        initHeroShowcase(s);
    } else {
        s.run().heroShowcase.step = 0;
        s.run().heroShowcase.preplacedTower = nullptr;
    }
    if (beforeTowerShowcase) beforeTowerShowcase();

    towerShowcaseState& ts = s.run().towerShowcase;
    // Taken before the forced case is looked at, so a skip request is read on this entry even when
    // a forced showcase runs anyway.
    const bool skip = s.agents().takeSkipTowerShowcase();
    // The exchange empties the slot, so a forced showcase applies to one entry only.
    std::optional<data::TowerShowcaseDef> forced = std::exchange(ts.forced, std::nullopt);
    ts.step = 0;
    ts.current = -1;
    ts.chain.clear();
    ts.towers.clear();
    ts.towerIDs.clear();
    if (ts.towers.capacity() < 8) ts.towers.reserve(8), ts.towerIDs.reserve(8);
    if (ts.overrideScratch.capacity() < 16) ts.overrideScratch.reserve(16);

    // A forced showcase passes by the checks below: mode, save manager, replay, skip and seen
    // marks.
    if (forced) {
        ts.chain.push_back(std::move(*forced));
        startChain(s);
        return true;
    }
    const World& w = s.world();
    if (w.gameMode != ModeCampaign || s.host().saveManager == nullptr || s.replay().playing() ||
        skip)
        return false;
    towerShowcaseProfile* prof = showcaseProfile(s);
    // A save manager that keeps no showcase marks counts every showcase as seen.
    if (prof == nullptr) return false;
    // Keeps the pending showcases not yet seen, in the order the data gives them.
    for (data::TowerShowcaseDef& d : data::GetPendingTowerShowcases(w.levelNum))
        if (!prof->HasSeenTowerShowcase(d.TowerID)) ts.chain.push_back(std::move(d));
    if (ts.chain.empty()) return false;
    startChain(s);
    return true;
}

// Sets up showcase number index of the chain. An index without a definition returns before the
// step is set or any tower placed.
void initTowerShowcase(ariaRoom s, int64_t index) {
    towerShowcaseState& ts = sc(s);
    ts.current = index;
    const data::TowerShowcaseDef* D = ts.def();
    if (D == nullptr) return;
    ts.step = 3;
    ts.pulse = ts.timer = 0;
    ts.towers.clear();
    ts.towerIDs.clear();

    sceneWaveDirector& dir = s.waves();
    // The showcase wave is not scaled by the level.
    dir.levelDifficulty = 1;
    // Replaces the level's multiplier instead of adding to it; startLevelAfterShowcase brings the
    // saved one back.
    s.world().rules.mods.EnemyHealthMult = D->EnemyHP;
    dir.waves.assign(1, D->Wave);
    dir.waveMgr.WaveNumber = 0;
    dir.waveMgr.isActive = false;

    // The scratch list is reused between showcases, and the pointers from findOverride below refer
    // into it, so it must not change until the towers are placed.
    std::vector<showcaseOverride>& ov = ts.overrideScratch;
    ov.clear();
    if (ts.overrides != nullptr) {
        std::string key = "showcase_" + D->TowerID;
        ts.overrides->ShowcaseOverrides(key, ov);
    }

    // The position is chosen in order: a stored override, the authored anchor, the computed
    // default. The supports below follow the same order.
    Vec2 P;
    if (const showcaseOverride* o = findOverride(ov, "primary", D->TowerID)) {
        P = {o->X, o->Y};
    } else if (std::optional<Vec2> a =
                   resolveShowcaseAnchor(s, D->PrimaryAnchor ? &*D->PrimaryAnchor : nullptr, D->TowerID)) {
        P = *a;
    } else {
        P = defaultShowcasePosition(s, D->TowerID);
    }
    prePlaceShowcaseTowerAt(s, D->TowerID, P);

    const int64_t k = int64_t(D->SupportTowers.size());
    for (int64_t i = 0; i < k; ++i) {
        const std::string& S = D->SupportTowers[size_t(i)];
        // Supports are keyed by position as well as tower, "support_0", "support_1", so two of the
        // same tower can have different overrides.
        const std::string role = "support_" + std::to_string(i);
        Vec2 Q;
        if (const showcaseOverride* o = findOverride(ov, role, S)) {
            Q = {o->X, o->Y};
        } else {
            std::optional<Vec2> a;
            if (i < int64_t(D->SupportAnchors.size())) a = resolveShowcaseAnchor(s, &D->SupportAnchors[size_t(i)], S);
            // A resolved anchor of exactly (0, 0) counts as unset.
            Q = a && !(a->X == 0 && a->Y == 0) ? *a : defaultShowcaseSupportPosition(s, i, k, P);
        }
        prePlaceShowcaseTowerAt(s, S, Q);
    }
    // Runs once after the last placement, when the whole group stands.
    recalculateSynergies(s.world());

    ts.textPhase = 0;
    ts.phaseTimer = showcaseReadTime(D->IntroText);
    // The scripted wave starts 2 s later.
    dir.waveMgr.NextWaveTimer = 2;
    dir.waveMgr.cooldownMax = 3;
}

// Advances the running showcase by dt and does nothing at step 0. Each step change takes effect on
// the next tick, so completion follows one tick after step 5 is set.
void updateTowerShowcase(ariaRoom s, double dt) {
    towerShowcaseState& ts = sc(s);
    if (ts.step == 0) return;
    ts.pulse += 4 * dt;
    const data::TowerShowcaseDef* D = ts.def();
    switch (ts.step) {
        case 3: {
            if (ts.textPhase == 0) {
                ts.phaseTimer -= dt;
                // Confirm ends the intro text early, but it does not hurry the wave.
                if (ts.phaseTimer <= 0 || confirmPressed(s)) ts.textPhase = 1;
            }
            const waveManager& wm = s.waves().waveMgr;
            // The wave is over once it has started, is no longer active, counts nobody active and
            // has left no enemy on the field. WaveNumber is still 0 during the countdown, which
            // would otherwise look like a finished wave.
            if (wm.WaveNumber <= 0 || wm.isActive || wm.activeCount > 0 || anyEnemy(s.world())) break;
            ts.timer += dt;
            // Leaves a pause of 1.5 s after the last enemy before going on.
            if (ts.timer < 1.5) break;
            ts.timer = 0;
            const std::string_view id = D != nullptr ? std::string_view(D->TowerID) : std::string_view();
            if (D == nullptr || D->TipText.empty()) {
                // Without a tip to show, the reading step is skipped; towers outside the list
                // below skip it too, even if they have a text.
                ts.step = 5;
            } else if (towerAmong(id, {"drone", "nexus", "prism", "tempo", "poison", "gravity", "slowing", "sentinel",
                                       "disruptor"})) {
                ts.step = 4;
                ts.textPhase = 2;
                ts.phaseTimer = showcaseReadTime(D->TipText);
            } else {
                ts.step = 5;
            }
            break;
        }
        case 4:
            ts.phaseTimer -= dt;
            if (ts.phaseTimer <= 0 || confirmPressed(s)) ts.step = 5;
            break;
        case 5: completeTowerShowcase(s); break;
        default: break;
    }
}

void clearShowcaseTowersAndEffects(ariaRoom s) {
    // The selection is dropped while the towers still exist, and the showcase's raw pointers are
    // emptied once the towers have been cleared.
    clearSelection(s.player());
    s.clearRuntimeTowerRoots();
    s.clearRuntimeCombatEntities();
    towerShowcaseState& ts = sc(s);
    ts.towers.clear();
    ts.towerIDs.clear();
}

void completeTowerShowcase(ariaRoom s) {
    // A specialist training lesson uses the same showcase but ends through the lesson's own
    // finish, with no seen mark and no level start from here.
    if (trainingLessonKindIs(s, "specialist")) {
        finishTrainingLesson(s, false);
        return;
    }
    towerShowcaseState& ts = sc(s);
    // The mark is written before the chain moves on, because def() follows the current index.
    if (mayRecord(s) && ts.def() != nullptr)
        if (towerShowcaseProfile* p = showcaseProfile(s)) p->SetTowerShowcaseSeen(ts.def()->TowerID);
    clearShowcaseTowersAndEffects(s);
    if (ts.current + 1 < int64_t(ts.chain.size())) {
        initTowerShowcase(s, ts.current + 1);
        return;
    }
    ts.step = 0;
    ts.current = -1;
    startLevelAfterShowcase(s);
}

// Puts the real level in place after the last showcase: waves, difficulty, enemy health, money,
// lives and briefing. Overlay text still pending from the showcase is dropped first so that it
// cannot appear in the level.
void startLevelAfterShowcase(ariaRoom s) {
    ariaState& a = s.run().aria;
    a.overlayActive = false;
    a.overlayFadeTimer = 0;
    a.pendingSet = false;
    a.pendingID.clear();
    a.pendingText.clear();
    a.overlayNoFade = false;

    World& w = s.world();
    sceneWaveDirector& dir = s.waves();
    sceneModeStates& m = s.modes();
    towerShowcaseState& ts = s.run().towerShowcase;
    // Without held waves the level's are cloned afresh, so the swap below does not leave the
    // scripted wave in place.
    if (dir.heldWaves.empty()) dir.heldWaves = cloneEncounterWaves(data::GetLevelWaves(w.levelNum));
    dir.waves.swap(dir.heldWaves);
    dir.heldWaves.clear();
    dir.waveMgr.WaveNumber = 0;
    dir.waveMgr.isActive = false;
    dir.waveMgr.NextWaveTimer = 0;
    dir.waveMgr.cooldownMax = 3;
    dir.levelDifficulty = ts.savedDifficulty;
    // The level runs with the enemy health its entry built for the difficulty.
    w.rules.mods.EnemyHealthMult = ts.savedEnemyHealth;

    const data::LevelDef& level = data::GetLevel(w.levelNum);
    // The cast drops the fraction: 500 with multipliers 1.1 and 1.05 gives 577, not 577.5.
    w.currency = int64_t(double(level.StartingCurrency) * m.starMods.StartCurrencyMul * m.starMods.CurrencyMult);
    w.lives = level.StartingLives;
    // Must come before the economy reset, which reads the currency again and takes it as the
    // starting amount.
    s.ensureOpeningHeroCurrency();
    resetGuidedEconomy(s, w.currency, w.lives);
    s.player().refreshBuildRoster();
    ++s.presentation().uiAnim.towerSidebarRevision;

    sceneShellState& shell = s.shell();
    // Without a save manager, or in a playback, play starts at once with no briefing.
    if (s.host().saveManager == nullptr || s.replay().playing()) {
        shell.state = StatePlaying;
        return;
    }
    shell.state = StatePlaying;
    // Its replay plays without the showcase: the level it records starts as
    // a fresh entry does, briefing and all, from tick 0.
    if (w.gameMode == ModeCampaign && s.replay().recorder() != nullptr) {
        // Only raises the flag and returns without a briefing, since the level is to be entered
        // again.
        ts.reenterPending = true;
        return;
    }
    startStageBriefing(s);
}

bool towerShowcaseRunning(ariaRoomView s) { return sc(s).step != 0; }
bool towerShowcaseBlocksPlacement(ariaRoomView s) { return sc(s).step != 0; }

// Lets go only while the scripted wave has yet to start (step 3, wave number 0). Once it is out,
// further waves are held until the showcase ends.
bool towerShowcaseHoldsWave(ariaRoomView s) {
    const towerShowcaseState& ts = sc(s);
    return ts.step != 0 && !(ts.step == 3 && s.waves().waveMgr.WaveNumber == 0);
}

// Sets the money and lives together with the copies kept beside them. If the displayed and last
// values stayed behind, the jump to the new amount would look like a gain or a loss, and the
// income count would start from an old balance.
void resetGuidedEconomy(ariaRoom s, int64_t currency, int64_t lives) {
    World& w = s.world();
    w.currency = currency;
    w.lives = w.startingLives = lives;
    uiAnimState& ui = s.presentation().uiAnim;
    ui.displayedCurrency = double(w.currency), ui.lastCurrency = w.currency;
    ui.displayedLives = double(w.lives), ui.lastLives = w.lives;
    w.match.startCurrency = w.currency;
    sceneWaveDirector& dir = s.waves();
    dir.income = {};
    dir.income.lastCurr = w.currency;
    dir.incomeRate = 0;
}

// Keeps a plain pointer without owning it: the source must outlive its use here, and null turns
// overrides off.
void setShowcaseOverrideSource(ariaRoom s, showcaseOverrideSource* src) { sc(s).overrides = src; }

// Nothing starts yet; the definition waits for the next enterGuidedPlay.
void forceTowerShowcase(ariaRoom s, data::TowerShowcaseDef def) { sc(s).forced = std::move(def); }

// Starts at once, replacing any chain and asking for no seen marks. The present waves, difficulty
// and enemy health are what gets saved or replaced, so the level must already be set.
void startSingleTowerShowcase(ariaRoom s, data::TowerShowcaseDef def) {
    towerShowcaseState& ts = sc(s);
    ts.chain.clear();
    ts.chain.push_back(std::move(def));
    startChain(s);
}

}  // namespace hw::gameplay
