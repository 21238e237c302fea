#pragma once

// get_ui's "layout" field: the layout check's findings for the last shown frame.

#include <string>

namespace hw::devbridge {

// The UI record's JSON with "layout" added when the layout check is on; unchanged otherwise.
std::string withLayoutReport(std::string uiJSON);

}  // namespace hw::devbridge
