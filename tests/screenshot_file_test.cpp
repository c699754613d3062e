// Print Screen's pictures: where they go, their names, and what a folder
// that cannot take them gives.
#include "platform/display/screenshot_file.h"

#include <gtest/gtest.h>
#include <png.h>
#include <unistd.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "platform/display/screen_file.h"
#include "support/headless_run.h"

namespace coilix {
namespace {

// Saves frames as PNG files and checks the folder chosen, the file names, the bytes and the
// message that save_screenshot returns. Success and failure are both told by the start of that
// message, and on success the path is cut out of its end. The picture itself is checked twice:
// byte for byte against write_screen_file, and through libpng, which must give back the frame's
// colour numbers and the palette. Files go into the folder of a HeadlessRun, one for each test
// that writes.
TEST(Screenshot, PicturesFolderWhenAbsoluteElseTheDataFolder) {
    const DataFolder data("/data/coilix");
    EXPECT_EQ(screenshot_folder("/home/p/Pictures", data), "/home/p/Pictures");
    EXPECT_EQ(screenshot_folder("Pictures", data), "/data/coilix");
    EXPECT_EQ(screenshot_folder(nullptr, data), "/data/coilix");
    // With neither a pictures folder nor a data folder, the current directory is left.
    EXPECT_EQ(screenshot_folder(nullptr, DataFolder()), ".");
}

TEST(Screenshot, SavesTheScreenAsTheRunnersPngUnderANewNameEachTime) {
    testing::HeadlessRun dir;
    FrameBuffer frame;
    frame.at(3, 4) = 2;
    frame.at(319, 199) = 3;
    // Neither of the two levels exists yet, so saving has to create both.
    const std::filesystem::path folder = dir.dir() / "new" / "pictures";
    const std::time_t taken_at = 1'700'000'000;
    const std::string first = save_screenshot(frame, folder, taken_at);
    // The same second again: the name is already taken, so the second file gets "-2" instead of
    // replacing the first.
    const std::string second = save_screenshot(frame, folder, taken_at);
    ASSERT_EQ(first.rfind("screen saved to ", 0), 0U) << first;
    ASSERT_EQ(second.rfind("screen saved to ", 0), 0U) << second;
    // "screen saved to " is 16 characters long; the rest of the message is the path.
    const std::filesystem::path first_path = first.substr(16);
    const std::filesystem::path second_path = second.substr(16);
    EXPECT_EQ(first_path.parent_path(), folder);
    // This moment is 14 November 2023 in UTC and already the 15th in time zones further east, so
    // the compared part stops before the day's last digit.
    EXPECT_EQ(first_path.filename().string().rfind("coilix-2023-11-1", 0), 0U) << first_path;
    EXPECT_EQ(first_path.extension(), ".png");
    EXPECT_EQ(second_path.stem().string(), first_path.stem().string() + "-2");

    ASSERT_TRUE(write_screen_file((dir.dir() / "expected.png").string(), frame));
    const auto expected = testing::read_bytes(dir.dir() / "expected.png");
    ASSERT_TRUE(expected);
    EXPECT_EQ(testing::read_bytes(first_path), expected);
    EXPECT_EQ(testing::read_bytes(second_path), expected);
}

// The colour numbers and the palette a PNG decoder reads back from the file.
struct DecodedPng {
    std::vector<std::uint8_t> indices{};
    std::vector<std::uint8_t> palette{};
};

// On a read error it records a failure and returns empty vectors, so the caller's comparisons fail
// as well instead of reading half a picture.
DecodedPng decode_png(const std::filesystem::path& path) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_file(&image, path.c_str()) == 0) {
        ADD_FAILURE() << path << ": " << image.message;
        return {};
    }
    EXPECT_EQ(image.width, static_cast<unsigned>(FrameBuffer::width));
    EXPECT_EQ(image.height, static_cast<unsigned>(FrameBuffer::height));
    // Asks for colour numbers with an RGB table instead of full pixels. It must come before the
    // two sizes below, which are worked out from the format.
    image.format = PNG_FORMAT_RGB_COLORMAP;
    DecodedPng decoded;
    decoded.indices.resize(PNG_IMAGE_SIZE(image));
    decoded.palette.resize(PNG_IMAGE_COLORMAP_SIZE(image));
    if (png_image_finish_read(&image, nullptr, decoded.indices.data(), 0, decoded.palette.data()) ==
        0) {
        ADD_FAILURE() << path << ": " << image.message;
        return {};
    }
    // After the read, colormap_entries holds the number of entries in use; each takes three bytes,
    // and the rest is cut off to compare with the palette.
    decoded.palette.resize(3U * image.colormap_entries);
    return decoded;
}

