#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace coilix {

// A picture in the graphics library's image format: bytes 0-1 width - 1 and
// bytes 2-3 height - 1 (little-endian), then the rows from the top, each
// ceil(width / 4) bytes, four 2-bit pixels a byte with the leftmost in bits 7-6.
using Image = std::vector<std::uint8_t>;
using ImageView = std::span<const std::uint8_t>;

inline constexpr std::size_t IMAGE_HEADER_BYTES = 4;  // the ImageHeader

inline int image_width(ImageView image) {
    return (image[0] | (image[1] << 8)) + 1;
}
inline int image_height(ImageView image) {
    return (image[2] | (image[3] << 8)) + 1;
}
inline int image_row_bytes(int width) {
    return (width + 3) / 4;
}

// Bytes a picture of width x height pixels takes.
inline std::size_t image_bytes(int width, int height) {
    return IMAGE_HEADER_BYTES + static_cast<std::size_t>(height * image_row_bytes(width));
}

inline std::uint8_t image_pixel(ImageView image, int x, int y) {
    const std::size_t at =
        IMAGE_HEADER_BYTES +
        static_cast<std::size_t>(y * image_row_bytes(image_width(image)) + x / 4);
    return static_cast<std::uint8_t>((image[at] >> (6 - 2 * (x % 4))) & 3);
}

}  // namespace coilix
