/*
 * Synthesises each instrument note into its own Stereo buffer at kSampleRate. Most voices are
 * lambdas passed to renderMono, which calls them once per frame, in order, with the time in
 * seconds. The lambdas keep phase, filter and counter state across those calls by reference, so
 * frames depend on the ones before. crash and pad fill left and right separately for width. Most
 * voices end with fadeTail, while kick builds its fade into its lambda.
 */
#include "instruments.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace music {
namespace {

// Rounds up, so any fractional frame adds a whole frame.
std::size_t framesFor(double seconds) { return static_cast<std::size_t>(std::ceil(seconds * kSampleRate)); }

// Copies a mono signal to both sides.
template <typename Voice>
Stereo renderMono(double seconds, Voice&& voice) {
  Stereo out(framesFor(seconds));
  for (std::size_t i = 0; i < out.frames(); ++i) {
    out.left[i] = out.right[i] = static_cast<float>(voice(static_cast<double>(i) / kSampleRate));
  }
  return out;
}

// A short fade so a sound cut at its length never clicks.
void fadeTail(Stereo& sound, double seconds = 0.01) {
  // n is capped at the sound's length, so a sound shorter than the fade is faded across all of it.
  const std::size_t n = std::min(sound.frames(), framesFor(seconds));
  for (std::size_t i = 0; i < n; ++i) {
    // The last frame gets gain 0 and gain rises going backwards, reaching (n-1)/n at frame
    // frames()-n; 0.01 s gives n = 480.
    const double g = static_cast<double>(i) / static_cast<double>(n);
    sound.left[sound.frames() - 1 - i] *= static_cast<float>(g);
    sound.right[sound.frames() - 1 - i] *= static_cast<float>(g);
  }
}

// The ringing partials of a cymbal: square waves at unrelated frequencies.
class Metal {
 public:
  // Every listed frequency is doubled before use, and all six pulses start at phase 0.
  Metal() {
    constexpr std::array<double, 6> kHz = {205.3, 304.4, 369.6, 522.7, 540.0, 800.0};
    for (std::size_t i = 0; i < kHz.size(); ++i) oscillators_[i].setFrequency(kHz[i] * 2.0);
  }
  double next() {
    double sum = 0.0;
    for (auto& o : oscillators_) sum += o.pulse(0.5);
    return sum / 6.0;
  }

 private:
  std::array<Oscillator, 6> oscillators_;
};

}  // namespace

Stereo kick(double velocity) {
  double phase = 0.0;
  return renderMono(0.45, [&](double t) {
    // Pitch falls from 162 Hz towards 47 Hz with a 32 ms time constant, so phase is accumulated
    // per frame; the fixed 1800 Hz click can use t directly.
    const double hz = 47.0 + 115.0 * std::exp(-t / 0.032);
    phase += hz / kSampleRate;
    const double body = std::sin(kTwoPi * phase) * std::exp(-t / 0.28);
    const double click = std::sin(kTwoPi * 1800.0 * t) * std::exp(-t / 0.0016) * 0.25;
    // 1 until 30 ms before the 0.45 s end, then a linear fall to near 0 that stands in for
    // fadeTail.
    const double fadeOut = std::min(1.0, (0.45 - t) / 0.03);
    // Velocity is applied after tanh, so it scales the saturated wave linearly.
    return std::tanh(1.5 * (body + click)) * velocity * fadeOut;
  });
}

Stereo snare(double velocity, Random& random) {
  Filter noiseBand, noiseHigh;
  noiseBand.set(1900.0, 0.6);
  noiseHigh.set(700.0, 0.7);
  double phase = 0.0;
  Stereo out = renderMono(0.32, [&](double t) {
    // The tone drops from 240 Hz to 180 Hz with a 20 ms time constant.
    phase += (180.0 + 60.0 * std::exp(-t / 0.02)) / kSampleRate;
    const double tone = std::sin(kTwoPi * phase) * std::exp(-t / 0.045) * 0.6;
    const double white = random.bipolar();
    // One white sample feeds both a band-pass at 1900 Hz and a high-pass at 700 Hz, and the mixed
    // noise decays with a 100 ms time constant.
    const double noise = (noiseBand.band(white) * 1.2 + noiseHigh.high(white) * 0.35) * std::exp(-t / 0.1);
    return (tone + noise) * velocity;
  });
  fadeTail(out, 0.03);
  return out;
}

Stereo hat(double velocity, bool open, Random& random) {
  Filter high;
  high.set(7600.0, 0.8);
  Metal metal;
  // open changes both the decay (200 ms against 28 ms) and the rendered length (0.7 s against 0.12
  // s).
  const double decay = open ? 0.2 : 0.028;
  Stereo out = renderMono(open ? 0.7 : 0.12, [&](double t) {
    const double source = random.bipolar() * 0.65 + metal.next() * 0.45;
    return high.high(source) * std::exp(-t / decay) * velocity;
  });
  fadeTail(out);
  return out;
}

