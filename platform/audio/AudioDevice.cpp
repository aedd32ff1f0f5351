/*
 * Opens and closes the SDL audio output, with two flags as its state. A successful open sets gOpen
 * until close clears it; a failed one sets gFailed for good, so later calls return false without
 * trying the device again.
 */
#include "platform/audio/AudioDevice.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include "platform/audio/AudioClip.h"
#include "platform/core/Log.h"

namespace engine {

namespace {
bool gOpen = false;
bool gFailed = false;
}  // namespace

bool AudioDevice::open() {
    if (gOpen) return true;
    if (gFailed) return false;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0 || Mix_OpenAudio(kRate, AUDIO_S16SYS, 2, 1024) != 0) {
        // A machine without sound plays on; one line says so, once.
        Log::info("no sound device: playing silently");
        gFailed = true;
        return false;
    }
    Mix_AllocateChannels(32);
    gOpen = true;
    return true;
}

bool AudioDevice::isOpen() { return gOpen; }

void AudioDevice::close() {
    if (!gOpen) return;
    Mix_HaltChannel(-1);
    Mix_HaltMusic();
    // Comes after the halts, so no channel still reads a chunk being freed.
    AudioClip::releaseAll();
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    gOpen = false;
    if (SDL_WasInit(0) == 0) SDL_Quit();
}

}  // namespace engine
