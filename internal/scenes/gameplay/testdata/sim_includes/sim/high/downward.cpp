#include "sim/high/top.hpp"
#include "sim/low/base.hpp"
