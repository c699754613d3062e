/*
 * Loads the high-score table and saves it through Platform, which does the file access. Loading
 * sorts the read statuses into empty tables, a program end or the stored bytes. Saving either
 * replaces the file with the table in memory or merges one new entry into what the file holds now,
 * and failures go to standard error.
 */
#include "scores/high_score_file.h"

#include <cstdio>
#include <string>
#include <vector>

#include "scores/high_score_insertion.h"
#include "scores/score_rank.h"
#include "scores/written_entries.h"
#include "screen/machine.h"

namespace coilix {

namespace {

void report_failed_save(const FileWriteResult& result) {
    if (result.status != FileWriteStatus::ok) {
        std::fprintf(stderr, "coilix: %.*s%s\n", static_cast<int>(SAVE_FAILED_TEXT.size()),
                     SAVE_FAILED_TEXT.data(), result.error.c_str());
    }
}

}  // namespace

HighScoreTable load_scores(Platform& platform) {
    const FileReadResult file = platform.read_file(HIGH_SCORE_FILE, HIGH_SCORE_TABLE_BYTES);
    HighScoreTable scores{};
    switch (file.status) {
        case FileReadStatus::cannot_open:
            return scores;
        case FileReadStatus::unreadable:
            // Whatever is there may hold scores the player can recover; the
            // game goes on with empty tables, and saves leave it alone.
            std::fprintf(stderr, "coilix: %s%.*s\n", file.error.c_str(),
                         static_cast<int>(UNREADABLE_FILE_TEXT.size()),
                         UNREADABLE_FILE_TEXT.data());
            return scores;
        case FileReadStatus::read_error:
            // The platform may give no error text, so a general one fills in.
            throw ProgramEnd{1, std::string("cannot read ") + HIGH_SCORE_FILE + ": " +
                                    (file.error.empty() ? "read error" : file.error)};
        case FileReadStatus::ok:
            break;
    }
    return table_from_bytes(file.bytes);
}

void save_scores(Platform& platform, const HighScoreTable& scores) {
    report_failed_save(platform.replace_file(HIGH_SCORE_FILE, scores.bytes));
}

// The table in memory is changed inside the callback, before its bytes are returned for writing,
// so the entry stays in memory if the write fails.
void save_new_entry(Platform& platform, HighScoreTable& scores, int level, std::uint8_t place,
                    const LineBuffer& name, std::int32_t score) {
    // Captures by reference, so it may run only while save_new_entry is active. A null latest
    // means there is no stored table to merge, and the caller's place holds.
    const FileChange change = [&](const FileReadResult* latest) {
        if (latest == nullptr) {
            insert_entry(scores, level, place, name, score);
            return std::vector<std::uint8_t>(scores.bytes.begin(), scores.bytes.end());
        }
        // Nothing stored is an empty table; a file that cannot be read
        // leaves the game's own, which the save will not write over it.
        if (latest->status == FileReadStatus::ok) {
            scores = table_from_bytes(latest->bytes);
        } else if (latest->status == FileReadStatus::cannot_open) {
            scores = HighScoreTable{};
        }
        // The place is worked out again because the table may have changed: a score that was third
        // here becomes fifth if another copy added two higher ones. If it no longer ranks,
        // insert_entry changes nothing.
        const int latest_place = score_rank(scores, level, score);
        insert_entry(scores, level, static_cast<std::uint8_t>(latest_place), name, score);
        return std::vector<std::uint8_t>(scores.bytes.begin(), scores.bytes.end());
    };
    report_failed_save(platform.update_file(HIGH_SCORE_FILE, HIGH_SCORE_TABLE_BYTES, change));
}

}  // namespace coilix
