#pragma once

// The live pair's director as the scene holds it: the director of
// internal/versus/live with the root scene's and the two arenas' answers to
// it. Owned by the production session; included by the versus room's
// sources and tests only.

#include <memory>

#include "internal/versus/live/director.hpp"

namespace hw::gameplay {

class Scene;

class versusDirectorBinding {
public:
    versusDirectorBinding(Scene& root, bool host);
    ~versusDirectorBinding();
    versusDirectorBinding(const versusDirectorBinding&) = delete;
    versusDirectorBinding& operator=(const versusDirectorBinding&) = delete;

    versus::live::VersusDirector& director() { return *dir; }
    const versus::live::VersusDirector& director() const { return *dir; }
    // A fresh director of the same side, as after a failed full sync.
    void reset(bool host);

    class rootView;
    class arenaView;

private:
    std::unique_ptr<rootView> root;
    std::unique_ptr<versus::live::VersusDirector> dir;
};

}  // namespace hw::gameplay
