/*
 * Writes melody phrases and a harmony line from a list of chords and a MelodyStyle. writePhrase
 * picks a motif and a cadence rhythm and draws random moves counted in scale positions. A
 * PhraseWriter then walks an index through the style's scale pitches, pulling strong or clashing
 * notes onto chord tones and the final note onto the chord root. It writes parts at bars 0, 2, 4
 * and 6. harmonyBelow shadows an existing tune two scale positions lower. The Chord methods
 * compare pitch classes.
 */
#include "score.h"

#include <algorithm>
#include <cstdlib>

namespace music {
namespace {

// Adding 12 before the second % keeps negative pitches in 0..11; -1 gives 11.
int pitchClass(int pitch) { return ((pitch % 12) + 12) % 12; }

// Ascending list of every pitch from low to high inclusive whose class is in the scale; moves
// index this list, not semitones.
std::vector<int> scalePitches(const MelodyStyle& style) {
  std::vector<int> pitches;
  for (int p = style.low; p <= style.high; ++p) {
    if (std::find(style.scale.begin(), style.scale.end(), pitchClass(p)) != style.scale.end()) pitches.push_back(p);
  }
  return pitches;
}

// Mostly steps, some skips, the odd leap.
int randomMove(Random& random) {
  // Of 13 entries, eight are ±1, four are ±2 and one is 0.
  static const int kMoves[] = {-2, -2, -1, -1, -1, -1, 0, 1, 1, 1, 1, 2, 2};
  return kMoves[random.below(static_cast<int>(std::size(kMoves)))];
}

class PhraseWriter {
 public:
  PhraseWriter(const std::vector<Chord>& chords, const MelodyStyle& style)
      : chords_(chords), pitches_(scalePitches(style)) {}

  // Starts on the bar-0 chord tone nearest the middle of the range. Call it before realise, or
  // index_ stays at 0, the lowest pitch.
  void start() { index_ = nearestChordTone(centre(), 0, 0); }

  void realise(const Rhythm& rhythm, const std::vector<int>& moves, int firstBar, bool endOnRoot) {
    for (std::size_t i = 0; i < rhythm.size(); ++i) {
      const Cell& cell = rhythm[i];
      // cell.step counts from firstBar, so a cell past the first bar reads a later bar's chord;
      // chords_ needs an entry for every bar reached.
      const int bar = firstBar + cell.step / kStepsPerBar;
      // A tune that strays far from the middle of its range turns back.
      int next = index_ + moves[i];
      // With 15 pitches the centre is 7; from index 11 a move of +2 gives 13, which is 6 away, so
      // 9 is used instead.
      if (std::abs(next - centre()) > kStray) next = index_ - moves[i];
      next = std::clamp(next, 0, static_cast<int>(pitches_.size()) - 1);
      // Strong cells fall on a step divisible by 8 or last 6 steps or more; they are pulled onto a
      // chord tone in the direction of the move.
      const bool strong = cell.step % 8 == 0 || cell.length >= 6;
      const bool last = endOnRoot && i + 1 == rhythm.size();
      if (last) next = nearestRoot(next, bar);
      else if (strong || clashes(pitches_[next], bar, cell.length)) next = nearestChordTone(next, bar, moves[i]);
      index_ = next;
      const double velocity = (cell.step % 4 == 0 ? 0.9 : 0.74);
      notes_.push_back({static_cast<double>(firstBar * kStepsPerBar + cell.step), static_cast<double>(cell.length),
                        pitches_[next], velocity});
    }
  }

  std::vector<Note> notes() const { return notes_; }

 private:
  static constexpr int kStray = 5;
  int centre() const { return static_cast<int>(pitches_.size()) / 2; }

  // A held tone a semitone above a chord tone grinds against the pad.
  bool clashes(int pitch, int bar, int length) const {
    // Notes under 3 steps never clash; longer ones clash when one semitone above any chord
    // interval, including intervals beyond the first three.
    if (length < 3) return false;
    for (int t : chords_[bar].intervals) {
      if (pitchClass(pitch - 1) == pitchClass(chords_[bar].root + t)) return true;
    }
    return false;
  }

  int nearestChordTone(int from, int bar, int direction) const {
    return nearestWhere(from, direction, [&](int p) { return chords_[bar].hasTone(p); });
  }

  int nearestRoot(int from, int bar) const {
    return nearestWhere(from, 0, [&](int p) { return pitchClass(p) == chords_[bar].root; });
  }

