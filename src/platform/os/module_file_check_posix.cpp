/*
 * Checks a module by reading its ELF headers with plain reads, without mapping anything. The tests
 * go from the outside in: the kind of file, the ELF header, the program headers with the segments
 * they describe, then the section headers with their sections. Numbers taken from the file are put
 * through fits before read_table allocates or reads by them, so that order has to be kept. The
 * first test that fails returns its message, and an empty string means that all of them passed.
 */
#include "platform/os/module_file_check.h"

#include <elf.h>
#include <fcntl.h>
#include <link.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <vector>

namespace coilix {

namespace {

using Header = ElfW(Ehdr);
using SegmentHeader = ElfW(Phdr);
using SectionHeader = ElfW(Shdr);

#if __SIZEOF_POINTER__ == 8
// A process can only load modules of its own word size, so the pointer size of this build decides.
constexpr unsigned char OWN_CLASS = ELFCLASS64;
#else
constexpr unsigned char OWN_CLASS = ELFCLASS32;
#endif
#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
constexpr unsigned char OWN_BYTE_ORDER = ELFDATA2LSB;
#else
constexpr unsigned char OWN_BYTE_ORDER = ELFDATA2MSB;
#endif
#if defined(__x86_64__)
constexpr std::uint16_t OWN_MACHINE = EM_X86_64;
#elif defined(__i386__)
constexpr std::uint16_t OWN_MACHINE = EM_386;
#elif defined(__aarch64__)
constexpr std::uint16_t OWN_MACHINE = EM_AARCH64;
#elif defined(__arm__)
constexpr std::uint16_t OWN_MACHINE = EM_ARM;
#else
// Elsewhere the loader's own check of the machine stands.
#define COILIX_ANY_MACHINE 1
#endif

// A file descriptor that closes itself.
class Descriptor {
  public:
    // Takes over fd, which may be the -1 of a failed open; the destructor then closes nothing.
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    // A copy would close the same number twice, the second time perhaps a file opened since.
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }

  private:
    int fd_{-1};
};

// Whether count entries of entry_bytes each, from offset on, end within
// file_bytes; the end is returned in end_bytes. Checked without overflow,
// since the numbers come from the file.
bool fits(std::uint64_t offset, std::uint64_t count, std::uint64_t entry_bytes,
          std::uint64_t file_bytes, std::uint64_t& end_bytes) {
    // Dividing the room left above offset avoids a product that could wrap round to a small,
    // fitting number. With offset 64, count 13 and entry_bytes 56 the end is 64 + 728 = 792, so a
    // file of 792 bytes passes and one of 791 does not. The test for zero guards the division.
    if (entry_bytes != 0 && count > (UINT64_MAX - offset) / entry_bytes) {
        // Marks an end too large to express; cut_short turns it into words.
        end_bytes = UINT64_MAX;
        return false;
    }
    end_bytes = offset + count * entry_bytes;
    return end_bytes <= file_bytes;
}

// Reads count entries into table, replacing what it held. The caller must have passed the same
// offset and count through fits, since the count decides how much memory is asked for here.
template <typename Entry>
bool read_table(int fd, std::uint64_t offset, std::uint64_t count, std::vector<Entry>& table) {
    table.resize(static_cast<std::size_t>(count));
    const std::size_t bytes = table.size() * sizeof(Entry);
    // A short read counts as a failure, so true means that every entry was filled from the file.
    return ::pread(fd, table.data(), bytes, static_cast<off_t>(offset)) ==
           static_cast<ssize_t>(bytes);
}

std::string cut_short(const std::string& path, std::uint64_t file_bytes, std::uint64_t end_bytes) {
    return path + " is cut short: it holds " + std::to_string(file_bytes) +
           " bytes and its headers describe " +
           (end_bytes == UINT64_MAX ? std::string("more than can be") : std::to_string(end_bytes));
}

}  // namespace

