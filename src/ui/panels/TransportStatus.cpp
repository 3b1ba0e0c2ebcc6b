/*
 * Picks one line of text by priority: a running report, then an audio failure, then slot looping,
 * else nothing. refresh() settles text_ and color_, and paintEvent() only draws them. It runs on
 * observed changes, on report() and when the report's timer ends, so a state hidden by a report
 * comes back by itself.
 */
#include "ui/panels/TransportStatus.hpp"

#include <QFontMetricsF>
#include <QPaintEvent>
#include <QPainter>
#include <QTimerEvent>
#include <cmath>

#include "ui/widgets/Observe.hpp"
#include "ui/widgets/Palette.hpp"
#include "ui/widgets/PixelFont.hpp"
#include "viewmodel/ProjectViewModel.hpp"

namespace varkoon {
namespace {

constexpr qreal textSize = 10;
constexpr int leastWidth = 8;  // the gap the bar keeps before its zoom control

}  // namespace

TransportStatus::TransportStatus(ProjectViewModel& vm, QWidget* parent) : QWidget(parent), vm_(vm) {
  setFont(pixelLabelFont(textSize));
  setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  auto& s = vm_.changed();
  observe(*this, {&s.audioFailure, &s.loopSelectedSlot, &vm_.songEditor().changed().selectedSlot},
          [this] { refresh(); });
  refresh();
}

void TransportStatus::report(const QString& message, int milliseconds) {
  report_ = message;
  // Starting a running QBasicTimer restarts it, so a second report gets its full time.
  reportTimer_.start(milliseconds, this);
  refresh();
}

void TransportStatus::timerEvent(QTimerEvent* event) {
  if (event->timerId() != reportTimer_.timerId()) return QWidget::timerEvent(event);
  // A QBasicTimer fires repeatedly until stopped.
  reportTimer_.stop();
  report_.clear();
  refresh();
}

void TransportStatus::refresh() {
  if (!report_.isEmpty()) {
    text_ = report_;
    color_ = Palette::text;
  } else if (const auto& failure = vm_.transport().audioFailure()) {
    text_ = QStringLiteral("No sound: ") + QString::fromStdString(*failure);
    color_ = Palette::accent(ChannelKind::noise);
  } else if (vm_.loopSelectedSlot()) {
    // slot() counts from 0, so slot 0 reads "Looping slot 1".
    text_ = QStringLiteral("Looping slot %1").arg(vm_.songEditor().slot() + 1);
    color_ = Palette::accent(ChannelKind::wave);
  } else {
    // color_ may stay as it was, since empty text is not painted.
    text_.clear();
  }
  setToolTip(text_);
  update();
}

QSize TransportStatus::sizeHint() const {
  return {leastWidth, static_cast<int>(std::ceil(QFontMetricsF(font()).height()))};
}

QSize TransportStatus::minimumSizeHint() const { return sizeHint(); }

// Right-aligned, beside the zoom control; cut short at its end when too long.
void TransportStatus::paintEvent(QPaintEvent*) {
  if (text_.isEmpty()) return;
  QPainter painter(this);
  painter.setRenderHint(QPainter::TextAntialiasing);
  painter.setPen(color_);
  // Cut after the conversion, because the converted text is what gets drawn and its width may
  // differ.
  const QString shown = QFontMetricsF(font()).elidedText(pixelLabelText(text_), Qt::ElideRight, width());
  painter.drawText(rect(), Qt::AlignRight | Qt::AlignVCenter, shown);
}

}  // namespace varkoon
