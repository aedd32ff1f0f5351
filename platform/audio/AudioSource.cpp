#include "platform/audio/AudioSource.h"

#include <SDL_mixer.h>

#include <algorithm>
#include <mutex>
#include <vector>

#include "platform/audio/AudioDevice.h"
#include "platform/audio/VorbisStream.h"
#include "platform/core/Changes.h"
#include "platform/core/Log.h"

namespace engine {

namespace {
// Which voice owns which mixer channel; the mixer's finish callback looks it up.
std::mutex gMutex;
std::vector<AudioSource*> gOwners;
// The voice the music stream plays for (the main thread's alone).
const AudioSource* gStreamOwner = nullptr;

int claimChannel(AudioSource* who) {
    int n = 0;
    {
        std::lock_guard lock(gMutex);
        for (std::size_t i = 0; i < gOwners.size(); ++i) {
            if (!gOwners[i]) {
                gOwners[i] = who;
                return static_cast<int>(i);
            }
        }
        gOwners.push_back(who);
        n = static_cast<int>(gOwners.size());
    }
    // Outside the lock: the mixer's thread takes it in the finish callback.
    if (Mix_AllocateChannels(-1) < n) Mix_AllocateChannels(n + 16);
    return n - 1;
}

void releaseChannel(int ch) {
    std::lock_guard lock(gMutex);
    if (ch >= 0 && ch < static_cast<int>(gOwners.size())) gOwners[ch] = nullptr;
}

int bytesPerSecond() {
    int freq = 0, channels = 0;
    Uint16 format = 0;
    if (!Mix_QuerySpec(&freq, &format, &channels)) return 0;
    return SDL_AUDIO_BITSIZE(format) / 8 * channels * freq;
}
}  // namespace

AudioSource::AudioSource() = default;

AudioSource::AudioSource(std::shared_ptr<AudioClip> clip) : clip_(std::move(clip)) {}

AudioSource::~AudioSource() {
    if (ownsStream()) {
        Mix_HaltMusic();
        clip_->closeMusic();
        gStreamOwner = nullptr;
    }
    if (channel_ >= 0 && AudioDevice::isOpen()) {
        Mix_UnregisterAllEffects(channel_);
        Mix_HaltChannel(channel_);
    }
    releaseChannel(channel_);
}

void AudioSource::channelFinished(int channel) {
    std::lock_guard lock(gMutex);
    if (channel >= 0 && channel < static_cast<int>(gOwners.size()) && gOwners[channel]) {
        gOwners[channel]->finished_ = true;
    }
    // Whoever looks at the voice (its next round, a poll of isPlaying) looks in a frame.
    Changes::wakeFromAnyThread();
}

void AudioSource::onMix(int, void* stream, int len, void* self) {
    auto& voice = *static_cast<AudioSource*>(self);
    // Each call lies within one round of the clip's length, so the decoder's rounds
    // and the channel's stay in step.
    if (voice.decoder_) voice.decoder_->fill(static_cast<std::uint8_t*>(stream), len);
    voice.played_ += len;
}

void AudioSource::setClip(std::shared_ptr<AudioClip> clip) {
    stop();
    clip_ = std::move(clip);
}

void AudioSource::startChannel(int loops) {
    if (!clip_ || !clip_->chunk() || !AudioDevice::open()) return;
    if (channel_ < 0) {
        channel_ = claimChannel(this);
        Mix_ChannelFinished(&AudioSource::channelFinished);
    }
    Mix_UnregisterAllEffects(channel_);
    Mix_HaltChannel(channel_);
    played_ = 0;
    finished_ = false;
    nextRound_ = false;
    if (!clip_->decodedAsPlayed()) {
        decoder_.reset();
    } else if (decoder_) {
        decoder_->rewind();
    } else {
        try {
            decoder_ = clip_->openStream();
        } catch (const std::exception& e) {
            Log::warning(e.what());
            return;
        }
    }
    applyVolume();
    Mix_RegisterEffect(channel_, &AudioSource::onMix, nullptr, this);
    Mix_PlayChannel(channel_, clip_->chunk(), loops);
    loopingChannel_ = loops != 0;
}

bool AudioSource::ownsStream() const {
    if (gStreamOwner != this) return false;
    if (AudioDevice::isOpen()) return true;
    gStreamOwner = nullptr;  // the output closed under it
    return false;
}

void AudioSource::startStream(double from) {
    if (!AudioDevice::open()) return;
    Mix_Music* music = clip_->openMusic();
    if (!music) return;
    gStreamOwner = this;
    applyVolume();
    Mix_HaltMusic();
    // Its end is news for whoever polls isPlaying, in a loop that may be asleep.
    Mix_HookMusicFinished([] { Changes::wakeFromAnyThread(); });
    // The stream loops inside the decoder, so the seam is as clean as the file's.
    if (Mix_FadeInMusicPos(music, loop_ ? -1 : 0, 0, from) != 0) gStreamOwner = nullptr;
}

void AudioSource::play() {
    if (clip_ && clip_->streamed()) {
        startStream(0.0);
        return;
    }
    startChannel(loop_ ? -1 : 0);
}

void AudioSource::stop() {
    if (ownsStream()) {
        Mix_HaltMusic();
        clip_->closeMusic();
        gStreamOwner = nullptr;
    }
    if (channel_ >= 0 && AudioDevice::isOpen()) Mix_HaltChannel(channel_);
    decoder_.reset();
    finished_ = false;
    nextRound_ = false;
}

bool AudioSource::isPlaying() const {
    if (clip_ && clip_->streamed()) return ownsStream() && Mix_PlayingMusic() != 0;
    return channel_ >= 0 && AudioDevice::isOpen() && Mix_Playing(channel_) != 0;
}

void AudioSource::setLoop(bool loop) {
    if (loop == loop_) return;
    loop_ = loop;
    if (!isPlaying()) return;
    if (clip_->streamed()) {
        // The stream's round count is fixed when it starts: it starts again with the
        // new one where it is now.
        startStream(time());
        return;
    }
    const int bps = bytesPerSecond();
    const double len = clip_ ? clip_->length() : 0.0;
    if (loop && !loopingChannel_) {
        // The mixer cannot extend a playing round; the voice goes on into a new
        // round when this one ends (update() sees it finish).
        nextRound_ = true;
        return;
    }
    if (!loop && loopingChannel_ && bps > 0 && len > 0) {
        // Let the current round end, then stop.
        const double left = len - time();
        Mix_ExpireChannel(channel_, std::max(1, static_cast<int>(left * 1000.0)));
        loopingChannel_ = false;
    }
}

void AudioSource::setMute(bool mute) {
    mute_ = mute;
    applyVolume();
}

void AudioSource::setVolume(float v) {
    volume_ = std::clamp(v, 0.0f, 1.0f);
    applyVolume();
}

void AudioSource::applyVolume() {
    const int volume = mute_ ? 0 : static_cast<int>(volume_ * MIX_MAX_VOLUME + 0.5f);
    if (ownsStream()) Mix_VolumeMusic(volume);
    if (channel_ < 0 || !AudioDevice::isOpen()) return;
    Mix_Volume(channel_, volume);
}

double AudioSource::time() const {
    if (clip_ && clip_->streamed()) {
        // The decoder's place, which starts again at each round of a loop.
        const double t = isPlaying() ? Mix_GetMusicPosition(clip_->music()) : 0.0;
        return std::clamp(t, 0.0, clip_->length());
    }
    const int bps = bytesPerSecond();
    if (bps <= 0 || !clip_) return 0.0;
    const double t = static_cast<double>(played_.load()) / bps;
    const double len = clip_->length();
    return len > 0 && loopingChannel_ ? t - len * static_cast<long long>(t / len) : std::min(t, len);
}

void AudioSource::update() {
    if (!finished_.exchange(false)) return;
    // A voice set to loop while it played a single round starts its next round here.
    if (nextRound_ && loop_) {
        startChannel(-1);
        return;
    }
    // A decoder's state is worth its memory only while a round plays.
    if (!isPlaying()) decoder_.reset();
}

}  // namespace engine