  template <typename Wanted>
  int nearestWhere(int from, int direction, Wanted wanted) const {
    const int size = static_cast<int>(pitches_.size());
    // Distance 0 tests from itself first; if no pitch in the list qualifies, from is returned
    // unchanged.
    for (int distance = 0; distance < size; ++distance) {
      // Prefer the way the tune was moving.
      const int first = direction < 0 ? from - distance : from + distance;
      const int second = direction < 0 ? from + distance : from - distance;
      if (first >= 0 && first < size && wanted(pitches_[first])) return first;
      if (second >= 0 && second < size && wanted(pitches_[second])) return second;
    }
    return from;
  }

  const std::vector<Chord>& chords_;
  std::vector<int> pitches_;
  std::vector<Note> notes_;
  int index_ = 0;
};

}  // namespace

bool Chord::hasTone(int pitch) const {
  // Only the first three intervals count here, while colours also accepts any later interval.
  for (std::size_t i = 0; i < 3 && i < intervals.size(); ++i) {
    if (pitchClass(pitch) == pitchClass(root + intervals[i])) return true;
  }
  return false;
}

bool Chord::colours(int pitch) const {
  for (int t : intervals) {
    if (pitchClass(pitch) == pitchClass(root + t)) return true;
  }
  return false;
}

// Lowest pitch at or above low with the root's class: root 2 and low 36 give 36 + pitchClass(-34)
// = 38.
int Chord::pitchNear(int low) const { return low + pitchClass(root - low); }

std::vector<int> Chord::voicing(int low) const {
  std::vector<int> notes;
  // Each interval is folded into the octave starting at low, so the sorted, deduplicated result
  // lies within 11 semitones above low.
  for (int t : intervals) notes.push_back(low + pitchClass(root + t - low));
  std::sort(notes.begin(), notes.end());
  notes.erase(std::unique(notes.begin(), notes.end()), notes.end());
  return notes;
}

std::vector<int> Chord::tonesBetween(int low, int high) const {
  std::vector<int> notes;
  for (int p = low; p <= high; ++p) {
    if (colours(p)) notes.push_back(p);
  }
  return notes;
}

std::vector<Note> writePhrase(Random& random, const std::vector<Chord>& chords, const MelodyStyle& style) {
  const Rhythm& motif = style.motifs[random.below(static_cast<int>(style.motifs.size()))];
  const Rhythm& cadence = style.cadences[random.below(static_cast<int>(style.cadences.size()))];
  std::vector<int> moves, answer, closing;
  // The first move is 0, so each restatement starts from the pitch the previous part ended on.
  for (std::size_t i = 0; i < motif.size(); ++i) moves.push_back(i == 0 ? 0 : randomMove(random));
  answer = moves;
  // The answer copies the motif's moves but redraws the last two, so it differs only at its end.
  for (std::size_t i = answer.size() > 2 ? answer.size() - 2 : 0; i < answer.size(); ++i)
    answer[i] = randomMove(random);
  // The cadence steps up once, then only moves down or stays.
  for (std::size_t i = 0; i < cadence.size(); ++i) closing.push_back(i == 0 ? 1 : -std::abs(randomMove(random)));

  PhraseWriter writer(chords, style);
  writer.start();
  writer.realise(motif, moves, 0, false);
  writer.realise(motif, answer, 2, false);
  writer.realise(motif, moves, 4, false);
  writer.realise(cadence, closing, 6, true);
  return writer.notes();
}

std::vector<Note> harmonyBelow(const std::vector<Note>& tune, const std::vector<Chord>& chords,
                               const MelodyStyle& style) {
  // Extends the scale an octave below style.low, so low tune notes still have two positions
  // beneath them.
  const std::vector<int> pitches = scalePitches(MelodyStyle{style.scale, style.low - 12, style.high, {}, {}});
  std::vector<Note> harmony;
  for (const Note& note : tune) {
    auto at = std::find(pitches.begin(), pitches.end(), note.pitch);
    // Skips notes outside the scale and the two lowest positions, which have no third below.
    if (at == pitches.end() || at - pitches.begin() < 2) continue;
    int pitch = *(at - 2);
    // The bar index wraps with % chords.size(), so a tune longer than the chord list reuses the
    // chords from the start.
    const Chord& chord = chords[static_cast<std::size_t>(note.step) / kStepsPerBar % chords.size()];
    // A third below that is not in the chord gives way to the tone that is.
    if (!chord.colours(pitch) && at - pitches.begin() >= 3 && chord.colours(*(at - 3))) pitch = *(at - 3);
    harmony.push_back({note.step, note.length, pitch, note.velocity * 0.8});
  }
  return harmony;
}

}  // namespace music
