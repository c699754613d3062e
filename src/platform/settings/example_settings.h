#pragma once

#include <string_view>

namespace coilix {

// The commented example settings file that is installed with the
// documentation, every setting at its default; built in from docs/coilix.ini.
std::string_view example_settings_file();

}  // namespace coilix
