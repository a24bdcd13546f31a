// The loop being rendered: a dry bus and two effect sends, all circular so a
// note or an echo that runs past the loop's end sounds again at its start,
// which is what makes the loop seamless.
#pragma once

#include <cmath>
#include <cstddef>
#include <numbers>
#include <vector>

namespace music {

struct Stereo {
  std::vector<float> left, right;
  explicit Stereo(std::size_t frames = 0) : left(frames), right(frames) {}
  std::size_t frames() const { return left.size(); }
};

// Where an instrument sits in the mix.
struct Channel {
  double gain;
  double pan;     // -1 left .. 1 right
  double reverb;  // send levels
  double echo;
};

class Mix {
 public:
  explicit Mix(std::size_t frames) : dry(frames), reverbSend(frames), echoSend(frames) {}

  std::size_t frames() const { return dry.frames(); }

  // Adds a rendered sound starting at `frame`; frames past the end wrap round.
  void place(std::size_t frame, const Stereo& sound, const Channel& channel) {
    const double angle = (channel.pan + 1.0) * std::numbers::pi / 4.0;
    const double gl = std::cos(angle) * std::numbers::sqrt2 * channel.gain;
    const double gr = std::sin(angle) * std::numbers::sqrt2 * channel.gain;
    std::size_t at = frame % frames();
    for (std::size_t i = 0; i < sound.frames(); ++i) {
      const float l = static_cast<float>(sound.left[i] * gl), r = static_cast<float>(sound.right[i] * gr);
      dry.left[at] += l;
      dry.right[at] += r;
      if (channel.reverb > 0.0) {
        reverbSend.left[at] += static_cast<float>(l * channel.reverb);
        reverbSend.right[at] += static_cast<float>(r * channel.reverb);
      }
      if (channel.echo > 0.0) {
        echoSend.left[at] += static_cast<float>(l * channel.echo);
        echoSend.right[at] += static_cast<float>(r * channel.echo);
      }
      if (++at == frames()) at = 0;
    }
  }

  Stereo dry, reverbSend, echoSend;
};

}  // namespace music
