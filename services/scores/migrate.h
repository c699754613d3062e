#pragma once

#include <string>

namespace coilix::scores {

// Applies the schema's versions that the database lacks, each in its own
// transaction, one migrator at a time. Returns what it did, one line a version.
std::string migrate(const std::string& conninfo);

}  // namespace coilix::scores
