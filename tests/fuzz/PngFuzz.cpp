// Texture images: PNG decoding with the default size limits.
#include "engine/content/RgbaImage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string why;
    eng::DecodePng({data, size}, why);
    return 0;
}
