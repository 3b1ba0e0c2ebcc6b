#include "viewmodel/live/MidiConnections.hpp"

#include <algorithm>
#include <sstream>

namespace varkoon {
namespace {

std::set<std::string> namesIn(const std::optional<std::string>& text) {
  std::set<std::string> names;
  std::istringstream lines(text.value_or(""));
  for (std::string line; std::getline(lines, line);)
    if (!line.empty()) names.insert(line);
  return names;
}

std::string joined(const std::set<std::string>& names) {
  std::string text;
  for (const auto& name : names) text += name + "\n";
  return text;
}

}  // namespace

MidiConnections::MidiConnections(std::unique_ptr<MidiInput> input, AudioEngine& audio, Transport& transport,
                                 MainLoop& mainLoop, Settings* settings,
                                 std::function<void()> notesArrived)
    : audio_(audio),
      transport_(transport),
      noteBell_(mainLoop.makeBell([this] { noteArrived(); })),
      input_(std::move(input)),
      mainLoop_(mainLoop),
      settings_(settings),
      notesArrived_(std::move(notesArrived)) {
  if (settings_) {
    chosen_ = namesIn(settings_->value(connectedKey));
    refused_ = namesIn(settings_->value(disconnectedKey));
  }
}

void MidiConnections::start() {
  if (available_ || !input_) return;
  available_ = input_->open(toAudio());
  changed_.emit();
  if (!available_) return;
  rescan();
  rescanTimer_ = mainLoop_.startRepeatingTimer(rescanInterval, [this, alive = std::weak_ptr(alive_)] {
    if (alive.lock()) rescan();
  });
}

bool MidiConnections::wanted(const std::string& name) const {
  if (chosen_.contains(name)) return true;
  return !refused_.contains(name) && input_->isHardware(name);
}

void MidiConnections::rescan() {
  if (!available_) return;
  if (!input_->isOpen()) {
    reopen();
    return;
  }
  std::vector<Source> now;
  for (const auto& name : input_->sources()) {
    const auto before = std::ranges::find(sources_, name, &Source::name);
    const bool wasConnected = before != sources_.end() && before->connected;
    const bool connected = wasConnected || (wanted(name) && input_->connect(name, true));
    now.push_back({name, connected});
  }
  // A source that went away took its connection with it.
  for (const auto& gone : sources_)
    if (gone.connected && std::ranges::find(now, gone.name, &Source::name) == now.end())
      (void)input_->connect(gone.name, false);
  if (now == sources_) return;
  sources_ = std::move(now);
  changed_.emit();
}

// The system went away with every connection (their notes already ended);
// the rescan goes on looking for it until it runs again.
void MidiConnections::reopen() {
  if (!sources_.empty()) {
    sources_.clear();
    changed_.emit();
  }
  if (input_->open(toAudio())) rescan();
}

// A note the queue could not take ends its source's notes later (LivePlay).
// The idle editor lets the device go even with a source connected, so that
// it sleeps; the note waits in the queue until the bell has started it.
MidiInput::Sink MidiConnections::toAudio() {
  return [&audio = audio_, &bell = *noteBell_](const LiveNote& note) {
    (void)audio.pushMidi(note);
    bell.ring();
  };
}

void MidiConnections::noteArrived() {
  audio_.wakeForLivePlay();
  transport_.livePlayStarted();
  if (notesArrived_) notesArrived_();
}

void MidiConnections::setConnected(const std::string& name, bool on) {
  const auto found = std::ranges::find(sources_, name, &Source::name);
  if (found == sources_.end() || found->connected == on) return;
  found->connected = input_->connect(name, on) ? on : false;
  (on ? chosen_ : refused_).insert(name);
  (on ? refused_ : chosen_).erase(name);
  remember();
  changed_.emit();
}

void MidiConnections::remember() {
  if (!settings_) return;
  settings_->change({{connectedKey, joined(chosen_)}, {disconnectedKey, joined(refused_)}});
}

}  // namespace varkoon
