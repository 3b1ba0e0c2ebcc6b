#pragma once
#include <memory>
#include <optional>

#include "document/NotesDocument.hpp"
#include "viewmodel/ports/Clipboard.hpp"

namespace varkoon {

// The view model's side of the clipboard: notes in, notes out. The contents
// are read only when notes are taken: reading them means asking the program
// that owns the clipboard, which may never answer, so nothing reads them just
// because they changed. Without a clipboard it holds nothing and takes
// nothing. Main thread only.
class NoteClipboard {
 public:
  explicit NoteClipboard(std::unique_ptr<Clipboard> clipboard);
  NoteClipboard(const NoteClipboard&) = delete;
  NoteClipboard& operator=(const NoteClipboard&) = delete;

  // False when there is no clipboard to put them on.
  bool put(const NotesClip& clip);
  // The clipboard's notes now; none when it holds no notes document.
  std::optional<NotesClip> take() const;
  // Whether taking may give notes: whenever there is a clipboard, since what
  // another program left there is known only once it is read.
  bool mayHoldNotes() const { return clipboard_ != nullptr; }

 private:
  std::unique_ptr<Clipboard> clipboard_;
};

}  // namespace varkoon
