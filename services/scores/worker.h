#pragma once

#include <atomic>

#include "service_config.h"

namespace coilix::scores {

// Verifies queued submissions until stop is set: woken by the database's
// notification of a new job, and looking on its own every poll_ms for jobs
// that a dead worker gave back. Each job is claimed, replayed and judged in
// one transaction. Returns the exit status.
int run_worker(const ServiceConfig& config, const std::atomic<bool>& stop);

}  // namespace coilix::scores
