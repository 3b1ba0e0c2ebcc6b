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
  static constexpr const char* description = "An editor for looping chiptune patterns on a four-channel sound chip.";

  explicit AboutDialog(QWidget* parent);
};

}  // namespace varkoon
