/*
 * Checks the block-based synthesizer against timing worked out by hand and against a plain model
 * that computes one frame at a time. Songs are built with test helpers, compiled and rendered in
 * blocks; the tests then look at the samples or at the tick the core publishes. Many comparisons
 * are exact, so a change in the order of float operations in the core has to be made in the model
 * too. Many frame counts rest on one figure: at 44100 Hz and 120 BPM a tick is 5512.5 frames and a
 * bar of 16 ticks is 88200.
 */
#include "audio/ChipCore.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "Songs.hpp"

namespace varkoon {
namespace {

using testkit::compiled;
using testkit::denseSong;
using testkit::emptySong;
using testkit::note;

std::vector<float> renderBlocks(ChipCore& core, int frames, int block) {
  std::vector<float> out(static_cast<size_t>(frames));
  for (int done = 0; done < frames;) {
    const int n = std::min(block, frames - done);
    core.render(out.data() + done, n);
    done += n;
  }
  return out;
}

// The published tick after each single-frame block.
std::vector<int64_t> ticksPerFrame(ChipCore& core, int frames) {
  // The tick can only be read between blocks, so blocks of one frame are what make the tick of
  // each frame visible.
  std::vector<int64_t> ticks;
  float sample = 0;
  for (int f = 0; f < frames; ++f) {
    core.render(&sample, 1);
    ticks.push_back(core.publishedTick());
  }
  return ticks;
}

// The result counts from the start of the vector, not from the search start, and is -1 when the
// tick does not occur.
int firstFrameOf(const std::vector<int64_t>& ticks, int64_t tick, size_t from = 0) {
  const auto it = std::find(ticks.begin() + static_cast<ptrdiff_t>(from), ticks.end(), tick);
  return it == ticks.end() ? -1 : static_cast<int>(it - ticks.begin());
}

float peak(const std::vector<float>& samples, size_t from, size_t to) {
  float p = 0;
  for (size_t i = from; i < to; ++i) p = std::max(p, std::abs(samples[i]));
  return p;
}

// The synthesizer frame by frame, exactly as the algorithm reads, to hold the
// core's block-wise loop to the same figures.
class ReferenceCore {
 public:
  // Keeps only a reference to the song, so the caller's song must outlive this object.
  ReferenceCore(const CompiledSong& pattern, double sampleRate) : p_(pattern), sr_(sampleRate) {}

  float next() {
    // The tick length is added to what is left, not assigned, so the fraction carries over. With
    // 5512.5 frames per tick the counter stands at -0.5 after 5513 frames; tick 1 starts there,
    // and tick 2 only 5512 frames later, at 11025.
    if (samplesToNextTick_ <= 0) {
      advanceTick();
      samplesToNextTick_ += musical_time::framesPerTick(sr_, p_.tempo);
    }
    samplesToNextTick_ -= 1;
    float sum = 0;
    for (size_t i = 0; i < p_.channels.size(); ++i) {
      const CompiledChannel& c = p_.channels[i];
      if (voices_[i].idle()) continue;
      // The instrument was stored when the note started, so a sounding note keeps it until the
      // next note begins.
      const VoiceSound& sound = c.sound(instruments_[i]);
      // Taken even when the channel is muted, which keeps the voice moving; muting only leaves the
      // sample out of the sum.
      const float s = voices_[i].sample(c.kind, sound.duty, sound.wave(), static_cast<float>(sr_));
      if (!c.muted) sum += s * c.level;
    }
    const float x = sum * ChipCore::masterGain;
    const float a = ChipCore::highPassRC / (1.0f / static_cast<float>(sr_) + ChipCore::highPassRC);
    // With a steady input the difference x - hpX_ is zero and the output shrinks by the factor a
    // each frame, so an offset dies away.
    const float y = a * (hpY_ + x - hpX_);
    hpX_ = x;
    hpY_ = y;
    return std::clamp(y, -1.0f, 1.0f);
  }

