#pragma once
// The sounds of each channel as a musician edits them: the current entry of
// each channel's list (the instrument new notes, step entry, takes and the
// keyboards use, and the one the panel shows; on the noise channel a drum
// row) and the changes to the list and to a sound, each one undo step. A
// change of the list moves every note with its sound (see instrument_list),
// through the editing core. Main thread only.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "model/Project.hpp"
#include "viewmodel/Signal.hpp"

namespace varkoon {

class ProjectViewModel;

class InstrumentEditor {
 public:
  explicit InstrumentEditor(ProjectViewModel& vm);
  InstrumentEditor(const InstrumentEditor&) = delete;
  InstrumentEditor& operator=(const InstrumentEditor&) = delete;

  // `current` changes; the song's own changes are the view model's.
  Signal& changed() { return changed_; }

  // Of the selected channel, or of `channel`, always an entry it has.
  int64_t current() const;
  int64_t current(size_t channel) const;
  void setCurrent(int64_t index);

  // The list of the selected channel; each new or moved entry becomes the
  // current one. A refused change alerts why.
  void add();
  void duplicate();
  void remove();
  void move(int64_t to);
  void rename(const std::string& name);  // trimmed; refused when empty or too long

  // The current entry's sound, heard at once through the audition; the
  // channel's own sound (entry 0) is the channel's duty, wave and envelope.
  Instrument sound() const;
  const DrumSound& drum() const;  // the noise channel's current row
  void setSound(const Instrument& sound);
  void setDrum(const DrumSound& drum);  // the noise channel's current row

  // Of the selected notes; an index the channel does not have changes nothing.
  void setNotesInstrument(int64_t index);

 private:
  template <class Change>
  void changeList(Change change, const char* refusal);
  void hear();

  ProjectViewModel& vm_;
  Signal changed_;
  std::array<int64_t, 4> current_{};
};

}  // namespace varkoon
