#include "document/NotesDocument.hpp"

#include <algorithm>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>
#include <variant>

#include "document/DocumentReader.hpp"

namespace varkoon::notes_document {
namespace {

using Json = nlohmann::json;

struct Other {};  // objects, arrays, floats, booleans: whatever a field cannot be
using Value = std::variant<std::monostate, int64_t, std::string_view, Other>;

struct PartialNote {
  std::optional<int64_t> pitch, start, length, velocity, slide, vibrato;
  std::vector<int64_t> arp;
};

enum class Context { root, notes, note, arp, skip };

bool isRootField(std::string_view key) {
  return key == "format" || key == "kind" || key == "grid" || key == "origin" || key == "notes";
}
bool isNoteField(std::string_view key) {
  return key == "pitch" || key == "start" || key == "length" || key == "velocity" || key == "slide" ||
         key == "vibrato" || key == "arp";
}

// Streams the text (SAX), so no input value is held whole, nesting is
// limited before anything is built, and notes past the cap cost nothing.
class ClipBuilder {
 public:
  bool null() { return value(std::monostate{}); }
  bool boolean(bool) { return value(Other{}); }
  bool number_integer(Json::number_integer_t v) { return value(static_cast<int64_t>(v)); }
  bool number_unsigned(Json::number_unsigned_t v) {
    constexpr auto largest = static_cast<uint64_t>(std::numeric_limits<int64_t>::max());
    return value(static_cast<int64_t>(std::min<uint64_t>(v, largest)));
  }
  bool number_float(Json::number_float_t, const std::string&) { return value(Other{}); }
  bool string(std::string& v) { return value(std::string_view(v)); }
  bool binary(Json::binary_t&) { return value(Other{}); }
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

  std::vector<Context> stack_;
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
  PartialNote note_;
};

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
    notes_.clear();  // a repeated key: the last one wins
    stack_.push_back(Context::notes);
    return true;
  }
  if (here == Context::notes) {
    if (!isObject) return fail("notes[" + std::to_string(notes_.size()) + "]: expected an object");
    note_ = PartialNote{};
    stack_.push_back(Context::note);
    return true;
  }
  if (here == Context::note && key_ == "arp" && !isObject) {
    note_.arp.clear();
    stack_.push_back(Context::arp);
    return true;
  }
  if ((here == Context::root && isRootField(key_)) || (here == Context::note && isNoteField(key_)))
    return fail("\"" + key_ + "\" has the wrong type");
  stack_.push_back(Context::skip);
  return true;
}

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
      if (!integer(v, step) || !step) return fail("\"arp\": expected integers");
      note_.arp.push_back(*step);
      return true;
    }
    case Context::notes: return fail("notes[" + std::to_string(notes_.size()) + "]: expected an object");
    case Context::skip: break;
  }
  return true;
}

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
    isNotesDocument_ = text && *text == format;
    return isNotesDocument_ || fail("not a notes document");
  }
  if (key_ == "kind") {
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
  if (key_ == "notes") return fail("\"notes\": expected an array");
  return true;
}

bool ClipBuilder::noteValue(const Value& v) {
  if (key_ == "pitch") return integer(v, note_.pitch);
  if (key_ == "start") return integer(v, note_.start);
  if (key_ == "length") return integer(v, note_.length);
  if (key_ == "velocity") return integer(v, note_.velocity);
  if (key_ == "slide") return integer(v, note_.slide);
  if (key_ == "vibrato") return integer(v, note_.vibrato);
  if (key_ == "arp") return std::holds_alternative<std::monostate>(v) || fail("\"arp\": expected an array");
  return true;
}

bool ClipBuilder::leave() {
  --depth_;
  const Context finished = stack_.back();
  stack_.pop_back();
  return finished != Context::note || finishNote();
}

bool ClipBuilder::finishNote() {
  const std::string where = "notes[" + std::to_string(notes_.size()) + "]";
  for (const auto& [name, field] : {std::pair{"pitch", &note_.pitch}, {"start", &note_.start}, {"length", &note_.length}})
    if (!*field) return fail(where + ": \"" + name + "\" is missing");
  if (*note_.start < 0) return fail(where + ": \"start\" is negative");
  if (!note_.arp.empty() && note_.arp.size() != 2) return fail(where + ": \"arp\": expected two integers");
  if (notes_.size() == maxNotes) return true;
  Note note{.pitch = *note_.pitch,
            .start = *note_.start,
            .length = std::max<int64_t>(*note_.length, 1),
            .velocity = note_.velocity.value_or(Note::velocityMax)};
  note.slide = note_.slide;
  note.vibrato = note_.vibrato.value_or(0);
  if (!note_.arp.empty()) note.arp = {note_.arp[0], note_.arp[1]};
  notes_.push_back(note);
  return true;
}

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
  clip.origin = std::ranges::min(notes, {}, &Note::start).start;
  clip.notes = notes;
  for (Note& note : clip.notes) note.start -= clip.origin;
  return clip;
}

std::string encode(const NotesClip& clip) {
  Json notes = Json::array();
  for (const Note& n : clip.notes) {
    Json note{{"length", n.length}, {"pitch", n.pitch}, {"start", n.start}, {"velocity", n.velocity}};
    if (n.slide) note["slide"] = *n.slide;
    if (n.vibrato != 0) note["vibrato"] = n.vibrato;
    if (n.arp != std::array<int64_t, 2>{0, 0}) note["arp"] = n.arp;
    notes.push_back(std::move(note));
  }
  const Json document{{"format", format},
                      {"version", 1},
                      {"kind", channel_kind::rawValue(clip.kind)},
                      {"grid", grid_division::rawValue(clip.grid)},
                      {"origin", clip.origin},
                      {"notes", std::move(notes)}};
  return document.dump(2);
}

Result<NotesClip> decode(std::string_view text) {
  if (text.size() > maxBytes) return Result<NotesClip>::failure("larger than " + std::to_string(maxBytes >> 20) + " MB");
  ClipBuilder builder;
  try {
    if (Json::sax_parse(text.begin(), text.end(), &builder)) return builder.result();
  } catch (const std::exception&) {
    return Result<NotesClip>::failure("not a valid JSON document");
  }
  return Result<NotesClip>::failure(builder.error().empty() ? "not a valid JSON document" : builder.error());
}

}  // namespace varkoon::notes_document
