/*
 * Turns a project into per-channel sounds and a table of shared patterns, then answers which note
 * starts on a given song tick. The public constructors compile the channels first and pass them to
 * the private one, which copies tempo, lengths and loop from the project. Patterns stay in their
 * own ticks, so a lookup splits the song tick into slot and remainder and shifts the event it
 * finds.
 */
#include "audio/CompiledSong.hpp"

#include <algorithm>

#include "model/MusicalTime.hpp"

namespace varkoon {
namespace {

CompiledChannel compileChannel(const Project& project, size_t index, PatternCache& cache) {
  const Channel& channel = project.channels[index];
  CompiledChannel compiled{VoiceSound::of(channel), channel.muted, {}};
  // Counts from 1 because 0 means the channel's own sound, held in the base; instrument i lands at
  // index i - 1, where sound() looks for it.
  for (size_t i = 1; i <= channel.instruments.size(); ++i)
    compiled.instruments.push_back(VoiceSound::of(channel, static_cast<int64_t>(i)));
  compiled.slots.reserve(project.order.size());
  for (const Slot& slot : project.order) {
    const auto& cell = slot.cells[index];
    compiled.slots.push_back(
        cell ? cache.compiled(channel.patterns[static_cast<size_t>(*cell)], project.totalTicks(), channel.kind)
             : nullptr);
  }
  return compiled;
}

std::vector<CompiledChannel> compileChannels(const Project& project, PatternCache& cache) {
  std::vector<CompiledChannel> compiled;
  compiled.reserve(project.channels.size());
  for (size_t i = 0; i < project.channels.size(); ++i) compiled.push_back(compileChannel(project, i, cache));
  return compiled;
}

// A cache of its own still compiles a pattern placed in many slots once.
std::vector<CompiledChannel> compileChannels(const Project& project) {
  PatternCache cache;
  return compileChannels(project, cache);
}

}  // namespace

CompiledSong::CompiledSong(const Project& project) : CompiledSong(project, compileChannels(project)) {}

CompiledSong::CompiledSong(const Project& project, PatternCache& cache)
    : CompiledSong(project, compileChannels(project, cache)) {}

// Members initialise in declaration order: tempo must stay declared before slideSecondsPerTick,
// and totalTicks before endTick, as each later one reads the earlier.
CompiledSong::CompiledSong(const Project& project, std::vector<CompiledChannel> compiled)
    : tempo(static_cast<double>(project.tempo)),
      slideSecondsPerTick(musical_time::secondsPerTick(tempo)),
      patternTicks(project.totalTicks()),
      totalTicks(project.songTicks()),
      loopStartTick(project.loopStartTick()),
      endTick(totalTicks),
      loop(project.loop),
      channels(std::move(compiled)) {}

void CompiledSong::loopOnly(TickRange range) {
  // Leaves room for at least one tick: with 100 ticks in all, a range of 120 to 130 becomes 99 to
  // 100.
  loopStartTick = std::clamp<int64_t>(range.start, 0, totalTicks - 1);
  endTick = std::clamp<int64_t>(range.end, loopStartTick + 1, totalTicks);
  loop = true;
}

std::optional<RenderEvent> CompiledSong::startingAt(size_t channel, int64_t tick) const noexcept {
  if (tick < 0 || tick >= totalTicks || patternTicks <= 0) return std::nullopt;
  const auto& slots = channels[channel].slots;
  const auto slot = static_cast<size_t>(tick / patternTicks);
  if (slot >= slots.size() || !slots[slot]) return std::nullopt;
  const CompiledPattern& pattern = *slots[slot];
  const int64_t e = pattern.startAtTick[static_cast<size_t>(tick % patternTicks)];
  if (e < 0) return std::nullopt;
  // Copied, since the pattern is shared by other slots and must keep its own ticks.
  RenderEvent event = pattern.events[static_cast<size_t>(e)];
  // With 64-tick patterns, tick 130 is slot 2, remainder 2, offset 128.
  const int64_t offset = tick - tick % patternTicks;
  event.start += offset;
  event.end += offset;
  timeSlide(event, slideSecondsPerTick);
  return event;
}

}  // namespace varkoon