Stereo crash(double velocity, Random& random) {
  Filter highLeft, highRight;
  highLeft.set(5200.0, 0.7);
  highRight.set(5200.0, 0.7);
  Metal metal;
  Stereo out(framesFor(2.2));
  for (std::size_t i = 0; i < out.frames(); ++i) {
    const double t = static_cast<double>(i) / kSampleRate;
    // The second factor rises from 0 over about 2 ms, so the crash starts from silence. It then
    // decays with a 600 ms time constant.
    const double env = std::exp(-t / 0.6) * (1.0 - std::exp(-t / 0.002)) * velocity;
    const double ring = metal.next() * 0.35;
    // Each side draws its own noise sample, left first, while the metal ring is shared by both.
    out.left[i] = static_cast<float>(highLeft.high(random.bipolar() * 0.7 + ring) * env);
    out.right[i] = static_cast<float>(highRight.high(random.bipolar() * 0.7 + ring) * env);
  }
  fadeTail(out, 0.2);
  return out;
}

Stereo tom(double note, double velocity) {
  const double base = midiToHz(note);
  double phase = 0.0;
  Stereo out = renderMono(0.5, [&](double t) {
    // Pitch starts at 1.6 times the base and settles to it with a 40 ms time constant.
    phase += base * (1.0 + 0.6 * std::exp(-t / 0.04)) / kSampleRate;
    return std::tanh(1.3 * std::sin(kTwoPi * phase)) * std::exp(-t / 0.2) * velocity;
  });
  fadeTail(out, 0.05);
  return out;
}

Stereo bass(double note, double held, double velocity, double brightness) {
  const double hz = midiToHz(note);
  const Adsr env{0.004, 0.3, 0.7, 0.05};
  // grit is detuned 0.3% above saw, so the two beat slowly against each other.
  Oscillator saw(hz), sub(hz), grit(hz * 1.003);
  Filter filter;
  std::size_t i = 0;
  Stereo out = renderMono(env.length(held), [&](double t) {
    // The filter is reset on every 16th frame, starting with frame 0. Its cutoff starts at 2.5×hz
    // + 180 + 2200×brightness and falls towards 2.5×hz + 180 with a 110 ms time constant.
    if (i++ % 16 == 0) filter.set(hz * 2.5 + 180.0 + brightness * 2200.0 * std::exp(-t / 0.11), 1.1);
    const double raw = saw.saw() * 0.45 + grit.saw() * 0.25 + sub.sine() * 0.55;
    return filter.low(raw) * env.at(t, held) * velocity;
  });
  fadeTail(out);
  return out;
}

Stereo pad(const std::vector<int>& notes, double held, double velocity) {
  const Adsr env{0.45, 1.2, 0.8, 0.7};
  constexpr std::array<double, 3> kCents = {-9.0, 0.5, 8.5};
  std::vector<Oscillator> saws;
  for (int note : notes) {
    for (std::size_t k = 0; k < kCents.size(); ++k) {
      // Start phases are spread by note number and detune index, so stacked saws do not begin in
      // phase.
      const double start = std::fmod(note * 0.137 + k * 0.31, 1.0);
      // saws holds three oscillators per note, in the order -9, +0.5 and +8.5 cents; the loop
      // below relies on these groups of three.
      saws.emplace_back(midiToHz(note + kCents[k] / 100.0), start);
    }
  }
  Filter left, right;
  Stereo out(framesFor(env.length(held)));
  // Each extra note lowers the level: three notes play at velocity divided by about 1.73.
  const double level = velocity / std::sqrt(static_cast<double>(notes.size()));
  for (std::size_t i = 0; i < out.frames(); ++i) {
    const double t = static_cast<double>(i) / kSampleRate;
    // Every 32 frames the cutoff follows a 0.23 Hz sweep between 800 and 1800 Hz, with the right
    // side 8% higher.
    if (i % 32 == 0) {
      const double cutoff = 1300.0 + 500.0 * std::sin(kTwoPi * 0.23 * t);
      left.set(cutoff, 0.6);
      right.set(cutoff * 1.08, 0.6);
    }
    double l = 0.0, r = 0.0;
    // In each group the flat saw goes left, the sharp saw goes right, and the middle saw goes to
    // both at 0.6.
    for (std::size_t s = 0; s < saws.size(); s += 3) {
      const double centre = saws[s + 1].saw();
      l += saws[s].saw() + centre * 0.6;
      r += saws[s + 2].saw() + centre * 0.6;
    }
    const double g = env.at(t, held) * level * 0.5;
    out.left[i] = static_cast<float>(left.low(l) * g);
    out.right[i] = static_cast<float>(right.low(r) * g);
  }
  fadeTail(out, 0.05);
  return out;
}

