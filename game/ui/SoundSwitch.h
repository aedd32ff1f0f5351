// Sound on or off for the whole game: every voice of the sound player and the
// background track, from the menu's button or the pause panel's.
#pragma once

namespace SoundSwitch {

// Mutes or unmutes; muting leaves every voice running, so the music comes back
// where it now is.
void setMuted(bool muted);
// Turns the sound the other way; the state it turned to.
bool toggle();

}  // namespace SoundSwitch
