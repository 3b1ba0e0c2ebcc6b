#include "ui/panels/DrumLine.hpp"

#include <QHBoxLayout>
#include <QPaintEvent>
#include <QPainter>
#include <cmath>

#include "ui/widgets/Layout.hpp"
#include "ui/widgets/Palette.hpp"
#include "ui/widgets/PixelLabel.hpp"
#include "ui/widgets/PixelSegments.hpp"
#include "ui/widgets/ValueStepper.hpp"
#include "viewmodel/ProjectViewModel.hpp"

namespace varkoon {
namespace {

constexpr int lineHeight = 32;
constexpr int itemSpacing = 12;
constexpr int sidePadding = 12;
constexpr qreal labelSize = 10;
constexpr double clockFactor = 1.25;  // a step is about a major third
constexpr double timeFactor = 1.5;

const char* caption(DrumLine::Part part) {
  switch (part) {
    case DrumLine::Part::clock: return "Clock";
    case DrumLine::Part::clockEnd: return "To";
    case DrumLine::Part::decay: return "Decay";
    case DrumLine::Part::length: return "Len";
  }
  return "";
}

QString seconds(double value) {
  return value < 1 ? QString::number(value * 1000, 'f', 0) + "MS" : QString::number(value, 'f', 2) + "S";
}

QString hertz(double value) {
  return value < 1000 ? QString::number(value, 'f', 0) + "HZ" : QString::number(value / 1000, 'f', 1) + "K";
}

QString shown(const DrumSound& drum, DrumLine::Part part) {
  switch (part) {
    case DrumLine::Part::clock: return hertz(drum.clock);
    case DrumLine::Part::clockEnd: return hertz(drum.clockEnd);
    case DrumLine::Part::decay: return seconds(drum.decay);
    case DrumLine::Part::length: return drum.length ? seconds(*drum.length) : QStringLiteral("OFF");
  }
  return {};
}

// Below its shortest a length is none; from none a step up starts it at the
// decay.
void stepLength(DrumSound& drum, int direction) {
  if (!drum.length) {
    if (direction > 0) drum.length = drum.decay;
    return;
  }
  const double next = direction > 0 ? *drum.length * timeFactor : *drum.length / timeFactor;
  if (next < DrumSound::lengthRange.low) drum.length.reset();
  else drum.length = next;
}

}  // namespace

DrumLine::DrumLine(ProjectViewModel& vm, QWidget* parent) : QWidget(parent), vm_(vm) {
  setFixedHeight(lineHeight);
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  width_ = new PixelSegmentRow({"15-BIT", "7-BIT"}, Palette::accent(ChannelKind::noise), [this](int index) {
    DrumSound drum = vm_.instruments().drum();
    drum.shortWidth = index == 1;
    vm_.instruments().setDrum(drum);
  });
  auto* const row = makeRow(this, itemSpacing, {sidePadding, 0, sidePadding, 0});
  row->addWidget(new PixelLabel("Drum", labelSize, Palette::textDim), 0, Qt::AlignVCenter);
  row->addWidget(width_, 0, Qt::AlignVCenter);
  for (const Part part : allParts) {
    auto* const stepper = new ValueStepper(
        caption(part), [this, part] { return shown(vm_.instruments().drum(), part); },
        [this, part](int direction) { step(part, direction); });
    steppers_[static_cast<size_t>(part)] = stepper;
    row->addWidget(stepper, 0, Qt::AlignVCenter);
  }
  addFlexibleSpace(*row);
  refresh();
}

void DrumLine::step(Part part, int direction) {
  DrumSound drum = vm_.instruments().drum();
  const double factor = direction > 0 ? 1 : -1;
  switch (part) {
    case Part::clock: drum.clock *= std::pow(clockFactor, factor); break;
    case Part::clockEnd: drum.clockEnd *= std::pow(clockFactor, factor); break;
    case Part::decay: drum.decay *= std::pow(timeFactor, factor); break;
    case Part::length: stepLength(drum, direction); break;
  }
  vm_.instruments().setDrum(drum);
}

void DrumLine::refresh() {
  setVisible(vm_.selectedChannel().kind == ChannelKind::noise);
  width_->setSelectedIndex(vm_.instruments().drum().shortWidth ? 1 : 0);
  for (ValueStepper* const stepper : steppers_) stepper->refresh();
}

void DrumLine::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  painter.fillRect(event->rect(), Palette::background);
}

}  // namespace varkoon
