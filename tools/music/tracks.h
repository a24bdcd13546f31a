// Our two music tracks, each rendered as one seamless loop.
#pragma once

#include "mix.h"

namespace music {

// "Fresh powder": D major, 106.7 beats a minute, 80 bars = 180 s exactly
// (8,640,000 frames).
Stereo renderCalmLoop();

// The avalanche chase: B minor, 140.6 beats a minute, 64 bars of 81,920
// frames (5,242,880 frames), its chords on the bar lines the game's rumble
// follows.
Stereo renderAvalancheLoop();

}  // namespace music