std::string check_module_file(const std::string& path) {
    // Not blocking: a FIFO at the name must not keep the program waiting.
    const Descriptor fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (fd.get() < 0) {
        return path + ": " + std::strerror(errno);
    }
    struct stat status {};
    if (::fstat(fd.get(), &status) != 0) {
        return path + ": " + std::strerror(errno);
    }
    // Asked of the open descriptor, not of the path, so that the answer concerns the same file
    // that is read below.
    if (!S_ISREG(status.st_mode)) {
        return path + " is not a regular file";
    }
    const auto file_bytes = static_cast<std::uint64_t>(status.st_size);

    Header header{};
    // A file shorter than the header gives a short read and gets the same message as one with the
    // wrong first bytes.
    if (::pread(fd.get(), &header, sizeof header, 0) != static_cast<ssize_t>(sizeof header) ||
        std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0) {
        return path + ": not a shared object (no ELF header)";
    }
    // The fields after e_ident can be read through Header only when word size and byte order are
    // this build's own, so these two are compared first.
    bool own_kind = header.e_ident[EI_CLASS] == OWN_CLASS &&
                    header.e_ident[EI_DATA] == OWN_BYTE_ORDER && header.e_type == ET_DYN;
#ifndef COILIX_ANY_MACHINE
    own_kind = own_kind && header.e_machine == OWN_MACHINE;
#endif
    if (!own_kind) {
        return path + ": not a shared object for this machine";
    }

    std::uint64_t end_bytes = 0;
    // read_table steps by sizeof(SegmentHeader), so a table with entries of another size would be
    // misread.
    if (header.e_phnum == 0 || header.e_phentsize != sizeof(SegmentHeader)) {
        return path + ": not a shared object (no program headers)";
    }
    if (!fits(header.e_phoff, header.e_phnum, sizeof(SegmentHeader), file_bytes, end_bytes)) {
        return cut_short(path, file_bytes, end_bytes);
    }
    std::vector<SegmentHeader> segments;
    if (!read_table(fd.get(), header.e_phoff, header.e_phnum, segments)) {
        return path + ": cannot read its program headers";
    }
    for (const SegmentHeader& segment : segments) {
        // Only p_filesz counts: memory beyond it is zero-filled, not read from the file. The
        // segment is passed as one entry of its whole size: at offset 4096 with 8192 bytes it
        // needs a file of at least 12288.
        if (segment.p_filesz != 0 &&
            !fits(segment.p_offset, 1, segment.p_filesz, file_bytes, end_bytes)) {
            return cut_short(path, file_bytes, end_bytes);
        }
    }

    // The sections are not mapped as such, but the loader and the tools that
    // report on a crash read some of them; a table that lies beyond the end
    // is as sure a sign of a cut file.
    if (header.e_shoff != 0) {
        if (header.e_shentsize != sizeof(SectionHeader)) {
            return path + ": its section headers are damaged";
        }
        std::uint64_t section_count = header.e_shnum;
        if (section_count == 0) {
            // Very many sections: the count is in the first section header.
            std::vector<SectionHeader> first;
            if (!fits(header.e_shoff, 1, sizeof(SectionHeader), file_bytes, end_bytes)) {
                return cut_short(path, file_bytes, end_bytes);
            }
            if (!read_table(fd.get(), header.e_shoff, 1, first)) {
                return path + ": cannot read its section headers";
            }
            // This number is as wide as the file cares to make it, so it too must pass fits before
            // the table is read.
            section_count = first[0].sh_size;
        }
        if (!fits(header.e_shoff, section_count, sizeof(SectionHeader), file_bytes, end_bytes)) {
            return cut_short(path, file_bytes, end_bytes);
        }
        std::vector<SectionHeader> sections;
        if (!read_table(fd.get(), header.e_shoff, section_count, sections)) {
            return path + ": cannot read its section headers";
        }
        for (const SectionHeader& section : sections) {
            // A SHT_NOBITS section, such as .bss, has a size but takes no bytes in the file.
            if (section.sh_type != SHT_NOBITS && section.sh_size != 0 &&
                !fits(section.sh_offset, 1, section.sh_size, file_bytes, end_bytes)) {
                return cut_short(path, file_bytes, end_bytes);
            }
        }
    }
    return {};
}

}  // namespace coilix
