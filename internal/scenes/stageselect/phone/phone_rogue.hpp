#pragma once

// The phone ROGUE tab's state: the current sub-page over the landing page,
// the pages below it, a pending confirmation and the cached page spec.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "internal/save/records.hpp"
#include "internal/scenes/stageselect/action_ids.hpp"
#include "internal/scenes/stageselect/phone/phone_page.hpp"

namespace drovik {
class Image;
}
namespace hw::rogue {
struct RogueUpgrade;
}

namespace hw::stageselect {

// What the confirmation page asks before it abandons the active run.
struct phoneRogueConfirmation {
    enum class what : uint8_t { none, newRun, seed };
    what kind = what::none;
    std::string seed;  // the saved seed's index, for a seed
    bool empty() const { return kind == what::none; }
    void clear() { *this = {}; }
    bool operator==(const phoneRogueConfirmation&) const = default;
};

struct phoneRoguePresentationKey {
    std::string page;
    phoneRogueConfirmation confirm;
    int64_t category = 0, cardCategory = 0;
    uint64_t revision = 0;
    bool hasRun = false;
    bool operator==(const phoneRoguePresentationKey&) const = default;
};

// The phone ROGUE tab's pages. A detail page's name carries its item after
// the slash ("upgrade/" + an upgrade ID); the name is what the page stack and
// the scroll memory keep, the kind is what a frame reads.
enum class phoneRoguePageKind : uint8_t {
    landing, upgrades, upgradeCategories, upgrade, history, run, cards, cardCategories, card, memory, memoryEntry,
    records, mastery, relics, relic, inheritance, inheritanceEntry, crossover, crossoverEntry, seeds, seed, confirm,
    unknown
};
phoneRoguePageKind phoneRoguePageKindOf(std::string_view page);

// The pages' actions. An action that names an item carries it after its
// prefix ("buy:" + an upgrade ID); item is that text.
enum class phoneRogueAction : uint8_t {
    none, back, open, upgradeCategory, cardCategory, buy, resume, newRun, confirmStart, crossover, clearCrossover,
    inherit, clearInheritance, startSeed
};
using phoneRogueCommand = actionCommand<phoneRogueAction>;
phoneRogueCommand phoneRogueCommandOf(std::string_view id);

class phoneRoguePage {
public:
    const std::string& name() const { return pageName; }
    phoneRoguePageKind kind() const { return pageKind; }
    bool empty() const { return pageName.empty(); }
    void set(std::string page) {
        pageName = std::move(page);
        pageKind = phoneRoguePageKindOf(pageName);
    }
    void clear() { set({}); }
    friend bool operator==(const phoneRoguePage& p, std::string_view name) { return p.pageName == name; }

private:
    std::string pageName;  // empty: the landing page
    phoneRoguePageKind pageKind = phoneRoguePageKind::landing;
};

// Optional on the hub's SaveManager: a copy of the saved active run.
class activeRogueRunReader {
public:
    virtual ~activeRogueRunReader() = default;
    virtual std::optional<save::RogueSaveData> GetActiveRogueRun() = 0;
};

// The ACTIVE RUN row's body: the saved run's archetype, act, Ascension,
// lives and credits, or the plain note without one.
std::string phoneRogueActiveRunBody(const std::optional<save::RogueSaveData>& run);

struct phoneRogueState {
    phoneRoguePage page;
    phoneRogueConfirmation confirm;
    int64_t category = 0, cardCategory = 0;
    // Scroll and focus by (page, category); looked up, never iterated.
    std::map<std::pair<std::string, int64_t>, phonePageState> pages;
    std::vector<std::string> stack;
    // The saved active run, re-read whenever the landing page is built.
    std::optional<save::RogueSaveData> activeRun;
    struct {
        bool valid = false;
        uint64_t rogueRevision = 0;  // the desktop page's caches it was built from
        phoneRoguePresentationKey key;
        phonePageSpec spec;
    } presentation;
};

class hubServices;
class roguePage;

// The phone ROGUE tab: its pages over the desktop page's caches, which it
// refreshes as a page opens.
class phoneRoguePages {
public:
    explicit phoneRoguePages(roguePage& rogue) : rogueTab(rogue) {}

    // A frame of the tab's input and its drawing. The described rows keep
    // hub for their drawing: it is the hub's own, lasting as long as the hub.
    void update(hubServices& hub);
    void draw(drovik::Image* dst, hubServices& hub);
    const phonePageSpec& spec(hubServices& hub);
    void activate(hubServices& hub, std::string_view id);
    const phoneRogueState& state() const { return st; }
    // Whether a page over the landing page is open.
    bool pageOpen() const { return !st.page.empty(); }

private:
    static bool runActive(hubServices& hub);
    int64_t phoneRogueUpgradeLevel(hubServices& hub, std::string_view id);
    phonePageState& phoneRoguePageState();
    phonePageSpec buildPhoneRogueSpec(hubServices& hub);
    phonePageSpec phoneRogueLandingSpec(hubServices& hub, phonePageSpec base);
    phonePageSpec phoneRogueUpgradeSpec(hubServices& hub, phonePageSpec base);
    phonePageRow phoneRogueUpgradeTile(hubServices& hub, const rogue::RogueUpgrade& u);
    void enterPhoneRoguePage(hubServices& hub, std::string_view page);
    void backPhoneRoguePage(hubServices& hub);
    void setPhoneRogueCollectionCategory(hubServices& hub, bool cards, int64_t value);
    // The legacy and archive pages.
    phonePageSpec phoneRogueCrossoverSpec(hubServices& hub, phonePageSpec base);
    phonePageSpec phoneRogueSeedSpec(hubServices& hub, phonePageSpec base);
    // Whether the seed started or its confirmation opened.
    bool startPhoneRogueSeed(hubServices& hub, std::string_view index, bool confirmed);
    // Whether the id was accepted.
    bool activatePhoneRogueLegacy(hubServices& hub, phoneRogueCommand cmd);
    phonePageSpec phoneRogueHistorySpec(hubServices& hub, phonePageSpec base);
    phonePageSpec phoneRogueCardSpec(hubServices& hub, phonePageSpec base);
    phonePageSpec phoneRogueMemorySpec(hubServices& hub, phonePageSpec base);
    phonePageSpec phoneRogueRecordsSpec(hubServices& hub, phonePageSpec base);
    phonePageSpec phoneRogueRelicSpec(hubServices& hub, bool inheritance, phonePageSpec base);

    roguePage& rogueTab;
    phoneRogueState st;
};

// An upgrade's benefit at a level (clamped to its range): description and value text.
std::pair<std::string, std::string> phoneRogueUpgradeBenefit(const rogue::RogueUpgrade& u, int64_t level);
// "2/3" gives archetype 2, ability 3 when that ability may be offered.
struct phoneRogueCrossoverPick {
    int64_t archetype = 0, ability = 0;
    bool ok = false;
};
phoneRogueCrossoverPick phoneRogueCrossoverIDs(std::string_view text);
// 1250 reads "1,250".
std::string phoneRogueShardAmount(int64_t n);

}  // namespace hw::stageselect
