// Encodes one of the synthesiser's 16-bit PCM WAV files to Ogg Vorbis at build time,
// so the game ships compressed music and longer effects. The stream's serial number
// is fixed, so the same clip gives the same file on every build.
//   fz_oggenc INPUT.wav OUTPUT.ogg [QUALITY]
#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Reads a 16-bit PCM WAV file whole into memory and writes it out again as a variable bitrate Ogg
// Vorbis stream. Control runs in one line: main takes the arguments, readWav walks the RIFF chunks
// and fills a Pcm, and encode feeds those samples to libvorbis piece by piece. libogg gathers the
// encoder's packets into pages, and the pages go to the output file. Bad input is thrown as an
// exception, which main turns into an exit code.
struct Pcm {
    int channels = 0;
    long rate = 0;
    std::vector<int16_t> samples;  // interleaved
};

// Reads n little-endian bytes, starting with the highest: 44 ac 00 00 gives 0xac44, or 44100. The
// caller must know that at + n lies inside the buffer.
uint32_t le(const std::vector<uint8_t>& b, size_t at, int n) {
    uint32_t v = 0;
    for (int i = n - 1; i >= 0; --i) v = v << 8 | b[at + static_cast<size_t>(i)];
    return v;
}

Pcm readWav(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::vector<uint8_t> b((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    if (b.size() < 12 || std::memcmp(b.data(), "RIFF", 4) != 0 || std::memcmp(b.data() + 8, "WAVE", 4) != 0)
        throw std::runtime_error(path + " is not a RIFF WAVE file");
    Pcm pcm;
    int bits = 0;
    // A chunk starts with 8 bytes of id and length. With a 16-byte fmt chunk first, its body
    // starts at 20, the next chunk at 36 and that chunk's body at 44.
    for (size_t at = 12; at + 8 <= b.size();) {
        const std::string id(reinterpret_cast<const char*>(b.data() + at), 4);
        const size_t len = le(b, at + 4, 4), body = at + 8;
        if (body + len > b.size()) throw std::runtime_error(path + ": chunk " + id + " runs past the end");
        if (id == "fmt ") {
            if (le(b, body, 2) != 1) throw std::runtime_error(path + " is not PCM");
            pcm.channels = static_cast<int>(le(b, body + 2, 2));
            pcm.rate = static_cast<long>(le(b, body + 4, 4));
            bits = static_cast<int>(le(b, body + 14, 2));
        } else if (id == "data") {
            // bits stays 0 until a fmt chunk is read, so this also rejects samples that come
            // before their format.
            if (bits != 16 || pcm.channels < 1 || pcm.channels > 2)
                throw std::runtime_error(path + ": data before a 16-bit mono or stereo format");
            pcm.samples.resize(len / 2);
            for (size_t i = 0; i < pcm.samples.size(); ++i)
                pcm.samples[i] = static_cast<int16_t>(le(b, body + 2 * i, 2));
            return pcm;
        }
        // RIFF pads an odd chunk to an even length without counting the pad byte: a 5-byte chunk
        // at 36 puts the next one at 50.
        at = body + len + (len & 1);
    }
    throw std::runtime_error(path + " has no data chunk");
}

void encode(const Pcm& pcm, const std::string& path, float quality) {
    std::ofstream out(path, std::ios::binary);
    if (!out) throw std::runtime_error("cannot write " + path);
    vorbis_info vi;
    vorbis_info_init(&vi);
    if (vorbis_encode_init_vbr(&vi, pcm.channels, pcm.rate, quality) != 0)
        throw std::runtime_error("the encoder refuses this format");
    vorbis_comment vc;
    vorbis_comment_init(&vc);
    vorbis_dsp_state vd;
    vorbis_analysis_init(&vd, &vi);
    vorbis_block vb;
    vorbis_block_init(&vd, &vb);
    ogg_stream_state os;
    ogg_stream_init(&os, 1);
    ogg_page og;
    ogg_packet op;
    auto writePage = [&] {
        out.write(reinterpret_cast<const char*>(og.header), og.header_len);
        out.write(reinterpret_cast<const char*>(og.body), og.body_len);
    };
    ogg_packet header, comments, codebooks;
    vorbis_analysis_headerout(&vd, &vc, &header, &comments, &codebooks);
    // The three headers must come first and in this order. Flushing them makes the first audio
    // packet start on a fresh page, as Vorbis in Ogg requires.
    ogg_stream_packetin(&os, &header);
    ogg_stream_packetin(&os, &comments);
    ogg_stream_packetin(&os, &codebooks);
    while (ogg_stream_flush(&os, &og) != 0) writePage();

    const size_t frames = pcm.samples.size() / static_cast<size_t>(pcm.channels);
    constexpr size_t kChunk = 4096;
    bool eos = false;
    size_t done = 0;
    while (!eos) {
        // 10000 frames go in as 4096, 4096 and 1808, then n is 0 and that pass ends the stream. An
        // empty clip goes straight to the last pass.
        const size_t n = std::min(kChunk, frames - done);
        const bool last = n == 0;
        if (last) {
            vorbis_analysis_wrote(&vd, 0);  // the end of the stream
        } else {
            float** buffer = vorbis_analysis_buffer(&vd, static_cast<int>(n));
            for (size_t i = 0; i < n; ++i)
                for (int c = 0; c < pcm.channels; ++c)
                    buffer[c][i] =
                        static_cast<float>(
                            pcm.samples[(done + i) * static_cast<size_t>(pcm.channels) + static_cast<size_t>(c)]) /
                        32768.0f;
            vorbis_analysis_wrote(&vd, static_cast<int>(n));
            done += n;
        }
        while (vorbis_analysis_blockout(&vd, &vb) == 1) {
            vorbis_analysis(&vb, nullptr);
            vorbis_bitrate_addblock(&vb);
            while (vorbis_bitrate_flushpacket(&vd, &op) != 0) {
                ogg_stream_packetin(&os, &op);
                while (!eos && ogg_stream_pageout(&os, &og) != 0) {
                    writePage();
                    if (ogg_page_eos(&og)) eos = true;
                }
            }
        }
        // ogg_stream_pageout waits until enough data has gathered for a page, so what is left at
        // the end is flushed here.
        if (last && !eos) {
            while (ogg_stream_flush(&os, &og) != 0) writePage();
            break;
        }
    }
    // The block goes before the DSP state it was made from, and vorbis_info goes last because the
    // DSP state refers to it.
    ogg_stream_clear(&os);
    vorbis_block_clear(&vb);
    vorbis_dsp_clear(&vd);
    vorbis_comment_clear(&vc);
    vorbis_info_clear(&vi);
    if (!out) throw std::runtime_error("cannot write " + path);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3 && argc != 4) {
        std::fprintf(stderr, "usage: fz_oggenc INPUT.wav OUTPUT.ogg [QUALITY]\n");
        return 2;
    }
    try {
        const float quality = argc == 4 ? std::strtof(argv[3], nullptr) : 0.3f;
        // readWav finishes before encode opens the output, so a bad input leaves an existing
        // output file as it was.
        encode(readWav(argv[1]), argv[2], quality);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "fz_oggenc: %s\n", e.what());
        return 1;
    }
    return 0;
}
