#include "platform/audio/AudioClip.h"

#include <SDL_mixer.h>

#include <filesystem>
#include <vector>

#include "platform/audio/AudioDevice.h"
#include "platform/base/Error.h"

namespace engine {

namespace {
// The clips alive (main thread only), for releaseAll.
std::vector<AudioClip*>& liveClips() {
    static std::vector<AudioClip*> clips;
    return clips;
}
}  // namespace

AudioClip::~AudioClip() {
    std::erase(liveClips(), this);
    if (!AudioDevice::isOpen()) return;
    if (chunk_) Mix_FreeChunk(chunk_);
    if (music_) Mix_FreeMusic(music_);
}

void AudioClip::releaseAll() {
    for (AudioClip* clip : liveClips()) {
        if (clip->chunk_) Mix_FreeChunk(clip->chunk_);
        if (clip->music_) Mix_FreeMusic(clip->music_);
        clip->chunk_ = nullptr;
        clip->music_ = nullptr;
    }
}

std::string AudioClip::fileFor(const std::string& stem) {
    std::error_code ec;
    if (std::filesystem::is_regular_file(stem + ".ogg", ec)) return stem + ".ogg";
    return stem + ".wav";
}

std::shared_ptr<AudioClip> AudioClip::load(const std::string& path) {
    if (!AudioDevice::open()) throw Error("no sound output for " + path);
    auto clip = std::shared_ptr<AudioClip>(new AudioClip());
    liveClips().push_back(clip.get());
    clip->name_ = std::filesystem::path(path).stem().string();
    if (Mix_Music* m = Mix_LoadMUS(path.c_str())) {
        const double seconds = Mix_MusicDuration(m);
        if (seconds >= kStreamedFrom) {
            clip->music_ = m;
            clip->length_ = seconds;
            return clip;
        }
        Mix_FreeMusic(m);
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
