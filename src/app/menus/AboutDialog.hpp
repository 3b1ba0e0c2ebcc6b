#pragma once
#include <QMessageBox>
#include <QString>
#include <vector>

namespace varkoon {

// A library the editor is built on, with the licence it comes under.
struct Library {
  QString name;
  QString version;
  QString licence;
};

// The libraries in the editor, with the versions it runs with.
std::vector<Library> librariesUsed();

// Help → About Varkoon: the version, what the editor is, and the libraries
// it uses with their licences.
class AboutDialog final : public QMessageBox {
 public:
  static constexpr const char* description =
      "A chiptune song editor for a four-channel sound chip: songs of patterns with an intro and a loop, notes "
      "with slides, vibrato and arpeggios, played in from the computer keyboard or a MIDI keyboard, MIDI files "
      "imported, and exports that loop seamlessly for games or fade out for listening.";

  explicit AboutDialog(QWidget* parent);
};

}  // namespace varkoon
