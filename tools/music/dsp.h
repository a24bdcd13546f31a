// Building blocks of the synthesiser: random numbers, band-limited
// oscillators, a state-variable filter and envelopes.
#pragma once

#include <cmath>
#include <cstdint>
#include <numbers>

namespace music {

constexpr double kSampleRate = 48000.0;
constexpr double kTwoPi = 2.0 * std::numbers::pi;

inline double midiToHz(double note) { return 440.0 * std::pow(2.0, (note - 69.0) / 12.0); }

// xorshift64*: the same seed gives the same music on every build.
class Random {
 public:
  explicit Random(uint64_t seed) : state_(seed * 0x9E3779B97F4A7C15ull + 0x2545F4914F6CDD1Dull) {}
  uint64_t next() {
    state_ ^= state_ >> 12;
    state_ ^= state_ << 25;
    state_ ^= state_ >> 27;
    return state_ * 2685821657736338717ull;
  }
  double uniform() { return static_cast<double>(next() >> 11) * (1.0 / 9007199254740992.0); }
  double bipolar() { return uniform() * 2.0 - 1.0; }
  int below(int n) { return static_cast<int>(uniform() * n); }
  bool chance(double p) { return uniform() < p; }

 private:
  uint64_t state_;
};

// Smooths the jump of a saw or pulse wave so that high notes do not alias.
inline double polyBlep(double t, double dt) {
  if (t < dt) {
    t /= dt;
    return t + t - t * t - 1.0;
  }
  if (t > 1.0 - dt) {
    t = (t - 1.0) / dt;
    return t * t + t + t + 1.0;
  }
  return 0.0;
}

class Oscillator {
 public:
  explicit Oscillator(double hz = 0.0, double phase = 0.0) : phase_(phase) { setFrequency(hz); }
  void setFrequency(double hz) { dt_ = hz / kSampleRate; }

  double sine() { return advance(std::sin(kTwoPi * phase_)); }
  double saw() { return advance(2.0 * phase_ - 1.0 - polyBlep(phase_, dt_)); }
  double pulse(double width) {
    double shifted = phase_ + 1.0 - width;
    shifted -= std::floor(shifted);
    double v = (phase_ < width ? 1.0 : -1.0) + polyBlep(phase_, dt_) - polyBlep(shifted, dt_);
    return advance(v - (2.0 * width - 1.0));  // centred: no DC at any width
  }
  double triangle() { return advance(phase_ < 0.5 ? 4.0 * phase_ - 1.0 : 3.0 - 4.0 * phase_); }
  // A sine whose phase is pushed by `modulation` cycles (two-operator FM).
  double sineModulated(double modulation) { return advance(std::sin(kTwoPi * (phase_ + modulation))); }

 private:
  double advance(double value) {
    phase_ += dt_;
    phase_ -= std::floor(phase_);
    return value;
  }
  double phase_ = 0.0;
  double dt_ = 0.0;
};

// Zero-delay-feedback state-variable filter: stays stable while its cutoff moves.
class Filter {
 public:
  struct Output {
    double low, band, high;
  };
  void set(double cutoffHz, double q) {
    double g = std::tan(std::numbers::pi * std::fmin(cutoffHz, kSampleRate * 0.45) / kSampleRate);
    k_ = 1.0 / q;
    a1_ = 1.0 / (1.0 + g * (g + k_));
    a2_ = g * a1_;
    a3_ = g * a2_;
  }
  Output process(double in) {
    double v3 = in - ic2_;
    double v1 = a1_ * ic1_ + a2_ * v3;
    double v2 = ic2_ + a2_ * ic1_ + a3_ * v3;
    ic1_ = 2.0 * v1 - ic1_;
    ic2_ = 2.0 * v2 - ic2_;
    return {v2, v1, in - k_ * v1 - v2};
  }
  double low(double in) { return process(in).low; }
  double band(double in) { return process(in).band; }
  double high(double in) { return process(in).high; }

 private:
  double ic1_ = 0.0, ic2_ = 0.0, a1_ = 0.0, a2_ = 0.0, a3_ = 0.0, k_ = 1.0;
};

// Attack, decay to a sustain level while the key is held, release after it.
struct Adsr {
  double attack, decay, sustain, release;
  double at(double t, double held) const {
    double level;
    double upTo = std::fmin(t, held);
    if (upTo < attack) level = upTo / attack;
    else level = sustain + (1.0 - sustain) * std::exp(-(upTo - attack) / decay);
    if (t <= held) return level;
    return level * std::exp(-(t - held) / release);
  }
  double length(double held) const { return held + release * 7.0; }
};

}  // namespace music
