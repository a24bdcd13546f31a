// Places parts on the loop's timeline, counted in sixteenth-note steps.
#pragma once

#include <cmath>
#include <cstddef>
#include <vector>

#include "instruments.h"
#include "mix.h"
#include "score.h"

namespace music {

class Arranger {
 public:
  Arranger(std::size_t stepFrames, int bars, uint64_t seed)
      : mix(stepFrames * static_cast<std::size_t>(bars * kStepsPerBar)), random(seed), stepFrames_(stepFrames) {}

  double seconds(double steps) const { return steps * static_cast<double>(stepFrames_) / kSampleRate; }

  void place(double step, const Stereo& sound, const Channel& channel) {
    mix.place(static_cast<std::size_t>(std::llround(step * static_cast<double>(stepFrames_))), sound, channel);
  }

  // A drum pattern over one bar: one velocity per step, 0 for silence.
  template <typename Hit>
  void pattern(int bar, const std::vector<double>& velocities, const Channel& channel, Hit hit) {
    for (std::size_t s = 0; s < velocities.size(); ++s) {
      if (velocities[s] > 0.0) place(bar * kStepsPerBar + static_cast<double>(s), hit(velocities[s]), channel);
    }
  }

  // A tune's notes, shifted to start at `bar`, on one instrument.
  template <typename Voice>
  void tune(int bar, const std::vector<Note>& notes, const Channel& channel, Voice voice, double legato = 0.92) {
    for (const Note& n : notes) {
      place(bar * kStepsPerBar + n.step, voice(n.pitch, seconds(n.length * legato), n.velocity), channel);
    }
  }

  Mix mix;
  Random random;

 private:
  std::size_t stepFrames_;
};

}  // namespace music
