#include "engine/audio/AudioClip.h"

#define STB_VORBIS_HEADER_ONLY
#include <stb_vorbis.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>

#include "engine/core/Log.h"
#include "engine/core/StaticReset.h"

namespace eng {

namespace {
std::map<std::string, std::shared_ptr<AudioClip>>& Cache() {
    static std::map<std::string, std::shared_ptr<AudioClip>> c;
    static bool reg = StaticReset::Register([] { c.clear(); });
    (void)reg;
    return c;
}
uint32_t U32(const unsigned char* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t(p[3]) << 24); }
uint16_t U16(const unsigned char* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
}  // namespace

std::shared_ptr<AudioClip> AudioClip::Create(std::string name, int lengthSamples, int channels, int frequency) {
    auto c = std::make_shared<AudioClip>();
    c->name_ = std::move(name);
    c->channels_ = channels > 0 ? channels : 1;
    c->frequency_ = frequency > 0 ? frequency : 44100;
    c->data_.assign(static_cast<size_t>(lengthSamples > 0 ? lengthSamples : 0) * c->channels_, 0.0f);
    return c;
}

std::shared_ptr<AudioClip> AudioClip::Create(std::string name, std::vector<float> samples, int channels, int frequency) {
    auto c = Create(std::move(name), 0, channels, frequency);
    samples.resize(samples.size() - samples.size() % c->channels_);
    c->data_ = std::move(samples);
    return c;
}

bool AudioClip::SetData(const std::vector<float>& samples, int offsetSamples) {
    size_t start = static_cast<size_t>(offsetSamples) * channels_;
    if (offsetSamples < 0 || start + samples.size() > data_.size()) return false;
    std::copy(samples.begin(), samples.end(), data_.begin() + static_cast<std::ptrdiff_t>(start));
    deviceBufferStale = true;
    return true;
}

bool AudioClip::GetData(std::vector<float>& out, int offsetSamples) const {
    size_t start = static_cast<size_t>(offsetSamples) * channels_;
    if (offsetSamples < 0 || start + out.size() > data_.size()) return false;
    std::copy(data_.begin() + static_cast<std::ptrdiff_t>(start), data_.begin() + static_cast<std::ptrdiff_t>(start + out.size()),
              out.begin());
    return true;
}

std::shared_ptr<AudioClip> AudioClip::FromWav(const std::vector<unsigned char>& b, std::string name, std::string* error) {
    auto fail = [&](const char* why) {
        if (error) *error = why;
        return std::shared_ptr<AudioClip>();
    };
    if (b.size() < 12 || std::memcmp(b.data(), "RIFF", 4) != 0 || std::memcmp(b.data() + 8, "WAVE", 4) != 0)
        return fail("not a RIFF/WAVE file");
    int format = 0, channels = 0, rate = 0, bits = 0;
    const unsigned char* data = nullptr;
    size_t dataSize = 0;
    size_t pos = 12;
    while (pos + 8 <= b.size()) {
        uint32_t size = U32(&b[pos + 4]);
        const unsigned char* body = &b[pos + 8];
        size_t avail = b.size() - pos - 8;
        if (std::memcmp(&b[pos], "fmt ", 4) == 0) {
            if (size < 16 || avail < 16) return fail("short fmt chunk");
            format = U16(body);
            channels = U16(body + 2);
            rate = static_cast<int>(U32(body + 4));
            bits = U16(body + 14);
            if (format == 0xFFFE && size >= 26 && avail >= 26) format = U16(body + 24);  // extensible: sub-format
        } else if (std::memcmp(&b[pos], "data", 4) == 0) {
            data = body;
            dataSize = size < avail ? size : avail;  // a truncated file keeps what it has
        }
        pos += 8 + static_cast<size_t>(size) + (size & 1);
    }
    if (!format) return fail("no fmt chunk");
    if (!data) return fail("no data chunk");
    if (channels < 1 || channels > 8 || rate < 1000 || rate > 384000) return fail("bad channel count or sample rate");
    bool pcm = format == 1 && (bits == 8 || bits == 16 || bits == 24 || bits == 32);
    bool flt = format == 3 && bits == 32;
    if (!pcm && !flt) return fail("unsupported sample format");
    size_t bytes = bits / 8;
    size_t count = dataSize / bytes;
    count -= count % channels;
    std::vector<float> out(count);
    for (size_t i = 0; i < count; ++i) {
        const unsigned char* p = data + i * bytes;
        if (flt) {
            float f;
            std::memcpy(&f, p, 4);
            out[i] = f;
        } else if (bits == 8) out[i] = (p[0] - 128) / 128.0f;
        else if (bits == 16) out[i] = static_cast<int16_t>(U16(p)) / 32768.0f;
        else if (bits == 24) out[i] = static_cast<int32_t>((p[0] << 8) | (p[1] << 16) | (uint32_t(p[2]) << 24)) / 2147483648.0f;
        else out[i] = static_cast<int32_t>(U32(p)) / 2147483648.0f;
    }
    return Create(std::move(name), std::move(out), channels, rate);
}

std::shared_ptr<AudioClip> AudioClip::FromOgg(const std::vector<unsigned char>& b, std::string name, std::string* error) {
    int channels = 0, rate = 0;
    short* pcm = nullptr;
    int frames = b.empty() ? -1 : stb_vorbis_decode_memory(b.data(), static_cast<int>(b.size()), &channels, &rate, &pcm);
    if (frames < 0 || channels < 1 || !pcm) {
        if (pcm) std::free(pcm);
        if (error) *error = "not a readable OGG Vorbis file";
        return nullptr;
    }
    std::vector<float> out(static_cast<size_t>(frames) * channels);
    for (size_t i = 0; i < out.size(); ++i) out[i] = pcm[i] / 32768.0f;
    std::free(pcm);
    return Create(std::move(name), std::move(out), channels, rate);
}

std::shared_ptr<AudioClip> AudioClip::Load(const std::string& path, const std::string& resourcePath) {
    auto& cache = Cache();
    if (auto it = cache.find(path); it != cache.end()) return it->second;
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        Log::ErrorF("AudioClip: \"{}\" not found", path);
        cache[path] = nullptr;
        return nullptr;
    }
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string name = path.substr(path.find_last_of('/') + 1);
    name = name.substr(0, name.find_last_of('.'));
    std::string why;
    std::shared_ptr<AudioClip> clip;
    if (bytes.size() >= 4 && std::memcmp(bytes.data(), "OggS", 4) == 0) clip = FromOgg(bytes, name, &why);
    else clip = FromWav(bytes, name, &why);
    if (!clip) Log::ErrorF("AudioClip: \"{}\" could not be read: {}", path, why);
    else clip->path_ = resourcePath.empty() ? path : resourcePath;
    cache[path] = clip;
    return clip;
}

}  // namespace eng
