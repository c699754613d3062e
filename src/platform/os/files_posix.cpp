#include "platform/os/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

namespace coilix {

namespace {

// Temporary files are named <target><TEMP_INFIX><six random characters>, so
// that a leftover can be told from anything the player keeps beside it.
constexpr std::string_view TEMP_INFIX = ".coilix-save-";
constexpr std::size_t TEMP_RANDOM_CHARS = 6;

// Opening never waits for a FIFO's writer, never makes a terminal ours.
constexpr int PROBE_FLAGS = O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;

std::string errno_text(int error) {
    return std::strerror(error);
}

// A file descriptor that closes itself.
class Descriptor {
  public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    Descriptor(Descriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    Descriptor& operator=(Descriptor&& other) noexcept {
        if (this != &other) {
            if (fd_ >= 0) {
                ::close(fd_);
            }
            fd_ = std::exchange(other.fd_, -1);
        }
        return *this;
    }

    int get() const { return fd_; }
    bool valid() const { return fd_ >= 0; }
    // Closes now, for the caller who must know whether the close failed.
    bool close() { return ::close(std::exchange(fd_, -1)) == 0; }

  private:
    int fd_{-1};
};

// A directory stream that closes itself.
class DirectoryStream {
  public:
    explicit DirectoryStream(DIR* dir) : dir_(dir) {}
    ~DirectoryStream() {
        if (dir_ != nullptr) {
            ::closedir(dir_);
        }
    }
    DirectoryStream(const DirectoryStream&) = delete;
    DirectoryStream& operator=(const DirectoryStream&) = delete;

    DIR* get() const { return dir_; }

