#pragma once

#include "state/game.h"
#include "shell/game.h"
