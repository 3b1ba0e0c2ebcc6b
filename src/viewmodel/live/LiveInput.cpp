#include "viewmodel/live/LiveInput.hpp"

#include <cmath>

#include "audio/LivePlay.hpp"
#include "model/MusicalTime.hpp"
#include "model/NoteBounds.hpp"

namespace varkoon {
namespace {

template <class T>
void assign(T& field, T value, Signal& signal) {
  if (field == value) return;
  field = std::move(value);
  signal.emit();
}

// The computer keyboard's notes are told apart by the key that played them.
LiveNote keyNote(bool on, const KeyboardPiano::Played& played) {
  const auto key = static_cast<uint8_t>(played.pitch);
  LiveNote note = on ? LiveNote::on(LiveNote::computerKeyboard, key, 127, steadyNowNanos())
                     : LiveNote::off(LiveNote::computerKeyboard, key, steadyNowNanos());
  note.source = LiveNote::computerKeyboard;
  return note;
}

}  // namespace

LiveInput::LiveInput(LiveTarget& target, AudioEngine& audio, Transport& transport, MainLoop& mainLoop,
                     Settings* settings, Follows follows)
    : target_(target),
      audio_(audio),
      transport_(transport),
      mainLoop_(mainLoop),
      settings_(settings),
      keyboardPiano_(settings ? settings->flag(keyboardPianoKey).value_or(true) : true),
      metronome_(settings ? settings->flag(metronomeKey).value_or(true) : true) {
  projectWatch_ = follows.song.connect([this] {
    targetsChanged();
    followCell();
  });
  channelWatch_ = follows.selectedChannel.connect([this] {
    releasePianoKeys();
    sounding_.clear();  // they sound with another channel's sound
    targetsChanged();
    followCell();
  });
  slotWatch_ = follows.selectedSlot.connect([this] { followCell(); });
  instrumentWatch_ = follows.instrument.connect([this] { targetsChanged(); });
}

const Channel& LiveInput::channel() const { return target_.project().channels[target_.editedCell().channel]; }

void LiveInput::setKeyboardPiano(bool on) {
  if (on == keyboardPiano_) return;
  if (!on) releasePianoKeys();
  if (settings_) settings_->setFlag(keyboardPianoKey, on);
  assign(keyboardPiano_, on, signals_.keyboardPiano);
}

bool LiveInput::pianoKeyDown(uint32_t code, bool autoRepeat) {
  const ChannelKind kind = channel().kind;
  if (!keyboardPiano_ || !KeyboardPiano::claims(code, kind, channel().drumSet().size())) return false;
  const int64_t base = piano_.base();
  if (const auto played = piano_.press(code, kind, autoRepeat)) play(keyNote(true, *played));
  if (piano_.base() != base) pianoBaseChanged_.emit();
  return true;
}

bool LiveInput::pianoKeyUp(uint32_t code) {
  const auto played = piano_.release(code);
  if (played) play(keyNote(false, *played));
  return played.has_value();
}

void LiveInput::releasePianoKeys() {
  for (const auto& played : piano_.releaseAll()) play(keyNote(false, played));
}

// Without a sound device nothing renders, so the note is taken here, at
// once, without a place on the song's clock.
void LiveInput::play(const LiveNote& note) {
  if (note.action == LiveNote::Action::on)
    sounding_.press(heldKey(note), playedPitch(note, channel().kind).pitch);
  else
    sounding_.release(heldKey(note));
  if (audio_.configured()) {
    audio_.pressKey(note);
    transport_.livePlayStarted();
    return;
  }
  const ChannelKind kind = channel().kind;
  take(TakenNote{.on = note.action == LiveNote::Action::on,
                 .key = heldKey(note),
                 .played = playedPitch(note, kind),
                 .velocity = general_midi::noteVelocity(note.velocity),
                 .songFrame = 0,
                 .songRunning = false});
}

void LiveInput::setStepEntry(bool on) {
  if (on == stepEntry_) return;
  stepEdit_.reset();
  step_.releaseAll();
  step_.enter(target_.editedCell(), 0);
  stepEntry_ = on;
  updatePolling();
  signals_.stepEntry.emit();
}

int64_t LiveInput::stepLength() const { return step_.stepTicks(target_.project().grid); }

void LiveInput::stepBack() {
  if (!stepEntry_) return;
  if (const auto tick = retreat()) clearStepAt(*tick);
}

void LiveInput::stepForward() { moveStep(StepMove::right); }

void LiveInput::moveStep(StepMove move) {
  if (!stepEntry_) return;
  stepEdit_.reset();
  const int64_t total = target_.project().totalTicks();
  switch (move) {
    case StepMove::left: retreat(); return;
    case StepMove::right: step_.forward(stepLength(), total); break;
    case StepMove::home: step_.moveTo(0, total); break;
    case StepMove::end: step_.moveTo(total - stepLength(), total); break;
  }
  moveOnAtTheEnd();
}

void LiveInput::placeStepCursor(int64_t tick) {
  if (!stepEntry_) return;
  stepEdit_.reset();
  const int64_t grid = grid_division::rawValue(target_.project().grid);
  step_.moveTo(tick / grid * grid, target_.project().totalTicks() - 1);
}

// Back one step; the tick whose notes the step removes, if it moved.
std::optional<int64_t> LiveInput::retreat() {
  stepEdit_.reset();
  if (const auto tick = step_.back(stepLength())) return tick;
  const size_t slot = step_.cell().slot;
  if (slot == 0) return std::nullopt;
  enterSlot(slot - 1, std::max<int64_t>(target_.project().totalTicks() - stepLength(), 0));
  return step_.cursor();
}

// Notes go on into the next slot instead of being dropped at the end; a
// song of one slot starts its pattern again.
void LiveInput::moveOnAtTheEnd() {
  const Project& project = target_.project();
  if (!step_.passedEnd(project.totalTicks())) return;
  enterSlot((step_.cell().slot + 1) % project.order.size(), 0);
}

void LiveInput::enterSlot(size_t slot, int64_t tick) {
  stepEdit_.reset();
  target_.editCell({slot, target_.editedCell().channel});
  step_.enter(target_.editedCell(), tick);
}

void LiveInput::followCell() { step_.follow(target_.editedCell(), target_.project().totalTicks()); }

void LiveInput::record() {
  // Nothing a take plays into a full song could be kept.
  if (take_ || target_.refuseBeyondNoteLimit(1)) return;
  if (transport_.isPlaying()) transport_.stop();
  const Project& project = target_.project();
  const double framesPerTick = musical_time::framesPerTick(audio_.sampleRate(), static_cast<double>(project.tempo));
  take_.emplace(grid_division::rawValue(project.grid), project.totalTicks(), framesPerTick);
  audio_.setClicking(metronome_);
  const auto countIn = std::llround(framesPerTick * static_cast<double>(Project::ticksPerBar));
  if (!transport_.play(0, countIn)) {
    take_.reset();
    target_.alert(transport_.failedStartMessage());
    return;
  }
  updatePolling();
  signals_.recording.emit();
}

void LiveInput::stopRecording() {
  if (!take_) return;
  drain();
  auto notes = take_->finish(audio_.songFrame());
  for (Note& n : notes) n.instrument = target_.currentInstrument();
  take_.reset();
  audio_.setClicking(false);
  transport_.stop();
  updatePolling();
  target_.insertNotes(std::move(notes));
  signals_.recording.emit();
}

void LiveInput::setMetronome(bool on) {
  if (on == metronome_) return;
  if (take_) audio_.setClicking(on);
  if (settings_) settings_->setFlag(metronomeKey, on);
  assign(metronome_, on, signals_.metronome);
}

void LiveInput::targetsChanged() {
  const auto& channels = target_.project().channels;
  audio_.setLiveTargets(channel(), channels.back(), target_.currentInstrument());
}

// The computer keyboard's keys were lit as they were played; a MIDI note is
// lit when it sounds on the shown channel (a drum only on the noise channel).
void LiveInput::hear(const TakenNote& note) {
  if (sourceOfHeldKey(note.key) == LiveNote::computerKeyboard) return;
  if (note.allOff)
    sounding_.releaseSource(sourceOfHeldKey(note.key));
  else if (!note.on)
    sounding_.release(note.key);
  else if (note.played.drum == (channel().kind == ChannelKind::noise))
    sounding_.press(note.key, note.played.pitch);
}

void LiveInput::midiArrived() {
  listening_ = listenPolls;
  updatePolling();
}

bool LiveInput::wantsPolling() const { return stepEntry_ || take_ || listening_ > 0 || sounding_.holdsMidi(); }

// Notes taken before step entry or a take began are only heard, not placed.
void LiveInput::updatePolling() {
  if (!wantsPolling()) {
    pollTimer_.reset();
    return;
  }
  if (pollTimer_) return;
  while (const auto note = audio_.nextTaken()) hear(*note);
  pollTimer_ = mainLoop_.startRepeatingTimer(pollInterval, [this, alive = std::weak_ptr(alive_)] {
    if (alive.lock()) poll();
  });
}

void LiveInput::drain() {
  while (const auto note = audio_.nextTaken()) take(*note);
}

void LiveInput::poll() {
  drain();
  if (listening_ > 0) --listening_;
  // A song that was not looping ends the take with it.
  if (take_ && !transport_.isPlaying()) stopRecording();
  updatePolling();
}

void LiveInput::take(const TakenNote& note) {
  hear(note);
  if (stepEntry_) {
    if (!note.on) {
      step_.noteOff(note.key);
      moveOnAtTheEnd();
    } else if (placeable(note)) {
      if (const auto placement = step_.noteOn(note.key, stepLength(), target_.project().totalTicks()))
        placeStep(*placement, note.played.pitch);
    }
  }
  if (take_ && note.songRunning) {
    if (!note.on)
      take_->noteOff(note.key, note.songFrame);
    else if (placeable(note))
      take_->noteOn(note.key, note.played.pitch, note.velocity, note.songFrame);
  }
}

// Drums go only into the noise channel, tones only where they are in range.
bool LiveInput::placeable(const TakenNote& note) const {
  const NoteBounds bounds = target_.noteBounds();
  return (bounds.kind == ChannelKind::noise) == note.played.drum && bounds.holdsPitch(note.played.pitch);
}

// The one place step entry writes notes, through the editing core into the
// edited cell: each one its own undo step, and a key pressed while others
// are held changes that note's pitch in the same step.
void LiveInput::placeStep(const StepEntry::Placement& placement, int64_t pitch) {
  if (placement.replacesLast && stepEdit_ && stepEdit_->isOpen()) {
    stepEdit_->updateNote(stepNote_, pitch, std::nullopt, std::nullopt);
    return;
  }
  const Note placed{.id = Uuid::random(), .pitch = pitch, .start = placement.start, .length = placement.length,
                    .velocity = Note::velocityMax, .instrument = target_.currentInstrument()};
  stepEdit_ = target_.beginPlaceNote(placed);
  if (stepEdit_) stepNote_ = placed.id;
}

void LiveInput::clearStepAt(int64_t tick) {
  std::set<Uuid> doomed;
  for (const Note& n : target_.editedNotes())
    if (n.start == tick) doomed.insert(n.id);
  if (!doomed.empty()) target_.removeNotes(doomed);
}

}  // namespace varkoon
