// Golden screenshots: the title and the wink of the snake's eye, as the
// headless runner writes them, against the reviewed pictures in tests/golden.
#include <gtest/gtest.h>
#include <png.h>

#include <string>
#include <vector>

#include "support/headless_run.h"

namespace coilix {
namespace {

// Returns one colour number per pixel, row by row. A file that can't be read records a failure and
// gives an empty vector, so the caller's comparison fails too but its loop still goes on to the
// other pictures.
std::vector<std::uint8_t> read_golden(const std::string& name) {
    const std::string path = std::string(COILIX_SOURCE_DIR) + "/tests/golden/" + name;
    png_image image{};
    // libpng refuses the image unless the version is set before the read begins.
    image.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_file(&image, path.c_str()) == 0) {
        ADD_FAILURE() << path << ": " << image.message;
        return {};
    }
    // Must come before the buffers are sized: both size macros work from the format, here one
    // index byte per pixel and three bytes per colour entry.
    image.format = PNG_FORMAT_RGB_COLORMAP;
    std::vector<png_byte> indices(PNG_IMAGE_SIZE(image));
    std::vector<png_byte> colormap(PNG_IMAGE_COLORMAP_SIZE(image));
    if (png_image_finish_read(&image, nullptr, indices.data(), 0, colormap.data()) == 0) {
        ADD_FAILURE() << path << ": " << image.message;
        return {};
    }
    // Back from palette entries to colour numbers, by the entries' RGB.
    std::vector<std::uint8_t> pixels;
    // Only zero or non-zero red and green matter, so the order of the file's palette is free:
    // (170, 85, 0) gives 3 at any index.
    for (const png_byte index : indices) {
        const int r = colormap[3U * index];
        const int g = colormap[3U * index + 1U];
        pixels.push_back(r == 0 ? (g == 0 ? 0 : 1) : (g == 0 ? 2 : 3));
    }
    return pixels;
}

TEST(GoldenScreens, TitleAndWink) {
    testing::HeadlessRun run;
    // The shot at 50 precedes the key; the other three fall as each 40 ms wink frame appears.
    const auto result = run.run("100 l\n", {50, 100, 140, 180});
    const std::vector<std::pair<std::int64_t, std::string>> goldens{{50, "title.png"},
                                                                    {100, "wink_frame_0.png"},
                                                                    {140, "wink_frame_1.png"},
                                                                    {180, "wink_frame_2.png"}};
    for (const auto& [time_ms, name] : goldens) {
        const auto& shot = result.shots.at(time_ms).pixels;
        EXPECT_EQ(std::vector<std::uint8_t>(shot.begin(), shot.end()), read_golden(name)) << name;
    }
}

}  // namespace
}  // namespace coilix
