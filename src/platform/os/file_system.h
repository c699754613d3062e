#pragma once

// The few calls of the system that the game's files are built on. The
// policy of reading and replacing a file (files.cpp) is written once over
// them; file_system_posix.cpp and file_system_windows.cpp each speak to one
// system, and the build takes the one for its system.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>

namespace coilix {

// A path given as UTF-8 text (the command line, messages) as the system's
// path type, and back. On POSIX systems the bytes pass unchanged; on Windows,
// whose paths are UTF-16, they are converted, so that no letter is lost to
// the local code page.
std::filesystem::path path_from_utf8(const std::string& text);
std::string utf8_of(const std::filesystem::path& path);

// C's fopen for a UTF-8 path, always in binary mode: the bytes written are
// the bytes on disk on every system (no CR LF, no end of file at 0x1A).
std::FILE* open_file(const std::string& path, const char* mode);

namespace file_system {

using NativePath = std::filesystem::path;
using NativeName = std::filesystem::path::string_type;

// The system's own words for the failure of the call just made. Read at once,
// before any other call can overwrite it.
struct Failure {
    std::string text{};
    bool access_denied{false};
};
Failure last_failure();

// An open file that closes itself; the handle is the system's own.
class File {
  public:
    File() = default;
    explicit File(std::intptr_t handle) : handle_(handle) {}
    ~File() { close(); }
    File(const File&) = delete;
    File& operator=(const File&) = delete;
    File(File&& other) noexcept : handle_(other.handle_) { other.handle_ = NO_HANDLE; }
    File& operator=(File&& other) noexcept {
        if (this != &other) {
            close();
            handle_ = other.handle_;
            other.handle_ = NO_HANDLE;
        }
        return *this;
    }

    std::intptr_t handle() const { return handle_; }
    bool valid() const { return handle_ != NO_HANDLE; }
    // Closes now, for the caller who must know whether the close failed.
    bool close();

    static constexpr std::intptr_t NO_HANDLE = -1;

  private:
    std::intptr_t handle_{NO_HANDLE};
};

// What the system tells of an open file. `permissions` and the owner are the
// system's own values, handed back to it unchanged when a file is replaced.
struct FileFacts {
    std::uint64_t volume{0};
    std::uint64_t index{0};
    std::uint64_t size_bytes{0};
    bool regular{false};
    bool owned_by_player{false};
    std::uint32_t permissions{0};
    std::uint32_t owner{0};
    std::uint32_t group{0};
};
bool same_file(const FileFacts& a, const FileFacts& b);
std::optional<FileFacts> facts_of(const File& file);

// What is at a name, opened for reading. Nothing at the name can make the
// game wait (a FIFO, a device), and a link is followed.
enum class Found { nothing, regular, not_regular, dangling_link, cannot_open, cannot_examine };
struct OpenedName {
    Found found{Found::nothing};
    File file{};
    FileFacts facts{};
    // Where the regular file really is: the name itself, or a link's final
    // target as the system resolves it; empty when it cannot be told.
    NativePath path{};
    Failure failure{};  // with cannot_open and cannot_examine
};
OpenedName open_for_reading(const std::string& name);

// The name of a file in messages: the player's own name, or the file it
// leads to where the system gives that in words a person reads.
std::string name_in_messages(const std::string& name, const NativePath& path);

// Reads at most bytes.size() bytes from where the file stands; 0 at its end.
// Calls cut short by a signal are made again.
std::optional<std::size_t> read_some(const File& file, std::span<std::uint8_t> bytes);

// Writes all the bytes from the file's start (a short write is continued).
bool write_at_start(const File& file, std::span<const std::uint8_t> bytes);
bool cut_to_size(const File& file, std::uint64_t size_bytes);
// Returns once the file's bytes are on the disk.
bool flush_to_disk(const File& file);

// An existing file that the player keeps from being written (the system's
// read-only mark), or that this user may not write.
bool refuses_writing(const NativePath& path, const FileFacts& facts);

// Opens a regular file for writing, without waiting on anything at the name.
File open_for_writing(const NativePath& path);

// Makes a new file named <path><infix><six random letters or digits>, open for
// writing and held, so that no other game takes it for a leftover, until it
// is renamed or removed. `kept` are the old file's facts, which the new one
// takes at its creation where the system sets them then.
struct CreatedFile {
    File file{};
    NativePath path{};
    Failure failure{};  // when the file could not be made
};
CreatedFile create_beside(const NativePath& path, const NativeName& infix,
                          const std::optional<FileFacts>& kept);
// Gives the new file the old one's facts as far as the process may (or a new
// file's, without an old one), where the system sets them after creation.
bool give_facts(const File& file, const std::optional<FileFacts>& kept);

// Renames over an existing file in one step, and returns once the rename is
// on the disk.
bool rename_over(const NativePath& from, const NativePath& to);
void remove_file(const NativePath& path);

// The folder of a path and the name within it, as the system splits them.
NativePath folder_of(const NativePath& path);
NativeName base_name_of(const NativePath& path);

// An entry of a folder, seen through an open listing of the folder.
struct FolderEntry {
    NativePath folder{};
    NativeName name{};
    std::intptr_t listing{File::NO_HANDLE};
};
// Calls `visit` with each entry of the folder whose name starts with `prefix`
// and that may be a regular file.
void list_folder(const NativePath& folder, const NativeName& prefix,
                 const std::function<void(const FolderEntry&)>& visit);

// An entry opened without following a link, and held, so that no running
// game still writes it: nothing when another process holds it.
struct ClaimedEntry {
    File file{};
    FileFacts facts{};
};
std::optional<ClaimedEntry> claim(const FolderEntry& entry);
// Removes the very file that was claimed, whatever the name holds by now.
void remove_claimed(const FolderEntry& entry, const ClaimedEntry& claimed);

}  // namespace file_system

}  // namespace coilix
