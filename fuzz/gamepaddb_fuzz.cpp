// The gamepad mapping parser on arbitrary lines; what loads is then read
// through every standard button and axis of every identifier in the input.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fork/drovik/internal/gamepaddb/gamepaddb.hpp"

namespace {

class fixedState : public drovik::gamepaddb::GamepadState {
public:
    // Axes 0, 1 and 2 read -1, 0 and 1, then the pattern repeats, so a mapping can meet both ends
    // and the middle.
    double Axis(int axis) override { return axis % 3 - 1; }
    bool Button(int button) override { return button % 2; }
    int Hat(int hat) override { return hat & 15; }
    bool IsAxisReady(int) override { return true; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    namespace db = drovik::gamepaddb;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    // Mappings kept from an earlier input would make the outcome depend on the order of runs.
    db::ResetForTesting();
    if (!db::Update(text, db::Platform::Windows)) return 0;
    fixedState g;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        // At most the first 32 bytes of a line serve as the identifier; a shorter line is taken
        // whole.
        const std::string id(text.substr(start, std::min<size_t>(32, end - start)));
        // Steps over the newline; on a last line without one, start passes the size and the loop
        // ends.
        start = end + 1;
        if (!db::HasStandardLayoutMapping(id)) continue;
        (void)db::Name(id);
        for (int i = 0; i < 20; ++i) {
            (void)db::StandardButtonValue(id, i, g);
            (void)db::IsStandardButtonPressed(id, i, g);
            (void)db::StandardAxisValue(id, i, g);
        }
    }
    return 0;
}
