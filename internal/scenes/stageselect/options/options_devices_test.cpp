/*
 * Runs the audio output choice of the options pages against a scripted device list and a player
 * save. The fixture hands the hub a settings view over the save manager and its own lister. Each
 * test sets the list and the saved device first, then calls OnEnter, and only then reads the shown
 * name or steps it. The shown name is read through an access struct and the stored choice through
 * the manager, so display and saving are checked apart.
 */
#include <filesystem>

#include <gtest/gtest.h>

#include <unistd.h>

#include "internal/audio/devices/devices.hpp"
#include "internal/save/ledger.hpp"
#include "internal/scenes/stageselect/hub_rig_test.hpp"
#include "internal/scenes/stageselect/options/options_rig_test.hpp"
#include "internal/scenes/stageselect/options/options_settings.hpp"

namespace hw::stageselect {

struct devicesTestAccess {
    static std::string shown(Scene& s) { return s.pages->optionsTab.audioDeviceName(); }
    static void step(Scene& s, int d) { s.pages->optionsTab.cycleAudioDevice(d); }
};

namespace {

using namespace testing;

// With fails set, this lister returns an error together with a lone default entry, so the caller
// gets both at once. Otherwise it returns list as it is, which may be empty.
struct listedDevices final : devices::Enumerator {
    std::vector<devices::AudioDevice> list;
    bool fails = false;
    bool IsSupported() override { return true; }
    std::pair<std::vector<devices::AudioDevice>, std::optional<Error>> ListOutputDevices() override {
        if (fails) return {{{"", "System Default", true}}, Error("failed to enumerate")};
        return {list, std::nullopt};
    }
};

class AudioDevices : public HubTest {
public:
    void SetUp() override {
        HubTest::SetUp();
        // A skip raised inside the base SetUp only returns from that function, so it has to be
        // checked for here before the hub is used.
        if (IsSkipped()) return;
        saved = std::make_unique<savedDir>("hw_devices_");
        manager = saved->manager;
        manager->LoadProfileFixture(save::defaultPlayerData());
        view = std::make_unique<optionsSettingsView>(manager);
        hub->SetOptionsServices(view.get(), nullptr, nullptr);
        hub->SetAudioDeviceEnumerator(&lister);
    }
    void TearDown() override {
        // The base teardown comes before the view is freed, because the hub was handed the view's
        // raw pointer. The save directory goes last, after the manager that was taken from it.
        HubTest::TearDown();
        view.reset();
        manager.reset();
        saved.reset();
    }
    std::unique_ptr<savedDir> saved;
    std::shared_ptr<save::Manager> manager;
    std::unique_ptr<optionsSettingsView> view;
    listedDevices lister;
};

TEST_F(AudioDevices, TheSavedDeviceIsFoundAndSteppingStoresTheChoice) {
    lister.list = {{"", "System Default", true}, {"HDMI 1", "HDMI 1", false}, {"USB DAC", "USB DAC", false}};
    manager->SetAudioDevice("USB DAC", "USB DAC");
    hub->OnEnter();
    EXPECT_EQ(devicesTestAccess::shown(*hub), "USB DAC");
    devicesTestAccess::step(*hub, 1);  // wraps to the system default
    EXPECT_EQ(manager->GetAudioDevice().first, "");
    EXPECT_EQ(manager->GetAudioDevice().second, "System Default");
    // From row 0 a step of -1 wraps the other way, to row 2 of the three.
    devicesTestAccess::step(*hub, -1);
    EXPECT_EQ(manager->GetAudioDevice().first, "USB DAC");
}

// A sound manager that opened the first listed device.
struct startedAudio final : AudioManager, audioStartupDevice {
    std::pair<std::string, std::string> device{"HDMI 1", "HDMI 1"};
    void PlayMusic(int64_t) override {}
    void PlaySound(int64_t) override {}
    bool IsMusicPlaying() override { return true; }
    bool IsMusicPaused() override { return false; }
    shapes::AudioManager* Waveform() override { return nullptr; }
    std::pair<std::string, std::string> GetStartupDevice() override { return device; }
};

// A choice other than the device the sound was opened on is marked: it only
// takes effect at the next start.
TEST_F(AudioDevices, AChoiceOtherThanTheDeviceInUseIsMarked) {
    startedAudio audio;
    hub->SetAudioManager(&audio);
    lister.list = {{"", "System Default", true}, {"HDMI 1", "HDMI 1", false}, {"USB DAC", "USB DAC", false}};
    manager->SetAudioDevice("HDMI 1", "HDMI 1");
    hub->OnEnter();
    EXPECT_EQ(devicesTestAccess::shown(*hub), "HDMI 1");
    devicesTestAccess::step(*hub, 1);
    EXPECT_EQ(devicesTestAccess::shown(*hub), "USB DAC *");
    // The choice is stored at once, even while its name carries the mark.
    EXPECT_EQ(manager->GetAudioDevice().first, "USB DAC");
    devicesTestAccess::step(*hub, 1);
    EXPECT_EQ(devicesTestAccess::shown(*hub), "System Default *");
}

TEST_F(AudioDevices, AFailedOrEmptyListShowsTheSystemDefault) {
    manager->SetAudioDevice("gone", "Gone");
    // The first pass reports an error, the second succeeds with no entries. The saved device is
    // listed in neither, so its stored name must not be shown.
    for (bool fails : {true, false}) {
        SCOPED_TRACE(fails);
        lister.fails = fails;
        lister.list.clear();
        hub->OnEnter();
        EXPECT_EQ(devicesTestAccess::shown(*hub), "System Default");
    }
}

}  // namespace
}  // namespace hw::stageselect
