// PNG decoding for textures: what libpng reads, and what a damaged or hostile file is refused for.
#include <gtest/gtest.h>

#include <png.h>
#include <zlib.h>

#include <cstring>

#include "engine/content/RgbaImage.h"

using namespace eng;

namespace {

// Builds a width × height RGBA picture whose red follows x and green follows y, so swapped axes or
// channels show up in a comparison. At 5 × 3 the largest values are 160 and 80; past x or y = 6
// the byte wraps. Alpha is 200, not 255, so a decoder that dropped it would be caught.
RgbaImage Checker(int w, int h) {
    RgbaImage img{w, h, std::vector<uint8_t>(static_cast<size_t>(w) * h * 4)};
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* p = &img.rgba[(static_cast<size_t>(y) * w + x) * 4];
            p[0] = static_cast<uint8_t>(x * 40);
            p[1] = static_cast<uint8_t>(y * 40);
            p[2] = (x + y) % 2 ? 255 : 0;
            p[3] = 200;
        }
    return img;
}

// A PNG declaring `w` × `h` at `depth` bits, with valid CRCs and no pixel data: 45 bytes.
std::vector<uint8_t> HeaderOnly(uint32_t w, uint32_t h, uint8_t depth, uint8_t colour) {
    std::vector<uint8_t> b{0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R'};
    // Appends the most significant byte first, the order PNG uses: 13 becomes 0, 0, 0, 13.
    auto u32 = [&](uint32_t v) { for (int i = 3; i >= 0; --i) b.push_back(static_cast<uint8_t>(v >> (8 * i))); };
    u32(w);
    u32(h);
    b.insert(b.end(), {depth, colour, 0, 0, 0});
    // A chunk's CRC covers its type and data but not its length. The type starts at 12 (8
    // signature bytes plus 4 of length), and 4 type bytes plus 13 of header data make 17.
    u32(static_cast<uint32_t>(crc32(0, b.data() + 12, 17)));
    for (const char* type : {"IDAT", "IEND"}) {  // empty chunks: no pixel data at all
        u32(0);
        // Taken after the length is written, so the CRC below starts at the chunk type.
        size_t at = b.size();
        b.insert(b.end(), type, type + 4);
        u32(static_cast<uint32_t>(crc32(0, b.data() + at, 4)));
    }
    return b;
}

TEST(PngDecode, ReadsWhatItWritesAnd16BitImages) {
    RgbaImage img = Checker(5, 3);
    std::vector<uint8_t> png;
    ASSERT_TRUE(EncodePng(img, png));
    std::string why;
    auto back = DecodePng(png, why);
    ASSERT_TRUE(back) << why;
    EXPECT_EQ(back->width, 5);
    EXPECT_EQ(back->height, 3);
    EXPECT_EQ(back->rgba, img.rgba);

    // 16 bits per channel (what overflowed the old decoder in its PGM/PPM form).
    png_image w;
    // libpng's simplified API needs its control structure zeroed before the version is set.
    std::memset(&w, 0, sizeof w);
    w.version = PNG_IMAGE_VERSION;
    w.width = 4;
    w.height = 4;
    w.format = PNG_FORMAT_LINEAR_RGB_ALPHA;
    std::vector<uint16_t> wide(4 * 4 * 4, 65535);
    png_alloc_size_t size = 0;
    // Asks only for the size; the write below stores the real byte count back into size, hence the
    // resize after it.
    ASSERT_TRUE(png_image_write_get_memory_size(w, size, 0, wide.data(), 0, nullptr));
    std::vector<uint8_t> png16(size);
    ASSERT_TRUE(png_image_write_to_memory(&w, png16.data(), &size, 0, wide.data(), 0, nullptr));
    png16.resize(size);
    auto deep = DecodePng(png16, why);
    ASSERT_TRUE(deep) << why;
    // Full scale in 16 bits must become full scale in 8, 65535 to 255, whatever gamma is applied
    // on the way.
    EXPECT_EQ(deep->rgba, std::vector<uint8_t>(4 * 4 * 4, 255));
}

TEST(PngDecode, DamagedOrOversizedFilesAreRefusedWithAReason) {
    std::vector<uint8_t> good;
    ASSERT_TRUE(EncodePng(Checker(16, 16), good));
    std::vector<uint8_t> cut(good.begin(), good.begin() + static_cast<long>(good.size() / 2));
    std::vector<uint8_t> flipped = good;
    // The signature and header chunk fill bytes 0 to 32 and the next chunk's length 33 to 36, so
    // byte 40 is the last letter of that chunk's type.
    flipped[40] ^= 0xFF;
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        const char* reason;
    };
    // 30000 × 25000 × 4 is 3,000,000,000 bytes, while 100000 × 1 needs only 400,000, so that one
    // must be refused for its width. The 8 × 8 header is small enough to get past the size check
    // and fails for want of pixels.
    const Case cases[] = {
        {"empty", {}, "not a PNG file"},
        {"a GIF", {'G', 'I', 'F', '8', '9', 'a', 0xff, 0xff, 0xff, 0xff, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, "not a PNG file"},
        {"cut in half", cut, "damaged PNG"},
        {"a damaged byte", flipped, "damaged PNG"},
        {"3 GB declared in 45 bytes", HeaderOnly(30000, 25000, 8, 6), "larger than"},
        {"wider than any texture", HeaderOnly(100000, 1, 8, 6), "larger than"},
        {"a header and no pixels", HeaderOnly(8, 8, 16, 2), "damaged PNG"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string why;
        EXPECT_FALSE(DecodePng(c.bytes, why));
        EXPECT_NE(why.find(c.reason), std::string::npos) << why;
    }
    std::string why;
    EXPECT_FALSE(DecodePng(good, why, ImageLimits{8, 64})) << "limits are the caller's";
}

}  // namespace
