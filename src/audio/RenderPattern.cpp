/*
 * Compiles a project's notes into event lists that voices can play. RenderPattern reads the tempo
 * and the song's length first, then builds one RenderChannel per project channel: notes become
 * events, the events are sorted, and the sorted list is indexed by start tick. eventFor also
 * compiles a single note on its own. loopOnly later moves just the loop bounds and leaves the
 * events as they are.
 */
#include "audio/RenderPattern.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "model/MusicalTime.hpp"
#include "model/PitchRange.hpp"

namespace varkoon {
namespace {

constexpr int64_t int64Max = std::numeric_limits<int64_t>::max();
constexpr int64_t int64Min = std::numeric_limits<int64_t>::min();

// Documents built in code or read without clamping may carry any start and
// length; the compiled events must still be exact where they fit and never
// overflow where they do not.
int64_t saturatingAdd(int64_t a, int64_t b) {
  int64_t sum = 0;
  // A sum overflows only when both numbers have the same sign, so the sign of b tells which limit
  // was passed.
  if (__builtin_add_overflow(a, b, &sum)) return b > 0 ? int64Max : int64Min;
  return sum;
}

float arpStep(int64_t semitones) { return static_cast<float>(std::clamp<int64_t>(semitones, 0, Note::arpMax)); }

// The drums take no pitch effects.
void addEffects(RenderEvent& event, const Note& note, double secondsPerTick) {
  if (note.slide) {
    // The slide is kept as a distance, not a target: from pitch 60 to 67 it is 7. Only the target
    // is clamped here, not the note's own pitch.
    const int64_t target = std::clamp(*note.slide, pitch_range::lowest, pitch_range::highest);
    event.slide = static_cast<float>(target - note.pitch);
    event.slideSeconds = static_cast<float>(static_cast<double>(event.end - event.start) * secondsPerTick);
  }
  event.vibrato = vibratoDepth(note.vibrato);
  event.arp = {arpStep(note.arp[0]), arpStep(note.arp[1])};
}

std::vector<RenderEvent> eventsFor(const std::vector<Note>& notes, ChannelKind kind, int64_t totalTicks,
                                   double secondsPerTick) {
  std::vector<RenderEvent> events;
  events.reserve(notes.size());
  for (const Note& note : notes)
    if (note.start < totalTicks) events.push_back(eventFor(note, totalTicks, kind, secondsPerTick));
  // Stability matters: events on the same tick keep the order of the note list, and startIndex
  // lets the later one win.
  std::stable_sort(events.begin(), events.end(),
                   [](const RenderEvent& a, const RenderEvent& b) { return a.start < b.start; });
  return events;
}

// The last event starting on a tick wins: one voice per channel.
std::vector<int64_t> startIndex(const std::vector<RenderEvent>& events, int64_t totalTicks) {
  std::vector<int64_t> startAtTick(static_cast<size_t>(totalTicks), -1);
  for (size_t i = 0; i < events.size(); ++i) {
    const int64_t start = events[i].start;
    // An event with a negative start stays in the list but gets no entry here, since it has no
    // tick to be found under.
    if (start >= 0 && start < totalTicks) startAtTick[static_cast<size_t>(start)] = static_cast<int64_t>(i);
  }
  return startAtTick;
}

std::vector<RenderChannel> compileChannels(const Project& project, int64_t totalTicks, double tempo) {
  std::vector<RenderChannel> compiled;
  compiled.reserve(project.channels.size());
  for (size_t i = 0; i < project.channels.size(); ++i)
    compiled.emplace_back(project.channels[i], project.songNotes(i), totalTicks, tempo);
  return compiled;
}

}  // namespace

RenderEvent eventFor(const Note& note, int64_t totalTicks, ChannelKind kind, double secondsPerTick) {
  // A length below 1 counts as 1, so a note at tick 10 with length 0 ends at 11. A huge length
  // saturates and is then cut to totalTicks.
  RenderEvent event{
      .start = note.start,
      .end = std::min(saturatingAdd(note.start, std::max<int64_t>(note.length, 1)), totalTicks),
      .pitch = note.pitch,
      .velocity = static_cast<float>(std::clamp<int64_t>(note.velocity, 0, 15)) / 15.0f,
  };
  if (channel_kind::isMelodic(kind)) addEffects(event, note, secondsPerTick);
  return event;
}

float vibratoDepth(int64_t vibrato) {
  static constexpr std::array<float, 4> depths{0, 0.25f, 0.5f, 1};
  return depths[static_cast<size_t>(std::clamp<int64_t>(vibrato, 0, Note::vibratoMax))];
}

RenderChannel::RenderChannel(const Channel& channel, const std::vector<Note>& notes, int64_t totalTicks, double tempo)
    : VoiceSound(VoiceSound::of(channel)),
      muted(channel.muted),
      events(eventsFor(notes, channel.kind, totalTicks, musical_time::secondsPerTick(tempo))),
      startAtTick(startIndex(events, totalTicks)) {}

RenderPattern::RenderPattern(const Project& project)
    : tempo(static_cast<double>(project.tempo)),
      totalTicks(project.songTicks()),
      loopStartTick(project.loopStartTick()),
      endTick(totalTicks),
      loop(project.loop),
      channels(compileChannels(project, totalTicks, tempo)) {}

void RenderPattern::loopOnly(TickRange range) {
  // Needs totalTicks of at least 1. The range always keeps one tick or more: in a song of 64
  // ticks, 70 to 80 becomes 63 to 64, and 10 to 5 becomes 10 to 11.
  loopStartTick = std::clamp<int64_t>(range.start, 0, totalTicks - 1);
  endTick = std::clamp<int64_t>(range.end, loopStartTick + 1, totalTicks);
  loop = true;
}

}  // namespace varkoon
