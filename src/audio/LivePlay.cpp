#include "audio/LivePlay.hpp"

#include <algorithm>

#include "model/Note.hpp"

namespace varkoon {
namespace {


}  // namespace

LivePlay::LivePlay(double sampleRate) : sampleRate_(static_cast<float>(sampleRate)) {}

void LivePlay::setTargets(const Channel& selected, const Channel& noise, int64_t instrument) noexcept {
  targets_.store({VoiceSound::of(selected, instrument), VoiceSound::of(noise)});
}

bool LivePlay::pressKey(const LiveNote& note) noexcept {
  requested_.store(true, std::memory_order_relaxed);
  return keyboard_.push(note);
}

bool LivePlay::pushMidi(const LiveNote& note) noexcept {
  if (note.source >= maxSources) return false;
  requested_.store(true, std::memory_order_relaxed);
  if (midi_.push(note)) return true;
  owedAllOff_.fetch_or(uint64_t{1} << note.source, std::memory_order_release);
  return false;
}

std::optional<TakenNote> LivePlay::nextTaken() noexcept { return taken_.pop(); }

double LivePlay::silentSeconds() const {
  if (requested_.load(std::memory_order_relaxed)) return 0;
  return static_cast<double>(silentFrames_.load(std::memory_order_relaxed)) / static_cast<double>(sampleRate_);
}

void LivePlay::mixInto(float* into, int frames, int64_t songFrame, bool songRunning) noexcept {
  requested_.store(false, std::memory_order_relaxed);
  // At most half the reports' room a block from each queue, so that a flood
  // from a source can neither hold the block up nor overrun the reports to
  // the main thread.
  const uint64_t owed = owedAllOff_.exchange(0, std::memory_order_acquire);
  bool drained = false;
  for (size_t n = 0; n < midiCapacity / 2 && !drained; ++n) {
    const auto key = keyboard_.pop();
    const auto midi = midi_.pop();
    drained = !key && !midi;
    if (key) take(*key, songFrame, songRunning);
    if (midi) take(*midi, songFrame, songRunning);
  }
  endOverflowedSources(owed, drained, songFrame, songRunning);
  if (voice_.idle()) {
    silentFrames_.fetch_add(frames, std::memory_order_relaxed);
    return;
  }
  const int ran = voice_.mixInto(into, frames, sampleRate_);
  silentFrames_.store(voice_.idle() ? frames - ran : 0, std::memory_order_relaxed);
}

// A source whose note was lost has all its notes end, after everything
// queued before the loss, so no note-off that did fit comes too early.
void LivePlay::endOverflowedSources(uint64_t owed, bool drained, int64_t songFrame, bool songRunning) noexcept {
  if (owed == 0) return;
  if (!drained) {
    owedAllOff_.fetch_or(owed, std::memory_order_relaxed);
    return;
  }
  for (uint8_t source = 0; source < maxSources; ++source)
    if ((owed >> source & 1) != 0) take(LiveNote::allOff(0, source), songFrame, songRunning);
}

// The sound follows the newest held key; every key's press and release is
// reported, whether or not it changed the sound.
void LivePlay::take(const LiveNote& note, int64_t songFrame, bool songRunning) noexcept {
  const ChannelKind selected = static_cast<ChannelKind>(target(false).kind);
  TakenNote taken{.on = note.action == LiveNote::Action::on, .allOff = note.action == LiveNote::Action::allOff,
                  .key = heldKey(note), .played = playedPitch(note, selected),
                  .velocity = general_midi::noteVelocity(note.velocity), .songFrame = songFrame, .songRunning = songRunning};
  switch (note.action) {
    case LiveNote::Action::on:
      held_.press(taken.key, {taken.played, taken.velocity});
      sound(*held_.newest());
      break;
    case LiveNote::Action::off:
      if (held_.release(taken.key)) soundNewest();
      break;
    case LiveNote::Action::allOff:
      if (held_.releaseIf([&](uint32_t key) { return sourceOfHeldKey(key) == note.source; })) soundNewest();
      break;
  }
  (void)taken_.push(taken);
}

// What sounds once the key that sounded is let go: the newest still held.
void LivePlay::soundNewest() noexcept {
  if (const auto still = held_.newest())
    sound(*still);
  else
    voice_.release();
}

void LivePlay::sound(const Sounding& note) noexcept {
  const RenderEvent played{.pitch = note.played.pitch, .velocity = static_cast<float>(note.velocity) / static_cast<float>(Note::velocityMax)};
  voice_.start({target(note.played.drum), played}, sampleRate_);
}

const VoiceSound& LivePlay::target(bool drum) noexcept {
  (void)targets_.load(current_);  // nothing new: the sounds set last stand
  return drum ? current_.noise : current_.selected;
}

}  // namespace varkoon
