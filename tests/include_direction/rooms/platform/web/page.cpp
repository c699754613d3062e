#include <emscripten.h>
#include <unistd.h>

#include "platform/headless/headless_platform.h"
#include "platform/replay/key_script.h"