  private:
    DIR* dir_{nullptr};
};

bool write_all_at_start(int fd, std::span<const std::uint8_t> bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t written =
            ::pwrite(fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        done += static_cast<std::size_t>(written);
    }
    return true;
}

std::string directory_of(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

std::string base_name_of(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool same_file(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

bool is_link(const std::string& name) {
    struct stat link {};
    return ::lstat(name.c_str(), &link) == 0 && S_ISLNK(link.st_mode);
}

// What is at a name, opened for reading without blocking, with the path of
// the regular file it leads to (the name itself, or a link's final target).
struct OpenedTarget {
    enum class Kind { nothing, regular, unreadable };
    Kind kind{Kind::nothing};
    Descriptor fd{-1};
    struct stat status {};
    std::string path{};    // where the file really is; empty when unknown
    std::string reason{};  // why it is unreadable
};

// The path of an open file as the kernel knows it. A link is resolved through
// the opened file, never from its text, so that the kernel's own rules for
// links (in shared folders, for instance) are the only ones that apply.
std::string path_of_open_file(int fd, const struct stat& status) {
    const std::string proc_link = "/proc/self/fd/" + std::to_string(fd);
    std::array<char, 4096> buffer{};
    const ssize_t length = ::readlink(proc_link.c_str(), buffer.data(), buffer.size());
    if (length <= 0 || static_cast<std::size_t>(length) >= buffer.size()) {
        return {};
    }
    std::string path(buffer.data(), static_cast<std::size_t>(length));
    struct stat at_path {};
    // A file deleted or moved since it was opened has no path to replace.
    if (::stat(path.c_str(), &at_path) != 0 || !same_file(at_path, status)) {
        return {};
    }
    return path;
}

OpenedTarget open_target(const std::string& name) {
    OpenedTarget target;
    const int fd = ::open(name.c_str(), PROBE_FLAGS);
    if (fd < 0) {
        const int open_error = errno;
        struct stat link {};
        // Nothing to be seen at the name (also a folder on the way that is
        // missing or a file): nothing there to keep, the first save makes it.
        if (::lstat(name.c_str(), &link) != 0) {
            target.path = name;
            return target;  // nothing there: the first save creates the file
        }
        target.kind = OpenedTarget::Kind::unreadable;
        target.reason = open_error == ENOENT
                            ? name + " is a link to a missing file"
                            : "cannot open " + name + ": " + errno_text(open_error);
        return target;
    }
    target.fd = Descriptor(fd);
    if (::fstat(fd, &target.status) != 0) {
        target.kind = OpenedTarget::Kind::unreadable;
        target.reason = "cannot examine " + name + ": " + errno_text(errno);
        return target;
    }
    if (!S_ISREG(target.status.st_mode)) {
        target.kind = OpenedTarget::Kind::unreadable;
        target.reason = name + " is not a regular file";
        return target;
    }
    target.kind = OpenedTarget::Kind::regular;
    target.path = is_link(name) ? path_of_open_file(fd, target.status) : name;
    return target;
}

bool is_temp_name(std::string_view entry, std::string_view base) {
    if (entry.size() != base.size() + TEMP_INFIX.size() + TEMP_RANDOM_CHARS ||
        !entry.starts_with(base) || entry.substr(base.size(), TEMP_INFIX.size()) != TEMP_INFIX) {
        return false;
    }
    for (const char c : entry.substr(base.size() + TEMP_INFIX.size())) {
        const bool alphanumeric =
            (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        if (!alphanumeric) {
            return false;
        }
    }
    return true;
}

// Removes the temporary files that a save of `path` killed halfway left
// behind. Only regular files of the player, no larger than a save writes, are
// removed, and only when no running save holds them: every save locks its
// temporary file while it lives, so a lock that can be taken means its
// writer is gone.
void remove_leftover_temp_files(const std::string& path, std::size_t max_bytes) {
    const DirectoryStream dir(::opendir(directory_of(path).c_str()));
    if (dir.get() == nullptr) {
        return;
    }
    const int dir_fd = ::dirfd(dir.get());
    const std::string base = base_name_of(path);
    while (const dirent* entry = ::readdir(dir.get())) {
        if (!is_temp_name(entry->d_name, base)) {
            continue;
        }
        const Descriptor fd(::openat(dir_fd, entry->d_name, PROBE_FLAGS | O_NOFOLLOW));
        struct stat opened {};
        if (!fd.valid() || ::fstat(fd.get(), &opened) != 0 || !S_ISREG(opened.st_mode) ||
            opened.st_uid != ::geteuid() || static_cast<std::size_t>(opened.st_size) > max_bytes ||
            ::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) {
            continue;
        }
        struct stat named {};
        if (::fstatat(dir_fd, entry->d_name, &named, AT_SYMLINK_NOFOLLOW) == 0 &&
            same_file(named, opened)) {
            ::unlinkat(dir_fd, entry->d_name, 0);
        }
    }
}

mode_t new_file_mode() {
    // The umask can only be read by setting it; it is put back at once.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return static_cast<mode_t>(0666 & ~mask);
}

// Gives the new file the old one's owner, group and mode, as far as the
// process may: a root that saves the file of another user must not take it
// from them. chown comes first since it may clear set-id bits.
bool copy_owner_and_mode(int fd, const struct stat& old) {
    if (::fchown(fd, old.st_uid, old.st_gid) != 0) {
        [[maybe_unused]] const int ignored = ::fchown(fd, static_cast<uid_t>(-1), old.st_gid);
    }
    return ::fchmod(fd, old.st_mode & 07777) == 0;
}

void sync_directory(const std::string& path) {
    const Descriptor dir_fd(::open(directory_of(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir_fd.valid()) {
        ::fsync(dir_fd.get());
    }
}

// The way of the original, for a folder where no new file can be made: the
// bytes go over the file from its start, without truncating it first, and
// the rest of a longer file is cut only once they are on it.
FileWriteResult write_in_place(const OpenedTarget& target, std::span<const std::uint8_t> bytes) {
    Descriptor fd(::open(target.path.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    struct stat opened {};
    if (!fd.valid() || ::fstat(fd.get(), &opened) != 0 || !same_file(opened, target.status)) {
        return {FileWriteStatus::failed, "cannot write " + target.path + ": " +
                                             (fd.valid() ? "it was replaced" : errno_text(errno))};
    }
    const bool written = write_all_at_start(fd.get(), bytes) &&
                         (static_cast<std::size_t>(opened.st_size) <= bytes.size() ||
                          ::ftruncate(fd.get(), static_cast<off_t>(bytes.size())) == 0) &&
                         ::fsync(fd.get()) == 0;
    const int write_error = errno;
    if (!fd.close() || !written) {
        return {FileWriteStatus::failed,
                "cannot write " + target.path + ": " + errno_text(written ? errno : write_error)};
    }
    return {FileWriteStatus::ok, {}};
}

}  // namespace

FileReadResult read_whole_file(const std::string& name, std::size_t max_bytes) {
    FileReadResult result;
    const OpenedTarget target = open_target(name);
    switch (target.kind) {
        case OpenedTarget::Kind::nothing:
            remove_leftover_temp_files(target.path, max_bytes);
            result.status = FileReadStatus::cannot_open;
            return result;
        case OpenedTarget::Kind::unreadable:
            result.status = FileReadStatus::unreadable;
            result.error = target.reason;
            return result;
        case OpenedTarget::Kind::regular:
            break;
    }
    const int fd = target.fd.get();
    result.bytes.resize(max_bytes);
    std::size_t done = 0;
    while (done < max_bytes) {
        const ssize_t got = ::read(fd, result.bytes.data() + done, max_bytes - done);
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            result.error = errno_text(errno);
            result.bytes.clear();
            result.status = FileReadStatus::read_error;
            return result;
        }
        if (got == 0) {
            break;
        }
        done += static_cast<std::size_t>(got);
    }
    result.bytes.resize(done);
    result.status = FileReadStatus::ok;
    if (!target.path.empty()) {
        remove_leftover_temp_files(target.path, max_bytes);
    }
    return result;
}

FileWriteResult replace_whole_file(const std::string& name, std::span<const std::uint8_t> bytes) {
    const OpenedTarget target = open_target(name);
    const bool exists = target.kind == OpenedTarget::Kind::regular;
    if (target.kind == OpenedTarget::Kind::unreadable) {
        return {FileWriteStatus::failed, target.reason + ", so it is not written over"};
    }
    if (exists) {
        if (target.path.empty()) {
            return {FileWriteStatus::failed, "cannot find the file that " + name + " links to"};
        }
        // The mode bits, not access() alone: a read-only file stays untouched
        // even for a user (root) whom the system would let write it.
        if ((target.status.st_mode & S_IWUSR) == 0 || ::access(target.path.c_str(), W_OK) != 0) {
            return {FileWriteStatus::read_only, name + " is read-only"};
        }
    }

    std::string temp_name = target.path + std::string(TEMP_INFIX) + "XXXXXX";
    const Descriptor temp(::mkostemp(temp_name.data(), O_CLOEXEC));
    if (!temp.valid()) {
        const int create_error = errno;
        if (exists && (create_error == EACCES || create_error == EPERM)) {
            return write_in_place(target, bytes);
        }
        return {FileWriteStatus::failed,
                "cannot create a file beside " + target.path + ": " + errno_text(create_error)};
    }
    // Held until the file is renamed or removed: the lock tells a starting
    // game that this temporary file is no leftover.
    ::flock(temp.get(), LOCK_EX);
    const bool prepared = exists ? copy_owner_and_mode(temp.get(), target.status)
                                 : ::fchmod(temp.get(), new_file_mode()) == 0;
    const bool written =
        prepared && write_all_at_start(temp.get(), bytes) && ::fsync(temp.get()) == 0;
    if (!written) {
        const std::string write_error = errno_text(errno);
        ::unlink(temp_name.c_str());
        return {FileWriteStatus::failed, "cannot write " + target.path + ": " + write_error};
    }
    if (::rename(temp_name.c_str(), target.path.c_str()) != 0) {
        const std::string rename_error = errno_text(errno);
        ::unlink(temp_name.c_str());
        return {FileWriteStatus::failed, "cannot replace " + target.path + ": " + rename_error};
    }
    // Make the rename itself durable.
    sync_directory(target.path);
    return {FileWriteStatus::ok, {}};
}

std::filesystem::path path_from_utf8(const std::string& text) {
    return std::filesystem::path(text);
}

std::string utf8_of(const std::filesystem::path& path) {
    return path.string();
}

std::FILE* open_file(const std::string& path, const char* mode) {
    // POSIX makes no difference between text and binary mode.
    return std::fopen(path.c_str(), mode);
}

}  // namespace coilix
