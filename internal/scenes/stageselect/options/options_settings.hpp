/*
 * Adapts the save manager to the settings interface the OPTIONS pages are written against, so the
 * pages need not know the manager's own type. One-line calls are forwarded here in the class; the
 * keyed switches and the graphics preset's row are in the source file.
 */
#pragma once

// The OPTIONS pages' view of the save manager, for the executable's start-up.

#include <memory>

#include "internal/save/manager.hpp"
#include "internal/scenes/stageselect/options/options.hpp"

namespace hw::stageselect {

// Holds no setting of its own. The manager must not be null, since the methods use it without a
// check.
class optionsSettingsView final : public optionsSettings {
public:
    // Inside the initializer's parentheses m is the parameter, which hides the member of the same
    // name; moving it saves a second change of the reference count.
    explicit optionsSettingsView(std::shared_ptr<save::Manager> m) : m(std::move(m)) {}
    bool Flag(optFlag f) override;
    void SetFlag(optFlag f, bool v) override;
    int64_t Value(optValue v) override;
    void SetValue(optValue v, int64_t x) override;
    double GetRenderScale() override { return m->GetRenderScale(); }
    void SetRenderScale(double s) override { m->SetRenderScale(s); }
    optionsPresetRow ApplyGraphicsPreset(int64_t preset) override;
    void ApplyPresentationPreset(int64_t p) override { m->ApplyPresentationPreset(p); }
    std::pair<std::string, std::string> GetAudioDevice() override { return m->GetAudioDevice(); }
    void SetAudioDevice(const std::string& id, const std::string& name) override { m->SetAudioDevice(id, name); }
    std::pair<int64_t, int64_t> GetWindowedResolution() override { return m->GetWindowedResolution(); }
    void SetWindowedResolution(int64_t w, int64_t h) override { m->SetWindowedResolution(w, h); }
    std::pair<int64_t, int64_t> GetFullscreenResolution() override { return m->GetFullscreenResolution(); }
    void SetFullscreenResolution(int64_t w, int64_t h) override { m->SetFullscreenResolution(w, h); }
    // n, w and h name the display, not the wanted size; the pair returned is the size kept for
    // that display.
    std::pair<int64_t, int64_t> GetFullscreenResolutionForMonitor(std::string_view n, int64_t w, int64_t h) override {
        return m->GetFullscreenResolutionForMonitor(n, w, h);
    }
    // mw and mh are the display's own size and, with n, pick the entry; w and h are the size to
    // keep for it.
    void SetFullscreenResolutionForMonitor(std::string_view n, int64_t mw, int64_t mh, int64_t w, int64_t h) override {
        m->SetFullscreenResolutionForMonitor(n, mw, mh, w, h);
    }
    std::tuple<std::string, int64_t, int64_t> GetMonitorPreference() override { return m->GetMonitorPreference(); }
    void SetMonitorPreference(std::string_view n, int64_t w, int64_t h) override { m->SetMonitorPreference(n, w, h); }
    std::string GetRemoteLogTarget() override { return m->GetRemoteLogTarget(); }
    void SetRemoteLogTarget(std::string_view t) override { m->SetRemoteLogTarget(t); }
    void ResetProgress() override { m->ResetProgress(); }

private:
    // Shared ownership: the manager lives at least as long as this view.
    std::shared_ptr<save::Manager> m;
};

}  // namespace hw::stageselect
