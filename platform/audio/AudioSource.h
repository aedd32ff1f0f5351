// A playback voice on a scene object: one clip, played from its start. Each voice
// has its own mixer channel, so playing it again restarts it while other voices
// go on. Muting keeps the voice running silently, so unmuting resumes the music
// where it now is rather than where it was muted. A streamed clip plays on the
// mixer's one music stream instead: the voice that plays one last has the stream,
// and any other voice that had it stops. A clip decoded as it plays gets a decoder of
// the voice's own while a round plays; it writes the sound on the voice's channel.
#pragma once

#include <atomic>
#include <memory>

#include "platform/audio/AudioClip.h"
#include "platform/core/Component.h"

namespace engine {

class VorbisStream;

class AudioSource : public Component {
  public:
    AudioSource();
    explicit AudioSource(std::shared_ptr<AudioClip> clip);
    ~AudioSource() override;

    const std::shared_ptr<AudioClip>& clip() const { return clip_; }
    // A new clip stops the voice.
    void setClip(std::shared_ptr<AudioClip> clip);

    // Starts the clip from its beginning (restarting it when it plays). No clip: silent.
    void play();
    void stop();
    bool isPlaying() const;

    bool loop() const { return loop_; }
    // Takes effect at once, also on a playing voice.
    void setLoop(bool loop);
    bool mute() const { return mute_; }
    void setMute(bool mute);
    float volume() const { return volume_; }
    void setVolume(float v);

    // Seconds into the clip (within the current round of a loop).
    double time() const;

    void update() override;
    void onDestroy() override { stop(); }

  private:
    void applyVolume();
    void startChannel(int loops);
    void startStream(double from);
    bool ownsStream() const;
    static void channelFinished(int channel);
    static void onMix(int channel, void* stream, int len, void* self);

    std::shared_ptr<AudioClip> clip_;
    int channel_ = -1;
    bool loop_ = false;
    bool mute_ = false;
    float volume_ = 1.0f;
    bool loopingChannel_ = false;
    bool nextRound_ = false;
    // Opened on the main thread before the channel starts and closed only while it is
    // silent; between the two only the mixer's thread uses it.
    std::unique_ptr<VorbisStream> decoder_;
    // Written on the mixer's thread.
    std::atomic<long long> played_{0};
    std::atomic<bool> finished_{false};
};

}  // namespace engine
