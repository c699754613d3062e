#include <sys/stat.h>
#include <unistd.h>

#include "platform/settings/settings.h"
