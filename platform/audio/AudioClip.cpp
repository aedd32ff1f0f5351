#include "platform/audio/AudioClip.h"

#include <SDL_mixer.h>

#include <filesystem>

#include "platform/audio/AudioDevice.h"
#include "platform/base/Error.h"

namespace engine {

AudioClip::~AudioClip() {
    if (chunk_ && AudioDevice::isOpen()) Mix_FreeChunk(chunk_);
}

std::string AudioClip::fileFor(const std::string& stem) {
    std::error_code ec;
    if (std::filesystem::is_regular_file(stem + ".ogg", ec)) return stem + ".ogg";
    return stem + ".wav";
}

std::shared_ptr<AudioClip> AudioClip::load(const std::string& path) {
    if (!AudioDevice::open()) throw Error("no sound output for " + path);
    Mix_Chunk* c = Mix_LoadWAV(path.c_str());
    if (!c) throw Error("cannot load sound " + path + ": " + Mix_GetError());
    auto clip = std::shared_ptr<AudioClip>(new AudioClip());
    clip->chunk_ = c;
    clip->name_ = std::filesystem::path(path).stem().string();
    return clip;
}

double AudioClip::length() const {
    int freq = 0, channels = 0;
    Uint16 format = 0;
    if (!chunk_ || !Mix_QuerySpec(&freq, &format, &channels)) return 0.0;
    const int bytes = SDL_AUDIO_BITSIZE(format) / 8 * channels;
    return static_cast<double>(chunk_->alen) / bytes / freq;
}

}  // namespace engine
