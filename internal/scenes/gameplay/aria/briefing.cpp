/*
 * Runs the text briefing before a level. startStageBriefing decides whether one opens and fills
 * the briefing fields of ariaState; updateBriefing then steps those fields by briefingPhase. Phase
 * 0 reveals and pages the text, phase 1 chooses a hero when level 1 finds none in the profile, and
 * phase 2 reveals the hero's reply. The phases end in finishBriefing, which lets co-op hold the
 * end back before finishBriefingLocal applies the hero and starts play. The text, its word list
 * and the reveal index belong together and have to be reset together.
 */
#include <algorithm>
#include <chrono>
#include <utility>

#include "internal/data/coop.hpp"
#include "internal/data/hero_narrative.hpp"
#include "internal/data/narrative.hpp"
#include "internal/scenes/gameplay/aria/aria.hpp"
#include "internal/scenes/gameplay/aria/transmissions.hpp"
#include "internal/scenes/gameplay/handles/input_room.hpp"
#include "internal/scenes/gameplay/endscreen/room.hpp"
#include "internal/scenes/gameplay/aria/room.hpp"
#include "internal/scenes/gameplay/world/world.hpp"
#include "internal/scenes/gameplay/parts/dev_hooks.hpp"
#include "internal/scenes/gameplay/parts/shell_state.hpp"
#include "internal/scenes/gameplay/replay/state.hpp"
#include "internal/scenes/gameplay/world/sounds.hpp"
#include "internal/scenes/gameplay/handles/scene_view.hpp"
#include "internal/scenes/gameplay/parts/presentation.hpp"
#include "internal/scenes/gameplay/parts/mode_states.hpp"
#include "internal/scenes/gameplay/parts/host_services.hpp"

