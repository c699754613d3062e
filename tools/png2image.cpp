// Converts one of our 4-colour indexed PNG pictures into a C++ source file that
// holds the picture in the game's own image format: a 4-byte header (width - 1,
// height - 1, little-endian) and rows of four 2-bit pixels a byte, leftmost
// pixel in the high bits, each row padded to a whole byte with zero bits.
// A picture with a fully transparent palette entry (the icon) also gets an
// opacity mask, SYMBOL followed by "Opacity": one bit a pixel, set where the
// pixel shows, leftmost pixel in the high bit, rows padded to a whole byte;
// its transparent pixels hold colour number 0.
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

void write_array(std::ostream& out, const std::string& name,
                 const std::vector<std::uint8_t>& bytes) {
    out << "\nconst std::uint8_t " << name << "[" << bytes.size() << "] = {";
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        out << (i % 16 == 0 ? "\n    " : " ") << static_cast<int>(bytes[i]) << ",";
    }
    out << "\n};\n";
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
    image.format = PNG_FORMAT_RGBA_COLORMAP;
    std::vector<png_byte> indices(PNG_IMAGE_SIZE(image));
    std::vector<png_byte> colormap(PNG_IMAGE_COLORMAP_SIZE(image));
    if (png_image_finish_read(&image, nullptr, indices.data(), 0, colormap.data()) == 0) {
        return fail(input + ": " + image.message);
    }
    const int width = static_cast<int>(image.width);
    const int height = static_cast<int>(image.height);

    // Map each palette entry to the colour number that shows as its RGB, or
    // to CLEAR where it is fully transparent; half-transparent entries have
    // no colour number.
    constexpr int CLEAR = -2;
    std::vector<int> colour_of(image.colormap_entries, -1);
    for (unsigned i = 0; i < image.colormap_entries; ++i) {
        const png_byte* entry = &colormap[4 * i];
        if (entry[3] == 0) {
            colour_of[i] = CLEAR;
            continue;
        }
        for (std::size_t c = 0; c < PALETTE.size() && entry[3] == 0xFF; ++c) {
            if (entry[0] == PALETTE[c].r && entry[1] == PALETTE[c].g && entry[2] == PALETTE[c].b) {
                colour_of[i] = static_cast<int>(c);
            }
        }
    }

    const int row_bytes = (width + 3) / 4;
    std::vector<std::uint8_t> bytes(4 + static_cast<std::size_t>(row_bytes * height), 0);
    const int mask_row_bytes = (width + 7) / 8;
    std::vector<std::uint8_t> opacity(static_cast<std::size_t>(mask_row_bytes * height), 0);
    bool any_clear = false;
    bytes[0] = static_cast<std::uint8_t>((width - 1) & 0xFF);
    bytes[1] = static_cast<std::uint8_t>((width - 1) >> 8);
    bytes[2] = static_cast<std::uint8_t>((height - 1) & 0xFF);
    bytes[3] = static_cast<std::uint8_t>((height - 1) >> 8);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const int colour = colour_of[indices[static_cast<std::size_t>(y * width + x)]];
            if (colour == CLEAR) {
                any_clear = true;
                continue;
            }
            if (colour < 0) {
                return fail(input + ": pixel (" + std::to_string(x) + ", " + std::to_string(y) +
                            ") has a colour outside the four of the palette");
            }
            const std::size_t at = 4 + static_cast<std::size_t>(y * row_bytes + x / 4);
            bytes[at] = static_cast<std::uint8_t>(bytes[at] | (colour << (6 - 2 * (x % 4))));
            const std::size_t bit_at = static_cast<std::size_t>(y * mask_row_bytes + x / 8);
            opacity[bit_at] = static_cast<std::uint8_t>(opacity[bit_at] | (0x80 >> (x % 8)));
        }
    }

    std::ofstream out(output);
    out << "// Generated from " << input << " by png2image; do not edit.\n"
        << "#include \"" << header << "\"\n\nnamespace coilix {\n";
    write_array(out, symbol, bytes);
    if (any_clear) {
        write_array(out, symbol + "Opacity", opacity);
    }
    out << "\n}  // namespace coilix\n";
    if (!out) {
        return fail("cannot write " + output);
    }
    return 0;
}
