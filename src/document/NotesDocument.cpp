/*
 * Converts copied notes to and from their clipboard JSON. Writing goes through clipOf, which
 * shifts the starts, and then encode. Reading feeds the parser's events to a ClipBuilder, whose
 * stack of contexts tells what each value belongs to; a callback that returns false stops the
 * parse, and the first error recorded is the one decode reports. Each note is gathered in one
 * reused NoteKeys and becomes a Note when its object closes. What depends on the whole document,
 * such as a missing key, is judged only after a successful parse.
 */
#include "document/NotesDocument.hpp"

#include <algorithm>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>
#include <variant>

#include "document/DocumentReader.hpp"
#include "document/DocumentWriter.hpp"
#include "document/NoteCodec.hpp"

namespace varkoon::notes_document {
namespace {

using Json = nlohmann::json;

struct Other {};  // objects, arrays, floats, booleans: whatever a field cannot be
using Value = std::variant<std::monostate, int64_t, std::string_view, Other>;

// What the innermost open object or array is. `skip` covers containers under unknown keys, whose
// content is parsed but ignored.
enum class Context { root, notes, note, arp, skip };

// Keys outside this list may hold a value of any type; "version" is one of them, so it is accepted
// without being looked at.
bool isRootField(std::string_view key) {
  return key == "format" || key == "kind" || key == "grid" || key == "origin" || key == "notes";
}

// Streams the text (SAX), so no input value is held whole, nesting is
// limited before anything is built, and notes past the cap cost nothing.
class ClipBuilder {
 public:
  bool null() { return value(std::monostate{}); }
  bool boolean(bool) { return value(Other{}); }
  bool number_integer(Json::number_integer_t v) { return value(static_cast<int64_t>(v)); }
  // The parser reports non-negative integers here. One above the signed range is held at its top
  // instead of wrapping to a negative: 9223372036854775808 becomes 9223372036854775807.
  bool number_unsigned(Json::number_unsigned_t v) {
    constexpr auto largest = static_cast<uint64_t>(std::numeric_limits<int64_t>::max());
    return value(static_cast<int64_t>(std::min<uint64_t>(v, largest)));
  }
  bool number_float(Json::number_float_t, const std::string&) { return value(Other{}); }
  // The view borrows the parser's string, so it may be used only during this callback; nothing
  // keeps it.
  bool string(std::string& v) { return value(std::string_view(v)); }
  bool binary(Json::binary_t&) { return value(Other{}); }
  // Depth is counted before the context is pushed, and for skipped containers too, so unknown keys
  // cannot nest past the limit either.
  bool start_object(std::size_t) { return enter() && structure(true); }
  bool start_array(std::size_t) { return enter() && structure(false); }
  bool key(std::string& k) {
    key_ = k;
    return true;
  }
  bool end_object() { return leave(); }
  bool end_array() { return leave(); }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) {
    return fail("not a valid JSON document");
  }

  const std::string& error() const { return error_; }
  Result<NotesClip> result();

 private:
  // Keeps the first message, as the earliest failure is the most exact, and returns false so that
  // callers can stop the parse in the same statement.
  bool fail(const std::string& what) {
    if (error_.empty()) error_ = what;
    return false;
  }
  bool enter() {
    if (++depth_ <= maxDocumentDepth) return true;
    return fail("nested more than " + std::to_string(maxDocumentDepth) + " levels deep");
  }
  bool structure(bool isObject);
  bool value(const Value& v);
  bool rootValue(const Value& v);
  bool noteValue(const Value& v);
  bool integer(const Value& v, std::optional<int64_t>& field);
  bool leave();
  bool finishNote();

