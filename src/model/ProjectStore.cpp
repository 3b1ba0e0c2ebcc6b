#include "ProjectStore.hpp"

#include <algorithm>
#include <cstdlib>
#include <nlohmann/json.hpp>

#include "DocumentReader.hpp"

namespace varkoon::project_store {
namespace {

// The document is written by hand rather than through a JSON DOM: every key is
// known, already in sorted order, and only pattern names need escaping
// (everything else is numbers, flags, raw values and upper-case hexadecimal
// identities), so the text is the same as a sorted-key pretty printer would
// produce, at a fraction of the cost.
class Writer {
 public:
  std::string take() { return std::move(out_); }

  void open(char bracket) {
    out_ += bracket;
    ++depth_;
    first_ = true;
  }
  void close(char bracket) {
    --depth_;
    if (!first_) newline();
    out_ += bracket;
    first_ = false;
  }
  void key(std::string_view name) {
    item();
    out_ += '"';
    out_ += name;
    out_ += "\": ";
  }
  void item() {
    if (!first_) out_ += ',';
    newline();
    first_ = false;
  }
  void number(int64_t value) { out_ += std::to_string(value); }
  void flag(bool value) { out_ += value ? "true" : "false"; }
  void text(std::string_view value) {
    out_ += '"';
    out_ += value;
    out_ += '"';
  }
  void escaped(const std::string& value) {
    out_ += nlohmann::json(value).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  }
  void nothing() { out_ += "null"; }

 private:
  void newline() {
    out_ += '\n';
    out_.append(static_cast<size_t>(depth_) * 2, ' ');
  }

  std::string out_;
  int depth_ = 0;
  bool first_ = true;
};

void writeNote(Writer& w, const Note& note) {
  w.item();
  w.open('{');
  w.key("id"), w.text(note.id.toString());
  w.key("length"), w.number(note.length);
  w.key("pitch"), w.number(note.pitch);
  w.key("start"), w.number(note.start);
  w.key("velocity"), w.number(note.velocity);
  w.close('}');
}

void writeNotes(Writer& w, const std::vector<Note>& notes) {
  w.key("notes"), w.open('[');
  for (const auto& note : notes) writeNote(w, note);
  w.close(']');
}

void writePatterns(Writer& w, const Channel& channel) {
  w.key("patterns"), w.open('[');
  for (const auto& pattern : channel.patterns) {
    w.item();
    w.open('{');
    w.key("name"), w.escaped(pattern->name);
    writeNotes(w, pattern->notes);
    w.close('}');
  }
  w.close(']');
}

// The first layout holds a channel's one pattern as its "notes".
void writeChannel(Writer& w, const Channel& channel, bool firstLayout) {
  w.item();
  w.open('{');
  w.key("duty"), w.number(duty::rawValue(channel.duty));
  w.key("kind"), w.text(channel_kind::rawValue(channel.kind));
  w.key("muted"), w.flag(channel.muted);
  if (firstLayout) writeNotes(w, channel.pattern(0).notes);
  else writePatterns(w, channel);
  w.key("volume"), w.number(channel.volume);
  w.key("wave"), w.text(wave_preset::rawValue(channel.wave));
  w.close('}');
}

void writeOrder(Writer& w, const Project& project) {
  w.key("loopStart"), w.number(project.loopStart);
  w.key("order"), w.open('[');
  for (const Slot& slot : project.order) {
    w.item();
    w.open('[');
    for (const auto& cell : slot.cells) {
      w.item();
      if (cell) w.number(*cell);
      else w.nothing();
    }
    w.close(']');
  }
  w.close(']');
}

}  // namespace

std::string encode(const Project& project) {
  // A song the first version can hold is written as it always was, so its
  // documents keep their bytes.
  const bool firstLayout = project.isSinglePattern();
  Writer w;
  w.open('{');
  w.key("bars"), w.number(project.bars);
  w.key("channels"), w.open('[');
  for (const auto& channel : project.channels) writeChannel(w, channel, firstLayout);
  w.close(']');
  w.key("grid"), w.number(grid_division::rawValue(project.grid));
  w.key("loop"), w.flag(project.loop);
  if (!firstLayout) writeOrder(w, project);
  w.key("tempo"), w.number(project.tempo);
  w.key("version"), w.number(firstLayout ? std::min<int64_t>(project.version, 1) : Project::newestVersion);
  w.close('}');
  return w.take() + "\n";
}

Result<Project> decode(std::string_view bytes) { return readDocument(bytes); }

std::optional<std::filesystem::path> autosaveURL() {
  std::filesystem::path dataHome;
  // The XDG base directory rules ignore a relative value: it would make the
  // autosave location depend on the working folder.
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && std::filesystem::path(xdg).is_absolute()) {
    dataHome = xdg;
  } else if (const char* home = std::getenv("HOME"); home && *home) {
    dataHome = std::filesystem::path(home) / ".local" / "share";
  } else {
    return std::nullopt;
  }
  const auto folder = dataHome / "Varkoon";
  std::error_code ignored;  // a folder that cannot be made shows up as a failed write later
  std::filesystem::create_directories(folder, ignored);
  return folder / "Autosave.varkoon";
}

}  // namespace varkoon::project_store
