/*
 * Stacks two centred labels in a column and paints a translucent plate with a border behind them.
 * Only the second line ever changes its wording, through setEmptyCell; the rest is fixed at
 * construction.
 */
#include "ui/pianoroll/EmptySongHint.hpp"

#include <QPainter>
#include <QVBoxLayout>

#include "ui/widgets/Layout.hpp"
#include "ui/widgets/Palette.hpp"
#include "ui/widgets/PixelBorder.hpp"
#include "ui/widgets/PixelLabel.hpp"

namespace varkoon {
namespace {

constexpr int lineSpacing = 8;
constexpr int padding = 22;
constexpr qreal textSize = 13;
constexpr qreal plateOpacity = 0.92;

}  // namespace

EmptySongHint::EmptySongHint(QWidget* parent)
    : QWidget(parent),
      first_(new PixelLabel("Click grid to add a note", textSize, Palette::textDim)),
      second_(new PixelLabel("Space to play", textSize, Palette::textDim)) {
  setAttribute(Qt::WA_TransparentForMouseEvents);
  auto* column = makeColumn(this, lineSpacing, {padding, padding, padding, padding});
  column->addWidget(first_, 0, Qt::AlignHCenter);
  column->addWidget(second_, 0, Qt::AlignHCenter);
  // The layout holds the widget at its size hint, the labels plus the padding around them, and
  // overrides any other size, so the owner only positions it.
  column->setSizeConstraint(QLayout::SetFixedSize);
}

void EmptySongHint::setEmptyCell(bool emptyCell) {
  second_->setText(emptyCell ? "The first note makes a pattern" : "Space to play");
}

void EmptySongHint::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), Palette::withOpacity(Palette::well, plateOpacity));
  paintPixelBorder(painter, rect(), Palette::line, 1);
}

}  // namespace varkoon