namespace hw::gameplay {

namespace {

bool pressed(ariaRoom s, std::string_view action) {
    InputView* in = s.host().input;
    return in != nullptr && in->ActionPressed(action);
}

// The pad's own binding of an action: the hero choice reads no keyboard.
bool padPressed(ariaRoom s, std::string_view action) {
    InputView* in = s.host().input;
    return in != nullptr && in->GamepadActionPressed(action);
}

// Without an input view this stays false, so a briefing would neither skip its reveal nor close.
bool confirmOrClick(ariaRoom s) {
    InputView* in = s.host().input;
    return in != nullptr && (in->ActionPressed("confirm") || in->MouseJustPressed());
}

// Empty stands both for no hero chosen and for no save manager; the callers treat the two alike.
std::string profileHero(ariaRoom s) {
    SaveManager* sm = s.host().saveManager;
    return sm != nullptr ? sm->GetSelectedHero() : std::string();
}

// Writes the hero to the profile, outside two-seat play and the performance test.
void writeProfileHero(ariaRoom s, std::string_view hero) {
    const World& w = s.world();
    if (w.gameMode == ModeCoop || w.gameMode == ModeVersus || s.dev().devConsolePerfTest) return;
    if (ariaProfile* p = ariaProfileOf(s)) p->SetSelectedHero(hero);
}

// Reveals tokens at 18 a second; a tick sound every third one.
bool revealTokens(ariaRoom s, int64_t& idx, double timer, int64_t count) {
    // The target comes from the whole elapsed time, not from one tick, so a long tick catches up
    // word by word: going from 2 to 7 plays the sound at 3 and at 6. An empty list counts as fully
    // revealed at once.
    const int64_t target = ariaRevealTarget(timer, count);
    while (idx < target) {
        ++idx;
        if (idx % 3 == 0) s.host().outlet->Sound(soundTransmissionTick);
    }
    return idx >= count;
}

void queueIntro(ariaRoom s) {
    AriaOverlayQueue* q = s.host().ariaOverlay;
    const data::Transmission* t = data::GetStageIntro(s.world().levelNum);
    if (q != nullptr && t != nullptr) q->QueueOverlay(t->ID, t->Text, int64_t(t->Emotion));
}

// Splits the stored member, since the parameter has been moved from by then. The reveal index is
// not touched here; openBriefing resets it.
void setBriefingText(ariaState& a, std::string text) {
    a.briefingText = std::move(text);
    splitBriefingWordsWithEnds(a.briefingWords, &a.briefingWordEnds, a.briefingText);
    a.briefingPage = 0;
    if (a.textViews != nullptr) a.textViews->ResetBriefingView(true);
}

// A fresh left press at the pointer, read against the drawn hero choice.
int64_t heroPress(ariaRoom s, const ariaState& a) {
    InputView* in = s.host().input;
    if (in == nullptr || a.textViews == nullptr || !in->MouseJustPressed()) return heroPressNone;
    const auto [x, y] = in->PointerPosition();
    return a.textViews->BriefingHeroPress(s.view(), x, y);
}

// The added 5 keeps the remainder from going negative: from 0 a step of -1 gives 4 % 5 = 4, and
// from 4 a step of 1 gives 10 % 5 = 0. The slide starts at the step's own sign, which updatePhase1
// lets decay to 0.
void browse(ariaState& a, int dir) {
    a.heroCarouselIndex = (a.heroCarouselIndex + 5 + dir) % 5;
    a.heroCarouselAnim = dir;
}

void updatePhase0(ariaRoom s, ariaState& a, double dt) {
    a.briefingTimer += dt;
    if (a.textViews != nullptr) {
        InputView* in = s.host().input;
        a.textViews->UpkeepBriefingView(s.view(), in != nullptr ? in->WheelY() : 0);
    }
    // The reveal runs before the press is read, so a press on the tick that shows the last word
    // already counts as one on a finished text.
    if (!a.briefingDone)
        a.briefingDone = revealTokens(s, a.briefingWordIdx, a.briefingTimer, int64_t(a.briefingWords.size()));
    if (!confirmOrClick(s)) return;
    // The first press during the reveal just completes the text. It takes another press to turn a
    // page or leave.
    if (!a.briefingDone) {
        a.briefingWordIdx = int64_t(a.briefingWords.size());
        a.briefingDone = true;
        a.briefingPage = 0;
        if (a.textViews != nullptr) a.textViews->ResetBriefingView(false);
        return;
    }
    // A paged text turns its pages before the press leaves the reading.
    if (a.textViews != nullptr && a.textViews->AdvanceBriefingPage(s.view())) return;
    const World& w = s.world();
    // Co-op skips the hero choice, and so does a profile that already has a hero.
    if (w.gameMode != ModeCoop && w.levelNum == 1 && profileHero(s).empty()) {
        a.briefingPhase = 1;
        return;
    }
    finishBriefing(s);
}

void updatePhase1(ariaRoom s, ariaState& a, double dt) {
    if (a.heroCarouselAnim != 0) {
        // The slide loses 5 a second, so from 1 or -1 it lasts 0.2 s. The max and min stop it at
        // exactly 0, which the equality tests below rely on.
        double v = a.heroCarouselAnim, d = 5 * dt;
        a.heroCarouselAnim = v > 0 ? std::max(0.0, v - d) : std::min(0.0, v + d);
    }
    updateBriefingHeroScroll(s);
    if (a.heroCarouselAnim == 0) {
        if (pressed(s, "nav_left")) {
            browse(a, -1);
        } else if (pressed(s, "nav_right")) {
            browse(a, 1);
        }
    }
    // Splits the phase in two: without a hero the back, forward and choose presses count, with one
    // the keep and choose-another presses do.
    const bool hasHero = !profileHero(s).empty();
    const int64_t press = heroPress(s, a);
    // A nav key handled above has already started a slide, so a click in the same tick cannot
    // browse a second time. The return also holds when the step is refused: a side press does not
    // fall through to confirm.
    if (press == heroPressBack || press == heroPressForward) {
        if (!hasHero && a.heroCarouselAnim == 0) browse(a, press == heroPressBack ? -1 : 1);
        return;
    }
    const bool choose = press == heroPressChoose && !hasHero;
    const bool keep = press == heroPressKeep && hasHero;
    if (press == heroPressChooseAnother && hasHero) {
        // The phase stays 1. With the profile's hero cleared, the next tick finds none and takes
        // choices again.
        writeProfileHero(s, "");
        return;
    }
    if (padPressed(s, "confirm") || choose || keep) {
        // Keeping the stored hero leaves briefingHeroChoice empty, so finishBriefingLocal does not
        // touch the hero or the roster.
        if (hasHero) {
            finishBriefing(s);
            return;
        }
        // browse keeps the index within 0 to 4, but the field is open to other writers, and it
        // indexes ariaHeroOrder next.
        if (a.heroCarouselIndex < 0 || a.heroCarouselIndex > 4) return;
        a.briefingHeroChoice = ariaHeroOrder[size_t(a.heroCarouselIndex)];
        writeProfileHero(s, a.briefingHeroChoice);
        std::string_view line = data::GetHeroNarrative("pick_confirm", a.briefingHeroChoice);
        // The fallback gives phase 2 words to reveal for a hero without a confirm line.
        a.briefingConfirmText = line.empty() ? std::string("Then we begin.") : std::string(line);
        splitBriefingWordsWithEnds(a.briefingConfirmWords, &a.briefingConfirmEnds, a.briefingConfirmText);
        a.briefingConfirmIdx = 0;
        a.briefingConfirmDone = false;
        a.briefingConfirmTimer = 0;
        a.briefingPhase = 2;
        return;
    }
    if (hasHero && padPressed(s, "cancel")) writeProfileHero(s, "");
}

// Works like phase 0 without pages: a press during the reveal completes the reply, and a press on
// the finished reply ends the briefing.
void updatePhase2(ariaRoom s, ariaState& a, double dt) {
    a.briefingConfirmTimer += dt;
    if (!a.briefingConfirmDone)
        a.briefingConfirmDone =
            revealTokens(s, a.briefingConfirmIdx, a.briefingConfirmTimer, int64_t(a.briefingConfirmWords.size()));
    if (!confirmOrClick(s)) return;
    if (a.briefingConfirmDone) {
        finishBriefing(s);
        return;
    }
    a.briefingConfirmIdx = int64_t(a.briefingConfirmWords.size());
    a.briefingConfirmDone = true;
}

}  // namespace

void updateBriefingHeroScroll(ariaRoom s) {
    ariaState& a = s.run().aria;
    // Done before the card is measured, so a change of hero returns to the top and drops a running
    // drag even when nothing is drawn yet.
    if (a.heroScrollIndex != a.heroCarouselIndex) {
        a.heroScrollOffset = 0;
        a.heroScrollTouch = -1;
        a.heroScrollIndex = a.heroCarouselIndex;
    }
    // The drawer takes part only if it also implements heroCardBody. The cast of a null pointer
    // gives null, so a missing drawer needs no test of its own.
    auto* card = dynamic_cast<heroCardBody*>(a.textViews);
    double x = 0, y = 0, w = 0, h = 0, content = 0;
    if (card == nullptr || !card->HeroCardBody(x, y, w, h, content)) return;
    // The offset runs from 0 to the part of the content that does not fit: 500 of content in a
    // body of 300 gives 200, and shorter content gives 0.
    const double maximum = std::max(0.0, content - h);
    auto clamp = [&] { a.heroScrollOffset = std::clamp(a.heroScrollOffset, 0.0, maximum); };
    // Clamped ahead of the early return, so content that shrank pulls the offset back even when
    // there is no input.
    clamp();
    InputView* in = s.host().input;
    if (maximum <= 0 || in == nullptr) return;
    // A wheel value of -1 moves the view 42 further down the content.
    a.heroScrollOffset -= 42 * in->WheelY();
    if (in->ActionPressed("nav_up")) a.heroScrollOffset -= 60;
    if (in->ActionPressed("nav_down")) a.heroScrollOffset += 60;
    // A touch that begins inside the body drags it until it lifts.
    if (a.heroScrollTouches.capacity() < 16) a.heroScrollTouches.reserve(16);
    in->JustPressedTouchIDs(a.heroScrollTouches);
    bool began = false;
    for (int64_t id : a.heroScrollTouches) {
        double tx = 0, ty = 0;
        if (a.heroScrollTouch < 0 && in->TouchPosition(id, tx, ty) && tx >= x && tx < x + w && ty >= y && ty < y + h)
            a.heroScrollTouch = id, began = true;
    }
    // The tick that catches the touch does not move the card; dragging starts on the next one. A
    // finger going from 600 to 530 gives a difference of -70 and raises the offset by 70. A touch
    // without a position has ended, and the drag is released.
    if (a.heroScrollTouch >= 0 && !began) {
        double tx = 0, ty = 0, px = 0, py = 0;
        if (in->TouchPosition(a.heroScrollTouch, tx, ty) && in->PreviousTouchPosition(a.heroScrollTouch, px, py))
            a.heroScrollOffset -= ty - py;
        else
            a.heroScrollTouch = -1;
    }
    clamp();
}

std::string_view heroAlreadySelectedBriefingText(std::string_view hero) {
    std::string_view line = data::GetHeroNarrative("already_selected_briefing", hero);
    if (!line.empty()) return line;
    return "Hello. I'm ARIA.\n\nYou've made your choice early. Efficient.";
}

namespace {

// A briefing of the transmission t from its first word, its text already set.
void openBriefing(ariaState& a, const data::Transmission& t) {
    a.briefingWordIdx = 0;
    a.briefingTimer = 0;
    a.briefingDone = false;
    a.briefingID = t.ID;
    a.briefingEmotion = t.Emotion;
    a.briefingPhase = 0;
    // Has to be emptied here: finishBriefingLocal takes a filled choice as a hero picked in this
    // briefing.
    a.briefingHeroChoice.clear();
    a.briefingConfirmText.clear();
    a.briefingConfirmWords.clear();
    a.briefingConfirmEnds.clear();
    a.briefingConfirmIdx = 0;
    a.briefingConfirmDone = false;
    a.briefingConfirmTimer = 0;
}

// The operation's briefing transmission, read by both seats before the first
// wave; false (and the encounter plays at once) when the operation has none.
bool startCoopMissionBriefing(ariaRoom s, const data::CoopMissionDef* m) {
    const data::Transmission* t = m != nullptr ? data::GetCoopTransmission(m->BriefingID) : nullptr;
    if (t == nullptr) return false;
    ariaState& a = s.run().aria;
    s.shell().state = StateBriefing;
    setBriefingText(a, t->Text);
    openBriefing(a, *t);
    return true;
}

}  // namespace

void startStageBriefing(ariaRoom s, bool skip) {
    World& w = s.world();
    ariaState& a = s.run().aria;
    if (w.gameMode == ModeCoop) {
        if (!s.replay().playing() && !s.run().training.active && !skip)
            (void)startCoopMissionBriefing(s, s.coopMission());
        return;
    }
    // A save manager that cannot keep ARIA's records (seen marks, the hero) runs no briefing,
    // nor a host without the transmission service that shows the stage intro after it.
    if (w.gameMode != ModeCampaign || s.replay().playing() || s.host().saveManager == nullptr ||
        ariaProfileOf(s) == nullptr || s.host().ariaOverlay == nullptr ||
        s.run().training.active || skip)
        return;
    // A level without a briefing queues its stage intro right away; otherwise finishBriefingLocal
    // queues it after the reading.
    const data::Transmission* t = data::GetBriefing(w.levelNum);
    if (t == nullptr) {
        queueIntro(s);
        return;
    }
    s.shell().state = StateBriefing;
    const std::string hero = profileHero(s);
    setBriefingText(a, data::RenderBriefingForHero(t, hero));
    openBriefing(a, *t);
    // Replaces just the text, words and page. The ID stays that of the level's briefing, so the
    // same transmission is marked as seen at the end.
    if (w.levelNum == 1 && !hero.empty()) setBriefingText(a, std::string(heroAlreadySelectedBriefingText(hero)));
}

void updateBriefing(ariaRoom s, double dt) {
    ariaState& a = s.run().aria;
    switch (a.briefingPhase) {
        case 0: updatePhase0(s, a, dt); break;
        case 1: updatePhase1(s, a, dt); break;
        case 2: updatePhase2(s, a, dt); break;
        default: break;
    }
}

void finishBriefing(ariaRoom s) {
    // Over the LAN the co-op room waits for both seats.
    if (s.finishCoopBriefing()) return;
    finishBriefingLocal(s);
}

void finishBriefingLocal(ariaRoom s) {
    World& w = s.world();
    ariaState& a = s.run().aria;
    SaveManager* sm = s.host().saveManager;
    const bool twoSeat = w.gameMode == ModeCoop || w.gameMode == ModeVersus;
    // Uses the ID stored by openBriefing. Two-seat play and the performance test leave the profile
    // unmarked.
    if (!twoSeat && !s.dev().devConsolePerfTest && sm != nullptr) sm->MarkTransmissionSeen(a.briefingID);
    // A training lesson runs with the performance-test flag: it counts for no achievement.
    if (AchievementReporter* ach = s.host().achievements; ach != nullptr && !s.dev().devConsolePerfTest)
        ach->OnTransmissionViewed();
    if (!a.briefingHeroChoice.empty() && sm != nullptr) {
        sceneModeStates& m = s.modes();
        // Where writeProfileHero held back from the profile, the choice itself is used, as the
        // profile may still name another hero. Otherwise the profile's value is read back.
        m.selectedHeroID = twoSeat || s.dev().devConsolePerfTest ? a.briefingHeroChoice : sm->GetSelectedHero();
        s.recordStartingHero();
        s.player().refreshBuildRoster();
        s.player().pickFirstBuildTowerIfAny();
        ++s.presentation().uiAnim.towerSidebarRevision;
    }
    s.shell().state = StatePlaying;
    restartLevelClock(s.stage());
    if (w.gameMode != ModeCoop) queueIntro(s);
}

}  // namespace hw::gameplay
