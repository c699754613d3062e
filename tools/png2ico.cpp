// Makes the Windows icon file (.ico) of the program from square PNG pictures,
// one per size. Sizes below 256 are stored as 32-bit bitmaps with alpha, which
// every version of Windows reads; 256 is stored as a PNG file, as Windows
// expects for that size (a bitmap would be a quarter of a megabyte), written
// anew as 32-bit RGBA, the one PNG form every reader of icons takes.
//   png2ico OUTPUT.ico INPUT.png...
#include <png.h>

#include <cstdint>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

namespace {

constexpr std::uint32_t LARGEST_SIZE_PX = 256;
constexpr std::size_t DIRECTORY_HEADER_BYTES = 6;
constexpr std::size_t DIRECTORY_ENTRY_BYTES = 16;
constexpr std::uint32_t BITMAP_HEADER_BYTES = 40;
constexpr std::uint16_t BITS_PER_PIXEL = 32;

int fail(const std::string& message) {
    std::cerr << "png2ico: " << message << "\n";
    return 1;
}

void put16(std::vector<std::uint8_t>& out, std::uint32_t value) {
    out.push_back(static_cast<std::uint8_t>(value & 0xFF));
    out.push_back(static_cast<std::uint8_t>((value >> 8) & 0xFF));
}

void put32(std::vector<std::uint8_t>& out, std::uint32_t value) {
    put16(out, value & 0xFFFF);
    put16(out, value >> 16);
}

struct IconImage {
    std::uint32_t size_px{0};
    std::vector<std::uint8_t> data{};  // as stored in the file
};

// A bitmap as icons hold it: the header with the height of the colour rows
// and the mask rows together, the colour rows from the bottom up, then the
// mask (all clear: the alpha channel decides), each mask row padded to 32 bits.
std::vector<std::uint8_t> icon_bitmap(const std::vector<std::uint8_t>& bgra, std::uint32_t size) {
    const std::uint32_t mask_row_bytes = (size + 31) / 32 * 4;
    std::vector<std::uint8_t> out;
    put32(out, BITMAP_HEADER_BYTES);
    put32(out, size);
    put32(out, size * 2);
    put16(out, 1);  // planes
    put16(out, BITS_PER_PIXEL);
    put32(out, 0);  // no compression
    put32(out, size * size * 4 + mask_row_bytes * size);
    for (int i = 0; i < 4; ++i) {
        put32(out, 0);  // resolution and colour counts: unused
    }
    for (std::uint32_t row = size; row-- > 0;) {
        const auto start = bgra.begin() + static_cast<std::ptrdiff_t>(row * size * 4);
        out.insert(out.end(), start, start + static_cast<std::ptrdiff_t>(size * 4));
    }
    out.insert(out.end(), static_cast<std::size_t>(mask_row_bytes) * size, 0);
    return out;
}

bool read_image(const std::string& input, IconImage& image, std::string& error) {
    std::ifstream file(input, std::ios::binary);
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(file)),
                                          std::istreambuf_iterator<char>());
    if (!file.eof() && !file) {
        error = input + ": cannot read";
        return false;
    }
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_memory(&png, bytes.data(), bytes.size()) == 0) {
        error = input + ": " + png.message;
        return false;
    }
    if (png.width != png.height || png.width == 0 || png.width > LARGEST_SIZE_PX) {
        png_image_free(&png);
        error = input + ": an icon is square and at most 256 pixels across";
        return false;
    }
    image.size_px = png.width;
    png.format = PNG_FORMAT_BGRA;
    std::vector<std::uint8_t> bgra(PNG_IMAGE_SIZE(png));
    if (png_image_finish_read(&png, nullptr, bgra.data(), 0, nullptr) == 0) {
        error = input + ": " + png.message;
        return false;
    }
    if (image.size_px != LARGEST_SIZE_PX) {
        image.data = icon_bitmap(bgra, image.size_px);
        return true;
    }
    png_image out{};
    out.version = PNG_IMAGE_VERSION;
    out.width = png.width;
    out.height = png.height;
    out.format = PNG_FORMAT_BGRA;
    png_alloc_size_t size = 0;
    if (png_image_write_get_memory_size(out, size, 0, bgra.data(), 0, nullptr) == 0) {
        error = input + ": " + out.message;
        return false;
    }
    image.data.resize(size);
    if (png_image_write_to_memory(&out, image.data.data(), &size, 0, bgra.data(), 0, nullptr) ==
        0) {
        error = input + ": " + out.message;
        return false;
    }
    image.data.resize(size);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        return fail("usage: png2ico OUTPUT.ico INPUT.png...");
    }
    std::vector<IconImage> images;
    for (int i = 2; i < argc; ++i) {
        IconImage image;
        std::string error;
        if (!read_image(argv[i], image, error)) {
            return fail(error);
        }
        images.push_back(std::move(image));
    }

    std::vector<std::uint8_t> out;
    put16(out, 0);  // reserved
    put16(out, 1);  // an icon, not a cursor
    put16(out, static_cast<std::uint32_t>(images.size()));
    auto offset =
        static_cast<std::uint32_t>(DIRECTORY_HEADER_BYTES + DIRECTORY_ENTRY_BYTES * images.size());
    for (const IconImage& image : images) {
        // 256 is written as 0, since the field is one byte.
        const auto side = static_cast<std::uint8_t>(image.size_px % LARGEST_SIZE_PX);
        out.push_back(side);
        out.push_back(side);
        out.push_back(0);  // not a palette image
        out.push_back(0);  // reserved
        put16(out, 1);     // planes
        put16(out, BITS_PER_PIXEL);
        put32(out, static_cast<std::uint32_t>(image.data.size()));
        put32(out, offset);
        offset += static_cast<std::uint32_t>(image.data.size());
    }
    for (const IconImage& image : images) {
        out.insert(out.end(), image.data.begin(), image.data.end());
    }

    std::ofstream file(argv[1], std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(out.data()), static_cast<std::streamsize>(out.size()));
    file.close();
    if (!file) {
        return fail(std::string("cannot write ") + argv[1]);
    }
    return 0;
}
