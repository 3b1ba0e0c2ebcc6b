#include "export/SongRenderer.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <tuple>
#include <vector>

#include "AudioFiles.hpp"
#include "audio/Songs.hpp"

namespace varkoon {
namespace {

using testkit::note;

std::vector<float> renderAll(const RenderPlan& plan, size_t chunk = 1000) {
  SongRenderer song(plan);
  std::vector<float> out(song.frames());
  std::vector<float> buffer(chunk);
  for (size_t n; (n = song.next(buffer)) > 0;) std::copy_n(buffer.begin(), n, out.begin() + static_cast<ptrdiff_t>(song.framesDone() - n));
  return out;
}

// Notes that ring past the loop end (a tone held to the last tick, a drum on
// it) and a tone that starts at tick 0, so the seam carries a tail.
Project songWithTails(int64_t tempo, int64_t bars) {
  Project p = testkit::emptySong(bars, true, tempo);
  const int64_t last = p.totalTicks() - 1;
  p.channels[0].notesToEdit(0) = {note(60, 0, 4), note(67, last - 3, 4)};
  p.channels[2].notesToEdit(0) = {note(48, 2, last - 2)};
  p.channels[3].notesToEdit(0) = {note(0, 0, 1), note(1, last, 1)};
  return p;
}

ExportSettings settings(ExportMode mode, int passes = 2, double fade = 5) {
  ExportSettings s;
  s.mode = mode;
  s.passes = passes;
  s.fadeSeconds = fade;
  return s;
}

void expectWithin(const std::vector<float>& a, const std::vector<float>& b, size_t from, float tolerance) {
  ASSERT_LE(from + a.size(), b.size());
  size_t worst = 0;
  for (size_t i = 1; i < a.size(); ++i)
    if (std::abs(a[i] - b[from + i]) > std::abs(a[worst] - b[from + worst])) worst = i;
  EXPECT_LE(std::abs(a[worst] - b[from + worst]), tolerance) << "frame " << worst;
}

// The file joined to itself is passes 2 and 3 of the song looping live: for
// a whole-frame loop at the song's own tempo, and for a fractional one at the
// tempo that makes every pass the rounded length.
TEST(SongRenderer, ASeamlessLoopPlayedTwiceIsTheSecondAndThirdPass) {
  const struct {
    int64_t tempo, bars;
    size_t frames;
  } cases[] = {{120, 4, 352800}, {128, 1, 82688}, {97, 2, 218227}, {41, 1, 258146}};
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.tempo << " BPM, " << c.bars << " bars");
    const Project song = songWithTails(c.tempo, c.bars);
    const RenderPlan plan = renderPlan(song, settings(ExportMode::seamless));
    ASSERT_EQ(plan.frames, c.frames);
    ASSERT_EQ(plan.loopLength, c.frames);
    EXPECT_NEAR(plan.compiled->tempo, static_cast<double>(c.tempo), 1e-5 * static_cast<double>(c.tempo));
    if (c.tempo == 120) {
      EXPECT_EQ(plan.compiled->tempo, 120.0);
    }
    std::vector<float> joined = renderAll(plan);
    joined.insert(joined.end(), joined.begin(), joined.end());
    const auto live = testkit::liveRender(plan.compiled, 3 * c.frames);
    expectWithin(joined, live, c.frames, 1.0f / 32767);
  }
}

// Three slots: an intro whose notes ring into the loop, then two slots that
// loop, the last one's tails ringing past the loop end; loop start 1.
Project introAndLoop(int64_t tempo, int64_t bars) {
  Project p = songWithTails(tempo, bars);
  p.addPattern(0);
  const int64_t last = p.totalTicks() - 1;
  p.channels[0].notesToEdit(1) = {note(72, 3, 2), note(55, last - 1, 2)};
  p.order = {Slot{{1, std::nullopt, 0, 0}}, Slot{}, Slot{{1, 0, std::nullopt, 0}}};
  p.loopStart = 1;
  return p;
}

// The file is the intro as the song first plays it, then the loop section as
// it plays from its second pass on: exactly for a whole-frame tempo; for a
// fractional one, the file joined to its loop continues the live render at
// the tempo that makes every slot a whole number of frames.
TEST(SongRenderer, ASeamlessIntroAndLoopAreTheLiveIntroAndSecondLoopPass) {
  const struct {
    int64_t tempo, bars;
    size_t slotFrames;
  } cases[] = {{120, 1, 88200}, {97, 1, 109113}, {128, 2, 165375}};
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.tempo << " BPM, " << c.bars << " bars");
    const Project song = introAndLoop(c.tempo, c.bars);
    const RenderPlan plan = renderPlan(song, settings(ExportMode::seamless));
    const size_t intro = c.slotFrames, loop = 2 * c.slotFrames;
    ASSERT_EQ(plan.intro, intro);
    ASSERT_EQ(plan.loopLength, loop);
    ASSERT_EQ(plan.frames, intro + loop);
    std::vector<float> file = renderAll(plan, 777);
    EXPECT_EQ(SongRenderer(plan).loopStart(), intro);
    // Played on: the file, then its loop section again.
    file.insert(file.end(), file.begin() + static_cast<ptrdiff_t>(intro), file.end());
    const auto& source = c.tempo == 120 ? testkit::compiled(song) : plan.compiled;
    const auto live = testkit::liveRender(source, intro + 3 * loop);
    for (const auto& [from, to, livePosition] : {std::tuple{size_t{0}, intro, size_t{0}},
                                                 {intro, intro + loop, intro + loop},
                                                 {intro + loop, intro + 2 * loop, intro + 2 * loop}}) {
      SCOPED_TRACE(::testing::Message() << "file frames " << from << " to " << to);
      const auto diff = std::mismatch(file.begin() + static_cast<ptrdiff_t>(from), file.begin() + static_cast<ptrdiff_t>(to),
                                      live.begin() + static_cast<ptrdiff_t>(livePosition));
      ASSERT_TRUE(diff.first == file.begin() + static_cast<ptrdiff_t>(to))
          << "first difference at file frame " << (diff.first - file.begin());
    }
  }
}

