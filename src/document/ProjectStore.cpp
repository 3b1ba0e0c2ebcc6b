#include "document/ProjectStore.hpp"

#include <algorithm>
#include <cstdlib>

#include "document/DocumentReader.hpp"
#include "document/DocumentWriter.hpp"
#include "document/ExpressionDocument.hpp"
#include "document/InstrumentsDocument.hpp"
#include "document/NoteCodec.hpp"

namespace varkoon::project_store {
namespace {

void writeNotes(DocumentWriter& w, const std::vector<Note>& notes) {
  w.key("notes"), w.open('[');
  for (const auto& note : notes) note_codec::write(w, note, note_codec::Identity::written);
  w.close(']');
}

void writePatterns(DocumentWriter& w, const Channel& channel) {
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
void writeChannel(DocumentWriter& w, const Channel& channel, bool firstLayout) {
  w.item();
  w.open('{');
  instruments_document::writeDrums(w, channel);
  w.key("duty"), w.number(duty::rawValue(channel.duty));
  expression_document::writeEnvelope(w, channel);
  instruments_document::writeInstruments(w, channel);
  w.key("kind"), w.text(channel_kind::rawValue(channel.kind));
  w.key("muted"), w.flag(channel.muted);
  if (firstLayout) writeNotes(w, channel.pattern(0).notes);
  else writePatterns(w, channel);
  w.key("volume"), w.number(channel.volume);
  w.key("wave"), w.text(wave_preset::rawValue(channel.wave));
  expression_document::writeWaveTable(w, channel);
  w.close('}');
}

void writeOrder(DocumentWriter& w, const Project& project) {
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
  // documents keep their bytes; effects, envelopes and drawn waves are what
  // a first-version reader would lose.
  const int64_t version = documentVersion(project);
  const bool firstLayout = version == 1;
  DocumentWriter w;
  w.open('{');
  w.key("bars"), w.number(project.bars);
  w.key("channels"), w.open('[');
  for (const auto& channel : project.channels) writeChannel(w, channel, firstLayout);
  w.close(']');
  w.key("grid"), w.number(grid_division::rawValue(project.grid));
  w.key("loop"), w.flag(project.loop);
  if (!firstLayout) writeOrder(w, project);
  w.key("tempo"), w.number(project.tempo);
  w.key("version"), w.number(version);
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
