/*
 * Relies on mkfifo, which fails if the path exists, and on root bypassing permission bits.
 */
#include <sys/stat.h>
#include <unistd.h>

#include "internal/core/testing/special_files.hpp"

namespace hw::testing {

bool MakePipe(const std::string& path) { return ::mkfifo(path.c_str(), 0644) == 0; }

bool PermissionBitsBlockReads() { return ::geteuid() != 0; }

}  // namespace hw::testing
