#include "shell/draws.hpp"
