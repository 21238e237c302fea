#include <io.h>

#include "internal/save/osfile.hpp"

namespace hw::save {

// The C runtime has no permission bits to give.
std::FILE* createFile(const std::string& path, int) { return std::fopen(path.c_str(), "wb"); }

int syncFile(std::FILE* f) { return _commit(_fileno(f)); }

}  // namespace hw::save
