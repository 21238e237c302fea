#pragma once

// The phone's MAZE, SYNESTHESIA, GAUNTLET, ENDLESS and ESCALATION pages:
// each a list of what can be played, a focused detail of one entry and its
// start. They describe themselves as phone pages and keep each described
// page until the profile or what it shows changes; the selections are the
// desktop pages' own.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "internal/scenes/stageselect/hub_tabs.hpp"
#include "internal/scenes/stageselect/phone/phone_page.hpp"

namespace drovik {
class Image;
}
namespace hw::maze {
struct MazeMapDef;
}

namespace hw::stageselect {

class hubServices;
class stageServices;
class mazePage;
class synesthesiaPage;
class gauntletPage;
class endlessPage;
class escalationPage;

// A maze map's grid, centred in the rectangle: water, entries, cores and lines.
void drawPhoneMazeMap(drovik::Image* dst, const maze::MazeMapDef* m, double x, double y, double w, double h);

// The slot's page when it was described at this revision for this key;
// otherwise described afresh. Without a revision every call describes it.
template <class K, class Build>
std::pair<const phonePageSpec*, const std::string*> cachedPhonePage(phoneModePresentation<K>& slot,
                                                                    std::optional<uint64_t> revision, const K& key,
                                                                    Build&& build) {
    if (!revision) {
        // No revision to trust: the slot only holds the result.
        auto [spec, page] = build();
        slot.valid = false, slot.spec = std::move(spec), slot.page = std::move(page);
        return {&slot.spec, &slot.page};
    }
    if (slot.valid && slot.revision == *revision && slot.key == key) return {&slot.spec, &slot.page};
    auto [spec, page] = build();
    slot.valid = true, slot.revision = *revision, slot.key = key, slot.spec = std::move(spec),
    slot.page = std::move(page);
    return {&slot.spec, &slot.page};
}

// What a mode page's action asks for. Its id is the page engine's text
// ("maze:start", "gate:resume:2"): the page reads it once into a kind and
// the entry it names, and writes its ids from the same forms.
enum class phoneModeAction : uint8_t { none, back, start, endless, play, files, retry, cancel, review, pick, resume };
struct phoneModeCommand {
    phoneModeAction kind = phoneModeAction::none;
    int index = 0;
};
// The stages tab's ids are its gauntlet list's; none for a malformed id.
phoneModeCommand phoneModeCommandOf(Tab t, std::string_view id);
// The id of the tab's action; index names the entry of one that picks.
std::string phoneModeID(Tab t, phoneModeAction kind, int64_t index = 0);

class phoneModePages {
public:
    using described = std::pair<const phonePageSpec*, const std::string*>;
    phoneModePages(mazePage& maze, synesthesiaPage& syn, gauntletPage& gauntlet, endlessPage& endless,
                   escalationPage& escalation)
        : mazeTab(maze), synTab(syn), gauntletTab(gauntlet), endlessTab(endless), escalationTab(escalation) {}

    // The tab's page as described now, a frame of its input, its drawing,
    // and one of its action ids carried out. The stages tab's page is its
    // gauntlet list. The described rows keep stages for their drawing: it
    // is the hub's own, lasting as long as the hub.
    described spec(Tab t, hubServices& hub, stageServices& stages);
    void update(Tab t, hubServices& hub, stageServices& stages);
    void draw(Tab t, drovik::Image* dst, hubServices& hub, stageServices& stages);
    void activate(Tab t, hubServices& hub, stageServices& stages, std::string_view id);

    // Whether the tab shows one entry's detail, and closing it; false for
    // a tab without one open.
    bool detailOpen(Tab t) const;
    bool closeDetail(Tab t);
    // Whether the SYNESTHESIA page last described covers the bar.
    bool synesthesiaFocused() const { return synesthesia.valid && synesthesia.spec.Focused; }

private:
    bool* detailFlag(Tab t);
    bool mazeUnlocked(hubServices& hub, size_t index) const;

    std::pair<phonePageSpec, std::string> buildMaze(hubServices& hub);
    std::pair<phonePageSpec, std::string> buildSynesthesia(stageServices& stages);
    std::pair<phonePageSpec, std::string> buildGauntlet(hubServices& hub, stageServices& stages);
    std::pair<phonePageSpec, std::string> buildEndless(hubServices& hub, stageServices& stages);
    std::pair<phonePageSpec, std::string> buildEscalation(stageServices& stages);
    described mazeSpec(hubServices& hub);
    described synesthesiaSpec(hubServices& hub, stageServices& stages);
    described gauntletSpec(hubServices& hub, stageServices& stages);
    described endlessSpec(hubServices& hub, stageServices& stages);
    described escalationSpec(hubServices& hub, stageServices& stages);
    void activateMaze(hubServices& hub, phoneModeCommand c);
    void activateSynesthesia(hubServices& hub, phoneModeCommand c);
    void activateGauntlet(hubServices& hub, stageServices& stages, phoneModeCommand c);
    void activateEndless(hubServices& hub, phoneModeCommand c);
    void activateEscalation(hubServices& hub, stageServices& stages, phoneModeCommand c);

    mazePage& mazeTab;
    synesthesiaPage& synTab;
    gauntletPage& gauntletTab;
    endlessPage& endlessTab;
    escalationPage& escalationTab;
    phoneModePresentation<phoneSelectionKey> gauntlet, endless, maze;
    phoneModePresentation<phoneEscalationKey> escalation;
    phoneModePresentation<phoneSynesthesiaKey> synesthesia;
    bool mazeDetail = false, endlessDetail = false, escalationDetail = false;
    int endlessGate = 0;
    bool synResult = false;
};

// A level's mini map in a row's preview strip.
phonePageDrawer phoneLevelMapPreview(stageServices& stages, int64_t level);

}  // namespace hw::stageselect
