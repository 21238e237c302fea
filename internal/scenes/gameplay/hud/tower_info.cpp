/*
 * Turns a tower's level, hero record and active synergies into the texts, colours and rectangles
 * of its perk card, chips and tooltips. The two build functions compose texts ahead into maps
 * keyed by ID, and the card and row functions pick from those by level. Labels put together later
 * go into a caller's buffer, held to towerInfoLabelBytes. measureChipsHeight and
 * infoChipUnderPointInLayout walk the same column of perk card, synergy chips and corruption chip,
 * so a size changed in one must change in the other.
 */
#include "internal/scenes/gameplay/hud/tower_info.hpp"
#include "internal/game/layout.hpp"

#include <algorithm>
#include <charconv>
#include "internal/core/format.hpp"

#include "internal/data/escalation.hpp"
#include "internal/data/heroes.hpp"
#include "internal/data/synergies.hpp"
#include "internal/data/tower_perks.hpp"
#include "internal/data/towers.hpp"
#include "internal/scenes/gameplay/world/entities.hpp"
#include "internal/scenes/gameplay/hud/clipped_text.hpp"
#include "internal/scenes/gameplay/hud/format.hpp"
#include "internal/scenes/gameplay/hud/layout.hpp"
#include "internal/scenes/gameplay/world/synergy_state.hpp"
#include "internal/scenes/gameplay/world/world.hpp"
#include "internal/ui/text.hpp"
#include "internal/ui/text_growth.hpp"