Stereo pluck(double note, double velocity, Random& random) {
  // Averaging a stored sample with its successor makes the loop half a
  // sample shorter than the line; a one-pole all-pass adds the fraction back
  // so the string is in tune.
  double period = kSampleRate / midiToHz(note) + 0.5;
  std::size_t length = static_cast<std::size_t>(std::floor(period));
  double fraction = period - static_cast<double>(length);
  // Keeps the fraction between 0.1 and 1.1, so the all-pass coefficient stays between about 0.82
  // and -0.05; e.g. a period of 100.05 becomes a length of 99 with a fraction of 1.05.
  if (fraction < 0.1) {
    --length;
    fraction += 1.0;
  }
  const double allpass = (1.0 - fraction) / (1.0 + fraction);
  std::vector<double> line(length);
  double soft = 0.0;
  for (auto& v : line) {
    // Fills the line with smoothed noise whose smoothing step rises from 0.35 at velocity 0 to 0.8
    // at velocity 1, so harder plucks start brighter.
    soft += (random.bipolar() - soft) * (0.35 + 0.45 * velocity);
    v = soft;
  }
  double apIn = 0.0, apOut = 0.0;
  std::size_t at = 0;
  Filter body;
  body.set(4500.0, 0.5);
  Stereo out = renderMono(2.2, [&](double) {
    const double current = line[at];
    const double next = line[(at + 1) % length];
    // The 0.9975 factor loses a quarter percent per trip round the loop, which sets how fast the
    // string dies away.
    const double averaged = 0.5 * (current + next) * 0.9975;
    apOut = allpass * averaged + apIn - allpass * apOut;
    apIn = averaged;
    line[at] = apOut;
    at = (at + 1) % length;
    // The output is the sample read before its slot was overwritten.
    return body.low(current) * velocity;
  });
  fadeTail(out, 0.3);
  return out;
}

Stereo bell(double note, double held, double velocity) {
  const double hz = midiToHz(note);
  const Adsr env{0.003, 0.9, 0.35, 0.4};
  Oscillator carrier(hz), modulator(hz), tine(hz * 3.0);
  Stereo out = renderMono(env.length(held), [&](double t) {
    // The modulation index falls from 2.25 to 0.35 with a 300 ms time constant, so the attack is
    // brightest.
    const double index = 1.9 * std::exp(-t / 0.3) + 0.35;
    // Dividing by kTwoPi turns the radian index into the cycles that sineModulated adds. The tine
    // at three times the pitch gives a brief 60 ms attack.
    const double mod = (modulator.sine() * index + tine.sine() * 0.5 * std::exp(-t / 0.06)) / kTwoPi;
    return carrier.sineModulated(mod) * env.at(t, held) * velocity;
  });
  fadeTail(out);
  return out;
}

Stereo pulseLead(double note, double held, double velocity) {
  const double hz = midiToHz(note);
  const Adsr env{0.008, 0.35, 0.7, 0.12};
  Oscillator osc(hz), vibrato(5.5), width(0.3);
  Filter filter;
  filter.set(3000.0, 0.7);
  std::size_t i = 0;
  Stereo out = renderMono(env.length(held), [&](double t) {
    // Vibrato is absent for 0.18 s, then ramps over 0.25 s to a depth of 0.18 semitones.
    const double depth = std::clamp((t - 0.18) / 0.25, 0.0, 1.0) * 0.18;
    const double v = vibrato.sine();
    if (i++ % 16 == 0) osc.setFrequency(hz * std::pow(2.0, depth * v / 12.0));
    // The pulse width wanders between 0.22 and 0.38 at 0.3 Hz.
    return filter.low(osc.pulse(0.3 + 0.08 * width.sine())) * env.at(t, held) * velocity;
  });
  fadeTail(out);
  return out;
}

Stereo sawStab(double note, double held, double velocity) {
  const double hz = midiToHz(note);
  const Adsr env{0.002, 0.12, 0.25, 0.06};
  Oscillator a(hz), b(hz * 1.004);
  Filter filter;
  std::size_t i = 0;
  Stereo out = renderMono(env.length(held), [&](double t) {
    // The cutoff falls from 4300 Hz towards 500 Hz with a 70 ms time constant, recomputed every
    // 16th frame.
    if (i++ % 16 == 0) filter.set(500.0 + 3800.0 * std::exp(-t / 0.07), 1.3);
    return filter.low(a.saw() + b.saw()) * 0.5 * env.at(t, held) * velocity;
  });
  fadeTail(out);
  return out;
}

}  // namespace music
