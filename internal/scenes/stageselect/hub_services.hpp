#pragma once

// What a page of the hub may ask of the hub: this frame's input, where the
// page is drawn, the animation clock, the profile and the way into an
// encounter. A page holds its own state and reaches the hub through this alone.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "internal/game/layout.hpp"
#include "internal/draw/primitives.hpp"
#include "internal/scenes/stageselect/hub_tabs.hpp"
#include "internal/ui/toast.hpp"

namespace drovik {
class Image;
}

namespace hw::ui {
class PointerClaims;
}

namespace hw::input {
class Actions;
class Gamepad;
}

namespace hw::stageselect {

class SaveManager;
class LevelSetter;
class AudioManager;
class achievementBook;
class upgradeAchievementSink;
class RogueRunChecker;
class versusBotMatchSetter;
struct towerSkillsView;
struct phonePageSpec;
struct phonePageLayout;
struct phonePageState;

// Input actions and sounds the hub uses.
inline constexpr int ActionConfirm = 18, ActionCancel = 19, ActionNavUp = 20, ActionNavDown = 21,
                     ActionNavLeft = 22, ActionNavRight = 23, ActionTabNext = 24, ActionTabPrev = 25,
                     ActionSubtabNext = 26, ActionSubtabPrev = 27;
inline constexpr int64_t SoundConfirm = 11, SoundCancel = 12;

class hubServices {
public:
    virtual ~hubServices() = default;
    // This frame's wheel movement; positive away from the player.
    virtual double wheelY() = 0;
    // Whether the action went down this tick; false without bindings.
    virtual bool justPressed(int action) = 0;
    // The pad's right stick, down positive, while its cursor is shown; 0 otherwise.
    virtual double padScrollY() = 0;
    // The pad's virtual cursor in reference pixels.
    virtual std::pair<double, double> padCursor() = 0;
    // A connected pad shows its virtual cursor.
    virtual bool padCursorShown() = 0;
    // The connected pad's D-pad held up, and held down.
    virtual std::pair<bool, bool> padUpDown() = 0;
    // Where this frame's toasts go, when the page's text fills the screen's top right.
    virtual void setToastRoom(const ui::ToastAnchor&) {}
    // The pointer in reference pixels, and whether its left button is held.
    virtual std::pair<double, double> cursor() = 0;
    virtual bool leftDown() = 0;
    virtual bool leftJustPressed() = 0;
    // The pad's confirm while its virtual cursor is shown: a tap, never also a confirm.
    virtual bool padConfirmIsTap() = 0;
    // Whether the engine key went down this tick.
    virtual bool keyJustPressed(int key) = 0;
    // A drag inside the rectangle moves offset within [0, max]; true while it drags.
    virtual bool dragScroll(double& offset, double max, double left, double top, double right, double bottom) = 0;
    // This tick's tap on the page: none when the hub's own controls took it
    // (then left says so) or an overlay drawn over the page did.
    struct tap {
        int x = 0, y = 0;
        bool happened = false, left = false;
    };
    virtual tap pageTap() = 0;
    // This tick's tap for an overlay drawn over the page: none unless the
    // pointer reaches its owner there.
    virtual tap overlayTap(const void* owner) = 0;
    // The overlay owner takes the pointer over the whole screen this frame.
    virtual void takePointer(const void* owner) = 0;
    // Who holds the pointer this frame, for a tooltip kept clear of them.
    virtual ui::PointerClaims* pointerClaims() = 0;
    // The page answered this tick's cancel; the hub does not go back on it.
    virtual void claimCancel() = 0;
    // The hub's own controls beside the page take a tap at (x, y); true when they did.
    virtual bool controlsTake(int x, int y) = 0;
    // Quietly shows a tab without pages of its own.
    virtual void showTab(Tab tab, std::string_view label) = 0;
    // Appends the characters typed this tick, in order.
    virtual void typedText(std::vector<char32_t>& out) = 0;
    // The hub enters afresh, as after the profile was reset.
    virtual void reenter() = 0;
    // The live actions the key bindings edit, and the pad; each may be null.
    virtual input::Actions* liveActions() = 0;
    virtual input::Gamepad* gamepad() = 0;
    // The desktop page's panel beside the sidebar, under the header.
    virtual game::UIRect contentPanel() = 0;
    // The desktop footer band's height (35 with its hints on one line).
    virtual double footerHeight() = 0;
    // The phone page's panel under the header, across the safe area.
    virtual game::UIRect phonePanel() = 0;
    // Where a list page's content starts below the header.
    virtual double listTop() = 0;
    // The list's scroll, which the hub keeps for each page between visits,
    // and the stop of its fling.
    virtual double& listScroll() = 0;
    virtual void stopListFling() = 0;
    // The list's fling speed, and how far its scroll moved in the drag under
    // way (0 without one).
    virtual double listFling() = 0;
    virtual double listDragTravel() = 0;
    // Any drag of the pointer ends here, and its fling with it.
    virtual void endDrag() = 0;
    // The wheel and the pad's stick move the list's scroll; its limit, and
    // the scroll brought back within it.
    virtual void scrollListByWheelAndStick() = 0;
    virtual double listScrollLimit() = 0;
    virtual void clampListScroll() = 0;
    // The preview pane beside a list listWidth wide.
    virtual game::UIRect previewPane(double listWidth) = 0;
    // The list pane of that layout, beside the sidebar.
    virtual game::UIRect listPane(double listWidth) = 0;
    // The left stick's step through a list this tick (-1 up, 1 down) while
    // the pad's cursor is shown and the hub has bindings; 0 otherwise.
    virtual int stickNavStep() = 0;
    // The same across (-1 left, 1 right).
    virtual int stickNavStepX() = 0;
    // The hub's animation time in seconds.
    virtual double clock() = 0;
    // The profile; null before the host hands one in.
    virtual SaveManager* save() = 0;
    // Whether the profile has met an enemy, a corruption (by name) or a
    // synergy; never without a profile that records it.
    enum class codexFind { enemy, corruption, synergy };
    virtual bool discovered(codexFind kind, std::string_view id) = 0;
    // The profile's presentation revision: it changes whenever what the pages
    // show of the profile may have; none when the profile does not count them.
    virtual std::optional<uint64_t> presentationRevision() = 0;
    // The next encounter's configuration (null in a hub without one), and
    // the switch into it once configured.
    virtual LevelSetter* encounter() = 0;
    virtual void enterEncounter() = 0;
    // Hands a versus recording to its viewer and switches to it; back from
    // it, the hub opens on this page again. False in a build without one.
    virtual bool watchVersus(std::vector<uint8_t> recording) = 0;
    // Asks the overlay pass for ARIA's portrait of an emotion at (x, y) this frame.
    virtual void requestPortrait(int64_t emotion, double x, double y) = 0;
    // The achievement manager's catalogue; null without one.
    virtual achievementBook* achievements() = 0;
    // The achievement feed's upgrade events; null without them.
    virtual upgradeAchievementSink* upgradeAchievements() = 0;
    // The hub's modal pages over the upgrades: the ARIA picker for a combat
    // slot, and the evolution view opened with a notice.
    virtual void openAriaPicker(int slot) = 0;
    virtual void openEvolutionNotice(std::string notice) = 0;
    // The running tutorial's spotlight goes out, for a page drawn over it.
    virtual void clearTutorialSpotlight() = 0;
    // The evolution overview's tab, when showing, gives way to the ARMORY grid.
    virtual void leaveEvolutionTab() = 0;
    // The notice under the UPGRADES page's combat slots.
    virtual void showUpgradeNotice(std::string text) = 0;
    // Into a training lesson by its index; false when it could not start.
    virtual bool startLesson(int index) = 0;
    // A star upgrade or mastery perk was bought: the running tutorial may
    // have asked for it.
    virtual void starUpgradeBought(std::string_view id) = 0;
    virtual void masteryPerkBought(std::string_view id) = 0;
    // Whether the running tutorial lights the SKILLS control of this hero,
    // and the pulse it lights it with.
    virtual bool tutorialLightsHeroSkills(std::string_view hero) = 0;
    virtual double tutorialPulse() = 0;
    // The skill the running tutorial asks for (empty when none), and its purchase.
    virtual std::string_view tutorialTargetSkill() = 0;
    virtual void tutorialTargetBought() = 0;
    // The tower whose SKILLS the running tutorial points at; empty when none.
    virtual std::string_view tutorialHighlightTower() = 0;
    // The profile's view of a tower's tree and its discovered synergies.
    virtual const towerSkillsView& towerSkills(std::string_view tower) = 0;
    // The tower's (or hero's) skill tree over the page, and whether it is open.
    virtual void openSkills(std::string_view tower) = 0;
    virtual bool skillsOpen() = 0;
    // The phone's overlay of the selected tower, scrolled to its top.
    virtual void openTowerOverlay() = 0;
    // The phone's overlay of the selected hero, scrolled to its top.
    virtual void openHeroOverlay() = 0;
    // The selected hero changed: the footer shows it afresh.
    virtual void refreshFooter() = 0;
    // Into a challenge by its id.
    virtual void startChallenge(std::string_view id) = 0;
    // Back from the encounter, the hub opens on the level selected now.
    virtual void returnToSelectedLevel() = 0;
    // The roguelike's run check (null without one), and the switch into its run.
    virtual RogueRunChecker* rogueRun() = 0;
    virtual void enterRogueRun() = 0;
    // Into a level of a mode: at the difficulty the player chose for it
    // (campaign) or the normal one, or at the one given.
    virtual void startLevel(int64_t level, int64_t mode) = 0;
    virtual void startLevelWithDifficulty(int64_t level, int64_t mode, int64_t difficulty) = 0;
    // The versus training's own scene (null without one), and the switch into it.
    virtual versusBotMatchSetter* versusTrainer() = 0;
    virtual void enterVersusTraining() = 0;
    virtual void playSound(int64_t sound) = 0;
    // The hub's raised action button with its label.
    virtual void drawActionButton(drovik::Image* dst, std::string_view label, shapes::RGBA fill, const game::UIRect& r,
                                  shapes::RGBA accent, shapes::RGBA labelColor, bool disabled) = 0;
    // The audio manager (null before the host hands one in), and its live
    // waveform drawn into a rectangle, when both are there.
    virtual AudioManager* audio() = 0;
    virtual void drawAudioWaveform(drovik::Image* dst, double x, double y, double w, double h) = 0;
    // The phone's described pages: the revision a cached description holds
    // for (none: describe every frame); a frame of a page's input under its
    // key, giving the action id it chose (empty for none) and the layout it
    // ran on, which lasts until the next page is measured; its drawing; and
    // the way back out of it.
    virtual std::optional<uint64_t> phonePageRevision() = 0;
    virtual std::pair<std::string, const phonePageLayout*> runPhonePage(std::string_view page,
                                                                         const phonePageSpec& spec) = 0;
    virtual void drawPhonePage(drovik::Image* dst, std::string_view page, const phonePageSpec& spec) = 0;
    virtual void phonePageBack() = 0;
    // The same for a page that keeps its own scroll and focus.
    virtual std::pair<std::string, const phonePageLayout*> runPhonePage(phonePageState& state,
                                                                         const phonePageSpec& spec) = 0;
    virtual void drawPhonePage(drovik::Image* dst, const phonePageState& state, const phonePageSpec& spec) = 0;
    // The list's drag and fling stop; the tap being tracked is forgotten
    // (the release makes none); the hub's back button, as if pressed.
    virtual void stopScrolling() = 0;
    virtual void forgetTap() = 0;
    virtual void back() = 0;
    // A phone row's icon of a tower, as the codex draws it.
    virtual std::function<void(drovik::Image*, double, double, double, double)> towerIcon(std::string_view tower) = 0;
    // The phone's chrome: the tab and group shown and the opening of one as its
    // sidebar row opens it; whether the back button shows; whether a modal
    // dialog or a focused page covers the chrome; whether a described phone
    // page is the view.
    virtual Tab activeTab() = 0;
    virtual TabGroup activeGroup() = 0;
    virtual void openGroup(TabGroup group) = 0;
    virtual bool backShown() = 0;
    virtual bool chromeCovered() = 0;
    virtual bool phonePageShown() = 0;
    // The press under way makes no tap on the list when it is released; its
    // drag and fling end.
    virtual void cancelPress() = 0;
    // What the phone shell reads of the view: the stages tab's sub-tab, the
    // group's landing grid shown, and the GLOSSARY or UPGRADES section grid
    // shown on its tab; the way out of a mode page to its group's grid; the
    // ARIA portrait no longer asked for this frame.
    virtual int stagesSubTab() = 0;
    virtual bool landingGridShown() = 0;
    virtual bool sectionGridShown() = 0;
    // Whether the CUSTOM tab asks to delete one of its levels.
    virtual bool customDeleteAsked() = 0;
    virtual void modeGridDrillOut() = 0;
    virtual void dropPortrait() = 0;
    // Whether the profile has opened a page (sub: the STAGES sub-tab or the
    // UPGRADES section; -1 for a page's own gate).
    virtual bool modeOpen(Tab tab, int sub) = 0;
    // Shows a page (sub: its sub-tab, -1 for none), with the click unless silent.
    virtual void openPage(Tab tab, int sub, bool silent) = 0;
    // The page's fade-in, 0 just switched to 1 settled, and its restart.
    virtual double tabFade() = 0;
    virtual void restartTabFade() = 0;
    // Whether the first visit lights the CAMPAIGN card, and its opening.
    virtual bool campaignCardLit() = 0;
    virtual void campaignCardOpened() = 0;
};

}  // namespace hw::stageselect
