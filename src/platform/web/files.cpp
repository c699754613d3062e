#include "platform/web/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/os/files.h"
#include "platform/web/host.h"

namespace coilix {

namespace {

// Far more than any file the game keeps; only to restore one after a failure.
constexpr std::size_t RESTORE_LIMIT_BYTES = 1 << 20;
// The owner's read and write permission, which every file the game keeps here
// must have: in the browser no one else could have taken them away.
constexpr mode_t OWNER_READ_WRITE = S_IRUSR | S_IWUSR;

// Writes the file over where it is. The folder lives in the page's memory and
// nothing else runs while this does, so a write cannot be seen half done; the
// one store into the database afterwards is what makes it count, whole or not
// at all. (The disk's way, a temporary file that is flushed and renamed, would
// not be safer here: every flush stores the whole folder at once, the
// temporary file with it, before the save knows whether it will succeed.)
bool write_in_memory(const std::string& name, std::span<const std::uint8_t> bytes,
                     std::string& error) {
    const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC,
                          S_IRUSR | S_IWUSR | S_IRGRP | S_IROTH);
    if (fd < 0) {
        error = std::strerror(errno);
        return false;
    }
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t written = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (written < 0) {
            error = std::strerror(errno);
            ::close(fd);
            return false;
        }
        done += static_cast<std::size_t>(written);
    }
    if (::close(fd) != 0) {
        error = std::strerror(errno);
        return false;
    }
    return true;
}

// Puts back what the database still holds, so that what the game shows is
// what a reload will find.
void restore(const std::string& name, const FileReadResult& old) {
    std::string ignored;
    if (old.status == FileReadStatus::ok) {
        write_in_memory(name, old.bytes, ignored);
    } else {
        ::unlink(name.c_str());
    }
}

}  // namespace

void prepare_saved_files() {
    // A process normally inherits its umask (022 as a rule) from the shell
    // that starts it; the page's C library starts with 0777 instead, which
    // would give every file made through it no permissions at all.
    ::umask(S_IWGRP | S_IWOTH);
    // An earlier page stored its saves that way, and the next visit could not
    // open them: they are the player's all the same and get their access back.
    DIR* dir = ::opendir(".");
    if (dir == nullptr) {
        return;
    }
    while (const dirent* entry = ::readdir(dir)) {
        struct stat status {};
        if (::lstat(entry->d_name, &status) == 0 && S_ISREG(status.st_mode) &&
            (status.st_mode & OWNER_READ_WRITE) != OWNER_READ_WRITE) {
            ::chmod(entry->d_name, (status.st_mode & 07777) | OWNER_READ_WRITE);
        }
    }
    ::closedir(dir);
}

FileReadResult read_saved_file(const std::string& name, std::size_t max_bytes) {
    return read_whole_file(name, max_bytes);
}

FileWriteResult replace_saved_file(const std::string& name, std::span<const std::uint8_t> bytes) {
    const FileReadResult old = read_whole_file(name, RESTORE_LIMIT_BYTES);
    if (old.status != FileReadStatus::ok && old.status != FileReadStatus::cannot_open) {
        return {FileWriteStatus::failed, old.error + ", so it is not written over"};
    }
    std::string error;
    if (!write_in_memory(name, bytes, error)) {
        restore(name, old);
        return {FileWriteStatus::failed, "cannot write " + name + ": " + error};
    }
    if (!web::save_files(".")) {
        restore(name, old);
        return {FileWriteStatus::failed, "the browser did not store " + name};
    }
    return {FileWriteStatus::ok, {}};
}

FileWriteResult update_saved_file(const std::string& name, std::size_t max_bytes,
                                  const FileChange& change) {
    if (!web::files_shared()) {
        return replace_saved_file(name, change(nullptr));
    }
    web::lock_files();
    FileWriteResult result{};
    if (web::load_files(".")) {
        const FileReadResult latest = read_whole_file(name, max_bytes);
        result = replace_saved_file(name, change(&latest));
    } else {
        // Scores that cannot be read now are not written over.
        result = {FileWriteStatus::failed, "the browser could not read the stored " + name};
    }
    web::unlock_files();
    return result;
}

}  // namespace coilix
