/*
 * Shows three save slots as cards and turns keys, pad, mouse and touches into starting, restoring
 * or deleting one, then switches to stage select, gameplay or the main menu. Update feeds input to
 * one mode per tick: the cloud conflict dialog, else the delete dialog, else the cards; Draw
 * layers them by the same precedence. Both take their boxes from the same geometry functions, so
 * what is lit and what is hit agree. The cards work from copies of the profile summaries, which
 * have to be refreshed after a slot changes.
 */
#include "internal/scenes/profileselect/profileselect.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <ctime>
#include <string>
#include <utility>

#include "fork/drovik/keys.hpp"
#include "internal/core/format.hpp"
#include "internal/core/log.hpp"
#include "internal/input/gamepad.hpp"
#include "internal/render/gridbg/gridbg.hpp"
#include "internal/ui/prompts/prompts.hpp"
#include "internal/ui/text_growth.hpp"
#include "internal/ui/ui.hpp"

namespace hw::profileselect {
namespace {

using shapes::RGBA;
using namespace mainmenu;

constexpr RGBA cyan{0, 255, 255, 255}, white{255, 255, 255, 255}, red{255, 50, 50, 255}, amber{255, 190, 60, 255},
    violet{180, 100, 255, 255};
constexpr RGBA panelFill(uint8_t a) { return {10, 15, 25, a}; }

// The layout is asked again on each call and nothing is cached here, so drawing and hit tests work
// from the same current figures.
double W() { return static_cast<double>(game::Layout().ScreenWidth); }
double H() { return static_cast<double>(game::Layout().ScreenHeight); }
double L() { return static_cast<double>(game::Layout().SafeInsetLeft); }
double T() { return static_cast<double>(game::Layout().SafeInsetTop); }
double R() { return static_cast<double>(game::Layout().SafeInsetRight); }
double B() { return static_cast<double>(game::Layout().SafeInsetBottom); }
// Width left between the side insets, held at zero so that large insets cannot turn it negative.
double AW() { return std::max(W() - L() - R(), 0.0); }
double AH() { return std::max(H() - T() - B(), 0.0); }
double M() { return static_cast<double>(game::Layout().MinTouchSize); }
// Cuts toward zero, so 12.9 becomes 12; text positions are given in whole units.
int whole(double v) { return static_cast<int>(v); }
// The clamp comes before the cast because converting a double outside 0 to 255 to a uint8_t is
// undefined.
uint8_t byte(double v) { return static_cast<uint8_t>(std::clamp(v, 0.0, 255.0)); }
// All four edges count as inside, so a point on a border shared by two boxes belongs to both and
// the order of the tests decides.
bool inside(const game::UIRect& r, double x, double y) { return r.X <= x && x <= r.Right() && r.Y <= y && y <= r.Bottom(); }

std::string upper(std::string s) {
    // The cast to unsigned char is needed: toupper is undefined for the negative values a plain
    // char can hold. It works byte by byte, not on multi-byte letters.
    for (auto& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

int64_t statusOf(const save::CloudSyncInfo& i) { return static_cast<int64_t>(i.Status); }

// The status number is the index, so the words must stay in the order of the status values; a
// number outside 0 to 6 reads UNKNOWN instead of running off the table.
const char* statusWord(int64_t s) {
    static constexpr const char* words[] = {"DISABLED", "SYNCED", "UPLOADING", "DOWNLOADING",
                                            "CONFLICT", "ERROR",  "OFFLINE"};
    return s >= 0 && s < 7 ? words[s] : "UNKNOWN";
}

// Transfers (2, 3) are violet, a conflict (4) amber, error and offline (5, 6) red; all the rest,
// unknown numbers included, falls to cyan.
RGBA statusColor(int64_t s) {
    if (s == 2 || s == 3) return violet;
    if (s == 4) return amber;
    if (s == 5 || s == 6) return red;
    return cyan;
}

}  // namespace

// Without a pointer source the engine's is used, so pointer is not null afterwards, whereas the
// setter may be and is checked at each use. The scene keeps plain pointers, so both objects must
// outlive it.
Scene::Scene(SceneSetter* setter, PointerInput* p) : game(setter), pointer(p != nullptr ? p : &EnginePointer()) {
    textBuf.reserve(128);
    touchBuf.reserve(16);
}

// Pushes the stored display settings into the ui layer once, at this call; a later change in the
// save manager does not arrive through here. Null just detaches it.
void Scene::SetSaveManager(SaveManager* m) {
    save = m;
    if (m == nullptr) return;
    ui::SetUIScalePercent(static_cast<int>(m->GetUIScale()));
    ui::SetHighContrastText(m->IsHighContrastTextEnabled());
    ui::SetReducedMotion(m->IsPhotosensitiveMode());
}

bool Scene::actionPressed(int a) const { return actions != nullptr && actions->JustPressed(a); }

void Scene::playSound(int64_t s) {
    if (audio != nullptr) audio->PlaySound(s);
}

// Cards, hit tests, dialogs and the MCP state read these copies, so this has to run after whatever
// changes a slot. Without a save manager the old copies stay.
void Scene::refreshProfiles() {
    if (save == nullptr) return;
    for (int i = 0; i < 3; ++i) profiles[i] = save->PeekProfile(i);
}

// Puts the screen back to a fresh visit: both dialogs closed, messages and failed loads forgotten.
// The waveform shader and the grid batch survive from the visit before.
void Scene::OnEnter() {
    time = 0;
    showDeleteConfirm = showCloudConflict = false;
    deleteChoice = 0;
    cloudConflictChoice = 0;
    cloudConflictError.clear();
    cloudRetryMessage.clear();
    loadFailed = {};
    // Back here from a session that was not saved: the slots are read from disk again.
    if (std::exchange(unsaved, false) && save != nullptr) save->EndPlayWithoutSaving();
    // No slot has this number, so the next tick with the pad driving puts its cursor on the
    // focused card.
    padCursorSlot = -1;
    // Built on the first visit. A failure leaves it null, Draw then leaves the waveform out, and
    // the next visit tries again.
    if (!waveformShader) {
        if (auto w = shapes::NewWaveformShader(); w) {
            waveformShader = std::move(*w);
        } else {
            log::Printf("Warning: could not init waveform shader: %v", w.error());
        }
    }
    // Has to come after the unsaved session is ended above and before the search for an existing
    // profile below.
    refreshProfiles();
    selectedSlot = 0;
    // Focus goes to the first slot with a profile: with slot 0 empty and 1 and 2 filled it is 1,
    // and with all three empty it stays 0.
    for (int i = 0; i < 3; ++i) {
        if (profiles[i].Exists) {
            selectedSlot = i;
            break;
        }
    }
    if (audio != nullptr) audio->PlayMusic(1);
}

// The pointer in layout units. The pad's cursor already is in them, as placePadCursor writes card
// coordinates into it; the mouse position has to be converted.
std::pair<double, double> Scene::tickPointer() const {
    if (gamepad != nullptr && gamepad->Connected && gamepad->CursorActive) return {gamepad->CursorX, gamepad->CursorY};
    auto [x, y] = pointer->CursorPosition();
    return game::InputPositionRef(x, y);
}

// Offers the new presses of this tick to handle until one is taken, so at most one acts. Update
// must have filled touchBuf first.
bool Scene::forEachPointer(const std::function<bool(double, double)>& handle) {
    // Any new touch shuts out the mouse for this tick, even when no touch hits anything, so a
    // press reported as both touch and click is handled once.
    if (!touchBuf.empty()) {
        for (auto id : touchBuf) {
            auto [x, y] = pointer->TouchPosition(id);
            auto [rx, ry] = game::InputPositionRef(x, y);
            if (handle(rx, ry)) return true;
        }
        return false;
    }
    if (pointer->LeftJustPressed()) {
        auto [x, y] = tickPointer();
        return handle(x, y);
    }
    return false;
}

Result<void> Scene::Update() {
    time += 1.0 / 60.0;
    touchBuf.clear();
    // Gathered before the dialogs branch off, as their handlers read the same buffer through
    // forEachPointer.
    pointer->AppendJustPressedTouches(touchBuf);
    // An open dialog takes the whole tick: the cards, the retry key and the way back to the menu
    // do not react behind it.
    if (showCloudConflict) {
        updateCloudConflict();
        return Ok();
    }
    if (showDeleteConfirm) {
        updateDeleteConfirm();
        return Ok();
    }
    if (pointer->KeyJustPressed(drovik::KeyR) && cloudRetryAvailable()) {
        retryCloudSync();
        return Ok();
    }
    // Adding 2 modulo 3 is a step left without a negative number: from slot 0 it gives 2, from 2
    // it gives 1.
    if (actionPressed(ActionNavLeft)) selectedSlot = (selectedSlot + 2) % 3;
    if (actionPressed(ActionNavRight)) selectedSlot = (selectedSlot + 1) % 3;
    // Relies on the three digit keys having consecutive codes: KeyDigit1 + 2 selects slot 2, the
    // third card.
    for (int i = 0; i < 3; ++i)
        if (pointer->KeyJustPressed(drovik::KeyDigit1 + i)) selectedSlot = i;
    // After the focus keys, so the pad's cursor follows a move of the focus in the same tick.
    placePadCursor();
    if (actionPressed(ActionConfirm)) {
        playSound(SoundConfirm);
        activateSlot(selectedSlot);
    }
    // Opens the question for the focused slot; nothing is deleted until updateDeleteConfirm gets
    // its yes.
    if ((pointer->KeyJustPressed(drovik::KeyDelete) || pointer->KeyJustPressed(drovik::KeyBackspace)) &&
        slotDeletable(selectedSlot)) {
        playSound(SoundConfirm);
        openDeleteConfirm(selectedSlot);
    }
    if (actionPressed(ActionCancel)) {
        playSound(SoundCancel);
        if (game != nullptr) game->SetScene(game::SceneMainMenu);
    }
    forEachPointer([this](double x, double y) { return handleProfilePointer(x, y); });
    return Ok();
}

// The smaller target wins where boxes overlap: the retry box, while a retry is possible, before
// the cards, and DEL before the card it lies on. The kinds are the ones handleProfilePointer
// switches on: 1 card, 2 DEL, 3 retry.
Scene::pointerTarget Scene::resolveProfilePointer(double x, double y) const {
    if (cloudRetryAvailable() && inside(cloudStatusRect(), x, y)) return {3, 0};
    for (int i = 0; i < 3; ++i) {
        if (!inside(cardRect(i), x, y)) continue;
        if (slotDeletable(i) && inside(deleteButtonRect(i), x, y)) return {2, i};
        return {1, i};
    }
    return {};
}

// True tells forEachPointer that the press is used up. A press on a card also moves the focus
// there; DEL and retry leave the focus where it was.
bool Scene::handleProfilePointer(double x, double y) {
    auto t = resolveProfilePointer(x, y);
    switch (t.kind) {
        case 1:
            playSound(SoundConfirm);
            selectedSlot = t.slot;
            activateSlot(t.slot);
            return true;
        case 2:
            playSound(SoundConfirm);
            openDeleteConfirm(t.slot);
            return true;
        case 3: retryCloudSync(); return true;
        default: return false;
    }
}

void Scene::activateSlot(int i) {
    if (save == nullptr) return;
    // A card that said it cannot be used offers play without saving: a
    // retry first, and that when the retry fails too, else a slot that never
    // loads keeps the player out of the game.
    const bool unusable = loadFailed[i] || (profiles[i].Damaged && !profiles[i].Restorable);
    // An active fixture skips the load and goes straight on with the refreshed summaries.
    if (!save->FixtureActive()) {
        if (auto r = save->LoadProfile(i); !r) {
            log::Printf("[PROFILE] Failed to load slot %d: %v", i, r.error());
            // A slot that looked fine needs two failures: the first marks it and its card offers a
            // retry, the second starts play without saving. A damaged slot without a backup gets
            // there on its first failed load, because its card already said so.
            loadFailed[i] = true;
            if (unusable) playWithoutSaving(i);
            return;
        }
    }
    // A successful load clears the mark, and the summaries are read again because the load may
    // have changed the slot.
    loadFailed[i] = false;
    refreshProfiles();
    // The activation stops here until the player picks a copy; resolveCloudConflict then carries
    // it on, while cancelling stays on this screen.
    if (save->HasCloudConflict(i)) {
        showCloudConflict = true;
        cloudConflictSlot = i;
        cloudConflictChoice = 0;
        cloudConflictError.clear();
        return;
    }
    finishProfileActivation();
}

// Reached from activateSlot, which has already checked save. The unsaved flag makes the next
// OnEnter end this mode before the slots are read.
void Scene::playWithoutSaving(int slot) {
    save->PlayWithoutSaving();
    unsaved = true;
    log::Printf("[PROFILE] Slot %d cannot be used: playing without saving", slot);
    // toasts points at a pointer held elsewhere, so both levels may be null. Without a toast the
    // session starts all the same.
    if (toasts != nullptr && *toasts != nullptr) {
        // The reason comes from the last summary read. With an empty Problem the line starts "THE
        // SAVE CANNOT BE LOADED: this session's progress".
        const std::string& why = profiles[slot].Problem;
        (*toasts)->Push("Playing without saving",
                        (why.empty() ? std::string("THE SAVE CANNOT BE LOADED") : why) +
                            ": this session's progress is not written to disk.",
                        "Back on the profile screen another slot can be chosen.");
    }
    finishProfileActivation();
}

// Takes a box in layout units, like the rects of the geometry functions below.
bool Scene::pointsAt(double x, double y, double w, double h) const {
    // While the pad drives the pointer the mouse resting somewhere lights nothing.
    if (gamepad != nullptr && gamepad->Connected && gamepad->CursorActive)
        return inside({x, y, w, h}, gamepad->CursorX, gamepad->CursorY);
    return ui::IsHovered(x, y, w, h);
}

void Scene::placePadCursor() {
    // Forgetting the slot here makes the cursor jump to the focused card again once the pad takes
    // over anew.
    if (gamepad == nullptr || !gamepad->Connected || !gamepad->CursorActive) {
        padCursorSlot = -1;
        return;
    }
    // The pad's cursor stands on the focused card when the pad takes over
    // and when the focus moves (else it lights one card while the focus is
    // on another); the stick is free between.
    if (padCursorSlot == selectedSlot) return;
    // When focus goes from 0 to 1 the cursor jumps once to the middle of card 1; later ticks
    // return above until the focus changes again. It is written into the shared gamepad, where
    // tickPointer and pointsAt read it.
    padCursorSlot = selectedSlot;
    const auto r = cardRect(selectedSlot);
    gamepad->CursorX = r.X + r.W / 2;
    gamepad->CursorY = r.Y + r.H / 2;
}

// A damaged file with a backup says it restores: told only to retry, the
// player would never learn the progress can come back.
std::vector<std::string_view> Scene::unusableCardLines(int i) const {
    const ProfileSummary& p = profiles[i];
    // No lines means the card is drawn as usual. A failed load outweighs a backup: the same
    // damaged slot first says SELECT TO RESTORE and, once the load has failed, SELECT TO RETRY.
    if (!loadFailed[i] && !p.Damaged) return {};
    if (!loadFailed[i] && p.Restorable) return {"SAVE DAMAGED", "SELECT TO RESTORE", "FROM A BACKUP"};
    return {"SAVE UNAVAILABLE", "PROGRESS KEPT", "SELECT TO RETRY"};
}

std::string_view Scene::footerText() const {
    return "[LEFT/RIGHT] Navigate  |  [ENTER] Select  |  [DEL] Delete  |  [ESC] Back";
}

// The common end of a normal load, a resolved conflict and play without saving. The callers have
// made sure that save is set; the other neighbours may be absent.
void Scene::finishProfileActivation() {
    if (achievements != nullptr) {
        achievements->CheckRetroactive();
        achievements->SyncOffline();
    }
    if (bindings != nullptr) bindings->LoadBindings(save->GetInputBindings());
    // A profile with no hero chosen gets a default one before another scene is asked for.
    if (save->GetSelectedHero().empty()) save->SetSelectedHero("hero_overture");
    // A finished tutorial or a deferred basics lesson leads to stage select; otherwise the player
    // goes straight into level 1 in mode 5.
    if (save->IsTutorialCompleted() || save->GetTrainingLessonProgress("basics").Deferred) {
        if (game != nullptr) game->SetScene(game::SceneStageSelect);
        return;
    }
    // With no gameplay object there is nothing to set up, so the screen stays. Level and mode are
    // set before the switch is requested.
    if (gameplay == nullptr) return;
    gameplay->SetLevel(1);
    gameplay->SetMode(5);
    if (game != nullptr) game->SetScene(game::SceneGameplay);
}

// Choice 0 is NO, so a confirm pressed right after opening cancels instead of deleting.
void Scene::openDeleteConfirm(int slot) {
    showDeleteConfirm = true;
    deleteSlot = slot;
    deleteChoice = 0;
}

// Checks one input after another and returns at the first that applies, so a tick does one thing:
// Y, then N or cancel, then a change of choice, then confirm, then the pointer.
void Scene::updateDeleteConfirm() {
    auto close = [this] { showDeleteConfirm = false; };
    if (pointer->KeyJustPressed(drovik::KeyY)) {
        playSound(SoundConfirm);
        doDelete();
        return;
    }
    if (pointer->KeyJustPressed(drovik::KeyN) || actionPressed(ActionCancel)) {
        playSound(SoundCancel);
        close();
        return;
    }
    // Raw arrow keys and navigation actions share one condition, so an arrow that is also bound to
    // an action flips the choice once, not twice.
    if (pointer->KeyJustPressed(drovik::KeyArrowLeft) || pointer->KeyJustPressed(drovik::KeyArrowRight) ||
        actionPressed(ActionNavLeft) || actionPressed(ActionNavRight)) {
        deleteChoice = deleteChoice == 1 ? 0 : 1;
        return;
    }
    if (pointer->KeyJustPressed(drovik::KeyEnter) || actionPressed(ActionConfirm)) {
        if (deleteChoice == 1) {
            playSound(SoundConfirm);
            doDelete();
        } else {
            playSound(SoundCancel);
            close();
        }
        return;
    }
    // The same layout drawDeleteConfirm uses, so the press is tested against the buttons as drawn.
    auto l = computeDeleteConfirmLayout();
    forEachPointer([&](double x, double y) {
        if (inside({l.yesX, l.yesY, l.buttonW, l.buttonH}, x, y)) {
            playSound(SoundConfirm);
            doDelete();
            return true;
        }
        if (inside({l.noX, l.noY, l.buttonW, l.buttonH}, x, y)) {
            playSound(SoundCancel);
            close();
            return true;
        }
        return false;
    });
}

// A failed delete is logged and the dialog closes either way; the refreshed cards show what the
// slot holds now.
void Scene::doDelete() {
    if (save != nullptr) {
        if (auto r = save->DeleteProfile(deleteSlot); !r) log::Printf("[PROFILE] Delete failed: %v", r.error());
    }
    showDeleteConfirm = false;
    refreshProfiles();
}

save::CloudSyncInfo Scene::cloudInfo() const { return save != nullptr ? save->CloudSyncInfo() : save::CloudSyncInfo{}; }

// True for error (5) and offline (6). The R key, the pointer target and the MCP item all ask here,
// so they offer the retry under the same condition.
bool Scene::cloudRetryAvailable() const {
    auto s = statusOf(cloudInfo());
    return s == 5 || s == 6;
}

void Scene::retryCloudSync() {
    if (save == nullptr) return;
    int slot = save->GetActiveSlot();
    // A negative number means no slot is active and there is nothing to retry for; the status box
    // then shows this hint.
    if (slot < 0) {
        cloudRetryMessage = "SELECT A PROFILE TO RETRY";
        return;
    }
    if (auto r = save->RetryCloudSync(slot); !r) {
        log::Printf("[PROFILE] Cloud retry failed: %v", r.error());
        // Stays in the status box, ahead of the sync's own text, until another retry replaces or
        // clears it or the screen is entered again.
        cloudRetryMessage = "RETRY FAILED — " + upper(r.error().Message());
        return;
    }
    cloudRetryMessage.clear();
    refreshProfiles();
}

// Cancel closes the question without deciding: no copy is chosen and no activation follows.
// Selecting the slot again asks anew while HasCloudConflict still reports it.
void Scene::updateCloudConflict() {
    if (actionPressed(ActionCancel) || pointer->KeyJustPressed(drovik::KeyEscape)) {
        playSound(SoundCancel);
        showCloudConflict = false;
        return;
    }
    if (pointer->KeyJustPressed(drovik::KeyArrowLeft) || pointer->KeyJustPressed(drovik::KeyArrowRight) ||
        actionPressed(ActionNavLeft) || actionPressed(ActionNavRight)) {
        cloudConflictChoice = cloudConflictChoice == 0 ? 1 : 0;
        return;
    }
    if (pointer->KeyJustPressed(drovik::KeyEnter) || actionPressed(ActionConfirm)) {
        // Choice 0 keeps this device's save, 1 takes the cloud's.
        resolveCloudConflict(cloudConflictChoice == 1);
        return;
    }
    auto l = computeCloudConflictLayout();
    forEachPointer([&](double x, double y) {
        if (inside({l.keepX, l.buttonY, l.buttonW, l.buttonH}, x, y)) {
            // Set before resolving: if that fails the dialog stays open, with the focus on the
            // button that was pressed.
            cloudConflictChoice = 0;
            resolveCloudConflict(false);
            return true;
        }
        if (inside({l.cloudX, l.buttonY, l.buttonW, l.buttonH}, x, y)) {
            cloudConflictChoice = 1;
            resolveCloudConflict(true);
            return true;
        }
        return false;
    });
}

// On failure the dialog stays open with the error line, so the player can try again or cancel. On
// success the activation that activateSlot broke off is completed.
void Scene::resolveCloudConflict(bool useCloud) {
    if (save == nullptr) return;
    if (auto r = save->ResolveCloudConflict(cloudConflictSlot, useCloud); !r) {
        log::Printf("[PROFILE] Cloud conflict resolution failed: %v", r.error());
        cloudConflictError = "SYNC FAILED — TRY AGAIN OR CANCEL";
        return;
    }
    playSound(SoundConfirm);
    showCloudConflict = false;
    cloudConflictError.clear();
    refreshProfiles();
    finishProfileActivation();
}

std::pair<std::string, std::string> Scene::cloudStatusLines(const save::CloudSyncInfo& info,
                                                            const std::string& retryMessage) {
    // The second line takes the first that applies: the retry message, the error of a retryable
    // status, the last sync time, the bare retry hint, then CLOUD READY. Provider "drive" in
    // status 5 with the error "timeout" gives "DRIVE // ERROR" and "TAP / R TO RETRY — TIMEOUT".
    auto s = statusOf(info);
    bool retryable = s == 5 || s == 6;
    std::string first = upper(info.Provider) + " // " + statusWord(s);
    std::string second;
    if (!retryMessage.empty()) {
        second = retryMessage;
    } else if (retryable && !info.LastError.empty()) {
        second = "TAP / R TO RETRY — " + upper(info.LastError);
    } else if (info.LastSyncAt != save::CloudTime{}) {
        std::time_t t = std::chrono::system_clock::to_time_t(info.LastSyncAt);
        // Only the game-loop thread formats times here.
        std::tm tm = *std::localtime(&t);
        // Padded to two digits in local time, so five past nine reads 09:05.
        second = Sprintf("LAST SYNC %02d:%02d", tm.tm_hour, tm.tm_min);
    } else if (retryable) {
        second = "TAP / R TO RETRY";
    } else {
        second = "CLOUD READY";
    }
    return {first, second};
}

// ---- geometry ----

game::UIRect Scene::cardRect(int i) const {
    if (game::IsPhone()) {
        // Lower, wider cards between the title and the footer.
        double cw = std::min((AW() - 56 - 36) / 3, 400.0);
        // 36 is two gaps of 18 and 56 the margins of 28. With an inner width of 800 a card is (800
        // - 92) / 3 = 236 wide and the first starts 28 from the left inset.
        double x = L() + (AW() - (36 + 3 * cw)) / 2 + (18 + cw) * i;
        double top = T() + 120, bottom = H() - B() - 18;
        // Centred in the room below the titles. Where 250 does not fit, the lower limit wins: with
        // no insets and a height of 360 the room runs from 120 to 342, so y goes from 120 up to
        // 92.
        double y = std::max(top, top + (bottom - top - 250) / 2);
        if (y + 250 > bottom) y = bottom - 250;
        return {x, y, cw, 250};
    }
    // Gaps are 30 here. An inner width of 1280 would give 388, capped to 340, so the row is 1080
    // wide and the cards start at 100, 470 and 840.
    double cw = std::min((AW() - 56 - 60) / 3, 340.0);
    double x = L() + AW() / 2 - (60 + 3 * cw) / 2 + (30 + cw) * i;
    // Half of the height of 380 above the middle, then 20 higher.
    double y = T() + AH() / 2 - 190 - 20;
    return {x, y, cw, 380};
}

// Above 100 % the desktop's DEL grows with its label, keeping the room about
// it the label has at 100 %, so the label keeps its grown size; for drawing
// and for the pointer alike.
game::UIRect Scene::deleteButtonRect(int i) const {
    auto c = cardRect(i);
    // Off the desktop DEL is a square of the minimum touch size. The label's growth is added on
    // the desktop alone.
    double w = game::IsDesktop() ? 50 : M(), h = game::IsDesktop() ? 28 : M();
    if (game::IsDesktop()) w += ui::TextWidthGrowth("DEL", 18), h += ui::TextGrowth(18);
    return {c.X + c.W - w - 10, c.Y + 10, w, h};
}

// Used to measure the dialog's width. drawDeleteConfirm formats the same line itself, so both
// formats must change together or the panel no longer fits it.
std::string Scene::deleteDetailsText(const ProfileSummary& p) {
    return Sprintf("Level %d | %d Stars | %d Crystals", p.HighestLevel, p.TotalStars, p.Crystals);
}

// Above 100 % the panel widens by what the details line grows, so a line that
// is whole at 100 % stays whole; and the text rows move down by half what a
// line grows, as each box stands centred on its row: the title keeps its room
// under the panel's top edge and every gap stays as at 100 %.
deleteConfirmLayout Scene::computeDeleteConfirmLayout() const {
    std::string title = Sprintf("DELETE PROFILE %d?", deleteSlot + 1);
    constexpr std::string_view warning = "THIS CANNOT BE UNDONE";
    double tw = std::max(ui::MeasureText(title, 18).first, ui::MeasureText(warning, 18).first);
    double lh = ui::TextHeight(18);
    const double least = game::IsPhone() ? 360.0 : 400.0;
    double w = std::max(tw + 32, least);
    if (const auto& p = profiles[deleteSlot]; p.Exists) {
        // Taking the growth off the measured widths gives what the two lines need at 100 %, the
        // base to which the details line's growth is added.
        double tw100 = std::max(ui::MeasureText(title, 18).first - ui::TextWidthGrowth(title, 18),
                                ui::MeasureText(warning, 18).first - ui::TextWidthGrowth(warning, 18));
        w = std::max(w, std::max(tw100 + 32, least) + ui::TextWidthGrowth(deleteDetailsText(p), 18));
        // The profile's figures are what the player is about to lose: the
        // panel is never narrower than their line, whatever their values.
        w = std::max(w, ui::MeasureText(deleteDetailsText(p), 18).first + 32);
    }
    // The two buttons with their gap take 310, and 342 leaves 16 on both sides. The upper bound is
    // raised to 342 as well, because clamp is undefined when its upper limit lies below the lower
    // one.
    w = std::clamp(w, 342.0, std::max(342.0, AW() - 40));
    double bh = game::IsDesktop() ? 45 : std::max(45.0, M());
    // With a line height of 20 and buttons of 45 the panel is 163 high: the buttons start at 102,
    // end at 147 and leave 16 below.
    double h = bh + 3 * lh + 58;
    // Centred between margins of 20 inside the insets; a panel too tall for that starts at the top
    // margin and runs over at the bottom.
    double y = std::max(T() + 20, T() + 20 + ((H() - B() - 20) - (T() + 20) - h) / 2);
    double x = L() + AW() / 2 - w / 2;
    double yesX = x + (w - 310) / 2;
    double by = y + 3 * lh + 42;
    double row = y + ui::TextGrowth(18) / 2;
    // Filled by position, so the values must stay in the order of the struct's fields. NO starts
    // 170 after YES: a width of 140 and a gap of 30.
    return {x, y, w, h, row + 16, row + lh + 22, row + 2 * lh + 28, 140, bh, yesX, by, yesX + 170, by};
}

cloudConflictLayout Scene::computeCloudConflictLayout() const {
    double w = std::min(AW() - 40, 650.0);
    double bh = game::IsDesktop() ? 50 : std::max(50.0, M());
    // Buttons are 250 wide where two of them and the gap of 20 fit. A panel of 560 leaves 512,
    // less than 520, so they shrink to 246.
    double bw = w - 48 < 520 ? (w - 48 - 20) / 2 : 250;
    double h = std::max(170 + bh, 260.0);
    double top = T() + 20;
    double y = std::max(top, top + ((H() - B() - 20) - top - h) / 2);
    double x = L() + AW() / 2 - w / 2;
    // Placed from the bottom edge up: in a panel of 260 with buttons of 50 they start at 186, and
    // the error line stands 30 above, at 156.
    double buttonY = y + h - bh - 24;
    double keepX = x + (w - (2 * bw + 20)) / 2;
    return {x, y, w, h, y + 24, y + 72, buttonY - 30, keepX, keepX + bw + 20, buttonY, bw, bh};
}

game::UIRect Scene::cloudStatusRect() const {
    double m = 28, maxW = 340, h = 58;
    if (game::IsPhone()) m = 14, maxW = 290, h = M();
    // Off the desktop the box is a touch target, so it is at least the minimum touch size high.
    if (!game::IsDesktop()) h = std::max(h, M());
    // Anchored to the top right: with an inner width of 1280 and no insets the desktop box is 340
    // wide and starts at 912.
    double w = std::min(maxW, AW() - 2 * m);
    return {L() + AW() - w - m, T() + m, w, h};
}

// ---- drawing ----

void Scene::Draw(drovik::Image* dst) {
    if (audio != nullptr && waveformShader) waveformShader->Draw(dst, audio->Waveform(), time);
    if (!gridBatch) gridBatch = std::make_unique<shapes::LineBatch>(shapes::NewLineBatch(100));
    // Reduced motion pins the grid at offset 0, so it stands still while time goes on for the
    // rest.
    double offset = ui::ReducedMotion() ? 0 : gridOffset(time);
    // DrawSnapped reports whether it drew the grid; drawGrid is the fallback, with the same
    // spacing and offset, so the two look alike.
    if (!gridbg::DrawSnapped(dst, {15, 30, 45, 255}, 60, offset, 0)) drawGrid(dst, *gridBatch, W(), H(), offset);
    const bool phone = game::IsPhone();
    ui::DrawUITextCenteredSized(dst, "SELECT PROFILE", whole(W() / 2), phone ? 40 : 60, cyan, 32);
    ui::DrawUITextCentered(dst, "Choose a save slot to continue", whole(W() / 2), phone ? 90 : 110, white);
    drawCloudStatus(dst);
    for (int i = 0; i < 3; ++i) drawCard(dst, i);
    drawFooter(dst);
    // Drawn last to lie over the cards, and in the order Update gives them: a conflict hides the
    // delete question.
    if (showCloudConflict) {
        drawCloudConflict(dst);
    } else if (showDeleteConfirm) {
        drawDeleteConfirm(dst);
    }
}


void Scene::drawCard(drovik::Image* dst, int i) {
    auto r = cardRect(i);
    auto [tx, ty] = tickPointer();
    bool hovered = pointsAt(r.X, r.Y, r.W, r.H);
    // Over DEL the card itself does not light, matching resolveProfilePointer, where a press there
    // goes to the button.
    if (slotDeletable(i) && inside(deleteButtonRect(i), tx, ty)) hovered = false;
    bool pressed = hovered && pointer->LeftDown();
    bool selected = i == selectedSlot;
    ui::SurfaceStyle st;
    st.Elevation = ui::SurfaceRaised;
    st.Depth = 5;
    st.AccentSide = ui::AccentTop;
    st.Accent = selected ? cyan : RGBA{60, 100, 140, 255};
    st.Fill = selected ? RGBA{0, 25, 25, 236} : panelFill(232);
    // Pressed outranks hover and hover outranks selected; the selection still shows in the cyan
    // accent and the darker fill.
    st.State = pressed ? ui::StatePressed : hovered ? ui::StateHover : selected ? ui::StateSelected : ui::StateIdle;
    st.Time = time;
    // An opaque ground under the face: the waveform showing through the middle card made its text unreadable.
    shapes::DrawRect(dst, panelFill(255), r.X, r.Y, r.W, r.H);
    // f is the face as drawn, which may stand off from r. Contents are laid out on f, and the
    // difference is handed on so that DEL moves along with the face.
    auto f = ui::DrawSurface(dst, r.X, r.Y, r.W, r.H, st);

    // A failed load, or a file that is there but cannot be used: never shown
    // as an empty slot, which would invite a new game over it.
    if (const auto lines = unusableCardLines(i); !lines.empty()) {
        // Rows are at least 28 high and the block is centred: three such rows take 84, starting 42
        // above the middle of the face.
        double lh = std::max(8 + ui::TextHeight(18), 28.0);
        const double n = double(lines.size());
        double top = f.Y + (f.H - n * lh) / 2;
        for (size_t k = 0; k < lines.size(); ++k)
            ui::DrawUITextInBox(dst, lines[k], amber, f.X + 15, top + double(k) * lh, f.W - 30, lh);
        return;
    }
    double cx = f.X + f.W / 2, cy = f.Y + f.H / 2;
    if (!profiles[i].Exists) {
        int ey = whole(cy - 30);
        ui::DrawUITextCenteredSized(dst, "EMPTY", whole(cx), ey, white, 24);
        // Above 100 % the button grows with its label, so the label keeps its
        // room about it, and stands lower by what EMPTY grows below its middle;
        // its hover box follows it.
        // The label grows from what it reads at 100 %, the readable floor where
        // the window lifts it there.
        const double drop = ui::TextGrowth(24) / 2;
        const double ls = ui::ReadableBaseSize(14);
        const double own = ui::MeasureText("NEW GAME", 14).first - ui::TextWidthGrowth("NEW GAME", 14);
        // The width grows by what the label gained over its size at 100 %: a label going from 80
        // to 110 makes the button 190 wide.
        const double bw = 160 + std::max(0.0, ui::MeasureText("NEW GAME", ls).first - own);
        const double bh = 36 + ui::ReadableBaseGrowth(14);
        double bx = cx - bw / 2, by = ey + 30 + drop;
        double rcx = r.X + r.W / 2, rcy = r.Y + r.H / 2;
        // Tested against the card's resting rect, not the shifted face, so the face's movement
        // cannot carry the box away from the pointer. The button is no target of its own: a press
        // on it counts as a press on the card.
        bool bHover = pointsAt(rcx - bw / 2, rcy + drop, bw, bh);
        RGBA accent = white, label = white, fill = panelFill(190);
        uint8_t state = ui::StateIdle;
        if (selected || bHover) {
            // The pulse scales the alphas: at 1 the accent has 200, at 0 it has 0.6 * 200 = 120.
            double q = 0.6 + 0.4 * ui::GlowPulse(time, 3);
            accent = {0, 255, 255, byte(200 * q)};
            fill = {0, 31, 31, byte(160 * q)};
            label = {0, 255, 255, byte(220 * q)};
            state = selected ? ui::StateFocused : ui::StateHover;
        }
        if (bHover && pointer->LeftDown()) state = ui::StatePressed;
        // A control surface with the button's own fill.
        ui::SurfaceStyle st;
        st.Accent = accent;
        st.Fill = fill;
        st.Elevation = ui::SurfaceRaised;
        st.State = state;
        st.AccentSide = ui::AccentBottom;
        st.Depth = 4;
        st.Time = time;
        auto face = ui::DrawSurface(dst, bx, by, bw, bh, st);
        ui::DrawUITextInBoxSized(dst, "NEW GAME", label, face.X, face.Y, face.W, face.H, ls);
        return;
    }
    if (game::IsPhone()) {
        drawPopulatedCardPhone(dst, i, f.X, f.Y, f.W, f.H, f.X - r.X, f.Y - r.Y);
        return;
    }
    drawPopulatedCard(dst, i, f.X, f.Y, f.W, f.H, f.X - r.X, f.Y - r.Y);
}

// drawPopulatedCardPhone picks these lines by index and gives them their colours, so the order
// level, stars, crystals, achievements must hold.
std::array<std::string, 4> phoneProfileStatLines(const save::ProfileSummary& p, int64_t totalLevels) {
    return {Sprintf("LEVEL: %d/%d", p.HighestLevel, totalLevels), Sprintf("STARS: %d", p.TotalStars),
            Sprintf("CRYSTALS: %d", p.Crystals), Sprintf("ACHIEVEMENTS: %d", p.AchievementCount)};
}

void Scene::drawDeleteButton(drovik::Image* dst, int i, double dx, double dy) {
    auto del = deleteButtonRect(i);
    del.X += dx, del.Y += dy;
    auto [tx, ty] = tickPointer();
    // The pointer is tested against the resting box, the one resolveProfilePointer uses, though
    // the button is drawn shifted by dx and dy.
    bool in = inside(deleteButtonRect(i), tx, ty);
    uint8_t state = in && pointer->LeftDown() ? ui::StatePressed : in ? ui::StateHover : ui::StateIdle;
    auto face = ui::DrawControlSurface(dst, del.X, del.Y, del.W, del.H, red, state, time);
    ui::DrawUITextInBox(dst, "DEL", red, face.X, face.Y, face.W, face.H);
}

// The phone's card: a smaller title at the left, the four figures as short
// lines, and no continue prompt.
void Scene::drawPopulatedCardPhone(drovik::Image* dst, int i, double fx, double fy, double fw, double fh, double dx,
                                   double dy) {
    (void)fh;
    const auto& p = profiles[i];
    // With the least step of 24 the level stands at 76 from the top of the face, the bar at 100
    // and the other lines at 114, 138 and 162.
    const double step = std::max(24.0, 4 + ui::TextHeight(18));
    ui::DrawUITextSized(dst, text("PROFILE %d", i + 1), whole(fx) + 15, whole(fy) + 16, 18, cyan);
    drawDeleteButton(dst, i, dx, dy);
    const auto lines = phoneProfileStatLines(p, totalLevels);
    auto line = [&](size_t k, double y, RGBA c) {
        ui::DrawUITextSized(dst, ui::TruncateUIText(lines[k], fw - 30, 18).View(), whole(fx) + 15, whole(y), 18, c);
    };
    line(0, fy + 76, white);
    const double barY = fy + 76 + step;
    // Capped at 1 for a level above the total; with no levels the bar is empty and nothing is
    // divided by zero.
    double fraction = totalLevels > 0 ? std::min(static_cast<double>(p.HighestLevel) / totalLevels, 1.0) : 0;
    ui::DrawNeonBar(dst, cyan, {20, 35, 55, 200}, fx + 15, barY, fw - 30, 6, fraction);
    line(1, barY + 14, amber);
    line(2, barY + 14 + step, {185, 240, 255, 255});
    line(3, barY + 14 + 2 * step, {0, 255, 100, 255});
}

void Scene::drawPopulatedCard(drovik::Image* dst, int i, double fx, double fy, double fw, double fh, double dx,
                              double dy) {
    const auto& p = profiles[i];
    auto name = text("PROFILE %d", i + 1);
    double nameH = ui::MeasureText(name, 22).second;
    // A long sample line stands in for the figures, so the row height does not depend on the
    // profile's values.
    double statH = ui::MeasureText("ACHIEVEMENTS: 999999", 18).second;
    double step = std::max(statH, ui::TextHeight(18));
    double titleY = fy + 10 + nameH / 2;
    // The level row starts 65 below the top, or 12 below the title where large text reaches
    // further down.
    double levelY = std::max(fy + 65, fy + 10 + nameH + 12);
    double barY = levelY + step + 6;
    double starsY = barY + 8 + 12;
    // Above 100 % the centred title would run into the grown DEL: it then
    // stands centred in the room left of the button, fitted to it.
    double titleX = fx + fw / 2, titleSize = 22;
    // The left edge of DEL as drawn, shift included, less a gap of 10.
    const double delLeft = deleteButtonRect(i).X + dx - 10, nameW = ui::MeasureText(name, 22).first;
    if (titleX + nameW / 2 > delLeft) {
        // With the face at 0, a limit of 200 and a name 220 wide, the room is 190: the title is
        // centred at 105 and shrinks to 22 * 190 / 220 = 19.
        const double room = delLeft - (fx + 10);
        titleX = fx + 10 + room / 2;
        if (nameW > room && room > 0) titleSize = 22 * room / nameW;
    }
    ui::DrawUITextCenteredSized(dst, name, whole(titleX), whole(titleY), cyan, titleSize);
    drawDeleteButton(dst, i, dx, dy);

    int x = whole(fx) + 20;
    // No campaign levels (an empty table) shows an empty bar instead of dividing by zero.
    double fraction = totalLevels > 0 ? std::min(static_cast<double>(p.HighestLevel) / totalLevels, 1.0) : 0;
    ui::DrawUITextSized(dst, text("LEVEL %d/%d", p.HighestLevel, totalLevels), x, whole(levelY), 18, white);
    ui::DrawNeonBar(dst, cyan, {20, 35, 55, 200}, fx + 20, barY, fw - 40, 8, fraction);
    ui::DrawUITextSized(dst, text("STARS: %d", p.TotalStars), x, whole(starsY), 18, amber);
    ui::DrawUITextSized(dst, text("CRYSTALS: %d", p.Crystals), x, whole(starsY + step + 6), 18, {185, 240, 255, 255});
    ui::DrawUITextSized(dst, text("ACHIEVEMENTS: %d", p.AchievementCount), x, whole(starsY + 2 * (step + 6)), 18,
                        {0, 255, 100, 255});
    if (i == selectedSlot) {
        auto [src, fam] = prompts::SourceFamily(gamepad);
        // Measured first so that the prompt can be centred, as it is placed by its left edge.
        double iw = prompts::InlineWidth(prompts::ActionContinue, "CONTINUE", src, fam, 26);
        // Not used by name again: it can act only through its lifetime, so it has to stay in scope
        // around DrawInline.
        const ui::PulsingText pulsing(200 * (0.6 + 0.4 * ui::GlowPulseLow()), 200);
        prompts::DrawInline(dst, prompts::ActionContinue, "CONTINUE", src, fam, whole(fx + fw / 2) - iw / 2,
                            fy + fh - 40 - 13, 26, {0, 255, 255, byte(200 * (0.6 + 0.4 * ui::GlowPulse(time, 3)))});
    }
}

void Scene::drawFooter(drovik::Image* dst) {
    double y = H() - 45;
    shapes::DrawRect(dst, {5, 10, 20, 200}, 0, y, W(), 45);
    shapes::DrawRect(dst, {40, 60, 90, 200}, 0, y, W(), 1);
    auto t = ui::TruncateUIText(footerText(), W() - 40, 18);
    double th = ui::TextHeight(18);
    ui::DrawUITextSized(dst, t.View(), 20, whole(y + (45 - th) / 2), 18, white);
}

void Scene::drawCloudStatus(drovik::Image* dst) {
    auto info = cloudInfo();
    auto s = statusOf(info);
    // Status 0 is DISABLED: no box at all.
    if (s == 0) return;
    auto r = cloudStatusRect();
    RGBA c = statusColor(s);
    ui::SurfaceStyle st;
    st.Elevation = ui::SurfaceRaised;
    st.Depth = 3;
    st.AccentSide = ui::AccentLeft;
    st.Accent = c;
    st.Fill = ui::DimColorAlpha(c, 4, 210);
    bool retryable = s == 5 || s == 6;
    // The box reacts to the pointer only while a press on it would retry, the same two statuses as
    // in cloudRetryAvailable.
    if (retryable && ui::IsHovered(r.X, r.Y, r.W, r.H)) st.State = pointer->LeftDown() ? ui::StatePressed : ui::StateHover;
    st.Time = time;
    auto f = ui::DrawSurface(dst, r.X, r.Y, r.W, r.H, st);
    auto [first, second] = cloudStatusLines(info, cloudRetryMessage);
    // The room is the face less 12 at the left, where the text starts, and 10 at the right.
    ui::DrawUITextSized(dst, ui::TruncateUIText(first, f.W - 22, 12).View(), whole(f.X + 12), whole(f.Y + 9), 12, c);
    ui::DrawUITextSized(dst, ui::TruncateUIText(second, f.W - 22, 9).View(), whole(f.X + 12), whole(f.Y + 32), 9,
                        white);
}

// A dialog over the cards: the readable layer flushed so the dialog lies
// above it, the screen darkened, the neon panel and its title in the accent.
void Scene::drawDialogPanel(drovik::Image* dst, uint8_t dim, RGBA accent, double x, double y, double w, double h,
                            const std::string& title, double titleY) {
    ui::FlushReadableLayer(dst);
    shapes::DrawRect(dst, {0, 0, 0, dim}, 0, 0, W(), H());
    ui::SurfaceStyle st;
    st.Elevation = ui::SurfaceRaised;
    st.Depth = 4;
    st.AccentSide = ui::AccentTop;
    st.Accent = accent;
    st.Fill = panelFill(230);
    st.Time = time;
    ui::DrawSurface(dst, x, y, w, h, st);
    // Cut to the panel's width less 16 on both sides, so a long title does not cross the frame.
    ui::DrawUITextCenteredSized(dst, ui::TruncateUIText(title, w - 32, 18).View(), whole(W() / 2), whole(titleY),
                                accent, 18);
}

void Scene::drawDeleteConfirm(drovik::Image* dst) {
    auto l = computeDeleteConfirmLayout();
    drawDialogPanel(dst, 160, red, l.x, l.y, l.w, l.h, Sprintf("DELETE PROFILE %d?", deleteSlot + 1), l.titleY);
    ui::DrawUITextCenteredSized(dst, ui::TruncateUIText("THIS CANNOT BE UNDONE", l.w - 32, 18).View(),
                                whole(W() / 2), whole(l.warningY), white, 18);
    const auto& p = profiles[deleteSlot];
    if (p.Exists) {
        // Must read as deleteDetailsText does, since the panel's width was measured from that.
        auto d = text("Level %d | %d Stars | %d Crystals", p.HighestLevel, p.TotalStars, p.Crystals);
        ui::DrawUITextCenteredSized(dst, ui::TruncateUIText(d, l.w - 32, 18).View(), whole(W() / 2),
                                    whole(l.detailsY), white, 18);
    }
    auto [src, fam] = prompts::SourceFamily(gamepad);
    auto [tx, ty] = tickPointer();
    auto button = [&](prompts::ConfirmationChoice c, double x, double y, RGBA face, RGBA accent, RGBA label,
                      bool current) {
        bool hover = inside({x, y, l.buttonW, l.buttonH}, tx, ty);
        prompts::DrawConfirmationButton(dst, c, src, fam, x, y, l.buttonW, l.buttonH, face,
                                        hover ? ui::StateHover : ui::StateIdle, accent, label, current);
    };
    // The highlight follows deleteChoice, the button a confirm press would trigger, whatever the
    // pointer is over.
    button(prompts::ConfirmationYes, l.yesX, l.yesY, {63, 12, 12, 200}, red, red, deleteChoice == 1);
    button(prompts::ConfirmationNo, l.noX, l.noY, {0, 63, 63, 200}, cyan, white, deleteChoice != 1);
}

void Scene::drawCloudConflict(drovik::Image* dst) {
    auto l = computeCloudConflictLayout();
    drawDialogPanel(dst, 175, amber, l.x, l.y, l.w, l.h, Sprintf("CLOUD SAVE CONFLICT — PROFILE %d", cloudConflictSlot + 1),
                    l.titleY);
    ui::DrawUITextWrapped(dst,
                          "This device and the cloud contain different saves with no reliable timestamp. Choose "
                          "which copy to keep; uploads stay blocked until you decide. Press Esc to decide later.",
                          white, l.x + 28, l.bodyY, l.w - 56, 18);
    if (!cloudConflictError.empty())
        ui::DrawUITextCenteredSized(dst, cloudConflictError, whole(W() / 2), whole(l.errorY), red, 18);
    auto [tx, ty] = tickPointer();
    auto button = [&](std::string_view label, RGBA accent, double x, bool focused) {
        bool hover = inside({x, l.buttonY, l.buttonW, l.buttonH}, tx, ty);
        ui::SurfaceStyle b;
        b.Elevation = ui::SurfaceRaised;
        b.Depth = 4;
        b.AccentSide = ui::AccentLeft;
        b.Accent = accent;
        b.Fill = ui::DimColorAlpha(accent, 4, 210);
        b.State = hover && pointer->LeftDown() ? ui::StatePressed : hover ? ui::StateHover : ui::StateIdle;
        b.Time = time;
        auto f = ui::DrawSurface(dst, x, l.buttonY, l.buttonW, l.buttonH, b);
        // The frame marks the choice of keys and pad, apart from hover, so both buttons can be lit
        // for different reasons.
        if (focused) ui::DrawFocusFrame(dst, accent, f.X, f.Y, f.W, f.H, time);
        ui::DrawUITextInBox(dst, ui::TruncateUIText(label, f.W - 16, 18).View(), white, f.X, f.Y, f.W, f.H);
    };
    button("KEEP THIS DEVICE", cyan, l.keepX, cloudConflictChoice == 0);
    button("USE CLOUD SAVE", violet, l.cloudX, cloudConflictChoice == 1);
}

game::MCPUIState Scene::MCPUIState() {
    double w = W(), h = H();
    auto item = [&](std::string label, std::string kind, double x, double y, double iw, double ih, bool focused) {
        // Positions and sizes are fractions of the screen: x = 320 on a width of 1280 is reported
        // as 0.25.
        return game::MCPUIItem{std::move(label), std::move(kind), x / w, y / h, iw / w, ih / h, focused};
    };
    game::MCPUIState s;
    s.Scene = "profile_select";
    // With a dialog open its two buttons are the whole list, as Update does not react to the cards
    // then.
    if (showCloudConflict) {
        auto l = computeCloudConflictLayout();
        s.View = "cloud_conflict";
        s.Items.push_back(item("keep_this_device", "button", l.keepX, l.buttonY, l.buttonW, l.buttonH,
                               cloudConflictChoice == 0));
        s.Items.push_back(item("use_cloud_save", "button", l.cloudX, l.buttonY, l.buttonW, l.buttonH,
                               cloudConflictChoice == 1));
        s.Hint = "left/right selects a copy, enter confirms, escape decides later";
        return s;
    }
    if (showDeleteConfirm) {
        auto l = computeDeleteConfirmLayout();
        s.View = "delete_confirm";
        s.Items.push_back(item(Sprintf("YES (delete profile %d)", deleteSlot + 1), "button", l.yesX, l.yesY,
                               l.buttonW, l.buttonH, false));
        s.Items.push_back(item("NO (cancel)", "button", l.noX, l.noY, l.buttonW, l.buttonH, false));
        s.Hint = "y confirms the delete, n or escape cancels";
        return s;
    }
    if (cloudRetryAvailable()) {
        auto r = cloudStatusRect();
        s.Items.push_back(item("retry_cloud_sync", "button", r.X, r.Y, r.W, r.H, false));
    }
    for (int i = 0; i < 3; ++i) {
        auto r = cardRect(i);
        const auto& p = profiles[i];
        // The first case that fits names the slot: a profile that exists, a damaged one that can
        // be restored, a damaged one without and with a stated problem, then empty. Slot 1 at
        // level 4 with 9 stars reads "profile_2 (level 4, 9 stars)".
        std::string label = p.Exists    ? Sprintf("profile_%d (level %d, %d stars)", i + 1, p.HighestLevel, p.TotalStars)
                            : p.Damaged && p.Restorable
                                ? Sprintf("profile_%d (damaged: selecting restores it from a backup)", i + 1)
                            : p.Damaged && p.Problem.empty()
                                ? Sprintf("profile_%d (unavailable: no backup to restore it from; kept)", i + 1)
                            : p.Damaged ? Sprintf("profile_%d (unavailable: %s; %s)", i + 1, p.Problem,
                                                  p.ProgressKept ? "kept" : "no progress there")
                                        : Sprintf("profile_%d (empty)", i + 1);
        // Focus repeats the item's label exactly, so a reader can match the two.
        if (i == selectedSlot) s.Focus = label;
        s.Items.push_back(item(label, "card", r.X, r.Y, r.W, r.H, i == selectedSlot));
        if (p.Exists) {
            auto d = deleteButtonRect(i);
            s.Items.push_back(item(Sprintf("delete_profile_%d", i + 1), "button", d.X, d.Y, d.W, d.H, false));
        }
    }
    s.Hint = "left/right or 1-3 selects, enter confirms; an empty slot creates a new profile";
    return s;
}

}  // namespace hw::profileselect
