// A sound clip: a short one decoded into memory, a long one (the music) streamed from
// its file as it plays, so a track costs a decoder's state rather than its samples.
#pragma once

#include <memory>
#include <string>

struct Mix_Chunk;
typedef struct _Mix_Music Mix_Music;

namespace engine {

class AudioClip {
  public:
    ~AudioClip();
    AudioClip(const AudioClip&) = delete;
    AudioClip& operator=(const AudioClip&) = delete;

    // Opens the sound output if needed. A clip of kStreamedFrom seconds or more is
    // streamed. Throws engine::Error when the file cannot be read or decoded, or there
    // is no sound output.
    static std::shared_ptr<AudioClip> load(const std::string& path);
    static constexpr double kStreamedFrom = 10.0;
    // The file of a clip named by its path without extension: the Ogg Vorbis file
    // when there is one (music and longer effects ship compressed), else the WAV.
    static std::string fileFor(const std::string& stem);

    const std::string& name() const { return name_; }
    // Seconds at the output rate.
    double length() const { return length_; }
    // Exactly one of the two: the decoded samples, or the stream (played on the
    // mixer's one music voice).
    Mix_Chunk* chunk() const { return chunk_; }
    Mix_Music* music() const { return music_; }
    bool streamed() const { return music_ != nullptr; }
    // Frees the mixer's part of every clip alive, before the output closes (the mixer
    // cannot free them after); the clips then play silently.
    static void releaseAll();

  private:
    AudioClip() = default;
    Mix_Chunk* chunk_ = nullptr;
    Mix_Music* music_ = nullptr;
    double length_ = 0.0;
    std::string name_;
};

}  // namespace engine
