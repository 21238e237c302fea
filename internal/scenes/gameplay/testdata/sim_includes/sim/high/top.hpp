#pragma once
#include "sim/low/base.hpp"
