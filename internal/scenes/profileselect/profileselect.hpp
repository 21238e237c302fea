#pragma once

// The profile selection, scene 1: three save slots as cards. Activating a
// slot loads the profile and enters the hub, or the tutorial for a profile
// that has neither finished nor put off the basics; a profile can be
// deleted after a confirmation; cancel returns to the main menu. The cloud
// status panel and the conflict dialog work once a cloud provider is set,
// which this build never does.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "internal/core/format.hpp"
#include "internal/game/host.hpp"
#include "internal/game/layout.hpp"
#include "internal/game/scene.hpp"
#include "internal/save/cloud.hpp"
#include "internal/save/manager.hpp"
#include "internal/save/records.hpp"
#include "internal/scenes/mainmenu/mainmenu.hpp"

namespace hw::profileselect {

using mainmenu::ActionState;
using mainmenu::AudioManager;
using mainmenu::PointerInput;
using mainmenu::SceneSetter;
using save::ProfileSummary;

class SaveManager {
public:
    virtual ~SaveManager() = default;
    virtual int64_t GetUIScale() = 0;
    virtual bool IsHighContrastTextEnabled() = 0;
    virtual bool IsPhotosensitiveMode() = 0;
    virtual ProfileSummary PeekProfile(int slot) = 0;
    virtual Result<void> LoadProfile(int slot) = 0;
    virtual bool FixtureActive() = 0;
    virtual Result<void> DeleteProfile(int slot) = 0;
    virtual int GetActiveSlot() = 0;
    virtual save::BindingData GetInputBindings() = 0;
    virtual bool IsTutorialCompleted() = 0;
    virtual std::string GetSelectedHero() = 0;
    virtual void SetSelectedHero(const std::string& id) = 0;
    virtual save::TrainingLessonProgress GetTrainingLessonProgress(const std::string& lesson) = 0;
    virtual save::CloudSyncInfo CloudSyncInfo() = 0;
    virtual bool HasCloudConflict(int slot) = 0;
    virtual Result<void> ResolveCloudConflict(int slot, bool useCloud) = 0;
    virtual Result<void> RetryCloudSync(int slot) = 0;
    // A new profile kept in memory and never written, for a slot that cannot
    // be used; ended before another slot is chosen.
    virtual void PlayWithoutSaving() {}
    virtual void EndPlayWithoutSaving() {}
};
class GameplayStarter {
public:
    virtual ~GameplayStarter() = default;
    virtual void SetLevel(int64_t level) = 0;
    virtual void SetMode(int64_t mode) = 0;
};
class AchievementSyncer {
public:
    virtual ~AchievementSyncer() = default;
    virtual void CheckRetroactive() = 0;
    virtual void SyncOffline() = 0;
};
// Replaces the resolved bindings with a profile's.
class BindingLoader {
public:
    virtual ~BindingLoader() = default;
    virtual void LoadBindings(const save::BindingData& b) = 0;
};

using ConfirmationChoice = uint8_t;  // 1 YES, anything else NO

// The phone card's four figure lines: level, stars, crystals, achievements.
std::array<std::string, 4> phoneProfileStatLines(const ProfileSummary& p, int64_t totalLevels);

struct deleteConfirmLayout {
    double x, y, w, h, titleY, warningY, detailsY, buttonW, buttonH, yesX, yesY, noX, noY;
};
struct cloudConflictLayout {
    double x, y, w, h, titleY, bodyY, errorY, keepX, cloudX, buttonY, buttonW, buttonH;
};

class Scene final : public game::Scene, public game::mcpUIProvider {
public:
    explicit Scene(SceneSetter* setter, PointerInput* pointer = nullptr);

    void SetAudioManager(AudioManager* a) { audio = a; }
    void SetSaveManager(SaveManager* m);
    void SetGameplayScene(GameplayStarter* g) { gameplay = g; }
    // The pad; the scene puts its virtual cursor on the focused card.
    void SetGamepad(input::Gamepad* g) { gamepad = g; }
    // Where the scene tells the player that this session is not saved.
    void SetToasts(game::ToastQueue* const* t) { toasts = t; }
    void SetActions(const ActionState* a, BindingLoader* loader) { actions = a, bindings = loader; }
    void SetAchievements(AchievementSyncer* a) { achievements = a; }
    // The number of campaign levels the cards show (the content's TotalLevels).
    void SetTotalLevels(int64_t n) { totalLevels = n; }

    void OnEnter() override;
    void OnExit() override {}
    Result<void> Update() override;
    void Draw(drovik::Image* screen) override;
    game::MCPUIState MCPUIState() override;

