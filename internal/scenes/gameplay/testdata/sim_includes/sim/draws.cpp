#include "sim/own.hpp"
#include "present/draw.hpp"
