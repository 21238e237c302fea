// The phone SYNESTHESIA page: a browser of the device's audio files with the
// analysis state above it, and a preview of the generated level to start.

#include <memory>

#include "fmt/format.h"
#include "internal/audio/synesthesia/analyze.hpp"
#include "internal/data/levels.hpp"
#include "internal/geom/segment.hpp"
#include "internal/scenes/stageselect/hub_services.hpp"
#include "internal/scenes/stageselect/page_kit.hpp"
#include "internal/scenes/stageselect/phone/phone_mode_pages.hpp"
#include "internal/scenes/stageselect/play/stage_services.hpp"
#include "internal/scenes/stageselect/experimental/synesthesia_page.hpp"

namespace hw::stageselect {
namespace {


// Makes a row that only shows text: it is disabled and gets no ID, unlike the file rows of
// buildSynesthesia, which carry a pick command.
phonePageRow phoneSynesthesiaInfoRow(std::string title, std::string body, std::string meta = {}, RGBA c = {}) {
    phonePageRow r;
    r.Title = std::move(title), r.Body = std::move(body), r.Meta = std::move(meta), r.Color = c;
    r.Enabled = false;
    return r;
}

// The routes and cores of a generated level, as the hub's mini map draws them.
std::shared_ptr<levelPresentation> synMapOf(const data::LevelDef& def) {
    auto p = std::make_shared<levelPresentation>();
    // A route with fewer than two points has no segment to draw, so it is left out; the map may
    // then hold cores and no routes.
    for (const auto& route : def.Paths)
        if (route.Points.size() >= 2) p->routes.push_back(geom::TessellatePath(route.Points, 12));
    for (const auto& c : def.GetCorePositions()) p->cores.push_back({c.X, c.Y});
    return p;
}

}  // namespace

// Returns the page with a string that names what it shows, the preview of one file or the list of
// one directory. The preview replaces the list. In the list, a running analysis hides an earlier
// error, and an error hides a ready result.
std::pair<phonePageSpec, std::string> phoneModePages::buildSynesthesia(stageServices& stages) {
    phonePageSpec s;
    s.Title = "SYNESTHESIA", s.Subtitle = "Choose an audio file. Generate a level and play to its beat.";
    s.Color = magentaC, s.Back = true;
    const synesthesiaPage& syn = synTab;
    const bool ready = syn.ready();
    // The flag alone is not enough: profile and level are dereferenced below, so the preview also
    // needs ready().
    if (synResult && ready) {
        const auto& p = *syn.profile();
        s.Title = "TRACK PREVIEW", s.Subtitle.clear(), s.Focused = true;
        s.Rows.push_back(phoneSynesthesiaInfoRow(syn.selectedFile(),
                                 fmt::format("{} waves • {} difficulty\n{:.0f} BPM ({}) • {} • {:.0f} "
                                             "seconds",
                                             p.Sections.size(), synEnergyWord(p.OverallEnergy), p.BPM,
                                             synTempoWord(p.BPM), synKeyText(p.Key.Root, p.Key.Minor), p.Duration)));
        auto map = phoneSynesthesiaInfoRow("MAP PREVIEW", "");
        map.PreviewHeight = 160;
        // The callback outlives this call inside the cached page. It owns the map through the
        // shared pointer, so routes are tessellated once for each build and not for each drawn
        // frame. It holds stages by reference, so stages must outlive the cached page.
        map.DrawPreview = [&stages, m = synMapOf(*syn.level())](drovik::Image* dst, double x, double y, double w,
                                                               double h) {
            stages.drawMiniMap(dst, *m, {x, y, w, h});
        };
        s.Rows.push_back(std::move(map));
        s.Actions.push_back({phoneModeID(TabSynesthesia, phoneModeAction::play), "PLAY", greenC, true, false});
        s.Actions.push_back(
            {phoneModeID(TabSynesthesia, phoneModeAction::files), "CHANGE TRACK", magentaC, true, false});
        return {std::move(s), "syn:preview:" + syn.filePath()};
    }
    if (syn.analyzing()) {
        s.Rows.push_back(phoneSynesthesiaInfoRow("ANALYZING AUDIO", syn.selectedFile(),
                                 "The level is being generated. You can browse while analysis finishes.", cyanC));
        s.Actions.push_back(
            {phoneModeID(TabSynesthesia, phoneModeAction::cancel), "CANCEL ANALYSIS", whiteC, true, false});
    } else if (!syn.analyzeError().empty()) {
        s.Rows.push_back(phoneSynesthesiaInfoRow("AUDIO COULD NOT BE READ", syn.analyzeError(), "Choose another file or retry.", orangeC));
        // RETRY is offered as enabled only with a file path, the same condition that
        // activateSynesthesia checks before it starts the analysis.
        s.Actions.push_back(
            {phoneModeID(TabSynesthesia, phoneModeAction::retry), "RETRY", cyanC, !syn.filePath().empty(), false});
    } else if (ready) {
        s.Rows.push_back(phoneSynesthesiaInfoRow("READY", syn.selectedFile(), "Review the generated level before starting.", greenC));
        s.Actions.push_back(
            {phoneModeID(TabSynesthesia, phoneModeAction::review), "REVIEW TRACK", greenC, true, false});
    }
    s.Rows.push_back(phoneSynesthesiaInfoRow("LOCAL AUDIO FILES", syn.browseDirectory()));
    if (syn.browseFiles().empty())
        s.Rows.push_back(phoneSynesthesiaInfoRow("NO AUDIO FILES HERE",
                                 "This browser shows files available to the game. Open a folder containing supported "
                                 "audio, or return after adding files to the game's storage."));
    for (size_t i = 0; i < syn.browseFiles().size(); ++i) {
        const auto& e = syn.browseFiles()[i];
        phonePageRow r;
        // The ID carries the position in browseFiles(), which activateSynesthesia passes to
        // openEntry. Sorting or filtering the rows here without mapping the index back would open
        // the wrong entry.
        r.ID = phoneModeID(TabSynesthesia, phoneModeAction::pick, int64_t(i)), r.Title = e.Name;
        r.Meta = e.IsDir ? "Folder • Tap to open" : "Audio file • Tap to analyze";
        r.Selected = !e.IsDir && e.Path == syn.filePath();
        s.Rows.push_back(std::move(r));
    }
    return {std::move(s), "syn:files:" + syn.browseDirectory()};
}

// Returns pointers into the synesthesia slot on a hit, so they show whatever the slot holds after
// a later rebuild. State that buildSynesthesia comes to read must be added to both the comparison
// and the key, or the page goes stale.
phoneModePages::described phoneModePages::synesthesiaSpec(hubServices& hub, stageServices& stages) {
    // An idle frame compares the state with the cached key in place: a key
    // built every frame would copy the paths.
    const synesthesiaPage& syn = synTab;
    const auto& synBrowseFiles = syn.browseFiles();
    auto& slot = synesthesia;
    const auto& k = slot.key;
    const std::optional<uint64_t> revision = hub.phonePageRevision();
    // Without a revision from the hub the page is not reused here. Pointers, counts and flags are
    // compared before the strings, so most changes are found cheaply. An empty list counts as
    // nullptr on both sides, because data() of an empty container need not be null.
    if (slot.valid && revision && slot.revision == *revision &&
        k.profile == syn.profile() && k.level == syn.level() && k.listing == syn.listing() &&
        k.files == (synBrowseFiles.empty() ? nullptr : synBrowseFiles.data()) && k.fileCount == synBrowseFiles.size() &&
        k.analyzing == syn.analyzing() && k.result == synResult && k.err == syn.analyzeError() &&
        k.path == syn.filePath() && k.selected == syn.selectedFile() && k.directory == syn.browseDirectory())
        return {&slot.spec, &slot.page};
    phoneSynesthesiaKey key{syn.profile(),
                            syn.level(),
                            synBrowseFiles.empty() ? nullptr : synBrowseFiles.data(),
                            synBrowseFiles.size(),
                            syn.analyzing(),
                            synResult,
                            syn.analyzeError(),
                            syn.filePath(),
                            syn.selectedFile(),
                            syn.browseDirectory(),
                            syn.listing()};
    return cachedPhonePage(synesthesia, revision, key, [&] { return buildSynesthesia(stages); });
}

// Carries out a command from the page's rows and actions. The conditions are tested again here, so
// a command that no longer fits the state changes nothing or falls back to the list.
void phoneModePages::activateSynesthesia(hubServices& hub, phoneModeCommand c) {
    using enum phoneModeAction;
    synesthesiaPage& syn = synTab;
    const bool ready = syn.ready();
    switch (c.kind) {
    case back:
        // Back takes two steps: from the preview to the file list, then from the list out of the
        // page.
        if (synResult)
            synResult = false;
        else
            hub.phonePageBack();
        break;
    case play:
        if (synResult && ready) syn.launch(hub);
        break;
    // Only the flag is dropped. The profile and level stay, so the list shows READY and REVIEW
    // TRACK can bring the preview back.
    case files: synResult = false; break;
    case retry:
        if (!syn.filePath().empty()) syn.startAnalysis();
        break;
    case cancel: syn.stopAnalysisWorker(); break;
    case review: synResult = ready; break;
    case pick:
        // The sign is tested before the cast, since -1 as a size_t would be a huge index.
        if (c.index >= 0) syn.openEntry(size_t(c.index));
        break;
    default: break;
    }
}

}  // namespace hw::stageselect
