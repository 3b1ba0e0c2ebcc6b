#pragma once
// The corner above the key column: where the computer keyboard plays, "Z=C3"
// (the pitch of Z, moved by Page Up and Page Down) or the drum keys on the
// noise channel, with every key named in its tooltip; empty while the
// keyboard piano is off.
//
//   auto* octave = new KeyboardOctave(vm, ruler);   // over the ruler's corner
#include <QString>
#include <QWidget>

namespace varkoon {

class ProjectViewModel;

class KeyboardOctave : public QWidget {
 public:
  explicit KeyboardOctave(ProjectViewModel& vm, QWidget* parent = nullptr);

  QString text() const { return text_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void refresh();

  ProjectViewModel& vm_;
  QString text_;
};

}  // namespace varkoon
