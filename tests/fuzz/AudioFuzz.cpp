// Sound files: the first byte picks the decoder, so one corpus grows both WAV and OGG inputs.
#include <vector>

#include "engine/audio/AudioClip.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<unsigned char> bytes(data, data + size);
    std::string why;
    if (size >= 4 && bytes[0] == 'O') eng::AudioClip::FromOgg(bytes, "fuzz", &why);
    else eng::AudioClip::FromWav(bytes, "fuzz", &why);
    return 0;
}
