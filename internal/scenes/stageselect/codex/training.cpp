/*
 * Lists the training lessons as a scrolling column of cards and starts the chosen one in the hub's
 * encounter. currentLayout computes every rectangle into one cached layout, with the cards already
 * shifted by the scroll, and both update and draw begin with it, so taps are tested against the
 * same geometry that is drawn. update turns keys, wheel, stick, drag and taps into a selection and
 * a scroll position, and has to lay out again after scrolling before it tests a tap. Confirm and a
 * tap on a card's button both end in startLesson, which hands the lesson's ID to the encounter
 * before entering it.
 */
#include <algorithm>
#include <cmath>

#include "internal/data/training.hpp"
#include "internal/scenes/stageselect/codex/training_page.hpp"

#include "internal/scenes/stageselect/deps.hpp"
#include "internal/scenes/stageselect/hub_services.hpp"
#include "internal/scenes/stageselect/page_kit.hpp"
#include "internal/scenes/stageselect/phone/phone_page.hpp"
#include "internal/ui/crisp.hpp"
#include "internal/ui/surface.hpp"
#include "internal/ui/text_growth.hpp"

namespace hw::stageselect {

namespace {

constexpr RGBA trainingGrey{150, 150, 150, 255}, trainingFace{10, 15, 25, 230};
constexpr std::string_view trainingIntro =
    "Replay any lesson. Practice does not spend currency or change campaign progress.";

// Edges count as inside on all four sides. Cards are separated by a gap, so a point still falls in
// one card at most.
bool trainingInside(const UIRect& r, double x, double y) { return x >= r.X && x <= r.X + r.W && y >= r.Y && y <= r.Y + r.H; }

}  // namespace

// The furthest state wins: Completed is tested before Deferred, and Deferred before Introduced. A
// save that is null or keeps no training progress, or a lesson with no flag set, falls back to a
// label for the lesson's kind. All results are literals, so the returned view does not dangle.
std::string_view trainingPage::lessonStatus(const data::TrainingLesson& l, SaveManager* save) {
    if (auto* p = dynamic_cast<trainingProgressReader*>(save)) {
        auto f = p->GetTrainingLessonProgress(l.ID);
        if (f.Completed) return f.Practiced ? "PRACTICED" : "WATCHED";
        if (f.Deferred) return "CONTINUE PRACTICE";
        if (f.Introduced) return "STARTED";
    }
    return l.Kind == "specialist" ? "DEMONSTRATION" : "INTERACTIVE PRACTICE";
}

// Returns the shared cache, so the next call overwrites what an earlier reference points to.
const trainingPage::layout& trainingPage::currentLayout(hubServices& hub) {
    layout& t = cache;
    const auto& m = game::Layout();
    const bool phoneClass = game::IsPhone();
    double X, Y, w, h;
    if (phoneClass) {
        const UIRect panel = game::PanelRect();
        // The page ends where the bottom navigation begins, so the height runs from the panel's
        // top to the bar's top and ignores panel.H.
        X = panel.X, Y = panel.Y, w = panel.W, h = phoneBottomNavMetrics().top - Y;
    } else if (stageSelectUsesPhoneLayout()) {
        const UIRect panel = hub.phonePanel();
        X = panel.X, Y = panel.Y, w = panel.W, h = panel.H;
    } else {
        const UIRect panel = hub.contentPanel();
        X = panel.X, Y = hub.listTop(), w = panel.W - double(m.SafeInsetRight), h = panel.H;
    }
    t.content = {X, Y, w, h};
    const bool native = m.nativePanels && m.screenClass != game::ScreenClassDesktop;
    const double g = t.scale = native ? m.nativeUIScale : 1;
    t.headingSize = native ? 18 * g : 25, t.bodySize = native ? 14 * g : 18;
    const double inset = 10 * g, gap = 8 * g;
    // One heading line grows with the UI scale: size 25 gives 30 at 100 % and 45 at 150 %.
    const double headLine = 1.2 * t.headingSize * ui::UIScalePercent() / 100;
    t.heading = {X + inset, Y + inset, w - 2 * inset, headLine};
    // The cache outlives a change of screen class, so the button's rectangle is emptied here;
    // otherwise the old one would linger outside the phone class.
    t.back = {};
    if (phoneClass) {
        // The phone class's page has its own BACK, the heading beside it.
        t.back = {X + inset, Y + 6 * g, 70 * g, std::max(minTouch(), 44 * g)};
        // 78 is the button's width of 70 plus a gap of 8. The heading is centred on the button's
        // height and can stick out below it when the text is large, hence the std::max for introY.
        t.heading = {X + inset + 78 * g, Y + 6 * g + (t.back.H - headLine) / 2, w - 2 * inset - 78 * g, headLine};
    }
    double introH = ui::MeasureUITextWrapped(trainingIntro, w - 2 * inset, t.bodySize);
    const double introY = phoneClass ? std::max(t.heading.Y + headLine, t.back.Y + t.back.H) + 4 * g
                                     : t.heading.Y + headLine + 4 * g;
    t.intro = {X + inset, introY, w - 2 * inset, introH};
    const double introBottom = t.intro.Y + t.intro.H;
    // A tall intro can use up the page; the viewport's height then stops at 0 rather than turning
    // negative.
    t.viewport = {X, introBottom + gap, w, std::max(0.0, Y + h - introBottom - gap)};
    // Measured for PRACTICE even on cards that say WATCH, so that all buttons are equally wide and
    // the text columns line up.
    const double B = std::max(90 * g, 16 * g + ui::MeasureText("PRACTICE", t.bodySize).first);
    // The 40 covers both insets and a gap of 20 before the button. With w = 600, a scale of 1 and
    // B = 100, the text spans 10 to 470 and the button 490 to 590.
    const double C = std::max(40 * g, w - B - 40 * g);

    const auto& lessons = data::TrainingLessons();
    t.rows.resize(lessons.size());
    // Upper-cased titles are kept between calls and dropped only when the number of lessons
    // changes, so the lesson list has to keep its order and titles while the page lives.
    if (titles.size() != lessons.size()) titles.assign(lessons.size(), std::string());
    double r = t.viewport.Y;
    for (size_t i = 0; i < lessons.size(); ++i) {
        auto& row = t.rows[i];
        const auto& l = lessons[i];
        row.index = int(i);
        row.statusText = lessonStatus(l, hub.save());
        auto& title = titles[i];
        if (title.empty()) {
            title = l.Title;
            std::transform(title.begin(), title.end(), title.begin(), [](unsigned char c) { return char(std::toupper(c)); });
        }
        // Heights are measured at the width and sizes draw uses; a difference would make the
        // wrapped text overrun its rectangle.
        double a = ui::MeasureUITextWrapped(title, C, t.headingSize);
        double b = ui::MeasureUITextWrapped(l.Description, C, t.bodySize);
        double c = ui::MeasureUITextWrapped(row.statusText, C, t.bodySize);
        row.title = {X + inset, r + inset, C, a};
        row.description = {X + inset, r + inset + a + 4 * g, C, b};
        row.status = {X + inset, row.description.Y + b + 5 * g, C, c};
        // The card's height follows from its text: lines of 30, 40 and 20 at a scale of 1 give 10
        // + 30 + 4 + 40 + 5 + 20 + 10 = 119.
        row.rect = {X, r, w, row.status.Y + c + inset - r};
        row.start = {X + w - inset - B, r + (row.rect.H - 48 * g) / 2, B, 48 * g};
        r = row.rect.Y + row.rect.H + gap;
    }
    // Taken before the rows are shifted, so it does not depend on the scroll. It includes the gap
    // after the last card.
    t.contentHeight = r - t.viewport.Y;
    t.maxScroll = std::max(0.0, t.contentHeight - t.viewport.H);
    // Clamps a copy, because scrollY can still be out of range here, for instance when the list
    // has become shorter since update last clamped it.
    const double s = std::clamp(scrollY, 0.0, t.maxScroll);
    for (auto& row : t.rows)
        for (UIRect* q : {&row.rect, &row.title, &row.description, &row.status, &row.start}) q->Y -= s;
    return t;
}

// Returns false with nothing changed on the page when the index is out of range, the encounter
// takes no training lessons, or it refuses this one. That check also covers Confirm on an empty
// list.
bool trainingPage::startLesson(hubServices& hub, int i) {
    const auto& lessons = data::TrainingLessons();
    if (i < 0 || i >= int(lessons.size())) return false;
    auto* setter = dynamic_cast<trainingLessonSetter*>(hub.encounter());
    if (setter == nullptr || !setter->SetTrainingLesson(lessons[size_t(i)].ID)) return false;
    selectedRow = i;
    // From here the lesson has been accepted; the hub returns to the selected level before it
    // enters the encounter.
    lessonRunning = true;
    hub.returnToSelectedLevel();
    hub.playSound(SoundConfirm);
    hub.enterEncounter();
    return true;
}

void trainingPage::update(hubServices& hub) {
    const auto* t = &currentLayout(hub);
    if (game::IsPhone()) {
        const UIRect& b = t->back;
        bool back = hub.justPressed(ActionCancel);
        // The size check keeps an empty button rectangle from taking taps.
        if (!back && b.W > 0 && b.H > 0) {
            const auto tap = hub.pageTap();
            back = tap.happened && tap.x >= b.X && tap.x < b.X + b.W && tap.y >= b.Y && tap.y < b.Y + b.H;
        }
        if (back) {
            hub.claimCancel();
            hub.back();
            // Leaving ends the update, so the same press cannot also scroll or start a lesson.
            return;
        }
    }
    const int n = int(t->rows.size());
    bool down = hub.justPressed(ActionNavDown);
    bool up = hub.justPressed(ActionNavUp);
    // The selection wraps at both ends: with 5 lessons, up from 0 gives (0 + 4) % 5 = 4. The n > 0
    // test also keeps the modulo from dividing by zero.
    if (n > 0 && (down || up)) {
        if (down) selectedRow = (selectedRow + 1) % n;
        if (up) selectedRow = (selectedRow + n - 1) % n;
        const auto& r = t->rows[size_t(selectedRow)].rect;
        const double vTop = t->viewport.Y, vBottom = t->viewport.Y + t->viewport.H;
        // Scrolls just far enough to show the selected card: a top at 70 under a viewport top of
        // 100 takes 30 off scrollY. Only one edge is corrected, the top first.
        if (r.Y < vTop) scrollY -= vTop - r.Y;
        else if (r.Y + r.H > vBottom) scrollY += r.Y + r.H - vBottom;
    }
    if (hub.justPressed(ActionConfirm)) {
        startLesson(hub, selectedRow);
        return;
    }
    scrollY -= 40 * hub.wheelY();
    if (const double stick = hub.padScrollY(); stick != 0) scrollY += 10 * stick;
    hub.dragScroll(scrollY, t->maxScroll, 50, t->viewport.Y, screenW(), t->viewport.Y + t->viewport.H);
    // One clamp after the keys, wheel, stick and drag have had their turn, so none of them needs
    // its own limit.
    scrollY = std::clamp(scrollY, 0.0, t->maxScroll);

    // The cards have moved with the scroll; without a new layout the tap would be tested against
    // their old places.
    t = &currentLayout(hub);
    auto tap = hub.pageTap();
    if (!tap.happened) return;
    // A partly scrolled card reaches past the viewport, so a tap on the heading or intro could
    // otherwise select it.
    if (!trainingInside(t->viewport, tap.x, tap.y)) return;
    for (const auto& row : t->rows) {
        if (!trainingInside(row.rect, tap.x, tap.y)) continue;
        selectedRow = row.index;
        const auto& b = row.start;
        // The same bounds as draw's enabled flag: a button cut by the list's edge does not start
        // the lesson, and the tap only selects the card.
        bool whole = b.Y >= t->viewport.Y && b.Y + b.H <= t->viewport.Y + t->viewport.H;
        if (whole && trainingInside(b, tap.x, tap.y)) startLesson(hub, row.index);
        return;
    }
}

void trainingPage::draw(drovik::Image* dst, hubServices& hub) {
    const auto& t = currentLayout(hub);
    if (game::IsPhone()) {
        const UIRect& c = t.content;
        ui::FlushReadableRegion(dst, c.X, c.Y, c.W, c.H);
        ui::DrawSurface(dst, c.X, c.Y, c.W, c.H,
                        {.Accent = green, .Fill = trainingFace, .Elevation = ui::SurfaceRaised, .Time = hub.clock()});
        const UIRect& b = t.back;
        ui::DrawSurface(dst, b.X, b.Y, b.W, b.H, {.Accent = trainingGrey, .Elevation = ui::SurfaceRaised, .Time = hub.clock()});
        ui::DrawUITextWrappedCentered(dst, "BACK", trainingGrey, b.X, b.Y, b.W, b.H, 15 * t.scale);
    }
    // Grown, the intro reaches down into the waveform behind the page: the
    // header stands on a face of its own.
    if (ui::TextGrowth(t.bodySize) > 0)
        shapes::DrawRect(dst, trainingFace, t.content.X, t.content.Y, t.content.W, t.intro.Y + t.intro.H + 4 - t.content.Y);
    ui::DrawUITextWrapped(dst, "TRAINING", green, t.heading.X, t.heading.Y, t.heading.W, t.headingSize);
    ui::DrawUITextWrapped(dst, trainingIntro, palette::muted, t.intro.X, t.intro.Y, t.intro.W, t.bodySize);
    const auto& lessons = data::TrainingLessons();
    const double vTop = t.viewport.Y, vBottom = t.viewport.Y + t.viewport.H;
    // The list's clip is in the image's pixels, the layout in reference ones.
    const double k = game::LayoutScale();
    // Rounding outwards keeps partly covered pixels in the clip: at a scale of 1.5, a top of 101
    // becomes 151 and a bottom of 301 becomes 452.
    drovik::Image* view = dst->SubImageInto(
        &listClip, drovik::Rectangle{{int(std::floor(k * t.viewport.X)), int(std::floor(k * vTop))},
                                         {int(std::ceil(k * (t.viewport.X + t.viewport.W))), int(std::ceil(k * vBottom))}});
    // Without a clipped view the cards and scrollbar are left out; the header is already drawn.
    if (view == nullptr) return;
    ui::FlushReadableRegion(dst, t.viewport.X, vTop, t.viewport.W, t.viewport.H);
    for (const auto& row : t.rows) {
        if (row.rect.Y + row.rect.H <= vTop || row.rect.Y >= vBottom) continue;
        const auto& l = lessons[size_t(row.index)];
        ui::DrawCardAnimated(view, row.rect.X, row.rect.Y, row.rect.W, row.rect.H, green,
                             row.index == selectedRow ? 2 : 0, hub.clock());
        // A card at the list's edge shows only its lines that fit whole: no half-cut line.
        const auto whole = [&](const UIRect& q) { return q.Y >= vTop - 1 && q.Y + q.H <= vBottom + 1; };
        if (whole(row.title))
            ui::DrawUITextWrapped(view, titles[size_t(row.index)], palette::text, row.title.X, row.title.Y,
                                  row.title.W, t.headingSize);
        if (whole(row.description))
            ui::DrawUITextWrapped(view, l.Description, palette::muted, row.description.X, row.description.Y,
                                  row.description.W, t.bodySize);
        if (whole(row.status))
            ui::DrawUITextWrapped(view, row.statusText, green, row.status.X, row.status.Y, row.status.W, t.bodySize);
        const auto& b = row.start;
        const bool enabled = b.Y >= vTop && b.Y + b.H <= vBottom;
        const std::string_view label = l.Kind == "specialist" ? "WATCH" : "PRACTICE";
        const double labelH = ui::MeasureText(label, t.bodySize).second;
        // Tests the label's own centred box, so a button cut at its border can keep its text;
        // otherwise an empty label is passed.
        const bool labelWhole = whole({b.X, b.Y + (b.H - labelH) / 2, b.W, labelH});
        drawPhoneDetailControl(view, hub.leftDown(), hub.clock(), labelWhole ? label : std::string_view{}, green, enabled,
                               b, t.bodySize, 4, RGBA{uint8_t(green.R / 6), uint8_t(green.G / 6), uint8_t(green.B / 6), 180},
                               false, false);
    }
    if (t.maxScroll > 0)
        ui::DrawScrollbar(dst, t.viewport.X + t.viewport.W - 5 * t.scale, vTop, 3 * t.scale, t.viewport.H,
                          scrollY, t.maxScroll, t.contentHeight, t.viewport.H);
}

}  // namespace hw::stageselect
