#include <cstdio>

namespace {

// A test binary that crashes must still leave the lines it printed. The
// Windows runtime buffers stdout fully when it is a file, so a crash under
// Wine used to leave an empty log and no clue which test ran.
const bool unbufferedOutput = [] {
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    return true;
}();

}  // namespace
