#include "sim/own.hpp"
#include "pkg/lib.hpp"
#include <vector>