  // One entry for each open container, the innermost last; structure pushes and leave pops, so
  // every accepted container must push exactly one.
  std::vector<Context> stack_;
  // The last key seen. It is still "arp" while the steps of an arpeggio arrive, which lets integer
  // name it in its error.
  std::string key_;
  std::string error_;
  int depth_ = 0;
  bool started_ = false;
  bool isNotesDocument_ = false;
  std::optional<ChannelKind> kind_;
  std::optional<GridDivision> grid_;
  std::optional<int64_t> origin_;
  bool sawNotes_ = false;
  std::vector<Note> notes_;
  note_codec::NoteKeys note_;
};

// Decides what a newly opened object or array is from the context around it and the key before it.
// The first container has to be an object; after that the stack holds at least the root while
// events arrive.
bool ClipBuilder::structure(bool isObject) {
  if (!started_) {
    started_ = true;
    if (!isObject) return fail("not a JSON object");
    stack_.push_back(Context::root);
    return true;
  }
  const Context here = stack_.back();
  if (here == Context::root && key_ == "notes" && !isObject) {
    sawNotes_ = true;
    // Clearing also restarts the note numbers in error texts, which come from the size of this
    // list.
    notes_.clear();  // a repeated key: the last one wins
    stack_.push_back(Context::notes);
    return true;
  }
  if (here == Context::notes) {
    if (!isObject) return fail("notes[" + std::to_string(notes_.size()) + "]: expected an object");
    // Starts from empty keys, so a note cannot inherit a value that the previous one had.
    note_ = note_codec::NoteKeys{};
    stack_.push_back(Context::note);
    return true;
  }
  if (here == Context::note && key_ == note_codec::arpKey && !isObject) {
    note_.arp.emplace();
    stack_.push_back(Context::arp);
    return true;
  }
  // A known key with a container of the wrong kind is an error, as in "pitch": [60], while an
  // unknown key such as "color": {} falls through and is skipped.
  if ((here == Context::root && isRootField(key_)) || (here == Context::note && note_codec::isNoteKey(key_)))
    return fail("\"" + key_ + "\" has the wrong type");
  stack_.push_back(Context::skip);
  return true;
}

// Takes every value that is not a container. One arriving before any container means the whole
// text is a bare value, such as 42.
bool ClipBuilder::value(const Value& v) {
  if (!started_) {
    started_ = true;
    return fail("not a JSON object");
  }
  switch (stack_.back()) {
    case Context::root: return rootValue(v);
    case Context::note: return noteValue(v);
    case Context::arp: {
      std::optional<int64_t> step;
      // A step of the wrong type already fails inside integer, whose message is kept; the second
      // test catches null, which integer accepts as absent.
      if (!integer(v, step) || !step) return fail("\"arp\": expected integers");
      note_.arp->push_back(*step);
      return true;
    }
    case Context::notes: return fail("notes[" + std::to_string(notes_.size()) + "]: expected an object");
    case Context::skip: break;
  }
  return true;
}

// Null empties the field, so in {"pitch": 60, "pitch": null} the later null wins and the pitch
// counts as missing.
bool ClipBuilder::integer(const Value& v, std::optional<int64_t>& field) {
  if (const auto* n = std::get_if<int64_t>(&v)) {
    field = *n;
    return true;
  }
  if (std::holds_alternative<std::monostate>(v)) {
    field.reset();
    return true;
  }
  return fail("\"" + key_ + "\": expected an integer");
}

bool ClipBuilder::rootValue(const Value& v) {
  const auto* text = std::get_if<std::string_view>(&v);
  if (key_ == "format") {
    // A wrong format ends the parse at once. As encode writes "format" first, its own documents
    // are recognised before any note is read.
    isNotesDocument_ = text && *text == format;
    return isNotesDocument_ || fail("not a notes document");
  }
  if (key_ == "kind") {
    // Null is refused here, unlike for grid and origin, because a clip has no default kind.
    if (text && (kind_ = channel_kind::fromRaw(*text))) return true;
    return fail("\"kind\" is not a channel kind");
  }
  if (key_ == "grid") {
    std::optional<int64_t> raw;
    if (!integer(v, raw)) return false;
    if (!raw) return true;
    return (grid_ = grid_division::fromRaw(*raw)) || fail("\"grid\" is not a grid division");
  }
  if (key_ == "origin") {
    if (!integer(v, origin_)) return false;
    return origin_.value_or(0) >= 0 || fail("\"origin\" is negative");
  }
  // An array never reaches this point, since structure handles it; null and other plain values do.
  if (key_ == "notes") return fail("\"notes\": expected an array");
  return true;
}

bool ClipBuilder::noteValue(const Value& v) {
  if (auto* field = note_codec::integerField(note_, key_)) return integer(v, *field);
  // Other keys, such as an "id", are ignored.
  if (key_ != note_codec::arpKey) return true;
  if (!std::holds_alternative<std::monostate>(v)) return fail("\"arp\": expected an array");
  note_.arp.reset();
  return true;
}

bool ClipBuilder::leave() {
  --depth_;
  const Context finished = stack_.back();
  stack_.pop_back();
  // The context is popped first, so finishNote runs with the surrounding array as the current one
  // again.
  return finished != Context::note || finishNote();
}

// The checks come before the cap, so a faulty note past it still fails the document: the 4097th
// without a pitch gives an error at notes[4096]. Only kept notes get an identity.
bool ClipBuilder::finishNote() {
  const std::string where = "notes[" + std::to_string(notes_.size()) + "]: ";
  auto read = note_codec::noteOf(note_);
  if (!read) return fail(where + read.error());
  if (read.value().start < 0) return fail(where + "\"start\" is negative");
  if (notes_.size() == maxNotes) return true;
  notes_.push_back(std::move(read).value());
  notes_.back().id = Uuid::random();
  return true;
}

// Checked at the end because keys may come in any order. It moves the notes out, so it can be
// called only once.
Result<NotesClip> ClipBuilder::result() {
  if (!isNotesDocument_) return Result<NotesClip>::failure("not a notes document");
  if (!kind_) return Result<NotesClip>::failure("\"kind\" is missing");
  if (!sawNotes_) return Result<NotesClip>::failure("\"notes\" is missing");
  return NotesClip{.kind = *kind_,
                   .grid = grid_.value_or(GridDivision::sixteenth),
                   .origin = origin_.value_or(0),
                   .notes = std::move(notes_)};
}

}  // namespace

