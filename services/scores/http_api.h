#pragma once

#include <functional>

#include "service_config.h"

namespace coilix::scores {

// Serves the API and the pages until stop_server is called (from another
// thread). Prints the address it listens on once it does. Returns the exit
// status.
int run_server(const ServiceConfig& config, std::function<void(std::function<void()>)> on_ready);

}  // namespace coilix::scores
