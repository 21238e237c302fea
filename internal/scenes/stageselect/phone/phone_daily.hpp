#pragma once

// The phone's DAILY page: today's trial as one focused page whose start
// takes two presses on the same day. The trial and its armed start are the
// desktop page's own; the page keeps the date it was armed on and its
// described page.

#include <cstdint>
#include <ctime>
#include <functional>
#include <string>
#include <string_view>
#include <utility>

#include "internal/scenes/stageselect/phone/phone_page.hpp"

namespace drovik {
class Image;
}

namespace hw::stageselect {

class hubServices;
class stageServices;
class dailyPage;

class phoneDailyPage {
public:
    using described = std::pair<const phonePageSpec*, const std::string*>;
    // clock: today's local date; an empty one reads the system's.
    phoneDailyPage(dailyPage& daily, const std::function<std::tm()>& clock) : dailyTab(daily), today(clock) {}

    // The page as described now, a frame of its input, its drawing, and one
    // of its action ids carried out.
    described spec(hubServices& hub, stageServices& stages);
    void update(hubServices& hub, stageServices& stages);
    void draw(drovik::Image* dst, hubServices& hub, stageServices& stages);
    void activate(hubServices& hub, stageServices& stages, std::string_view id);

private:
    // Today as yyyymmdd.
    int64_t day() const;
    bool armedToday() const;
    std::pair<phonePageSpec, std::string> build(stageServices& stages, hubServices& hub);

    dailyPage& dailyTab;
    const std::function<std::tm()>& today;
    phoneModePresentation<phoneDailyKey> presentation;
    std::string armedDate;
};

}  // namespace hw::stageselect
