/*
 * Writes a frame either as raw colour numbers or as a PNG built in memory. For the PNG, the rows
 * are laid out with their filter bytes, packed into a zlib stream, and wrapped with the header and
 * palette in chunks that each carry a length and a checksum. One of two zlib_stream() functions is
 * built: one compresses with zlib, the other stores the bytes unpacked in a stream that readers
 * accept all the same. A failure to pack or write comes back as false from write_screen_file().
 */
#include "platform/display/screen_file.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <optional>
#ifdef COILIX_HAS_ZLIB
#include <zlib.h>
#endif

#include "platform/os/files.h"

namespace coilix {

namespace {

// The CRC-32 that PNG asks for, over bytes from the given offset to the end; the table is made
// once, on the first call.
std::uint32_t chunk_crc(const std::string& bytes, std::size_t from) {
    static const std::array<std::uint32_t, 256> table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t n = 0; n < 256; ++n) {
            std::uint32_t c = n;
            for (int k = 0; k < 8; ++k) {
                c = (c & 1U) != 0 ? 0xEDB88320U ^ (c >> 1) : c >> 1;
            }
            t[n] = c;
        }
        return t;
    }();
    std::uint32_t crc = 0xFFFFFFFFU;
    for (std::size_t i = from; i < bytes.size(); ++i) {
        // The cast matters where char is signed: a byte of 0x80 or more would otherwise be
        // sign-extended before the exclusive or.
        crc = table[(crc ^ static_cast<std::uint8_t>(bytes[i])) & 0xFFU] ^ (crc >> 8);
    }
    return crc ^ 0xFFFFFFFFU;
}

// Highest byte first, as PNG and the zlib checksum need on any machine: 320 becomes 00 00 01 40.
void put_u32(std::string& out, std::uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) {
        out.push_back(static_cast<char>((value >> shift) & 0xFFU));
    }
}

// The length counts the data alone, but the checksum covers the type as well, so its start is
// noted after the length is written. type must have four characters.
void put_chunk(std::string& out, const char* type, const std::string& data) {
    put_u32(out, static_cast<std::uint32_t>(data.size()));
    const std::size_t type_at = out.size();
    out.append(type, 4);
    out += data;
    put_u32(out, chunk_crc(out, type_at));
}

// The picture's rows for the PNG, each after its filter byte 0: the four
// colours repeat in runs that deflate finds without a filter's help.
std::string png_rows(const FrameBuffer& frame) {
    std::string raw;
    raw.reserve(static_cast<std::size_t>((FrameBuffer::width + 1) * FrameBuffer::height));
    for (int y = 0; y < FrameBuffer::height; ++y) {
        raw.push_back(0);
        for (int x = 0; x < FrameBuffer::width; ++x) {
            raw.push_back(static_cast<char>(frame.at(x, y)));
        }
    }
    return raw;
}

#ifdef COILIX_HAS_ZLIB
std::optional<std::string> zlib_stream(const std::string& raw) {
    // Room for the worst case; compress2() then sets size to the bytes really used, and the string
    // is cut to that.
    uLongf size = compressBound(static_cast<uLong>(raw.size()));
    std::string packed(size, '\0');
    if (compress2(reinterpret_cast<Bytef*>(packed.data()), &size,
                  reinterpret_cast<const Bytef*>(raw.data()), static_cast<uLong>(raw.size()),
                  Z_BEST_COMPRESSION) != Z_OK) {
        return std::nullopt;
    }
    packed.resize(size);
    return packed;
}
#else
// The browser's build has no zlib; it writes no picture files either (its
// shots are read from the page), so stored blocks do there.
std::optional<std::string> zlib_stream(const std::string& raw) {
    std::string zlib{0x78, 0x01};
    // A stored block's length field has 16 bits. The picture's 321 * 200 = 64,200 bytes fit in one
    // block.
    constexpr std::size_t MAX_STORED = 65535;
    for (std::size_t at = 0; at < raw.size(); at += MAX_STORED) {
        const std::size_t length = std::min(MAX_STORED, raw.size() - at);
        const bool last = at + length == raw.size();
        zlib.push_back(last ? 1 : 0);
        zlib.push_back(static_cast<char>(length & 0xFFU));
        zlib.push_back(static_cast<char>(length >> 8));
        // The length again with its bits inverted, which a reader checks against the first.
        zlib.push_back(static_cast<char>(~length & 0xFFU));
        zlib.push_back(static_cast<char>((~length >> 8) & 0xFFU));
        zlib.append(raw, at, length);
    }
    // Adler-32, taken over the unpacked bytes; a starts at 1, and both sums stay below 65521.
    std::uint32_t a = 1;
    std::uint32_t b = 0;
    for (const char c : raw) {
        a = (a + static_cast<std::uint8_t>(c)) % 65521U;
        b = (b + a) % 65521U;
    }
    put_u32(zlib, (b << 16) | a);
    return zlib;
}
#endif

// The PNG file's bytes: 8 bits a pixel, so that every byte of a row is one
// colour number, as a reader of the file expects.
std::optional<std::string> encode_png(const FrameBuffer& frame) {
    const std::optional<std::string> pixels = zlib_stream(png_rows(frame));
    if (!pixels) {
        return std::nullopt;
    }
    std::string png("\x89PNG\r\n\x1a\n", 8);

    std::string header;
    put_u32(header, FrameBuffer::width);
    put_u32(header, FrameBuffer::height);
    header += std::string{8, 3, 0, 0, 0};  // 8 bits an index, palette colour, no interlace
    put_chunk(png, "IHDR", header);

    std::string palette;
    for (const Rgb& rgb : PALETTE) {
        palette += {static_cast<char>(rgb.r), static_cast<char>(rgb.g), static_cast<char>(rgb.b)};
    }
    // The palette must come before the pixel data, and IEND must be last.
    put_chunk(png, "PLTE", palette);
    put_chunk(png, "IDAT", *pixels);
    put_chunk(png, "IEND", {});
    return png;
}

}  // namespace

bool write_screen_file(const std::string& path, const FrameBuffer& frame) {
    std::FILE* out = open_file(path, "wb");
    if (out == nullptr) {
        return false;
    }
    bool written = false;
    // The length test keeps the subtraction from wrapping on a short path. The match is
    // case-sensitive, so ".PNG" gets raw bytes.
    if (path.size() >= 4 && path.compare(path.size() - 4, 4, ".png") == 0) {
        const std::optional<std::string> png = encode_png(frame);
        written = png && std::fwrite(png->data(), 1, png->size(), out) == png->size();
    } else {
        written =
            std::fwrite(frame.pixels.data(), 1, frame.pixels.size(), out) == frame.pixels.size();
    }
    // Closed first, so the file is closed even after a failed write; fclose() also reports
    // buffered bytes that could not be written.
    return std::fclose(out) == 0 && written;
}

}  // namespace coilix
