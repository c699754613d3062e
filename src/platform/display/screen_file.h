#pragma once

#include <string>

#include "platform/frame_buffer.h"

namespace coilix {

// Writes the screen to path: an indexed-colour PNG when the name ends in
// ".png", else 64,000 raw colour numbers row by row. False on failure.
bool write_screen_file(const std::string& path, const FrameBuffer& frame);

}  // namespace coilix
