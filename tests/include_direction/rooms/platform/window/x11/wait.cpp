#include <X11/Xlib.h>
#include <poll.h>
#include <SDL.h>
