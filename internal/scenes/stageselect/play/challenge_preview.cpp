/*
 * Draws the challenge cards listed under a level and the selected challenge's preview pane, and
 * starts that challenge when START is tapped. The selection is held as an ID in the campaign
 * state, and both the preview drawing and its click handler look it up afresh. Both also derive
 * START from the same pane and button helpers, so a change to that geometry moves the picture and
 * the tap area together.
 */
#include <algorithm>
#include <optional>
#include <string>
#include <string_view>

#include "internal/data/challenges.hpp"
#include "internal/draw/catalogue.hpp"
#include "internal/scenes/stageselect/hub_services.hpp"
#include "internal/scenes/stageselect/page_kit.hpp"
#include "internal/scenes/stageselect/phone/phone_shell.hpp"
#include "internal/scenes/stageselect/play/stage_overlays.hpp"
#include "internal/scenes/stageselect/play/stage_services.hpp"
#include "internal/scenes/stageselect/scene.hpp"
#include "internal/ui/surface.hpp"
#include "internal/ui/text.hpp"
#include "internal/ui/vave.hpp"
#include "internal/ui/widgets.hpp"

namespace hw::stageselect {

namespace {

// The selected challenge with its copy's texts, or none.
std::optional<data::ChallengeDef> selectedChallenge(std::string_view id) {
    // An empty ID means that no challenge is selected, so the lookup is skipped.
    if (id.empty()) return std::nullopt;
    auto c = data::GetChallenge(id);
    if (c) data::applyChallengeCopy(*c, data::GetChallengeCopy(id));
    return c;
}

// The preview's START: 200 by 50, centred in the pane, its top 70 above the pane's bottom.
UIRect challengeStartRect(const UIRect& pane) { return {pane.X + (pane.W - 200) / 2, pane.Y + pane.H - 70, 200, 50}; }

// The requested width is 560 on a tablet and 620 elsewhere.
UIRect challengePane(hubServices& hub) { return hub.previewPane(isTablet() ? 560 : 620); }

// All four edges count as inside.
bool inside(const UIRect& r, double x, double y) { return x >= r.X && x <= r.X + r.W && y >= r.Y && y <= r.Y + r.H; }

// One line of the UI face at a size, as the scale draws it.
double scaledLine(double size) { return size * 1.2 * ui::UIScalePercent() / 100; }

}  // namespace

void Scene::drawChallengeCard(drovik::Image* dst, double y, const challengeCardInfo& c) {
    const bool phone = stageSelectUsesPhoneLayout();
    const double x = stages().cardX(), h = stages().cardHeight();
    // On the phone layout the card takes the first level card's width; the empty check must come
    // first because front() needs an element.
    const double w = phone && !campaign.levels.empty() ? stages().cardWidth(campaign.levels.front()) : 580;
    // Locked wins over completed: a locked card stays muted even if its Completed flag is set.
    const RGBA accent = !c.Unlocked ? palette::muted : c.Completed ? RGBA{0, 127, 127, 255} : palette::cyan;
    RGBA fill, edge;
    // Locked is tested before hover, so a locked card does not react to the pointer.
    if (!c.Unlocked) {
        fill = {15, 25, 40, 220}, edge = {40, 60, 90, 255};
    } else if (ui::IsHovered(x, y, w, h)) {
        fill = divided(accent, 8, 180), edge = accent;
    } else {
        fill = divided(accent, 10, 140), edge = {accent.R, accent.G, accent.B, 120};
    }
    shapes::DrawRect(dst, fill, x, y, w, h);
    shapes::DrawRectOutline(dst, edge, x, y, w, h, 1.5);

    // The badge is 18 high and its centre sits 10 above the card's middle.
    const double bx = x + 10, by = y + (h - 18) / 2 - 10;
    shapes::DrawRect(dst, {0, 60, 80, 220}, bx, by, 80, 18);
    shapes::DrawRectOutline(dst, accent, bx, by, 80, 18, 1);
    ui::DrawUITextInBoxSized(dst, "TUTORIAL", accent, bx, by, 80, 18, ui::FitUIFontSize("TUTORIAL", 76, 16, 8));

    const double mid = y + h / 2, line = scaledLine(18);
    // The two lines meet around the middle with a gap of 4. At 100 % a line is 18 * 1.2 = 21.6, so
    // the name starts 23.6 above the middle and the description 2 below it.
    const double nameTop = mid - line - 2;
    // Text starts at 100 and may take w - 150, which keeps the last 50 free for the OK mark: 430
    // on a 580 card.
    ui::DrawUITextSized(dst, ui::TruncateUIText(c.Name, w - 150, 18).View(), int(x + 100), int(nameTop), 18,
                        palette::text);
    ui::DrawUITextSized(dst, ui::TruncateUIText(c.Desc, w - 150, 16).View(), int(x + 100), int(nameTop + line + 4), 16,
                        palette::text);
    if (c.Completed) {
        const double ok = ui::MeasureText("OK", 16).first;
        ui::DrawUITextSized(dst, "OK", int(x + w - 30 - ok / 2), int(mid - 6 - ui::TextHeight(16) / 2), 16,
                            palette::green);
    }
}

void Scene::drawChallengePreview(drovik::Image* dst) {
    auto c = selectedChallenge(campaign.challengeID);
    if (!c) return;
    // On the phone layout the overlay draws the challenge, and only while it is open; the pane
    // below is skipped either way.
    if (stageSelectUsesPhoneLayout()) {
        if (phone().stageOverlays().challengeOpen()) phone().stageOverlays().drawChallenge(dst, pageHub(), *c);
        return;
    }
    hubServices& hub = pageHub();
    const UIRect P = challengePane(hub);
    const double cx = P.X + 18, cw = P.W - 36;
    ui::DrawNeonPanel(dst, P.X, P.Y, P.W, P.H, palette::cyan, time);
    ui::DrawUITextCenteredSized(dst, "TUTORIAL CHALLENGE", int(P.X + P.W / 2), int(P.Y + 26), palette::cyan, 16);

    const double headTop = P.Y + 48;
    ui::DrawVaveText(dst, c->Name, palette::cyan, cx + (cw - ui::MeasureVaveText(c->Name, 17)) / 2, headTop, 17, 1.5);
    // The divider follows the title's scaled line: at 100 % it lies 22.95 + 16 = 38.95 below
    // headTop.
    const double lineY = headTop + 17 * 1.35 * ui::UIScalePercent() / 100 + 16;
    shapes::DrawLine(dst, {palette::cyan.R, palette::cyan.G, palette::cyan.B, 60}, cx, lineY, cx + cw, lineY, 1);

    // From here y runs down the pane, each block adding its own height, so an absent block leaves
    // no gap.
    double y = lineY + 12;
    y += ui::DrawUITextWrapped(dst, c->Description, palette::text, cx, y, cw, 17);
    if (!c->AriaText.empty()) {
        y += 16;
        shapes::DrawRect(dst, {palette::cyan.R, palette::cyan.G, palette::cyan.B, 40}, cx, y, cw, 2);
        y += 2 + 8;
        ui::DrawUITextSized(dst, "ARIA:", int(cx), int(y), 16, palette::cyan);
        y += ui::TextHeight(16) + 4;
        y += ui::DrawUITextWrapped(dst, c->AriaText, palette::text, cx + 10, y, cw - 20, 16);
    }
    // Crystals decide whether the row appears, and stars are only appended to it: 50 and 2 read
    // "REWARD: 50 CRYSTALS + 2 STARS".
    if (c->Reward.Crystals > 0) {
        y += 16;
        std::string reward = "REWARD: " + std::to_string(c->Reward.Crystals) + " CRYSTALS";
        if (c->Reward.Stars > 0) reward += " + " + std::to_string(c->Reward.Stars) + " STARS";
        ui::DrawUITextSized(dst, reward, int(cx), int(y), 17, {255, 190, 60, 255});
        y += 24;
    }
    // Without a save manager the completed line is left out.
    if (saveManager != nullptr && saveManager->IsChallengeCompleted(c->ID))
        ui::DrawUITextSized(dst, "COMPLETED", int(cx), int(y), 17, palette::green);

    // START hangs from the pane's bottom, not from y, so the click handler can find it without
    // measuring the texts.
    const UIRect s = challengeStartRect(P);
    const bool over = ui::IsHovered(s.X, s.Y, s.W, s.H);
    ui::SurfaceStyle st;
    st.Elevation = ui::SurfaceRaised;
    st.Accent = over ? raised(palette::cyan, 40) : palette::cyan;
    st.Fill = over ? divided(palette::cyan, 2, 220) : divided(palette::cyan, 4, 200);
    // Pressed needs the pointer over the button as well as the left button down.
    st.State = over && hub.leftDown() ? ui::StatePressed : over ? ui::StateHover : ui::StateIdle;
    st.Time = time;
    auto in = ui::DrawSurface(dst, s.X, s.Y, s.W, s.H, st);
    ui::DrawVaveTextInBox(dst, "START", palette::text, in.X, in.Y, in.W, in.H, 16, 1.5);
}

// Returns true only when the tap started the challenge; with nothing selected, or a tap outside
// START, it changes nothing and returns false.
bool Scene::handleChallengePreviewClick(double x, double y) {
    auto c = selectedChallenge(campaign.challengeID);
    if (!c || !inside(challengeStartRect(challengePane(pageHub())), x, y)) return false;
    startChallenge(c->ID);
    return true;
}

}  // namespace hw::stageselect
