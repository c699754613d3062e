/*
 * Compares a new frame row by row with the copy last shown, keeps one span of changed columns for
 * each row, and gathers the spans into rectangles to draw. take_row() brings the copy up to date
 * at once, so from then on the spans are the only record of what still has to be drawn. They add
 * up over frames until forget() empties them; runs() only reads, and gives the same rows again
 * until then.
 */
#include "platform/display/changed_rows.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <iterator>

namespace coilix {

namespace {

// Rows and columns apart that still join one run: drawing the gap between
// costs less than a second band.
constexpr int JOIN_GAP_ROWS = 8;
constexpr int JOIN_GAP_COLUMNS = 16;

std::size_t index_of(int y) {
    return static_cast<std::size_t>(y);
}

}  // namespace

ChangedRows::ChangedRows() {
    forget_all();
}

bool ChangedRows::take_row(const FrameBuffer& frame, FrameBuffer& shown, int y) {
    const std::size_t row = index_of(y) * FrameBuffer::width;
    const auto from = frame.pixels.begin() + static_cast<std::ptrdiff_t>(row);
    const auto to = shown.pixels.begin() + static_cast<std::ptrdiff_t>(row);
    // Most rows are as they were: one wide compare says so.
    if (std::memcmp(&*from, &*to, FrameBuffer::width) == 0) {
        return false;
    }
    const auto first = std::mismatch(from, from + FrameBuffer::width, to);
    // The search from the right ends at the first difference at the latest, and base() turns its
    // result into one past the last difference. Changes at columns 5 and 9 give first_x 5 and
    // end_x 10.
    const auto last = std::mismatch(std::make_reverse_iterator(from + FrameBuffer::width),
                                    std::make_reverse_iterator(first.first),
                                    std::make_reverse_iterator(to + FrameBuffer::width));
    const auto first_x = static_cast<int>(first.first - from);
    const auto end_x = static_cast<int>(last.first.base() - from);
    std::copy(first.first, last.first.base(), first.second);
    const std::size_t index = index_of(y);
    // Widened, not replaced: a row changed at 5 to 10 and then at 40 to 50 before it is drawn
    // keeps 5 to 50.
    first_column_[index] = std::min(first_column_[index], first_x);
    end_column_[index] = std::max(end_column_[index], end_x);
    any_ = true;
    return true;
}

bool ChangedRows::row_changed(int y) const {
    return first_column_[index_of(y)] < end_column_[index_of(y)];
}

RowRuns ChangedRows::runs(bool by_columns) const {
    RowRuns runs;
    for (int y = 0; y < FrameBuffer::height; ++y) {
        if (!row_changed(y)) {
            continue;
        }
        const int first_x = by_columns ? first_column_[index_of(y)] : 0;
        const int end_x = by_columns ? end_column_[index_of(y)] : FrameBuffer::width;
        const auto joins = [&](const RowRun& run) {
            // end_row is exclusive, so a run that ends at 10 still takes row 18 but not row 19.
            return y - run.end_row <= JOIN_GAP_ROWS &&
                   first_x <= run.end_column + JOIN_GAP_COLUMNS &&
                   end_x + JOIN_GAP_COLUMNS >= run.first_column;
        };
        // Several runs can be open side by side; the newest that fits takes the row.
        const auto run = std::find_if(runs.rbegin(), runs.rend(), joins);
        if (run != runs.rend()) {
            run->end_row = y + 1;
            run->first_column = std::min(run->first_column, first_x);
            run->end_column = std::max(run->end_column, end_x);
        } else {
            runs.push_back(RowRun{y, y + 1, first_x, end_x});
        }
    }
    return runs;
}

// Clears the rows at full width whatever the run's columns, so runs that share rows must all be
// drawn from one list.
void ChangedRows::forget(const RowRun& run) {
    for (int y = run.first_row; y < run.end_row; ++y) {
        first_column_[index_of(y)] = FrameBuffer::width;
        end_column_[index_of(y)] = 0;
    }
    any_ = false;
    for (int y = 0; y < FrameBuffer::height && !any_; ++y) {
        any_ = row_changed(y);
    }
}

}  // namespace coilix
