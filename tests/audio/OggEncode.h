/*
 * Makes a sine tone and turns interleaved float samples into the bytes of an Ogg Vorbis file,
 * entirely in memory. Samples go to the Vorbis analysis in blocks, the resulting packets go into
 * an Ogg stream, and finished pages are appended to the output. The header packets must go in
 * before the audio, and an empty write at the end closes the stream.
 */
#pragma once
// Encodes test sounds as OGG Vorbis with the reference encoder, so the tests need no sound files.
#include <vorbis/vorbisenc.h>

#include <cmath>
#include <cstdlib>
#include <vector>

namespace testsupport {

/// `frames` frames of a sine at `hz` and amplitude 0.5 on every channel, interleaved.
inline std::vector<float> Tone(int frames, int channels, float hz, int rate = 22050) {
    // Widened before multiplying, so a long sound does not overflow `int`.
    std::vector<float> s(static_cast<size_t>(frames) * channels);
    for (int i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c) s[static_cast<size_t>(i) * channels + c] = 0.5f * std::sin(6.2831853f * hz * i / rate);
    return s;
}

/// The bytes of an OGG Vorbis file holding the interleaved samples.
inline std::vector<unsigned char> EncodeOgg(const std::vector<float>& samples, int channels, int rate) {
    std::vector<unsigned char> out;
    vorbis_info vi;
    vorbis_info_init(&vi);
    // 0.4 is the variable bit rate quality. Settings the encoder rejects give an empty result, so
    // callers should check the size.
    if (vorbis_encode_init_vbr(&vi, channels, rate, 0.4f) != 0) return out;
    vorbis_comment vc;
    vorbis_comment_init(&vc);
    vorbis_dsp_state vd;
    vorbis_block vb;
    vorbis_analysis_init(&vd, &vi);
    vorbis_block_init(&vd, &vb);
    ogg_stream_state os;
    ogg_stream_init(&os, 1);
    ogg_page og;
    ogg_packet op;
    auto put = [&] { out.insert(out.end(), og.header, og.header + og.header_len), out.insert(out.end(), og.body, og.body + og.body_len); };
    ogg_packet h, hc, hd;
    // A Vorbis stream starts with these three packets in this order. The flush after them ends the
    // page early, so that audio begins on a fresh one.
    vorbis_analysis_headerout(&vd, &vc, &h, &hc, &hd);
    ogg_stream_packetin(&os, &h);
    ogg_stream_packetin(&os, &hc);
    ogg_stream_packetin(&os, &hd);
    while (ogg_stream_flush(&os, &og)) put();
    const int frames = static_cast<int>(samples.size() / channels);
    for (int at = 0;; at += 1024) {
        int n = std::min(1024, frames - at);
        if (n > 0) {
            float** buf = vorbis_analysis_buffer(&vd, n);
            for (int i = 0; i < n; ++i)
                for (int c = 0; c < channels; ++c) buf[c][i] = samples[static_cast<size_t>(at + i) * channels + c];
        }
        // Writing 0 samples tells the encoder that the stream ends. For 22050 frames the loop
        // writes 21 blocks of 1024, then 546, then 0, and leaves after draining what that last
        // write released.
        vorbis_analysis_wrote(&vd, n > 0 ? n : 0);
        while (vorbis_analysis_blockout(&vd, &vb) == 1) {
            vorbis_analysis(&vb, nullptr);
            vorbis_bitrate_addblock(&vb);
            while (vorbis_bitrate_flushpacket(&vd, &op)) {
                ogg_stream_packetin(&os, &op);
                while (ogg_stream_pageout(&os, &og)) put();
            }
        }
        if (n <= 0) break;
    }
    while (ogg_stream_flush(&os, &og)) put();
    // The block is cleared before the analysis state it was made from, and the `vorbis_info` last
    // because the state refers to it.
    ogg_stream_clear(&os);
    vorbis_block_clear(&vb);
    vorbis_dsp_clear(&vd);
    vorbis_comment_clear(&vc);
    vorbis_info_clear(&vi);
    return out;
}

}  // namespace testsupport
