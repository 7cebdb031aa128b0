#pragma once
// Sound data: loaded from WAV (8/16/24/32-bit PCM or 32-bit float) or OGG Vorbis, or made from
// samples in code (the engine-sound synthesiser). Samples are floats, channels interleaved.
#include <memory>
#include <string>
#include <vector>

namespace eng {

class AudioClip {
public:
    /// Longest clip a file may hold, seconds.
    static constexpr int kMaxClipSeconds = 600;
    /// An empty clip of `lengthSamples` frames; fill it with SetData.
    static std::shared_ptr<AudioClip> Create(std::string name, int lengthSamples, int channels, int frequency);
    /// A clip holding the given interleaved samples.
    static std::shared_ptr<AudioClip> Create(std::string name, std::vector<float> samples, int channels, int frequency);
    /// Loads a .wav or .ogg file (by content, not extension) by its resource path under the
    /// content root (paths leading out of it are refused). A missing or malformed file logs one
    /// error line per path and returns null. Loaded clips are cached by path, and `path()` is it.
    static std::shared_ptr<AudioClip> Load(const std::string& path);
    /// Parses WAV bytes; null and a reason on failure.
    static std::shared_ptr<AudioClip> FromWav(const std::vector<unsigned char>& bytes, std::string name, std::string* error = nullptr);
    static std::shared_ptr<AudioClip> FromOgg(const std::vector<unsigned char>& bytes, std::string name, std::string* error = nullptr);

    const std::string& name() const { return name_; }
    int channels() const { return channels_; }
    int frequency() const { return frequency_; }
    /// Frames (samples per channel).
    int samples() const { return channels_ > 0 ? static_cast<int>(data_.size()) / channels_ : 0; }
    /// Seconds.
    float length() const { return frequency_ > 0 ? static_cast<float>(samples()) / frequency_ : 0; }
    const std::vector<float>& data() const { return data_; }
    /// Writes interleaved samples from frame `offsetSamples`; false when it does not fit.
    bool SetData(const std::vector<float>& samples, int offsetSamples);
    bool GetData(std::vector<float>& out, int offsetSamples) const;
    /// The file it came from, empty for generated clips.
    const std::string& path() const { return path_; }

    /// Device buffer, made on first play when a device is open.
    unsigned deviceBuffer = 0;
    bool deviceBufferStale = true;

private:
    std::string name_, path_;
    int channels_ = 1, frequency_ = 44100;
    std::vector<float> data_;
};

}  // namespace eng
