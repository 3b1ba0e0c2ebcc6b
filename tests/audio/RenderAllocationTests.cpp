// The render path must never allocate or free. Every global allocation
// function of this program is replaced to count while a render is under way.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "support/FakeAudioDevice.hpp"
#include "Songs.hpp"
#include "audio/AudioEngine.hpp"
#include "audio/ChipCore.hpp"

namespace {

std::atomic<bool> counting{false};
std::atomic<int> allocations{0};
std::atomic<int> frees{0};

void* allocate(std::size_t size) {
  if (counting.load()) allocations.fetch_add(1);
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}

void release(void* p) noexcept {
  if (p == nullptr) return;
  if (counting.load()) frees.fetch_add(1);
  std::free(p);
}

}  // namespace

void* operator new(std::size_t size) { return allocate(size); }
void* operator new[](std::size_t size) { return allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  if (counting.load()) allocations.fetch_add(1);
  return std::malloc(size == 0 ? 1 : size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  if (counting.load()) allocations.fetch_add(1);
  return std::malloc(size == 0 ? 1 : size);
}
void operator delete(void* p) noexcept { release(p); }
void operator delete[](void* p) noexcept { release(p); }
void operator delete(void* p, std::size_t) noexcept { release(p); }
void operator delete[](void* p, std::size_t) noexcept { release(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { release(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { release(p); }

namespace varkoon {
namespace {

using testkit::compiled;
using testkit::denseSong;

// Counts what `render` does while it runs; the checks happen outside.
template <class Render>
std::pair<int, int> heapUseOf(Render render) {
  allocations.store(0);
  frees.store(0);
  counting.store(true);
  render();
  counting.store(false);
  return {allocations.load(), frees.load()};
}

TEST(RenderAllocation, RenderNeitherAllocatesNorFrees) {
  ChipCore core(compiled(denseSong(1, 300)), 44100);
  std::vector<float> out(4096);
  const auto steady = heapUseOf([&] { core.render(out.data(), 4096); });
  EXPECT_EQ(steady, std::make_pair(0, 0));

  // A block that picks up a new pattern, after the previous one was dropped
  // by the main thread, and carries out a rewind and a silence.
  core.update(compiled(denseSong(2, 200)));
  core.update(compiled(denseSong(1, 130)));
  core.rewind();
  core.silence();
  const auto switching = heapUseOf([&] {
    core.render(out.data(), 4096);
    core.render(out.data(), 0);
  });
  EXPECT_EQ(switching, std::make_pair(0, 0));
  core.update(compiled(denseSong(1, 90)));  // releases the pattern the render thread has left
  const auto again = heapUseOf([&] { core.render(out.data(), 100000 % 4096); });
  EXPECT_EQ(again, std::make_pair(0, 0));
}

TEST(RenderAllocation, TheEngineCallbackNeitherAllocatesNorFrees) {
  for (const bool playing : {true, false}) {
    SCOPED_TRACE(playing ? "playing" : "stopped");
    auto stateOwned = std::make_unique<testkit::FakeAudioDevice>();
    auto& state = *stateOwned;
    AudioEngine engine(std::move(stateOwned));
    const Project song = denseSong(1, 300);
    engine.prepare(song);
    if (playing) engine.play(song);
    std::vector<float> left(512), right(512);
    float* const buffers[2] = {left.data(), right.data()};
    engine.update(denseSong(2, 140));
    const auto steady = heapUseOf([&] {
      for (int i = 0; i < 50; ++i) state.source->renderAudio(buffers, 2, 512);
    });
    EXPECT_EQ(steady, std::make_pair(0, 0));

    // Blocks that start an audition on every kind of channel, retrigger it,
    // and let it go.
    for (const Channel& channel : song.channels) {
      engine.audition(channel, 2);
      const auto starting = heapUseOf([&] { state.source->renderAudio(buffers, 2, 512); });
      EXPECT_EQ(starting, std::make_pair(0, 0));
      engine.audition(channel, 64);
      engine.endAudition();
      const auto ending = heapUseOf([&] {
        for (int i = 0; i < 10; ++i) state.source->renderAudio(buffers, 2, 512);
      });
      EXPECT_EQ(ending, std::make_pair(0, 0));
    }

    // Notes played in from both sources, on a tone and a drum, with the
    // count-in's clicks and those of a take, while the sounds they are
    // played with change, to a drawn wave too.
    Channel drawn = song.channels[2];
    drawn.waveTable = WaveLevels{};
    engine.setClicking(true);
    if (playing) engine.play(song, 0, 700);
    const auto live = heapUseOf([&] {
      for (uint8_t key = 30; key < 90; ++key) {
        engine.setLiveTargets(key % 3 ? song.channels[key % 3] : drawn, song.channels[3]);
        engine.pressKey(LiveNote::on(LiveNote::computerKeyboard, key, 127, 0));
        (void)engine.pushMidi(LiveNote::on(key % 2 ? 0 : LiveNote::drumChannel, key, 100, 0));
        state.source->renderAudio(buffers, 2, 512);
        (void)engine.pushMidi(LiveNote::off(0, key, 0));
        engine.pressKey(LiveNote::allOff(0));
        state.source->renderAudio(buffers, 2, 512);
      }
    });
    EXPECT_EQ(live, std::make_pair(0, 0));
  }
}

TEST(RenderAllocation, EffectsAndTheirAuditionNeitherAllocateNorFree) {
  ChipCore core(compiled(testkit::expressiveSong(1, 300)), 44100);
  std::vector<float> out(4096);
  EXPECT_EQ(heapUseOf([&] { core.render(out.data(), 4096); }), std::make_pair(0, 0));

  auto stateOwned = std::make_unique<testkit::FakeAudioDevice>();

  testkit::FakeAudioDevice& state = *stateOwned;

  AudioEngine engine(std::move(stateOwned));
  const Project song = testkit::expressiveSong(1, 300);
  engine.prepare(song);
  engine.play(song);
  std::vector<float> left(512), right(512);
  float* const buffers[2] = {left.data(), right.data()};
  for (const Channel& channel : song.channels) {
    engine.audition(channel, channel.pattern(0).notes.front(), 120);
    const auto sounding = heapUseOf([&] {
      for (int i = 0; i < 20; ++i) state.source->renderAudio(buffers, 2, 512);
    });
    EXPECT_EQ(sounding, std::make_pair(0, 0));
  }
}

}  // namespace
}  // namespace varkoon