NotesClip clipOf(const std::vector<Note>& notes, ChannelKind kind, GridDivision grid) {
  NotesClip clip{.kind = kind, .grid = grid, .origin = 0, .notes = {}};
  if (notes.empty()) return clip;
  // Starts 20, 16 and 24 give origin 16 and become 4, 0 and 8, still in their given order.
  clip.origin = std::ranges::min(notes, {}, &Note::start).start;
  clip.notes = notes;
  for (Note& note : clip.notes) note.start -= clip.origin;
  return clip;
}

// Keys in sorted order, as every document of ours is written.
std::string encode(const NotesClip& clip) {
  DocumentWriter w;
  w.open('{');
  w.key("format"), w.text(format);
  w.key("grid"), w.number(grid_division::rawValue(clip.grid));
  w.key("kind"), w.text(channel_kind::rawValue(clip.kind));
  w.key("notes"), w.open('[');
  for (const Note& note : clip.notes) note_codec::write(w, note, note_codec::Identity::leftOut);
  w.close(']');
  w.key("origin"), w.number(clip.origin);
  w.key("version"), w.number(1);
  w.close('}');
  return w.take();
}

Result<NotesClip> decode(std::string_view text) {
  // The shift turns bytes into whole megabytes for the message.
  if (text.size() > maxBytes) return Result<NotesClip>::failure("larger than " + std::to_string(maxBytes >> 20) + " MB");
  ClipBuilder builder;
  try {
    // A false return means a callback refused something or the syntax was wrong; the builder's
    // error tells which. Exceptions thrown on the way become a failed result too.
    if (Json::sax_parse(text.begin(), text.end(), &builder)) return builder.result();
  } catch (const std::exception&) {
    return Result<NotesClip>::failure("not a valid JSON document");
  }
  return Result<NotesClip>::failure(builder.error().empty() ? "not a valid JSON document" : builder.error());
}

}  // namespace varkoon::notes_document