    game::UIRect cardRect(int i) const;
    game::UIRect deleteButtonRect(int i) const;
    deleteConfirmLayout computeDeleteConfirmLayout() const;
    // The delete confirmation's line about the slot's profile.
    static std::string deleteDetailsText(const ProfileSummary& p);
    cloudConflictLayout computeCloudConflictLayout() const;
    game::UIRect cloudStatusRect() const;
    int SelectedSlot() const { return selectedSlot; }
    bool DeleteConfirmOpen() const { return showDeleteConfirm; }
    bool LoadFailed(int i) const { return loadFailed[i]; }
    bool PlayingWithoutSaving() const { return unsaved; }
    // The lines a card that cannot be used shows; empty for a usable slot.
    std::vector<std::string_view> unusableCardLines(int i) const;
    // The footer's line.
    std::string_view footerText() const;
    const std::string& CloudRetryMessage() const { return cloudRetryMessage; }
    // The two lines of the cloud status panel.
    static std::pair<std::string, std::string> cloudStatusLines(const save::CloudSyncInfo& info,
                                                                const std::string& retryMessage);

private:
    struct pointerTarget {
        int kind = 0;  // 0 nothing, 1 card, 2 delete button, 3 cloud retry panel
        int slot = 0;
    };
    bool actionPressed(int a) const;
    void playSound(int64_t s);
    void refreshProfiles();
    bool slotDeletable(int i) const { return profiles[i].Exists && !loadFailed[i]; }
    std::pair<double, double> tickPointer() const;
    bool forEachPointer(const std::function<bool(double, double)>& handle);
    pointerTarget resolveProfilePointer(double x, double y) const;
    bool handleProfilePointer(double x, double y);
    void activateSlot(int i);
    void finishProfileActivation();
    void openDeleteConfirm(int slot);
    void updateDeleteConfirm();
    void doDelete();
    void updateCloudConflict();
    void resolveCloudConflict(bool useCloud);
    save::CloudSyncInfo cloudInfo() const;
    bool cloudRetryAvailable() const;
    void retryCloudSync();

    void drawCard(drovik::Image* dst, int i);
    void drawPopulatedCard(drovik::Image* dst, int i, double fx, double fy, double fw, double fh, double dx,
                           double dy);
    void drawPopulatedCardPhone(drovik::Image* dst, int i, double fx, double fy, double fw, double fh, double dx,
                                double dy);
    void drawDeleteButton(drovik::Image* dst, int i, double dx, double dy);
    void drawFooter(drovik::Image* dst);
    void drawCloudStatus(drovik::Image* dst);
    void drawDialogPanel(drovik::Image* dst, uint8_t dim, shapes::RGBA accent, double x, double y, double w, double h,
                         const std::string& title, double titleY);
    void drawDeleteConfirm(drovik::Image* dst);
    void drawCloudConflict(drovik::Image* dst);
    // Formats into the reused text buffer.
    template <class... A>
    std::string_view text(const char* fmt, const A&... args) {
        textBuf.clear();
        AppendSprintf(textBuf, fmt, args...);
        return textBuf;
    }

    SceneSetter* game;
    PointerInput* pointer;
    AudioManager* audio = nullptr;
    SaveManager* save = nullptr;
    GameplayStarter* gameplay = nullptr;
    input::Gamepad* gamepad = nullptr;
    game::ToastQueue* const* toasts = nullptr;
    bool unsaved = false;  // this scene started a profile that is not written
    int padCursorSlot = -1;  // the card the pad's cursor was put on; -1 none
    void placePadCursor();
    // Whether the pointer in use (the pad's cursor while it drives it) lies in the box.
    bool pointsAt(double x, double y, double w, double h) const;
    void playWithoutSaving(int slot);
    const ActionState* actions = nullptr;
    BindingLoader* bindings = nullptr;
    AchievementSyncer* achievements = nullptr;
    int64_t totalLevels = 0;
    double time = 0;
    std::array<ProfileSummary, 3> profiles{};
    int selectedSlot = 0;
    std::array<bool, 3> loadFailed{};
    bool showDeleteConfirm = false;
    int deleteSlot = 0;
    ConfirmationChoice deleteChoice = 0;
    bool showCloudConflict = false;
    int cloudConflictSlot = 0;
    uint8_t cloudConflictChoice = 0;
    std::string cloudConflictError;
    std::string cloudRetryMessage;
    std::unique_ptr<shapes::WaveformShader> waveformShader;
    std::unique_ptr<shapes::LineBatch> gridBatch;
    std::string textBuf;
    std::vector<int64_t> touchBuf;
};

}  // namespace hw::profileselect
