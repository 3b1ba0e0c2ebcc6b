/*
 * Lays out a caption, a value label and two step buttons in one row, with clicks and arrow keys
 * ending in the same kind of call, a step of -1 or +1. Stepping leaves the label alone: it changes
 * only when refresh() reads the text function again, so the owner calls that after applying a
 * step.
 */
#include "ui/widgets/ValueStepper.hpp"

#include <QBoxLayout>
#include <QKeyEvent>
#include <algorithm>

#include "ui/widgets/StepButton.hpp"
#include "ui/widgets/KeyboardFocus.hpp"
#include "ui/widgets/Layout.hpp"
#include "ui/widgets/Palette.hpp"
#include "ui/widgets/PixelButton.hpp"
#include "ui/widgets/PixelLabel.hpp"

namespace varkoon {
namespace {
constexpr qreal labelSize = 10;
constexpr int spacing = 4;
}  // namespace

ValueStepper::ValueStepper(const QString& caption, std::function<QString()> text, std::function<void(int)> step,
                           QWidget* parent)
    : QWidget(parent), text_(std::move(text)), step_(step) {
  takeTabFocus(*this);
  value_ = new PixelLabel({}, labelSize, Palette::text);
  // The lambdas hold their own copies of step and do not go through step_, which serves the
  // keyboard.
  down_ = makeStepButton(PixelGlyph::minus, [step] { step(-1); });
  up_ = makeStepButton(PixelGlyph::plus, [step] { step(+1); });
  auto* const row = makeRow(this, spacing);
  row->addWidget(new PixelLabel(caption, labelSize, Palette::textDim), 0, Qt::AlignVCenter);
  row->addWidget(value_, 0, Qt::AlignVCenter);
  row->addWidget(down_, 0, Qt::AlignVCenter);
  row->addWidget(up_, 0, Qt::AlignVCenter);
  // Calls text during construction, so whatever it reads must already exist.
  refresh();
}

void ValueStepper::refresh() { value_->setText(text_()); }

// Each call replaces the earlier minimum, and an empty list sets it back to 0.
void ValueStepper::reserveRoomFor(const QStringList& texts) {
  int widest = 0;
  for (const QString& text : texts) widest = std::max(widest, value_->textWidth(text));
  value_->setMinimumWidth(widest);
}

QString ValueStepper::valueText() const { return value_->text(); }

bool ValueStepper::event(QEvent* event) { return claimArrowKeys(*event) || QWidget::event(event); }

void ValueStepper::keyPressEvent(QKeyEvent* event) {
  // A direction of 0 means the key is no step, and the base class gets it.
  if (const int direction = arrowStep(*event))
    step_(direction);
  else
    QWidget::keyPressEvent(event);
}

}  // namespace varkoon
