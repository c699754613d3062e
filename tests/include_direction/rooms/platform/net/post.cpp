#include <httplib.h>

#include "platform/os/files.h"
