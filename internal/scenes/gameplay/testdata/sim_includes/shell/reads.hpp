#pragma once
#include "pkg/lib.hpp"
