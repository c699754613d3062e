#include <httplib.h>

#include "platform/net/post.h"
