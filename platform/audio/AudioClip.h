// A sound clip in memory (decoded from a WAV or OGG file).
#pragma once

#include <memory>
#include <string>

struct Mix_Chunk;

namespace engine {

class AudioClip {
  public:
    ~AudioClip();
    AudioClip(const AudioClip&) = delete;
    AudioClip& operator=(const AudioClip&) = delete;

    // Opens the sound output if needed. Throws engine::Error when the file cannot
    // be read or decoded, or there is no sound output.
    static std::shared_ptr<AudioClip> load(const std::string& path);
    // The file of a clip named by its path without extension: the Ogg Vorbis file
    // when there is one (music and longer effects ship compressed), else the WAV.
    static std::string fileFor(const std::string& stem);

    const std::string& name() const { return name_; }
    // Seconds at the output rate.
    double length() const;
    Mix_Chunk* chunk() const { return chunk_; }

  private:
    AudioClip() = default;
    Mix_Chunk* chunk_ = nullptr;
    std::string name_;
};

}  // namespace engine
