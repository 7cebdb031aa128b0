/*
 * Converts between PNG data and plain RGBA pixels in memory, and writes images to PNG files.
 * Decoding reads the header first and checks the size against the caller's limits before it
 * allocates pixels. Encoding measures the output first and then writes it, and WritePng saves that
 * result.
 */
#include "engine/content/RgbaImage.h"

#include <png.h>

#include <cstring>
#include <fmt/format.h>
#include <fstream>

namespace eng {

std::optional<RgbaImage> DecodePng(std::span<const uint8_t> bytes, std::string& why, ImageLimits limits) {
    // The simplified API keeps libpng's error jumps inside libpng and reports through `message`.
    png_image img;
    // libpng expects a cleared struct with only the version set before reading starts.
    std::memset(&img, 0, sizeof img);
    img.version = PNG_IMAGE_VERSION;
    // The signature test reads 8 bytes, so shorter input must be turned away first.
    if (bytes.size() < 8 || png_sig_cmp(bytes.data(), 0, 8) != 0) {
        why = "not a PNG file";
        return std::nullopt;
    }
    if (!png_image_begin_read_from_memory(&img, bytes.data(), bytes.size())) {
        why = fmt::format("damaged PNG: {}", img.message);
        png_image_free(&img);
        return std::nullopt;
    }
    // The product is taken in size_t so that it does not wrap at 32 bits.
    if (img.width == 0 || img.height == 0 || img.width > static_cast<png_uint_32>(limits.maxEdge) ||
        img.height > static_cast<png_uint_32>(limits.maxEdge) ||
        static_cast<size_t>(img.width) * img.height > limits.maxPixels) {
        why = fmt::format("a {} × {} image is larger than the {} × {} ({} pixels) allowed", img.width, img.height,
                          limits.maxEdge, limits.maxEdge, limits.maxPixels);
        png_image_free(&img);
        return std::nullopt;
    }
    // Makes libpng convert any colour type to four 8-bit channels. It must be set before the size
    // is computed: 2 × 3 pixels need 24 bytes.
    img.format = PNG_FORMAT_RGBA;
    RgbaImage out;
    out.width = static_cast<int>(img.width);
    out.height = static_cast<int>(img.height);
    out.rgba.resize(PNG_IMAGE_SIZE(img));
    if (!png_image_finish_read(&img, nullptr, out.rgba.data(), 0, nullptr)) {
        why = fmt::format("damaged PNG: {}", img.message);
        png_image_free(&img);
        return std::nullopt;
    }
    png_image_free(&img);
    return out;
}

// Pixels beyond width × height × 4 bytes are ignored, and fewer make it fail.
bool EncodePng(const RgbaImage& image, std::vector<uint8_t>& png) {
    if (image.width <= 0 || image.height <= 0 ||
        image.rgba.size() < static_cast<size_t>(image.width) * image.height * 4)
        return false;
    png_image img;
    std::memset(&img, 0, sizeof img);
    img.version = PNG_IMAGE_VERSION;
    img.width = static_cast<png_uint_32>(image.width);
    img.height = static_cast<png_uint_32>(image.height);
    img.format = PNG_FORMAT_RGBA;
    png_alloc_size_t size = 0;
    if (!png_image_write_get_memory_size(img, size, 0, image.rgba.data(), 0, nullptr)) return false;
    png.resize(size);
    // On entry size is the room available, on return the bytes written, so the buffer is trimmed
    // to it.
    if (!png_image_write_to_memory(&img, png.data(), &size, 0, image.rgba.data(), 0, nullptr)) return false;
    png.resize(size);
    return true;
}

bool WritePng(const std::string& path, const RgbaImage& image) {
    std::vector<uint8_t> png;
    // Encoding comes before opening, so a bad image does not truncate an existing file.
    if (!EncodePng(image, png)) return false;
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    // A failed open also ends up here as false, since the stream stays in its failed state.
    return static_cast<bool>(out);
}

}  // namespace eng
