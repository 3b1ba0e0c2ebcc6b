#pragma once
// The note over an empty song: "Click grid to add a note" and "Space to
// play" on a faint well-coloured plate with a hairline border; over an
// empty cell of a song with notes, the second line says that the first note
// makes a new pattern. It takes no
// mouse input, so a press on it reaches the grid beneath.
#include <QWidget>

namespace varkoon {

class PixelLabel;

class EmptySongHint : public QWidget {
 public:
  explicit EmptySongHint(QWidget* parent = nullptr);

  PixelLabel* firstLine() const { return first_; }
  PixelLabel* secondLine() const { return second_; }
  void setEmptyCell(bool emptyCell);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  PixelLabel* first_;
  PixelLabel* second_;
};

}  // namespace varkoon
