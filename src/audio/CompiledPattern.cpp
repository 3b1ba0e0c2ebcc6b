#include "audio/CompiledPattern.hpp"

#include <algorithm>
#include <array>
#include <limits>

#include "model/NoteRules.hpp"
#include "model/PitchRange.hpp"

namespace varkoon {
namespace {

constexpr int64_t int64Max = std::numeric_limits<int64_t>::max();
constexpr int64_t int64Min = std::numeric_limits<int64_t>::min();

// Notes built in code may carry any start and length; the compiled events
// must still be exact where they fit and never overflow where they do not.
int64_t saturatingAdd(int64_t a, int64_t b) {
  int64_t sum = 0;
  if (__builtin_add_overflow(a, b, &sum)) return b > 0 ? int64Max : int64Min;
  return sum;
}

float arpStep(int64_t semitones) { return static_cast<float>(std::clamp<int64_t>(semitones, 0, Note::arpMax)); }

// The drums take no pitch effects.
void addEffects(RenderEvent& event, const Note& note) {
  if (note.slide) {
    const int64_t target = std::clamp(*note.slide, pitch_range::lowest, pitch_range::highest);
    event.slide = static_cast<float>(target - note.pitch);
  }
  event.vibrato = vibratoDepth(note.vibrato);
  event.arp = {arpStep(note.arp[0]), arpStep(note.arp[1])};
}

std::vector<RenderEvent> eventsFor(const std::vector<Note>& notes, int64_t patternTicks, ChannelKind kind) {
  std::vector<RenderEvent> events;
  events.reserve(notes.size());
  for (const Note& note : notes)
    if (const auto played = playedInPattern(note, patternTicks))
      events.push_back(eventFor(*played, patternTicks, kind));
  std::stable_sort(events.begin(), events.end(),
                   [](const RenderEvent& a, const RenderEvent& b) { return a.start < b.start; });
  return events;
}

// The last event starting on a tick wins: one voice per channel.
std::vector<int64_t> startIndex(const std::vector<RenderEvent>& events, int64_t patternTicks) {
  std::vector<int64_t> startAtTick(static_cast<size_t>(std::max<int64_t>(patternTicks, 0)), -1);
  for (size_t i = 0; i < events.size(); ++i)
    startAtTick[static_cast<size_t>(events[i].start)] = static_cast<int64_t>(i);
  return startAtTick;
}

}  // namespace

CompiledPattern::CompiledPattern(const std::vector<Note>& notes, int64_t patternTicks, ChannelKind kind)
    : events(eventsFor(notes, patternTicks, kind)), startAtTick(startIndex(events, patternTicks)) {}

RenderEvent eventFor(const Note& note, int64_t endTick, ChannelKind kind) {
  RenderEvent event{
      .start = note.start,
      .end = std::min(saturatingAdd(note.start, std::max<int64_t>(note.length, 1)), endTick),
      .pitch = note.pitch,
      .velocity = static_cast<float>(std::clamp<int64_t>(note.velocity, 0, Note::velocityMax)) /
                  static_cast<float>(Note::velocityMax),
  };
  if (channel_kind::isMelodic(kind)) {
    addEffects(event, note);
    event.instrument = note.instrument;
  }
  return event;
}

// A note without a slide leaves its time unread.
void timeSlide(RenderEvent& event, double secondsPerTick) {
  if (event.slide != 0)
    event.slideSeconds = static_cast<float>(static_cast<double>(event.end - event.start) * secondsPerTick);
}

float vibratoDepth(int64_t vibrato) {
  return Note::vibratoSemitones[static_cast<size_t>(std::clamp<int64_t>(vibrato, 0, Note::vibratoMax))];
}

}  // namespace varkoon
