// Converts one of our 4-colour indexed PNG pictures into a C++ source file that
// holds the picture in the game's own image format: a 4-byte header (width - 1,
// height - 1, little-endian) and rows of four 2-bit pixels a byte, leftmost
// pixel in the high bits, each row padded to a whole byte with zero bits.
#include <png.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "platform/frame_buffer.h"

namespace {

using coilix::PALETTE;

int fail(const std::string& message) {
    std::cerr << "png2image: " << message << "\n";
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4 && argc != 5) {
        return fail("usage: png2image INPUT.png SYMBOL OUTPUT.cpp [DECLARING_HEADER]");
    }
    const std::string input = argv[1];
    const std::string symbol = argv[2];
    const std::string output = argv[3];
    // The header that declares the symbol: the game's pictures by default, the
    // platform's own (the window icon) where the platform declares them.
    const std::string header = argc == 5 ? argv[4] : "screen/stored_pictures.h";

    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_file(&image, input.c_str()) == 0) {
        return fail(input + ": " + image.message);
    }
    if ((image.format & PNG_FORMAT_FLAG_COLORMAP) == 0) {
        png_image_free(&image);
        return fail(input + ": not an indexed-colour PNG");
    }
    image.format = PNG_FORMAT_RGB_COLORMAP;
    std::vector<png_byte> indices(PNG_IMAGE_SIZE(image));
    std::vector<png_byte> colormap(PNG_IMAGE_COLORMAP_SIZE(image));
    if (png_image_finish_read(&image, nullptr, indices.data(), 0, colormap.data()) == 0) {
        return fail(input + ": " + image.message);
    }
    const int width = static_cast<int>(image.width);
    const int height = static_cast<int>(image.height);

    // Map each palette entry to the colour number that shows as its RGB.
    std::vector<int> colour_of(image.colormap_entries, -1);
    for (unsigned i = 0; i < image.colormap_entries; ++i) {
        for (std::size_t c = 0; c < PALETTE.size(); ++c) {
            if (colormap[3 * i] == PALETTE[c].r && colormap[3 * i + 1] == PALETTE[c].g &&
                colormap[3 * i + 2] == PALETTE[c].b) {
                colour_of[i] = static_cast<int>(c);
            }
        }
    }

    const int row_bytes = (width + 3) / 4;
    std::vector<std::uint8_t> bytes(4 + static_cast<std::size_t>(row_bytes * height), 0);
    bytes[0] = static_cast<std::uint8_t>((width - 1) & 0xFF);
    bytes[1] = static_cast<std::uint8_t>((width - 1) >> 8);
    bytes[2] = static_cast<std::uint8_t>((height - 1) & 0xFF);
    bytes[3] = static_cast<std::uint8_t>((height - 1) >> 8);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const int colour = colour_of[indices[static_cast<std::size_t>(y * width + x)]];
            if (colour < 0) {
                return fail(input + ": pixel (" + std::to_string(x) + ", " + std::to_string(y) +
                            ") has a colour outside the four of the palette");
            }
            const std::size_t at = 4 + static_cast<std::size_t>(y * row_bytes + x / 4);
            bytes[at] = static_cast<std::uint8_t>(bytes[at] | (colour << (6 - 2 * (x % 4))));
        }
    }

    std::ofstream out(output);
    out << "// Generated from " << input << " by png2image; do not edit.\n"
        << "#include \"" << header << "\"\n\nnamespace coilix {\n\n"
        << "const std::uint8_t " << symbol << "[" << bytes.size() << "] = {";
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        out << (i % 16 == 0 ? "\n    " : " ") << static_cast<int>(bytes[i]) << ",";
    }
    out << "\n};\n\n}  // namespace coilix\n";
    if (!out) {
        return fail("cannot write " + output);
    }
    return 0;
}
