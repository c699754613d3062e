#pragma once

#include <array>
#include <vector>

#include "platform/frame_buffer.h"

namespace coilix {

// Rows [first_row, end_row) of the screen, columns [first_column, end_column).
struct RowRun {
    int first_row{0};
    int end_row{0};
    int first_column{0};
    int end_column{FrameBuffer::width};
};
using RowRuns = std::vector<RowRun>;

// Which columns of each screen row changed since they were last shown, so
// that a window draws again only what changed.
class ChangedRows {
  public:
    ChangedRows();

    // Copies row y of frame into shown where they differ, and notes the
    // columns that changed. True when the row changed.
    bool take_row(const FrameBuffer& frame, FrameBuffer& shown, int y);

    bool any() const { return any_; }
    bool row_changed(int y) const;

    // The changed rows in runs, near runs joined: one band costs less than two
    // that almost touch. By columns, a run covers only the columns that
    // changed, and rows far apart across join no run; else every run is of
    // whole rows.
    RowRuns runs(bool by_columns) const;

    // The rows of the run are shown now.
    void forget(const RowRun& run);
    void forget_all() { forget(RowRun{0, FrameBuffer::height}); }

  private:
    // None in a row as it was: first = width, end = 0.
    std::array<int, FrameBuffer::height> first_column_{};
    std::array<int, FrameBuffer::height> end_column_{};
    bool any_{false};
};

}  // namespace coilix
