#pragma once
// The sequencer strip's cells: each names its pattern and shows a miniature
// of its notes in the channel's accent colour; the selected slot and cell,
// the loop start and the playhead are marked. A click selects a cell, a drag
// to another slot of the row places the same pattern there (with Ctrl an
// independent copy), a right click selects the cell and asks for the
// context menu. Paints only what changed: a note edit repaints the notes'
// area in the cells whose pattern it replaced, a new selection the two
// slots involved, the playhead the strips it left and entered.
//
//   auto* canvas = new StripCanvas(vm, zoom);
//   canvas->setContextMenuRequest([](QPoint global) { menu.exec(global); });
#include <QWidget>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "model/Project.hpp"

#include "ui/song/StripGeometry.hpp"

namespace varkoon {

class ProjectViewModel;

class StripCanvas : public QWidget {
 public:
  static constexpr double dragDistance = 4;

  using ContextMenuRequest = std::function<void(QPoint globalPosition)>;

  StripCanvas(ProjectViewModel& vm, double zoom, QWidget* parent = nullptr);

  void setZoom(double zoom);
  StripGeometry geometry() const;
  void setContextMenuRequest(ContextMenuRequest request) { contextMenu_ = std::move(request); }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  // What the cells show of the song; a change elsewhere repaints nothing.
  struct Shown {
    std::vector<Slot> order;
    int64_t loopStart = 0;
    bool loop = true;
    int64_t bars = 0;
    std::vector<std::vector<const Pattern*>> patterns;
    std::vector<std::vector<PatternPtr>> kept;  // keeps the compared addresses from being reused

    static Shown of(const Project& project);
    bool operator==(const Shown& other) const;
  };

  void songChanged();
  void relayout();
  void notesChanged();
  void selectionMoved();
  void playheadMoved();
  QRect playheadStrip(int64_t tick) const;

  ProjectViewModel& vm_;
  double zoom_;
  ContextMenuRequest contextMenu_;
  std::optional<Cell> pressed_;
  QPointF pressPoint_;
  std::optional<size_t> dropSlot_;
  Shown shown_;
  size_t paintedSlot_ = 0;
  int64_t paintedPlayhead_ = -1;
};

}  // namespace varkoon
