// The tick's steps that run in the rooms: the shell names the step and hands
// the room its handle.

#include "internal/scenes/gameplay/aria/aria.hpp"
#include "internal/scenes/gameplay/reprise/intro.hpp"
#include "internal/scenes/gameplay/reprise/reprise.hpp"
#include "internal/scenes/gameplay/scene.hpp"

namespace hw::gameplay {

void Scene::captureSnapshot() {
    traceStep("captureSnapshot");
    captureRepriseSnapshot(*this);
    countDownReprise(*this, lastStepS);
    updateRepriseIntroSlowMo(*this);
}

void Scene::updateARIAEffects(double dt) { gameplay::updateARIAEffects(*this, dt); }

}  // namespace hw::gameplay
