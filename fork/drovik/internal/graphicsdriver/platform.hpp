#pragma once

// What the shader-cache stamp needs of the running system, one file per
// platform.

#include <string>

namespace drovik::graphicsdriver {

// The running executable's path; empty when the system cannot tell.
std::string exePath();
// Gives a freshly written stamp file the bits 0644 where the system has them.
void setStampPermissions(const std::string& path);

}  // namespace drovik::graphicsdriver
