/*
 * Renders the game's two music loops by filling an Arranger bar by bar. Each bar gets a pad chord,
 * an arpeggio or stab line, a bass figure and drum patterns chosen by its section or block. Each
 * section's melody from writePhrase is then laid over its bars with tune. Both renders end in
 * finish, which adds the reverb and echo returns to the dry mix. Every random draw comes from the
 * one generator owned by the arranger, so the order of the calls that take random shapes the whole
 * result.
 */
#include "tracks.h"

#include <algorithm>
#include <array>
#include <functional>

#include "arranger.h"
#include "effects.h"

namespace music {
namespace {

// Semitones above C, with the sharps spelled Cs and Fs; only the classes these chords and scales
// use are named.
enum PitchClass { C = 0, Cs = 1, D = 2, E = 4, Fs = 6, G = 7, A = 9, B = 11 };

// Sums the dry bus with the reverb return at gain 3 and the echo return at gain 0.6, frame by
// frame. The loop runs over the dry frames, so both returns must be at least that long. The dry
// buffer is moved out, leaving arranger.mix.dry in a moved-from state, so this is the last step of
// a render.
Stereo finish(Arranger& arranger, double room, std::size_t echoFrames, double echoFeedback) {
  const Stereo wet = reverb(arranger.mix.reverbSend, room, 0.35);
  const Stereo echoed = echo(arranger.mix.echoSend, echoFrames, echoFeedback);
  Stereo out = std::move(arranger.mix.dry);
  for (std::size_t i = 0; i < out.frames(); ++i) {
    out.left[i] += wet.left[i] * 3.0f + echoed.left[i] * 0.6f;
    out.right[i] += wet.right[i] * 3.0f + echoed.right[i] * 0.6f;
  }
  return out;
}

using Progression = std::vector<Chord>;

// ---- Fresh powder ----------------------------------------------------------

constexpr std::size_t kCalmStep = 6750;  // frames per sixteenth: 106.67 beats a minute
// At 48 kHz a sixteenth of 6750 frames makes a bar of 108,000 frames, so 80 bars are 8,640,000
// frames, or 180 s. 80 bars are also ten eight-bar sections, the size of the sections array.
constexpr int kCalmBars = 80;

// Light is hats with a sparse kick and snare; Full is the whole kit with fills and crashes.
enum class Drums { Light, Full };

// One eight-bar stretch of the calm loop; each pointer targets a local of renderCalmLoop, and null
// leaves that part silent.
struct Section {
  const Progression* chords;
  Drums drums;
  const std::vector<Note>* lead;      // on the bell
  const std::vector<Note>* softLead;  // on the plucked string
  const std::vector<Note>* harmony;
};

}  // namespace

Stereo renderCalmLoop() {
  Arranger arranger(kCalmStep, kCalmBars, 0x5EED0001);
  Random& random = arranger.random;

  // Aadd9's 14 is the ninth; voicing folds it into the octave like any other tone, while hasTone
  // looks only at the first three intervals.
  const Chord Dmaj7{D, {0, 4, 7, 11}}, Aadd9{A, {0, 4, 7, 14}}, Bm7{B, {0, 3, 7, 10}}, Gmaj7{G, {0, 4, 7, 11}},
      Em7{E, {0, 3, 7, 10}}, Fsm7{Fs, {0, 3, 7, 10}};
  const Progression intro{Dmaj7, Gmaj7, Dmaj7, Gmaj7, Bm7, Gmaj7, Em7, Aadd9};
  const Progression verse{Dmaj7, Aadd9, Bm7, Gmaj7, Dmaj7, Aadd9, Gmaj7, Aadd9};
  const Progression chorus{Bm7, Gmaj7, Dmaj7, Aadd9, Bm7, Gmaj7, Em7, Aadd9};
  const Progression bridge{Gmaj7, Aadd9, Fsm7, Bm7, Gmaj7, Aadd9, Em7, Aadd9};

  // Both scales are D-based pitch classes: the five-note pentatonic for the plainer verse tune,
  // and the full major scale for chorus, bridge and harmony.
  const std::vector<int> pentatonic{D, E, Fs, A, B}, major{D, E, Fs, G, A, B, Cs};
  // Each rhythm spans two bars (32 sixteenths) as cells of start and length; the fourth starts on
  // step 2, leaving a rest before its first note.
  const std::vector<Rhythm> motifs{
      {{0, 4}, {4, 2}, {6, 2}, {8, 6}, {14, 2}, {16, 4}, {20, 4}, {24, 8}},
      {{0, 2}, {2, 2}, {4, 4}, {8, 4}, {12, 4}, {16, 6}, {22, 2}, {24, 8}},
      {{0, 6}, {6, 2}, {8, 4}, {12, 2}, {14, 2}, {16, 8}, {26, 2}, {28, 4}},
      {{2, 2}, {4, 2}, {6, 4}, {10, 2}, {12, 4}, {16, 4}, {20, 2}, {22, 2}, {24, 8}},
      {{0, 3}, {3, 3}, {6, 2}, {8, 8}, {16, 3}, {19, 3}, {22, 2}, {24, 4}, {28, 4}},
  };
  // Cadences end early, at step 28 or 30 of 32, leaving a breath before the next phrase.
  const std::vector<Rhythm> cadences{
      {{0, 4}, {4, 4}, {8, 4}, {12, 4}, {16, 12}},
      {{0, 2}, {2, 2}, {4, 4}, {8, 8}, {16, 12}},
      {{0, 6}, {6, 2}, {8, 8}, {16, 14}},
  };
  // The lead range is MIDI 69 to 86; the low style drops it to 62 to 79 and keeps only motifs 2
  // and 4 for the quieter break tune.
  const MelodyStyle simple{pentatonic, 69, 86, motifs, cadences};
  const MelodyStyle singing{major, 69, 86, motifs, cadences};
  const MelodyStyle low{pentatonic, 62, 79, {motifs[2], motifs[4]}, cadences};

  // Each call draws from random, so themeA and themeA2 differ even though both are written over
  // verse with the same style.
  const std::vector<Note> themeA = writePhrase(random, verse, simple);
  const std::vector<Note> themeA2 = writePhrase(random, verse, simple);
  const std::vector<Note> themeB = writePhrase(random, chorus, singing);
  const std::vector<Note> themeC = writePhrase(random, bridge, singing);
  const std::vector<Note> breakTune = writePhrase(random, intro, low);
  // Both harmonies move inside the seven-note major scale, including the one under themeA, which
  // was written on the pentatonic.
  const std::vector<Note> harmonyA = harmonyBelow(themeA, verse, singing);
  const std::vector<Note> harmonyB = harmonyBelow(themeB, chorus, singing);

  // The outro is the intro again, so the loop's end leads back into its start.
  const std::array<Section, 10> sections{{
      {&intro, Drums::Light, nullptr, nullptr, nullptr},
      {&verse, Drums::Full, &themeA, nullptr, nullptr},
      {&verse, Drums::Full, &themeA2, nullptr, nullptr},
      {&chorus, Drums::Full, &themeB, nullptr, nullptr},
      {&intro, Drums::Light, nullptr, &breakTune, nullptr},
      {&verse, Drums::Full, &themeA, nullptr, nullptr},
      {&bridge, Drums::Full, &themeC, nullptr, nullptr},
      {&chorus, Drums::Full, &themeB, nullptr, &harmonyB},
      {&verse, Drums::Full, &themeA, nullptr, &harmonyA},
      {&intro, Drums::Light, nullptr, &breakTune, nullptr},
  }};

  const Channel kickCh{0.85, 0.0, 0.0, 0.0}, snareCh{0.3, 0.05, 0.14, 0.0}, hatCh{0.14, 0.3, 0.03, 0.0},
      crashCh{0.07, -0.25, 0.1, 0.0}, tomCh{0.3, -0.2, 0.12, 0.0}, bassCh{0.5, 0.0, 0.0, 0.0},
      padCh{0.16, 0.0, 0.4, 0.0}, arpCh{0.2, -0.35, 0.3, 0.12}, leadCh{0.3, 0.05, 0.25, 0.22},
      softLeadCh{0.34, 0.1, 0.3, 0.2}, harmonyCh{0.15, 0.35, 0.3, 0.1};

  // The bell uses the held length it gets from tune; the pluck ignores it and draws from random
  // instead.
  const auto bellVoice = [](int p, double held, double v) { return bell(p, held, v); };
  const auto pluckVoice = [&](int p, double, double v) { return pluck(p, v, random); };

  for (std::size_t s = 0; s < sections.size(); ++s) {
    const Section& section = sections[s];
    // Sections are back to back: section s starts at bar 8s, so the last section fills bars 72 to
    // 79.
    const int first = static_cast<int>(s) * 8;
    for (int b = 0; b < 8; ++b) {
      const int bar = first + b;
      const Chord& chord = (*section.chords)[static_cast<std::size_t>(b)];
      const bool lastBar = b == 7;

      // The pad length is 15.5 sixteenths, the same unit the bass passes from its cells, so it
      // ends just before the next bar's pad. For Dmaj7, voicing(54) gives 54, 57, 61, 62.
      arranger.place(bar * kStepsPerBar, pad(chord.voicing(54), arranger.seconds(15.5), 0.8), padCh);

      {  // plucked arpeggio in eighths
        // tonesBetween keeps every octave of the chord that falls in range. For Dmaj7 that is 62,
        // 66, 69, 73, 74, 78, 81, so kOrder plays 62, 66, 69, 73, 74, 73, 69, 66. The modulo wraps
        // the index if fewer than five tones fall in range.
        const std::vector<int> tones = chord.tonesBetween(62, 81);
        static const int kOrder[] = {0, 1, 2, 3, 4, 3, 2, 1};
        // Under full drums the arpeggio steps back to 0.6, and every offbeat eighth plays at 0.8
        // of that level.
        const double level = section.drums == Drums::Full ? 0.6 : 0.85;
        for (int i = 0; i < 8; ++i) {
          const int pitch = tones[static_cast<std::size_t>(kOrder[i]) % tones.size()];
          arranger.place(bar * kStepsPerBar + 2 * i, pluck(pitch, level * (i % 2 ? 0.8 : 1.0), random), arpCh);
        }
      }

      {  // bass groove
        // The root lies in [33, 45), and the groove adds offsets 0, 7 and 12. For D it plays 38,
        // 38, 45, 50, 45, each note held for 0.9 of its cell to leave a gap.
        const int root = chord.pitchNear(33);
        struct BassNote {
          int step, offset, length;
        };
        static const BassNote kGroove[] = {{0, 0, 6}, {6, 0, 2}, {8, 7, 3}, {12, 12, 2}, {14, 7, 2}};
        for (const auto& n : kGroove) {
          // The bass is brighter under full drums, and the downbeat note is louder than the rest.
          const double bright = section.drums == Drums::Full ? 0.6 : 0.3;
          arranger.place(bar * kStepsPerBar + n.step,
                         bass(root + n.offset, arranger.seconds(n.length * 0.9), n.step == 0 ? 0.95 : 0.75, bright),
                         bassCh);
        }
      }

      const auto snareHit = [&](double v) { return snare(v, random); };
      const auto hatHit = [&](double v) { return hat(v, false, random); };
      if (section.drums == Drums::Full) {
        // Sixteen step levels per bar, where zero means no hit, handed to pattern.
        std::vector<double> kicks(16, 0.0), snares(16, 0.0), hats(16, 0.0);
        kicks[0] = 1.0;
        kicks[10] = 0.8;
        // bar is 8s + b, so bar % 2 follows b, and odd bars get an extra kick on step 7.
        if (bar % 2) kicks[7] = 0.5;
        snares[4] = snares[12] = 0.8;
        // Eighth-note hats, accented on each beat.
        for (int i = 0; i < 16; i += 2) hats[static_cast<std::size_t>(i)] = i % 4 == 0 ? 0.55 : 0.38;
        if (random.chance(0.4)) hats[15] = 0.2;
        // The section's last bar gets a snare run on steps 13 to 15 and two falling toms, 50 then
        // 45, leading into the next section.
        if (lastBar) {
          snares[13] = 0.45;
          snares[14] = 0.6;
          snares[15] = 0.75;
          arranger.place(bar * kStepsPerBar + 8, tom(50, 0.8), tomCh);
          // Keeps tomCh's first and third fields but uses 0.2 for the second, against tomCh's
          // -0.2, and 0 for the fourth.
          arranger.place(bar * kStepsPerBar + 10, tom(45, 0.8), Channel{tomCh.gain, 0.2, tomCh.reverb, 0.0});
        }
        arranger.pattern(bar, kicks, kickCh, kick);
        arranger.pattern(bar, snares, snareCh, snareHit);
        arranger.pattern(bar, hats, hatCh, hatHit);
        // bar % 4 == 3 holds when b is 3 or 7; excluding the last bar leaves one open hat, on step
        // 14 of the section's fourth bar.
        if (bar % 4 == 3 && !lastBar) arranger.place(bar * kStepsPerBar + 14, hat(0.35, true, random), hatCh);
        // A crash marks the first bar of each Full section.
        if (b == 0) arranger.place(bar * kStepsPerBar, crash(0.7, random), crashCh);
      } else if (section.drums == Drums::Light) {
        std::vector<double> hats(16, 0.0);
        for (int i = 0; i < 16; i += 2) hats[static_cast<std::size_t>(i)] = i % 4 == 0 ? 0.32 : 0.22;
        arranger.pattern(bar, hats, hatCh, hatHit);
        // In Light sections the kick falls on the downbeat of even bars, and the snare on step 12
        // plays only in the second half.
        if (b % 2 == 0) arranger.place(bar * kStepsPerBar, kick(0.55), kickCh);
        if (b >= 4) arranger.place(bar * kStepsPerBar + 12, snare(0.3, random), snareCh);
      }
    }
    // The tunes go in after the section's bars are filled, starting at its first bar; note steps
    // count from there.
    if (section.lead) arranger.tune(first, *section.lead, leadCh, bellVoice);
    if (section.softLead) arranger.tune(first, *section.softLead, softLeadCh, pluckVoice);
    if (section.harmony) arranger.tune(first, *section.harmony, harmonyCh, pluckVoice);
  }
  // The echo delay is three sixteenths, 20,250 frames.
  return finish(arranger, 0.6, kCalmStep * 3, 0.35);
}

// ---- Avalanche --------------------------------------------------------------

namespace {
constexpr std::size_t kAvalancheStep = 5120;  // 16 steps = one bar of 81,920 frames
// A beat of 20,480 frames at 48 kHz gives 140.625 beats a minute; 64 bars make eight eight-bar
// blocks.
constexpr int kAvalancheBars = 64;
}  // namespace

Stereo renderAvalancheLoop() {
  Arranger arranger(kAvalancheStep, kAvalancheBars, 0x5EED0002);
  Random& random = arranger.random;

  const Chord Bm{B, {0, 3, 7}}, Gmaj{G, {0, 4, 7}}, Dmaj{D, {0, 4, 7}}, Amaj{A, {0, 4, 7}}, Fsm{Fs, {0, 3, 7}};
  // The two four-bar progressions and which one each eight-bar block plays:
  // the game's rumble hits these roots on the bar lines.
  const std::array<std::array<Chord, 4>, 2> progressions{{{Bm, Gmaj, Dmaj, Amaj}, {Gmaj, Amaj, Fsm, Bm}}};
  // Blocks 1, 5 and 7 play the second progression and the rest play the first; chordsOf repeats
  // the chosen four chords to fill eight bars.
  constexpr std::array<int, 8> kBlockProgression = {0, 1, 0, 0, 0, 1, 0, 1};
  // Bass roots at the pitches of the rumble: B1, G1, D2, A1, F#1.
  const auto bassRoot = [](const Chord& c) { return c.pitchNear(30); };

  // B natural minor.
  const std::vector<int> minor{B, Cs, D, E, Fs, G, A};
  const std::vector<Rhythm> motifs{
      {{0, 2}, {2, 2}, {4, 2}, {6, 2}, {8, 4}, {12, 2}, {14, 2}, {16, 6}, {22, 2}, {24, 4}, {28, 4}},
      {{0, 3}, {3, 3}, {6, 2}, {8, 3}, {11, 3}, {14, 2}, {16, 4}, {20, 4}, {24, 8}},
      {{0, 4}, {4, 2}, {6, 2}, {8, 2}, {10, 2}, {12, 4}, {16, 2}, {18, 2}, {20, 2}, {22, 2}, {24, 8}},
  };
  const std::vector<Rhythm> cadences{
      {{0, 2}, {2, 2}, {4, 2}, {6, 2}, {8, 8}, {16, 14}},
      {{0, 3}, {3, 3}, {6, 2}, {8, 8}, {16, 12}},
  };
  const MelodyStyle style{minor, 66, 83, motifs, cadences};
  const auto chordsOf = [&](int block) {
    const auto& p = progressions[static_cast<std::size_t>(kBlockProgression[static_cast<std::size_t>(block)])];
    return Progression{p[0], p[1], p[2], p[3], p[0], p[1], p[2], p[3]};
  };
  // Each theme is written over the chords of the block it plays in: theme1 for block 1, theme2 for
  // blocks 2 and 6, theme2b for 3, theme3 for 7 and breakdown for 4. Changing kBlockProgression
  // means these arguments must change with it.
  const std::vector<Note> theme1 = writePhrase(random, chordsOf(1), style);
  const std::vector<Note> theme2 = writePhrase(random, chordsOf(0), style);
  const std::vector<Note> theme2b = writePhrase(random, chordsOf(0), style);
  const std::vector<Note> theme3 = writePhrase(random, chordsOf(7), style);
  // The breakdown lead sits lower, 62 to 78, and uses only the third motif.
  const std::vector<Note> breakdown =
      writePhrase(random, chordsOf(4), MelodyStyle{minor, 62, 78, {motifs[2]}, cadences});

  const Channel kickCh{0.9, 0.0, 0.0, 0.0}, snareCh{0.34, 0.0, 0.15, 0.0}, hatCh{0.1, 0.35, 0.02, 0.0},
      openHatCh{0.09, -0.3, 0.05, 0.0}, crashCh{0.08, -0.25, 0.1, 0.0}, tomCh{0.32, 0.2, 0.1, 0.0},
      bassCh{0.42, 0.0, 0.0, 0.0}, padCh{0.12, 0.0, 0.35, 0.0}, stabCh{0.13, 0.4, 0.15, 0.2},
      leadCh{0.16, -0.05, 0.2, 0.25};
  const auto leadVoice = [](int p, double held, double v) { return pulseLead(p, held, v); };

  // What plays in each block: 0 full, 1 full with lead, 4 breakdown, 5 build.
  const std::array<const std::vector<Note>*, 8> leads{nullptr,    &theme1, &theme2, &theme2b,
                                                      &breakdown, nullptr, &theme2, &theme3};
  for (int block = 0; block < 8; ++block) {
    const Progression chords = chordsOf(block);
    const bool breakdownBlock = block == 4;
    const bool buildBlock = block == 5;
    for (int b = 0; b < 8; ++b) {
      const int bar = block * 8 + b;
      const Chord& chord = chords[static_cast<std::size_t>(b)];
      const int root = bassRoot(chord);
      const bool lastBar = b == 7;

      // The pad is louder in the breakdown, where the stabs and the driving bass drop out.
      arranger.place(bar * kStepsPerBar, pad(chord.voicing(54), arranger.seconds(15.5), breakdownBlock ? 1.0 : 0.7),
                     padCh);

      if (breakdownBlock) {
        // In the breakdown the bass plays one long root per bar, 14 sixteenths.
        arranger.place(bar * kStepsPerBar, bass(root, arranger.seconds(14), 0.9, 0.25), bassCh);
      } else {
        for (int i = 0; i < 8; ++i) {
          // The eighths alternate root and octave, with the fifth on the last one: offsets 0, 12,
          // 0, 12, 0, 12, 0, 7. In the build block the brightness climbs 0.06 a bar, from 0.5 to
          // 0.92.
          const int offset = i == 7 ? 7 : (i % 2 ? 12 : 0);
          arranger.place(
              bar * kStepsPerBar + 2 * i,
              bass(root + offset, arranger.seconds(1.6), i == 0 ? 1.0 : 0.78, buildBlock ? 0.5 + 0.06 * b : 0.8),
              bassCh);
        }
      }

      if (!breakdownBlock) {
        // For Bm the tones in [59, 79] are 59, 62, 66, 71, 74, 78. The first half-bar plays 59,
        // 62, 66, 71, 66, 62, 66, 74, and the second shifts each index up one, giving 62, 66, 71,
        // 74, 71, 66, 71, 78. The first sixteenth of each beat is accented.
        const std::vector<int> tones = chord.tonesBetween(59, 79);
        static const int kOrder[] = {0, 1, 2, 3, 2, 1, 2, 4};
        for (int i = 0; i < 16; ++i) {
          const int pitch = tones[static_cast<std::size_t>(kOrder[i % 8] + (i >= 8 ? 1 : 0)) % tones.size()];
          arranger.place(bar * kStepsPerBar + i, sawStab(pitch, arranger.seconds(0.8), i % 4 == 0 ? 0.9 : 0.6), stabCh);
        }
      }

      const auto snareHit = [&](double v) { return snare(v, random); };
      const auto hatHit = [&](double v) { return hat(v, false, random); };
      std::vector<double> kicks(16, 0.0), snares(16, 0.0), hats(16, 0.0);
      // The breakdown is in half time: kick on steps 0 and 10, snare only on step 8.
      if (breakdownBlock) {
        kicks[0] = 1.0;
        kicks[10] = 0.8;
        snares[8] = 0.8;
        for (int i = 0; i < 16; i += 2) hats[static_cast<std::size_t>(i)] = 0.3;
      } else {
        // Four-on-the-floor kicks and backbeat snares, with a ghost snare on step 7 half the time.
        kicks[0] = kicks[4] = kicks[8] = kicks[12] = 1.0;
        snares[4] = snares[12] = 0.85;
        if (random.chance(0.5)) snares[7] = 0.2;
        for (int i = 0; i < 16; ++i) hats[static_cast<std::size_t>(i)] = i % 2 == 0 ? 0.45 : 0.24;
        // Step 14's closed hat is cleared because an open hat plays there on its own channel.
        hats[14] = 0.0;
        arranger.place(bar * kStepsPerBar + 14, hat(0.4, true, random), openHatCh);
      }
      // Bar 6 rolls in eighths and bar 7 in sixteenths, overwriting the backbeat. The level rises
      // from 0.35 at bar 6 step 0 to about 0.83 at bar 7 step 15. Because this is an if/else-if,
      // the roll takes the place of the last-bar fill in the build block.
      if (buildBlock && b >= 6) {
        // A snare roll that tightens into the next block.
        for (int i = 0; i < 16; i += (b == 6 ? 2 : 1))
          snares[static_cast<std::size_t>(i)] = 0.35 + 0.5 * (b - 6 + i / 16.0) / 2;
      } else if (lastBar) {
        snares[13] = 0.5;
        snares[14] = 0.65;
        snares[15] = 0.8;
        arranger.place(bar * kStepsPerBar + 8, tom(52, 0.85), tomCh);
        arranger.place(bar * kStepsPerBar + 10, tom(47, 0.85), Channel{tomCh.gain, -0.2, tomCh.reverb, 0.0});
      }
      arranger.pattern(bar, kicks, kickCh, kick);
      arranger.pattern(bar, snares, snareCh, snareHit);
      arranger.pattern(bar, hats, hatCh, hatHit);
      // A crash opens each block except the breakdown.
      if (b == 0 && !breakdownBlock) arranger.place(bar * kStepsPerBar, crash(0.8, random), crashCh);
    }
    // Blocks 0 and 5 have no lead.
    if (leads[static_cast<std::size_t>(block)]) {
      arranger.tune(block * 8, *leads[static_cast<std::size_t>(block)], leadCh, leadVoice);
    }
  }
  // The echo delay is three sixteenths, 15,360 frames.
  return finish(arranger, 0.5, kAvalancheStep * 3, 0.3);
}

}  // namespace music
