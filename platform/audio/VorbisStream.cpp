/*
 * Decodes an Ogg Vorbis file held in memory into 16-bit stereo, round after round. The constructor
 * opens the decoder through callbacks that read from a Reader, then rewinds. Each fill takes from
 * decode at most what is left of the round, counted in bytes by at_ against total_, and rewinds
 * when the round is used up.
 */
#include "platform/audio/VorbisStream.h"

#include <SDL_endian.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/base/Error.h"

namespace engine {

namespace {

using Reader = VorbisStream::Reader;

std::size_t readBytes(void* to, std::size_t size, std::size_t count, void* source) {
    auto& r = *static_cast<Reader*>(source);
    if (size == 0) return 0;
    // Whole items only, as fread counts them: with size 4 and 10 bytes left, at most 2 items are
    // copied.
    const std::size_t n = std::min(size * count, r.file.size() - r.at) / size;
    std::memcpy(to, r.file.data() + r.at, n * size);
    r.at += n * size;
    return n;
}

int seekTo(void* source, ogg_int64_t offset, int whence) {
    auto& r = *static_cast<Reader*>(source);
    const auto size = static_cast<ogg_int64_t>(r.file.size());
    const ogg_int64_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? static_cast<ogg_int64_t>(r.at) : size;
    const ogg_int64_t to = base + offset;
    // The end itself is a valid place, as the decoder seeks there to learn the length.
    if (to < 0 || to > size) return -1;
    r.at = static_cast<std::size_t>(to);
    return 0;
}

long tellAt(void* source) { return static_cast<long>(static_cast<Reader*>(source)->at); }

const ov_callbacks kFromMemory{readBytes, seekTo, nullptr, tellAt};

std::string openError(int code) {
    switch (code) {
        case OV_ENOTVORBIS:
            return "not an Ogg Vorbis stream";
        case OV_EBADHEADER:
            return "a damaged Vorbis header";
        case OV_EVERSION:
            return "an unknown Vorbis version";
        case OV_EREAD:
            return "cut short";
        default:
            return "unreadable Ogg Vorbis (" + std::to_string(code) + ")";
    }
}

// The format of the stream `vf` opened with `code`; throws with `name`.
VorbisStream::Format opened(int code, OggVorbis_File& vf, const std::string& name) {
    if (code != 0) throw Error("cannot decode sound " + name + ": " + openError(code));
    const vorbis_info* info = ov_info(&vf, -1);
    const ogg_int64_t frames = ov_pcm_total(&vf, -1);
    if (!info || frames <= 0) {
        // The open succeeded, so the decoder is cleared before the throw; a throwing constructor
        // runs no destructor to do it.
        ov_clear(&vf);
        throw Error("cannot decode sound " + name + ": it holds no sound");
    }
    return {static_cast<int>(info->rate), info->channels, frames};
}

constexpr int kBigEndian = SDL_BYTEORDER == SDL_BIG_ENDIAN ? 1 : 0;
constexpr int kStereoFrame = 4;

}  // namespace

VorbisStream::Format VorbisStream::probe(const std::string& path) {
    OggVorbis_File vf{};
    const Format f = opened(ov_fopen(path.c_str(), &vf), vf, path);
    ov_clear(&vf);
    return f;
}

VorbisStream::VorbisStream(std::span<const std::uint8_t> file, const std::string& name) : reader_{file} {
    format_ = opened(ov_open_callbacks(&reader_, &file_, nullptr, 0, kFromMemory), file_, name);
    total_ = format_.frames * kStereoFrame;
    // Seeking readies the decoder, so the mixer's first call only decodes.
    rewind();
}

VorbisStream::~VorbisStream() { ov_clear(&file_); }

void VorbisStream::rewind() {
    at_ = 0;
    // After a failed seek fill writes silence until the next rewind tries again.
    broken_ = ov_pcm_seek(&file_, 0) != 0;
}

long VorbisStream::decode(std::uint8_t* out, long bytes) {
    int section = 0;
    if (format_.channels == 2)
        return ov_read(&file_, reinterpret_cast<char*>(out), static_cast<int>(bytes), kBigEndian, 2, 1, &section);
    // Mono: decoded into the second half of the span, then spread over both sides
    // from the front, which never overtakes what it reads.
    const long half = bytes / 2 & ~1L;
    // With bytes at 4096, half is 2048: sample i is read at 2048 + 2i and written at 4i, so the
    // last one, 1023, is read at 4094 and written from 4092.
    std::uint8_t* mono = out + (bytes - half);
    const long got = ov_read(&file_, reinterpret_cast<char*>(mono), static_cast<int>(half), kBigEndian, 2, 1, &section);
    if (got <= 0) return got;
    std::int16_t sample = 0;
    for (long i = 0; i < got / 2; ++i) {
        std::memcpy(&sample, mono + i * 2, 2);
        std::memcpy(out + i * 4, &sample, 2);
        std::memcpy(out + i * 4 + 2, &sample, 2);
    }
    return got * 2;
}

void VorbisStream::fill(std::uint8_t* out, int len) {
    long left = len;
    int holes = 0;
    while (left > 0) {
        if (at_ >= total_) rewind();
        // Whole frames, within the round: asked for 4096 bytes with 1000 left, it decodes at most
        // 1000 before the rewind.
        const long want = static_cast<long>(std::min<long long>(left, total_ - at_)) & ~3L;
        // Less than one frame of the buffer remains; without this return the loop would repeat
        // steps of zero bytes.
        if (want == 0) {
            std::memset(out, 0, static_cast<std::size_t>(left));
            return;
        }
        long got = broken_ ? 0 : decode(out, want);
        // Seven holes a call are skipped; from the eighth on, silence fills in, so the loop ends.
        if (got == OV_HOLE && ++holes < 8) continue;  // a lost page; the next one follows
        if (got <= 0) {
            // Damaged, or shorter than its headers said: silence to the end of the round.
            got = want;
            std::memset(out, 0, static_cast<std::size_t>(got));
        }
        // Silence counts as progress too, so a damaged clip keeps the round length its headers
        // gave.
        at_ += got;
        out += got;
        left -= got;
    }
}

}  // namespace engine
