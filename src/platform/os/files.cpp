#include "platform/os/files.h"

#include <optional>
#include <string_view>

namespace coilix {

namespace {

using file_system::ClaimedEntry;
using file_system::CreatedFile;
using file_system::FileFacts;
using file_system::FolderEntry;
using file_system::Found;
using file_system::NativeName;
using file_system::NativePath;
using file_system::OpenedName;

// Temporary files are named <target><TEMP_INFIX><six random characters>, so
// that a leftover can be told from anything the player keeps beside it.
constexpr std::string_view TEMP_INFIX = ".coilix-save-";
constexpr std::size_t TEMP_RANDOM_CHARS = 6;

// In the system's own letters; the infix is plain ASCII on every system.
NativeName native_temp_infix() {
    return NativeName(TEMP_INFIX.begin(), TEMP_INFIX.end());
}

bool is_temp_name(const NativeName& entry, const NativeName& base) {
    const NativeName infix = native_temp_infix();
    if (entry.size() != base.size() + infix.size() + TEMP_RANDOM_CHARS ||
        entry.compare(0, base.size(), base) != 0 ||
        entry.compare(base.size(), infix.size(), infix) != 0) {
        return false;
    }
    for (const auto c : entry.substr(base.size() + infix.size())) {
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
// removed, and only when no running save holds them: every save holds its
// temporary file while it lives, so a file that can be claimed is no one's.
void remove_leftover_temp_files(const NativePath& path, std::size_t max_bytes) {
    const NativeName base = file_system::base_name_of(path);
    file_system::list_folder(
        file_system::folder_of(path), base + native_temp_infix(), [&](const FolderEntry& entry) {
            if (!is_temp_name(entry.name, base)) {
                return;
            }
            const std::optional<ClaimedEntry> claimed = file_system::claim(entry);
            if (claimed && claimed->facts.regular && claimed->facts.owned_by_player &&
                claimed->facts.size_bytes <= max_bytes) {
                file_system::remove_claimed(entry, *claimed);
            }
        });
}

// Why what is at the name is not read; empty for a regular file or nothing.
std::string refusal_of(const std::string& name, const OpenedName& target) {
    switch (target.found) {
        case Found::nothing:
        case Found::regular:
            return {};
        case Found::not_regular:
            return name + " is not a regular file";
        case Found::dangling_link:
            return name + " is a link to a missing file";
        case Found::cannot_open:
            return "cannot open " + name + ": " + target.failure.text;
        case Found::cannot_examine:
            return "cannot examine " + name + ": " + target.failure.text;
    }
    return {};
}

// The way of the original, for a folder where no new file can be made: the
// bytes go over the file from its start, without truncating it first, and
// the rest of a longer file is cut only once they are on it.
FileWriteResult write_in_place(const OpenedName& target, const std::string& shown_name,
                               std::span<const std::uint8_t> bytes) {
    file_system::File file = file_system::open_for_writing(target.path);
    const std::string open_error = file.valid() ? std::string() : file_system::last_failure().text;
    const std::optional<FileFacts> opened =
        file.valid() ? file_system::facts_of(file) : std::nullopt;
    if (!opened || !file_system::same_file(*opened, target.facts)) {
        return {FileWriteStatus::failed, "cannot write " + shown_name + ": " +
                                             (file.valid() ? "it was replaced" : open_error)};
    }
    const bool written =
        file_system::write_at_start(file, bytes) &&
        (opened->size_bytes <= bytes.size() || file_system::cut_to_size(file, bytes.size())) &&
        file_system::flush_to_disk(file);
    const std::string write_error = written ? std::string() : file_system::last_failure().text;
    if (!file.close() || !written) {
        return {FileWriteStatus::failed,
                "cannot write " + shown_name + ": " +
                    (written ? file_system::last_failure().text : write_error)};
    }
    return {FileWriteStatus::ok, {}};
}

}  // namespace

FileReadResult read_whole_file(const std::string& name, std::size_t max_bytes) {
    FileReadResult result;
    const OpenedName target = file_system::open_for_reading(name);
    if (target.found == Found::nothing) {
        remove_leftover_temp_files(path_from_utf8(name), max_bytes);
        result.status = FileReadStatus::cannot_open;
        return result;
    }
    if (target.found != Found::regular) {
        result.status = FileReadStatus::unreadable;
        result.error = refusal_of(name, target);
        return result;
    }
    result.bytes.resize(max_bytes);
    std::size_t done = 0;
    while (done < max_bytes) {
        const std::optional<std::size_t> got = file_system::read_some(
            target.file, std::span(result.bytes).subspan(done, max_bytes - done));
        if (!got) {
            result.error = file_system::last_failure().text;
            result.bytes.clear();
            result.status = FileReadStatus::read_error;
            return result;
        }
        if (*got == 0) {
            break;
        }
        done += *got;
    }
    result.bytes.resize(done);
    result.status = FileReadStatus::ok;
    if (!target.path.empty()) {
        remove_leftover_temp_files(target.path, max_bytes);
    }
    return result;
}

FileWriteResult replace_whole_file(const std::string& name, std::span<const std::uint8_t> bytes) {
    OpenedName target = file_system::open_for_reading(name);
    const bool exists = target.found == Found::regular;
    if (target.found == Found::nothing) {
        target.path = path_from_utf8(name);
    } else if (!exists) {
        return {FileWriteStatus::failed, refusal_of(name, target) + ", so it is not written over"};
    }
    if (exists) {
        if (target.path.empty()) {
            return {FileWriteStatus::failed, "cannot find the file that " + name + " links to"};
        }
        if (file_system::refuses_writing(target.path, target.facts)) {
            return {FileWriteStatus::read_only, name + " is read-only"};
        }
        // Some systems cannot replace a file that is open.
        target.file.close();
    }
    const std::string shown_name = file_system::name_in_messages(name, target.path);

    const std::optional<FileFacts> kept =
        exists ? std::optional<FileFacts>(target.facts) : std::nullopt;
    CreatedFile temp = file_system::create_beside(target.path, native_temp_infix(), kept);
    if (!temp.file.valid()) {
        if (exists && temp.failure.access_denied) {
            return write_in_place(target, shown_name, bytes);
        }
        return {FileWriteStatus::failed,
                "cannot create a file beside " + shown_name + ": " + temp.failure.text};
    }
    if (!file_system::give_facts(temp.file, kept) ||
        !file_system::write_at_start(temp.file, bytes) || !file_system::flush_to_disk(temp.file)) {
        const std::string write_error = file_system::last_failure().text;
        temp.file.close();
        file_system::remove_file(temp.path);
        return {FileWriteStatus::failed, "cannot write " + shown_name + ": " + write_error};
    }
    if (!file_system::rename_over(temp.path, target.path)) {
        const std::string rename_error = file_system::last_failure().text;
        temp.file.close();
        file_system::remove_file(temp.path);
        return {FileWriteStatus::failed, "cannot replace " + shown_name + ": " + rename_error};
    }
    return {FileWriteStatus::ok, {}};
}

}  // namespace coilix
