// Where the 320 x 200 screen goes in the window and how it is scaled: 4:3,
// centred, every screen pixel the same size, edges soft by at most one window
// pixel.
#if __has_include(<SDL.h>)

#include "platform/display/screen_geometry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

namespace coilix {
namespace {

// An output size in pixels with the picture rectangle and scale factor that fit_screen must return
// for it.
struct FitCase {
    int output_w;
    int output_h;
    PixelRect picture;
    int factor;
};

// The factor is the larger of width / 320 and height / 200 of the picture, rounded up. For
// 1920x1080 the 1440x1080 picture needs 4.5 and 5.4, so 6; for 800x600 it needs 2.5 and exactly 3,
// so 3 and not 4.
TEST(ScreenGeometry, KnownWindowSizes) {
    const FitCase cases[] = {
        {960, 720, {0, 0, 960, 720}, 4},        // the default window, exactly 4:3
        {320, 240, {0, 0, 320, 240}, 2},        // the smallest window
        {1920, 1080, {240, 0, 1440, 1080}, 6},  // wide: black bars left and right
        {800, 800, {0, 100, 800, 600}, 3},      // tall: black bars above and below
        {800, 600, {0, 0, 800, 600}, 3},        // rows come out exactly 3 high
        {3840, 2160, {480, 0, 2880, 2160}, 11},
        {1001, 750, {0, 0, 1000, 750}, 4},  // one odd column stays black
    };
    for (const FitCase& c : cases) {
        // The two trailing zeros mean no texture limit: 3840x2160 reaches factor 11 here, while
        // real limits cut it down in TextureLimitLowersTheFactor.
        const ScreenGeometry g = fit_screen(c.output_w, c.output_h, 0, 0);
        const std::string at = std::to_string(c.output_w) + "x" + std::to_string(c.output_h);
        EXPECT_EQ(g.picture.x, c.picture.x) << at;
        EXPECT_EQ(g.picture.y, c.picture.y) << at;
        EXPECT_EQ(g.picture.w, c.picture.w) << at;
        EXPECT_EQ(g.picture.h, c.picture.h) << at;
        EXPECT_EQ(g.scale_factor, c.factor) << at;
    }
}

// The intermediate image is 320k by 200k, so both sides must stay within the limits. With
// 2048x2048, 6 gives 1920 columns and 7 would give 2240, so 6 is the most that fits.
TEST(ScreenGeometry, TextureLimitLowersTheFactor) {
    EXPECT_EQ(fit_screen(3840, 2160, 2048, 2048).scale_factor, 6);
    // Here the height decides: 200 x 5 is exactly 1000, and a limit that is met exactly still
    // counts as fitting.
    EXPECT_EQ(fit_screen(3840, 2160, 4096, 1000).scale_factor, 5);
    // Not even factor 1 fits in 100x100, yet the result must not drop to 0, since the scaled size
    // is a multiple of it.
    EXPECT_EQ(fit_screen(3840, 2160, 100, 100).scale_factor, 1);
}

// The odd steps of 37 and 41 mix odd and even sizes, and the sweep starts below 320x200, so
// pictures smaller than the screen are covered as well. ASSERT ends the test at the first bad size
// instead of repeating the failure for thousands of windows.
TEST(ScreenGeometry, PictureIsCentredAtFourToThreeInEveryWindow) {
    for (int w = 200; w <= 2600; w += 37) {
        for (int h = 150; h <= 1700; h += 41) {
            const ScreenGeometry g = fit_screen(w, h, 0, 0);
            const PixelRect& p = g.picture;
            const std::string at = std::to_string(w) + "x" + std::to_string(h);
            ASSERT_TRUE(p.w == w || p.h == h) << at << ": the picture fills one direction";
            ASSERT_LE(p.x + p.w, w) << at;
            ASSERT_LE(p.y + p.h, h) << at;
            // An odd leftover cannot be split evenly, so the two bars may differ by one pixel. At
            // 1001x750 the leftover is 1 and x is 0, a difference of exactly 1.
            ASSERT_LE(std::abs((w - p.w) - 2 * p.x), 1) << at;
            ASSERT_LE(std::abs((h - p.h) - 2 * p.y), 1) << at;
            // 4:3 to the nearest pixel.
            ASSERT_LE(std::abs(p.w * 3 - p.h * 4), 4) << at;
            // The smallest whole factor that only leaves shrinking to do.
            const int k = g.scale_factor;
            ASSERT_GE(320 * k, p.w) << at;
            ASSERT_GE(200 * k, p.h) << at;
            ASSERT_TRUE(k == 1 || (320 * (k - 1) < p.w || 200 * (k - 1) < p.h)) << at;
        }
    }
}

// One line of the screen through both steps: each screen pixel repeated k
// times, then resampled to `out` window pixels with linear filtering that
// samples at pixel centres, as the renderer does.
std::vector<double> scale_line(const std::vector<double>& line, int k, int out) {
    const int scaled = static_cast<int>(line.size()) * k;
    std::vector<double> result(static_cast<std::size_t>(out));
    for (int i = 0; i < out; ++i) {
        // Maps the centre of window pixel i into the scaled line, where whole numbers are pixel
        // centres. With 200 rows, k = 4 and out = 720, pixel 3 lands at 3.5 x 800 / 720 - 0.5 =
        // 3.39, so it blends scaled rows 3 and 4, which belong to screen rows 0 and 1.
        const double u = (i + 0.5) * scaled / out - 0.5;
        const int a = std::clamp(static_cast<int>(std::floor(u)), 0, scaled - 1);
        // When out equals scaled, as for 600 rows at factor 3, the last u is scaled - 1 itself and
        // a + 1 would lie past the end.
        const int b = std::min(a + 1, scaled - 1);
        const double f = std::clamp(u - std::floor(u), 0.0, 1.0);
        // Dividing by k turns a scaled index back into its screen pixel, so the repeated line is
        // never built. When a and b fall in the same screen pixel the blend gives that pixel's
        // plain value, which is why only boundaries come out soft.
        result[static_cast<std::size_t>(i)] = (1 - f) * line[static_cast<std::size_t>(a / k)] +
                                              f * line[static_cast<std::size_t>(b / k)];
    }
    return result;
}

// Meaningful only for lines made of 0 and 1, where anything in between is a blend. The margin
// keeps rounding errors in the weights from counting as softness.
bool is_soft(double v) {
    return v > 1e-9 && v < 1 - 1e-9;
}

// A checkerboard line is the hardest case: every pixel boundary an edge.
void expect_even_and_sharp(int screen_pixels, int k, int out, const std::string& at) {
    std::vector<double> line(static_cast<std::size_t>(screen_pixels));
    for (std::size_t i = 0; i < line.size(); ++i) {
        line[i] = static_cast<double>(i % 2);
    }
    const std::vector<double> shown = scale_line(line, k, out);
    int longest_soft = 0;
    int soft_run = 0;
    std::vector<int> runs;  // window pixels that each screen pixel mostly covers
    int run = 0;
    // Blended pixels are counted towards the side they are nearer to, with 0.5 going to the bright
    // one, so each window pixel belongs to exactly one run.
    bool current = shown[0] >= 0.5;
    for (const double v : shown) {
        soft_run = is_soft(v) ? soft_run + 1 : 0;
        longest_soft = std::max(longest_soft, soft_run);
        if ((v >= 0.5) == current) {
            ++run;
        } else {
            runs.push_back(run);
            run = 1;
            current = v >= 0.5;
        }
    }
    // The loop stores a run only when the value flips, so the last one is still open here.
    runs.push_back(run);
    EXPECT_LE(longest_soft, 1) << at << ": an edge is soft over more than one window pixel";
    // A lost pixel lets its two neighbours, which have the same value, merge into one run, so the
    // count falls short. Stopping here also ensures there are enough runs for the trimmed range
    // below, whose iterators are dereferenced.
    ASSERT_EQ(static_cast<int>(runs.size()), screen_pixels) << at << ": a screen pixel vanished";
    // Only inner runs are compared; the first and last are left out. At 720 window rows a screen
    // row is 3.6 high, so runs of 3 and 4 are both expected, and a difference of 1 is the best
    // whole pixels can do.
    const auto [thinnest, thickest] = std::minmax_element(runs.begin() + 1, runs.end() - 1);
    EXPECT_LE(*thickest - *thinnest, 1) << at << ": screen pixels of unequal size";
}

TEST(ScreenGeometry, EveryRowAndColumnKeepsItsSizeAndEdgesStaySharp) {
    const int sizes[][2] = {{960, 720},   {1024, 768},  {1280, 1024}, {1366, 768},  {1920, 1080},
                            {2560, 1440}, {3840, 2160}, {700, 525},   {1000, 1000}, {1234, 567}};
    for (const auto& size : sizes) {
        const ScreenGeometry g = fit_screen(size[0], size[1], 0, 0);
        const std::string at = std::to_string(size[0]) + "x" + std::to_string(size[1]);
        // Columns and rows share one factor but not one ratio: at 960x720 a screen pixel is
        // exactly 3 wide but 3.6 high. Each direction is therefore checked on its own.
        expect_even_and_sharp(320, g.scale_factor, g.picture.w, at + " columns");
        expect_even_and_sharp(200, g.scale_factor, g.picture.h, at + " rows");
    }
}

// A changed range of rows, end exclusive, must give a band that can be redrawn alone and match a
// full redraw. The band is described three times: in screen rows, in scaled rows and in picture
// rows, and each description has to cover the one it feeds.
TEST(ScreenGeometry, RowBandsLineUpWithTheWholePicture) {
    const int sizes[][2] = {{960, 720}, {1920, 1080}, {1366, 768}, {3840, 2160}, {1234, 567}};
    // Covers single rows, the bottom edge, the whole screen and a range that starts and ends on
    // odd places.
    const int changes[][2] = {{0, 1}, {5, 6}, {100, 108}, {192, 200}, {0, 200}, {37, 150}};
    for (const auto& size : sizes) {
        const ScreenGeometry g = fit_screen(size[0], size[1], 0, 0);
        const int scaled_h = 200 * g.scale_factor;
        for (const auto& change : changes) {
            const RowBand band = row_band(g, change[0], change[1]);
            const std::string at = std::to_string(size[0]) + "x" + std::to_string(size[1]) +
                                   " rows " + std::to_string(change[0]) + ".." +
                                   std::to_string(change[1]);
            EXPECT_LE(band.first_row, change[0]) << at;
            EXPECT_GE(band.end_row, change[1]) << at;
            EXPECT_LE(band.first_scaled_row, change[0] * g.scale_factor) << at;
            EXPECT_GE(band.end_scaled_row, change[1] * g.scale_factor) << at;
            EXPECT_LE(band.end_scaled_row, scaled_h) << at;
            EXPECT_LE(band.end_picture_row, g.picture.h) << at;
            EXPECT_GE(band.first_row * g.scale_factor, 0) << at;
            // Together with the end check below, this makes the band's screen rows, each repeated
            // by the factor, supply every scaled row the band uses. The screen rows may reach
            // further than the scaled ones, never less far.
            EXPECT_LE(band.first_row * g.scale_factor, band.first_scaled_row) << at;
            EXPECT_GE(band.end_row * g.scale_factor, band.end_scaled_row) << at;
            // The band's edges fall exactly on the whole picture's grid.
            EXPECT_EQ(std::int64_t{band.first_scaled_row} * g.picture.h,
                      std::int64_t{band.first_picture_row} * scaled_h)
                << at;
            // Cross-multiplying tests the ratio without rounding. At 960x720, 800 scaled rows
            // become 720, so the grids meet only every 10 scaled and 9 picture rows. A change of
            // rows 5..6 is scaled rows 20..24, so its band cannot end before scaled row 30, which
            // is picture row 27.
            EXPECT_EQ(std::int64_t{band.end_scaled_row} * g.picture.h,
                      std::int64_t{band.end_picture_row} * scaled_h)
                << at;
        }
    }
}

// Builds the settings for one case; scanlines are off unless asked for.
DisplaySettings mode(ScaleMode scale, AspectMode aspect, bool scanlines = false) {
    DisplaySettings settings;
    settings.scale = scale;
    settings.aspect = aspect;
    settings.scanlines = scanlines;
    return settings;
}

// The settings hold what is requested, the later fields what must come out. The two scanlines
// values can differ: at 640x480 they are requested, but 480 / 200 is only 2.4 window rows per
// screen row, below the 3 needed.
struct ModeCase {
    const char* what;
    int output_w;
    int output_h;
    DisplaySettings settings;
    PixelRect picture;
    int factor;
    bool linear;
    bool scanlines;
};

TEST(ScreenGeometry, DisplayModesInKnownWindows) {
    constexpr auto sharp = ScaleMode::sharp;
    constexpr auto integer = ScaleMode::integer;
    constexpr auto smooth = ScaleMode::smooth;
    constexpr auto crt = AspectMode::four_to_three;
    constexpr auto square = AspectMode::square;
    // In integer mode at 4:3, the ideal screen pixel is 1.2 times as high as wide, and the nearest
    // pair of whole multiples that fits wins. In 1920x1080 at most 5 rows fit: 4 x 5 gives 1.25,
    // while 5 x 5 gives 1.0, so the picture is 1280x1000. In 960x1200, 3 x 4 at 1.33 beats 3 x 3
    // at 1.0, although 6 rows would fit.
    const ModeCase cases[] = {
        {"the default", 960, 720, {}, {0, 0, 960, 720}, 4, true, false},
        {"square pixels: 8:5", 960, 720, mode(sharp, square), {0, 60, 960, 600}, 3, true, false},
        {"smooth: one linear step", 960, 720, mode(smooth, crt), {0, 0, 960, 720}, 1, true, false},
        {"integer: 3 x 3, the nearest whole shape",
         960,
         720,
         mode(integer, crt),
         {0, 60, 960, 600},
         1,
         false,
         false},
        {"integer: exactly 4:3 at 5 x 6",
         1920,
         1200,
         mode(integer, crt),
         {160, 0, 1600, 1200},
         1,
         false,
         false},
        {"integer: 4 x 5 in full HD",
         1920,
         1080,
         mode(integer, crt),
         {320, 40, 1280, 1000},
         1,
         false,
         false},
        {"integer square in full HD",
         1920,
         1080,
         mode(integer, square),
         {160, 40, 1600, 1000},
         1,
         false,
         false},
        {"integer: a narrow window limits the rows too",
         960,
         1200,
         mode(integer, crt),
         {0, 200, 960, 800},
         1,
         false,
         false},
        {"integer: the smallest window",
         320,
         240,
         mode(integer, crt),
         {0, 20, 320, 200},
         1,
         false,
         false},
        {"integer: a window smaller than the screen falls back to sharp",
         300,
         200,
         mode(integer, crt),
         {16, 0, 267, 200},
         1,
         true,
         false},
        {"scanlines at 3.6 rows a screen row",
         960,
         720,
         mode(sharp, crt, true),
         {0, 0, 960, 720},
         4,
         true,
         true},
        {"no scanlines below 3 rows",
         640,
         480,
         mode(sharp, crt, true),
         {0, 0, 640, 480},
         3,
         true,
         false},
        {"scanlines at exactly 3 rows",
         960,
         720,
         mode(integer, crt, true),
         {0, 60, 960, 600},
         1,
         false,
         true},
        {"square sharp on a wide screen",
         1920,
         1080,
         mode(sharp, square),
         {96, 0, 1728, 1080},
         6,
         true,
         false},
    };
    for (const ModeCase& c : cases) {
        const ScreenGeometry g = fit_screen(c.output_w, c.output_h, 0, 0, c.settings);
        EXPECT_EQ(g.picture.x, c.picture.x) << c.what;
        EXPECT_EQ(g.picture.y, c.picture.y) << c.what;
        EXPECT_EQ(g.picture.w, c.picture.w) << c.what;
        EXPECT_EQ(g.picture.h, c.picture.h) << c.what;
        EXPECT_EQ(g.scale_factor, c.factor) << c.what;
        EXPECT_EQ(g.linear, c.linear) << c.what;
        EXPECT_EQ(g.scanlines, c.scanlines) << c.what;
    }
}

// Over many window sizes: integer never blends and keeps every screen pixel
// a whole block, square keeps 8:5, and every picture stays in the window.
TEST(ScreenGeometry, ModeInvariantsInEveryWindow) {
    // The sweep starts at 320x240 because integer mode needs room for at least one whole 320x200
    // screen; below that it falls back to sharp, which blends and would fail the first check.
    for (int w = 320; w <= 2600; w += 43) {
        for (int h = 240; h <= 1700; h += 47) {
            const std::string at = std::to_string(w) + "x" + std::to_string(h);
            for (const AspectMode aspect : {AspectMode::four_to_three, AspectMode::square}) {
                const ScreenGeometry whole =
                    fit_screen(w, h, 0, 0, mode(ScaleMode::integer, aspect));
                const PixelRect& p = whole.picture;
                ASSERT_FALSE(whole.linear) << at;
                ASSERT_EQ(p.w % 320, 0) << at;
                ASSERT_EQ(p.h % 200, 0) << at;
                ASSERT_LE(p.x + p.w, w) << at;
                ASSERT_LE(p.y + p.h, h) << at;
                ASSERT_GE(p.x, 0) << at;
                ASSERT_GE(p.y, 0) << at;
                // Height over width of one screen pixel; 4:3 over 320x200 makes it 240 / 200 =
                // 1.2.
                const double pixel_shape = (p.h / 200.0) / (p.w / 320.0);
                if (aspect == AspectMode::square) {
                    ASSERT_EQ(p.w / 320, p.h / 200) << at;
                    // As large as whole multiples allow.
                    ASSERT_TRUE(p.w + 320 > w || p.h + 200 > h) << at;
                } else {
                    // The margin admits 1 x 1 at 1.0, the only choice in the smallest windows, but
                    // rejects 2 x 3 at 1.5.
                    ASSERT_NEAR(pixel_shape, 1.2, 0.24) << at;
                }
            }
            for (const ScaleMode scale : {ScaleMode::sharp, ScaleMode::smooth}) {
                const ScreenGeometry g = fit_screen(w, h, 0, 0, mode(scale, AspectMode::square));
                const PixelRect& p = g.picture;
                ASSERT_TRUE(p.w == w || p.h == h) << at;
                // 8:5 means 5w equals 8h. Rounding to whole pixels breaks the equality slightly,
                // and 8 is what one pixel of height amounts to.
                ASSERT_LE(std::abs(p.w * 5 - p.h * 8), 8) << at;
            }
        }
    }
}

// The unbarred picture is 1600x1200 with 6 window rows per screen row, so row 0 covers 0 to 5 and
// its line is at 5, and row 199 ends at 1199.
TEST(ScreenGeometry, ScanlinesFallOnTheLastWindowRowOfEachScreenRow) {
    const ScreenGeometry whole =
        fit_screen(1920, 1200, 0, 0, mode(ScaleMode::integer, AspectMode::four_to_three, true));
    ASSERT_TRUE(whole.scanlines);
    EXPECT_EQ(scanline_y(whole, 0), 5);
    EXPECT_EQ(scanline_y(whole, 1), 11);
    EXPECT_EQ(scanline_y(whole, 199), 1199);
    // With bars above and below, counted from the window's top.
    const ScreenGeometry barred =
        fit_screen(960, 720, 0, 0, mode(ScaleMode::integer, AspectMode::four_to_three, true));
    // This picture is 600 high and starts at 60, with 3 window rows per screen row: row 0 covers
    // 60 to 62, and row 199 covers 657 to 659.
    EXPECT_EQ(scanline_y(barred, 0), 62);
    EXPECT_EQ(scanline_y(barred, 199), 659);
}

// The one-pass samples give what the two steps give, to the weight's step.
TEST(ScreenGeometry, SamplesMatchBlowingUpThenShrinking) {
    const int sizes[][2] = {{960, 720}, {1920, 1440}, {1366, 768}, {1234, 567}, {320, 240}};
    std::vector<double> line(320);
    for (std::size_t i = 0; i < line.size(); ++i) {
        // 7919 leaves 2 when divided by 13, so the values step 0, 2, 4 and so on, wrapping at 13.
        // Neighbours always differ, so a sample taken from the wrong pixel changes the result.
        line[i] = static_cast<double>((i * 7919) % 13) / 12.0;
    }
    for (const auto& size : sizes) {
        const ScreenGeometry g = fit_screen(size[0], size[1], 0, 0);
        const std::string at = std::to_string(size[0]) + "x" + std::to_string(size[1]);
        for (const int axis : {320, 200}) {
            const int out = axis == 320 ? g.picture.w : g.picture.h;
            // The row check uses only the first 200 values, so that the line's length matches the
            // axis and its end falls where the last row is.
            const std::vector<double> part(line.begin(), line.begin() + axis);
            const std::vector<double> expected = scale_line(part, g.scale_factor, out);
            const std::vector<AxisSample> samples = sample_axis(axis, g.scale_factor, out);
            ASSERT_EQ(samples.size(), expected.size()) << at;
            for (std::size_t i = 0; i < samples.size(); ++i) {
                const AxisSample& s = samples[i];
                ASSERT_LT(s.second, axis) << at;
                // The weight is a whole number of steps out of SAMPLE_WEIGHT_ONE and belongs to
                // the second pixel; the first gets the rest.
                const double w = static_cast<double>(s.second_weight) / SAMPLE_WEIGHT_ONE;
                const double got = (1 - w) * part[s.first] + w * part[s.second];
                // The values lie between 0 and 1, so a weight that is off by up to one step moves
                // the blend by no more than one step.
                ASSERT_NEAR(got, expected[i], 1.0 / SAMPLE_WEIGHT_ONE) << at << " pixel " << i;
            }
        }
    }
}

// The span of a run of screen pixels holds every window pixel that shows any
// of them, and no other.
TEST(ScreenGeometry, PictureSpanIsExactlyThePixelsThatShowARun) {
    for (const int out : {720, 1440, 567, 240}) {
        // Rounds out / 200 up, the row half of the rule for the sharp factor: 720 gives 4, 567
        // gives 3 and 240 gives 2.
        const int factor = std::max(1, (out + 199) / 200);
        const std::vector<AxisSample> samples = sample_axis(200, factor, out);
        const int runs[][2] = {{0, 1}, {5, 6}, {37, 150}, {199, 200}, {0, 200}, {60, 61}};
        for (const auto& run : runs) {
            const PixelSpan span = picture_span(samples, run[0], run[1]);
            for (int i = 0; i < out; ++i) {
                const AxisSample& s = samples[static_cast<std::size_t>(i)];
                // A sample may name a second pixel with weight 0; that pixel contributes nothing,
                // so it must not widen the span. Runs and spans both exclude their end.
                const bool shows =
                    (s.first >= run[0] && s.first < run[1]) ||
                    (s.second_weight != 0 && s.second >= run[0] && s.second < run[1]);
                // Comparing both ways catches a span that is too short, which would leave stale
                // pixels after a partial redraw, as well as one that is too long.
                ASSERT_EQ(shows, i >= span.first && i < span.end)
                    << out << " rows " << run[0] << ".." << run[1] << " pixel " << i;
            }
        }
    }
}

// The sizes are multiples of 320x240. Three times is 960x720; a room 700 high cannot hold 720 and
// drops to twice, 640x480.
TEST(ScreenGeometry, FirstWindowIsThreeTimesWhenTheScreenHasRoom) {
    EXPECT_EQ(initial_window_size(1920, 1032).w, 960);
    EXPECT_EQ(initial_window_size(1920, 1032).h, 720);
    EXPECT_EQ(initial_window_size(1366, 700).h, 480);
    EXPECT_EQ(initial_window_size(800, 560).w, 640);
    // Once is the minimum, even when the room of 300x200 is smaller than that.
    EXPECT_EQ(initial_window_size(300, 200).w, 320);
}

// The result is the size of the box around all displays, kept between 320x240 and 16384 each way.
// A display at x = -1280 beside one ending at 1920 makes 3200, so negative origins must count. Two
// of 15360 make 30720, which is cut to 16384, and an empty list gives the upper limit.
TEST(ScreenGeometry, LargestWindowCoversTheDisplaysAndNeverOverflows) {
    struct Case {
        const char* name;
        std::vector<PixelRect> displays;
        int w;
        int h;
    };
    const std::vector<Case> cases{
        {"one display", {{0, 0, 1920, 1200}}, 1920, 1200},
        {"two side by side", {{0, 0, 1920, 1080}, {1920, 0, 2560, 1440}}, 4480, 1440},
        {"one left of the origin", {{-1280, 0, 1280, 1024}, {0, 200, 1920, 1080}}, 3200, 1280},
        {"a wall of displays", {{0, 0, 15360, 8640}, {15360, 0, 15360, 8640}}, 16384, 8640},
        {"smaller than the screen itself", {{0, 0, 200, 100}}, 320, 240},
        {"none known", {}, 16384, 16384},
    };
    for (const Case& c : cases) {
        const WindowSize largest = largest_window_size(c.displays);
        EXPECT_EQ(largest.w, c.w) << c.name;
        EXPECT_EQ(largest.h, c.h) << c.name;
        // What SDL allocates for a window that size still fits its int.
        EXPECT_LE(static_cast<long long>(largest.w) * largest.h * 4, 1LL << 31) << c.name;
    }
}

}  // namespace
}  // namespace coilix

#endif
