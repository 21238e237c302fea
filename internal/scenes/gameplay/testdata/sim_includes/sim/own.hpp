#pragma once
#include "shell/reads.hpp"
