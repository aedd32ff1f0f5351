// A sound clip, held in one of three ways by what it costs:
//  - the music (kStreamedFrom seconds or more) streamed from its file on the mixer's
//    one music stream while it plays;
//  - a shorter Ogg Vorbis clip whose samples at the output format would outweigh its
//    file and one decoder (an effect of a second or more) kept as its file's bytes,
//    decoded by each voice as it plays;
//  - the rest (short WAV effects) decoded whole into memory.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct Mix_Chunk;
typedef struct _Mix_Music Mix_Music;

namespace engine {

class VorbisStream;

class AudioClip {
  public:
    ~AudioClip();
    AudioClip(const AudioClip&) = delete;
    AudioClip& operator=(const AudioClip&) = delete;

    // Opens the sound output if needed. Throws engine::Error when the file cannot be
    // read or decoded, or there is no sound output.
    static std::shared_ptr<AudioClip> load(const std::string& path);
    static constexpr double kStreamedFrom = 10.0;
    // What one open decoder holds (measured on the game's files: 134-179 kB once it
    // has decoded, whatever the clip's length).
    static constexpr std::size_t kDecoderBytes = 160 * 1024;
    // The file of a clip named by its path without extension: the Ogg Vorbis file
    // when there is one (music and longer effects ship compressed), else the WAV.
    static std::string fileFor(const std::string& stem);

    const std::string& name() const { return name_; }
    // Seconds at the output rate.
    double length() const { return length_; }
    // A voice plays chunk() on a channel, or the music on the music stream. For a clip
    // decoded as it plays, the chunk is silence of the clip's length that costs no
    // memory (read-only pages that are never written), so the mixer ends, loops and
    // counts the voice's rounds as it does a decoded clip's; the voice's own decoder
    // writes the sound over it.
    Mix_Chunk* chunk() const { return chunk_; }
    bool streamed() const { return streamed_; }
    // The music's stream, opened from its file when a voice plays it (main thread):
    // one track is open at a time, so opening one closes any other, and a track that
    // no voice plays holds no decoder. Null, said once in the log, when the file has
    // gone since it loaded.
    Mix_Music* openMusic();
    // The stream while it is open, else null.
    Mix_Music* music() const { return music_; }
    void closeMusic();
    bool decodedAsPlayed() const { return !encoded_.empty(); }
    // A decoder at the clip's start, for a voice (main thread); null when the clip is
    // not decoded as it plays.
    std::unique_ptr<VorbisStream> openStream() const;
    // Frees the mixer's part of every clip alive, before the output closes (the mixer
    // cannot free them after); the clips then play silently.
    static void releaseAll();

  private:
    AudioClip() = default;
    void holdEncoded(std::vector<std::uint8_t> file, long long frames);

    Mix_Chunk* chunk_ = nullptr;
    Mix_Music* music_ = nullptr;
    bool streamed_ = false;
    std::string path_;
    double length_ = 0.0;
    std::string name_;
    std::vector<std::uint8_t> encoded_;
    std::unique_ptr<Mix_Chunk> silence_;
};

}  // namespace engine
