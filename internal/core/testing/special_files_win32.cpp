/*
 * Fixed answers for a platform with neither feature; no file is touched.
 */
#include "internal/core/testing/special_files.hpp"

namespace hw::testing {

bool MakePipe(const std::string&) { return false; }

bool PermissionBitsBlockReads() { return false; }

}  // namespace hw::testing
