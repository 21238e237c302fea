#pragma once

// The REPLAYS page: the recordings page by page, watched in the gameplay
// scene (or the versus viewer) or moved to the trash.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "internal/game/layout.hpp"
#include "internal/scenes/stageselect/codex/replays.hpp"

namespace drovik {
class Image;
}

namespace hw::stageselect {

class hubServices;

class replaysPage {
public:
    // Replace the profile's folder and the wall clock (tests).
    std::filesystem::path dir;
    std::function<int64_t()> clock;

    // The first row of the first page, and the folder read again.
    void enter();
    // Reads the folder (after its trash is purged); a hermetic run without a
    // folder of its own lists nothing.
    void load();
    // The folder is read again when the page is next shown.
    void markStale() { isLoaded = false; }
    bool loaded() const { return isLoaded; }

    void update(hubServices& hub);
    void draw(drovik::Image* dst, hubServices& hub);
    void watchSelected(hubServices& hub);
    void deleteSelected();
    // "STAGE n - Name", "STAGE n" for a level this build lacks, "UNKNOWN".
    std::string_view levelName(const replay::Header& h);

    // The rows, newest first; a row is parsed where it is first shown.
    std::vector<replayFileInfo>& files() { return rows; }
    const std::vector<replayFileInfo>& files() const { return rows; }
    int page() const { return pageIndex; }
    int selected() const { return selectedRow; }
    bool deleteArmed() const { return deleteConfirm; }
    int pages() const;
    int rowsOnPage() const;
    int selectedIndex() const { return pageIndex * pageSize + selectedRow; }
    // Row i of the page in the content panel, where it is drawn and hit.
    static game::UIRect rowBox(const game::UIRect& panel, int i);
    // The row on its page, selected.
    void select(int page, int row) { pageIndex = page, selectedRow = row; }
    // The recording at index over all pages, selected on its page.
    void selectIndex(int index) { pageIndex = index / pageSize, selectedRow = index % pageSize; }

private:
    std::filesystem::path folder() const;
    int64_t now() const;
    void handleClick(hubServices& hub, double x, double y);

    std::vector<replayFileInfo> rows;
    bool isLoaded = false, deleteConfirm = false;
    int pageIndex = 0, selectedRow = 0;
    static constexpr int pageSize = 20;
    std::string textBuf;
    // Why the row last asked to play does not, shown while it stays selected.
    std::string notice;
    int noticeIndex = -1;
};

}  // namespace hw::stageselect
