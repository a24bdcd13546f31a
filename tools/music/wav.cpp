/*
 * Turns the rendered float loop into 16-bit interleaved samples scaled to a fixed peak. It builds
 * the playable track by putting the loop's tail in front of the loop, then writes the result as a
 * 48 kHz stereo RIFF WAVE file. toPcm produces the interleaved vector that withLeadIn and writeWav
 * take.
 */
#include "wav.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <stdexcept>

namespace music {
namespace {

constexpr double kPeak = 0.89;  // -1 dBFS

// Writes the least significant byte first, whatever the host's byte order, since RIFF fields are
// little-endian.
void put32(std::ofstream& out, uint32_t v) {
  const char bytes[4] = {char(v & 0xff), char((v >> 8) & 0xff), char((v >> 16) & 0xff), char((v >> 24) & 0xff)};
  out.write(bytes, 4);
}
void put16(std::ofstream& out, uint16_t v) {
  const char bytes[2] = {char(v & 0xff), char((v >> 8) & 0xff)};
  out.write(bytes, 2);
}

}  // namespace

std::vector<int16_t> toPcm(const Stereo& loop) {
  // Starting above zero keeps the division finite for a silent loop, whose samples then all stay
  // 0.
  float peak = 1e-9f;
  for (std::size_t i = 0; i < loop.frames(); ++i)
    peak = std::max({peak, std::fabs(loop.left[i]), std::fabs(loop.right[i])});
  // Maps the loudest sample to 0.89 of 32767, so lround never leaves the int16 range. For a peak
  // of 0.5 the gain is about 58,325, and a 0.5 sample becomes 29,163.
  const double gain = kPeak / peak * 32767.0;
  std::vector<int16_t> pcm(loop.frames() * 2);
  for (std::size_t i = 0; i < loop.frames(); ++i) {
    pcm[2 * i] = static_cast<int16_t>(std::lround(loop.left[i] * gain));
    pcm[2 * i + 1] = static_cast<int16_t>(std::lround(loop.right[i] * gain));
  }
  return pcm;
}

std::vector<int16_t> withLeadIn(const std::vector<int16_t>& loop) {
  // Sizes count interleaved samples, two per frame, so the lead-in is 576,000 samples.
  if (loop.size() < kLeadInFrames * 2) throw std::invalid_argument("the loop is shorter than its lead-in");
  std::vector<int16_t> track(loop.end() - kLeadInFrames * 2, loop.end());
  track.insert(track.end(), loop.begin(), loop.end());
  return track;
}

void writeWav(const std::filesystem::path& path, const std::vector<int16_t>& interleaved) {
  // Two bytes per sample; the calm loop with its lead-in is 8,928,000 frames, or 35,712,000 bytes.
  const uint32_t dataBytes = static_cast<uint32_t>(interleaved.size() * 2);
  // Written beside the target and renamed, so an interrupted build never
  // leaves a short file that looks finished.
  const std::filesystem::path partial = path.string() + ".partial";
  {
    std::ofstream out(partial, std::ios::binary | std::ios::trunc);
    if (!out) throw std::runtime_error("cannot write " + partial.string());
    out.write("RIFF", 4);
    // The RIFF size counts everything after the first 8 bytes: 36 bytes of WAVE, fmt and data
    // headers plus the samples.
    put32(out, 36 + dataBytes);
    out.write("WAVEfmt ", 8);
    put32(out, 16);
    put16(out, 1);  // PCM
    // Channels, then sample rate, byte rate at 4 bytes per frame, block align and bits per sample.
    put16(out, 2);
    put32(out, 48000);
    put32(out, 48000 * 4);
    put16(out, 4);
    put16(out, 16);
    out.write("data", 4);
    put32(out, dataBytes);
    std::vector<char> bytes(dataBytes);
    for (std::size_t i = 0; i < interleaved.size(); ++i) {
      // Converting to uint16 keeps the two's-complement bits, which are then stored low byte
      // first.
      const auto v = static_cast<uint16_t>(interleaved[i]);
      bytes[2 * i] = static_cast<char>(v & 0xff);
      bytes[2 * i + 1] = static_cast<char>(v >> 8);
    }
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Stream errors are sticky, so this one check also catches any failed write above.
    if (!out.flush()) throw std::runtime_error("cannot write " + partial.string());
  }
  // The rename comes after the inner block has closed the ofstream.
  std::filesystem::rename(partial, path);
}

}  // namespace music
