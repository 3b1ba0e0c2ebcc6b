#pragma once
// The column of key rows beside the grid: piano keys with C and F names in
// the melodic layout, the drum names in the drum layout, and a hairline
// along the right edge. Its size is set by the owner to keyWidth × grid height.
// Pressing a key auditions its pitch (or drum) until the button is let go.
// A key sounding from the computer keyboard, a MIDI keyboard or step entry
// lights up in the channel's colour; only the keys that change repaint.
#include <QWidget>
#include <functional>
#include <string>
#include <vector>

#include "ui/pianoroll/PianoRollGeometry.hpp"

namespace varkoon {

class ProjectViewModel;

class KeyColumn : public QWidget {
 public:
  KeyColumn(ProjectViewModel& vm, std::function<PianoRollGeometry()> geometry, QWidget* parent = nullptr);

  // The rectangle of one key row in the column's coordinates.
  QRectF keyRow(int row) const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  void soundingChanged();
  void drumsChanged();
  void paintMelodicRow(QPainter& painter, int row, const QRectF& rect) const;
  void paintDrumRow(QPainter& painter, int row, const QRectF& rect) const;

  ProjectViewModel& vm_;
  std::function<PianoRollGeometry()> geometry_;
  bool sounding_ = false;
  std::vector<std::string> shownDrums_;  // the drum names painted last
};

}  // namespace varkoon
