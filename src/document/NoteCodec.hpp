#pragma once
// The JSON of one note, the same in a song's document and on the clipboard:
// its keys in sorted order, each effect written only when the note has it (a
// song without effects keeps its bytes), and the rules that make a note of
// the keys read. Each reader streams its own text and hands over the keys.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "document/DocumentWriter.hpp"
#include "model/Note.hpp"
#include "model/Result.hpp"

namespace varkoon::note_codec {

// The keys of one note as read, before they are checked; null is absent.
struct NoteKeys {
  std::optional<int64_t> instrument, length, pitch, slide, start, velocity, vibrato;
  std::optional<std::vector<int64_t>> arp;
};

inline constexpr std::string_view arpKey = "arp";

// The field of an integer key, or null for any other key.
std::optional<int64_t>* integerField(NoteKeys& keys, std::string_view key);
// A key of the note's own values (the identity aside), whatever its type.
bool isNoteKey(std::string_view key);

// The note the keys make, or the error text naming the key: pitch, start and
// length must be there, an arpeggio has two steps. A length below 1 becomes
// 1, a missing velocity full level, a missing instrument the channel's own. The identity is the caller's to give (a
// random one costs, and a note past a reader's cap needs none).
Result<Note> noteOf(const NoteKeys& keys);

enum class Identity { written, leftOut };

// The note as one object in the array being written; a clipboard's notes
// leave their identity out, as pasted notes get new ones.
void write(DocumentWriter& w, const Note& note, Identity identity);

}  // namespace varkoon::note_codec
