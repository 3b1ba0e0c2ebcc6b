#pragma once
#include <memory>
#include <optional>

#include "model/NotesDocument.hpp"
#include "viewmodel/Clipboard.hpp"
#include "viewmodel/Signal.hpp"

namespace varkoon {

// The view model's side of the clipboard: notes in, notes out, and whether
// there are any to paste, which `changed` announces. Without a clipboard it
// holds nothing and takes nothing. Main thread only.
class NoteClipboard {
 public:
  NoteClipboard(std::unique_ptr<Clipboard> clipboard, Signal& changed);
  NoteClipboard(const NoteClipboard&) = delete;
  NoteClipboard& operator=(const NoteClipboard&) = delete;

  // False when there is no clipboard to put them on.
  bool put(const NotesClip& clip);
  // The clipboard's notes now; none when it holds no notes document.
  std::optional<NotesClip> take() const;
  bool holdsNotes() const { return holdsNotes_; }

 private:
  void refresh();
  void setHoldsNotes(bool holds);

  std::unique_ptr<Clipboard> clipboard_;
  Signal& changed_;
  bool holdsNotes_ = false;
  bool putting_ = false;  // the clipboard tells of our own change while we make it
};

}  // namespace varkoon
