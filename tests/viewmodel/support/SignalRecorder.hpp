/*
 * Subscribes to the view model's signals on construction and keeps a tally per property name. A
 * test acts on the view model, then asks by name what fired; reset() starts a new stretch with the
 * same subscriptions.
 */
#pragma once
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "viewmodel/ProjectViewModel.hpp"

namespace varkoon::testkit {

// Counts the notifications of every published property of a view model.
class SignalRecorder {
 public:
  explicit SignalRecorder(ProjectViewModel& vm) {
    auto& s = vm.changed();
    watch("project", s.project);
    watch("notes", s.notes);
    watch("selectedChannelIndex", s.selectedChannelIndex);
    watch("selection", s.selection);
    watch("isPlaying", s.isPlaying);
    watch("playhead", s.playhead);
    watch("fileURL", s.fileURL);
    watch("hasUnsavedChanges", s.hasUnsavedChanges);
    watch("alertMessage", s.alertMessage);
    watch("isEditingText", s.isEditingText);
    watch("undoStack", s.undoStack);
    watch("redoStack", s.redoStack);
    watch("autosaveTask", s.autosaveTask);
    watch("playheadTimer", s.playheadTimer);
    watch("previewNotes", s.previewNotes);
    watch("followPlayhead", s.followPlayhead);
    // This signal belongs to the song editor, but it is tallied in the same map.
    watch("selectedSlot", vm.songEditor().changed().selectedSlot);
    watch("loopSelectedSlot", s.loopSelectedSlot);
    watch("audioFailure", s.audioFailure);
  }

  // The callbacks hold this, so a copy's connections would still count into the original.
  SignalRecorder(const SignalRecorder&) = delete;
  SignalRecorder& operator=(const SignalRecorder&) = delete;

  // An unknown name also gives 0, so a misspelt property looks like one that never fired.
  int count(const std::string& property) const {
    const auto found = counts_.find(property);
    return found == counts_.end() ? 0 : found->second;
  }
  bool fired(const std::string& property) const { return count(property) > 0; }
  // The properties that notified at least once, in name order.
  std::vector<std::string> firedNames() const {
    std::vector<std::string> names;
    for (const auto& [name, n] : counts_)
      if (n > 0) names.push_back(name);
    return names;
  }
  void reset() { counts_.clear(); }

 private:
  void watch(const std::string& name, Signal& signal) {
    // The name is captured by value, since the string passed in ends with the constructor's
    // statement. The first firing creates the entry at 0 and raises it to 1.
    connections_.push_back(signal.connect([this, name] { ++counts_[name]; }));
  }

  std::map<std::string, int> counts_;
  // Declared after counts_ and so destroyed before it, while the map the callbacks write to still
  // exists.
  std::vector<Signal::Connection> connections_;
};

}  // namespace varkoon::testkit
