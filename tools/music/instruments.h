// The instruments: each renders one note or hit into a fresh stereo sound.
// Pitches are MIDI note numbers, lengths in seconds, velocities 0..1.
#pragma once

#include <vector>

#include "dsp.h"
#include "mix.h"

namespace music {

Stereo kick(double velocity);
Stereo snare(double velocity, Random& random);
Stereo hat(double velocity, bool open, Random& random);
Stereo crash(double velocity, Random& random);
Stereo tom(double note, double velocity);

// A round saw bass with a filter that closes after the attack.
Stereo bass(double note, double held, double velocity, double brightness);
// Detuned saws per note, slow to swell, spread across the stereo field.
Stereo pad(const std::vector<int>& notes, double held, double velocity);
// A plucked string (Karplus-Strong).
Stereo pluck(double note, double velocity, Random& random);
// A soft electric-piano bell from two-operator FM.
Stereo bell(double note, double held, double velocity);
// A square-ish lead with delayed vibrato, for the faster track.
Stereo pulseLead(double note, double held, double velocity);
// A short bright saw stab for arpeggios.
Stereo sawStab(double note, double held, double velocity);

}  // namespace music
