// Any bytes must parse or fail cleanly; whatever parses, written out as
// version 6 and read again, must come back the same, and its import must be a
// song the editor keeps: notes inside their patterns at pitches in range, and
// a document the reader takes back whole.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "export/UgeWriter.hpp"
#include "document/ProjectStore.hpp"
#include "import/UgeImport.hpp"
#include "import/UgeReader.hpp"
#include "model/NoteBounds.hpp"

namespace {

void check(bool holds) {
  if (!holds) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace varkoon;
  const auto song = uge::parseSong(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!song) return 0;
  for (const auto& bank : song.value().instruments) check(bank.size() == uge::instrumentsPerKind);
  const std::string written = uge::fileBytes(song.value());
  const auto again = uge::parseSong(written);
  check(again.ok() && uge::fileBytes(again.value()) == written);
  check(again.value().patterns == song.value().patterns && again.value().orders == song.value().orders);
  const auto imported = uge::importSong(song.value(), uge::gbStudioRate);
  if (!imported) return 0;
  const Project& project = imported.value().project;
  check(project.order.size() <= project.slotLimit() && project.noteCount() <= Project::noteLimit);
  check(project.tempo >= Project::tempoMin && project.tempo <= Project::tempoMax);
  for (const auto& channel : project.channels)
    for (const auto& pattern : channel.patterns)
      for (const auto& n : pattern->notes) {
        check(n.start >= 0 && n.length >= 1 && n.start + n.length <= project.totalTicks());
        check(NoteBounds::of(project, channel.kind).holdsPitch(n.pitch));
      }
  const auto read = project_store::decode(project_store::encode(project));
  check(read.ok() && read.value().noteCount() == project.noteCount());
  return 0;
}
