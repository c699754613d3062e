#include "platform/web_files.h"

#include <unistd.h>

#include <vector>

#include "platform/files.h"
#include "platform/web_host.h"

namespace coilix {

namespace {
// Far more than any file the game keeps; only to restore one after a failure.
constexpr std::size_t RESTORE_LIMIT_BYTES = 1 << 20;
}  // namespace

FileReadResult read_saved_file(const std::string& name, std::size_t max_bytes) {
    return read_whole_file(name, max_bytes);
}

FileWriteResult replace_saved_file(const std::string& name, std::span<const std::uint8_t> bytes) {
    const FileReadResult old = read_whole_file(name, RESTORE_LIMIT_BYTES);
    FileWriteResult written = replace_whole_file(name, bytes);
    if (written.status != FileWriteStatus::ok) {
        return written;
    }
    if (web::save_files(".")) {
        return written;
    }
    // The browser kept the old file: so does the game, so that what it shows
    // is what a reload will find.
    if (old.status == FileReadStatus::ok) {
        replace_whole_file(name, old.bytes);
    } else {
        ::unlink(name.c_str());
    }
    return FileWriteResult{FileWriteStatus::failed, "the browser did not store the file"};
}

}  // namespace coilix
