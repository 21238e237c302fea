#pragma once

// Test helpers for files that are not plain files, one source per platform.

#include <string>

namespace hw::testing {

// Makes a named pipe at path; false where the system has none (Windows).
bool MakePipe(const std::string& path);
// Whether a file stripped of its permission bits cannot be read by this
// process (not as root, and not on Windows, which keeps no such bits).
bool PermissionBitsBlockReads();

}  // namespace hw::testing
