#include "sim/low/base.hpp"
#include "sim/high/top.hpp"
