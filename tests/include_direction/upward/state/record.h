#pragma once

#include "screen/image.h"