TEST(Screenshot, PngDecodesToTheColourNumbersAndPaletteAndIsCompressed) {
    std::vector<std::uint8_t> palette(3 * PALETTE.size());
    for (std::size_t i = 0; i < PALETTE.size(); ++i) {
        palette[3 * i] = PALETTE[i].r;
        palette[3 * i + 1] = PALETTE[i].g;
        palette[3 * i + 2] = PALETTE[i].b;
    }
    FrameBuffer blank;
    FrameBuffer noise;
    // A fixed seed gives the same noise in every run.
    std::mt19937 random(7);
    for (auto& pixel : noise.pixels) {
        pixel = static_cast<std::uint8_t>(random() % 4U);
    }
    FrameBuffer bands;
    for (int y = 0; y < FrameBuffer::height; ++y) {
        for (int x = 0; x < FrameBuffer::width; ++x) {
            // Blocks 8 pixels wide and 3 rows high: pixel 8, 0 and pixel 0, 3 both get colour 1.
            bands.at(x, y) = static_cast<std::uint8_t>((x / 8 + y / 3) % 4);
        }
    }
    // The most a screen of runs may take: a tenth of the raw picture.
    constexpr std::uintmax_t MOST_BYTES_FOR_RUNS = 6400;
    const std::vector<std::pair<const char*, const FrameBuffer*>> frames{
        {"blank", &blank}, {"noise", &noise}, {"bands", &bands}};
    testing::HeadlessRun dir;
    for (const auto& [name, frame] : frames) {
        SCOPED_TRACE(name);
        const std::filesystem::path path = dir.dir() / (std::string(name) + ".png");
        ASSERT_TRUE(write_screen_file(path.string(), *frame));
        const DecodedPng decoded = decode_png(path);
        EXPECT_EQ(decoded.indices,
                  std::vector<std::uint8_t>(frame->pixels.begin(), frame->pixels.end()));
        EXPECT_EQ(decoded.palette, palette);
        // 8 bits a pixel, palette colour: each byte of a row is one colour number.
        const auto bytes = testing::read_bytes(path);
        ASSERT_TRUE(bytes);
        ASSERT_GT(bytes->size(), 26U);
        // The signature takes 8 bytes, the chunk's length and type 8 more, and width and height
        // another 8, so the bit depth is byte 24 and the colour type byte 25.
        EXPECT_EQ((*bytes)[24], 8);
        EXPECT_EQ((*bytes)[25], 3);
        // Noise cannot shrink that far: 64000 pixels of two random bits each need about 16000
        // bytes.
        if (frame != &noise) {
            EXPECT_LT(std::filesystem::file_size(path), MOST_BYTES_FOR_RUNS);
        }
    }
}

TEST(Screenshot, AFolderThatCannotBeMadeOrWrittenIsNamedInTheLine) {
    testing::HeadlessRun dir;
    const FrameBuffer frame;
    // A plain file stands where a folder is needed, so no folder can be made below it.
    dir.put_file("plain", {1, 2, 3});
    const std::string under_file = save_screenshot(frame, dir.dir() / "plain" / "sub", 0);
    EXPECT_EQ(under_file.rfind("the screen is not saved: cannot make ", 0), 0U) << under_file;
    // Root may write regardless of the permission bits, so the refusal can only be tested as
    // another user.
    if (::geteuid() != 0) {
        const std::filesystem::path locked = dir.dir() / "locked";
        std::filesystem::create_directory(locked);
        std::filesystem::permissions(
            locked, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
        const std::string refused = save_screenshot(frame, locked, 0);
        EXPECT_EQ(refused.rfind("the screen is not saved: cannot write " + locked.string(), 0), 0U)
            << refused;
        // Gives the owner full rights again, without which entries in the folder could not be
        // removed.
        std::filesystem::permissions(locked, std::filesystem::perms::owner_all);
    }
}

}  // namespace
}  // namespace coilix
