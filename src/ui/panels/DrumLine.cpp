/*
 * Edits the current drum by reading a copy from the view model, changing one property and handing
 * the whole drum back through setDrum(). The steppers fetch their texts through callbacks, so
 * refresh() only has to prompt them. The line keeps no drum values itself, which means that what
 * it shows follows the view model.
 */
#include "ui/panels/DrumLine.hpp"

#include <QHBoxLayout>
#include <QPaintEvent>
#include <QPainter>
#include <cmath>

#include "ui/panels/SoundLine.hpp"
#include "ui/widgets/Layout.hpp"
#include "ui/widgets/Palette.hpp"
#include "ui/widgets/PixelLabel.hpp"
#include "ui/widgets/PixelSegments.hpp"
#include "ui/widgets/ValueStepper.hpp"
#include "viewmodel/ProjectViewModel.hpp"

namespace varkoon {
namespace {

constexpr double clockFactor = 1.25;  // a step is about a major third

const char* caption(DrumLine::Part part) {
  switch (part) {
    case DrumLine::Part::clock: return "Clock";
    case DrumLine::Part::clockEnd: return "To";
    case DrumLine::Part::decay: return "Decay";
    case DrumLine::Part::length: return "Len";
  }
  return "";
}

// 950 shows as "950HZ" and 2400 as "2.4K".
QString hertz(double value) {
  return value < 1000 ? QString::number(value, 'f', 0) + "HZ" : QString::number(value / 1000, 'f', 1) + "K";
}

QString shown(const DrumSound& drum, DrumLine::Part part) {
  switch (part) {
    case DrumLine::Part::clock: return hertz(drum.clock);
    case DrumLine::Part::clockEnd: return hertz(drum.clockEnd);
    case DrumLine::Part::decay: return sound_line::timeText(drum.decay);
    case DrumLine::Part::length: return drum.length ? sound_line::timeText(*drum.length) : QStringLiteral("OFF");
  }
  return {};
}

// Below its shortest a length is none; from none a step up starts it at the
// decay.
void stepLength(DrumSound& drum, int direction) {
  // Stepping down from none changes nothing.
  if (!drum.length) {
    if (direction > 0) drum.length = drum.decay;
    return;
  }
  // The stepped value is tested before it is stored, so a length below the range's low end is
  // never written to the drum.
  const double next = sound_line::steppedTime(*drum.length, direction);
  if (next < DrumSound::lengthRange.low) drum.length.reset();
  else drum.length = next;
}

}  // namespace

DrumLine::DrumLine(ProjectViewModel& vm, QWidget* parent) : QWidget(parent), vm_(vm) {
  // The index follows the order of the labels: 0 is 15-BIT, 1 is 7-BIT, and refresh() maps the
  // flag back the same way.
  width_ = new PixelSegmentRow({"15-BIT", "7-BIT"}, Palette::accent(ChannelKind::noise), [this](int index) {
    DrumSound drum = vm_.instruments().drum();
    drum.shortWidth = index == 1;
    vm_.instruments().setDrum(drum);
  });
  auto* const row = sound_line::makeLine(*this);
  row->addWidget(new PixelLabel("Drum", sound_line::labelSize, Palette::textDim), 0, Qt::AlignVCenter);
  row->addWidget(width_, 0, Qt::AlignVCenter);
  for (const Part part : allParts) {
    auto* const stepper = new ValueStepper(
        caption(part), [this, part] { return shown(vm_.instruments().drum(), part); },
        [this, part](int direction) { step(part, direction); });
    // The enumerator's value is the array index, which stepper() relies on too, so Part must count
    // from 0 and match allParts in size.
    steppers_[static_cast<size_t>(part)] = stepper;
    row->addWidget(stepper, 0, Qt::AlignVCenter);
  }
  addFlexibleSpace(*row);
  refresh();
}

// The clocks move by a ratio, so a step up and a step down cancel out: 2400 goes to 3000 and back
// to 2400. The times use the shared stepping of sound_line instead.
void DrumLine::step(Part part, int direction) {
  DrumSound drum = vm_.instruments().drum();
  const double factor = direction > 0 ? 1 : -1;
  switch (part) {
    // The exponent is 1 or -1, which multiplies or divides by 1.25.
    case Part::clock: drum.clock *= std::pow(clockFactor, factor); break;
    case Part::clockEnd: drum.clockEnd *= std::pow(clockFactor, factor); break;
    case Part::decay: drum.decay = sound_line::steppedTime(drum.decay, direction); break;
    case Part::length: stepLength(drum, direction); break;
  }
  vm_.instruments().setDrum(drum);
}

void DrumLine::refresh() {
  // Only visibility depends on the selected channel; the values below are refreshed even while the
  // line is hidden, so they are current when it appears.
  setVisible(vm_.selectedChannel().kind == ChannelKind::noise);
  width_->setSelectedIndex(vm_.instruments().drum().shortWidth ? 1 : 0);
  for (ValueStepper* const stepper : steppers_) stepper->refresh();
}

// Fills just the exposed area, in the darker background colour that a selected card also uses.
void DrumLine::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  painter.fillRect(event->rect(), Palette::background);
}

}  // namespace varkoon
