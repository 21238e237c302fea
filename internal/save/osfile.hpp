#pragma once

// The two file calls the save writer needs of the running system, one file
// per platform.

#include <cstdio>
#include <string>

namespace hw::save {

// Opens path for writing, created or emptied, with the given permission bits
// where the system has them (as the umask allows); null with errno set on failure.
std::FILE* createFile(const std::string& path, int perm);
// Flushes f's data to the disk; 0 on success, else errno is set.
int syncFile(std::FILE* f);

}  // namespace hw::save
