#include "platform/os/file_system.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <utility>

namespace coilix {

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

namespace file_system {

namespace {

// Opening never waits for a FIFO's writer, never makes a terminal ours.
constexpr int PROBE_FLAGS = O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;

int fd_of(const File& file) {
    return static_cast<int>(file.handle());
}

File file_of(int fd) {
    return File(fd < 0 ? File::NO_HANDLE : fd);
}

FileFacts facts_from(const struct stat& status) {
    FileFacts facts;
    facts.volume = static_cast<std::uint64_t>(status.st_dev);
    facts.index = static_cast<std::uint64_t>(status.st_ino);
    facts.size_bytes = static_cast<std::uint64_t>(status.st_size);
    facts.regular = S_ISREG(status.st_mode);
    facts.owned_by_player = status.st_uid == ::geteuid();
    facts.permissions = static_cast<std::uint32_t>(status.st_mode);
    facts.owner = static_cast<std::uint32_t>(status.st_uid);
    facts.group = static_cast<std::uint32_t>(status.st_gid);
    return facts;
}

bool is_link(const std::string& name) {
    struct stat link {};
    return ::lstat(name.c_str(), &link) == 0 && S_ISLNK(link.st_mode);
}

// The path of an open file as the kernel knows it. A link is resolved through
// the opened file, never from its text, so that the kernel's own rules for
// links (in shared folders, for instance) are the only ones that apply.
std::string path_of_open_file(int fd, const FileFacts& facts) {
    const std::string proc_link = "/proc/self/fd/" + std::to_string(fd);
    std::array<char, 4096> buffer{};
    const ssize_t length = ::readlink(proc_link.c_str(), buffer.data(), buffer.size());
    if (length <= 0 || static_cast<std::size_t>(length) >= buffer.size()) {
        return {};
    }
    std::string path(buffer.data(), static_cast<std::size_t>(length));
    struct stat at_path {};
    // A file deleted or moved since it was opened has no path to replace.
    if (::stat(path.c_str(), &at_path) != 0 || !same_file(facts_from(at_path), facts)) {
        return {};
    }
    return path;
}

mode_t new_file_mode() {
    // The umask can only be read by setting it; it is put back at once.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return static_cast<mode_t>(0666 & ~mask);
}

}  // namespace

Failure last_failure() {
    const int error = errno;
    return {std::strerror(error), error == EACCES || error == EPERM};
}

bool File::close() {
    if (!valid()) {
        return true;
    }
    return ::close(static_cast<int>(std::exchange(handle_, NO_HANDLE))) == 0;
}

bool same_file(const FileFacts& a, const FileFacts& b) {
    return a.volume == b.volume && a.index == b.index;
}

std::optional<FileFacts> facts_of(const File& file) {
    struct stat status {};
    if (::fstat(fd_of(file), &status) != 0) {
        return std::nullopt;
    }
    return facts_from(status);
}

OpenedName open_for_reading(const std::string& name) {
    OpenedName target;
    target.file = file_of(::open(name.c_str(), PROBE_FLAGS));
    if (!target.file.valid()) {
        const int open_error = errno;
        struct stat link {};
        // Nothing to be seen at the name (also a folder on the way that is
        // missing or a file): nothing there to keep, the first save makes it.
        if (::lstat(name.c_str(), &link) != 0) {
            return target;
        }
        errno = open_error;
        target.failure = last_failure();
        target.found = open_error == ENOENT ? Found::dangling_link : Found::cannot_open;
        return target;
    }
    const std::optional<FileFacts> facts = facts_of(target.file);
    if (!facts) {
        target.failure = last_failure();
        target.found = Found::cannot_examine;
        return target;
    }
    target.facts = *facts;
    if (!facts->regular) {
        target.found = Found::not_regular;
        return target;
    }
    target.found = Found::regular;
    target.path = is_link(name) ? path_of_open_file(fd_of(target.file), target.facts) : name;
    return target;
}

std::string name_in_messages(const std::string& name, const NativePath& path) {
    // The file a link leads to, in the same bytes the player would type.
    return path.empty() ? name : path.string();
}

std::optional<std::size_t> read_some(const File& file, std::span<std::uint8_t> bytes) {
    while (true) {
        const ssize_t got = ::read(fd_of(file), bytes.data(), bytes.size());
        if (got >= 0) {
            return static_cast<std::size_t>(got);
        }
        if (errno != EINTR) {
            return std::nullopt;
        }
    }
}

bool write_at_start(const File& file, std::span<const std::uint8_t> bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t written = ::pwrite(fd_of(file), bytes.data() + done, bytes.size() - done,
                                         static_cast<off_t>(done));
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

bool cut_to_size(const File& file, std::uint64_t size_bytes) {
    return ::ftruncate(fd_of(file), static_cast<off_t>(size_bytes)) == 0;
}

bool flush_to_disk(const File& file) {
    return ::fsync(fd_of(file)) == 0;
}

bool refuses_writing(const NativePath& path, const FileFacts& facts) {
    // The mode bits, not access() alone: a read-only file stays untouched
    // even for a user (root) whom the system would let write it.
    return (facts.permissions & S_IWUSR) == 0 || ::access(path.c_str(), W_OK) != 0;
}

File open_for_writing(const NativePath& path) {
    return file_of(::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
}

CreatedFile create_beside(const NativePath& path, const NativeName& infix,
                          const std::optional<FileFacts>& /*kept*/) {
    CreatedFile created;
    std::string name = path.native() + infix + "XXXXXX";
    created.file = file_of(::mkostemp(name.data(), O_CLOEXEC));
    if (!created.file.valid()) {
        created.failure = last_failure();
        return created;
    }
    created.path = name;
    // Held until the file is renamed or removed: the lock tells a starting
    // game that this temporary file is no leftover.
    ::flock(fd_of(created.file), LOCK_EX);
    return created;
}

bool give_facts(const File& file, const std::optional<FileFacts>& kept) {
    const int fd = fd_of(file);
    if (!kept) {
        return ::fchmod(fd, new_file_mode()) == 0;
    }
    // The old file's owner, group and mode, as far as the process may: a
    // root that saves the file of another user must not take it from them.
    // chown comes first since it may clear set-id bits.
    const auto owner = static_cast<uid_t>(kept->owner);
    const auto group = static_cast<gid_t>(kept->group);
    if (::fchown(fd, owner, group) != 0) {
        [[maybe_unused]] const int ignored = ::fchown(fd, static_cast<uid_t>(-1), group);
    }
    return ::fchmod(fd, static_cast<mode_t>(kept->permissions & 07777)) == 0;
}

bool rename_over(const NativePath& from, const NativePath& to) {
    if (::rename(from.c_str(), to.c_str()) != 0) {
        return false;
    }
    // Make the rename itself durable.
    const File folder = file_of(::open(folder_of(to).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder.valid()) {
        ::fsync(fd_of(folder));
    }
    return true;
}

void remove_file(const NativePath& path) {
    ::unlink(path.c_str());
}

NativePath folder_of(const NativePath& path) {
    const std::string& text = path.native();
    const std::size_t slash = text.rfind('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? std::string("/") : text.substr(0, slash);
}

NativeName base_name_of(const NativePath& path) {
    const std::string& text = path.native();
    const std::size_t slash = text.rfind('/');
    return slash == std::string::npos ? text : text.substr(slash + 1);
}

void list_folder(const NativePath& folder, const NativeName& prefix,
                 const std::function<void(const FolderEntry&)>& visit) {
    DIR* const dir = ::opendir(folder.c_str());
    if (dir == nullptr) {
        return;
    }
    FolderEntry entry;
    entry.folder = folder;
    entry.listing = ::dirfd(dir);
    while (const dirent* found = ::readdir(dir)) {
        entry.name = found->d_name;
        if (entry.name.starts_with(prefix)) {
            visit(entry);
        }
    }
    ::closedir(dir);
}

std::optional<ClaimedEntry> claim(const FolderEntry& entry) {
    ClaimedEntry claimed;
    claimed.file = file_of(
        ::openat(static_cast<int>(entry.listing), entry.name.c_str(), PROBE_FLAGS | O_NOFOLLOW));
    if (!claimed.file.valid()) {
        return std::nullopt;
    }
    const std::optional<FileFacts> facts = facts_of(claimed.file);
    // Every save locks its temporary file while it lives, so a lock that can
    // be taken means its writer is gone.
    if (!facts || ::flock(fd_of(claimed.file), LOCK_EX | LOCK_NB) != 0) {
        return std::nullopt;
    }
    claimed.facts = *facts;
    return claimed;
}

void remove_claimed(const FolderEntry& entry, const ClaimedEntry& claimed) {
    const int listing = static_cast<int>(entry.listing);
    struct stat named {};
    if (::fstatat(listing, entry.name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
        same_file(facts_from(named), claimed.facts)) {
        ::unlinkat(listing, entry.name.c_str(), 0);
    }
}

}  // namespace file_system

}  // namespace coilix
