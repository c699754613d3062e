#include "scores/high_score_file.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "screen/machine.h"

namespace coilix {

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
            throw ProgramEnd{1, std::string("cannot read ") + HIGH_SCORE_FILE + ": " +
                                    (file.error.empty() ? "read error" : file.error)};
        case FileReadStatus::ok:
            break;
    }
    const std::size_t count = std::min(file.bytes.size(), HIGH_SCORE_TABLE_BYTES);
    std::copy_n(file.bytes.begin(), count, scores.bytes.begin());
    return scores;
}

void save_scores(Platform& platform, const HighScoreTable& scores) {
    const FileWriteResult result = platform.replace_file(HIGH_SCORE_FILE, scores.bytes);
    if (result.status != FileWriteStatus::ok) {
        std::fprintf(stderr, "coilix: %.*s%s\n", static_cast<int>(SAVE_FAILED_TEXT.size()),
                     SAVE_FAILED_TEXT.data(), result.error.c_str());
    }
}

}  // namespace coilix
