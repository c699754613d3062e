#include "platform/os/files.h"
#include "platform/window/sdl_speaker.h"
