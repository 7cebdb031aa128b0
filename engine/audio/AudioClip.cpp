/*
 * Turns WAV or OGG Vorbis bytes into interleaved float samples and keeps the loaded clips in a
 * cache by path. Load resolves the path, reads the whole file and picks a decoder from its first
 * four bytes; both decoders check the format, convert to floats and finish in the sample-taking
 * Create, which makes the frame count whole. Failures travel back as a null clip plus a reason,
 * which Load logs.
 */
#include "engine/audio/AudioClip.h"

#include <vorbis/vorbisfile.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fmt/format.h>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>

#include "engine/content/Resources.h"
#include "engine/core/Log.h"
#include "engine/core/StaticReset.h"

namespace eng {

namespace {
std::map<std::string, std::shared_ptr<AudioClip>>& Cache() {
    static std::map<std::string, std::shared_ptr<AudioClip>> c;
    // The static initialiser registers the clearing callback once, on the first call, however
    // often the cache is fetched.
    static bool reg = StaticReset::Register([] { c.clear(); });
    (void)reg;
    return c;
}
// Builds the value byte by byte, so it is little-endian on any host and needs no alignment. The
// top byte is widened to unsigned first because shifting it as an int could reach the sign bit.
uint32_t U32(const unsigned char* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t(p[3]) << 24); }
uint16_t U16(const unsigned char* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
}  // namespace

std::shared_ptr<AudioClip> AudioClip::Create(std::string name, int lengthSamples, int channels, int frequency) {
    auto c = std::make_shared<AudioClip>();
    c->name_ = std::move(name);
    c->channels_ = channels > 0 ? channels : 1;
    c->frequency_ = frequency > 0 ? frequency : 44100;
    // A negative length counts as zero. Widening before the multiplication keeps it out of int
    // arithmetic.
    c->data_.assign(static_cast<size_t>(lengthSamples > 0 ? lengthSamples : 0) * c->channels_, 0.0f);
    return c;
}

std::shared_ptr<AudioClip> AudioClip::Create(std::string name, std::vector<float> samples, int channels, int frequency) {
    auto c = Create(std::move(name), 0, channels, frequency);
    // Drops a trailing partial frame: 7 samples in stereo become 6. The divisor is the clip's own
    // channel count, already forced to at least 1 by the other Create, so a zero argument cannot
    // divide by zero.
    samples.resize(samples.size() - samples.size() % c->channels_);
    c->data_ = std::move(samples);
    return c;
}

bool AudioClip::SetData(const std::vector<float>& samples, int offsetSamples) {
    size_t start = static_cast<size_t>(offsetSamples) * channels_;
    // The write is all or nothing. Offsets count frames but sizes count samples: a stereo clip of
    // 100 frames holds 200 samples, so offset 90 starts at 180 and accepts at most 20.
    if (offsetSamples < 0 || start + samples.size() > data_.size()) return false;
    std::copy(samples.begin(), samples.end(), data_.begin() + static_cast<std::ptrdiff_t>(start));
    deviceBufferStale = true;
    return true;
}

bool AudioClip::GetData(std::vector<float>& out, int offsetSamples) const {
    size_t start = static_cast<size_t>(offsetSamples) * channels_;
    // The size of out is the request, so the caller must size it beforehand; on failure it is left
    // untouched.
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
    // Walks the chunks, each an 8-byte header and a body. Decoding waits until the walk ends, so
    // fmt and data may come in either order, unknown chunks are skipped, and a repeated chunk
    // replaces the earlier one.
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
        // Chunk bodies are padded to an even length, so a size of 5 advances 8 + 5 + 1 = 14 bytes.
        // Without the pad byte the next header would be read one byte early.
        pos += 8 + static_cast<size_t>(size) + (size & 1);
    }
    if (!format) return fail("no fmt chunk");
    if (!data) return fail("no data chunk");
    if (channels < 1 || channels > 8 || rate < 1000 || rate > 384000) return fail("bad channel count or sample rate");
    // Format 1 is integer PCM and 3 is IEEE float; an extensible header has been reduced to one of
    // these codes by now.
    bool pcm = format == 1 && (bits == 8 || bits == 16 || bits == 24 || bits == 32);
    bool flt = format == 3 && bits == 32;
    if (!pcm && !flt) return fail("unsupported sample format");
    size_t bytes = bits / 8;
    // Rounds down to whole samples, then whole frames: 11 bytes of 16-bit stereo give 5 samples,
    // then 4.
    size_t count = dataSize / bytes;
    count -= count % channels;
    std::vector<float> out(count);
    for (size_t i = 0; i < count; ++i) {
        const unsigned char* p = data + i * bytes;
        // Scales integers to the range -1 up to just under 1. 8-bit WAV is unsigned around 128, so
        // 0 gives -1 and 128 gives 0. 24-bit values go into the top three bytes, which puts their
        // sign bit at bit 31 and lets them share the 32-bit divisor.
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

namespace {
// libvorbisfile reads the clip from memory through these.
struct OggSource {
    // Borrowed, so the vector must outlive the decoder. pos never exceeds its size, which
    // OggRead's subtraction depends on.
    const std::vector<unsigned char>* bytes;
    size_t pos = 0;
};
// Follows fread: it copies what is left and returns whole items, with 0 at the end.
size_t OggRead(void* out, size_t size, size_t count, void* src) {
    auto* s = static_cast<OggSource*>(src);
    size_t want = size * count, left = s->bytes->size() - s->pos;
    size_t n = want < left ? want : left;
    std::memcpy(out, s->bytes->data() + s->pos, n);
    s->pos += n;
    return size ? n / size : 0;
}
int OggSeek(void* src, ogg_int64_t offset, int whence) {
    auto* s = static_cast<OggSource*>(src);
    long long base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? static_cast<long long>(s->pos)
                                                                : static_cast<long long>(s->bytes->size());
    long long to = base + offset;
    // The end itself is a valid position; a rejected seek leaves pos unchanged.
    if (to < 0 || to > static_cast<long long>(s->bytes->size())) return -1;
    s->pos = static_cast<size_t>(to);
    return 0;
}
long OggTell(void* src) { return static_cast<long>(static_cast<OggSource*>(src)->pos); }
}  // namespace

std::shared_ptr<AudioClip> AudioClip::FromOgg(const std::vector<unsigned char>& b, std::string name, std::string* error) {
    auto fail = [&](std::string why) {
        if (error) *error = std::move(why);
        return std::shared_ptr<AudioClip>();
    };
    if (b.size() < 4 || std::memcmp(b.data(), "OggS", 4) != 0) return fail("not an OGG file");
    OggSource src{&b};
    OggVorbis_File vf;
    // No close callback, since the bytes belong to the caller.
    ov_callbacks io{OggRead, OggSeek, nullptr, OggTell};
    if (ov_open_callbacks(&src, &vf, nullptr, 0, io) != 0) return fail("not a readable OGG Vorbis file");
    // Created only after a successful open, so each later return releases the decoder state. It is
    // also destroyed before src, which the decoder still points to.
    std::unique_ptr<OggVorbis_File, int (*)(OggVorbis_File*)> close(&vf, ov_clear);
    vorbis_info* vi = ov_info(&vf, -1);
    if (!vi || vi->channels < 1 || vi->channels > 8 || vi->rate < 1000 || vi->rate > 384000)
        return fail("bad channel count or sample rate");
    const int channels = vi->channels;
    const long rate = vi->rate;
    // A few bytes of hostile stream can claim hours of sound; a clip is at most ten minutes.
    const size_t maxFrames = static_cast<size_t>(rate) * kMaxClipSeconds;
    std::vector<float> out;
    int holes = 0;
    for (;;) {
        float** pcm = nullptr;
        int link = 0;
        // Returns frames per channel, 0 at the end, or a negative code.
        long n = ov_read_float(&vf, &pcm, 4096, &link);
        if (n == 0) break;
        // A hole is an interruption in the data that decoding can continue past; 64 are tolerated
        // and the 65th fails.
        if (n == OV_HOLE) {
            if (++holes > 64) return fail("too many gaps in the stream");
            continue;
        }
        if (n < 0) return fail("damaged OGG Vorbis stream");
        vorbis_info* li = ov_info(&vf, link);
        // An OGG file may chain streams with their own formats, but a clip has a single channel
        // count and rate.
        if (!li || li->channels != channels || li->rate != rate) return fail("chained streams of different formats");
        // Checked before appending, so memory stays bounded. At 44100 Hz the limit is 26,460,000
        // frames.
        if (out.size() / channels + static_cast<size_t>(n) > maxFrames)
            return fail(fmt::format("longer than {} s", kMaxClipSeconds));
        // Vorbis delivers one array per channel; this interleaves them.
        for (long i = 0; i < n; ++i)
            for (int c = 0; c < channels; ++c) out.push_back(pcm[c][i]);
    }
    if (out.empty()) return fail("no sound in the OGG Vorbis file");
    return Create(std::move(name), std::move(out), channels, static_cast<int>(rate));
}

std::shared_ptr<AudioClip> AudioClip::Load(const std::string& path) {
    auto& cache = Cache();
    // A cached null also returns here, so a failed path is neither retried nor logged again while
    // its entry remains.
    if (auto it = cache.find(path); it != cache.end()) return it->second;
    // A resource path under the content root, like every other content file.
    std::string why;
    auto file = Resources::Resolve(path, why);
    if (!file) {
        if (why == "nothing") Log::ErrorF("AudioClip: \"{}\" not found", path);
        else Log::ErrorF("AudioClip: \"{}\" refused: {}", path, why);
        cache[path] = nullptr;
        return nullptr;
    }
    std::ifstream in(*file, std::ios::binary);
    if (!in) {
        Log::ErrorF("AudioClip: \"{}\" cannot be read", path);
        cache[path] = nullptr;
        return nullptr;
    }
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // "sfx/horn.wav" becomes "horn". Without a slash, npos + 1 wraps to 0 and the whole path is
    // kept; without a dot nothing is cut.
    std::string name = path.substr(path.find_last_of('/') + 1);
    name = name.substr(0, name.find_last_of('.'));
    std::shared_ptr<AudioClip> clip;
    // Anything lacking the OGG signature goes to FromWav, whose header check rejects other
    // formats.
    if (bytes.size() >= 4 && std::memcmp(bytes.data(), "OggS", 4) == 0) clip = FromOgg(bytes, name, &why);
    else clip = FromWav(bytes, name, &why);
    if (!clip) Log::ErrorF("AudioClip: \"{}\" could not be read: {}", path, why);
    else clip->path_ = path;
    cache[path] = clip;
    return clip;
}

}  // namespace eng
