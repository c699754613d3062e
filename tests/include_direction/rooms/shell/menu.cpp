#include "platform/keyboard/hid_keyboard.h"
#include "platform/platform.h"