namespace hw::gameplay::hud {

namespace {

// The result is a view into s and lives no longer than its text. Text of nothing but blanks gives
// an empty view.
std::string_view trim(std::string_view s) {
    const auto b = s.find_first_not_of(" \t\r\n");
    if (b == std::string_view::npos) return {};
    const auto e = s.find_last_not_of(" \t\r\n");
    return s.substr(b, e - b + 1);
}

// Either the tower's own flag or its definition's ID is enough. t must not be null, while a
// missing Def is allowed for.
bool heroType(const Tower* t) { return t->IsHero || (t->Def != nullptr && data::IsHeroTower(t->Def->ID)); }

// synergyText returns a reference, so its answer for an unknown ID has to be an object that
// outlives the call.
const towerInfoSynergyText emptySynergyText{};
const towerInfoPerkCopy& emptyPerkCopy() {
    // The record's defaults are the starting texts; an absent type reads as all empty.
    static const towerInfoPerkCopy empty = [] {
        towerInfoPerkCopy c;
        c.level2Title.clear(), c.level2Description.clear(), c.level3StatTitle.clear(), c.level3StatDesc.clear();
        c.level4StatTitle.clear(), c.level4StatDesc.clear(), c.level5Title.clear(), c.level5Description.clear();
        c.cardLevel3Title.clear(), c.cardLevel3Desc.clear(), c.cardLevel4Title.clear(), c.cardLevel4Desc.clear();
        c.cardLevel5Title.clear(), c.cardLevel5Desc.clear();
        return c;
    }();
    return empty;
}

// The longest int64_t takes 20 characters with its sign, so 24 bytes hold any value and the
// conversion's error code needs no check.
void appendBoundedInt(std::string& buf, int64_t v) {
    char tmp[24];
    auto r = std::to_chars(tmp, tmp + sizeof tmp, v);
    appendBounded(buf, std::string_view(tmp, size_t(r.ptr - tmp)));
}

}  // namespace

// An unknown ID gives the shared empty text instead of adding an entry, so a lookup leaves the
// cache as it was and the caller has no null to handle.
const towerInfoSynergyText& towerInfoTextCaches::synergyText(std::string_view id) const {
    auto it = synergy.find(id);
    return it == synergy.end() ? emptySynergyText : it->second;
}

const towerInfoPerkCopy& towerInfoTextCaches::perkCopy(std::string_view tower) const {
    auto it = perks.find(tower);
    return it == perks.end() ? emptyPerkCopy() : it->second;
}

// Composes the texts of each synergy, keyed by its ID. A tower type without a definition is left
// out of the partners together with its separator, so two known types out of three read as "A +
// B".
std::unordered_map<std::string, towerInfoSynergyText, data::IDHash, data::IDEqual> buildTowerInfoSynergyTextCache() {
    std::unordered_map<std::string, towerInfoSynergyText, data::IDHash, data::IDEqual> out;
    for (const data::SynergyDef* def : data::SynergyDefs()) {
        if (def == nullptr) continue;
        towerInfoSynergyText t;
        for (const auto& type : def->TowerTypes) {
            const data::TowerDef* td = data::GetTower(type);
            if (td == nullptr) continue;
            if (!t.partners.empty()) t.partners += " + ";
            t.partners += td->Name;
        }
        const std::string plus = data::SynergyPlusEffectLine(def->ID);
        if (!plus.empty()) t.plus = "+ " + plus;
        t.effects = data::SynergyEffectLines(*def);
        t.radius = hw::Sprintf("Radius: %.0fpx", def->Radius);
        out[def->ID] = std::move(t);
    }
    return out;
}

// Each defined tower gets an entry, even one without a level 3 or level 4 perk; that entry keeps
// the record's default texts for what is not set here.
std::unordered_map<std::string, towerInfoPerkCopy, data::IDHash, data::IDEqual> buildTowerInfoPerkCopyCache() {
    std::unordered_map<std::string, towerInfoPerkCopy, data::IDHash, data::IDEqual> out;
    const auto& l3 = data::XPPerks();
    const auto& l4 = data::XPLevel4Perks();
    for (const auto& [id, def] : data::TowerDefs()) {
        towerInfoPerkCopy c;
        if (auto it = l3.find(id); it != l3.end()) {
            c.level3Title = "LV.3 " + it->second.Name;
            c.level3Description = it->second.Description;
            c.cardLevel3Title = it->second.Name;
            // The stat figures in the card texts are literals, so they do not follow a change to
            // the bonuses a tower is given.
            c.cardLevel3Desc = "+25% damage, +10% range. " + it->second.Description;
        }
        if (auto it = l4.find(id); it != l4.end()) {
            c.level4Title = "LV.4 " + it->second.Name;
            c.level4Description = it->second.Description;
            c.cardLevel4Title = it->second.Name;
            c.cardLevel4Desc = "+40% damage, +15% range. " + it->second.Description;
            // The level 5 card takes its name and description from the level 4 perk and differs in
            // the stat figures in front.
            c.cardLevel5Title = it->second.Name;
            c.cardLevel5Desc = "+60% damage, +25% range, +10% fire rate. " + it->second.Description;
        }
        const data::HeroDef* hero = def != nullptr && def->IsHero ? data::GetHero(id) : nullptr;
        if (hero != nullptr) {
            const std::array<const std::string*, 4> texts{&hero->Level5Perk, &hero->Level10Perk, &hero->Level15Perk,
                                                          &hero->Level20Perk};
            for (size_t i = 0; i < 4; ++i) {
                const auto [title, text] = splitHeroPerkText(*texts[i]);
                // The index gives the level: 0, 1, 2 and 3 stand for 5, 10, 15 and 20.
                // heroPerkTooltipRows and heroXPPerkCardForTower count the same way, so the order
                // of texts matters.
                c.heroTitles[i] = hw::Sprintf("LV.%d %s", int64_t(5 * (i + 1)), title);
                c.heroDescriptions[i] = text;
                c.heroCardTitles[i] = title;
                c.heroCardDescs[i] = text;
            }
            c.heroLockedTitle = "NO ACTIVE HERO PERKS";
            const auto [title, text] = splitHeroPerkText(hero->Level5Perk);
            // With no title to the first perk the locked description stays as it is by default,
            // and heroPerkTooltipRows shows the locked row only if that text is not empty.
            if (!title.empty()) {
                c.heroLockedDesc = text.empty() ? std::string("Unlocks at hero LV.5.")
                                                : "Unlocks at hero LV.5: " + std::string(text);
            }
        }
        out[id] = std::move(c);
    }
    return out;
}

// Splits at the first spaced dash, looking for the long one through the whole text before trying
// the hyphen. The spaces are part of the separator, so "Multi-shot - Fires twice" gives
// "Multi-shot" and "Fires twice". Without a separator the whole text is the title. Both parts are
// views into the argument, which must outlive them.
std::pair<std::string_view, std::string_view> splitHeroPerkText(std::string_view text) {
    for (std::string_view sep : {std::string_view(" \u2014 "), std::string_view(" - ")}) {
        const auto at = text.find(sep);
        if (at != std::string_view::npos) return {trim(text.substr(0, at)), trim(text.substr(at + sep.size()))};
    }
    return {trim(text), {}};
}

// The division drops the remainder, so a hero at level 12 gets 12 / 5 + 1 = 3, the colour of a
// tower's level 3. Heroes under 10 and towers under 3 share the last colour, and tier 5 is open
// upwards.
ui::RGBA perkLevelColor(int64_t level, bool hero) {
    const int64_t tier = hero ? level / 5 + 1 : level;  // hero 5, 10, 15, 20 read as tower 2, 3, 4, 5
    if (tier >= 5) return {255, 80, 220, 255};
    if (tier == 4) return {0, 220, 255, 255};
    if (tier == 3) return {255, 215, 0, 255};
    return {192, 192, 192, 255};
}

// Fills the card with the highest perk level the hero has reached. At level 17 the index is 2 and
// the card reads level 15; at level 3 the index is 0, and the level 5 perk is shown in grey as the
// next one.
bool heroXPPerkCardForTower(const towerInfoTextCaches& c, const Tower* t, towerXPPerkCard& out) {
    if (t == nullptr || t->Def == nullptr || data::GetHero(t->Def->ID) == nullptr) return false;
    const data::HeroDef* hero = data::GetHero(t->Def->ID);
    const int64_t h = t->HeroLevel <= 0 ? 1 : t->HeroLevel;
    static constexpr std::array<std::string_view, 4> badges{"ACTIVE LV.5", "ACTIVE LV.10", "ACTIVE LV.15",
                                                            "ACTIVE LV.20"};
    const std::array<const std::string*, 4> texts{&hero->Level5Perk, &hero->Level10Perk, &hero->Level15Perk,
                                                  &hero->Level20Perk};
    const size_t index = h >= 20 ? 3 : h >= 15 ? 2 : h >= 10 ? 1 : 0;
    // Tested before out is written, so a false return leaves the card untouched. There is no
    // falling back to the perk of a lower level.
    if (texts[index]->empty()) return false;
    const auto& copy = c.perkCopy(t->Def->ID);
    out.level = int64_t(index + 1) * 5;
    out.title = copy.heroCardTitles[index];
    out.description = ui::FrameText(std::string_view(copy.heroCardDescs[index]));
    if (h < 5) {
        out.badge = "NEXT LV.5", out.color = perkGrey, out.active = false;
    } else {
        out.badge = badges[index], out.color = perkLevelColor(out.level, true), out.active = true;
    }
    return true;
}

// Returns false, with out unchanged, for a tower without a definition or a hero without a card. A
// regular tower always gets one: at level 1 it shows the level 2 bonus as still to come.
bool towerXPPerkCardForTower(const towerInfoTextCaches& c, const Tower* t, towerXPPerkCard& out) {
    if (t == nullptr || t->Def == nullptr) return false;
    if (heroType(t)) return heroXPPerkCardForTower(c, t, out);
    const auto& copy = c.perkCopy(t->Def->ID);
    const int64_t n = t->XPLevel <= 0 ? 1 : t->XPLevel;
    auto set = [&](int64_t level, std::string_view badge, std::string_view title, std::string_view desc) {
        out.level = level, out.badge = badge, out.title = title;
        out.description = ui::FrameText(desc);
        out.color = perkLevelColor(level, false), out.active = true;
    };
    if (n >= 5) set(5, "ACTIVE LV.5", copy.cardLevel5Title, copy.cardLevel5Desc);
    else if (n == 4) set(4, "ACTIVE LV.4", copy.cardLevel4Title, copy.cardLevel4Desc);
    else if (n == 3) set(3, "ACTIVE LV.3", copy.cardLevel3Title, copy.cardLevel3Desc);
    else if (n == 2) set(2, "ACTIVE LV.2", "Stat Uplink", "+12% damage.");
    else {
        set(2, "NEXT LV.2", "Stat Uplink", "+12% damage.");
        // Has to follow set, which marks the card active and gives it the colour of its level.
        out.color = perkGrey, out.active = false;
    }
    return true;
}

// Appends as much of piece as still fits in towerInfoLabelBytes; a full buffer is left alone.
void appendBounded(std::string& buf, std::string_view piece) {
    if (buf.size() >= towerInfoLabelBytes) return;
    size_t room = towerInfoLabelBytes - buf.size();
    if (piece.size() > room) {
        // Never end inside a character: back off continuation bytes.
        while (room > 0 && (static_cast<unsigned char>(piece[room]) & 0xC0) == 0x80) --room;
        piece = piece.substr(0, room);
    }
    buf.append(piece);
}

// Appends the description and, in endless play past the last regular level, the growth so far.
// With 12 and 5 per cent it ends in " Endless growth: +12% damage, +5% range."; a part that is not
// above 0 is left out, and with neither the sentence is too.
void appendEndlessPerkDescription(std::string& buf, const Tower* t, std::string_view description) {
    appendBounded(buf, description);
    if (t == nullptr || !t->IsEndlessMode || t->XPPseudoLevel <= 0) return;
    const auto dmg = multiplierPercent(t->XPEndlessBonusMult);
    const auto rng = multiplierPercent(t->XPEndlessRangeMult);
    if (dmg <= 0 && rng <= 0) return;
    appendBounded(buf, " Endless growth: ");
    if (dmg > 0) {
        appendBounded(buf, "+");
        appendBoundedInt(buf, dmg);
        appendBounded(buf, "% damage");
        if (rng > 0) appendBounded(buf, ", ");
    }
    if (rng > 0) {
        appendBounded(buf, "+");
        appendBoundedInt(buf, rng);
        appendBounded(buf, "% range");
    }
    appendBounded(buf, ".");
}

// A synergy record holds its towers as a range in one shared arena, and a range that does not lie
// wholly inside gives an empty span. With first 4 and count 3 the arena needs at least 7 entries.
// The span points into the arena, so it must not be kept across a change to it.
std::span<Tower* const> synergyTowers(const World& w, const activeSynergy& a) {
    const auto& arena = w.towerSide.synergy.arena;
    if (a.first < 0 || a.count <= 0 || size_t(a.first + a.count) > arena.size()) return {};
    return std::span<Tower* const>(arena.data() + a.first, size_t(a.count));
}

bool synergyHasTower(const World& w, const activeSynergy& a, const Tower* t) {
    const auto ts = synergyTowers(w, a);
    return std::find(ts.begin(), ts.end(), t) != ts.end();
}

// Appends the synergy's name and, in brackets, the towers it links t with. t itself is skipped by
// pointer, so another tower of the same type is still named. buf is not cleared first.
void appendTowerSynergyChipLabel(std::string& buf, const World& w, const activeSynergy* entry, const Tower* t) {
    if (entry == nullptr || entry->Def == nullptr) return;
    appendBounded(buf, entry->Def->Name);
    appendBounded(buf, " (");
    bool first = true;
    for (const Tower* o : synergyTowers(w, *entry)) {
        if (o == nullptr || o == t || o->Def == nullptr) continue;
        if (!first) appendBounded(buf, " + ");
        appendBounded(buf, o->Def->Name);
        first = false;
    }
    appendBounded(buf, ")");
}

void towerInfoTooltipState::clear() {
    kind = towerInfoNone;
    synergyID.clear();
    corruptID = 0;
    towerID = 0;
    anchorX = anchorY = anchorW = anchorH = 0;
    sticky = false;
    labelBuf.clear();
    perkRows = {};
    perkHeights = {};
}

// synergyID and corruptID are written only for their own kind and otherwise keep what an earlier
// hover left, so kind has to be read before either. Hovering also ends the sticky state.
void towerInfoTooltipState::hover(towerInfoKind k, uint32_t tower, const UIRect& anchor, std::string_view synergy,
                                  int64_t corrupt) {
    kind = k;
    towerID = tower;
    anchorX = anchor.X, anchorY = anchor.Y, anchorW = anchor.W, anchorH = anchor.H;
    if (k == towerInfoSynergy) synergyID.assign(synergy);
    if (k == towerInfoCorruption) corruptID = corrupt;
    sticky = false;
}

// t and its Def must not be null, which towerPerkTooltipRows sees to. At most two of the four rows
// are used: the stat bonus of the level reached, then the perk that goes with it.
size_t regularTowerPerkTooltipRows(const towerInfoTextCaches& c, const Tower* t,
                                   std::span<towerPerkTooltipRow, 4> rows, std::string& buf) {
    const auto& copy = c.perkCopy(t->Def->ID);
    const int64_t n = t->XPLevel <= 0 ? 1 : t->XPLevel;
    size_t k = 0;
    auto row = [&](std::string_view title, std::string_view desc, int64_t level) {
        rows[k++] = {title, ui::FrameText(desc), perkLevelColor(level, false), true};
    };
    if (n <= 1) {
        rows[k++] = {"NO ACTIVE PERKS", ui::FrameText(std::string_view("Next unlock at LV.2: Stat Uplink grants +12% damage.")),
                     perkGrey, false};
    } else if (n == 2) {
        row(copy.level2Title, copy.level2Description, 2);
    } else if (n == 3) {
        row(copy.level3StatTitle, copy.level3StatDesc, 3);
        if (!copy.level3Title.empty()) row(copy.level3Title, copy.level3Description, 3);
    } else if (n == 4) {
        row(copy.level4StatTitle, copy.level4StatDesc, 4);
        if (!copy.level4Title.empty()) row(copy.level4Title, copy.level4Description, 4);
    } else {
        row(copy.level5Title, copy.level5Description, 5);
        if (t->IsEndlessMode && t->XPPseudoLevel > 0) {
            // Cleared first, since the text is appended. Row 0 is the level 5 row added just
            // above, and only its description is replaced.
            buf.clear();
            appendEndlessPerkDescription(buf, t, copy.level5Description);
            rows[0].Description = ui::FrameString(buf);
        }
        // The level 4 perk is still listed at level 5, in its own level's colour.
        if (data::XPLevel4Perks().contains(t->Def->ID)) row(copy.level4Title, copy.level4Description, 4);
    }
    return k;
}

// Gives one row for each perk level reached, so a hero at 12 gets those of levels 5 and 10. The
// locked row stands in only when none was added, which keeps k within the four rows.
size_t heroPerkTooltipRows(const towerInfoTextCaches& c, const Tower* t, std::span<towerPerkTooltipRow, 4> rows) {
    if (data::GetHero(t->Def->ID) == nullptr) return 0;
    const auto& copy = c.perkCopy(t->Def->ID);
    const int64_t h = t->HeroLevel <= 0 ? 1 : t->HeroLevel;
    size_t k = 0;
    for (size_t i = 0; i < 4; ++i) {
        const int64_t level = int64_t(i + 1) * 5;
        if (copy.heroTitles[i].empty() || h < level) continue;
        rows[k++] = {copy.heroTitles[i], ui::FrameText(std::string_view(copy.heroDescriptions[i])),
                     perkLevelColor(level, true), true};
    }
    if (k == 0 && !copy.heroLockedDesc.empty()) {
        rows[k++] = {copy.heroLockedTitle, ui::FrameText(std::string_view(copy.heroLockedDesc)), perkGrey, false};
    }
    return k;
}

size_t towerPerkTooltipRows(const towerInfoTextCaches& c, const Tower* t, std::span<towerPerkTooltipRow, 4> rows,
                            std::string& buf) {
    if (t == nullptr || t->Def == nullptr) return 0;
    return heroType(t) ? heroPerkTooltipRows(c, t, rows) : regularTowerPerkTooltipRows(c, t, rows, buf);
}

// On desktop the tooltip goes above its anchor, or below when the top edge is too near: an anchor
// at 100 and a height of 120 give y = -26, so it moves under the anchor. On touch screens it
// stands to the left, centred on the anchor's height, and keeps clear of the insets.
std::pair<double, double> placeTowerInfoTooltip(const hudMetrics& m, const towerInfoTooltipState& s, double w,
                                                double h) {
    const bool touch = m.screenClass != game::ScreenClassDesktop;
    const double left = touch ? m.insetLeft + 6 : 6, top = touch ? m.insetTop + 6 : 6;
    const double right = touch ? m.screenW - m.insetRight : m.screenW;
    const double bottom = touch ? m.screenH - m.insetBottom : m.screenH;
    double x, y;
    if (!touch) {
        x = s.anchorX;
        y = s.anchorY - h - 6;
        if (y < top) y = s.anchorY + s.anchorH + 6;
    } else {
        x = s.anchorX - w - 6;
        y = s.anchorY + s.anchorH / 2 - h / 2;
    }
    // The right and bottom limits come before the left and top ones, so a tooltip too large for
    // the screen keeps its upper left corner in view.
    if (x + w > right - 6) x = right - w - 6;
    x = std::max(x, left);
    if (y + h > bottom - 6) y = bottom - h - 6;
    y = std::max(y, top);
    return {x, y};
}

// The captions and the perk card's lines grow with the UI scale from what
// they read at 100 %; the card deepens by the lines its grown description
// takes.
double chipCaptionGrowth() { return ui::ReadableBaseGrowth(10); }

double perkDescriptionSize(bool phone) { return ui::ReadableBaseSize((phone ? 10 : 11) - 2); }

// At 100 % or less the count is fixed and nothing is measured. Above that the wrapped lines are
// counted, within two of the least: 2 to 4 on a larger screen, 3 to 5 on a phone. A longer
// description therefore does not deepen the card any further.
int perkDescriptionLines(bool phone, std::string_view description, double width) {
    const int least = phone ? 3 : 2;
    if (ui::UIScalePercent() <= 100) return least;
    int n = 0;
    walkWrappedText(description, 0, [&](std::string_view, int, bool) { ++n; }, width - 16, perkDescriptionSize(phone));
    return std::clamp(n, least, least + 2);
}

int perkDescriptionLines(const towerInfoTextCaches& c, const Tower& t, bool phone, double width) {
    towerXPPerkCard card;
    return towerXPPerkCardForTower(c, &t, card) ? perkDescriptionLines(phone, card.description, width) : 0;
}

// Adds the growth of one body line, the growth of each description line, and the full height of
// the lines beyond the least. Off a phone, 4 lines are 2 more than the least and add 2 * 1.2 * 9 =
// 21.6 for those.
double perkCardGrowth(bool phone, int lines) {
    const double body = phone ? 10 : 11, description = body - 2;
    const int least = phone ? 3 : 2;
    return ui::ReadableBaseGrowth(body) + lines * ui::ReadableBaseGrowth(description) +
           std::max(0, lines - least) * 1.2 * description;
}

namespace {

// The chip label's width at the size, measured piece by piece as it is built,
// so that no label is put together to lay the column out.
double synergyChipLabelWidth(const World& w, const activeSynergy& a, const Tower* t, double size) {
    // Skips the same towers as appendTowerSynergyChipLabel and counts the same separators. The two
    // must stay in step, or a chip's height no longer suits its label.
    if (a.Def == nullptr) return 0;
    auto width = [&](std::string_view piece) { return ui::MeasureText(piece, size).first; };
    double sum = width(a.Def->Name) + width(" (") + width(")");
    bool first = true;
    for (const Tower* o : synergyTowers(w, a)) {
        if (o == nullptr || o == t || o->Def == nullptr) continue;
        if (!first) sum += width(" + ");
        sum += width(o->Def->Name);
        first = false;
    }
    return sum;
}

}  // namespace

// A chip is 22 high, and one text line higher when its grown label is wider than the chip has room
// for. Without text growth the label is not measured at all.
double synergyChipHeight(const World& w, const activeSynergy& a, const Tower& t, double width) {
    if (!(ui::TextGrowth(10) > 0)) return 22;
    if (synergyChipLabelWidth(w, a, &t, 10) <= chipLabelWidth(width)) return 22;
    return 22 + ui::TextHeight(10);
}

// Adds up the parts that are shown. With no growth and no second label lines, a card and two
// synergies take 82 + 14 + 2 * 26 = 148, and a corruption chip brings that to 188. Its 40 is a
// caption of 14, a chip of 22 and a gap of 4.
double measureChipsHeight(const towerInfoTextCaches& c, const World& w, const Tower& t, double width) {
    const double g = chipCaptionGrowth();
    const bool phone = currentHUDMetrics().phone();
    towerXPPerkCard card;
    double h = towerXPPerkCardForTower(c, &t, card)
                   ? 82 + g + perkCardGrowth(phone, perkDescriptionLines(phone, card.description, width))
                   : 0;
    int64_t n = 0;
    double rows = 0;
    for (const auto& a : w.towerSide.synergy.records) {
        if (a.Def == nullptr || !synergyHasTower(w, a, &t)) continue;
        ++n;
        rows += synergyChipHeight(w, a, t, width) + 4;
    }
    if (n > 0) h += 14 + g + rows;
    if (corruptionChipShown(int64_t(t.CorruptionEffect))) h += 40 + g;
    return h;
}

// Walks the column down from y and returns the first chip under the point, or an empty target. y
// moves on only past parts that are shown, just as measureChipsHeight counts them.
towerInfoTarget infoChipUnderPointInLayout(const towerInfoTextCaches& c, const World& w, const Tower& t, double px,
                                           double py, double x, double y, double width, double bt, double bb) {
    const bool across = x <= px && px <= x + width;
    // The point may lie on a chip's edge, but the chip must overlap the band from bt to bb by more
    // than an edge, so one scrolled wholly out of it cannot be hit.
    auto hit = [&](double top, double h) { return across && top <= py && py <= top + h && top + h > bt && top < bb; };
    const double g = chipCaptionGrowth();
    towerXPPerkCard card;
    if (towerXPPerkCardForTower(c, &t, card)) {
        const bool phone = currentHUDMetrics().phone();
        const double k = perkCardGrowth(phone, perkDescriptionLines(phone, card.description, width));
        // The caption above the card answers to the pointer too, while the anchor returned is the
        // card alone: 14 + g of caption and 64 + k of card make up the 78 + g + k tested.
        if (hit(y, 78 + g + k)) return {towerInfoPerks, {}, 0, {x, y + 14 + g, width, 64 + k}};
        y += 82 + g + k;
    }
    bool any = false;
    for (const auto& a : w.towerSide.synergy.records) {
        if (a.Def == nullptr || !synergyHasTower(w, a, &t)) continue;
        // The caption's height is added once, before the first chip that belongs to this tower, so
        // a tower without synergies leaves no gap.
        if (!any) y += 14 + g, any = true;
        const double ch = synergyChipHeight(w, a, t, width);
        if (hit(y, ch)) return {towerInfoSynergy, a.Def->ID, 0, {x, y, width, ch}};
        y += ch + 4;
    }
    if (corruptionChipShown(int64_t(t.CorruptionEffect)) && hit(y + 14 + g, 22)) {
        return {towerInfoCorruption, {}, int64_t(t.CorruptionEffect), {x, y + 14 + g, width, 22}};
    }
    return {};
}

}  // namespace hw::gameplay::hud
