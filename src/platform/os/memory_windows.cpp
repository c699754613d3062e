#include "platform/os/memory.h"

namespace coilix {

// Windows maps pages only as they are first written.
void map_pages_for_writing(unsigned char* /*memory*/, std::size_t /*bytes*/,
                           std::size_t /*page_bytes*/) {}

}  // namespace coilix
