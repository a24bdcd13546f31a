// The shared effects, run over the whole loop. Each runs the loop twice and
// keeps the second pass, so the tail that leaves the loop's end is already
// ringing at its start, as it will when the loop repeats.
#pragma once

#include <cstddef>

#include "mix.h"

namespace music {

// A plate-like room from parallel combs and series all-passes.
Stereo reverb(const Stereo& send, double roomSize, double damping);

// A ping-pong echo, darkened a little on every repeat.
Stereo echo(const Stereo& send, std::size_t delayFrames, double feedback);

}  // namespace music
