/*
 * Passes notes to and from the system clipboard as encoded text, and keeps a flag for whether it
 * holds any, refreshed on each outside change by decoding the text again.
 */
#include "viewmodel/NoteClipboard.hpp"

#include <utility>

namespace varkoon {

NoteClipboard::NoteClipboard(std::unique_ptr<Clipboard> clipboard, Signal& changed)
    : clipboard_(std::move(clipboard)), changed_(changed) {
  if (!clipboard_) return;
  clipboard_->onChange([this] {
    if (!putting_) refresh();
  });
  // Set directly rather than through setHoldsNotes(), so the starting state is not announced as a
  // change.
  holdsNotes_ = take().has_value();
}

bool NoteClipboard::put(const NotesClip& clip) {
  if (!clipboard_) return false;
  // What was just encoded holds notes: no need to read it back.
  putting_ = true;
  clipboard_->setNotes(notes_document::encode(clip));
  putting_ = false;
  setHoldsNotes(true);
  return true;
}

std::optional<NotesClip> NoteClipboard::take() const {
  if (!clipboard_) return std::nullopt;
  const auto text = clipboard_->text();
  if (!text) return std::nullopt;
  auto decoded = notes_document::decode(*text);
  if (!decoded) return std::nullopt;
  return std::move(decoded).value();
}

void NoteClipboard::refresh() { setHoldsNotes(take().has_value()); }

void NoteClipboard::setHoldsNotes(bool holds) { assign(holdsNotes_, holds, changed_); }

}  // namespace varkoon
