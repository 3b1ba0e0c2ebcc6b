/*
 * Carries notes to and from the clipboard as an encoded text document; taking gives none if there
 * is no clipboard, no text on it, or text that does not decode.
 */
#include "viewmodel/editing/NoteClipboard.hpp"

#include <utility>

namespace varkoon {

NoteClipboard::NoteClipboard(std::unique_ptr<Clipboard> clipboard) : clipboard_(std::move(clipboard)) {}

bool NoteClipboard::put(const NotesClip& clip) {
  if (!clipboard_) return false;
  clipboard_->setNotes(notes_document::encode(clip));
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

}  // namespace varkoon