 private:
  void advanceTick() {
    // n keeps the tick before any wrap, for the checks below that run after tick_ may have jumped
    // back.
    const int64_t n = ++tick_;
    const int64_t total = p_.totalTicks;
    if (n >= total && !p_.loop) {
      // Pinning the position to the end brings every later tick through this branch again, so no
      // further note can start while the tails die.
      tick_ = total;
      for (Voice& v : voices_) v.release();
      return;
    }
    if (n >= total) tick_ = p_.loopStartTick;
    for (size_t i = 0; i < p_.channels.size(); ++i) {
      Voice& v = voices_[i];
      // The wrap is recognised by n because tick_ has already gone back. A note on ticks 12 to 15
      // of a 16-tick loop has endTick 16, and tick_ is 0 by then, so comparing with endTick alone
      // would let it ring on.
      if (!v.idle() && (n >= total || tick_ >= v.endTick)) v.release();
      // Starting comes after releasing, so a note that begins on the tick where the last one ends
      // is not released straight away.
      if (const auto event = p_.startingAt(i, tick_)) {
        instruments_[i] = event->instrument;
        v.noteOn(*event, p_.channels[i].sound(event->instrument), static_cast<float>(sr_));
      }
    }
  }

  const CompiledSong& p_;
  double sr_;
  std::array<Voice, 4> voices_{};
  std::array<int64_t, 4> instruments_{};
  int64_t tick_ = -1;
  // Zero here and -1 in tick_ make the first call of next() begin tick 0 on frame 0.
  double samplesToNextTick_ = 0;
  float hpX_ = 0, hpY_ = 0;
};

// A tick is a quarter of a beat: 44100 * 60 / 120 / 4 = 5512.5 frames. It starts on the first
// whole frame at or after its exact time, so tick 3, due at 16537.5, begins on 16538.
TEST(ChipCore, TicksStartOnWholeFramesCarryingTheFraction) {
  const struct {
    double rate;
    int64_t tempo;
    std::vector<int> starts;  // frames on which ticks 0, 1, 2, ... begin
  } cases[] = {
      {44100, 120, {0, 5513, 11025, 16538, 22050}},
      {48000, 120, {0, 6000, 12000, 18000}},
      {44100, 300, {0, 2205, 4410}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.rate << " Hz, " << c.tempo << " BPM");
    ChipCore core(compiled(emptySong(4, true, c.tempo)), c.rate);
    core.rewind();
    const auto ticks = ticksPerFrame(core, c.starts.back() + 1);
    for (size_t t = 0; t < c.starts.size(); ++t) EXPECT_EQ(firstFrameOf(ticks, static_cast<int64_t>(t)), c.starts[t]);
  }
}

TEST(ChipCore, ALoopingFourBarPatternLasts352800Frames) {
  ChipCore core(compiled(emptySong()), 44100);
  const auto ticks = ticksPerFrame(core, 352801);
  EXPECT_EQ(ticks[352799], 63);
  // 64 ticks of 5512.5 frames make 352800. The search starts at 6000 to get past the first tick 0,
  // which ends with frame 5512.
  EXPECT_EQ(firstFrameOf(ticks, 0, 6000), 352800);
}

TEST(ChipCore, AnEmptyBlockOnlyPublishes) {
  Project p = emptySong();
  p.channels[0].notesToEdit(0).push_back(note(69, 0, 64));
  ChipCore core(compiled(p), 44100);
  EXPECT_EQ(core.publishedTick(), -1);
  auto out = renderBlocks(core, 100, 100);
  EXPECT_EQ(core.publishedTick(), 0);
  core.rewind();
  EXPECT_EQ(core.publishedTick(), -1) << "at once";
  core.render(nullptr, 0);
  EXPECT_EQ(core.publishedTick(), -1);
  // Tick 0 covers frames 0 to 5512, so this block ends just inside it and a single further frame
  // begins tick 1.
  out = renderBlocks(core, 5513, 5513);
  EXPECT_EQ(core.publishedTick(), 0) << "the empty block did not move the clock";
  out = renderBlocks(core, 1, 1);
  EXPECT_EQ(core.publishedTick(), 1);
}

TEST(ChipCore, OutputDoesNotDependOnBlockSizesAndMatchesTheFrameByFrameMix) {
  Project song = denseSong(1, 137);
  song.channels[1].muted = true;
  song.channels[2].notesToEdit(0).push_back(note(60, 3, 6));
  const auto pattern = compiled(song);
  const int frames = 80000;  // more than one pass, through a wrap
  ReferenceCore reference(*pattern, 44100);
  std::vector<float> expected(frames);
  for (float& s : expected) s = reference.next();
  for (const int block : {1, 7, 333, 1024, 4096, frames}) {
    SCOPED_TRACE(block);
    ChipCore core(pattern, 44100);
    const auto out = renderBlocks(core, frames, block);
    const auto diff = std::mismatch(out.begin(), out.end(), expected.begin());
    ASSERT_TRUE(diff.first == out.end()) << "first difference at frame " << (diff.first - out.begin());
  }
  EXPECT_GT(peak(expected, 0, frames), 0.05f);
}

// Four slots of one bar: a lead in patterns A, B, A, empty; a bass held
// across a slot boundary by two notes; drums in one pattern reused in every
// slot but the second.
Project fourSlotSong(int64_t loopStart) {
  Project song = emptySong(1, true, 141);
  song.channels[0].notesToEdit(0) = {note(60, 0, 4), note(64, 8, 16)};  // the second is cut at the bar
  song.addPattern(0);
  song.channels[0].notesToEdit(1) = {note(67, 2, 2), note(71, 15, 1)};
  song.channels[1].notesToEdit(0) = {note(48, 12, 4)};
  song.addPattern(1);
  song.channels[1].notesToEdit(1) = {note(48, 0, 3)};
  song.channels[2].notesToEdit(0) = {note(40, 5, 7)};
  song.channels[3].notesToEdit(0) = {note(0, 0, 1), note(2, 4, 1), note(1, 8, 2), note(2, 12, 1)};
  using std::nullopt;
  // Each slot names one pattern per channel, and nullopt is a rest. Pattern numbers are counted
  // per channel: in the second slot the first 1 is the lead with 67 and 71, the other 1 the
  // three-tick bass note.
  song.order = {Slot{{0, 0, 0, 0}}, Slot{{1, 1, nullopt, nullopt}}, Slot{{0, 0, 0, 0}}, Slot{{nullopt, 1, 0, 0}}};
  song.loopStart = loopStart;
  return song;
}

// The same four bars written out by hand as one long pattern.
Project writtenOut() {
  Project song = emptySong(4, true, 141);
  // A note's place is slot * 16 plus its place in the pattern, so 67 at tick 2 of the second slot
  // comes to 18. The 64 that was 16 ticks long is 8 here, because the bar cuts it at tick 16.
  song.channels[0].notesToEdit(0) = {note(60, 0, 4), note(64, 8, 8), note(67, 18, 2), note(71, 31, 1),
                                     note(60, 32, 4), note(64, 40, 8)};
  song.channels[1].notesToEdit(0) = {note(48, 12, 4), note(48, 16, 3), note(48, 44, 4), note(48, 48, 3)};
  song.channels[2].notesToEdit(0) = {note(40, 5, 7), note(40, 37, 7), note(40, 53, 7)};
  // Bar 1 is left out because the second slot gives the drums no pattern.
  for (const int64_t bar : {0, 2, 3})
    for (const auto& [pitch, at, length] : {std::tuple{0, 0, 1}, {2, 4, 1}, {1, 8, 2}, {2, 12, 1}})
      song.channels[3].notesToEdit(0).push_back(note(pitch, bar * 16 + at, length));
  return song;
}

TEST(ChipCore, ASongOfPatternsSoundsLikeTheLongPatternItWritesOutTo) {
  // A tick at 141 BPM is about 4691.5 frames. 4693 rounds that up, so the length covers two passes
  // of 64 ticks and runs into the third.
  const int frames = 2 * 4 * 16 * 4693 + 9000;  // two passes through the wrap
  ChipCore song(compiled(fourSlotSong(0)), 44100);
  ChipCore longPattern(compiled(writtenOut()), 44100);
  const auto expected = renderBlocks(longPattern, frames, 512);
  const auto out = renderBlocks(song, frames, 300);
  const auto diff = std::mismatch(out.begin(), out.end(), expected.begin());
  ASSERT_TRUE(diff.first == out.end()) << "first difference at frame " << (diff.first - out.begin());
  EXPECT_GT(peak(expected, 0, static_cast<size_t>(frames)), 0.05f);
}

// Live playback of one slot looped, started at that slot, sounds sample for
// sample like a song of that slot alone; so does a start part-way through.
TEST(ChipCore, ALoopedSlotSoundsLikeASongOfThatSlotAlone) {
  const int frames = 3 * 16 * 4700;  // through two wraps
  Project alone = fourSlotSong(0);
  alone.order = {alone.order[1]};
  ChipCore reference(compiled(alone), 44100);
  const auto expected = renderBlocks(reference, frames, 512);

  auto looped = std::make_shared<CompiledSong>(fourSlotSong(0));
  // The range is in ticks with the end left out: the second slot is ticks 16 to 31. It is set
  // before the core is given the song.
  looped->loopOnly({16, 32});
  ChipCore core(looped, 44100);
  core.rewind(16);
  const auto out = renderBlocks(core, frames, 300);
  const auto diff = std::mismatch(out.begin(), out.end(), expected.begin());
  ASSERT_TRUE(diff.first == out.end()) << "first difference at frame " << (diff.first - out.begin());
  EXPECT_GT(peak(expected, 0, static_cast<size_t>(frames)), 0.05f);

  core.rewind(16 + 8);
  EXPECT_EQ(ticksPerFrame(core, 1)[0], 24);
  // Eight ticks are left from 24 to 31, then playback returns to 16, so about 20 ticks reach both
  // ends of the loop. A minimum below 16 would mean that the first slot had been entered.
  const auto ticks = ticksPerFrame(core, 20 * 4700);
  EXPECT_EQ(*std::min_element(ticks.begin(), ticks.end()), 16);
  EXPECT_EQ(*std::max_element(ticks.begin(), ticks.end()), 31);
}

TEST(ChipCore, TheWrapReturnsToTheLoopStartAndMatchesTheFrameByFrameMix) {
  const auto pattern = compiled(fourSlotSong(2));
  EXPECT_EQ(pattern->loopStartTick, 32);
  ChipCore core(pattern, 44100);
  const auto ticks = ticksPerFrame(core, 330000);
  const int wrap = firstFrameOf(ticks, 63) + 1;
  ASSERT_GT(wrap, 0);
  // Tick 63 starts at frame 295564 and the 64 ticks end near 300255, so 6000 frames further on
  // lies inside the first tick after the wrap.
  EXPECT_EQ(ticks[static_cast<size_t>(firstFrameOf(ticks, 63) + 6000)], 32) << "after slot 3 comes slot 2";
  EXPECT_EQ(firstFrameOf(ticks, 0, static_cast<size_t>(wrap)), -1) << "the intro plays once";

  ReferenceCore reference(*pattern, 44100);
  std::vector<float> expected(340000);
  for (float& s : expected) s = reference.next();
  ChipCore blocks(pattern, 44100);
  const auto out = renderBlocks(blocks, static_cast<int>(expected.size()), 777);
  const auto diff = std::mismatch(out.begin(), out.end(), expected.begin());
  ASSERT_TRUE(diff.first == out.end()) << "first difference at frame " << (diff.first - out.begin());
}

// Gliding drum clocks, retriggers mid-glide, held notes that sustain and
// release to silence, a tone above one cycle per sample; at 22050 Hz the hat
// shifts more than once per sample.
TEST(ChipCore, DrumsSustainsAndReleasesMatchTheFrameByFrameMix) {
  Project song = emptySong(2, true, 150);
  song.channels[0].notesToEdit(0) = {note(57, 0, 9), note(64, 12, 2), note(60, 20, 12)};
  // Pitch 160 is 91 semitones above 69, about 84 kHz in equal temperament, which is nearly two
  // cycles per sample at 44100 Hz.
  song.channels[1].notesToEdit(0) = {note(160, 2, 3), note(70, 8, 1), note(75, 16, 6)};
  song.channels[2].notesToEdit(0) = {note(45, 1, 3), note(52, 6, 10), note(40, 24, 2)};
  song.channels[3].notesToEdit(0) = {note(0, 0, 1), note(1, 4, 2), note(2, 6, 1), note(3, 8, 2),
                            note(0, 12, 1), note(1, 13, 1), note(0, 14, 1), note(2, 20, 1),
                            note(1, 24, 1), note(2, 25, 1), note(0, 28, 1)};
  const auto pattern = compiled(song);
  for (const double rate : {44100.0, 22050.0}) {
    // 40 ticks of a 32-tick song: 176400 frames at 44100 Hz and 88200 at 22050 Hz.
    const int frames = static_cast<int>(musical_time::framesPerTick(rate, 150) * 40);  // through a wrap
    ReferenceCore reference(*pattern, rate);
    std::vector<float> expected(static_cast<size_t>(frames));
    for (float& s : expected) s = reference.next();
    EXPECT_GT(peak(expected, 0, expected.size()), 0.05f);
    for (const int block : {1, 64, 1000, frames}) {
      SCOPED_TRACE(::testing::Message() << rate << " Hz, blocks of " << block);
      ChipCore core(pattern, rate);
      const auto out = renderBlocks(core, frames, block);
      const auto diff = std::mismatch(out.begin(), out.end(), expected.begin());
      ASSERT_TRUE(diff.first == out.end()) << "first difference at frame " << (diff.first - out.begin());
    }
  }
}

TEST(ChipCore, FullLevelsStayWithinRange) {
  Project loud = denseSong(1, 300);
  for (auto& channel : loud.channels) channel.volume = 15;
  ChipCore core(compiled(loud), 44100);
  const auto out = renderBlocks(core, 50000, 512);
  EXPECT_LE(peak(out, 0, out.size()), 1.0f);
  EXPECT_GT(peak(out, 0, out.size()), 0.3f);
}

TEST(ChipCore, HighPassLetsASteadyOffsetFade) {
  // An inaudibly low pulse stays on its first half-cycle: once the envelope
  // sustains, the mix is a constant.
  Project p = emptySong();
  p.channels[0].volume = 15;
  p.channels[0].notesToEdit(0).push_back(note(-10000, 0, 64));
  ChipCore core(compiled(p), 44100);
  const auto out = renderBlocks(core, 44100, 1024);
  const float a = ChipCore::highPassRC / (1.0f / 44100.0f + ChipCore::highPassRC);
  EXPECT_NEAR(a, 0.99716f, 1e-5);
  // Without this the ratio check below would also pass on silence.
  EXPECT_GT(std::abs(out[4000]), 1e-5f);
  // The input is constant here, so only the filter's own decay is left: each output is a times the
  // one before, down to about 0.3 percent of the start by frame 5999.
  for (size_t i = 4001; i < 6000; ++i) ASSERT_NEAR(out[i], a * out[i - 1], 5e-8f) << i;
  // Single precision leaves a residue of a few units in the last place of
  // the input, far below anything audible.
  EXPECT_LT(std::abs(out.back()), 1e-5f);
}

TEST(ChipCore, RewindRestartsTheFilterFromRest) {
  Project p = emptySong();
  p.channels[0].volume = 15;
  p.channels[0].notesToEdit(0).push_back(note(-10000, 0, 64));
  ChipCore core(compiled(p), 44100);
  // The steady offset leaves the filter with a memory of its own; if rewind kept that, the second
  // render would not equal this one.
  const auto first = renderBlocks(core, 3000, 512);
  core.rewind();
  EXPECT_EQ(renderBlocks(core, 3000, 512), first);
}

TEST(ChipCore, HeldNotesAreReleasedAtTheLoopWrap) {
  Project p = emptySong(1);
  p.channels[0].notesToEdit(0).push_back(note(69, 12, 4));  // ends exactly at the wrap
  ChipCore core(compiled(p), 44100);
  const int pass = 88200;
  const auto out = renderBlocks(core, pass + 6000, 256);
  EXPECT_GT(peak(out, pass - 2000, pass), 0.05f);
  // The 3000 frames skipped after the wrap give the release and the filter time to die away.
  EXPECT_LT(peak(out, pass + 3000, pass + 6000), 1e-3f) << "released, not held into the next pass";
  EXPECT_EQ(core.publishedTick(), 1);
}

TEST(ChipCore, ANoteStartingAtTheWrapRetriggers) {
  Project p = emptySong(1);
  // The second note ends on tick 16, the very tick on which the loop starts the first one again,
  // so a release and a start meet there.
  p.channels[0].notesToEdit(0) = {note(69, 0, 2), note(69, 14, 2)};
  ChipCore core(compiled(p), 44100);
  const auto out = renderBlocks(core, 88200 + 5000, 256);
  EXPECT_GT(peak(out, 88200 + 1000, 88200 + 5000), 0.05f);
}

TEST(ChipCore, PercussiveVoicesIgnoreTheNoteEnd) {
  const struct {
    const char* name;
    int channel;
    int64_t pitch;
    bool soundingAfterEnd;
  } cases[] = {{"noise drum", 3, 3, true}, {"pulse", 0, 69, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Project p = emptySong();
    p.channels[static_cast<size_t>(c.channel)].notesToEdit(0).push_back(note(c.pitch, 0, 1));
    ChipCore core(compiled(p), 44100);
    const auto out = renderBlocks(core, 13000, 512);
    EXPECT_GT(peak(out, 0, 5513), 0.05f);
    // The one-tick note ends at frame 5513. From 9000 on the released pulse is quiet, while the
    // noise hit, 0.3 s or 13230 frames long, is still decaying.
    EXPECT_EQ(peak(out, 9000, 12000) > 0.01f, c.soundingAfterEnd);
  }
}

TEST(ChipCore, ANonLoopingPatternEndsWhenItsTailsHaveDied) {
  Project p = emptySong(4, false);
  p.channels[0].notesToEdit(0).push_back(note(69, 60, 4));
  ChipCore core(compiled(p), 44100);
  const int end = 352800;
  std::vector<int64_t> ticks;
  float block[64];
  for (int f = 0; f < end + 12000; f += 64) {
    core.render(block, 64);
    ticks.push_back(core.publishedTick());
    if (f + 64 == end) {
      EXPECT_FALSE(core.finished());
    }
  }
  // Looks up the block that contains the frame; its value is the tick published at the end of that
  // block, up to 63 frames later.
  const auto at = [&](int frame) { return ticks[static_cast<size_t>(frame / 64)]; };
  EXPECT_EQ(at(end - 64), 63);
  EXPECT_EQ(at(end + 100), 64) << "the release tail is still sounding";
  EXPECT_EQ(at(end + 5400), 64);
  // The finish comes with the tick boundary about 5513 frames after the end, not as soon as the
  // tail is silent: 5400 frames on, the tick is still 64.
  EXPECT_EQ(at(end + 5600), -1);
  EXPECT_TRUE(core.finished());
  core.rewind();
  EXPECT_FALSE(core.finished());
}

TEST(ChipCore, ADrumAtTheEndDelaysTheFinish) {
  Project p = emptySong(1, false);
  p.channels[3].notesToEdit(0).push_back(note(3, 15, 1));  // a 0.3 s noise hit in the last tick
  ChipCore core(compiled(p), 44100);
  // The drum starts at frame 82688 and lasts 13230 frames, to about 95918. The tick boundary at
  // 93713 has passed by now but found it sounding, so the song stays at tick 16; the next one, at
  // 99225, finds it silent.
  const auto out = renderBlocks(core, 88200 + 5600, 100);
  EXPECT_FALSE(core.finished());
  EXPECT_EQ(core.publishedTick(), 16);
  (void)renderBlocks(core, 11100, 100);
  EXPECT_TRUE(core.finished());
  EXPECT_EQ(core.publishedTick(), -1);
}

TEST(ChipCore, ASilentNonLoopingPatternFinishesAtItsEnd) {
  ChipCore core(compiled(emptySong(1, false)), 44100);
  (void)renderBlocks(core, 88200, 1024);
  // These 88200 frames stop with the last frame of tick 15. The end is noticed when the next frame
  // begins a tick, and with no voice sounding the song finishes there at once.
  EXPECT_FALSE(core.finished());
  (void)renderBlocks(core, 1, 1);
  EXPECT_TRUE(core.finished());
  EXPECT_EQ(core.publishedTick(), -1);
}

TEST(ChipCore, AShorterPatternWrapsOrEnds) {
  for (const bool loop : {true, false}) {
    SCOPED_TRACE(loop);
    ChipCore core(compiled(emptySong(4)), 44100);
    (void)renderBlocks(core, 5513 * 20, 5513);  // well into bar 2
    // Tick 20 starts at frame 110250, so after 110260 frames the position is beyond the single bar
    // that is about to replace the song.
    ASSERT_GT(core.publishedTick(), 16);
    core.update(compiled(emptySong(1, loop)));
    (void)renderBlocks(core, 5513, 5513);
    // The 5513 frames cross one tick boundary, where the position proves to be past the new end
    // and either wraps or finishes.
    EXPECT_EQ(core.publishedTick(), loop ? 0 : -1);
    EXPECT_EQ(core.finished(), !loop);
  }
}

TEST(ChipCore, MutingKeepsTheVoiceAdvancing) {
  Project p = emptySong();
  p.channels[0].notesToEdit(0).push_back(note(69, 0, 64));
  Project muted = p;
  muted.channels[0].muted = true;
  ChipCore heard(compiled(p), 44100);
  ChipCore toggled(compiled(p), 44100);
  const auto a1 = renderBlocks(heard, 3000, 3000);
  const auto b1 = renderBlocks(toggled, 3000, 3000);
  EXPECT_EQ(a1, b1);
  toggled.update(compiled(muted));
  (void)renderBlocks(heard, 4000, 4000);
  const auto b2 = renderBlocks(toggled, 4000, 4000);
  // The first 3000 frames are left out because the filter still fades after the mute.
  EXPECT_LT(peak(b2, 3000, 4000), 1e-3f) << "silent from the next block on";
  // The note starts only on tick 0, so what sounds after unmuting has to come from the voice that
  // kept running.
  toggled.update(compiled(p));
  const auto a3 = renderBlocks(heard, 4000, 4000);
  const auto b3 = renderBlocks(toggled, 4000, 4000);
  // Only the filter's memory differs, and it fades; an oscillator that had
  // stood still would be out of step.
  EXPECT_GT(peak(b3, 3500, 4000), 0.05f);
  for (size_t i = 3500; i < 4000; ++i) ASSERT_NEAR(a3[i], b3[i], 1e-4f) << i;
}

TEST(ChipCore, KeepsExactlyThePatternsTheRenderThreadMayStillRead) {
  // Weak pointers watch the songs without keeping them alive, and the shared pointers are moved
  // into the core so that the test owns none itself.
  auto first = compiled(emptySong(1));
  const std::weak_ptr<const CompiledSong> firstAlive = first;
  ChipCore core(std::move(first), 44100);
  auto second = compiled(emptySong(2));
  const std::weak_ptr<const CompiledSong> secondAlive = second;
  core.update(std::move(second));
  core.update(compiled(emptySong(4)));
  EXPECT_TRUE(secondAlive.expired()) << "never taken by a block, so it goes at once";
  EXPECT_FALSE(firstAlive.expired()) << "the last block may still be reading it";
  float sample = 0;
  // This block makes the render side take the four-bar song; only after that may an update let go
  // of the first one.
  core.render(&sample, 1);
  core.update(compiled(emptySong(8)));
  EXPECT_TRUE(firstAlive.expired()) << "the render thread has moved past it";
}

TEST(ChipCore, SilenceStopsTheVoicesButKeepsThePosition) {
  Project p = emptySong();
  p.channels[0].notesToEdit(0).push_back(note(69, 0, 64));
  ChipCore core(compiled(p), 44100);
  (void)renderBlocks(core, 20000, 1000);
  const int64_t tick = core.publishedTick();
  core.silence();
  EXPECT_EQ(core.publishedTick(), -1);
  // Nothing restarts the note, which begins on tick 0. The position goes from frame 20000, in tick
  // 3, to 26000, in tick 4, which started at 22050; hence the tick + 1 below.
  const auto after = renderBlocks(core, 6000, 1000);
  EXPECT_LT(peak(after, 3000, 6000), 1e-3f);
  EXPECT_EQ(core.publishedTick(), tick + 1);
}

}  // namespace
}  // namespace varkoon
