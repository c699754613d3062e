#include "scores/high_score_insertion.h"

#include <algorithm>
#include <utility>

namespace coilix {

namespace {

// The bytes of an entry that a name may cover: line_max, name_length and the
// 20 bytes of the name, never the score.
constexpr std::size_t NAME_PART_BYTES = ENTRY_SCORE;
static_assert(NAME_PART_BYTES == LINE_BUFFER_BYTES);

// Moves the entries from `place` to 8 one place down; the one at 9 is lost.
void make_room(HighScoreTable& table, int level, int place) {
    for (int i = HIGH_SCORE_PLACES - 2; i >= place; --i) {
        const ConstEntryBytes from = entry_bytes(std::as_const(table), level, i);
        // Not std::ranges::copy: the browser build's library lacks it.
        std::copy(from.begin(), from.end(), entry_bytes(table, level, i + 1).begin());
    }
}

// Clears the bytes before the entry's first zero byte, at most the name part.
void clear_old_name(EntryBytes entry) {
    for (std::size_t i = 0; i < NAME_PART_BYTES && entry[i] != 0; ++i) {
        entry[i] = 0;
    }
}

// Copies the line buffer up to and including its first zero byte.
void copy_name(EntryBytes entry, const LineBuffer& name) {
    for (std::size_t i = 0; i < NAME_PART_BYTES; ++i) {
        entry[i] = name[i];
        if (name[i] == 0) {
            break;
        }
    }
}

}  // namespace

void insert_entry(HighScoreTable& table, int level, std::uint8_t place, const LineBuffer& name,
                  std::int32_t score) {
    if (place >= HIGH_SCORE_PLACES) {
        return;
    }
    make_room(table, level, place);
    const EntryBytes entry = entry_bytes(table, level, place);
    clear_old_name(entry);
    copy_name(entry, name);
    set_entry_score(table, level, place, score);
}

}  // namespace coilix
