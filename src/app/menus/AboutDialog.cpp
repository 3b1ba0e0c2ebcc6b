#include "app/menus/AboutDialog.hpp"

#include <FLAC/format.h>
#include <dlfcn.h>
#include <sndfile.h>
#include <vorbis/codec.h>

#include <nlohmann/json.hpp>

#include "app/AppIcon.hpp"
#include "app/adapters/LoadedMidi.hpp"
#include "app/adapters/LoadedSdlAudio.hpp"

namespace varkoon {
namespace {

// Loads the sound module when the sound has not played yet.
QString sdlVersion() {
  const Result<std::string> version = loaded_sdl_audio::version();
  return QString::fromStdString(version ? version.value() : "not loaded: " + version.error());
}

// "libsndfile-1.2.0" reads "1.2.0".
QString sndfileVersion() { return QString(sf_version_string()).section('-', -1); }

// libsndfile loads LAME for MP3; the editor does not link it itself, so it
// asks the process for the copy that came with libsndfile.
QString lameVersion() {
  using Version = const char* (*)();
  const auto version = reinterpret_cast<Version>(dlsym(RTLD_DEFAULT, "get_lame_version"));
  return version ? QString(version()) : QString("as libsndfile provides it");
}

// Loads the MIDI module when the MIDI system has not been looked for yet.
loaded_midi::Versions midiVersions() {
  const Result<loaded_midi::Versions> versions = loaded_midi::versions();
  if (versions) return versions.value();
  const std::string unknown = "not loaded: " + versions.error();
  return {unknown, unknown};
}

QString libraryLines() {
  QString lines;
  for (const Library& library : librariesUsed())
    lines += QString("<li>%1 %2 \u2014 %3</li>").arg(library.name, library.version, library.licence);
  return "<ul>" + lines + "</ul>";
}

}  // namespace

std::vector<Library> librariesUsed() {
  const loaded_midi::Versions midi = midiVersions();
  return {
      {"Qt", qVersion(), "LGPL-3.0-only"},
      {"SDL", sdlVersion(), "Zlib"},
      {"JSON for Modern C++ (nlohmann/json)",
       QString("%1.%2.%3")
           .arg(NLOHMANN_JSON_VERSION_MAJOR)
           .arg(NLOHMANN_JSON_VERSION_MINOR)
           .arg(NLOHMANN_JSON_VERSION_PATCH),
       "MIT"},
      {"libsndfile", sndfileVersion(), "LGPL-2.1-or-later"},
      {"FLAC", FLAC__VERSION_STRING, "BSD-3-Clause"},
      {"Vorbis", QString(vorbis_version_string()).section(' ', -1), "BSD-3-Clause"},
      {"LAME", lameVersion(), "LGPL-2.0-or-later"},
      {"RtMidi", QString::fromStdString(midi.rtMidi), "MIT"},
      {"JACK", QString::fromStdString(midi.jack), "LGPL-2.1-or-later"},
  };
}

AboutDialog::AboutDialog(QWidget* parent) : QMessageBox(parent) {
  setWindowTitle("About Varkoon");
  setIconPixmap(applicationIcon().pixmap(64, 64));
  setTextFormat(Qt::RichText);
  setText("<h3>Varkoon " VARKOON_VERSION "</h3><p>" + QString(description) + "</p>");
  setInformativeText("<p>Built with:</p>" + libraryLines());
  setStandardButtons(QMessageBox::Close);
}

}  // namespace varkoon
