#pragma once
#include "present/draw.hpp"
