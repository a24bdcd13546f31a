// 16-bit stereo PCM at 48 kHz: the loop's samples and the RIFF WAVE file.
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

#include "mix.h"

namespace music {

constexpr std::size_t kLeadInFrames = 288000;  // 6 s

// Scales the loop so its loudest sample sits just under full scale, and
// rounds it to interleaved 16-bit samples.
std::vector<int16_t> toPcm(const Stereo& loop);

// The lead-in (a copy of the loop's last six seconds) followed by the loop:
// played from the start and then looped from the lead-in's end, it never
// has a seam.
std::vector<int16_t> withLeadIn(const std::vector<int16_t>& loop);

// Writes a 44-byte-header RIFF WAVE file; throws std::runtime_error on failure.
void writeWav(const std::filesystem::path& path, const std::vector<int16_t>& interleaved);

}  // namespace music
