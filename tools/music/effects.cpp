/*
 * Renders the two shared send effects over a whole loop. reverb feeds a mono sum of the send
 * through two Rooms, each made of eight damped Combs summed into four AllPasses in series. echo
 * runs two delay lines that cross-feed through low-pass filters. Both sweep the loop twice with
 * their delay state carried over. The second sweep overwrites the first.
 */
#include "effects.h"

#include <array>
#include <vector>

#include "dsp.h"

namespace music {
namespace {

// A feedback delay whose loop passes a one-pole low-pass: store_ blends each outgoing sample with
// its own last value by damping, so higher damping dulls every repeat more.
class Comb {
 public:
  explicit Comb(std::size_t length) : buffer_(length) {}
  double process(double in, double feedback, double damping) {
    const double out = buffer_[at_];
    store_ = out * (1.0 - damping) + store_ * damping;
    buffer_[at_] = in + store_ * feedback;
    if (++at_ == buffer_.size()) at_ = 0;
    return out;
  }

 private:
  std::vector<double> buffer_;
  std::size_t at_ = 0;
  double store_ = 0.0;
};

// Returns the delayed sample minus the input and stores the input plus half the delayed sample,
// smearing the comb echoes into a denser tail.
class AllPass {
 public:
  explicit AllPass(std::size_t length) : buffer_(length) {}
  double process(double in) {
    const double delayed = buffer_[at_];
    buffer_[at_] = in + delayed * 0.5;
    if (++at_ == buffer_.size()) at_ = 0;
    return delayed - in;
  }

 private:
  std::vector<double> buffer_;
  std::size_t at_ = 0;
};

// One side of the room; the right side's delays are a little longer so the
// two sides decorrelate.
class Room {
 public:
  explicit Room(std::size_t spread) {
    constexpr std::array<std::size_t, 8> kCombs = {1215, 1293, 1390, 1476, 1548, 1623, 1695, 1760};
    constexpr std::array<std::size_t, 4> kAllPasses = {605, 480, 371, 245};
    // spread is added to every length, so Room(25) is 25 frames longer in each delay than Room(0).
    for (auto n : kCombs) combs_.emplace_back(n + spread);
    for (auto n : kAllPasses) allPasses_.emplace_back(n + spread);
  }
  double process(double in, double feedback, double damping) {
    double sum = 0.0;
    for (auto& comb : combs_) sum += comb.process(in, feedback, damping);
    for (auto& allPass : allPasses_) sum = allPass.process(sum);
    return sum;
  }

 private:
  std::vector<Comb> combs_;
  std::vector<AllPass> allPasses_;
};

}  // namespace

Stereo reverb(const Stereo& send, double roomSize, double damping) {
  Room left(0), right(25);
  Stereo out(send.frames());
  // roomSize 0 gives comb feedback 0.7 and roomSize 1 gives 0.98, so larger rooms ring longer.
  const double feedback = 0.7 + 0.28 * roomSize;
  for (int pass = 0; pass < 2; ++pass) {
    for (std::size_t i = 0; i < send.frames(); ++i) {
      // Both rooms get the same mono input; stereo width comes only from their differing delay
      // lengths.
      const double in = (send.left[i] + send.right[i]) * 0.015;
      out.left[i] = static_cast<float>(left.process(in, feedback, damping));
      out.right[i] = static_cast<float>(right.process(in, feedback, damping));
    }
  }
  return out;
}

Stereo echo(const Stereo& send, std::size_t delayFrames, double feedback) {
  // A sample written at index at is read back exactly delayFrames frames later; delayFrames must
  // be at least 1.
  std::vector<double> left(delayFrames), right(delayFrames);
  Filter toneLeft, toneRight;
  toneLeft.set(3500.0, 0.6);
  toneRight.set(3500.0, 0.6);
  Stereo out(send.frames());
  std::size_t at = 0;
  for (int pass = 0; pass < 2; ++pass) {
    for (std::size_t i = 0; i < send.frames(); ++i) {
      const double fromLeft = left[at], fromRight = right[at];
      // Ping-pong: what comes out on one side is fed to the other.
      left[at] = send.left[i] * 0.5 + send.right[i] * 0.5 + toneRight.low(fromRight) * feedback;
      // Only the left line takes new input, so the first echo sounds left after delayFrames frames
      // and the next sounds right after twice that.
      right[at] = toneLeft.low(fromLeft) * feedback;
      out.left[i] = static_cast<float>(fromLeft);
      out.right[i] = static_cast<float>(fromRight);
      if (++at == delayFrames) at = 0;
    }
  }
  return out;
}

}  // namespace music