TEST(SongRenderer, LoopsAndFadePlayTheIntroOnceThenTheLoopPasses) {
  const Project song = introAndLoop(120, 1);
  const RenderPlan plan = renderPlan(song, settings(ExportMode::loopsAndFade, 3, 1));
  EXPECT_EQ(plan.frames, 88200u + 3 * 2 * 88200u + 44100u);
  const auto file = renderAll(plan);
  const auto live = testkit::liveRender(testkit::compiled(song), plan.frames);
  const size_t fadeStart = plan.frames - 44100;
  EXPECT_TRUE(std::equal(file.begin(), file.begin() + static_cast<ptrdiff_t>(fadeStart), live.begin()));
  EXPECT_EQ(renderAll(renderPlan(song, settings(ExportMode::onePass))).size(), 3 * 88200u) << "the whole song once";
}

TEST(SongRenderer, EveryTempoAndBarCountGetsAWholePassAtANearbyTempo) {
  for (const int64_t bars : Project::barOptions) {
    for (int64_t tempo = Project::tempoMin; tempo <= Project::tempoMax; ++tempo) {
      SCOPED_TRACE(::testing::Message() << tempo << " BPM, " << bars << " bars");
      const int64_t ticks = bars * Project::ticksPerBar;
      const double exact = 661500.0 * static_cast<double>(ticks) / static_cast<double>(tempo);
      const auto frames = static_cast<size_t>(std::round(exact));
      const double t = tempoForWholePass(static_cast<double>(tempo), ticks, frames);
      const double pass = musical_time::framesPerTick(44100, t) * static_cast<double>(ticks);
      ASSERT_LE(pass, static_cast<double>(frames));
      ASSERT_GT(pass, static_cast<double>(frames) - 1e-8);
      ASSERT_NEAR(t, static_cast<double>(tempo), static_cast<double>(tempo) * 0.5 / exact * 1.01);
    }
  }
}

TEST(SongRenderer, ALoopThatIsOffExportsOnePassInSeamlessMode) {
  Project song = songWithTails(120, 1);
  song.loop = false;
  const RenderPlan seamless = renderPlan(song, settings(ExportMode::seamless));
  const RenderPlan once = renderPlan(song, settings(ExportMode::onePass));
  EXPECT_FALSE(seamless.loopLength);
  EXPECT_EQ(seamless.leadIn, 0u);
  EXPECT_FALSE(seamless.compiled->loop);
  EXPECT_EQ(renderAll(seamless), renderAll(once));
}

// The song plays on through the fade, scaled by a gain falling linearly to
// exactly zero on the last frame; the chunk size does not matter.
TEST(SongRenderer, LoopsPlayOnUnderALinearFadeThatEndsAtZero) {
  const Project song = songWithTails(150, 1);  // 70560 frames a pass
  const struct {
    int passes;
    double fade;
    size_t fadeFrames;
  } cases[] = {{2, 1.0, 44100}, {1, 0.0, 0}, {3, 0.5, 22050}};
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.passes << " passes, fade " << c.fade);
    const RenderPlan plan = renderPlan(song, settings(ExportMode::loopsAndFade, c.passes, c.fade));
    ASSERT_EQ(plan.frames, 70560u * static_cast<size_t>(c.passes) + c.fadeFrames);
    const auto out = renderAll(plan, 777);
    const auto live = testkit::liveRender(plan.compiled, plan.frames);
    const size_t fadeStart = plan.frames - c.fadeFrames;
    for (size_t i = 0; i < fadeStart; ++i) ASSERT_EQ(out[i], live[i]) << i;
    double lastGain = 1;
    for (size_t i = fadeStart; i < plan.frames; ++i) {
      const double gain = 1.0 - static_cast<double>(i - fadeStart + 1) / static_cast<double>(c.fadeFrames);
      ASSERT_NEAR(out[i], live[i] * gain, 1e-6) << i;
      ASSERT_LE(gain, lastGain);
      lastGain = gain;
    }
    if (c.fadeFrames > 0) {
      EXPECT_EQ(out.back(), 0.0f);
    }
  }
}

TEST(SongRenderer, PassesAndFadeAreClampedToTheirRanges) {
  const Project song = songWithTails(300, 1);  // 35280 frames a pass
  const struct {
    int passes;
    double fade;
    size_t frames;
  } cases[] = {{0, -1, 35280},
               {99, 0, 16 * 35280},
               {1, 1e9, 35280 + 30 * 44100},
               {1, std::nan(""), 35280}};
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.passes << " passes, fade " << c.fade);
    EXPECT_EQ(renderPlan(song, settings(ExportMode::loopsAndFade, c.passes, c.fade)).frames, c.frames);
  }
}

}  // namespace
}  // namespace varkoon
