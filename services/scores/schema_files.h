#pragma once

#include <span>
#include <string_view>

namespace coilix::scores {

// One version of the schema: schema/NNN_name.sql, built into the program.
struct SchemaFile {
    int version{0};
    std::string_view name{};
    std::string_view sql{};
};

// Every version, in order.
std::span<const SchemaFile> schema_files();

}  // namespace coilix::scores
