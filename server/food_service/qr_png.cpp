/*
 * Turns a text into a QR symbol with libqrencode and writes that symbol as a complete PNG in
 * memory. The symbol is scaled by whole pixels and centred, drawn into one-bit rows, packed with
 * zlib and wrapped in the three chunks a plain PNG needs. A failing step returns an error and no
 * partial picture.
 */
#include "food_service/qr_png.hpp"

#include <qrencode.h>
#include <zlib.h>

#include <memory>
#include <vector>

namespace quilby::server {
namespace {

constexpr int QUIET_ZONE = 4;

struct FreeCode {
    void operator()(QRcode* code) const { QRcode_free(code); }
};

// Most significant byte first, as PNG asks: 300 goes out as 00 00 01 2C.
void put_u32(std::string& out, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>((v >> shift) & 0xFF);
}

// The length counts the payload alone, while the CRC covers type and payload, so those two are
// joined first.
void put_chunk(std::string& out, std::string_view type, std::string_view payload) {
    put_u32(out, static_cast<uint32_t>(payload.size()));
    std::string body(type);
    body += payload;
    out += body;
    put_u32(out, static_cast<uint32_t>(
                     crc32(0, reinterpret_cast<const Bytef*>(body.data()), body.size())));
}

}  // namespace

Result<std::string> qr_png(std::string_view data, int size) {
    const std::unique_ptr<QRcode, FreeCode> code(
        QRcode_encodeData(static_cast<int>(data.size()),
                          reinterpret_cast<const unsigned char*>(data.data()), 0, QR_ECLEVEL_M));
    if (!code) return fail("QR code could not be made");
    const int modules = code->width + 2 * QUIET_ZONE;
    if (modules > size) return fail("QR code does not fit the picture");
    // A 21-module code in 300 pixels: 29 modules with the quiet zone, scale 10, and 10 pixels left
    // over, 5 of them before the code.
    const int scale = size / modules;
    const int margin = (size - modules * scale) / 2;

    // One-bit grey rows, each after its filter byte (none); a set bit is white.
    const size_t row_bytes = (static_cast<size_t>(size) + 7) / 8;
    // Zero filled, so the filter bytes are already right and the pixels start black.
    std::vector<unsigned char> raw((row_bytes + 1) * static_cast<size_t>(size), 0);
    for (int y = 0; y < size; ++y) {
        unsigned char* row = raw.data() + static_cast<size_t>(y) * (row_bytes + 1) + 1;
        const int my = y < margin ? -1 : (y - margin) / scale - QUIET_ZONE;
        for (int x = 0; x < size; ++x) {
            const int mx = x < margin ? -1 : (x - margin) / scale - QUIET_ZONE;
            const bool dark = mx >= 0 && my >= 0 && mx < code->width && my < code->width &&
                              (code->data[my * code->width + mx] & 1) != 0;
            if (!dark) row[x / 8] |= static_cast<unsigned char>(0x80 >> (x % 8));
        }
    }
    uLongf packed_size = compressBound(raw.size());
    std::vector<unsigned char> packed(packed_size);
    if (compress2(packed.data(), &packed_size, raw.data(), raw.size(), Z_BEST_COMPRESSION) != Z_OK)
        return fail("QR picture could not be compressed");

    std::string png("\x89PNG\r\n\x1a\n", 8);
    std::string header;
    put_u32(header, static_cast<uint32_t>(size));
    put_u32(header, static_cast<uint32_t>(size));
    // The length is given because the zero bytes would otherwise end the text early.
    header +=
        std::string("\x01\x00\x00\x00\x00", 5);  // 1 bit, grey, deflate, no filter, no interlace
    put_chunk(png, "IHDR", header);
    put_chunk(png, "IDAT",
              std::string_view(reinterpret_cast<const char*>(packed.data()), packed_size));
    put_chunk(png, "IEND", "");
    return png;
}

}  // namespace quilby::server
