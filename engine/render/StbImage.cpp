// The stb implementations live here, static so that another part of the engine may compile its own.
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#include <stb_image.h>
#include <stb_image_write.h>
#pragma GCC diagnostic pop

#include "engine/render/StbImage.h"

namespace eng::render {

// Has stb expand every image to four channels, whatever the file holds, and copies the result into
// rgba, which stays untouched on failure. The size limit keeps the length within an int.
bool DecodeImage(const std::vector<uint8_t>& bytes, int& w, int& h, std::vector<uint8_t>& rgba) {
    if (bytes.empty() || bytes.size() > 0x7fffffff) return false;
    int n = 0;
    unsigned char* p = stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &w, &h, &n, 4);
    if (!p) return false;
    // Widened to size_t first, so the product is not computed in int.
    rgba.assign(p, p + static_cast<size_t>(w) * h * 4);
    stbi_image_free(p);
    return true;
}

bool WritePng(const std::string& path, int w, int h, const std::vector<uint8_t>& rgba) {
    // A larger buffer is accepted; only the first w * h * 4 bytes are written.
    if (w <= 0 || h <= 0 || rgba.size() < static_cast<size_t>(w) * h * 4) return false;
    return stbi_write_png(path.c_str(), w, h, 4, rgba.data(), w * 4) != 0;
}

}  // namespace eng::render
