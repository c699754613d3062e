#include <windows.h>

#include "platform/gadgets/thing.h"
