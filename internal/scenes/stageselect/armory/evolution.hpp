#pragma once

// The evolution view's state, cards and layout, and the save manager's
// evolution operations it reaches through an optional interface.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fork/drovik/image.hpp"
#include "internal/game/layout.hpp"
#include "internal/draw/primitives.hpp"
#include "internal/save/ledger_types.hpp"
#include "internal/save/records.hpp"

namespace hw::data {
struct SynergyDef;
}

namespace hw::game {
struct MCPUIState;
}

namespace hw::stageselect {

// Optional on the hub's SaveManager: the evolution setups and rewards.
class evolutionPersistence {
public:
    virtual ~evolutionPersistence() = default;
    virtual void DismissEvolutionReward(std::string_view synergy) = 0;
    virtual save::EvolutionState GetEvolutionSetupState(int64_t index) = 0;
    virtual save::EvolutionState GetEvolutionState() = 0;
    virtual std::vector<save::EvolutionReward> GetPendingEvolutionRewards() = 0;
    virtual void PrepareEvolutionRewards() = 0;
    virtual save::EvolutionChangeResult PreviewEquippedEvolutions(const std::vector<std::string>& ids) = 0;
    virtual save::EvolutionChangeResult SetEquippedEvolutions(const std::vector<std::string>& ids) = 0;
    virtual save::EvolutionChangeResult UseEvolutionSetup(int64_t index) = 0;
    // The setups as stored, and the ordinary reads the view shows.
    virtual std::vector<save::Loadout> GetLoadouts() = 0;
    virtual void EnsureDefaultLoadouts() = 0;
    virtual int64_t GetSynergyLevel(std::string_view synergy) = 0;
};

// Optional on the hub's SaveManager: whether refunding a mastery perk (all
// of them for an empty ID) leaves the equipped evolutions affordable.
class masteryRefundChecker {
public:
    virtual ~masteryRefundChecker() = default;
    virtual save::EvolutionChangeResult MasteryRefundEvolutionStatus(std::string_view perk) = 0;
};

struct evolutionUIState {
    bool open = false, saved = false, replacing = false;
    std::string synergy, tower;
    int64_t setup = 0;  // -1: none inspected
    std::string reward;  // the first pending reward's synergy while rewards are presented
    std::string replacement;
    std::vector<std::string> draft, undo;
    double undoTime = 0;
    std::string notice;
    double scroll = 0;
    int focus = 0;
};

// What a control of the view does.
enum class evolutionCommand {
    none,
    back,      // one level back, or closed
    path,      // equip or remove a path (id); a path that does not fit opens the replacement
    draft,     // keep or drop an equipped path (id) in the replacement's draft
    apply,     // the replacement's draft equipped
    undo,      // the last change taken back
    saved,     // the saved setups
    inspect,   // a setup (id: its index) inspected
    use,       // a setup (id: its index) equipped
    review,    // a reward (id: its synergy) dismissed and its synergy shown
    rewards,   // the pending rewards presented
    synergy,   // a synergy's paths (id)
    overview,  // every synergy again
};

struct evolutionRow {
    game::UIRect rect, titleRect, bodyRect, statusRect, button;
    std::string title, body, status, label, id;
    evolutionCommand action = evolutionCommand::none;
    shapes::RGBA color;
    bool enabled = false, selected = false;
};

struct evolutionLayout {
    game::UIRect panel, back, setups, title, content;
    std::string titleText, setupsLabel, backLabel;
    double unit = 1, titleSize = 22, bodySize = 18, labelSize = 18, controlH = 44;
    std::vector<evolutionRow> rows;
    double maxScroll = 0;
};

struct evolutionHit {
    evolutionCommand action = evolutionCommand::none;
    std::string_view id;
    bool found = false;
};
// The enabled control under a point, whose button lies wholly inside the content.
evolutionHit evolutionContentActionAt(double x, double y, const evolutionLayout& l);
// The EVOLUTIONS entry control's unit: the native scale on a compact class
// with native panels, else 1; its caption is 14 units.
double evolutionEntryUnit();
// The height of the EVOLUTIONS entry control; the boxes it sits in keep that room free.
double evolutionEntryControlHeight();
// The names of a synergy's towers, joined by " + ".
std::string evolutionTowerNames(const data::SynergyDef& s);

class hubServices;

// The view as a full-screen modal page over the hub: while open it owns the
// tick's input and draws over the page and the sidebar. Every change goes
// through the profile's evolution operations.
class evolutionPage {
public:
    bool isOpen() const { return st.open; }
    const evolutionUIState& state() const { return st; }
    // Opened on a synergy (empty: the overview), narrowed to a tower's, with a notice.
    void open(hubServices& hub, std::string_view synergy, std::string_view tower, std::string notice);
    // Opened on a synergy's paths, leaving any drag as it is.
    void openSynergy(std::string_view synergy);
    // Closed, then opened on the first pending reward when the profile has one.
    void prepareRewards(hubServices& hub);
    evolutionLayout layout(hubServices& hub) const;
    // The views may point into a layout the command rebuilds.
    void activate(hubServices& hub, evolutionCommand command, std::string_view id);
    void update(hubServices& hub);
    void draw(drovik::Image* dst, hubServices& hub);
    // The page as the development server's UI report shows it.
    void report(hubServices& hub, game::MCPUIState& s) const;

    // The EVOLUTIONS control at the foot of the TOWERS preview's synergies
    // box, where the hub shows it: V, the pad's X or a tap on it opens the
    // view on the tower's synergies; true when it did.
    struct entry {
        std::string synergy, tower;
        bool shown = false;
        game::UIRect rect;
    };
    // The control of a tower's preview whose synergies box is given.
    static entry entryIn(std::string tower, const game::UIRect& synergies);
    // The control at the foot of a synergy's detail pane: straight to its page.
    static entry entryForSynergy(std::string synergy, const game::UIRect& detail);
    bool updateEntry(hubServices& hub, const entry& e);
    static void drawEntry(drovik::Image* dst, hubServices& hub, const entry& e);

private:
    std::vector<evolutionRow> rows(hubServices& hub, const save::EvolutionState& es) const;
    void close(hubServices& hub);
    bool applyIDs(hubServices& hub, const std::vector<std::string>& ids);

    evolutionUIState st;
    drovik::ImageView contentView;

    friend struct hubTestAccess;
};

}  // namespace hw::stageselect
