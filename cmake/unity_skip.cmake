# Files that declare file-local names (helpers in an anonymous namespace,
# namespace aliases, using-declarations) that another file of their package
# also declares, so they cannot share a unity unit with it: each is compiled
# on its own. Paths from the root of the tree.
set(HW_UNITY_SKIP_FILES
  fork/drovik/internal/graphicsdriver/opengl/image.cpp
  fork/drovik/internal/graphicsdriver/opengl/shader.cpp
  fork/drovik/internal/shader/stmt.cpp
  fork/drovik/internal/ui/window_main.cpp
  fork/drovik/vector/stroke.cpp
  internal/coop/suite_test.cpp
  internal/data/bosses.cpp
  internal/data/coop_missions.cpp
  internal/data/enemies.cpp
  internal/data/factions.cpp
  internal/data/heroes.cpp
  internal/data/levels.cpp
  internal/data/themes.cpp
  internal/data/towers.cpp
  internal/data/wave_gen.cpp
  internal/data/waves.cpp
  internal/input/prompts.cpp
  internal/multiplayer/coopwire_peers_test.cpp
  internal/rogue/contracts.cpp
  internal/rogue/encounter/templates_act0.cpp
  internal/rogue/encounter/templates_act1.cpp
  internal/rogue/encounter/templates_act2.cpp
  internal/rogue/encounter/templates_act3.cpp
  internal/rogue/encounter/templates_base.cpp
  internal/rogue/relics.cpp
  internal/save/encoder.cpp
  internal/save/manager.cpp
  internal/scenes/gameplay/ariadraw/tooltip_draw.cpp
  internal/scenes/gameplay/projectiles/projectiles.cpp
  internal/scenes/rogue/screens_golden_linux_test.cpp
)
