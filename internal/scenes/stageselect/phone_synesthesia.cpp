// The phone SYNESTHESIA page: a browser of the device's audio files with the
// analysis state above it, and a preview of the generated level to start.

#include <memory>

#include "fmt/format.h"
#include "internal/audio/synesthesia/analyze.hpp"
#include "internal/data/levels.hpp"
#include "internal/geom/segment.hpp"
#include "internal/scenes/stageselect/internal.hpp"
#include "internal/scenes/stageselect/phone_modes.hpp"

namespace hw::stageselect {
namespace {


// Builds and runs a page that moves between browsing audio files and previewing the level
// generated from one. Each update polls the analysis, fetches the page spec from a one-slot cache
// and runs it; the ids it yields go to the activation method, which changes the browse folder, the
// chosen file or the preview flag. Those changes no longer match the cached key, so the next
// request rebuilds the spec. The rows made by this helper are disabled and carry no id, so they
// only inform.
phonePageRow phoneSynesthesiaInfoRow(std::string title, std::string body, std::string meta = {}, RGBA c = {}) {
    phonePageRow r;
    r.Title = std::move(title), r.Body = std::move(body), r.Meta = std::move(meta), r.Color = c;
    r.Enabled = false;
    return r;
}

// The routes and cores of a generated level, as the hub's mini map draws them.
std::shared_ptr<levelPresentation> synMapOf(const data::LevelDef& def) {
    auto p = std::make_shared<levelPresentation>();
    // A route needs two points to form a line, so shorter ones are left out of the map.
    for (const auto& route : def.Paths)
        if (route.Points.size() >= 2) p->routes.push_back(geom::TessellatePath(route.Points, 12));
    for (const auto& c : def.GetCorePositions()) p->cores.push_back({c.X, c.Y});
    return p;
}

}  // namespace

// Returns the spec with the page key that selects its stored scroll and focus. The key contains
// the folder or the previewed file, so each folder keeps its own position.
std::pair<phonePageSpec, std::string> Scene::buildPhoneSynesthesiaSpec() {
    phonePageSpec s;
    s.Title = "SYNESTHESIA", s.Subtitle = "Choose an audio file. Generate a level and play to its beat.";
    s.Color = magentaC, s.Back = true;
    const bool ready = synProfile != nullptr && synLevel != nullptr;
    // The preview also needs both results. If either is gone, the flag is ignored and the browser
    // is shown.
    if (phoneModes.synResult && ready) {
        const auto& p = *synProfile;
        s.Title = "TRACK PREVIEW", s.Subtitle.clear(), s.Focused = true;
        s.Rows.push_back(phoneSynesthesiaInfoRow(synSelectedFile,
                                 fmt::format("{} waves \u2022 {} difficulty\n{:.0f} BPM ({}) \u2022 {} \u2022 {:.0f} "
                                             "seconds",
                                             p.Sections.size(), synEnergyWord(p.OverallEnergy), p.BPM,
                                             synTempoWord(p.BPM), synKeyText(p.Key.Root, p.Key.Minor), p.Duration)));
        auto map = phoneSynesthesiaInfoRow("MAP PREVIEW", "");
        map.PreviewHeight = 160;
        // The spec is cached and drawn in later frames, so the callback shares ownership of the
        // finished map. It therefore doesn't depend on synLevel staying alive, and the routes
        // aren't tessellated again on each draw.
        map.DrawPreview = [this, m = synMapOf(*synLevel)](drovik::Image* dst, double x, double y, double w, double h) {
            drawMiniMap(dst, *m, {x, y, w, h});
        };
        s.Rows.push_back(std::move(map));
        s.Actions.push_back({"syn:play", "PLAY", greenC, true, false});
        s.Actions.push_back({"syn:files", "CHANGE TRACK", magentaC, true, false});
        return {std::move(s), "syn:preview:" + synFilePath};
    }
    // One state is shown at a time: a running analysis hides an earlier error or result, and an
    // error hides a result that is ready.
    if (synAnalyzing) {
        s.Rows.push_back(phoneSynesthesiaInfoRow("ANALYZING AUDIO", synSelectedFile,
                                 "The level is being generated. You can browse while analysis finishes.", cyanC));
        s.Actions.push_back({"syn:cancel", "CANCEL ANALYSIS", whiteC, true, false});
    } else if (!synAnalyzeErr.empty()) {
        s.Rows.push_back(phoneSynesthesiaInfoRow("AUDIO COULD NOT BE READ", synAnalyzeErr, "Choose another file or retry.", orangeC));
        s.Actions.push_back({"syn:retry", "RETRY", cyanC, !synFilePath.empty(), false});
    } else if (ready) {
        s.Rows.push_back(phoneSynesthesiaInfoRow("READY", synSelectedFile, "Review the generated level before starting.", greenC));
        s.Actions.push_back({"syn:review", "REVIEW TRACK", greenC, true, false});
    }
    s.Rows.push_back(phoneSynesthesiaInfoRow("LOCAL AUDIO FILES", synBrowseDir));
    if (synBrowseFiles.empty())
        s.Rows.push_back(phoneSynesthesiaInfoRow("NO AUDIO FILES HERE",
                                 "This browser shows files available to the game. Open a folder containing supported "
                                 "audio, or return after adding files to the game's storage."));
    for (size_t i = 0; i < synBrowseFiles.size(); ++i) {
        const auto& e = synBrowseFiles[i];
        phonePageRow r;
        // The index in the id is how activation finds the entry again: "syn:file:3" means
        // synBrowseFiles[3]. The list's address and length are part of the cache key, so a
        // replaced list gives new rows.
        r.ID = fmt::format("syn:file:{}", i), r.Title = e.Name;
        r.Meta = e.IsDir ? "Folder \u2022 Tap to open" : "Audio file \u2022 Tap to analyze";
        r.Selected = !e.IsDir && e.Path == synFilePath;
        s.Rows.push_back(std::move(r));
    }
    return {std::move(s), "syn:files:" + synBrowseDir};
}

std::pair<const phonePageSpec*, const std::string*> Scene::phoneSynesthesiaSpec() {
    // An idle frame compares the state with the cached key in place: a key
    // built every frame would copy the paths.
    auto& slot = phoneModes.synesthesia;
    const auto& k = slot.key;
    // The file list is compared by address and length, not by its names, and an empty list counts
    // as null on both sides. Any new state that the builder reads has to be added both here and to
    // the key below, or a stale page would be returned. Without a revision reader this shortcut is
    // never taken.
    if (slot.valid && modeRevisionReader != nullptr && slot.revision == modeRevisionReader->PresentationRevision() &&
        k.profile == synProfile.get() && k.level == synLevel.get() &&
        k.files == (synBrowseFiles.empty() ? nullptr : synBrowseFiles.data()) && k.fileCount == synBrowseFiles.size() &&
        k.analyzing == synAnalyzing && k.result == phoneModes.synResult && k.err == synAnalyzeErr &&
        k.path == synFilePath && k.selected == synSelectedFile && k.directory == synBrowseDir)
        return {&slot.spec, &slot.page};
    phoneSynesthesiaKey key{synProfile.get(),
                            synLevel.get(),
                            synBrowseFiles.empty() ? nullptr : synBrowseFiles.data(),
                            synBrowseFiles.size(),
                            synAnalyzing,
                            phoneModes.synResult,
                            synAnalyzeErr,
                            synFilePath,
                            synSelectedFile,
                            synBrowseDir};
    return cachedPhoneMode(phoneModes.synesthesia, key, [this] { return buildPhoneSynesthesiaSpec(); });
}

void Scene::activatePhoneSynesthesia(std::string_view id) {
    const bool ready = synProfile != nullptr && synLevel != nullptr;
    if (id == "back") {
        if (phoneModes.synResult)
            phoneModes.synResult = false;
        else
            phoneModeBack();
    } else if (id == "syn:play") {
        // The conditions are tested again here because an id may arrive after the state that
        // offered it has changed.
        if (phoneModes.synResult && ready) launchSynesthesia();
    } else if (id == "syn:files") {
        phoneModes.synResult = false;
    } else if (id == "syn:retry") {
        if (!synFilePath.empty()) startSynAnalysis();
    } else if (id == "syn:cancel") {
        stopSynAnalysisWorker();
    } else if (id == "syn:review") {
        phoneModes.synResult = ready;
    } else if (auto [i, ok] = phoneModeIndex(id, "syn:file:"); ok && i >= 0 && size_t(i) < synBrowseFiles.size()) {
        // Copied because the folder branch refreshes the list while the entry's path is in use.
        const synFileEntry e = synBrowseFiles[size_t(i)];
        if (e.IsDir) {
            synBrowseDir = e.Path;
            refreshSynBrowse();
        } else {
            // startSynAnalysis() takes no arguments, so the choice has to be stored before the
            // call. RETRY relies on the same stored path.
            synFilePath = e.Path, synSelectedFile = e.Name;
            startSynAnalysis();
        }
    }
}

void Scene::updatePhoneSynesthesia() {
    initSynFileBrowser();
    // A result that arrived this frame shows in the same frame.
    pollSynAnalysis();
    auto [spec, page] = phoneSynesthesiaSpec();
    runPhoneModePage(*page, [this](std::string_view id) { activatePhoneSynesthesia(id); }, *spec);
}

void Scene::drawPhoneSynesthesia(drovik::Image* dst) {
    // The spec is requested again because an action in this frame's update may have changed the
    // state; the new page is then drawn without a frame's delay.
    auto [spec, page] = phoneSynesthesiaSpec();
    drawPhoneModePage(dst, *page, *spec);
}

}  // namespace hw::stageselect
