/*
 * Lays buttons side by side and shows one of them as selected. A click or an arrow key does not
 * move the selection here: it reports an index through onClick, and the owner answers with
 * setSelectedIndex(), which recolours the buttons and labels together.
 */
#include "ui/widgets/PixelSegments.hpp"

#include <QKeyEvent>
#include <algorithm>

#include "ui/widgets/KeyboardFocus.hpp"
#include "ui/widgets/Palette.hpp"
#include "ui/widgets/PixelButton.hpp"
#include "ui/widgets/PixelLabel.hpp"

namespace varkoon {
namespace {
constexpr int segmentPadding = 7;
constexpr qreal labelSize = 10;
// Each segment overlaps its left neighbour so their borders fall on one line.
constexpr int overlap = 1;
}  // namespace

PixelSegmentRow::PixelSegmentRow(const QStringList& labels, QColor accent, std::function<void(int)> onClick,
                                 QWidget* parent)
    : QWidget(parent), onClick_(onClick) {
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  for (int i = 0; i < labels.size(); ++i) {
    auto* const label = new PixelLabel(labels[i], labelSize, Palette::textDim);
    labels_.push_back(label);
    // The lambda holds its own copies of the callback and the index.
    buttons_.push_back(new PixelButton(false, accent, segmentPadding, [onClick, i] { onClick(i); }, label, this));
    buttons_.back()->setFocusPolicy(Qt::NoFocus);  // the row takes the focus as one control
  }
  takeTabFocus(*this);
  // Qt holds back the resize event of a hidden widget until it is shown, so the segments are
  // placed directly as well.
  resize(sizeHint());
  placeSegments();
}

void PixelSegmentRow::setSelectedIndex(int index) {
  selected_ = index >= 0 && index < count() ? index : -1;
  for (int i = 0; i < count(); ++i) {
    const bool selected = i == selected_;
    buttons_[static_cast<size_t>(i)]->setActive(selected);
    labels_[static_cast<size_t>(i)]->setColor(selected ? Palette::background : Palette::textDim);
  }
  // Neighbours share a border column, and raising the selected segment lets its accent border
  // cover that column on both sides.
  if (selected_ >= 0) segment(selected_)->raise();
}

void PixelSegmentRow::setAccent(QColor accent) {
  for (auto* const button : buttons_) button->setAccent(accent);
}

QSize PixelSegmentRow::sizeHint() const {
  int width = 0;
  int height = 0;
  for (const auto* const button : buttons_) {
    const QSize size = button->sizeHint();
    width += size.width();
    height = std::max(height, size.height());
  }
  // One point is saved per joint: three segments 30 wide need 90 - 2 = 88.
  return {std::max(0, width - overlap * (count() - 1)), height};
}

void PixelSegmentRow::resizeEvent(QResizeEvent*) { placeSegments(); }

bool PixelSegmentRow::event(QEvent* event) { return claimArrowKeys(*event) || QWidget::event(event); }

// From a mixed choice (none selected) the first or the last option.
void PixelSegmentRow::keyPressEvent(QKeyEvent* event) {
  const int direction = arrowStep(*event);
  if (direction == 0 || count() == 0) return QWidget::keyPressEvent(event);
  // With five options and none selected, a step back gives 4. From 4 a step forward gives 5, which
  // the range check drops, so the choice stops at the ends and does not wrap.
  const int next = selected_ < 0 ? (direction > 0 ? 0 : count() - 1) : selected_ + direction;
  if (next >= 0 && next < count()) onClick_(next);
}

void PixelSegmentRow::placeSegments() {
  // Widths of 30 start at 0, 29 and 58 and end at 88, matching sizeHint(). Extra height is split
  // above and below.
  int x = 0;
  for (auto* const button : buttons_) {
    const QSize size = button->sizeHint();
    button->setGeometry(x, (height() - size.height()) / 2, size.width(), size.height());
    x += size.width() - overlap;
  }
}

}  // namespace varkoon
