/*
 * Owns the single hair shader object, which InitHairShader sets up and Hair lends out as a raw
 * pointer.
 */
#include "internal/render/shapes/hair_shader.hpp"

namespace hw::shapes {
namespace {

std::unique_ptr<HairShader> hair;

}  // namespace

HairShader* Hair() { return hair.get(); }
hw::Result<void> InitHairShader() { return initEffect(hair, "hair", "hair"); }

}  // namespace hw::shapes
