/*
 * Turns the state of a rogue run into ready-made labels, then measures and draws them as one
 * scrolling panel. refreshInventoryPresentation fills the cache first; the measuring and drawing
 * functions read that cache and also take the run itself, so both must describe the same run. The
 * height helpers near the top serve two callers: inventoryContentHeight, which sets how far the
 * list can scroll, and drawInventory, which steps down the panel by the same amounts. The cache
 * keeps pointers into the run's skill lists, so it has to be refreshed after the run changes and
 * must not be used once the run is gone.
 */
#include "internal/render/roguescreens/inventory.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <array>
#include <string_view>

#include "internal/core/format.hpp"
#include "internal/data/skills.hpp"
#include "internal/render/roguescreens/map.hpp"
#include "internal/render/roguescreens/painters.hpp"
#include "internal/draw/primitives.hpp"
#include "internal/ui/crisp.hpp"
#include "internal/ui/prompts/prompts.hpp"
#include "internal/ui/surface.hpp"
#include "internal/ui/layout_check.hpp"
#include "internal/ui/text.hpp"
#include "internal/ui/text_growth.hpp"
#include "internal/ui/vave.hpp"

namespace hw::roguescreens {

namespace {

constexpr double screenW = roguescreens::referenceW, screenH = roguescreens::referenceH;
constexpr std::string_view bullet = "   \xE2\x80\xA2   ";
constexpr RGBA halfWhite{127, 127, 127, 255};

// Works byte by byte. The cast to unsigned char matters because std::toupper is undefined for
// negative values other than EOF, which a plain char can hold for bytes above 127.
std::string upper(std::string_view s) {
    std::string out(s);
    for (char& ch : out) ch = char(std::toupper(static_cast<unsigned char>(ch)));
    return out;
}

// The names are indexed by the enum's numeric value, so their order must follow the enum's. A
// value outside 0 to 4 reads "CARD" instead of indexing past the table.
std::string_view cardRarityName(rogue::CardRarity r) {
    static constexpr std::string_view names[] = {"COMMON", "UNCOMMON", "RARE", "LEGENDARY", "ARTIFACT"};
    const auto i = int64_t(r);
    return i >= 0 && i < 5 ? names[i] : "CARD";
}

std::string_view relicTierName(rogue::RelicTier t) {
    static constexpr std::string_view names[] = {"COMMON", "RARE", "LEGENDARY", "ARTIFACT"};
    const auto i = int64_t(t);
    return i >= 0 && i < 4 ? names[i] : "UNKNOWN";
}

// Type 4 is the one the hotkey assignment in refreshInventoryPresentation also tests for, so the
// two must agree. An unlisted type gives an empty name, which the ability card then shows as "[]".
std::string_view abilityTypeName(int64_t t) {
    switch (t) {
        case 1: return "DA CAPO";
        case 2: return "DISSONANCE";
        case 3: return "FORTISSIMO";
        case 4: return "REPRISE";
        case 5: return "FERMATA";
        case 6: return "SFORZANDO";
        default: return "";
    }
}

// The whole part of a percentage, truncated toward zero as the inventory
// shows it (1.2 reads 19: the product lands just below 20); 0 for a value
// that is not a number, held to ±1,000,000.
int64_t truncatedPercent(double p) {
    // NaN is the one value unequal to itself. It has to be caught before the cast, since
    // std::clamp does not remove it and converting it to an integer is undefined.
    if (!(p == p)) return 0;
    return int64_t(std::clamp(p, -1e6, 1e6));
}

// "+25% Damage".
std::string percentLabel(double mult, std::string_view what) {
    // The format prints the sign for gains as well as losses: 1.25 gives "+25% Damage" and 0.5
    // gives "-50% Damage".
    return Sprintf("%+d%% ", static_cast<long long>(truncatedPercent((mult - 1) * 100))) + std::string(what);
}


// The fixed steps inside a card at 100 %, widened by a larger UI scale as its text is.
double uiGrowth() { return std::max(1.0, double(ui::UIScalePercent()) / 100); }

// A memory card's title size, and where its text starts: at 100 % the fixed
// 30; a larger UI scale moves the text below the title's own height.
double storyTitleSize(const inventoryStoryPresentation& s, double w) {
    // The 30 is three gaps of 10: left of the title, between title and episode label, and right of
    // the label. The label is measured at 14, the size drawInventory draws it at, so a different
    // label size there must be changed here too.
    return ui::FitUIFontSize(s.beat.Title, w - 30 - ui::MeasureText(s.episodeLabel, 14).first, 18, 8);
}
// Measured from the card's top edge. It uses the fitted title size, not the full 18, so a title
// shrunk to fit takes up less height. Both storyCardHeight and the drawing of the description rely
// on it.
double storyTextTop(const inventoryStoryPresentation& s, double w) {
    return std::max(30.0, 8 + ui::TextHeight(storyTitleSize(s, w)));
}
// The deck's tag summary broken into lines at its separators, each line
// measured whole, so no line runs past the width at any UI scale. The lines
// are views into the summary, as many as the summary's six tags; a line ends
// at its last tag, the separator between lines left out, since a "/" at a
// line's end reads as a stray mark.
struct deckSummaryLayout {
    std::array<std::string_view, 6> lines{};
    size_t count = 0;
};
// lineStart marks where the current line begins and segStart the tag being tried. If three tags
// are given and two fit the width, "A x1   /   B x2   /   C x3" becomes "A x1   /   B x2" and "C
// x3". The views stay valid only as long as the text behind summary does.
deckSummaryLayout deckSummaryLines(std::string_view summary, double w, double size) {
    constexpr std::string_view sep = "   /   ";
    deckSummaryLayout out;
    size_t lineStart = 0, segStart = 0;
    while (segStart < summary.size() && out.count < out.lines.size()) {
        const size_t at = summary.find(sep, segStart);
        const size_t segEnd = at == std::string_view::npos ? summary.size() : at;
        const bool startsLine = segStart == lineStart;
        // The first tag of a line is accepted without measuring, however wide it is. Without that
        // exception a tag wider than w would be retried for ever, as the branch below goes back to
        // the same tag.
        if (!startsLine && ui::MeasureText(summary.substr(lineStart, segEnd - lineStart), size).first > w) {
            // segStart is already past the separator, so its length is taken off again. With "A
            // x1" first, the next tag starts at 11, and 11 - 7 - 0 leaves the 4 characters of the
            // first tag.
            out.lines[out.count++] = summary.substr(lineStart, segStart - sep.size() - lineStart);
            lineStart = segStart;
            continue;
        }
        segStart = at == std::string_view::npos ? summary.size() : at + sep.size();
    }
    // The loop stores a line when the next tag overflows it, so the last line is still pending
    // here. An empty summary never gets this far and yields no lines.
    if (lineStart < summary.size() && out.count < out.lines.size()) out.lines[out.count++] = summary.substr(lineStart);
    return out;
}
// Steps by ui::TextHeight per line, as drawInventory does when it draws them. The width and size
// passed in must be the ones used for drawing, or the two can break the lines differently.
double deckSummaryHeight(std::string_view summary, double w, double size) {
    return double(deckSummaryLines(summary, w, size).count) * ui::TextHeight(size);
}

// The 18 is the room below the description. With the text starting at 30, a description 40 high
// gives 30 + 18 + 40 = 88, while one of 22 or less stays at the minimum of 70. The wrap width w -
// 20 and size 15 are the same as in the drawing.
double storyCardHeight(const inventoryStoryPresentation& s, double w) {
    return std::max(70.0, storyTextTop(s, w) + 18 + ui::MeasureUITextWrapped(s.beat.Desc, w - 20, 15));
}

// An ability card's hotkey stands its own line above the card's foot: 18 at
// 100 %, more where a small window's floor draws it taller.
double abilityHotkeyRise() { return std::max(18 * uiGrowth(), ui::TextHeight(15)); }
// At 100 % the 56 covers 30 above the description, 18 for the hotkey line and 8 to spare, so a
// description 40 high gives 96. The term grown adds what the hotkey line needs beyond its scaled
// 18; without it the description could run into the hotkey.
double abilityCardHeight(const inventoryAbilityPresentation& a, double w) {
    const double k = uiGrowth();
    const double grown = abilityHotkeyRise() - 18 * k;
    return std::max(80.0 * k, 56 * k + grown + ui::MeasureUITextWrapped(a.ability.Description, w - 20, 15));
}
// A null relic is measured as having an empty description, which gives the minimum of 112.
double relicCardHeight(const rogue::Relic* r, double w) {
    return std::max(112.0, 96 + ui::MeasureUITextWrapped(r ? r->Description : "", w - 54, 15));
}

// Counts the rows that drawInventory's pill loop will fill, using the same padding of 10 and
// spacing of 5, so the wrapping rule must be changed in both. With avail 100 and pills 40, 40 and
// 30 wide, the first two use 85; the third would reach 120 and opens a second row. Ids without a
// skill definition take no room, and a list with none known gives 0.
int inventorySkillPillRows(const std::vector<std::string>* skills, int maxRows, double avail, double size) {
    int rows = 0;
    double used = 0;
    if (skills == nullptr) return 0;
    for (const std::string& id : *skills) {
        const data::SkillDef* k = data::GetSkillDef(id);
        if (k == nullptr) continue;
        const double pw = ui::MeasureText(k->Name, size).first + 10;
        rows = std::max(rows, 1);
        // The test on used keeps a pill wider than the whole row on the row it starts, so it does
        // not leave an empty row before it.
        if (used > 0 && used + 5 + pw > avail) {
            rows += 1;
            if (rows > maxRows) return maxRows;
            used = 0;
        }
        used = (used > 0 ? used + 5 : used) + pw;
    }
    return rows;
}

// Positions are offsets from the top left of the tower card's surface, not screen coordinates.
// Measuring and drawing take them from the same place, so the card's height fits what is put on
// it.
struct towerMetrics {
    double height, textX, nameY, statsY, pillsY, pillHeight, rowGap, pillSize, nameSize, statsSize;
    int maxRows;
};

// Stacks name, stats line and pills downward, each offset built from the measured height of the
// text before it, so larger text pushes the rest down instead of overlapping it.
towerMetrics towerCardMetrics(const std::vector<std::string>* skills, double w, double s, ScreenClass cls) {
    towerMetrics k{};
    k.textX = 40, k.nameY = 8, k.nameSize = s, k.statsSize = std::max(8.0, s - 3), k.pillSize = std::max(8.0, s - 4);
    k.statsY = 8 + ui::TextHeight(s) + 5;
    k.pillsY = k.statsY + ui::TextHeight(k.statsSize) + 7;
    // A pill deepens by what a small window's floor grows its name past the scale.
    k.pillHeight = inventoryPillHeight(cls) + std::max(0.0, ui::TextHeight(k.pillSize) - 1.2 * k.pillSize * uiGrowth());
    k.rowGap = 2;
    // A pill opens at most one new row, so a limit equal to the number of skills leaves room for
    // all of them even at one pill per row.
    k.maxRows = std::max(2, skills ? int(skills->size()) : 0);
    const int rows = inventorySkillPillRows(skills, k.maxRows, w - k.textX - 10, k.pillSize);
    // Gaps lie only between rows: two rows of 16 with a gap of 2 take 34 below pillsY. Without
    // pills the card ends at the stats line and the 7 above the pills is not counted.
    const double bottom = rows < 1 ? k.statsY + ui::TextHeight(k.statsSize)
                                   : k.pillsY + rows * k.pillHeight + (rows - 1) * k.rowGap;
    const double least = cls == ScreenClass::Tablet ? 64 : cls == ScreenClass::Phone ? 78 : 55;
    k.height = std::max(bottom + 8, least);
    return k;
}

// Callers place the card's content from the returned rectangle's origin, not from the x and y they
// passed in.
ui::SurfaceRect cardSurface(drovik::Image* dst, RGBA accent, RGBA face, double x, double y, double w, double h,
                            bool hovered, bool leftHeld, double time) {
    ui::SurfaceStyle st;
    st.Accent = accent;
    st.Fill = face;
    st.Elevation = ui::SurfaceRaised;
    st.AccentSide = ui::AccentLeft;
    st.Depth = 4;
    st.State = rogueControlSurfaceState(true, false, hovered, leftHeld);
    st.Time = time;
    return ui::DrawSurface(dst, x, y, w, h, st);
}

// Darkens a colour for a card's face by dividing its channels, so 200 with n = 8 becomes 25,
// fractions dropped. Alpha is set separately and n must not be zero.
RGBA faceOf(RGBA c, int n, uint8_t a) { return {uint8_t(c.R / n), uint8_t(c.G / n), uint8_t(c.B / n), a}; }

// The step past a section's empty line: 25 at 100 %, deeper by what a larger
// scale grows the line, so the next heading keeps its room below it.
double emptyLineStep() { return 25 + ui::TextGrowth(16); }

}  // namespace

// Upper-cases each tag and adds its count, as in "ECHO x2". Tags past the sixth are left out. The
// limit goes with the six line slots in deckSummaryLayout and the separator with the one
// deckSummaryLines searches for, so change them together.
std::string inventoryDeckTagSummary(const std::vector<rogue::BuildTagStatus>& tags) {
    std::string out;
    for (size_t i = 0; i < tags.size() && i < 6; ++i) {
        if (i > 0) out += "   /   ";
        out += upper(tags[i].Tag) + " x" + std::to_string(tags[i].Count);
    }
    return out;
}

// The cache is marked not ready first and ready again only at the end, so a half-filled one is not
// taken for complete. Ids that no longer resolve are skipped before the capacity check and use no
// slot; once an array is full, its remaining entries are dropped.
void refreshInventoryPresentation(inventoryPresentationCache& c, const rogue::RunState* run, uint64_t runSerial,
                                  int64_t storyStep, int64_t storyWins, const ariaAbilityKeys& keys) {
    c.ready = false;
    c.arch = nullptr;
    // Setting the counts to zero is what empties the arrays. Old entries stay in place beyond the
    // counts, so readers must stop at the count and not at the array's size.
    c.storyCount = c.cardCount = c.abilityCount = c.towerCount = c.relicCount = c.modifierCount = 0;
    c.storyProgress.clear(), c.nextUnlock.clear(), c.storyFitLabel.clear(), c.deckTagSummary.clear();
    c.livesText.clear(), c.creditsText.clear(), c.scoreText.clear(), c.statsLine.clear();
    c.runSerial = run ? runSerial : 0;
    // No run is a valid, finished result: the cache is ready but arch stays null, which
    // inventoryContentHeight answers with 0 and drawInventory by drawing nothing.
    if (run == nullptr) {
        c.ready = true;
        return;
    }
    const rogue::Archetype& arch = rogue::GetArchetype(run->Archetype);
    c.arch = &arch;
    c.storyStep = storyStep, c.storyWins = storyWins;
    // Only the number shown is held to 0 to 13: a step of 15 reads "Recovered 13 / 13", while the
    // calls below still receive the step as given.
    c.storyProgress = "Recovered " + std::to_string(std::clamp<int64_t>(storyStep, 0, 13)) + " / 13";
    c.nextUnlock = rogue::events::RogueStoryNextUnlockText(storyStep, storyWins);
    // This joined text is for measuring, not for display. drawInventory fits it to one line and
    // draws its two halves at the resulting size, one at each end.
    c.storyFitLabel = c.storyProgress + "   " + c.nextUnlock;
    for (const auto& beat : rogue::events::RogueDiscoveredStoryBeats(run->Archetype, storyStep)) {
        if (c.storyCount >= c.stories.size()) break;
        inventoryStoryPresentation& s = c.stories[c.storyCount++];
        s.beat = beat;
        // Steps count from zero, so the beat with step 0 is shown as "MEMORY 1".
        s.episodeLabel = "MEMORY " + std::to_string(beat.Step + 1);
        s.tooltipID = "story:" + beat.EventID;
        s.tooltipFooter = s.episodeLabel + std::string(bullet) + std::string(arch.Name);
    }
    c.deckTagSummary = inventoryDeckTagSummary(rogue::BuildTagsForRun(run));
    for (const std::string& id : run->Cards) {
        const rogue::RogueCard* card = rogue::FindCard(id);
        if (card == nullptr) continue;
        if (c.cardCount >= c.cards.size()) break;
        inventoryCardPresentation& p = c.cards[c.cardCount++];
        p.card = card;
        p.typeLabel = upper(rogue::GetArchetype(card->Archetype).Name) + " DECK";
        // The tags are appended below and the slot may still hold text from an earlier refresh, so
        // it has to be emptied first.
        p.tagsText.clear();
        for (size_t i = 0; i < card->Tags.size(); ++i) p.tagsText += (i ? " / " : "") + upper(card->Tags[i]);
        p.tooltipID = "card:" + std::string(card->ID);
        p.tooltipFooter = std::string(cardRarityName(card->Rarity)) + std::string(bullet) + rogue::CardProvenance(card);
        if (!p.tagsText.empty()) p.tooltipFooter += std::string(bullet) + p.tagsText;
    }
    // The fight's slots skip the Reprise, so the keys do too, and they are the
    // bound ones: lettered by slot, the Reprise in slot 0 would leave the first
    // ability labelled W though Q fires it.
    size_t slot = 0;
    for (size_t j = 0; j < 4; ++j) {
        inventoryAbilityPresentation& a = c.abilities[c.abilityCount++];
        a.ability = arch.Abilities[j];
        a.typeLabel = "[" + std::string(abilityTypeName(a.ability.Type)) + "]";
        // slot moves on only for abilities other than the Reprise. With the Reprise at j = 0, it
        // takes keys.reprise and the ability at j = 1 takes keys.slots[0]. Once the bound keys run
        // out, "?" is shown.
        a.hotkey = a.ability.Type == 4 ? keys.reprise : slot < keys.slots.size() ? keys.slots[slot++] : "?";
        a.hotkeyLabel = "[" + a.hotkey + "]";
        a.tooltipID = "ability:" + std::to_string(j);
        a.tooltipFooter = a.typeLabel + "   Hotkey: " + a.hotkey;
    }
    for (const std::string& id : run->Towers) {
        const data::TowerDef* def = data::GetTower(id);
        if (def == nullptr) continue;
        if (c.towerCount >= c.towers.size()) break;
        inventoryTowerPresentation& t = c.towers[c.towerCount++];
        t.id = id;
        t.def = def;
        const auto it = run->Skills.find(id);
        // Points at the list inside the run instead of copying it. Null means the run holds no
        // entry for this tower, which the row count and the drawing both accept.
        t.skills = it != run->Skills.end() ? &it->second : nullptr;
        t.statsText = Sprintf("DMG:%.0f  RNG:%.0f  SPD:%.1f", def->Damage, def->Range, def->FireRate);
        t.tooltipID = "tower:" + id;
        t.tooltipBody = Sprintf("Damage %.0f\nRange %.0f\nFire Rate %.1f/s", def->Damage, def->Range, def->FireRate);
        if (!def->Description.empty()) t.tooltipBody = def->Description + "\n\n" + t.tooltipBody;
        if (t.skills != nullptr && !t.skills->empty()) {
            t.tooltipBody += "\n\nSkills:";
            for (const std::string& sid : *t.skills)
                if (const data::SkillDef* k = data::GetSkillDef(sid)) {
                    t.tooltipBody += "\n \xE2\x80\xA2 " + k->Name;
                    if (!k->Description.empty()) t.tooltipBody += " \xE2\x80\x94 " + k->Description;
                }
        }
    }
    for (const std::string& id : run->Relics) {
        const rogue::Relic* r = rogue::FindRelic(id);
        if (r == nullptr) continue;
        if (c.relicCount >= c.relics.size()) break;
        inventoryRelicPresentation& p = c.relics[c.relicCount++];
        p.relic = r;
        p.tooltipID = "relic:" + std::string(r->ID);
        p.tooltipBody = std::string(r->Description);
        if (rogue::RelicIsTransformative(r)) p.tooltipBody += "\n\nTransformative \xE2\x80\x94 changes how towers behave.";
        if (r->EventOnly) p.tooltipBody += "\n\nEvent relic \xE2\x80\x94 obtainable only from rogue events.";
        p.tooltipFooter = std::string(relicTierName(r->Tier));
        if (r->EventOnly) p.tooltipFooter += std::string(bullet) + "EVENT RELIC";
        if (r->ArchetypeLocked)
            p.tooltipFooter += std::string(bullet) + std::string(rogue::GetArchetype(r->ArchetypeRestriction).Name) + " only";
    }
    const rogue::EventMods& m = run->EventMods;
    // Labels beyond the array's capacity are dropped silently, so the order of the calls below
    // decides which ones stay.
    auto add = [&](std::string s) {
        if (c.modifierCount < c.modifierLabels.size()) c.modifierLabels[c.modifierCount++] = std::move(s);
    };
    if (m.DamageMult != 1) add(percentLabel(m.DamageMult, "Damage"));
    if (m.RangeMult != 1) add(percentLabel(m.RangeMult, "Range"));
    if (m.FireRateMult != 1) add(percentLabel(m.FireRateMult, "Fire Rate"));
    if (m.CooldownMult != 1) {
        // A lower multiplier is a gain here, so the difference is turned round. 0.75 gives g = 25
        // and "-25% Cooldowns"; 1.5 gives g = -50, negated for "+50% Cooldowns".
        const int64_t g = truncatedPercent((1 - m.CooldownMult) * 100);
        add(g >= 0 ? "-" + std::to_string(g) + "% Cooldowns" : "+" + std::to_string(-g) + "% Cooldowns");
    }
    if (m.ExtraReprise > 0) add("+" + std::to_string(m.ExtraReprise) + " Reprise Uses");
    if (m.BonusCurrency > 0) add("+" + std::to_string(m.BonusCurrency) + " Starting Credits");
    c.livesText = "Lives: " + std::to_string(run->Lives) + " / " + std::to_string(run->MaxLives);
    c.creditsText = "Credits: " + std::to_string(run->Currency);
    c.scoreText = "Score: " + std::to_string(run->Score);
    c.statsLine = Sprintf("Nodes: %d   Elites: %d   Bosses: %d", static_cast<long long>(run->NodesCompleted),
                          static_cast<long long>(run->ElitesDefeated), static_cast<long long>(run->BossesDefeated));
    c.ready = true;
}

// Centres the panel in the area left by the screen insets. On a desktop a usable width of 1000
// gives 700, and 1400 would give 980 but stops at 900; at least 12 stays free on each side where
// there is room. A usable height of 600 gives margins of 24, so the panel is 552 high.
screenRect inventoryPanelBounds(const inventoryScreen& s) {
    const double sw = std::max(0.0, screenW - s.left - s.right), sh = std::max(0.0, screenH - s.top - s.bottom);
    double pw = std::min((s.cls == ScreenClass::Tablet ? 0.8 : 0.7) * sw, 900.0);
    pw = std::min(pw, std::max(0.0, sw - 24));
    const double m = std::min(0.04 * sh, 30.0);
    return {s.left + (sw - pw) / 2, s.top + m, pw, std::max(0.0, sh - 2 * m)};
}

// Other than on a desktop, the list starts below the close button. With a touch size of 44 it
// starts at 62 and its viewport 12 higher at 50, just under the button's lower edge at 5 + 44 =
// 49. The empty panel passed in is harmless, as the button's height does not depend on it.
double inventoryContentStart(const inventoryScreen& s) {
    if (s.cls == ScreenClass::Desktop) return 20;
    return std::max(20.0, 18 + inventoryCloseButton({}, s).h);
}

// The viewport starts 12 above the first line so the title has some headroom inside the clip.
// Heights and widths are held at zero, so a very small panel cannot yield a negative size.
screenRect inventoryContentViewport(const screenRect& p, const inventoryScreen& s) {
    const double t = inventoryContentStart(s);
    // The list stops a body line above the footer's prompt: a line its clip
    // cuts would otherwise stand on the footer's hint.
    const double footer = 42 * uiGrowth() + ui::TextHeight(16);
    return {p.x + 5, p.y + t - 12, std::max(0.0, p.w - 10), std::max(0.0, p.h - (t - 12) - footer)};
}

// The width aims for 1.8 times the touch size but is held to 18 % of the screen, and never falls
// below the touch size itself. A touch size of 44 gives at most 79.2.
screenRect inventoryCloseButton(const screenRect& p, const inventoryScreen& s) {
    const double touch = s.touch;
    const double bw = std::max(touch, std::min(1.8 * touch, screenW * 0.18));
    return {p.x + p.w - bw - 10, p.y + 5, bw, touch};
}

double inventoryPillHeight(ScreenClass cls) {
    return cls == ScreenClass::Tablet ? 18 : cls == ScreenClass::Phone ? 22 : 16;
}

double inventoryTowerCardHeightForSkills(const std::vector<std::string>* skills, double w, double s, ScreenClass cls) {
    return towerCardMetrics(skills, w, s, cls).height;
}

inventoryGrid inventoryRogueCardGridMetrics(double w, ScreenClass cls) {
    const bool phone = cls == ScreenClass::Phone;
    // The least card width grows with the UI scale, so its names keep their size.
    const double gap = phone ? 10 : 12, minW = (phone ? 165 : 210) * uiGrowth();
    // n cards and n - 1 gaps fit when n * (minW + gap) is at most w + gap, which is why a gap is
    // added to w. On a desktop at 100 %, w = 640 gives 652 / 222, so two columns, each (640 - 12)
    // / 2 = 314 wide.
    int cols = std::min(phone ? 2 : 3, std::max(1, int(std::floor((w + gap) / (minW + gap)))));
    double cw = (w - (cols - 1) * gap) / cols;
    if (cw < 120) cols = 1, cw = w;
    return {cols, cw, gap};
}

// A row is as tall as its tallest card, found the same way as in drawInventory. With no cards the
// result is the height of the "No cards drafted yet" line.
double inventoryRogueCardGridHeight(const inventoryPresentationCache& c, double w, double s, ScreenClass cls) {
    if (c.cardCount == 0) return emptyLineStep();
    const inventoryGrid g = inventoryRogueCardGridMetrics(w, cls);
    double total = 0;
    for (size_t i = 0; i < c.cardCount; i += size_t(g.columns)) {
        double rh = 0;
        for (size_t j = i; j < std::min(c.cardCount, i + size_t(g.columns)); ++j)
            rh = std::max(rh, inventoryRogueCardHeight(c.cards[j].card, g.cardW, s, cls == ScreenClass::Phone));
        total += rh + g.gap;
    }
    // The gap after the last row is taken off. At least one row was added by now, since an empty
    // deck returned earlier.
    return total - g.gap;
}

// Adds up the sections in the order drawInventory lays them out, measured from the panel's top.
// The spacings are written out in both functions, so a section or gap changed in one has to be
// changed in the other, or the end of the list may scroll wrongly.
double inventoryContentHeight(const inventoryPresentationCache& c, const rogue::RunState& run, double w, double s,
                              const inventoryScreen& screen) {
    if (c.arch == nullptr) return 0;
    const rogue::Archetype& a = *c.arch;
    const double hdr = ui::VaveTextHeight(s + 2) + 8;
    double h = inventoryContentStart(screen) + ui::VaveTextHeight(s + 6) + 8 + (ui::FitUIFontSize(a.Subtitle, w, s, 9) * uiGrowth() + 6) +
               ui::MeasureUITextWrapped(a.Description, w, s - 2) + 10 + 10;
    h += ui::VaveTextHeight(s + 2) + 8 + ui::TextHeight(s - 2) + 8;
    if (c.storyCount == 0) h += emptyLineStep();
    for (size_t i = 0; i < c.storyCount; ++i) h += storyCardHeight(c.stories[i], w) + 6;
    h += 10 + hdr + (c.deckTagSummary.empty() ? emptyLineStep() : deckSummaryHeight(c.deckTagSummary, w - 20, s - 2) + 8);
    h += 15 + hdr + inventoryRogueCardGridHeight(c, w, s, screen.cls);
    h += 10 + hdr;
    for (size_t i = 0; i < c.abilityCount; ++i) h += abilityCardHeight(c.abilities[i], w) + 8;
    h += 15 + hdr;
    if (c.towerCount == 0) h += emptyLineStep();
    for (size_t i = 0; i < c.towerCount; ++i)
        h += inventoryTowerCardHeightForSkills(c.towers[i].skills, w, 18, screen.cls) + 6;
    h += 15 + hdr;
    if (c.relicCount == 0) h += emptyLineStep();
    for (size_t i = 0; i < c.relicCount; ++i) h += relicCardHeight(c.relics[i].relic, w) + 6;
    if (!run.EventMods.IsNeutral()) h += 15 + hdr + double(c.modifierCount) * (s + 4) + (s + 4);
    // With s = 18 the terms after the heading are 22 + 20 + 48 + 38 = 128. They match the
    // resources block: bar at 22, credits at 42, score at 66 and stats at 90, with 38 left for the
    // stats line and the space under it.
    h += 15 + hdr + (s + 4) + 20 + 2 * (s + 6) + (s + 20);
    return h;
}

double inventoryMaxScroll(const inventoryPresentationCache& c, const rogue::RunState& run,
                          const inventoryScreen& screen) {
    const screenRect p = inventoryPanelBounds(screen), v = inventoryContentViewport(p, screen);
    // The viewport's lower edge is taken relative to the panel's top, like the content height.
    // Content 900 high against an edge at 500 can scroll 900 - 500 + 40 = 440, the 40 being spare
    // room after the last line. The 40 off the width and the size 18 repeat drawInventory's own
    // values.
    const double over = inventoryContentHeight(c, run, p.w - 40, 18, screen) - (v.y + v.h - p.y) + 40;
    return over > 0 ? std::ceil(over) : 0;
}

// Paints back to front: backdrop, panel, clipped list, scroll bar, close button, footer and last
// the tooltip. Hover targets are rebuilt while the list is drawn, so the tooltip can be looked up
// only after that.
void drawInventory(drovik::Image* dst, const inventoryPresentationCache& c, const rogue::RunState& run,
                   TooltipHitList& hits, ClipView& clipView, const inventoryFrame& f) {
    if (c.arch == nullptr) return;
    const rogue::Archetype& a = *c.arch;
    const RGBA A = toRGBA(a.Color);
    hits.Reset();
    ui::FlushReadableLayer(dst);
    shapes::DrawRect(dst, {10, 15, 25, 200}, 0, 0, screenW, screenH);
    // The overlay's backdrop puts the screen under it out of play, for the layout check too.
    ui::recordLayoutContainer(dst, 0, 0, screenW, screenH, true);
    const inventoryScreen& sc = f.screen;
    const screenRect panel = inventoryPanelBounds(sc), view = inventoryContentViewport(panel, sc),
                        close = inventoryCloseButton(panel, sc);
    const bool overClose = close.contains(f.cursorX, f.cursorY);
    // Cards reach past the viewport when scrolled, so the cursor must be inside the viewport
    // before a card may light up. The close button takes precedence where the two overlap.
    const bool mayHover = view.contains(f.cursorX, f.cursorY) && !overClose;
    const double maxScroll = inventoryMaxScroll(c, run, sc);
    // Text goes to whole positions while card surfaces keep fractions; scrolling by whole units
    // moves both equally, so text does not jitter against its card. A scroll value outside the
    // range is limited for this frame only and not written back.
    const double scroll = std::clamp(std::round(f.scrollY), 0.0, maxScroll);
    {
        ui::SurfaceStyle st;
        st.Accent = A;
        st.Fill = {10, 15, 25, 240};
        st.Elevation = ui::SurfaceFloating;
        st.AccentSide = ui::AccentTop;
        st.Depth = 5;
        st.Time = f.time;
        ui::DrawSurface(dst, panel.x, panel.y, panel.w, panel.h, st);
    }
    const double x0 = panel.x + 20, w = panel.w - 40, tx = x0 + 10, tw = w - 20;
    const double hdr = ui::VaveTextHeight(20) + 8;
    auto hot = [&](double x, double y, double cw, double ch) {
        return mayHover && f.cursorX >= x && f.cursorX <= x + cw && f.cursorY >= y && f.cursorY <= y + ch;
    };
    // The list and its hover targets need the clip image. If there is none, the panel, close
    // button and footer are still drawn.
    if (drovik::Image* clip = clipView.Clip(dst, view.x, view.y, view.w, view.h, shapes::LayoutScale())) {
        auto heading = [&](std::string_view t, RGBA col, double y) { ui::DrawVaveText(clip, t, col, x0, y, 20, 1.5); };
        // Takes y by reference and moves it on, so callers must not add the step again.
        auto empty = [&](std::string_view t, double& y) {
            ui::DrawUITextSized(clip, t, int(tx), int(y), 16, halfWhite);
            y += emptyLineStep();
        };
        // The viewport goes along with the item's rectangle so that parts scrolled out of view do
        // not count as hover targets.
        auto hit = [&](std::string_view id, std::string_view title, std::string_view body, std::string_view footer,
                       double x, double y, double cw, double ch, RGBA accent) {
            hits.AddClipped(id, title, body, footer, view.x, view.y, view.w, view.h, x, y, cw, ch, accent);
        };
        double y = panel.y + inventoryContentStart(sc) - scroll;
        ui::DrawVaveText(clip, a.Name, A, x0, y, 24, 2);
        const double y1 = y + ui::VaveTextHeight(24) + 8;
        const double fs = ui::FitUIFontSize(a.Subtitle, w, 18, 9);
        ui::DrawUITextSized(clip, a.Subtitle, int(x0), int(y1), fs, A);
        // fs is a size before UI scaling, so it is multiplied by the growth to give the height
        // used. inventoryContentHeight has the same term.
        const double y2 = y1 + fs * uiGrowth() + 6;
        y = y2 + ui::DrawUITextWrapped(clip, a.Description, white, int(x0), int(y2), w, 16) + 20;
        heading("ARIA MEMORY", A, y);
        y += hdr;
        // One size serves both texts on this line. It is fitted to the two joined with their
        // spacing, so the left and the right half do not meet.
        const double J = ui::FitUIFontSize(c.storyFitLabel, tw, 16, 8);
        ui::DrawUITextSized(clip, c.storyProgress, int(tx), int(y), J, cyan);
        ui::DrawUITextSized(clip, c.nextUnlock, int(x0 + w - 10 - ui::MeasureText(c.nextUnlock, J).first), int(y), J, A);
        y += ui::TextHeight(J) + 8;
        for (size_t i = 0; i < c.storyCount; ++i) {
            const inventoryStoryPresentation& s = c.stories[i];
            const double h = storyCardHeight(s, w);
            const ui::SurfaceRect in =
                cardSurface(clip, A, faceOf(A, 9, 205), x0, y, w, h, hot(x0, y, w, h), f.leftHeld, f.time);
            const double lw = ui::MeasureText(s.episodeLabel, 14).first;
            ui::DrawUITextSized(clip, s.beat.Title, int(in.X + 10), int(in.Y + 7), storyTitleSize(s, w), A);
            ui::DrawUITextSized(clip, s.episodeLabel, int(in.X + w - lw - 10), int(in.Y + 9), 14, cyan);
            ui::DrawUITextWrapped(clip, s.beat.Desc, white, int(in.X + 10), int(in.Y + storyTextTop(s, w)), tw, 15);
            hit(s.tooltipID, s.beat.Title, s.beat.Desc, s.tooltipFooter, x0, y, w, h, A);
            y += h + 6;
        }
        if (c.storyCount == 0) empty("No ARIA memories recovered yet", y);
        heading("DECK STATUS", cyan, y + 10);
        y += 10 + hdr;
        if (!c.deckTagSummary.empty()) {
            const deckSummaryLayout d = deckSummaryLines(c.deckTagSummary, tw, 16);
            for (size_t i = 0; i < d.count; ++i) {
                ui::DrawUITextSized(clip, d.lines[i], int(tx), int(y), 16, cyan);
                y += ui::TextHeight(16);
            }
            y += 8;
        }
        else
            empty("No hero cards drafted yet", y);
        heading("CARDS", cyan, y + 15);
        y += 15 + hdr;
        if (c.cardCount == 0) empty("No cards drafted yet", y);
        const inventoryGrid g = inventoryRogueCardGridMetrics(w, sc.cls);
        for (size_t i = 0; i < c.cardCount; i += size_t(g.columns)) {
            const size_t end = std::min(c.cardCount, i + size_t(g.columns));
            double rh = 0;
            // The row's height must be known before its first card is painted, because all cards
            // in the row are drawn at the height of the tallest.
            for (size_t j = i; j < end; ++j)
                rh = std::max(rh, inventoryRogueCardHeight(c.cards[j].card, g.cardW, 18, sc.cls == ScreenClass::Phone));
            const double n = double(end - i);
            // Centres a row that is not full. With w = 834, three columns of 270 and one card left
            // over, that card starts (834 - 270) / 2 = 282 in from x0.
            const double start = x0 + (w - (n * g.cardW + (n - 1) * g.gap)) / 2;
            for (size_t j = i; j < end; ++j) {
                const inventoryCardPresentation& p = c.cards[j];
                const double cx = start + double(j - i) * (g.cardW + g.gap);
                const CardColors cc = drawPhysicalRogueDeckCardPresented(clip, p.card, p.typeLabel, p.tagsText,
                                                                         hot(cx, y, g.cardW, rh), false, cx, y, g.cardW,
                                                                         rh, 18, 1);
                hit(p.tooltipID, p.card->Name, p.card->Description, p.tooltipFooter, cx, y, g.cardW, rh, cc.Rarity);
            }
            y += rh + g.gap;
        }
        heading("ARIA ABILITIES", cyan, y + 10);
        y += 10 + hdr;
        for (size_t i = 0; i < c.abilityCount; ++i) {
            const inventoryAbilityPresentation& p = c.abilities[i];
            const double h = abilityCardHeight(p, w);
            const ui::SurfaceRect in =
                cardSurface(clip, A, faceOf(A, 8, 210), x0, y, w, h, hot(x0, y, w, h), f.leftHeld, f.time);
            const double lw = ui::MeasureText(p.typeLabel, 15).first;
            ui::DrawUITextSized(clip, p.ability.Name, int(in.X + 10), int(in.Y + 8),
                                ui::FitUIFontSize(p.ability.Name, tw - lw - 8, 18, 8), A);
            ui::DrawUITextSized(clip, p.typeLabel, int(in.X + w - lw - 10), int(in.Y + 10), 15, halfWhite);
            const double k = uiGrowth();
            ui::DrawUITextWrapped(clip, p.ability.Description, white, int(in.X + 10), int(in.Y + 8 + 22 * k), tw, 15);
            // Right-aligns the hotkey with an inset of 4, but starts it no further right than w -
            // 30. For a surface 600 wide, a label of 40 starts at 556, while one of 20 would start
            // at 576 and is held at 570.
            const double hx = std::min(w - 30, in.X + in.W - 4 - ui::MeasureText(p.hotkeyLabel, 15).first - in.X);
            ui::DrawUITextSized(clip, p.hotkeyLabel, int(in.X + hx), int(in.Y + h - abilityHotkeyRise()), 15, A);
            hit(p.tooltipID, p.ability.Name, p.ability.Description, p.tooltipFooter, x0, y, w, h, A);
            y += h + 8;
        }
        heading("TOWERS", magenta, y + 15);
        y += 15 + hdr;
        if (c.towerCount == 0) empty("No towers drafted yet", y);
        for (size_t i = 0; i < c.towerCount; ++i) {
            const inventoryTowerPresentation& t = c.towers[i];
            // The same call that inventoryContentHeight reaches through
            // inventoryTowerCardHeightForSkills, with the same size 18, so the card drawn has the
            // height that was measured.
            const towerMetrics k = towerCardMetrics(t.skills, w, 18, sc.cls);
            const RGBA tc = toRGBA(t.def->Color);
            const ui::SurfaceRect in = cardSurface(clip, tc, faceOf(tc, 8, 205), x0, y, w, k.height,
                                                   hot(x0, y, w, k.height), f.leftHeld, f.time);
            shapes::DrawFilledPolygon(clip, tc, in.X + 20, in.Y + k.height / 2, 10, towerShapeSides(int64_t(t.def->Shape)), 0);
            ui::DrawUITextSized(clip, t.def->Name, int(in.X + k.textX), int(in.Y + k.nameY),
                                ui::FitUIFontSize(t.def->Name, w - k.textX - 12, k.nameSize, 10), tc);
            ui::DrawUITextSized(clip, t.statsText, int(in.X + k.textX), int(in.Y + k.statsY),
                                ui::FitUIFontSize(t.statsText, w - k.textX - 12, k.statsSize, 8), white);
            if (t.skills != nullptr) {
                double px = in.X + k.textX, py = in.Y + k.pillsY;
                int row = 0;
                for (const std::string& sid : *t.skills) {
                    const data::SkillDef* sk = data::GetSkillDef(sid);
                    if (sk == nullptr) continue;
                    const double pw = ui::MeasureText(sk->Name, k.pillSize).first + 10;
                    // The same rule as in inventorySkillPillRows, written with positions instead
                    // of used width. The second condition keeps a pill that is too wide for any
                    // row from wrapping when it already stands at the row's start.
                    if (px + pw > in.X + w - 10 && px > in.X + k.textX) {
                        if (++row >= k.maxRows) break;
                        px = in.X + k.textX;
                        py += k.pillHeight + k.rowGap;
                    }
                    shapes::DrawRect(clip, faceOf(tc, 3, 200), px, py, pw, k.pillHeight);
                    ui::DrawUITextSized(clip, sk->Name, int(px + 5), int(py + 2), k.pillSize, white);
                    px += pw + 5;
                }
            }
            hit(t.tooltipID, t.def->Name, t.tooltipBody, "", x0, y, w, k.height, tc);
            y += k.height + 6;
        }
        heading("RELICS", purple, y + 15);
        y += 15 + hdr;
        if (c.relicCount == 0) empty("No relics collected yet", y);
        for (size_t i = 0; i < c.relicCount; ++i) {
            const inventoryRelicPresentation& p = c.relics[i];
            const double h = relicCardHeight(p.relic, w);
            const RGBA acc = drawRogueRelicChipCard(clip, p.relic, "", "", hot(x0, y, w, h), x0, y, w, h, 18, 1);
            hit(p.tooltipID, p.relic->Name, p.tooltipBody, p.tooltipFooter, x0, y, w, h, acc);
            y += h + 6;
        }
        // Asks the run, not the cached count, whether the section appears, as
        // inventoryContentHeight does. The labels come from the cache, so a run changed since the
        // refresh would show outdated ones.
        if (!run.EventMods.IsNeutral()) {
            heading("ACT MODIFIERS", green, y + 15);
            double cy = y + 15 + hdr;
            for (size_t i = 0; i < c.modifierCount; ++i) {
                ui::DrawUITextSized(clip, c.modifierLabels[i], int(tx), int(cy), 17, green);
                cy += 22;
            }
            ui::DrawUITextSized(clip, "(Cleared on act advance)", int(tx), int(cy), 15, halfWhite);
            y = cy + 22;
        }
        heading("RESOURCES", amber, y + 15);
        const double r = y + 15 + hdr;
        ui::DrawUITextSized(clip, c.livesText, int(tx), int(r), 18, green);
        shapes::DrawRect(clip, {0, 63, 25, 255}, tx, r + 22, tw, 8);
        // The check on MaxLives comes first and prevents a division by zero. 3 of 5 lives on a bar
        // 800 wide fill 480; lives above the maximum fill the bar and go no further, and at none
        // the dark track stays bare.
        if (run.MaxLives > 0 && tw * double(run.Lives) / double(run.MaxLives) > 0)
            shapes::DrawRect(clip, green, tx, r + 22, std::min(tw, tw * double(run.Lives) / double(run.MaxLives)), 8);
        ui::DrawUITextSized(clip, c.creditsText, int(tx), int(r + 42), 18, amber);
        ui::DrawUITextSized(clip, c.scoreText, int(tx), int(r + 66), 18, white);
        ui::DrawUITextSized(clip, c.statsLine, int(tx), int(r + 90), 16, white);
    }
    if (maxScroll > 0) {
        const double th = panel.h - 60;
        if (th > 40) {
            shapes::DrawRect(dst, {0, 31, 31, 90}, panel.x + panel.w - 10, panel.y + 40, 4, th);
            // The thumb takes the share of the track that is visible, and never less than 24. A
            // track of 400 with maxScroll 400 gives a thumb of 200; at scroll 200 it stands (400 -
            // 200) * 200 / 400 = 100 down, and at the full scroll it ends flush with the track.
            const double thumb = std::min(th, std::max(24.0, th * th / (th + maxScroll)));
            shapes::DrawRect(dst, {A.R, A.G, A.B, 200}, panel.x + panel.w - 10,
                             panel.y + 40 + (th - thumb) * scroll / maxScroll, 4, thumb);
        }
    }
    const ui::SurfaceRect in = ui::DrawControlSurface(dst, close.x, close.y, close.w, close.h, cyan,
                                                      rogueControlSurfaceState(true, false, overClose, f.leftHeld), f.time);
    ui::DrawUITextInBoxSized(dst, "X", cyan, in.X, in.Y, in.W, in.H, 17);
    constexpr std::string_view footer = " to close \xE2\x80\x94 Hover any item for details";
    // The key caps grow with the text beside them, so their letters read
    // above 100 % as they do at it.
    const double kg = uiGrowth();
    const double tw2 = ui::MeasureText(footer, 16).first, cap = 27 * kg;
    // A cap whose letters the window's floor sets as text may be the wider.
    const double wi = prompts::PromptWidth(prompts::ActionInventory, f.promptSource, f.promptFamily, cap);
    const double wb = prompts::PromptWidth(prompts::ActionBack, f.promptSource, f.promptFamily, cap);
    // Each prompt is given at least the cap's width, with a scaled gap between them. The second
    // prompt and the footer text are placed from the same widths, so they start clear of what is
    // drawn before them.
    const double lead = std::max(cap, wi) + 5.4 * kg + std::max(cap, wb);
    // Centres prompts and text as one group on the screen's width: a lead of 60 and text of 300
    // start 180 left of the middle.
    const double gx = screenW / 2 - (lead + tw2) / 2, gy = panel.y + panel.h - 43.5 * kg;
    prompts::DrawPrompt(dst, prompts::ActionInventory, f.promptSource, f.promptFamily, gx, gy, cap);
    prompts::DrawPrompt(dst, prompts::ActionBack, f.promptSource, f.promptFamily, gx + std::max(cap, wi) + 5.4 * kg, gy,
                        cap);
    ui::DrawUITextSized(dst, footer, int(gx + lead), int(gy + 5.5 * kg), 16, cyan);
    // Drawn last so that it lies over the panel, the close button and the footer. It is held to
    // the area inside the screen insets, not to the panel, so it may extend past the panel's edge.
    if (mayHover)
        DrawHoverTooltip(dst, f.pointer, hits, f.cursorX, f.cursorY, sc.left, sc.top, std::max(0.0, screenW - sc.left - sc.right),
                         std::max(0.0, screenH - sc.top - sc.bottom), sc.cls);
}

}  // namespace hw::roguescreens
