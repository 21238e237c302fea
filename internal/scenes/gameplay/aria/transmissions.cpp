#include "internal/scenes/gameplay/aria/room.hpp"
#include "internal/scenes/gameplay/aria/transmissions.hpp"
#include "internal/game/layout.hpp"

#include <array>

#include "internal/scenes/gameplay/aria/aria.hpp"
#include "internal/scenes/gameplay/aria/highlight.hpp"
#include "internal/scenes/gameplay/aria/missile_tutorial.hpp"
#include "internal/scenes/gameplay/aria/showcase.hpp"
#include "internal/scenes/gameplay/endscreen/room.hpp"
#include "internal/scenes/gameplay/endscreen/stage.hpp"
#include "internal/scenes/gameplay/reprise/intro.hpp"
#include "internal/scenes/gameplay/world/world.hpp"
#include "internal/scenes/gameplay/parts/dev_hooks.hpp"
#include "internal/scenes/gameplay/parts/mode_states.hpp"
#include "internal/scenes/gameplay/parts/presentation.hpp"
#include "internal/scenes/gameplay/parts/shell_state.hpp"
#include "internal/scenes/gameplay/waves/director.hpp"
#include "internal/scenes/gameplay/replay/state.hpp"
#include "internal/scenes/gameplay/handles/scene_view.hpp"
#include "internal/scenes/gameplay/world/sounds.hpp"
#include "internal/ui/pointer/claims.hpp"

