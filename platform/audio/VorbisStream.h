// An Ogg Vorbis file decoded as it plays, from its bytes in memory: a voice pays for
// the file (a few dozen kB for an effect) and, while it plays, one decoder's state
// (about 150 kB), where the whole clip decoded at the output format costs 176 kB a
// second. Opening parses the headers, so it happens on the main thread; the mixer's
// thread only decodes.
#pragma once

#include <vorbis/vorbisfile.h>

#include <cstdint>
#include <memory>
#include <span>
#include <string>

namespace engine {

class VorbisStream {
  public:
    struct Format {
        int rate = 0;
        int channels = 0;
        long long frames = 0;
    };
    // The format of the file at `path`, from its headers (read from the file, which
    // need not be in memory). Throws engine::Error, naming the file, when it is not a
    // whole Ogg Vorbis stream with sound in it.
    static Format probe(const std::string& path);

    // A decoder at the first frame of `file`, which must outlive it. Throws like probe,
    // naming the file `name`.
    VorbisStream(std::span<const std::uint8_t> file, const std::string& name);
    ~VorbisStream();
    VorbisStream(const VorbisStream&) = delete;
    VorbisStream& operator=(const VorbisStream&) = delete;

    const Format& format() const { return format_; }
    // Back to the first frame.
    void rewind();
    // The next `len` bytes as 16-bit native-order stereo (a mono file on both sides).
    // After the last frame it goes on from the first, to the sample, so a voice that
    // loops hears the file's own seam. A damaged stretch of the file plays as silence
    // of its length, which keeps the voice in step with the mixer.
    void fill(std::uint8_t* out, int len);

    // Where a decoder reads in the file's bytes.
    struct Reader {
        std::span<const std::uint8_t> file;
        std::size_t at = 0;
    };

  private:
    long decode(std::uint8_t* out, long bytes);

    Reader reader_;
    OggVorbis_File file_{};
    Format format_;
    long long total_ = 0;  // output bytes in one round
    long long at_ = 0;     // output bytes of this round given so far
    bool broken_ = false;
};

}  // namespace engine
