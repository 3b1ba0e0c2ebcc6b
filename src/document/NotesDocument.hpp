#pragma once
// The notes that Copy puts on the clipboard, as a small JSON document of its
// own, so that another editor can paste them:
//
//   {"format": "varkoon-notes", "version": 1, "kind": "pulse1", "grid": 1,
//    "origin": 16, "notes": [{"length": 4, "pitch": 60, "start": 0, "velocity": 15}]}
//
// Note starts count from `origin`, the earliest copied start. Identities are
// not carried: pasted notes get fresh ones.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "model/ChannelKind.hpp"
#include "files/FileRead.hpp"
#include "model/GridDivision.hpp"
#include "model/Note.hpp"
#include "model/Result.hpp"

namespace varkoon {

struct NotesClip {
  ChannelKind kind = ChannelKind::pulse1;  // the channel they were copied from
  GridDivision grid = GridDivision::sixteenth;
  int64_t origin = 0;
  std::vector<Note> notes;  // starts relative to origin, each at least 0
};

namespace notes_document {

inline constexpr std::string_view mimeType = "application/x-varkoon-notes";
inline constexpr std::string_view format = "varkoon-notes";
// Notes beyond this many are not read.
inline constexpr size_t maxNotes = 4096;
// Longer text is refused unread, as a song file of that size would be.
inline constexpr size_t maxBytes = maxReadSize;

// The clip of `notes` (any order): starts made relative to the earliest.
NotesClip clipOf(const std::vector<Note>& notes, ChannelKind kind, GridDivision grid);

// Pretty-printed with sorted keys.
std::string encode(const NotesClip& clip);

// Refuses anything that is not a notes document with a description; keeps
// the first `maxNotes` notes. Lengths below 1 become 1, a missing velocity 15.
Result<NotesClip> decode(std::string_view text);

}  // namespace notes_document
}  // namespace varkoon
