// Renders one of the game's music tracks:
//   norv_music calm TRACK.wav [LOOP.wav]   the calm track, and its bare loop
//   norv_music avalanche TRACK.wav
#include <cstdio>
#include <exception>
#include <string>

#include "tracks.h"
#include "wav.h"

int main(int argc, char** argv) {
  const std::string which = argc > 2 ? argv[1] : "";
  if ((which != "calm" && which != "avalanche") || argc > 4) {
    std::fprintf(stderr, "usage: %s calm|avalanche TRACK.wav [LOOP.wav]\n", argv[0]);
    return 2;
  }
  try {
    const auto loop = music::toPcm(which == "calm" ? music::renderCalmLoop() : music::renderAvalancheLoop());
    music::writeWav(argv[2], music::withLeadIn(loop));
    if (argc == 4) music::writeWav(argv[3], loop);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "norv_music: %s\n", e.what());
    return 1;
  }
  return 0;
}
