#pragma once
// Images as the engine reads and writes them: PNG through libpng, 8-bit RGBA in memory.
//
// Textures come from content files or downloads that may be damaged or hostile, so decoding
// checks the declared size before it allocates anything and refuses whatever libpng refuses.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace eng {

/// A decoded image: `width` × `height` pixels of 8-bit RGBA, rows top to bottom.
struct RgbaImage {
    int width = 0;              ///< pixels, 1..limits' maxEdge
    int height = 0;             ///< pixels, 1..limits' maxEdge
    std::vector<uint8_t> rgba;  ///< width * height * 4 bytes
};

/// What a decode accepts; a file declaring more is refused before any pixel memory is taken.
struct ImageLimits {
    int maxEdge = 8192;                    ///< largest width or height, pixels
    size_t maxPixels = size_t(4096) * 4096;  ///< largest width × height
};

/// Decodes a PNG (any bit depth, palette, grey or colour, with or without alpha) to RGBA8.
/// Nothing, with `why` saying what was wrong, when the bytes are not a whole PNG within `limits`.
std::optional<RgbaImage> DecodePng(std::span<const uint8_t> bytes, std::string& why, ImageLimits limits = {});

/// Encodes RGBA8 (rows top to bottom) as PNG; false when the image is empty or smaller than its size says.
bool EncodePng(const RgbaImage& image, std::vector<uint8_t>& png);
/// Writes `image` as a PNG file; false when it cannot be encoded or written.
bool WritePng(const std::string& path, const RgbaImage& image);

}  // namespace eng
