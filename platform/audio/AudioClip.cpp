#include "platform/audio/AudioClip.h"

#include <SDL_mixer.h>
#include <sys/mman.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "platform/audio/AudioDevice.h"
#include "platform/audio/VorbisStream.h"
#include "platform/base/Error.h"
#include "platform/core/Log.h"

namespace engine {

namespace {
// The clips alive (main thread only), for releaseAll.
std::vector<AudioClip*>& liveClips() {
    static std::vector<AudioClip*> clips;
    return clips;
}

// The clip whose music stream is open (main thread only).
AudioClip* gOpenMusic = nullptr;

bool isOgg(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    char magic[4] = {};
    return f.read(magic, 4) && std::memcmp(magic, "OggS", 4) == 0;
}

std::vector<std::uint8_t> readWhole(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    if (!f.good() && !f.eof()) throw Error("cannot read sound " + path);
    return bytes;
}

// Whether a clip of this file costs less held as its bytes and decoded by a voice as
// it plays: its format is the output's, so no conversion on the mixer's thread, and its
// samples at the output format outweigh the file and a decoder's state.
bool decodeAsPlayed(const VorbisStream::Format& f, std::size_t fileBytes) {
    int rate = 0, channels = 0;
    Uint16 format = 0;
    if (!Mix_QuerySpec(&rate, &format, &channels)) return false;
    if (rate != f.rate || format != AUDIO_S16SYS || channels != 2 || f.channels < 1 || f.channels > 2) return false;
    return static_cast<std::size_t>(f.frames) * 4 > fileBytes + AudioClip::kDecoderBytes;
}
}  // namespace

AudioClip::~AudioClip() {
    std::erase(liveClips(), this);
    if (silence_) munmap(silence_->abuf, silence_->alen);
    if (gOpenMusic == this) gOpenMusic = nullptr;
    if (!AudioDevice::isOpen()) return;
    if (chunk_ && chunk_ != silence_.get()) Mix_FreeChunk(chunk_);
    if (music_) Mix_FreeMusic(music_);
}

Mix_Music* AudioClip::openMusic() {
    if (!streamed_ || !AudioDevice::isOpen()) return nullptr;
    if (music_) return music_;
    if (gOpenMusic) gOpenMusic->closeMusic();
    music_ = Mix_LoadMUS(path_.c_str());
    if (!music_) {
        Log::warning("cannot stream sound " + path_ + ": " + Mix_GetError());
        streamed_ = false;  // silent from now on, without trying the file each time
        return nullptr;
    }
    gOpenMusic = this;
    return music_;
}

void AudioClip::closeMusic() {
    if (!music_) return;
    if (AudioDevice::isOpen()) Mix_FreeMusic(music_);
    music_ = nullptr;
    if (gOpenMusic == this) gOpenMusic = nullptr;
}

void AudioClip::releaseAll() {
    for (AudioClip* clip : liveClips()) {
        // A clip decoded as it plays has nothing of the mixer's.
        if (clip->chunk_ && clip->chunk_ != clip->silence_.get()) {
            Mix_FreeChunk(clip->chunk_);
            clip->chunk_ = nullptr;
        }
        clip->closeMusic();
    }
}

std::string AudioClip::fileFor(const std::string& stem) {
    std::error_code ec;
    if (std::filesystem::is_regular_file(stem + ".ogg", ec)) return stem + ".ogg";
    return stem + ".wav";
}

void AudioClip::holdEncoded(std::vector<std::uint8_t> file, long long frames) {
    const std::size_t bytes = static_cast<std::size_t>(frames) * 4;
    // Anonymous pages never written read as the kernel's one zero page: silence that
    // takes no memory however long, and that the mixer cannot write over.
    void* pages = mmap(nullptr, bytes, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (pages == MAP_FAILED) throw Error("no address space for sound " + name_);
    silence_ = std::make_unique<Mix_Chunk>();
    silence_->allocated = 0;
    silence_->abuf = static_cast<Uint8*>(pages);
    silence_->alen = static_cast<Uint32>(bytes);
    silence_->volume = MIX_MAX_VOLUME;
    chunk_ = silence_.get();
    encoded_ = std::move(file);
}

std::unique_ptr<VorbisStream> AudioClip::openStream() const {
    if (encoded_.empty()) return nullptr;
    return std::make_unique<VorbisStream>(encoded_, name_);
}

std::shared_ptr<AudioClip> AudioClip::load(const std::string& path) {
    if (!AudioDevice::open()) throw Error("no sound output for " + path);
    auto clip = std::shared_ptr<AudioClip>(new AudioClip());
    liveClips().push_back(clip.get());
    clip->name_ = std::filesystem::path(path).stem().string();
    clip->path_ = path;
    if (isOgg(path)) {
        const VorbisStream::Format f = VorbisStream::probe(path);
        const double seconds = static_cast<double>(f.frames) / f.rate;
        if (seconds >= kStreamedFrom) {
            clip->streamed_ = true;
            clip->length_ = seconds;
            return clip;
        }
        std::error_code ec;
        const auto fileBytes = static_cast<std::size_t>(std::filesystem::file_size(path, ec));
        if (!ec && seconds < kStreamedFrom && decodeAsPlayed(f, fileBytes)) {
            clip->length_ = seconds;
            clip->holdEncoded(readWhole(path), f.frames);
            return clip;
        }
    }
    if (Mix_Music* m = Mix_LoadMUS(path.c_str())) {
        const double seconds = Mix_MusicDuration(m);
        Mix_FreeMusic(m);
        if (seconds >= kStreamedFrom) {
            clip->streamed_ = true;
            clip->length_ = seconds;
            return clip;
        }
    }
    Mix_Chunk* c = Mix_LoadWAV(path.c_str());
    if (!c) throw Error("cannot load sound " + path + ": " + Mix_GetError());
    clip->chunk_ = c;
    int freq = 0, channels = 0;
    Uint16 format = 0;
    if (Mix_QuerySpec(&freq, &format, &channels)) {
        const int bytes = SDL_AUDIO_BITSIZE(format) / 8 * channels;
        clip->length_ = static_cast<double>(c->alen) / bytes / freq;
    }
    return clip;
}

}  // namespace engine
