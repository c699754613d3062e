#pragma once

#include "platform/os/files.h"
