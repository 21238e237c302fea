#pragma once

// The one way every mode fires a tower's ultimate.

namespace hw::gameplay {

struct World;
struct Tower;

// Every mode's one way to fire an ultimate: a sentinel lets its pin go first, and a nexus
// or prism refreshes what depends on it. Answers whether the ultimate is now active.
bool activateTowerUltimate(World& s, Tower* t);

}  // namespace hw::gameplay