namespace hw::gameplay {

namespace {

constexpr double fadeLength = 0.3;

bool startsWith(std::string_view s, std::string_view p) { return s.substr(0, p.size()) == p; }

// Transmissions of a chain: what arrives while one is shown waits its turn, as
// replacing it would skip its closing reaction and stall the tutorial or the Reprise introduction.
bool inChain(std::string_view id) {
    return id == "tutorial_welcome" || id == "reprise_surprise" || id == "reprise_brace" || id == "reprise_explain" ||
           id == "reprise_warning";
}

// Training lessons run with the performance-test flag and count for no
// achievement. A line the player pressed through is a viewed transmission for the
// achievements also where the profile keeps no mark of it; one read out to
// its end counts only where it is marked.
void markSeen(ariaRoom s, bool pressed) {
    const ariaState& a = s.run().aria;
    if (a.overlayCaptureOnly) return;
    const bool marked = mayMarkTransmissionSeen(s);
    if (marked) s.host().saveManager->MarkTransmissionSeen(a.overlayID);
    if (AchievementReporter* ach = s.host().achievements;
        ach != nullptr && !s.dev().devConsolePerfTest && (pressed || marked))
        ach->OnTransmissionViewed();
}

void playTick(ariaRoom s) { s.host().outlet->Sound(soundTransmissionTick); }

void show(ariaRoom s, std::string_view id, std::string_view text, data::AriaEmotion emotion) {
    // Every caller's text passes here, so no reader draws an input placeholder
    // unreplaced; a text without brackets builds no string.
    std::string rendered;
    if (text.find('[') != std::string_view::npos) {
        rendered = renderNarrativeOverlayText(s, text);
        text = rendered;
    }
    ariaState& a = s.run().aria;
    a.overlayActive = true;
    a.overlayText.assign(text);
    splitBriefingWordsWithEnds(a.overlayWords, &a.overlayWordEnds, a.overlayText);
    a.overlayWordIdx = 0;
    a.overlayPage = 0;
    a.overlayTimer = 0;
    a.overlayShowTimer = 4.0;
    a.overlayFadeTimer = 0;
    a.overlayID.assign(id);
    a.overlayEmotion = emotion;
    a.overlayCaptureOnly = a.compactInputUsed = a.compactTouchSkip = false;
    if (a.textViews != nullptr) a.textViews->ResetOverlayView(true);
}

void closeAndReact(ariaRoom s) {
    ariaState& a = s.run().aria;
    a.overlayActive = false;
    onAriaOverlayDismissed(s);
    // The chain is over when nothing new was shown: the held transmission comes now.
    if (!a.overlayActive && a.pendingSet && !repriseIntroRunning(s.rewinds())) {
        a.pendingSet = false;
        show(s, a.pendingID, a.pendingText, a.pendingEmotion);
    }
}

}  // namespace

bool mayMarkTransmissionSeen(ariaRoomView s) {
    const World& w = s.world();
    return s.host().saveManager != nullptr && !s.dev().devConsolePerfTest &&
           w.gameMode != ModeCoop && w.gameMode != ModeVersus;
}

void queueAriaOverlay(ariaRoom s, std::string_view id, std::string_view text, data::AriaEmotion emotion) {
    // Without the host's transmission service nobody would ever close it.
    if (s.modes().mp.conn != nullptr || s.host().ariaOverlay == nullptr) return;
    ariaState& a = s.run().aria;
    // The Reprise introduction's lines come with gaps between them (the slow
    // motion, the prompt, the rewind): it holds newcomers across those too.
    const bool chainRunning = (a.overlayActive && inChain(a.overlayID)) || repriseIntroRunning(s.rewinds());
    if (chainRunning && !inChain(id)) {
        a.pendingID.assign(id);
        a.pendingText.assign(text);
        a.pendingEmotion = emotion;
        a.pendingSet = true;
        return;
    }
    show(s, id, text, emotion);
}

bool queueNarrativeOverlay(ariaRoom s, std::string_view id) {
    const data::Transmission* t = data::GetOverlayTransmission(id);
    if (t == nullptr) return false;
    // Its placeholders are replaced when it is shown, also after waiting its turn.
    queueAriaOverlay(s, t->ID, t->Text, t->Emotion);
    return true;
}

namespace {

// A placeholder's phrase: text, a bracketed input label, text, a second label.
struct phrase {
    std::string_view lead, action, fallback, middle, action2, fallback2;
};
constexpr phrase say(std::string_view lead, std::string_view action = {}, std::string_view fallback = {},
                     std::string_view middle = {}, std::string_view action2 = {}, std::string_view fallback2 = {}) {
    return {lead, action, fallback, middle, action2, fallback2};
}

// Rows in the order of the placeholders below.
constexpr std::array<phrase, 7> padPhrases{
    say("with the cursor and ", "confirm", "[CONFIRM]", " in the tower panel"),
    say("press ", "confirm", "[CONFIRM]"),
    say("move the cursor to your placed tower and press ", "confirm", "[CONFIRM]"),
    say("Press ", "upgrade", "[UPGRADE]"),
    say("Select one tower, then press ", "select_same", "[SELECT SAME TYPE]"),
    say("pressing ", "start_wave", "[WAVE]"),
    say("", "speed_up", "[SPEED UP]", " and ", "speed_down", "[SPEED DOWN]"),
};
constexpr std::array<phrase, 7> keyPhrases{
    say("with [1] or by clicking it in the tower panel"),
    say("click"),
    say("click your placed tower"),
    say("Press ", "upgrade", "[U]", " or click UPGRADE"),
    say("Click and drag a rectangle around both towers"),
    say("pressing ", "start_wave", "[SPACE]"),
    say("", "speed_up", "[=]", " and ", "speed_down", "[-]"),
};
constexpr std::array<std::string_view, 7> touchPhrases{
    "from the tower panel on the left", "tap", "tap your placed tower", "Tap UPGRADE", "Drag across both towers",
    "tapping the WAVE button", "the button in the top bar"};

enum class phraseDevice { pad, keys, touch };

void appendPhrase(ariaRoomView s, std::string& out, size_t row, phraseDevice dev) {
    if (dev == phraseDevice::touch) {
        out += touchPhrases[row];
        return;
    }
    const bool pad = dev == phraseDevice::pad;
    const phrase& p = pad ? padPhrases[row] : keyPhrases[row];
    auto label = [&](std::string_view action, std::string_view fallback) {
        if (action.empty()) return;
        if (pad) appendPadLabel(s, out, action, fallback);
        else appendKeyLabel(s, out, action, fallback);
    };
    // The drag selection asks for a second Pulse Emitter while the tutorial still needs one.
    if (pad && row == 4 && tutorialNeedsControllerPracticeTower(s))
        out += "Place another Pulse Emitter, select one Pulse Emitter, then press ";
    else
        out += p.lead;
    label(p.action, p.fallback);
    out += p.middle;
    label(p.action2, p.fallback2);
}

}  // namespace

std::string renderNarrativeOverlayText(ariaRoomView s, std::string_view text) {
    if (text.find('[') == std::string_view::npos) return std::string(text);
    static constexpr std::array<std::string_view, 7> placeholders{
        "[PULSE_SELECT_INPUT]", "[PLACE_ACTION]",       "[TOWER_SELECT_ACTION]", "[UPGRADE_INPUT]",
        "[DRAG_SELECT_INPUT]",  "[EARLY_WAVE_INPUT]",   "[SPEED_CONTROL_INPUT]"};
    // A pad's cursor first; keys and mouse on the desktop class or after
    // the last input came from them; touch otherwise.
    phraseDevice dev = phraseDevice::touch;
    if (gamepadCursorInUse(s)) dev = phraseDevice::pad;
    else if (s.host().screenClass == game::ScreenClassDesktop || s.presentation().pause.keyboardHints) dev = phraseDevice::keys;
    std::string out;
    out.reserve(text.size() + 64);
    size_t i = 0;
    while (i < text.size()) {
        bool replaced = false;
        if (text[i] == '[') {
            for (size_t r = 0; r < placeholders.size(); ++r) {
                if (text.compare(i, placeholders[r].size(), placeholders[r]) != 0) continue;
                appendPhrase(s, out, r, dev);
                i += placeholders[r].size();
                replaced = true;
                break;
            }
        }
        if (!replaced) out += text[i++];
    }
    return out;
}

bool usesCompactAriaBark(ariaRoomView s) {
    const ariaState& a = s.run().aria;
    const World& w = s.world();
    const sceneModeStates& m = s.modes();
    if (!a.overlayActive || s.shell().state != StatePlaying) return false;
    if (!s.waves().waveMgr.isActive && w.enemies.empty()) return false;
    if (a.overlayNoFade || a.overlayCaptureOnly) return false;
    if (missileTutorialActive(s) || repriseIntroRunning(s.rewinds()) || towerShowcaseRunning(s)) return false;
    if (w.crescendoActive || m.crescendo.choiceUI) return false;
    if (w.gameMode == ModeTutorial || w.gameMode == ModeChallenge || w.gameMode == ModeHeroShowcase) return false;
    for (std::string_view p : {"tutorial_", "hs_", "ts_", "upgrade_tut_", "missile_tutorial_", "reprise_", "crescendo_"})
        if (startsWith(a.overlayID, p)) return false;
    return true;
}

bool queueCompactAriaBarkTouch(ariaRoom s, double x, double y) {
    ariaState& a = s.run().aria;
    if (!usesCompactAriaBark(s)) return false;
    if (a.textViews == nullptr || !a.textViews->BarkContains(s.view(), x, y)) return false;
    a.compactTouchSkip = true;
    return true;
}

void updateAriaOverlay(ariaRoom s, double dt) {
    ariaState& a = s.run().aria;
    const bool press = std::exchange(a.mcpPressContinue, false);
    const bool tap = std::exchange(a.compactTouchSkip, false);
    if (!a.overlayActive) return;
    const GameState st = s.shell().state;
    if (st == StateVictory || st == StateDefeat) {
        a.overlayActive = false;
        return;
    }
    if (s.replay().playing()) {
        // A line that waits for the player's press held the game live, so no
        // tick passed while it showed: playback closes it before the next one.
        for (int i = 0; i < 16 && a.overlayActive && a.overlayNoFade; ++i) {
            a.overlayNoFade = false;
            closeAndReact(s);
        }
        if (!a.overlayActive) return;
    }
    const int64_t count = int64_t(a.overlayWords.size());
    if (s.replay().playing()) {
        a.overlayWordIdx = count;
        // Started as a live press starts it: the fade runs from the next update.
        if (a.overlayFadeTimer == 0) {
            a.overlayFadeTimer = 0.01;
            return;
        }
    }
    const bool bark = usesCompactAriaBark(s);
    const double step = bark ? 1.0 / 60 : dt;

    InputView* in = s.host().input;
    ariaTextViews* views = a.textViews;
    if (views != nullptr) views->UpkeepOverlayView(s.view(), in != nullptr ? in->WheelY() : 0);
    // A bark lies in play: an overlay the last frame drew over it (the pause
    // menu) takes its keys, and its pointer where it covers the bark.
    const ui::PointerClaims* claims = s.host().pointer;
    // The opponent's view over a versus arena holds its presses.
    const bool blocked = s.world().gameMode == ModeVersus && s.stage().stage().versusInputBlocked();
    const bool confirm = !blocked && in != nullptr && in->ActionPressed("confirm") && (!bark || ui::KeysReach(claims, &a));
    // A bark counts a click only inside its own panel, which the drawing places.
    bool click = !blocked && !tap && in != nullptr && in->MouseJustPressed();
    if (click && bark) {
        const auto [px, py] = in->PointerPosition();
        click = views != nullptr && views->BarkContains(s.view(), px, py) && ui::PointerReaches(claims, &a, px, py);
    }
    if (bark && click) a.compactInputUsed = true;
    if (bark && confirm) a.compactInputUsed = true;
    const bool cont = confirm || click || tap || press;

    a.overlayTimer += step;
    if (a.overlayWordIdx < count) {
        if (cont) {
            a.overlayWordIdx = count;
            a.overlayPage = 0;
            if (views != nullptr) views->ResetOverlayView(false);
            markSeen(s, true);
            return;
        }
        const int64_t target = ariaRevealTarget(a.overlayTimer, count);
        while (a.overlayWordIdx < target) {
            ++a.overlayWordIdx;
            if (a.overlayWordIdx % 3 == 0) playTick(s);
        }
        if (a.overlayWordIdx == count) markSeen(s, false);
        return;
    }
    // A press while the line fades changes nothing: the fade's length is the
    // same however often the player presses, so playback closes it on time.
    if (cont && !(a.overlayFadeTimer > 0)) {
        if (s.host().screenClass == game::ScreenClassPhone && views != nullptr && views->AdvanceOverlayPage(s.view())) return;
        if (a.overlayNoFade) {
            a.overlayNoFade = false;
            closeAndReact(s);
            return;
        }
        if (a.overlayFadeTimer == 0) a.overlayFadeTimer = 0.01;
        return;
    }
    if (bark && a.overlayFadeTimer == 0) {
        a.overlayShowTimer -= step;
        if (a.overlayShowTimer <= 0) a.overlayFadeTimer = 0.01;
    }
    if (a.overlayFadeTimer > 0) {
        a.overlayFadeTimer += step;
        if (a.overlayFadeTimer >= fadeLength) closeAndReact(s);
    }
}

void onAriaOverlayDismissed(ariaRoom s) {
    ariaState& a = s.run().aria;
    if (a.overlayCaptureOnly) {
        a.overlayCaptureOnly = false;
        return;
    }
    World& w = s.world();
    const std::string& id = a.overlayID;
    if (w.crescendoActive && s.onCrescendoOverlayDismissed(id)) return;
    if (onRepriseIntroOverlayDismissed(s.rewinds(), id)) return;
    if (id == "tutorial_welcome") {
        s.run().tutorial.step = 2;
        return;
    }
    if (id == "hs_aria_hello") {
        a.overlayNoFade = true;
        queueNarrativeOverlay(s, "hs_intro");
        return;
    }
    if (id == "boss_defeat_omegacore" && w.gameMode == ModeCampaign && w.levelNum == 75) {
        const data::Transmission& t = data::Victory75();
        queueAriaOverlay(s, t.ID, t.Text, t.Emotion);
    }
}

void mcpDismissOverlaysForCapture(ariaRoom s) {
    ariaState& a = s.run().aria;
    for (int i = 0; i < 16 && a.overlayActive; ++i) {
        a.overlayWordIdx = int64_t(a.overlayWords.size());
        a.overlayFadeTimer = 0;
        a.overlayNoFade = false;
        closeAndReact(s);
    }
}

void installAriaTextViews(ariaRoom s, ariaTextViews* v) { s.run().aria.textViews = v; }

void ariaTransmissions::QueueOverlay(std::string_view id, std::string_view text, int64_t emotion) {
    queueAriaOverlay(scene, id, text, static_cast<data::AriaEmotion>(emotion));
}

void ariaTransmissions::Update(double dt) { updateAriaOverlay(scene, dt); }

bool ariaTransmissions::HoldsGame() {
    const ariaState& a = scene.ariaView().aria;
    return a.overlayActive && a.overlayFadeTimer == 0 && !usesCompactAriaBark(scene);
}

bool ariaTransmissions::Showing() { return scene.ariaView().aria.overlayActive; }

}  // namespace hw::gameplay
