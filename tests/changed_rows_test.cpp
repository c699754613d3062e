// Which rows and columns of the screen a window must draw again.
#include <gtest/gtest.h>

#include "platform/display/changed_rows.h"

namespace coilix {
namespace {

void paint(FrameBuffer& frame, int y, int first_x, int end_x, std::uint8_t colour) {
    for (int x = first_x; x < end_x; ++x) {
        frame.pixels[static_cast<std::size_t>(y * FrameBuffer::width + x)] = colour;
    }
}

void take_all(ChangedRows& changed, const FrameBuffer& frame, FrameBuffer& shown) {
    for (int y = 0; y < FrameBuffer::height; ++y) {
        changed.take_row(frame, shown, y);
    }
}

TEST(ChangedRows, TakesOnlyTheColumnsThatDifferAndCopiesThem) {
    FrameBuffer frame{};
    FrameBuffer shown{};
    ChangedRows changed;
    EXPECT_FALSE(changed.any());
    paint(frame, 10, 40, 52, 3);
    paint(frame, 10, 45, 47, 0);  // a gap inside still counts within the span
    EXPECT_FALSE(changed.take_row(frame, shown, 9));
    EXPECT_TRUE(changed.take_row(frame, shown, 10));
    EXPECT_TRUE(changed.any());
    EXPECT_TRUE(changed.row_changed(10));
    EXPECT_FALSE(changed.row_changed(9));
    EXPECT_EQ(shown.pixels, frame.pixels);
    // Taken again, the row is as shown: nothing more changes.
    EXPECT_FALSE(changed.take_row(frame, shown, 10));

    const RowRuns by_columns = changed.runs(true);
    ASSERT_EQ(by_columns.size(), 1u);
    EXPECT_EQ(by_columns[0].first_row, 10);
    EXPECT_EQ(by_columns[0].end_row, 11);
    EXPECT_EQ(by_columns[0].first_column, 40);
    EXPECT_EQ(by_columns[0].end_column, 52);
    const RowRuns whole_rows = changed.runs(false);
    ASSERT_EQ(whole_rows.size(), 1u);
    EXPECT_EQ(whole_rows[0].first_column, 0);
    EXPECT_EQ(whole_rows[0].end_column, FrameBuffer::width);
}

TEST(ChangedRows, JoinsNearRunsAndKeepsFarOnesApart) {
    FrameBuffer frame{};
    FrameBuffer shown{};
    ChangedRows changed;
    paint(frame, 0, 0, 8, 1);
    paint(frame, 9, 0, 8, 1);       // 8 rows between: joins the first
    paint(frame, 30, 0, 8, 1);      // far below: a run of its own
    paint(frame, 31, 300, 320, 1);  // next row but far across: apart by columns
    take_all(changed, frame, shown);

    const RowRuns by_columns = changed.runs(true);
    ASSERT_EQ(by_columns.size(), 3u);
    EXPECT_EQ(by_columns[0].first_row, 0);
    EXPECT_EQ(by_columns[0].end_row, 10);
    EXPECT_EQ(by_columns[1].first_row, 30);
    EXPECT_EQ(by_columns[2].first_row, 31);
    EXPECT_EQ(by_columns[2].first_column, 300);

    const RowRuns whole_rows = changed.runs(false);
    ASSERT_EQ(whole_rows.size(), 2u);
    EXPECT_EQ(whole_rows[1].first_row, 30);
    EXPECT_EQ(whole_rows[1].end_row, 32);
}

TEST(ChangedRows, ForgetsWhatWasShownAndWidensWhatWasNot) {
    FrameBuffer frame{};
    FrameBuffer shown{};
    ChangedRows changed;
    paint(frame, 5, 10, 20, 2);
    paint(frame, 100, 10, 20, 2);
    take_all(changed, frame, shown);
    changed.forget(RowRun{0, 50});
    EXPECT_FALSE(changed.row_changed(5));
    EXPECT_TRUE(changed.any());

    // A second change before the row is shown widens its columns.
    paint(frame, 100, 200, 210, 1);
    take_all(changed, frame, shown);
    const RowRuns runs = changed.runs(true);
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].first_column, 10);
    EXPECT_EQ(runs[0].end_column, 210);

    changed.forget(runs[0]);
    EXPECT_FALSE(changed.any());
    EXPECT_TRUE(changed.runs(true).empty());
}

}  // namespace
}  // namespace coilix
