/*
 * Holds the rules of the star upgrade tab: which upgrade ids form each track, where their nodes
 * lie, and what a tap on one does. A tap goes through handleUpgradeTrackTap, which finds the node
 * by walking the tracks from the top, to toggleStarUpgrade, which buys or refunds it in the store.
 * For an ARIA upgrade a purchase then fills a combat slot and sets a notice, while a refund clears
 * slots that lost their ability. The store owns the lasting state and the tab state holds scroll
 * and notice, so the geometry functions work from their arguments alone.
 */
#include "internal/scenes/stageselect/armory/upgrades.hpp"

#include <algorithm>
#include <cmath>

#include "internal/core/format.hpp"
#include "internal/data/aria_onboarding.hpp"

namespace hw::stageselect {
namespace {

// Within a track the order of ids is the order of nodes from left to right, and
// highestUnlockedARIAUpgrade takes later ids as higher tiers.
constexpr std::string_view dmgIDs[] = {"star_dmg_1", "star_dmg_2", "star_dmg_3"};
constexpr std::string_view rngIDs[] = {"star_rng_1", "star_rng_2", "star_rng_3"};
constexpr std::string_view frIDs[] = {"star_fr_1", "star_fr_2", "star_fr_3"};
constexpr std::string_view resIDs[] = {"star_res_1", "star_res_2", "star_res_3", "star_res_4"};
constexpr std::string_view intIDs[] = {"star_int_1", "star_int_2"};
constexpr std::string_view dcIDs[] = {"star_dc_1", "star_dc_2", "star_dc_3"};
constexpr std::string_view disIDs[] = {"star_dis_1", "star_dis_2", "star_dis_3"};
constexpr std::string_view ffIDs[] = {"star_ff_1", "star_ff_2", "star_ff_3"};
constexpr std::string_view rpIDs[] = {"star_rp_1", "star_rp_2", "star_rp_3"};
constexpr std::string_view fmIDs[] = {"star_fm_1", "star_fm_2", "star_fm_3"};
constexpr std::string_view sfIDs[] = {"star_sf_1", "star_sf_2", "star_sf_3"};

// Track lengths differ, from two ids for integrity to four for resource, so node counts must come
// from ids.size().
constexpr upgradeTrack towerTracks[] = {
    {"damage", dmgIDs}, {"range", rngIDs}, {"fire_rate", frIDs}, {"resource", resIDs}, {"integrity", intIDs},
};
// Indexed by ability type - 1.
constexpr upgradeTrack ariaTracks[] = {
    {"da_capo", dcIDs}, {"dissonance", disIDs}, {"fortissimo", ffIDs},
    {"reprise", rpIDs}, {"fermata", fmIDs},     {"sforzando", sfIDs},
};

constexpr std::string_view slotLabels[7][5] = {
    {"", "", "", "", ""},
    {"DA CAPO", "DA CAPO I", "DA CAPO II", "DA CAPO III", "DA CAPO IV"},
    {"DISSONANCE", "DISSONANCE I", "DISSONANCE II", "DISSONANCE III", "DISSONANCE IV"},
    {"FORTISSIMO", "FORTISSIMO I", "FORTISSIMO II", "FORTISSIMO III", "FORTISSIMO IV"},
    {"REPRISE", "REPRISE I", "REPRISE II", "REPRISE III", "REPRISE IV"},
    {"FERMATA", "FERMATA I", "FERMATA II", "FERMATA III", "FERMATA IV"},
    {"SFORZANDO", "SFORZANDO I", "SFORZANDO II", "SFORZANDO III", "SFORZANDO IV"},
};

// The second argument is a percentage: size 16 gives 19.2 at 100 and 28.8 at 150.
double lineHeight(double size, int64_t p) { return size * double(p) / 100 * 1.2; }

// A missing definition gives type 0, which the slot code treats as having no slottable ability.
int64_t typeOf(const data::StarUpgradeDef* d) { return d ? int64_t(d->AbilityType) : 0; }

}  // namespace

std::span<const upgradeTrack> upgradeSectionTracks(int section) {
    if (section == upgradeSectionTowerBuffs) return towerTracks;
    if (section == upgradeSectionARIA) return ariaTracks;
    return {};
}

std::span<const std::string_view> starUpgradeIDsForCategory(std::string_view category) {
    for (auto tracks : {std::span<const upgradeTrack>(towerTracks), std::span<const upgradeTrack>(ariaTracks)})
        for (const auto& t : tracks)
            if (t.category == category) return t.ids;
    return {};
}

const data::StarUpgradeDef* starUpgradeForCategoryIndex(std::string_view category, int index) {
    auto ids = starUpgradeIDsForCategory(category);
    if (index < 0 || size_t(index) >= ids.size()) return nullptr;
    return data::GetStarUpgrade(ids[size_t(index)]);
}

bool starUpgradeCategoryVisible(std::string_view category, bool repriseIntroComplete) {
    return category != "reprise" || repriseIntroComplete;
}

// Hidden tracks are left out, so ARIA counts five before Reprise's introduction and six after. The
// tap code skips the same tracks, which keeps height and hit positions in step.
int visibleUpgradeTrackCount(int section, bool repriseIntroComplete) {
    int n = 0;
    for (const auto& t : upgradeSectionTracks(section)) n += starUpgradeCategoryVisible(t.category, repriseIntroComplete);
    return n;
}

const data::StarUpgradeDef* highestUnlockedARIAUpgrade(starUpgradeStore* store, int64_t type) {
    if (store == nullptr || type < 1 || type > 6) return nullptr;
    auto ids = ariaTracks[type - 1].ids;
    // Searches from the highest tier down, so the first owned id is the answer. The countdown test
    // works on an unsigned index without wrapping inside the loop.
    for (size_t i = ids.size(); i-- > 0;)
        if (store->IsStarUpgradeUnlocked(ids[i])) return data::GetStarUpgrade(ids[i]);
    return nullptr;
}

// A tier outside 0 to 4 falls back to the plain name, so type 1 with tier 7 reads DA CAPO, while
// an unknown type gives question marks.
std::string_view ariaSlotLabel(int64_t type, int64_t tier) {
    if (type < 0 || type > 6) return "???";
    if (tier < 0 || tier > 4) tier = 0;
    std::string_view s = slotLabels[type][tier];
    return s.empty() ? "???" : s;
}

// The refund button is sized first and the three text boxes share the rest. At width 612 the inner
// width is 600, the button takes 144 and the boxes split 450 into 135, 175.5 and 139.5. A narrow
// header holds the button at 112, or at the inner width if that is smaller.
upgradeHeaderLayout computeUpgradeHeaderLayout(double x, double y, double w, double h) {
    double i = std::max(0.0, w - 12);
    double f = std::min(190.0, 0.24 * i);
    if (f < 112) f = std::min(112.0, i);
    double r = std::max(0.0, i - f - 6);
    upgradeHeaderLayout l;
    l.titleBox = {x + 6, y, 0.3 * r, h};
    l.starsBox = {x + 6 + 0.3 * r, y, 0.39 * r, h};
    l.availableBox = {x + 6 + 0.69 * r, y, std::max(0.0, r - 0.3 * r - 0.39 * r), h};
    l.refundRect = {x + w - 6 - f, y + 5, f, std::max(0.0, h - 10)};
    return l;
}

// Each position is a fixed minimum or what the scaled text needs, whichever is larger, so lines do
// not overlap as text grows. At 100 percent the header is 30, the name sits at 28.4, the
// description at 51 and the node is 93 high.
upgradeTrackMetrics upgradeTrackMetricsAt(int64_t p) {
    upgradeTrackMetrics m;
    double l16 = lineHeight(16, p), l17 = lineHeight(17, p), l18 = lineHeight(18, p);
    m.headerH = std::max(30.0, std::ceil(l18 + 8));
    m.titleY = std::max(0.0, (m.headerH - l18) / 2);
    m.nameY = std::max(28.0, 7 + std::max(l16, l17) + 1);
    m.descY = std::max(50.0, l18 + m.nameY + 1);
    m.nodeH = std::max(90.0, std::ceil(2 * l16 + m.descY + 3));
    return m;
}

// Nodes share the width with gaps of 8, are capped at maxW and centred as a group. Two nodes in
// 1000 with a cap of 400 take 808, so they start at 96 and 504. A bad index or width gives a
// rectangle of zero width, which no tap can hit.
UIRect upgradeTrackNodeBounds(int n, int i, double x, double w, double y, double maxW, double nodeH) {
    if (n <= 0 || i < 0 || i >= n || !(w > 0)) return {x, y, 0, nodeH};
    double gaps = (n - 1) * 8.0;
    double nw = std::max(0.0, std::min(maxW, (w - gaps) / n));
    return {x + (w - (n * nw + gaps)) / 2 + i * (nw + 8), y, nw, nodeH};
}

// Stacks header, slots and notice. At 100 percent the header takes 27 and the slots 38, so a
// notice of 40 makes the block 117 high, and no notice gives the minimum of 84. The negated
// comparisons also turn NaN into 0.
ariaLoadoutLayout computeARIALoadoutLayout(double x, double y, double w, double m, int64_t p) {
    if (!(w > 0)) w = 0;
    if (!(m > 0)) m = 0;
    double hh = std::max(22.0, std::ceil(lineHeight(17, p) + 6));
    double sh = std::max(38.0, std::ceil(lineHeight(14, p) + 12));
    ariaLoadoutLayout l;
    l.blockRect = {x, y, w, std::max(84.0, m + hh + sh + 12)};
    l.headerRect = {x + 6, y + 3, std::max(0.0, w - 12), hh - 3};
    l.slotY = y + hh;
    l.slotW = std::max(0.0, (w - 12) / 4);
    l.slotH = sh;
    l.noticeRect = {x + 6, y + hh + sh + 6, std::max(0.0, w - 12), m};
    return l;
}

// Returns the slot that holds the ability, or -1 if none does. An ability already slotted keeps
// its place, so buying a higher tier does not fill a second slot. Types 0 and 4 take no slot.
int autoAssignARIAAbility(starUpgradeStore& store, upgradeAchievementSink* sink, int64_t type) {
    if (type == 0 || type == 4) return -1;
    auto slots = store.GetARIASlots();
    for (int i = 0; i < 4; ++i)
        if (slots[size_t(i)] == type) return i;
    for (int i = 0; i < 4; ++i) {
        if (slots[size_t(i)] != 0) continue;
        store.SetARIASlot(i, type);
        // The marker makes the sink's notification a one-time event for the profile.
        if (!store.IsTransmissionSeen(firstARIAAbilityMarker)) {
            store.MarkTransmissionSeen(firstARIAAbilityMarker);
            if (sink) sink->OnTransmissionViewed();
        }
        return i;
    }
    return -1;
}

void syncARIASlots(starUpgradeStore& store) {
    auto slots = store.GetARIASlots();
    auto owned = store.GetStarUpgradesMap();
    for (int i = 0; i < 4; ++i) {
        int64_t t = slots[size_t(i)];
        if (t == 0) continue;
        // A slot survives while at least one owned upgrade has its type, so refunding one tier
        // leaves the slot alone if another tier is still owned. Type 4 is cleared even when owned.
        bool keep = t != 4 && std::any_of(owned.begin(), owned.end(), [t](const auto& e) {
                        return e.second && typeOf(data::GetStarUpgrade(e.first)) == t;
                    });
        if (!keep) store.SetARIASlot(i, 0);
    }
}

int64_t countUnlockedSlottableARIAAbilities(starUpgradeStore& store) {
    int64_t k = 0;
    for (const auto* d : store.GetUnlockedARIAAbilities()) k += typeOf(d) != 0 && typeOf(d) != 4;
    return k;
}

// The well starts 52 below the top, which is the header's 44 and a gap of 8. Tracks are laid out
// inside it with 12 on both sides.
upgradeSectionGeometry upgradeGeometry(double margin, double contentTop, double screenW, double gap,
                                       double listHeight) {
    upgradeSectionGeometry g;
    double w = screenW - margin - gap;
    g.panel = {margin, contentTop, w, listHeight};
    g.header = {margin, contentTop, w, 44};
    g.well = {margin, contentTop + 52, w, listHeight - 52};
    g.contentX = margin + 12;
    g.contentW = w - 24;
    return g;
}

// The result is how far the tracks overflow the well, which is the scroll range: 650 of tracks in
// a well of 400 gives 250, and tracks that fit give 0.
double upgradeContentHeight(const upgradeSectionGeometry& g, int section, bool repriseIntroComplete,
                            double loadoutBlockHeight, const upgradeTrackMetrics& m) {
    double h = (section == upgradeSectionARIA ? loadoutBlockHeight : 0) +
               visibleUpgradeTrackCount(section, repriseIntroComplete) * m.stride() - g.well.H;
    return std::max(0.0, h);
}

// Picks one message in order: a tier upgrade, then full slots, then the first-time hint, then the
// plain equip text. The tier test comes first because a higher tier needs no advice about slots.
void setARIAEquipNotice(upgradesTabState& tab, starUpgradeStore* store, const data::StarUpgradeDef* def, int slot,
                        bool touchWording, std::string_view hotkey, std::string_view padConfirm) {
    int64_t type = typeOf(def);
    if (def == nullptr || type == 0 || type == 4) return;
    const auto* onboarding = data::GetARIAOnboarding(def->AbilityType);
    std::string marker = data::ARIAAbilityUnlockSeenID(def->AbilityType);
    bool first = store != nullptr && !store->IsTransmissionSeen(marker);
    std::string text;
    if (def->Tier > 1) {
        text = Sprintf("%s upgraded to Tier %d.", def->Name, def->Tier);
        if (onboarding && !onboarding->UseCase.empty()) text += " " + onboarding->UseCase;
    } else if (slot == -1) {
        text = Sprintf("All combat slots are occupied. %s a slot above to choose its ability.",
                       touchWording ? "Tap" : "Click");
    } else if (onboarding && first) {
        // The data's hint is used as a format string, so the phone hint must take one hotkey and
        // the desktop hint two.
        std::string hint = touchWording ? Sprintf(onboarding->PhoneUnlockHint, hotkey)
                                        : Sprintf(onboarding->DesktopUnlockHint, hotkey, hotkey);
        if (!touchWording && !padConfirm.empty()) {
            if (size_t at = hint.find("click "); at != std::string::npos)
                hint.replace(at, 6, "aim and press " + std::string(padConfirm) + " on ");
        }
        text = Sprintf("%s %s", def->Name, hint);
    } else {
        text = Sprintf("%s auto-equipped to %s.", def->Name, hotkey);
    }
    tab.ariaEquipNotice = std::move(text);
    // With the slots full the hint was not shown, so the marker stays unset and the hint can still
    // appear at a later purchase.
    if (first && slot != -1) store->MarkTransmissionSeen(marker);
    tab.ariaEquipNoticeTimer = 6.0;
}

upgradeTapResult toggleStarUpgrade(const upgradeTapContext& c, const data::StarUpgradeDef* def) {
    if (def == nullptr) return upgradeTapResult::None;
    const std::string_view id = def->ID;
    // Once Reprise's introduction has been seen, its first tier can be neither bought nor refunded
    // by a tap.
    if (id == "star_rp_1" && c.store.IsTransmissionSeen(repriseIntroMarker)) return upgradeTapResult::None;
    const bool aria = c.tab.subSection == upgradeSectionARIA;
    if (c.store.IsStarUpgradeUnlocked(id)) {
        c.store.RefundStarUpgrade(id);
        if (aria) syncARIASlots(c.store);
        return upgradeTapResult::Refunded;
    }
    if (!c.store.CanUnlockStarUpgrade(id) || !c.store.UnlockStarUpgrade(id)) return upgradeTapResult::None;
    if (aria) {
        int slot = autoAssignARIAAbility(c.store, c.sink, typeOf(def));
        // A slot of -1 is raised to 0 to keep the array index valid. The label is then unused,
        // because neither the tier message nor the full-slots message names a hotkey.
        setARIAEquipNotice(c.tab, &c.store, def, slot, c.touchWording, c.hotkeyLabels[size_t(std::max(0, slot))],
                           c.padConfirm);
        if (c.sink) c.sink->OnARIASlotUnlocked(countUnlockedSlottableARIAAbilities(c.store));
    }
    return upgradeTapResult::Bought;
}

upgradeTapResult handleUpgradeTrackTap(const upgradeTapContext& c, double x, double y,
                                       const data::StarUpgradeDef** hit) {
    int section = c.tab.subSection;
    if (section != upgradeSectionTowerBuffs && section != upgradeSectionARIA) return upgradeTapResult::None;
    const UIRect& well = c.geometry.well;
    if (!(y >= well.Y && y < well.Bottom())) return upgradeTapResult::None;
    const bool aria = section == upgradeSectionARIA;
    // The first track's top moves up with the scroll and down past the loadout block. A well at
    // 152, scrolled by 100 with a block of 84, gives 136.
    double top = well.Y - c.tab.scrollOffset + (aria ? c.loadoutBlockHeight : 0);
    bool reprise = c.store.IsTransmissionSeen(repriseIntroMarker);
    for (const auto& track : upgradeSectionTracks(section)) {
        if (!starUpgradeCategoryVisible(track.category, reprise)) continue;
        int n = int(track.ids.size());
        for (int i = 0; i < n; ++i) {
            UIRect r = upgradeTrackNodeBounds(n, i, c.geometry.contentX, c.geometry.contentW, top + c.metrics.headerH,
                                              400, c.metrics.nodeH);
            if (!(x >= r.X && x < r.Right() && y >= r.Y && y < r.Bottom())) continue;
            const auto* def = data::GetStarUpgrade(track.ids[size_t(i)]);
            if (def == nullptr) return upgradeTapResult::None;
            // The hit is reported even when the toggle then returns None, so the caller can tell a
            // refused purchase from a tap on empty space.
            if (hit) *hit = def;
            return toggleStarUpgrade(c, def);
        }
        top += c.metrics.stride();
    }
    return upgradeTapResult::None;
}

// The clip range rejects a slot scrolled out of view, and a point outside the slots gives -1.
int ariaSlotAt(const ariaLoadoutLayout& l, double x, double y, double clipTop, double clipBottom) {
    const UIRect& b = l.blockRect;
    if (!(y >= l.slotY && y <= l.slotY + l.slotH && x >= b.X && x <= b.Right() && y >= clipTop && y < clipBottom)) return -1;
    for (int i = 0; i < 4; ++i) {
        const UIRect r = l.slotBounds(i);
        if (x >= r.X && x < r.X + l.slotW) return i;
    }
    return -1;
}

bool refundAllStarUpgrades(starUpgradeStore& store) {
    if (store.GetSpentStars() <= 0) return false;
    store.RefundAllStarUpgrades();
    // The slots must be synced after the refund, since they are judged by what is still owned.
    syncARIASlots(store);
    return true;
}

}  // namespace hw::stageselect
