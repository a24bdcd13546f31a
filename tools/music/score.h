// Harmony and melody: chords, voicings and a phrase writer that builds an
// eight-bar tune from a two-bar motif over a chord progression.
#pragma once

#include <vector>

#include "dsp.h"

namespace music {

constexpr int kStepsPerBar = 16;

struct Chord {
  int root;                       // pitch class, 0 = C
  std::vector<int> intervals;     // semitones above the root; the first three make the triad
  bool hasTone(int pitch) const;  // in the triad
  bool colours(int pitch) const;  // any tone of the chord
  int pitchNear(int low) const;   // the root's MIDI pitch in [low, low + 12)
  // The chord's tones, each in [low, low + 12), low to high.
  std::vector<int> voicing(int low) const;
  // Every tone of the chord in [low, high], low to high.
  std::vector<int> tonesBetween(int low, int high) const;
};

struct Note {
  double step;    // sixteenths from the phrase's start
  double length;  // sixteenths
  int pitch;
  double velocity;
};

struct Cell {
  int step;
  int length;
};
using Rhythm = std::vector<Cell>;  // two bars

struct MelodyStyle {
  std::vector<int> scale;  // pitch classes the tune may use
  int low, high;           // its range
  std::vector<Rhythm> motifs;
  std::vector<Rhythm> cadences;
};

// Eight bars of tune over `chords` (one per bar): motif, answer, motif again
// (now over other chords), and a cadence that comes to rest on a chord tone.
std::vector<Note> writePhrase(Random& random, const std::vector<Chord>& chords, const MelodyStyle& style);

// The same tune a third lower inside the scale, for a second voice.
std::vector<Note> harmonyBelow(const std::vector<Note>& tune, const std::vector<Chord>& chords,
                               const MelodyStyle& style);

}  // namespace music
