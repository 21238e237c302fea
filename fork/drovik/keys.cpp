/*
 * Converts keys to their public names and back through the ui key table, while KeyName asks the
 * engine, which is built on first use.
 */
#include "fork/drovik/keys.hpp"

#include "fork/drovik/internal/ui/ui.hpp"
#include "internal/core/format.hpp"

namespace drovik {

ui::UserInterface& engineForRootPackage();

std::string KeyString(Key k) { return std::string(ui::KeyPublicName(k)); }

std::string MarshalText(Key k) { return KeyString(k); }

hw::Result<void> UnmarshalText(std::string_view text, Key& k) {
    auto found = ui::keyNameToKeyCode(text);
    // An unknown name is an error and leaves k unchanged.
    if (!found) return hw::Fail(hw::Errorf("drovik: unexpected key name: %s", text));
    k = static_cast<Key>(*found);
    return hw::Ok();
}

std::string KeyName(Key k) { return engineForRootPackage().KeyName(k); }

}  // namespace drovik
